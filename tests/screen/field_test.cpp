// Field input under pictures: the editor and the field runner driven by
// scripted keys, checked through the value, the screen and the bell.
#include "form_fixture.h"

#include <cstring>
#include <vector>

namespace {

using Fields = FormsTest;

// Fields sit at row 3, column 10 of the root window: screen row 2, column 9.
constexpr int kRow = 3, kCol = 10;
// The list ends with 0. Enter and Esc are not in it because they end a field in any case. PgDn is
// left out as well, and WithoutAnEditorTheFieldEndsAtOnce relies on that.
const KeyCode kExits[] = {Bs, Left, Right, Up, Down, Tab, Home, End, F2, 0};

// A field together with its storage. The buffer has width + 1 zero bytes and at most width are
// copied in, so it is terminated whatever the initial value. f.buffer points into buf, so a copied
// Field would still point at the buffer of the first one; build each in place.
struct Field {
    std::vector<char> buf;
    InputField f;
    Field(const char* pic, int type, int width, const char* value, unsigned options = 0) : buf(width + 1, 0) {
        std::memcpy(buf.data(), value, std::min(std::strlen(value), std::size_t(width)));
        f.row = kRow;
        f.col = kCol;
        f.buffer = buf.data();
        f.picture = pic;
        f.width = width;
        f.type = type;
        f.edit_colour = 3;
        f.display_colour = 2;
        f.options = options;
        f.editor = edit_field;
    }
    std::string value() const { return buf.data(); }
};

// One run of run_field: the starting value, the keys to play, and what must be left in the buffer,
// on the screen and in the bell count. value and display differ on purpose, since the picture only
// shapes what is shown.
struct Case {
    const char* what;
    const char* pic;
    int type;
    int width;
    unsigned options;
    const char* initial;
    std::vector<KeyCode> keys;
    const char* value;    // the buffer afterwards
    const char* display;  // the field's cells on the screen afterwards
    KeyCode end;
    int bells;
};

// One key for each character. Pointers do not convert to KeyCode, so the braces select the
// constructor that takes a range.
std::vector<KeyCode> typed(const char* s) { return {s, s + std::strlen(s)}; }
// Adds special keys after typed text. A bare braced list cannot be an operand of +, so the table
// spells out std::initializer_list<KeyCode>.
std::vector<KeyCode> operator+(std::vector<KeyCode> a, std::initializer_list<KeyCode> b) {
    a.insert(a.end(), b);
    return a;
}

// The buffer holds what was typed, the screen the value laid into the picture. Under "999.99" the
// keys "12.5" stay "12.5" in the buffer and show as "012.50"; under "zz,zz9" the value "1234"
// shows as " 1,234". An empty number becomes "0", while an empty date stays empty and shows its
// picture.
const std::vector<Case>& cases() {
    // Some cases end in Enter without an Enter key: filling the last position leaves the field by
    // itself. FO_STAY_END turns that off, and further characters replace the last one, so "abc"
    // under "XX" gives "AC". In the case with Right and Del, "12.5" first loses its 2 and becomes
    // "1.5", then the 7 goes in front of the point: "17.5". For ".99" the cursor starts at the
    // end, so 7 replaces the 5 of "0.25" and the field leaves with ".27".
    static const std::vector<Case> c = {
        {"hidden entry shows asterisks, refuses a space", "!!!!!!!!", IT_CHAR, 8, 0, "",
         typed("ab c") + std::initializer_list<KeyCode>{Enter}, "abc", "***     ", Enter, 1},
        {"A converts q to Q and leaves at once", "A", IT_CHAR, 1, 0, "", typed("q"), "Q", "Q", Enter, 0},
        {"A refuses a digit", "A", IT_CHAR, 1, 0, "", typed("5") + std::initializer_list<KeyCode>{Esc},
         "", " ", Esc, 1},
        {"zz,zz9 with 1234", "zz,zz9", IT_NUM, 6, 0, "", typed("1234") + std::initializer_list<KeyCode>{Enter},
         "1234", " 1,234", Enter, 0},
        {"zz,zz9 with 12", "zz,zz9", IT_NUM, 6, 0, "", typed("12") + std::initializer_list<KeyCode>{Enter},
         "12", "    12", Enter, 0},
        {"999.99 with 12.5", "999.99", IT_NUM, 6, 0, "", typed("12.5") + std::initializer_list<KeyCode>{Enter},
         "12.5", "012.50", Enter, 0},
        {"999.99 with the point typed early", "999.99", IT_NUM, 6, 0, "",
         typed("1.5") + std::initializer_list<KeyCode>{Enter}, "1.5", "001.50", Enter, 0},
        {"999.99 retyped over 12.5", "999.99", IT_NUM, 6, 0, "12.5", typed("123.45"), "123.45", "123.45",
         Enter, 0},
        {"a digit in front of the point is inserted", "999.99", IT_NUM, 6, 0, "12.5",
         std::vector<KeyCode>{Right, Del} + std::initializer_list<KeyCode>{'7', Enter}, "17.5", "017.50",
         Enter, 0},
        {"999.99 refuses a fourth integer digit", "999.99", IT_NUM, 6, 0, "",
         typed("1234") + std::initializer_list<KeyCode>{Enter}, "123", "123.00", Enter, 1},
        {"numeric refuses a letter", "999", IT_NUM, 3, 0, "", typed("1a") + std::initializer_list<KeyCode>{Enter},
         "1", "001", Enter, 1},
        {"a picture beginning with a point starts at the end", ".99", IT_NUM, 3, 0, "0.25", typed("7"), ".27",
         ".27", Enter, 0},
        {"an empty numeric field becomes 0", "zz9", IT_NUM, 3, 0, "", {Enter}, "0", "  0", Enter, 0},
        {"numeric value with leading blanks keeps its digits", "zz9", IT_NUM, 3, 0, " 42", {Enter}, "42",
         " 42", Enter, 0},
        {"width 13 under one X", "X", IT_CHAR, 13, 0, "", typed("abcdefghijklm"), "ABCDEFGHIJKLM", "A", Enter,
         0},
        {"Bs at the first character", "XXXX", IT_CHAR, 4, 0, "AB", {Bs}, "AB", "AB  ", Bs, 0},
        {"Bs deletes to the left", "XXXX", IT_CHAR, 4, 0, "ABC", {End, Bs, Enter}, "AB", "AB  ", Enter, 0},
        {"Left at the first character", "XXXX", IT_CHAR, 4, 0, "AB", {Left}, "AB", "AB  ", Left, 0},
        {"Right after the last character", "XXXX", IT_CHAR, 4, 0, "AB", {Right, Right, Right}, "AB", "AB  ",
         Right, 0},
        {"Right at the last character of the buffer", "XXXX", IT_CHAR, 4, 0, "ABCD", {End, Right}, "ABCD",
         "ABCD", Right, 0},
        {"Home in a numeric field", "999", IT_NUM, 3, 0, "12", {Home}, "12", "012", Home, 0},
        {"End in a numeric field", "999", IT_NUM, 3, 0, "12", {End}, "12", "012", End, 0},
        {"Home and End leave with option 0x20", "XXXX", IT_CHAR, 4, FO_HOME_END, "AB", {End}, "AB", "AB  ",
         End, 0},
        {"Home moves in a character field", "XXXX", IT_CHAR, 4, 0, "ABC", {End, Home, 'z', Enter}, "ZBC",
         "ZBC ", Enter, 0},
        {"Del closes the gap", "XXXX", IT_CHAR, 4, 0, "ABCD", {Right, Del, Enter}, "ACD", "ACD ", Enter, 0},
        {"insert mode", "XXXXX", IT_CHAR, 5, 0, "ABD", {Right, Right, Ins, 'c', Enter}, "ABCD", "ABCD ", Enter,
         0},
        {"insert into a full value overwrites", "XXX", IT_CHAR, 3, FO_STAY_END, "ABC", {Ins, 'z', Enter}, "ZBC",
         "ZBC", Enter, 0},
        {"sign toggle", "-999", IT_NUM, 4, 0, "", typed("-12") + std::initializer_list<KeyCode>{Enter}, "-12",
         "-012", Enter, 0},
        {"sign toggled twice", "-999", IT_NUM, 4, 0, "", typed("-1-2") + std::initializer_list<KeyCode>{Enter},
         "12", " 012", Enter, 0},
        {"a negative value shows its sign marks", "(999)", IT_NUM, 4, 0, "-5", {Enter}, "-5", "(005)", Enter,
         0},
        {"no sign toggling: a minus is refused", "999", IT_NUM, 3, 0, "", typed("-1") + std::initializer_list<KeyCode>{Enter},
         "1", "001", Enter, 1},
        {"literals are skipped", "(999) 999", IT_CHAR, 6, 0, "", typed("123456"), "123456", "(123) 456", Enter,
         0},
        {"caret literals", "X^-^X", IT_CHAR, 2, 0, "", typed("ab"), "AB", "A-B", Enter, 0},
        {"a date under its picture", "MM/DD/YY", IT_DATE, 6, 0, "", typed("021992"), "021992", "02/19/92",
         Enter, 0},
        {"an empty date shows its picture", "MM/DD/YY", IT_DATE, 6, 0, "", {Enter}, "", "MM/DD/YY", Enter, 0},
        {"a time refuses a letter", "HH:NN", IT_TIME, 4, 0, "", typed("12x30"), "1230", "12:30", Enter, 1},
        {"stay at end replaces the last character", "XX", IT_CHAR, 2, FO_STAY_END, "",
         typed("abc") + std::initializer_list<KeyCode>{Enter}, "AC", "AC", Enter, 0},
        {"past the picture with option 0x01", "99", IT_NUM, 4, FO_STAY_END, "",
         typed("123") + std::initializer_list<KeyCode>{Enter}, "13", "13", Enter, 0},
        {"past the picture without options", "99", IT_NUM, 4, 0, "", typed("12"), "12", "12", Enter, 0},
        {"a key above 256 ends the field", "XXXX", IT_CHAR, 4, 0, "AB", {F2}, "AB", "AB  ", F2, 0},
        {"Esc restores the value", "XXXX", IT_CHAR, 4, 0, "AB", {'z', 'z', Esc}, "AB", "AB  ", Esc, 0},
        {"Esc restores an empty value", "XXXX", IT_CHAR, 4, 0, "", {'z', 'z', Esc}, "", "    ", Esc, 0},
    };
    return c;
}

TEST_F(Fields, PictureCases) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        // Insert mode outlives a field, so without this reset a case that presses Ins would change
        // how the following cases type.
        field_reset();
        Field fld(c.pic, c.type, c.width, c.initial, c.options);
        // The whole script is queued before the field runs, since run_field reads keys until it
        // ends.
        for (KeyCode k : c.keys) key(k);
        KeyCode end = 0;
        const int rung = bells([&] { end = run_field(&fld.f, kExits); });
        EXPECT_EQ(fld.value(), c.value);
        // Compares as many cells as the expected text has, so the 13-character value under "X" is
        // checked in its one cell.
        EXPECT_EQ(shown(kRow - 1, kCol - 1, int(std::strlen(c.display))), c.display);
        EXPECT_EQ(end, c.end);
        EXPECT_EQ(last_key(), c.end);
        EXPECT_EQ(rung, c.bells);
        EXPECT_TRUE(script_done()) << "keys left over";
        // Keys left by a failed case must not reach the next one.
        plat::mem_state().script.clear();
    }
}

