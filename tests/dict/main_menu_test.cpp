// The main menu's window and keys on the in-memory screen: layout and
// colours, the selection by arrows, wrap-around, hot letters and the mouse.
#include "menu_fixture.h"

#include "dict/main_menu.h"

namespace {

class MainMenu : public MenuScreen {};

// Screen position (0-based) of the menu window's content cell (r, c).
int srow(int r) { return 4 + r - 1; }
// Both helpers turn the window's 1-based cells into screen cells. The frame's left edge, scol(1),
// is column 24, and the item texts start at scol(3), column 26.
int scol(int c) { return 24 + c - 1; }

TEST_F(MainMenu, LayoutFrameItemsHotLettersAndKeyBar) {
    menu_open();
    // Frame: single line, 11 by 28 from row 5, column 25.
    EXPECT_EQ(ch(srow(1), scol(1)), 0xDA);
    EXPECT_EQ(ch(srow(1), scol(28)), 0xBF);
    EXPECT_EQ(ch(srow(11), scol(1)), 0xC0);
    EXPECT_EQ(ch(srow(11), scol(28)), 0xD9);
    EXPECT_EQ(ch(srow(6), scol(1)), 0xB3);
    // Each text is padded to 24 characters, so the comparison also covers the blanks after a short
    // item.
    const char* texts[] = {"Create the selected .dbf", "Import a .dbf           ",
                           "Reports                 ", "Shell to dos            ",
                           "Excise the selected .dbf", "Pack                    ",
                           "Zap  - empty the system ", "Display structure       ",
                           "eXit                    "};
    // Offset of the hot letter within each text. Only eXit has it at 1, on the X, because E
    // already chooses Excise.
    const int hot[] = {0, 0, 0, 0, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(text(srow(i + 2), scol(3), 24), texts[i]) << i;
        EXPECT_EQ(attr(srow(i + 2), scol(3) + hot[i]), video_state().active[5]) << i;
        // A neighbouring cell must have the plain colour, which shows that only the hot letter
        // itself is highlighted.
        const int other = hot[i] == 0 ? 1 : 0;
        EXPECT_EQ(attr(srow(i + 2), scol(3) + other), video_state().active[1]) << i;
    }
    EXPECT_EQ(menu_hot_letter(8), 'X');
    const std::string bar = text(23, 0, 80);
    EXPECT_NE(bar.find("F1 Help"), std::string::npos) << bar;
    EXPECT_NE(bar.find("Enter Select"), std::string::npos) << bar;
    EXPECT_NE(bar.find("Esc Exit"), std::string::npos) << bar;
    menu_close();
    EXPECT_EQ(text(srow(2), scol(3), 24), std::string(24, ' '));
}

// One run of the menu: the keys as pairs of character and scan code, and the value menu_select
// must return for them.
struct KeyCase {
    const char* what;
    std::vector<std::pair<uint8_t, uint8_t>> keys;
    int chosen;
};

class MenuKeys : public MainMenu, public ::testing::WithParamInterface<KeyCase> {};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.what; }

TEST_P(MenuKeys, ChooseTheItem) {
    // The keys are queued before the menu opens, so menu_select finds them waiting. Each list has
    // to end in a key that ends the selection: Enter, Esc or a hot letter.
    for (const auto& [c, s] : GetParam().keys) key(c, s);
    menu_open();
    EXPECT_EQ(menu_select(), GetParam().chosen);
    menu_close();
}

// Arrow keys carry character 0 and are told apart by their scan code alone.
constexpr std::pair<uint8_t, uint8_t> K_UP{0, 0x48}, K_DOWN{0, 0x50}, K_LEFT{0, 0x4B},
    K_RIGHT{0, 0x4D}, K_TAB{9, 0x0F}, K_ENTER{13, 0x1C}, K_ESC{27, 0x01};

// The bar starts on item 0, Create. In tab_and_left_go_back three downs reach item 3, Tab and Left
// step back to item 1, and Enter chooses Import. With nine items, nine downs end on Create again.
INSTANTIATE_TEST_SUITE_P(
    Keys, MenuKeys,
    ::testing::Values(
        KeyCase{"enter_on_first", {K_ENTER}, MENU_CREATE},
        KeyCase{"esc", {K_ESC}, MENU_NONE},
        KeyCase{"z_zaps_at_once", {{'z', 0}}, MENU_ZAP},
        KeyCase{"x_exits", {{'x', 0}}, MENU_EXIT},
        KeyCase{"upper_D", {{'D', 0}}, MENU_DISPLAY},
        KeyCase{"e_is_excise_by_hot_letter", {{'e', 0}}, MENU_EXCISE},
        KeyCase{"unknown_letter_ignored", {{'q', 0}, {'1', 0}, K_DOWN, K_ENTER}, MENU_IMPORT},
        KeyCase{"up_on_first_wraps_to_exit", {K_UP, K_ENTER}, MENU_EXIT},
        KeyCase{"down_on_exit_wraps_to_create", {K_UP, K_DOWN, K_ENTER}, MENU_CREATE},
        KeyCase{"tab_and_left_go_back", {K_DOWN, K_DOWN, K_DOWN, K_TAB, K_LEFT, K_ENTER}, MENU_IMPORT},
        KeyCase{"right_goes_on", {K_RIGHT, K_RIGHT, K_ENTER}, MENU_REPORTS},
        KeyCase{"nine_downs_wrap", {K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN, K_DOWN,
                                    K_DOWN, K_ENTER}, MENU_CREATE}),
    [](const auto& p) { return std::string(p.param.what); });

TEST_F(MainMenu, BarColourFollowsTheArrows) {
    // Down, then Esc: when Esc is read the bar stands on Import.
    down();
    esc();
    menu_open();
    EXPECT_EQ(menu_select(), MENU_NONE);
    // After the loop every item is drawn normally again.
    EXPECT_EQ(attr(srow(3), scol(4)), video_state().active[1]);
    // Column 4 holds the second letter of an item, which is no hot letter here, so the plain
    // colour is expected on both Create and Import.
    EXPECT_EQ(attr(srow(2), scol(4)), video_state().active[1]);
    menu_close();
}

TEST_F(MainMenu, MouseMovesTheBarAndReleaseChooses) {
    ASSERT_EQ(mouse_init(), 1);
    menu_open();
    // Press over "Pack" (item 5, window row 7), release there.
    const int row1 = srow(7) + 1, col1 = scol(3) + 1 + 4;
    // The mouse position is 1-based and the column comes first: window row 7 is screen row 10, so
    // row1 is 11, and col1 is 31, inside the item's text.
    plat::mem_mouse(col1, row1, 1);
    plat::mem_mouse(col1, row1, 0);
    EXPECT_EQ(menu_select(), MENU_PACK);
    menu_close();
    EXPECT_TRUE(mouse_state().spots.empty() || mouse_state().hot_level == 0);
}

TEST_F(MainMenu, EscAndExitLeaveTheMenuWithZero) {
    // One entry is present so that an operation started by mistake would show in the messages or
    // in the record count.
    add_entries({{1, "A", "F", "C", 1, 0}});
    esc();
    EXPECT_EQ(main_menu(), 0);
    type("x");
    EXPECT_EQ(main_menu(), 0);
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(dict_records(), 1);
}

}  // namespace
