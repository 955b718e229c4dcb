// Code pages: every byte of every page against this machine's iconv, pages
// by name and by id byte, and table text to UTF-8 with its replacements.
#include "platform/codepage.h"
#include "platform/codepage_tables.h"
#include "platform/text_decode.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <cstdlib>
#include <string>

using namespace plat;

namespace {

// The character iconv gives for one byte of the page, 0 when it has none.
char32_t iconv_char(const char* from, unsigned char byte) {
    // The descriptor is opened anew for each byte, so no conversion state of an earlier byte can
    // leak in. Naming the byte order (LE) keeps iconv from writing a byte order mark, so one
    // character is exactly four bytes.
    iconv_t cd = iconv_open("UTF-32LE", from);
    // This value lies outside Unicode, so the caller can tell a page iconv does not know from a
    // byte without a character, which gives 0.
    if (cd == reinterpret_cast<iconv_t>(-1)) return 0xFFFFFFFF;
    char in[1] = {static_cast<char>(byte)};
    unsigned char out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 1, ol = sizeof out;
    size_t r = iconv(cd, &ip, &il, &op, &ol);
    // Pages with combining marks (1255) hold a letter back until the end.
    if (r != static_cast<size_t>(-1)) r = iconv(cd, nullptr, nullptr, &op, &ol);
    iconv_close(cd);
    // iconv counts ol down from 8, so exactly one character leaves 4. A byte that gave nothing
    // leaves 8, one that gave two characters leaves 0, and both count as having no character.
    if (r == static_cast<size_t>(-1) || ol != sizeof out - 4) return 0;
    // The low byte comes first: 16 04 00 00 gives 0x0416. Each byte is widened to char32_t before
    // the shift, since a byte of 0x80 or more shifted by 24 would not fit a signed int.
    return char32_t(out[0]) | char32_t(out[1]) << 8 | char32_t(out[2]) << 16 | char32_t(out[3]) << 24;
}

// The expected text is built with the library's own encoder. The valid UTF-8 case below compares
// it with bytes written out by hand, so the encoder is checked there too.
std::string utf8(std::u32string_view text) {
    std::string out;
    for (char32_t c : text) append_utf8_char(out, c);
    return out;
}

// Each call uses a new decoder, so the count starts from zero. The page must be one that
// codepage() knows: its result is dereferenced without a look, and a number such as 932 gives
// null.
std::string decoded(int page, std::string_view bytes, long* unmapped = nullptr, bool controls = false) {
    TextDecoder d;
    decoder_use(d, *codepage(page), controls);
    std::string out;
    decode_append(d, out, bytes);
    if (unmapped) *unmapped = d.unmapped;
    return out;
}

}  // namespace

// The loop follows the table itself, so a page added there is checked without a change here, as
// long as its row carries a name iconv knows.
TEST(CodePages, EveryByteOfEveryPageReadsAsIconvReadsIt) {
    // The lower bound keeps the test from passing on an empty or shortened table, where the loop
    // would check little or nothing.
    ASSERT_GE(codepage_table_count, 14);
    for (int i = 0; i < codepage_table_count; ++i) {
        const CodePageTable& t = codepage_tables[i];
        const CodePage* page = codepage(t.number);
        ASSERT_NE(page, nullptr) << t.number;
        for (int b = 0; b < 256; ++b) {
            const char32_t want = iconv_char(t.iconv, static_cast<unsigned char>(b));
            ASSERT_NE(want, 0xFFFFFFFF) << t.iconv << " is not known to iconv";
            EXPECT_EQ(codepage_char(*page, static_cast<uint8_t>(b)), want) << t.iconv << " byte " << b;
            // A character of the page is written back as its byte.
            if (b >= 0x80 && want) {
                // The way back is asked only for the upper half and only where a character exists.
                // It also demands that no two upper bytes of a page share a character, because the
                // lookup can return just one byte.
                EXPECT_EQ(codepage_byte(*page, want), b) << t.iconv << " byte " << b;
            }
        }
    }
}