TEST_F(Fields, TheEditColourWhileEditingAndTheDisplayColourAfter) {
    Field fld("XXXX", IT_CHAR, 4, "AB");
    // Gives F1 a help number to pass, so that the hook runs while the field is still being edited.
    fld.f.help = 1;
    static bool edit_coloured = false;
    set_help_hook([](int) {
        // Drawing reaches the screen cells only on a refresh, so the colour has to be read after
        // one.
        refresh_w();
        edit_coloured = attr(kRow - 1, kCol - 1) == video_state().active[3];
    });
    keys({F1, Enter});
    run_field(&fld.f, kExits);
    EXPECT_TRUE(edit_coloured);
    refresh_w();
    EXPECT_TRUE(cell_colour(kRow - 1, kCol - 1, 2));
}

// Snapshots of the field's cells while it is edited, taken through F1.
std::vector<std::string> g_snaps;
int g_help_numbers = 0;
// Called through F1 in the middle of editing. It takes three cells even for a one-cell field, so
// that writing beyond the picture would be seen.
void snapshot(int help) {
    refresh_w();
    g_snaps.push_back(plat::mem_text(kRow - 1, kCol - 1, 3));
    g_help_numbers = help;
}

TEST_F(Fields, AWideValueScrollsWithinOneCell) {
    g_snaps.clear();
    set_help_hook(snapshot);
    Field fld("X", IT_CHAR, 13, "", FO_STAY_END);
    fld.f.help = 42;
    type("abc");
    keys({F1, Left, F1});
    // Left has put the cursor back on C, so d replaces it and the letters up to n fill positions 3
    // to 13. Then o and p each replace the last one, which gives "AB", "DEFGHIJKLM" and "P": 13
    // characters.
    type("defghijklmnop");   // runs past the end: the last character is replaced
    keys({F1, Home, F1, Enter});
    EXPECT_EQ(run_field(&fld.f, kExits), Enter);
    EXPECT_EQ(fld.value(), "ABDEFGHIJKLMP");
    ASSERT_EQ(g_snaps.size(), 4u);
    // One cell shows one character; the next cell of the screen is untouched.
    EXPECT_EQ(g_snaps[0], "   ");   // the empty fourth character under the cursor
    EXPECT_EQ(g_snaps[1], "C  ");
    EXPECT_EQ(g_snaps[2], "P  ");
    EXPECT_EQ(g_snaps[3], "A  ");
    EXPECT_EQ(g_help_numbers, 42);
}

