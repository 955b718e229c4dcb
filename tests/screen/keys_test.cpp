// The key stream: translation of BIOS pairs, pushback, Ctrl-C, names,
// keyready, and the repaint after a size change.
#include "screen_fixture.h"

namespace {

using Keys = ScreenTest;

// Checks the key stream from raw character and scan code pairs to the key values that getkey and
// keyready return. One table of pairs serves two tests, first directly through translate_key and
// then through the scripted keyboard and getkey. The rest covers what getkey does around a key: it
// takes pushed keys first, refreshes the screen, and handles Ctrl-C and size changes itself
// without returning them. The last tests tie key_name to the same translation table that the keys
// pass through.
struct Pair {
    const char* what;
    uint8_t ch, scan;
    KeyCode expect;
};

// A pair with character 0 is told apart by its scan code alone. With a character, different scan
// codes can lead to one key: 13 gives Enter with 0x1C and with 0x32. An extended key that is not
// in the tables gives 0.
const Pair pairs[] = {
    {"Enter", 13, 0x1C, Enter},          {"Ctrl-J", 10, 0x24, Enter},
    {"Ctrl-M", 13, 0x32, Enter},         {"Tab", 9, 0x0F, Tab},
    {"Shift-Tab gives Tab", 0, 0x0F, Tab}, {"Ctrl-I", 9, 0x17, Tab},
    {"Backspace", 8, 0x0E, Bs},          {"Ctrl-H", 8, 0x23, Bs},
    {"Esc", 27, 0x01, Esc},              {"Ctrl-[", 27, 0x1A, Esc},
    {"Up", 0, 0x48, Up},                 {"PgDn", 0, 0x51, PgDn},
    {"Ins", 0, 0x52, Ins},               {"Del", 0, 0x53, Del},
    {"F1", 0, 0x3B, F1},                 {"F10", 0, 0x44, F10},
    {"Shift-F1", 0, 0x54, F11},          {"Shift-F10", 0, 0x5D, F20},
    {"Alt-F1", 0, 0x68, AltF1},          {"Alt-F10", 0, 0x71, AltF10},
    {"Ctrl-F1", 0, 0x5E, CtrlF1},        {"Ctrl-F10", 0, 0x67, CtrlF10},
    {"Alt-A", 0, 0x1E, AltA},            {"Alt-X", 0, 0x2D, 0x14F},
    {"Alt-Z", 0, 0x2C, AltZ},            {"Alt-1", 0, 0x78, Alt1},
    {"Alt-0", 0, 0x81, Alt0},            {"Alt-=", 0, 0x83, AltEqual},
    {"Ctrl-Left", 0, 0x73, CtrlLeft},    {"Ctrl-PrtSc", 0, 0x72, CtrlPrtSc},
    {"Ctrl-End", 0, 0x75, CtrlEnd},      {"Ctrl-Home", 0, 0x77, CtrlHome},
    {"Ctrl-PgUp", 0, 0x84, CtrlPgUp},    {"Ctrl-A", 1, 0x1E, CtrlA},
    {"Ctrl-Z", 26, 0x2C, CtrlZ},         {"Ctrl-\\ has no name", 28, 0x2B, 28},
    {"unknown extended key", 0, 0x85, 0}, {"Ctrl-Up is unknown too", 0, 0x8D, 0},
    {"Ctrl-Break", 0, 0x00, 0},          {"letter", 'q', 0x10, 'q'},
    {"code page 437 letter", 0x82, 0, 0x82}, {"DEL character", 127, 0, 127},
};

}  // namespace

TEST_F(Keys, BiosPairsTranslateThroughTheTables) {
    for (const Pair& p : pairs) EXPECT_EQ(translate_key(p.ch, p.scan), p.expect) << p.what;
}

TEST_F(Keys, GetkeyDeliversTheTranslatedKeysInOrder) {
    for (const Pair& p : pairs) plat::mem_key(p.ch, p.scan);
    // Some expected values are 0, so a 0 from getkey is a delivered key without a translation and
    // not a sign that the script has run out.
    for (const Pair& p : pairs) EXPECT_EQ(getkey(), p.expect) << p.what;
}