TEST(CodePages, TheRequiredPagesAreThere) {
    for (int n : {437, 850, 852, 857, 865, 866, 1250, 1251, 1252, 1253, 1254, 1257, CODEPAGE_MAC_ROMAN, CODEPAGE_UTF8})
        EXPECT_NE(codepage(n), nullptr) << n;
    // Id byte 0x7B still names page 932 (see the id test below), so a number taken from an id byte
    // can lead to a null page.
    EXPECT_EQ(codepage(932), nullptr);
    EXPECT_EQ(codepage_437().number, 437);
}

// Case, spaces, hyphens, underscores and a trailing line end make no difference. ISO 8859 parts
// become 28590 plus the part, so 8859-15 gives 28605, while 8859-3 has no page here and is refused
// like an unknown name.
TEST(CodePages, NamesAsUsersAndCpgFilesWriteThem) {
    struct Case { const char* name; int number; } cases[] = {
        {"866", 866}, {"CP866", 866}, {"cp-866", 866}, {"IBM850", 850}, {"OEM 866", 866},
        {"ANSI 1251", 1251}, {"1252", 1252}, {"Windows-1252", 1252}, {"windows_1250", 1250},
        {"UTF-8", CODEPAGE_UTF8}, {"utf8", CODEPAGE_UTF8}, {" UTF-8\r\n", CODEPAGE_UTF8},
        {"Macintosh", CODEPAGE_MAC_ROMAN}, {"MacRoman", CODEPAGE_MAC_ROMAN}, {"ISO-8859-1", 28591},
        {"88591", 28591}, {"8859-5", 28595}, {"ISO 8859-15", 28605}, {"KOI8-R", 20866}, {"latin1", 28591},
        {"", 0}, {"klingon", 0}, {"932", 0}, {"8859-3", 0}, {"CP", 0}, {"99999999", 0},
    };
    for (const Case& c : cases) {
        const CodePage* p = codepage_named(c.name);
        // A null page is compared as 0, the number the table uses for names that must be refused.
        EXPECT_EQ(p ? p->number : 0, c.number) << "\"" << c.name << "\"";
    }
}

TEST(CodePages, IdBytesNameTheirPagesSeveralToOne) {
    struct Case { uint8_t id; int number; } cases[] = {
        {0x00, 0}, {0x01, 437}, {0x02, 850}, {0x03, 1252}, {0x04, CODEPAGE_MAC_ROMAN}, {0x57, 1252},
        {0x64, 852}, {0x1F, 852}, {0x65, 866}, {0x26, 866}, {0x66, 865}, {0x08, 865}, {0x6B, 857},
        {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253}, {0xCC, 1257}, {0x7B, 932}, {0xFE, 0},
    };
    // The id is printed as an int because a uint8_t would go out as a raw character.
    for (const Case& c : cases) EXPECT_EQ(codepage_of_id(c.id), c.number) << int(c.id);
    // New tables get the primary id of their page; UTF-8 has none.
    struct Write { int number; uint8_t id; } writes[] = {
        {437, 0x01}, {850, 0x02}, {866, 0x65}, {852, 0x64}, {1251, 0xC9}, {CODEPAGE_UTF8, 0}, {28591, 0},
    };
    // Writing is not the inverse of reading: 0x1F and 0x64 both read as 852, but only 0x64 is
    // written. A page without an id gives 0, which reads back as no page.
    for (const Write& w : writes) EXPECT_EQ(codepage_id(w.number), w.id) << w.number;
}

// The variable is changed between calls in one process, so each call must read it afresh; a
// remembered first answer would fail here. It is unset at the end because later tests share the
// environment.
TEST(CodePages, TheConfiguredPageComesFromTheEnvironment) {
    std::string problem;
    ::unsetenv("KORAL_CODEPAGE");
    EXPECT_EQ(configured_codepage(&problem).number, 437);
    ::setenv("KORAL_CODEPAGE", "866", 1);
    EXPECT_EQ(configured_codepage(&problem).number, 866);
    EXPECT_TRUE(problem.empty());
    ::setenv("KORAL_CODEPAGE", "utf-8", 1);
    EXPECT_EQ(configured_codepage(&problem).number, CODEPAGE_UTF8);
    ::setenv("KORAL_CODEPAGE", "nonsense", 1);
    EXPECT_EQ(configured_codepage(&problem).number, 437);
    EXPECT_FALSE(problem.empty());
    ::unsetenv("KORAL_CODEPAGE");
}