TEST_F(Fields, ScrollingKeepsOneCharacterLeftOfTheCursor) {
    g_snaps.clear();
    set_help_hook(snapshot);
    Field fld("XXX", IT_CHAR, 8, "ABCDEFGH", FO_STAY_END);
    fld.f.help = 1;
    // Three cells look onto eight characters. End shows the last three; the first Left stays
    // inside the view, and the second reaches its left cell and scrolls by one. The four further
    // Lefts take the cursor from F to B, with A still in view beside it.
    keys({End, F1, Left, F1, Left, F1, Left, Left, Left, Left, F1, Enter});
    run_field(&fld.f, kExits);
    ASSERT_EQ(g_snaps.size(), 4u);
    EXPECT_EQ(g_snaps[0], "FGH");   // cursor on H in the last cell
    EXPECT_EQ(g_snaps[1], "FGH");   // on G, the middle cell
    EXPECT_EQ(g_snaps[2], "EFG");   // on F: scrolled back, E stays in view
    EXPECT_EQ(g_snaps[3], "ABC");   // at the start
}

TEST_F(Fields, TheCursorSitsOnTheDataPosition) {
    Field fld("(999) 999", IT_CHAR, 6, "123456");
    fld.f.help = 1;
    static int cursor_col = -1;
    set_help_hook([](int) {
        refresh_w();
        cursor_col = plat::mem_state().cur_col;
    });
    // Three steps from the first digit to the fourth. The cursor passes over ")" and the blank,
    // because it moves between positions of the data and not between cells.
    keys({Right, Right, Right, F1, Enter});
    run_field(&fld.f, kExits);
    EXPECT_EQ(cursor_col, kCol - 1 + 6) << "the fourth position is the seventh cell";
    EXPECT_EQ(plat::mem_state().cursor, plat::CURSOR_HIDDEN) << "hidden after the field";
}