TEST_F(Keys, PushedKeysComeFirstInTheOrderPushed) {
    plat::mem_key('k', 0x25);
    // The pushed keys form a queue and not a stack: F1 goes in first and comes out first. The
    // scripted 'k' was there earlier but still has to wait for all three.
    pushkey(F1);
    pushkey('x');
    pushkey(Esc);
    EXPECT_EQ(getkey(), F1);
    EXPECT_EQ(getkey(), 'x');
    EXPECT_EQ(getkey(), Esc);
    EXPECT_EQ(getkey(), 'k');
}

TEST_F(Keys, CtrlCRepaintsAndIsNeverReturned) {
    // Sets the count to zero so that it covers just what getkey writes. Nothing on the screen has
    // changed, so 24 * 80 = 1920 cells can only come from a full repaint.
    clear_written();
    plat::mem_key(3, 0x2E);
    plat::mem_key('a', 0x1E);
    EXPECT_EQ(getkey(), 'a');
    EXPECT_EQ(written(), 24 * 80) << "the whole screen was written again";
}

TEST_F(Keys, GetkeyRefreshesTheScreenBeforeItWaits) {
    put_s(1, 1, 1, "before the key");
    plat::mem_key('a', 0x1E);
    getkey();
    // No refresh_w is called here, so the text can reach the screen only through getkey. Position
    // 1, 1 of put_s is cell 0, 0 of text.
    EXPECT_EQ(text(0, 0, 14), "before the key");
}

TEST_F(Keys, KeyreadyNeverWaits) {
    EXPECT_EQ(keyready(), 0);
    plat::mem_key(0, 0x3C);
    EXPECT_EQ(keyready(), F2);
    // The call before took F2 out of the stream, so keyready consumes a key and does not just peek
    // at it.
    EXPECT_EQ(keyready(), 0);
    pushkey('p');
    EXPECT_EQ(keyready(), 'p');
    // A lone Ctrl-C repaints, and there is still no key.
    plat::mem_key(3, 0x2E);
    EXPECT_EQ(keyready(), 0);
}

TEST_F(Keys, ASizeChangeRepaintsAtTheNextKeyWait) {
    clear_written();
    plat::mem_resize(25, 80);
    plat::mem_key('z', 0x2C);
    EXPECT_EQ(getkey(), 'z');
    EXPECT_EQ(written(), 24 * 80);
}

// A name belongs to the key value and not to the keys pressed: Shift-F1 translates to F11 and is
// named so. Ctrl names begin with "^", Alt names with "Alt".
TEST_F(Keys, KeyNames) {
    struct Name {
        KeyCode key;
        const char* name;
    } names[] = {
        {' ', "Space"},      {Enter, "Enter"},   {Btab, "Btab"},     {PgDn, "PgDn"},
        {F1, "F1"},          {F10, "F10"},       {F11, "F11"},       {F20, "F20"},
        {AltF1, "AltF1"},    {CtrlF10, "^F10"},  {AltA, "AltA"},     {0x14F, "AltX"},
        {Alt1, "Alt1"},      {Alt0, "Alt0"},     {AltMinus, "Alt-"}, {AltEqual, "Alt="},
        {CtrlLeft, "^Left"}, {CtrlPrtSc, "^PrtSc"}, {CtrlHome, "^Home"}, {CtrlPgUp, "^PgUp"},
        {CtrlA, "^A"},       {CtrlZ, "^Z"},      {M_Press, "M_Press"}, {M_Esc, "M_Esc"},
        {M_Release, "M_Release"}, {M_Menu, ""},  {'a', ""},          {0, ""},
        {0x183, ""},         {0xFFFF, ""},
    };
    for (const Name& n : names) EXPECT_STREQ(key_name(n.key), n.name) << std::hex << n.key;
}

TEST_F(Keys, NamesAndKeysFollowTheTranslationTable) {
    // The table is indexed by key value less 0x100. Changing this one entry moves both the
    // translation and the name to 0x1F0, and Enter itself is left without a name.
    key_state().trans[Enter - 0x100] = 0x1F0;
    EXPECT_EQ(translate_key(13, 0x1C), 0x1F0);
    EXPECT_STREQ(key_name(0x1F0), "Enter");
    EXPECT_STREQ(key_name(Enter), "");
    // The video start-up puts the table back.
    win_reset();
    init_w(25, 80);
    EXPECT_EQ(translate_key(13, 0x1C), Enter);
}
