// The dictionary's code page: from DBFDATA's code-page byte or the
// configured default, for new tables and for the screen.
#include "records/dict_codepage.h"

#include <cstdio>
#include <fstream>
#include <string>

#include "kit/kit.h"
#include "platform/files.h"
#include "platform/screen_codepage.h"
#include "records/dbfdata.h"

void dict_codepage_setup() {
    std::string problem;
    const plat::CodePage& page = plat::configured_codepage(&problem);
    if (!problem.empty()) std::fprintf(stderr, "\n\t%s.\n", problem.c_str());
    kit_set_new_codepage_id(plat::codepage_id(page.number));
}

const plat::CodePage& dict_codepage() {
    std::ifstream in(plat::resolve(DICT_TABLE), std::ios::binary);
    char header[32];
    if (in.read(header, sizeof header)) {
        const int number = plat::codepage_of_id(static_cast<uint8_t>(header[29]));
        if (const plat::CodePage* page = number ? plat::codepage(number) : nullptr) return *page;
    }
    return plat::configured_codepage();
}

void dict_codepage_to_screen() { plat::set_screen_codepage(dict_codepage()); }