TEST_F(Fields, InsertModeIsKeptFromFieldToField) {
    Field a("XXXX", IT_CHAR, 4, "AC");
    keys({Ins, Right, 'b', Enter});
    run_field(&a.f, kExits);
    EXPECT_EQ(a.value(), "ABC");
    Field b("XXXX", IT_CHAR, 4, "YZ");
    // No Ins for this field: x still goes in front of Y. In overwrite mode the result would be
    // "XZ".
    keys({'x', Enter});
    run_field(&b.f, kExits);
    EXPECT_EQ(b.value(), "XYZ");
    EXPECT_TRUE(field_state().insert);
}

int g_validated = 0;
// Zero refuses the value and keeps the user in the field. The counter shows how often run_field
// asked.
int reject_all(InputField*) {
    ++g_validated;
    return 0;
}
int accept_yes(InputField* f) {
    ++g_validated;
    return std::strcmp(f->buffer, "yes") == 0;
}

TEST_F(Fields, EscRestoresTheEntryValueAfterValidatorRejections) {
    g_validated = 0;
    Field fld("xxxx", IT_CHAR, 4, "ok");
    fld.f.validator = reject_all;
    type("bad");
    keys({Enter, Enter, Down});
    type("worse");
    keys({Enter, Esc});
    // Esc brings back the value from before the first key, not what the buffer held when the
    // editor was last started after a refusal. It also skips the validator, or the count below
    // would be 6.
    EXPECT_EQ(run_field(&fld.f, kExits), Esc);
    EXPECT_EQ(fld.value(), "ok");
    // Enter, Enter, Down, the automatic exit when "worse" fills the field,
    // and the Enter after the "e" that no longer fits.
    EXPECT_EQ(g_validated, 5);
}

