// The options of the commands that describe the dictionary: xref
// --dictionary and html -o DIR.
#include <cstring>

#include "tool.h"

int site_option(const char* command, int argc, char** argv, int& i, Args& args, std::string& problem) {
    std::string a = argv[i];
    if (std::strcmp(command, "xref") == 0 && a == "--dictionary") {
        args.dictionary = true;
        return 1;
    }
    if (std::strcmp(command, "html") != 0) return 0;
    if (a == "-o" || a == "--output") {
        if (i + 1 >= argc || argv[i + 1][0] == '\0') {
            problem = a + " needs a directory";
            return -1;
        }
        args.out_dir = argv[++i];
        return 1;
    }
    if (a.rfind("--output=", 0) == 0 && a.size() > 9) {
        args.out_dir = a.substr(9);
        return 1;
    }
    return 0;
}
