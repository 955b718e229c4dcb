// The code pages by number, name and id byte, and the configured default.
#include "platform/codepage.h"

#include <cctype>
#include <cstdlib>

#include "platform/codepage_tables.h"

namespace plat {

namespace {

// Finds code pages and converts single characters with them. The first lookup joins these labels
// with the generated tables into one list kept for the whole run, and codepage() hands out
// pointers into it; lookups by name and the configured default end there too. Header id bytes go
// through a separate table that yields bare numbers, which codepage() may not know.
struct Known {
    int number;
    const char* label;
};

constexpr Known labels[] = {
    {437, "437 US DOS"}, {737, "737 Greek DOS"}, {850, "850 multilingual DOS"},
    {852, "852 East-European DOS"}, {857, "857 Turkish DOS"}, {860, "860 Portuguese DOS"},
    {861, "861 Icelandic DOS"}, {863, "863 French-Canadian DOS"}, {865, "865 Nordic DOS"},
    {866, "866 Russian DOS"}, {874, "874 Thai"}, {1250, "1250 Windows East-European"},
    {1251, "1251 Windows Cyrillic"}, {1252, "1252 Windows ANSI"}, {1253, "1253 Windows Greek"},
    {1254, "1254 Windows Turkish"}, {1255, "1255 Windows Hebrew"}, {1256, "1256 Windows Arabic"},
    {1257, "1257 Windows Baltic"}, {CODEPAGE_MAC_ROMAN, "Macintosh Roman"}, {20866, "KOI8-R"},
    {28591, "ISO 8859-1"}, {28592, "ISO 8859-2"}, {28595, "ISO 8859-5"}, {28597, "ISO 8859-7"},
    {28605, "ISO 8859-15"},
};

// Every page we read, built once from the generated tables.
struct Pages {
    // One slot more than there are labels, for UTF-8, which has no table and goes in last. A label
    // whose number has no table is left out, so count can stay below the array size. Each number
    // must stand only once in codepage_tables, because the inner loop does not stop at a match.
    CodePage list[sizeof labels / sizeof labels[0] + 1];
    int count = 0;
    Pages() {
        for (const Known& k : labels)
            for (int i = 0; i < codepage_table_count; ++i)
                if (codepage_tables[i].number == k.number) list[count++] = {k.number, k.label, codepage_tables[i].high};
        list[count++] = {CODEPAGE_UTF8, "UTF-8", nullptr};
    }
};

// Built on the first call and not changed afterwards, so pointers into the list stay valid.
const Pages& pages() {
    static const Pages p;
    return p;
}

struct IdPage {
    uint8_t id;
    int number;
};

// Language-driver ids of the published tables. The first id of a page is
// the one new tables get.
constexpr IdPage ids[] = {
    {0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x04, CODEPAGE_MAC_ROMAN}, {0x64, 852}, {0x65, 866},
    {0x66, 865}, {0x67, 861}, {0x6A, 737}, {0x6B, 857}, {0x6C, 863}, {0xC8, 1250}, {0xC9, 1251},
    {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}, {0x24, 860}, {0x7C, 874}, {0x7D, 1255}, {0x7E, 1256},
    // The older ids of the same pages, national variants among them.
    {0x08, 865}, {0x09, 437}, {0x0A, 850}, {0x0B, 437}, {0x0D, 437}, {0x0E, 850}, {0x0F, 437},
    {0x10, 850}, {0x11, 437}, {0x12, 850}, {0x14, 850}, {0x15, 437}, {0x16, 850}, {0x17, 865},
    {0x18, 437}, {0x19, 437}, {0x1A, 850}, {0x1B, 437}, {0x1C, 863}, {0x1D, 850}, {0x1F, 852},
    {0x22, 852}, {0x23, 852}, {0x25, 850}, {0x26, 866}, {0x37, 850}, {0x40, 852}, {0x50, 874},
    {0x57, 1252}, {0x58, 1252}, {0x59, 1252}, {0x86, 737}, {0x87, 852}, {0x88, 857},
    // Pages of ids we know but do not read.
    {0x13, 932}, {0x4D, 936}, {0x4E, 949}, {0x4F, 950}, {0x78, 950}, {0x79, 949}, {0x7A, 936},
    {0x7B, 932}, {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
};

// Upper case without blanks, "-" and "_".
std::string squeezed(std::string_view name) {
    std::string s;
    for (char c : name) {
        // toupper is undefined for negative values, which a plain char above 0x7F can be.
        unsigned char u = static_cast<unsigned char>(c);
        if (c == ' ' || c == '-' || c == '_' || c == '\t' || c == '\r' || c == '\n') continue;
        s += static_cast<char>(std::toupper(u));
    }
    return s;
}

bool starts(const std::string& s, const char* prefix, std::string& rest) {
    std::string_view p(prefix);
    if (s.compare(0, p.size(), p) != 0) return false;
    rest = s.substr(p.size());
    return true;
}

// A whole number of digits only, else -1.
int digits(const std::string& s) {
    // At most six digits keep n below 1000000, so the int cannot overflow.
    if (s.empty() || s.size() > 6) return -1;
    int n = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return -1;
        n = n * 10 + (c - '0');
    }
    return n;
}

}  // namespace

const CodePage* codepage(int number) {
    const Pages& p = pages();
    for (int i = 0; i < p.count; ++i)
        if (p.list[i].number == number) return &p.list[i];
    return nullptr;
}

// The dereference relies on the generated tables holding 437.
const CodePage& codepage_437() {
    static const CodePage* page = codepage(437);
    return *page;
}

const CodePage* codepage_named(std::string_view name) {
    std::string s = squeezed(name), rest;
    if (s == "UTF8") return codepage(CODEPAGE_UTF8);
    if (s == "MAC" || s == "MACINTOSH" || s == "MACROMAN") return codepage(CODEPAGE_MAC_ROMAN);
    if (s == "KOI8R") return codepage(20866);
    if (s == "LATIN1") return codepage(28591);
    if (s == "LATIN2") return codepage(28592);
    if (starts(s, "ISO", rest)) s = rest;
    // Must come before the plain number below, which would look for a page 88591. For "ISO-8859-5"
    // rest is "5" and the result is page 28595; a part not in the list, or none at all, gives
    // nullptr.
    if (starts(s, "8859", rest)) {
        // "8859-5" squeezes to "88595"; "88591" is how some .cpg files say 8859-1.
        int part = digits(rest);
        static const int iso[][2] = {{1, 28591}, {2, 28592}, {5, 28595}, {7, 28597}, {15, 28605}};
        for (const auto& [n, number] : iso)
            if (part == n) return codepage(number);
        return nullptr;
    }
    // Takes off one prefix at most: "Windows-1252" arrives as "WINDOWS1252" and leaves "1252".
    // Anything but digits left after this makes the name unknown.
    for (const char* prefix : {"WINDOWS", "ANSI", "OEM", "IBM", "CP", "MS", "DOS"})
        if (starts(s, prefix, rest)) {
            s = rest;
            break;
        }
    if (starts(s, "CP", rest)) s = rest;   // "OEM CP866"
    int number = digits(s);
    return number > 0 ? codepage(number) : nullptr;
}

int codepage_of_id(uint8_t id) {
    for (const IdPage& i : ids)
        if (i.id == id) return i.number;
    return 0;
}

// The first match wins, so the order of ids matters: 437 gives 0x01, although 0x09 stands for it
// too.
uint8_t codepage_id(int number) {
    for (const IdPage& i : ids)
        if (i.number == number) return i.id;
    return 0;
}

char32_t codepage_char(const CodePage& page, uint8_t byte) {
    if (byte < 0x80) return byte;
    return page.high ? page.high[byte - 0x80] : 0;
}

int codepage_byte(const CodePage& page, char32_t ch) {
    // An empty slot holds 0, and refusing ch below 0x80 keeps a 0 from matching one. A match at i
    // = 5 returns 0x85.
    if (!page.high || ch < 0x80) return -1;
    for (int i = 0; i < 128; ++i)
        if (page.high[i] == ch) return 0x80 + i;
    return -1;
}

const CodePage& configured_codepage(std::string* problem) {
    // Cleared first, so that only an unknown name leaves a message; an unset or empty variable
    // quietly means 437.
    if (problem) problem->clear();
    const char* env = std::getenv("KORAL_CODEPAGE");
    if (!env || !*env) return codepage_437();
    if (const CodePage* p = codepage_named(env)) return *p;
    if (problem) *problem = "KORAL_CODEPAGE names no code page that is known: 437 is used";
    return codepage_437();
}

}  // namespace plat