TEST_F(Fields, AnExitKeyRefusedByTheValidatorKeepsTheUserInTheField) {
    g_validated = 0;
    Field fld("xxxx", IT_CHAR, 4, "no");
    fld.f.validator = accept_yes;
    // Refused, since the buffer holds "no". The editor then starts again at the first character,
    // so "yes" overwrites the old text and the second Down is accepted.
    keys({Down});
    type("yes");
    keys({Down});
    EXPECT_EQ(run_field(&fld.f, kExits), Down);
    EXPECT_EQ(fld.value(), "yes");
    EXPECT_EQ(g_validated, 2);
}

TEST_F(Fields, AKeyNotInTheExitListRunsTheEditorAgain) {
    Field fld("XXXX", IT_CHAR, 4, "AB");
    // PgDn ends the editor but is not in the list, so run_field starts it again and z replaces the
    // A. Enter then ends the field although this list lacks it too.
    keys({PgDn, 'z', Enter});
    const KeyCode exits[] = {Up, 0};
    EXPECT_EQ(run_field(&fld.f, exits), Enter);
    EXPECT_EQ(fld.value(), "ZB");
}

int g_pre = 0, g_post = 0;
TEST_F(Fields, PreAndPostHooks) {
    g_pre = g_post = 0;
    Field fld("XXXX", IT_CHAR, 4, "AB");
    // Zero from the pre hook means the field is not entered: run_field reports Esc, and neither
    // the editor nor the post hook runs. No keys are queued for this call.
    fld.f.pre = [](InputField*) { return ++g_pre, 0; };
    fld.f.post = [](InputField*) { ++g_post; };
    EXPECT_EQ(run_field(&fld.f, kExits), Esc) << "a refusing pre hook skips the field";
    EXPECT_EQ(g_pre, 1);
    EXPECT_EQ(g_post, 0);

    fld.f.pre = [](InputField*) { return ++g_pre, 1; };
    keys({Enter});
    run_field(&fld.f, kExits);
    EXPECT_EQ(g_post, 1);
    keys({Esc});
    run_field(&fld.f, kExits);
    EXPECT_EQ(g_post, 1) << "no post hook after Esc";
}

