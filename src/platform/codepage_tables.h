// The generated decoding tables of the single-byte code pages (written by
// scripts/gen_codepages.py from iconv): internal to the code-page module.
#pragma once

namespace plat {

struct CodePageTable {
    int number;             // 437, 1251, 10000 (Macintosh Roman), 28591 (ISO 8859-1), ...
    const char* iconv;      // the name iconv knows it by
    const char16_t* high;   // bytes 0x80..0xFF; 0 = no character
};

extern const CodePageTable codepage_tables[];
extern const int codepage_table_count;

}  // namespace plat
