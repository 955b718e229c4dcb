// Code pages of table text: the single-byte pages of DOS, Windows, the
// Macintosh, ISO 8859 and KOI8-R with the character of every byte, and
// UTF-8; finding a page by its number, by the names users and .cpg files
// give it and by the code-page byte of a .DBF header; the configured
// default (KORAL_CODEPAGE, else 437).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Pages are numbered as Windows numbers them.
constexpr int CODEPAGE_MAC_ROMAN = 10000;
constexpr int CODEPAGE_UTF8 = 65001;

struct CodePage {
    int number;              // 437, 866, 1251, 10000 (Macintosh Roman), 65001 (UTF-8), ...
    const char* label;       // "866 Russian DOS", "Macintosh Roman", "UTF-8"
    const char16_t* high;    // characters of bytes 0x80..0xFF, 0 = none; nullptr for UTF-8
};

// The page of that number, nullptr when it is not one we read.
const CodePage* codepage(int number);
const CodePage& codepage_437();

// A page by name, in any case, with or without spaces, "-" and "_":
// "866", "CP866", "IBM850", "OEM 866", "ANSI 1251", "Windows-1252",
// "UTF-8", "Macintosh", "MacRoman", "ISO-8859-5", "8859-1", "88591",
// "Latin1", "KOI8-R". nullptr when the name is not known.
const CodePage* codepage_named(std::string_view name);

// The page number an id byte (header offset 29) stands for: several ids
// name one page; 0 for 0x00 (not stated) and for ids not known. The number
// may be one of a page we do not read (932, say): see codepage().
int codepage_of_id(uint8_t id);
// The id byte a new table in that page gets; 0 for a page without one
// (UTF-8, ISO 8859, KOI8-R).
uint8_t codepage_id(int number);

// The character of a byte in the page: bytes below 0x80 are ASCII; 0 when
// the page has no character for the byte (a byte from 0x80 is never a
// character alone in UTF-8).
char32_t codepage_char(const CodePage& page, uint8_t byte);
// The byte of a character of 0x80 and above in a single-byte page; -1 when
// the page has none (always for UTF-8, whose characters are not one byte).
int codepage_byte(const CodePage& page, char32_t ch);

// The configured default: the page KORAL_CODEPAGE names, else 437. A value
// that names no page is not taken; problem (when given) then says so, and
// is cleared otherwise.
const CodePage& configured_codepage(std::string* problem = nullptr);

}  // namespace plat