TEST_F(Fields, WithoutAnEditorTheFieldEndsAtOnce) {
    Field fld("XXXX", IT_CHAR, 4, "AB");
    fld.f.editor = nullptr;
    set_last_key(PgDn);   // not an exit key: without an editor it still ends
    // Nothing reads a key here, so the result is simply the last key set before the call.
    EXPECT_EQ(run_field(&fld.f, kExits), PgDn);
    EXPECT_EQ(fld.value(), "AB");
}

TEST_F(Fields, APictureWithoutPositionsReturnsTheLastKey) {
    // Three literals and no place for data. The editor has nowhere to put the cursor and returns
    // without reading a key, leaving the buffer alone.
    Field fld("---", IT_CHAR, 3, "AB");
    set_last_key(Tab);
    EXPECT_EQ(edit_field(&fld.f), Tab);
    EXPECT_EQ(fld.value(), "AB");
}

TEST_F(Fields, RunFieldPadsTheBufferWithNuls) {
    Field fld("XXXX", IT_CHAR, 4, "");
    // Leaves two stray characters behind the terminator. End goes to just after A, and typing b
    // there overwrites the NUL; unless the rest had been cleared first, the value would run on
    // into "QQ".
    std::memcpy(fld.buf.data(), "A\0QQ", 4);
    keys({End, 'b', Enter});
    run_field(&fld.f, kExits);
    // Built with an explicit length, because a plain C string would stop at the first NUL and hide
    // the bytes after it.
    EXPECT_EQ(std::string(fld.buf.data(), 5), std::string("AB\0\0\0", 5));
}

TEST_F(Fields, ANegativeFullValueRefusesTheSignAndNeverOverflows) {
    // Width 3 holds "123"; a "-" would need a fourth character.
    Field fld("-999", IT_NUM, 3, "123");
    // The three digits already use the whole width, so the sign is refused with one bell. Typing
    // 456 then overwrites them, and buf[3], the last byte of the buffer, must still be the
    // terminator.
    keys({'-'});
    type("456");   // fills the field: it leaves by itself
    const int rung = bells([&] { run_field(&fld.f, kExits); });
    EXPECT_EQ(rung, 1);
    EXPECT_EQ(fld.value(), "456");
    EXPECT_EQ(fld.buf[3], '\0');

    // With room for it, a negative value keeps one character for the sign.
    Field neg("-999", IT_NUM, 3, "");
    // On an empty value the sign is accepted and takes one of the three characters. Two digits
    // then fill the field, which leaves by itself; no Enter is queued.
    keys({'-'});
    type("12");
    const int rung2 = bells([&] { run_field(&neg.f, kExits); });
    EXPECT_EQ(rung2, 0);
    EXPECT_EQ(neg.value(), "-12");
    EXPECT_EQ(neg.buf[3], '\0');
}

TEST_F(Fields, AStayAtEndNumericRefusalShowsTheMessageBox) {
    Field fld("99", IT_NUM, 4, "", FO_STAY_END);
    // With FO_STAY_END the refused x opens a message box, where the same refusal without the
    // option rings the bell. The box reads its own key, so the script needs an extra one before
    // the Enter.
    type("12x");
    type("o");     // closes the message box
    keys({Enter});
    const int rung = bells([&] { run_field(&fld.f, kExits); });
    EXPECT_EQ(fld.value(), "12");
    EXPECT_EQ(rung, 0) << "the refusal is told by the box, not the bell";
    EXPECT_EQ(stack_size(), 1) << "the box is gone";
}

TEST_F(Fields, ShowFieldDisplaysWithoutChangingTheBuffer) {
    Field fld("zz,zz9.99", IT_NUM, 9, "-1234.5");
    show_field(&fld.f, 5);
    // This picture has no place for a sign, so the minus does not show. The buffer keeps it, as
    // the check below confirms.
    EXPECT_EQ(shown(kRow - 1, kCol - 1, 9), " 1,234.50");
    EXPECT_TRUE(cell_colour(kRow - 1, kCol, 5));
    EXPECT_EQ(fld.value(), "-1234.5");
    EXPECT_EQ(field_text(&fld.f), " 1,234.50");
    Field date("DD.MM.YY", IT_DATE, 6, "");
    EXPECT_EQ(field_text(&date.f), "DD.MM.YY");
}

