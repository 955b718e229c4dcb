// The picture language: cells of a picture, accepted keys, empty cells,
// numeric preparation, rounding and the formatted text.
#include "screen/picture.h"
#include "platform/screen_codepage.h"

#include <gtest/gtest.h>

namespace {

// Takes the picture functions one at a time, mostly by tables of input and expected result.
// pic_parse turns a picture into cells and a list of stops, the cells that data can occupy, and
// the format and cursor tests work on that result. Key acceptance, empty cells, numeric
// preparation and rounding are tested on their own, without a parsed picture. The one shared state
// touched is the screen's code page, which its test resets at the end.
TEST(PictureParse, CellsStopsAndPoint) {
    Picture p = pic_parse("(999,999.99)", IT_NUM);
    ASSERT_EQ(p.cells.size(), 12u);
    EXPECT_TRUE(p.cells[0].sign);
    EXPECT_FALSE(p.cells[4].position);  // the ","
    EXPECT_TRUE(p.cells[8].point);
    EXPECT_TRUE(p.cells[11].sign);
    EXPECT_EQ(p.stops, (std::vector<int>{1, 2, 3, 5, 6, 7, 8, 9, 10}));
    // The point is given as an index into the stops, not as a cell: stops[6] is cell 8. The "," is
    // no stop, but the "." is one.
    EXPECT_EQ(p.point, 6);
    EXPECT_EQ(p.int_digits, 6);
    EXPECT_EQ(p.dec_digits, 2);
    EXPECT_TRUE(p.sign_toggle);
}

TEST(PictureParse, CaretLiteralModeTakesNoCell) {
    // Between the carets X, A and 9 are plain text, so only the outer two X cells take data, and
    // "ab" lands in cells 0 and 4.
    Picture p = pic_parse("X^XA9^X", IT_CHAR);
    ASSERT_EQ(p.cells.size(), 5u);
    EXPECT_EQ(p.stops, (std::vector<int>{0, 4}));
    EXPECT_EQ(pic_cells("X^XA9^X"), 5);
    EXPECT_EQ(pic_format(p, "ab", 2, false, false), "aXA9b");
}

TEST(PictureParse, PositionsByType) {
    // Date letters are positions only in date and time fields; the numeric
    // digits only where numbers are.
    EXPECT_EQ(pic_parse("MM/DD/YY", IT_DATE).stops.size(), 6u);
    EXPECT_EQ(pic_parse("MM/DD/YY", IT_CHAR).stops.size(), 0u);
    EXPECT_EQ(pic_parse("HH:NN", IT_TIME).stops.size(), 4u);
    // Type 2, given as a bare number, has the same positions as IT_TIME here but differs when
    // empty: its letters show as blanks, as the tests of empty cells and formatting check.
    EXPECT_EQ(pic_parse("HH:NN", 2).stops.size(), 4u);
    EXPECT_EQ(pic_parse("AXw!", IT_NUM).stops.size(), 0u);
    EXPECT_EQ(pic_parse("AXw!", IT_CHAR).stops.size(), 3u);
}

// The sign can be toggled only when the mark stands at an end of the picture; a "-" between digits
// does not count.
TEST(PictureParse, SignToggle) {
    EXPECT_TRUE(pic_parse("-999", IT_NUM).sign_toggle);
    EXPECT_TRUE(pic_parse("999-", IT_NUM).sign_toggle);
    EXPECT_TRUE(pic_parse("(999)", IT_NUM).sign_toggle);
    EXPECT_FALSE(pic_parse("99-9", IT_NUM).sign_toggle);
    EXPECT_FALSE(pic_parse("999", IT_NUM).sign_toggle);
}

// The last picture character is repeated up to the wanted length, so "!A" at 4 becomes "!AAA". A
// picture already longer is not cut, and numeric or empty pictures stay as they are.
TEST(PictureExtend, CharacterFieldsOnly) {
    EXPECT_EQ(pic_extend("X", 5, IT_CHAR), "XXXXX");
    EXPECT_EQ(pic_extend("!A", 4, IT_CHAR), "!AAA");
    EXPECT_EQ(pic_extend("XXXXXX", 4, IT_CHAR), "XXXXXX");
    EXPECT_EQ(pic_extend("999", 6, IT_NUM), "999");
    EXPECT_EQ(pic_extend("", 6, IT_CHAR), "");
}

struct AcceptCase {
    char pc;
    int type;
    int key;
    int expect;  // -1 refused
};

TEST(PictureAccept, EveryPictureCharacter) {
    const AcceptCase cases[] = {
        {'A', IT_CHAR, 'q', 'Q'}, {'A', IT_CHAR, ' ', ' '}, {'A', IT_CHAR, '5', -1},
        {'a', IT_CHAR, 'q', 'q'}, {'a', IT_CHAR, '_', -1},
        {'B', IT_CHAR, 'Q', 'q'}, {'B', IT_CHAR, ' ', ' '},
        {'C', IT_CHAR, 'Q', 'q'}, {'C', IT_CHAR, ' ', -1},
        {'P', IT_CHAR, 'q', 'Q'}, {'P', IT_CHAR, '_', '_'}, {'P', IT_CHAR, '7', '7'},
        {'P', IT_CHAR, ' ', ' '}, {'P', IT_CHAR, '-', -1},
        {'p', IT_CHAR, 'q', 'q'}, {'Q', IT_CHAR, 'Q', 'q'}, {'Q', IT_CHAR, ' ', ' '},
        {'c', IT_CHAR, 'Q', 'q'}, {'c', IT_CHAR, ' ', -1}, {'c', IT_CHAR, '_', '_'},
        {'X', IT_CHAR, 'q', 'Q'}, {'X', IT_CHAR, '~', '~'}, {'X', IT_CHAR, 130, 130},
        {'X', IT_CHAR, 31, -1},
        {'x', IT_CHAR, 'q', 'q'}, {'V', IT_CHAR, 'Q', 'q'}, {'V', IT_CHAR, '#', '#'},
        {'I', IT_CHAR, 130, 130}, {'I', IT_CHAR, 'q', 'q'}, {'I', IT_CHAR, 10, -1},
        {'9', IT_CHAR, '4', '4'}, {'9', IT_CHAR, 'a', -1}, {'Z', IT_CHAR, '.', -1},
        {'$', IT_CHAR, '0', '0'},
        {'!', IT_CHAR, 'k', 'k'}, {'!', IT_CHAR, ' ', -1},
        {'9', IT_NUM, '3', '3'}, {'9', IT_NUM, '.', -1}, {'9', IT_NUM, '-', -1},
        {'z', IT_NUM, '3', '3'}, {'.', IT_NUM, '.', '.'}, {'.', IT_NUM, '3', -1},
        {'D', IT_DATE, '3', '3'}, {'D', IT_DATE, 'x', -1}, {'H', IT_TIME, '1', '1'},
        {'X', IT_CHAR, 0x101, -1},
    };
    for (const AcceptCase& c : cases)
        EXPECT_EQ(pic_accept(c.pc, c.type, c.key, false), c.expect)
            << "picture '" << c.pc << "' type " << c.type << " key " << c.key;
}

// The text pictures take a byte from 0x80 when the screen's code page holds
// a character there, as typed (no case change), and refuse it where the page
// has none.
TEST(PictureAccept, NationalCharactersOfTheScreensCodePage) {
    struct Page {
        int number;
        int key;
        int expect;
    } cases[] = {
        {437, 130, 130},    // é
        {866, 0x80, 0x80},  // А
        {866, 0xA0, 0xA0},  // а, not upper-cased
        {1251, 0xC0, 0xC0}, // А
        {1251, 0x98, -1},   // a hole of the page
    };
    for (const Page& c : cases) {
        // The page is set for the whole process, and acceptance from 0x80 up depends on it.
        plat::set_screen_codepage(*plat::codepage(c.number));
        for (char pc : {'X', 'x', 'V', '!'})
            EXPECT_EQ(pic_accept(pc, IT_CHAR, c.key, false), c.expect) << c.number << " " << pc << " " << c.key;
        EXPECT_EQ(pic_accept('A', IT_CHAR, c.key, false), -1) << "letters of the A picture stay ASCII";
    }
    // Puts the default page back for later tests. The checks above are EXPECT and do not leave the
    // function, so this line is reached even when one of them fails.
    plat::screen_codepage_reset();
}

// The last argument tells whether the value already has a point. A second one is refused, while
// digits are still taken.
TEST(PictureAccept, EightTakesOnePoint) {
    EXPECT_EQ(pic_accept('8', IT_NUM, '.', false), '.');
    EXPECT_EQ(pic_accept('8', IT_NUM, '.', true), -1);
    EXPECT_EQ(pic_accept('8', IT_CHAR, '.', false), '.');
    EXPECT_EQ(pic_accept('8', IT_CHAR, '.', true), -1);
    EXPECT_EQ(pic_accept('8', IT_NUM, '5', true), '5');
}

// The last argument selects the display form. There an empty 9 shows as 0, but in the editing form
// as a blank; Z and 8 stay blank even on display.
TEST(PictureEmpty, FillCharacters) {
    EXPECT_EQ(pic_empty('9', IT_NUM, true), '0');
    EXPECT_EQ(pic_empty('9', IT_NUM, false), ' ');
    EXPECT_EQ(pic_empty('Z', IT_NUM, true), ' ');
    EXPECT_EQ(pic_empty('8', IT_NUM, true), ' ');
    EXPECT_EQ(pic_empty('$', IT_NUM, false), '$');
    EXPECT_EQ(pic_empty('Y', IT_DATE, false), 'Y');
    EXPECT_EQ(pic_empty('N', IT_TIME, true), 'N');
    EXPECT_EQ(pic_empty('Y', 2, true), ' ');
    EXPECT_EQ(pic_empty('X', IT_CHAR, true), ' ');
}

struct PrepareCase {
    const char* value;
    const char* pic;
    const char* expect;
    bool negative;
};

// Leading blanks are skipped, but a blank after the digits ends the number, so "12 34" gives "12".
// The sign is taken off and reported separately. A picture without an integer position loses the
// leading zero: "0.25" under ".99" becomes ".25", and "0" becomes empty.
TEST(NumPrepare, SignBlanksQuestionAndLeadingPoint) {
    const PrepareCase cases[] = {
        {"12.5", "999.99", "12.5", false},
        {"-12.5", "999.99", "12.5", true},
        {"12 34", "99999", "12", false},
        {"   42", "99999", "42", false},  // right-aligned texts keep their digits
        {"  -7", "-999", "7", true},
        {"?2.5", "99.9", ".2.5", false},
        {"0", ".99", "", false},
        {"0.25", ".99", ".25", false},
        {"0", "9.99", "0", false},
        {"", "999", "", false},
    };
    for (const PrepareCase& c : cases) {
        // Starts as the opposite of the expected sign, so the check fails unless num_prepare
        // writes the flag in both cases.
        bool neg = !c.negative;
        EXPECT_EQ(num_prepare(c.value, c.pic, neg), c.expect) << c.value << " under " << c.pic;
        EXPECT_EQ(neg, c.negative) << c.value;
    }
}

// Halves round up and the carry can lengthen the number: "9.996" at 2 decimals becomes "10.00".
// With 0 decimals the point goes too. Values with fewer decimals are not padded, so "12.5" stays
// as it is.
TEST(NumRound, HiddenDecimals) {
    EXPECT_EQ(num_round("12.345", 2), "12.35");
    EXPECT_EQ(num_round("12.344", 2), "12.34");
    EXPECT_EQ(num_round("12.5", 2), "12.5");
    EXPECT_EQ(num_round("9.996", 2), "10.00");
    EXPECT_EQ(num_round("99.5", 0), "100");
    EXPECT_EQ(num_round(".5", 0), "1");
    EXPECT_EQ(num_round("1.94", 1), "1.9");
    EXPECT_EQ(num_round("19.95", 1), "20.0");
    EXPECT_EQ(num_round("123", 2), "123");
}

struct FormatCase {
    const char* pic;
    int type;
    const char* value;
    bool display;
    bool negative;
    const char* expect;
};

// The display form fills and aligns, the editing form keeps digits where they were typed: "12.5"
// under 999.99 gives "012.50" and "12 .5 ". On overflow the first position shows "?" and the next
// digits follow from the left, so 1234 gives "?23". Rounding comes before that test: 9.96 under
// 9.9 becomes 10.0 and then "?.0".
TEST(PictureFormat, Table) {
    const FormatCase cases[] = {
        // Right alignment and the "," after blanks.
        {"zz,zz9", IT_NUM, "1234", true, false, " 1,234"},
        {"zz,zz9", IT_NUM, "12", true, false, "    12"},
        {"zz,zz9", IT_NUM, "", true, false, "     0"},
        {"999.99", IT_NUM, "12.5", true, false, "012.50"},
        {"999.99", IT_NUM, "", true, false, "000.00"},
        // Editing form: digits where typed, decimals under the picture's.
        {"999.99", IT_NUM, "12.5", false, false, "12 .5 "},
        {"999.99", IT_NUM, "12", false, false, "12 .  "},
        {"999.99", IT_NUM, "", false, false, "   .  "},
        // Too many integer digits.
        {"999.99", IT_NUM, "1234.5", true, false, "?23.50"},
        {"999.99", IT_NUM, "1234", false, false, "?23.  "},
        {"999", IT_NUM, "1234", true, false, "?23"},
        // Hidden decimals rounded, carrying across the point.
        {"999.99", IT_NUM, "12.345", true, false, "012.35"},
        {"99.9", IT_NUM, "19.96", true, false, "20.0"},
        {"999", IT_NUM, "12.5", true, false, "013"},
        {"9.9", IT_NUM, "9.96", true, false, "?.0"},
        // The dollar fill, also before a ",".
        {"$$$,$$9.99", IT_NUM, "12.5", true, false, "$$$$$12.50"},
        // Sign marks.
        {"(999)", IT_NUM, "12", true, true, "(012)"},
        {"(999)", IT_NUM, "12", true, false, " 012 "},
        {"-zz9", IT_NUM, "5", true, true, "-  5"},
        {"zz9-", IT_NUM, "5", true, false, "  5 "},
        // A floating point under 8s.
        {"8888", IT_NUM, "1.5", true, false, " 1.5"},
        {"8888", IT_NUM, "1.5", false, false, "1.5 "},
        // Character pictures.
        {"!!!!!!!!", IT_CHAR, "abc", false, false, "***     "},
        {"AAAA", IT_CHAR, "AB", false, false, "AB  "},
        {"(999) 999", IT_CHAR, "12345", false, false, "(123) 45 "},
        {"999", IT_CHAR, "1", true, false, "100"},
        {"XXXXXXXX", IT_CHAR, "ABCDEFGH", false, false, "ABCD"},  // width 4 stops the walk
        // Dates and times show their letters when empty.
        {"MM/DD/YY", IT_DATE, "0219", false, false, "02/19/YY"},
        {"HH:NN", IT_TIME, "", true, false, "HH:NN"},
        {"HH:NN", 2, "1", false, false, "1 :  "},
    };
    for (const FormatCase& c : cases) {
        Picture p = pic_parse(c.pic, c.type);
        // The width is the picture's length, except for the one case that checks a field narrower
        // than its picture.
        int width = std::string(c.pic) == "XXXXXXXX" ? 4 : int(std::string(c.pic).size());
        EXPECT_EQ(pic_format(p, c.value, width, c.display, c.negative), c.expect)
            << c.pic << " with \"" << c.value << "\" display " << c.display;
    }
}

TEST(PictureFormat, ValueEndsAtItsFirstNul) {
    Picture p = pic_parse("XXXX", IT_CHAR);
    // The explicit length keeps the two NUL bytes in the string; they must come out as blanks.
    std::string padded("AB\0\0", 4);
    EXPECT_EQ(pic_format(p, padded, 4, false, false), "AB  ");
}

// Data positions count stops, not cells: position 3 skips the ")" and the blank and lands on cell
// 6. Six stops hold positions 0 to 5, so position 6 gives -1.
TEST(PictureCursor, CharacterStops) {
    Picture p = pic_parse("(999) 999", IT_CHAR);
    EXPECT_EQ(pic_cursor_cell(p, "12", 0, false), 1);
    EXPECT_EQ(pic_cursor_cell(p, "12", 3, false), 6);
    EXPECT_EQ(pic_cursor_cell(p, "12", 6, false), -1);
}

TEST(PictureCursor, NumericPointAndFreeIntegerPosition) {
    Picture p = pic_parse("999.99", IT_NUM);
    // "12.5": the "." at data position 2 sits on the picture's point when
    // snapped, else on the free third integer position.
    EXPECT_EQ(pic_cursor_cell(p, "12.5", 1, false), 1);
    EXPECT_EQ(pic_cursor_cell(p, "12.5", 2, false), 2);
    EXPECT_EQ(pic_cursor_cell(p, "12.5", 2, true), 3);
    EXPECT_EQ(pic_cursor_cell(p, "12.5", 3, false), 4);
    EXPECT_EQ(pic_cursor_cell(p, "12.5", 4, false), 5);
    EXPECT_EQ(pic_cursor_cell(p, "123.5", 3, false), 3);  // no free position left
    EXPECT_EQ(pic_cursor_cell(p, "123", 3, false), 3);
    // The "." is data position 1, so 2 and 5 fill the decimal cells 4 and 5, and no cell is left
    // for position 4.
    EXPECT_EQ(pic_cursor_cell(p, "1.25", 4, false), -1);
}

}  // namespace
