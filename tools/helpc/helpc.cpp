// helpc SOURCE BASE: builds the help file set BASE.hlp / BASE.ndx from a
// plain text source of help messages (the format is in help/help_build.h).
#include "help/help_build.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: helpc SOURCE BASE\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "helpc: cannot read %s\n", argv[1]);
        return 1;
    }
    std::ostringstream text;
    text << in.rdbuf();
    std::vector<HelpSource> messages;
    std::string error;
    if (!parse_help_source(text.str(), messages, error) || !build_help_set(argv[2], messages, error)) {
        std::fprintf(stderr, "helpc: %s: %s\n", argv[1], error.c_str());
        return 1;
    }
    return 0;
}