TEST_F(Fields, DateValidatorUsesThePictureAsPattern) {
    static std::vector<std::string> messages;
    messages.clear();
    // The validator reports through this hook. Collecting the texts tells the reason for a
    // refusal, which the 0 it returns cannot.
    datetime_state().message_hook = [](const char* t) { messages.push_back(t); };
    Field fld("MM/DD/YY", IT_DATE, 6, "021992");
    EXPECT_EQ(date_field_valid(&fld.f), 1);
    // Six characters and the terminator exactly fill the buffer of a field of width 6. Read
    // through "MM/DD/YY" this is day 30 of month 02, which gives "Invalid Days".
    std::strcpy(fld.buf.data(), "023092");
    EXPECT_EQ(date_field_valid(&fld.f), 0);
    std::strcpy(fld.buf.data(), "");
    // An empty date counts as valid and adds no message, so a field may be left blank.
    EXPECT_EQ(date_field_valid(&fld.f), 1);
    Field time("HH:NN", IT_TIME, 4, "2530");
    EXPECT_EQ(date_field_valid(&time.f), 0) << "an hour out of range is refused";
    EXPECT_EQ(messages, (std::vector<std::string>{"Invalid Days", "Invalid Hours"}));
    // Checks that a hook is still set after the calls to the validator.
    EXPECT_NE(datetime_state().message_hook, nullptr) << "the hook is put back";
}

// Mouse: a press inside the field moves the cursor to the clicked column;
// a click elsewhere with no hot spot ends the field with the mouse key.
TEST_F(Fields, APressInsideTheFieldMovesTheCursor) {
    mouse_init();
    Field fld("XXXXXX", IT_CHAR, 6, "ABCD");
    // Mouse positions are 1-based like kCol, so kCol itself is the first cell and no offset is
    // needed. The z then replaces C.
    press(kCol + 2, kRow);     // the third cell: over "C"
    release(kCol + 2, kRow);
    keys({'z', Enter});
    EXPECT_EQ(run_field(&fld.f, kExits), Enter);
    EXPECT_EQ(fld.value(), "ABZD");
}

TEST_F(Fields, APressBeyondTheValueStopsAtItsEnd) {
    mouse_init();
    Field fld("XXXXXX", IT_CHAR, 6, "AB");
    // The sixth cell, but the value has only two characters. The cursor goes to the first free
    // position, so z follows B directly and no gap of blanks or NULs appears.
    click(kCol + 5, kRow);
    keys({'z', Enter});
    run_field(&fld.f, kExits);
    EXPECT_EQ(fld.value(), "ABZ");
}

TEST_F(Fields, AClickOutsideEndsTheFieldWithTheMouseKey) {
    mouse_init();
    Field fld("XXXX", IT_CHAR, 4, "AB");
    press(40, 10);
    // M_Press is not in kExits and still ends the field, so the caller can act on the click. The
    // release is queued only afterwards and has to come out of getkey unchanged.
    EXPECT_EQ(run_field(&fld.f, kExits), M_Press);
    EXPECT_EQ(mouse_state().spots.size(), 0u) << "the INPUT spot is removed";
    release(40, 10);
    EXPECT_EQ(getkey(), M_Release);
}

TEST_F(Fields, APressOutsideTheCurrentWindowIsIgnored) {
    mouse_init();
    // Becomes the current window and covers columns 2 to 31 and rows 2 to 6. The press at column
    // 60, row 20 lies outside it and is dropped, whereas in the root window above a press outside
    // the field ended it.
    creat_w(2, 2, 5, 30);
    Field fld("XXXX", IT_CHAR, 4, "AB");
    // Positions count from the current window, so the field is moved to a place inside the small
    // one.
    fld.f.row = 2;
    fld.f.col = 3;
    press(60, 20);
    keys({Enter});
    EXPECT_EQ(run_field(&fld.f, kExits), Enter);
}

}  // namespace