TEST(TextDecode, SingleBytePagesGiveTheirCharacters) {
    // "Привет" in 866 and in 1251, "Łódź" in 852, "Café" in 1252.
    EXPECT_EQ(decoded(866, "\x8F\xE0\xA8\xA2\xA5\xE2"), "Привет");
    EXPECT_EQ(decoded(1251, "\xCF\xF0\xE8\xE2\xE5\xF2, a"), "Привет, a");
    // The literal is split because d is a hex digit and would otherwise be taken into the escape
    // before it.
    EXPECT_EQ(decoded(852, "\x9D\xA2" "d\xAB"), "Łódź");
    EXPECT_EQ(decoded(1252, "Caf\xE9"), "Café");
    EXPECT_EQ(decoded(437, "\xC9\xCD"), "╔═");
}

TEST(TextDecode, BytesWithoutACharacterAreReplacedAndCounted) {
    long n = 0;
    // 0x81 and 0x8D have no character in 1252; 0x98 none in 1251.
    EXPECT_EQ(decoded(1252, "a\x81" "b\x8D", &n), "a\xEF\xBF\xBD" "b\xEF\xBF\xBD");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(decoded(1251, "\x98", &n), "\xEF\xBF\xBD");
    // One, not three: the count belongs to the decoder, and decoded() makes a new one each time.
    EXPECT_EQ(n, 1);
    EXPECT_EQ(decoded(866, "\x80\xFF", &n), "А\u00A0");
    EXPECT_EQ(n, 0);
}

TEST(TextDecode, Utf8TextPassesAndBrokenSequencesAreReplaced) {
    struct Case { const char* what; std::string bytes; std::string want; long bad; } cases[] = {
        {"valid", "Ж€\xF0\x9F\x98\x80", utf8(U"Ж€\U0001F600"), 0},
        {"stray continuation", "a\x80" "b", "a\xEF\xBF\xBD" "b", 1},
        {"cut at the field end", "ab\xD0", "ab\xEF\xBF\xBD", 1},
        {"overlong", "\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD", 2},
        {"surrogate", "\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
        {"beyond U+10FFFF", "\xF4\x90\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD", 3},
    };
    for (const Case& c : cases) {
        long n = 0;
        // A broken sequence costs one replacement per byte, not one per sequence: ED A0 80 gives
        // three marks and a count of 3.
        EXPECT_EQ(decoded(CODEPAGE_UTF8, c.bytes, &n), c.want) << c.what;
        EXPECT_EQ(n, c.bad) << c.what;
    }
}

TEST(TextDecode, ForATerminalControlBytesBecomeQuestionMarks) {
    // The length of 7 is given because the text holds a zero byte, where a plain C string would
    // end. ESC, 0x7F and the zero become question marks, while 0x80 is a letter in 866 and stays.
    EXPECT_EQ(decoded(866, std::string("\x1b[2J\x7f\0\x80", 7), nullptr, true), "?[2J??А");
    EXPECT_EQ(decoded(866, "\x1b", nullptr, false), "\x1b");
}

TEST(TextDecode, TheCountOfCharactersIsGiven) {
    TextDecoder d;
    decoder_use(d, *codepage(1251));
    std::string out;
    // Characters are counted, not bytes written: these six take nine bytes in UTF-8.
    EXPECT_EQ(decode_append(d, out, "\xCF\xF0\xE8 ok"), 6u);
    decoder_use(d, *codepage(CODEPAGE_UTF8));
    // The replacement for FF counts as a character too. The string still holds the earlier text,
    // so the result covers this call alone.
    EXPECT_EQ(decode_append(d, out, "Жa\xFF"), 3u);
}
