// What the terminal device sends for screen updates, on a pseudo-terminal:
// the screen a terminal shows after many random updates (read through a
// model of the terminal) is the screen that was drawn, for terminal types
// with and without erase, repeat and colours; and updates are sent short
// (one SGR sequence for an attribute change, blanks erased and glyphs
// repeated where the terminal can, unchanged cells written again where that
// is shorter than a move).
#include "platform/screen_device.h"
#include "platform/terminal.h"

#include "pty_drain.h"
#include "vt_model.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <poll.h>
#include <random>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace plat;

namespace {

constexpr int kLines = 25, kCols = 80;

// What the terminal has been sent: a flush has written all of it by the time
// it returns.
std::string sent(int master) { return drain(master, 100, 0); }

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

// The terminal device on a pseudo-terminal of one type.
struct OnTerminal {
    int master = -1, slave = -1;
    std::string opening;   // what opening and the first flush sent
    OnTerminal(const char* type, bool colour = true) {
        ::setenv("TERM", type, 1);
        if (colour) ::unsetenv("NO_COLOR");
        else ::setenv("NO_COLOR", "1", 1);
        if (!open_pty(kLines, kCols, master, slave)) return;
        term_use_fds(slave, slave);
        if (!term_screen_device().open()) return;
        term_screen_device().flush();
        opening = sent(master);
    }
    ~OnTerminal() {
        term_restore();
        term_use_fds(-1, -1);
        ::unsetenv("NO_COLOR");
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    std::string update(int row, int col, const std::vector<PhysCell>& cells) {
        term_screen_device().put(row, col, cells.data(), int(cells.size()));
        term_screen_device().flush();
        return sent(master);
    }
};

std::vector<PhysCell> run(int n, uint8_t ch, uint8_t attr) { return std::vector<PhysCell>(size_t(n), PhysCell{ch, attr}); }

struct TypeCase {
    const char* term;
    bool colour;
    VtKind kind;
};

class RandomUpdates : public ::testing::TestWithParam<TypeCase> {};

// Runs of one cell, mixed cells, clears and full redraws at random; after
// every update each cell the terminal shows is checked against the cell
// drawn there, and the cursor against where it was put.
TEST_P(RandomUpdates, TheTerminalShowsWhatWasDrawn) {
    const TypeCase tc = GetParam();
    OnTerminal term(tc.term, tc.colour);
    ASSERT_GE(term.master, 0);
    ScreenDevice& s = term_screen_device();
    VtModel vt(kLines, kCols);
    vt.feed(term.opening);

    const uint8_t chars[] = {' ', ' ', 'x', 'y', '-', 0xCD, 0xB3};
    const uint8_t attrs[] = {0x07, 0x1F, 0x17, 0x30, 0x4F, 0x9E, 0x70, 0x01, 0x00, 0x0F};
    std::vector<PhysCell> drawn(size_t(kLines) * kCols);
    std::mt19937 rng(20261230);
    auto pick = [&rng](int n) { return int(rng() % unsigned(n)); };
    for (int step = 0; step < 400; ++step) {
        if (pick(40) == 0) {
            s.clear();
            drawn.assign(drawn.size(), PhysCell());
        }
        if (pick(60) == 0) s.touch();
        if (pick(30) == 0) {
            // New column stops now and then: none, or a few anywhere.
            std::vector<int> stops;
            for (int k = pick(3) == 0 ? 0 : 1 + pick(8); k > 0; --k) stops.push_back(pick(kCols + 4) - 2);
            s.column_stops(stops.data(), int(stops.size()));
        }
        for (int k = 1 + pick(4); k > 0; --k) {
            const int row = pick(kLines), col = pick(kCols);
            const int n = std::min(1 + pick(30), kCols - col);
            std::vector<PhysCell> cells;
            const PhysCell one = {chars[pick(7)], attrs[pick(10)]};
            for (int i = 0; i < n; ++i) {
                // Mostly runs of one cell, now and then a cell of its own.
                cells.push_back(pick(4) == 0 ? PhysCell{chars[pick(7)], attrs[pick(10)]} : one);
            }
            if (row == kLines - 1 && col + n == kCols) cells.pop_back();   // the last cell stays
            if (cells.empty()) continue;
            s.put(row, col, cells.data(), int(cells.size()));
            for (size_t i = 0; i < cells.size(); ++i) drawn[size_t(row) * kCols + size_t(col) + i] = cells[i];
        }
        const int cur_row = pick(kLines), cur_col = pick(kCols);
        s.cursor_at(cur_row, cur_col);
        s.flush();
        vt.feed(sent(term.master));
        for (int r = 0; r < kLines; ++r)
            for (int c = 0; c < kCols; ++c) {
                if (r == kLines - 1 && c == kCols - 1) continue;
                const PhysCell& d = drawn[size_t(r) * kCols + size_t(c)];
                ASSERT_TRUE(vt_shows(tc.kind, d, vt.at(r, c)))
                    << tc.term << " step " << step << " cell " << r << "," << c << ": drawn " << int(d.ch) << "/"
                    << std::hex << int(d.attr) << std::dec << ", shown U+" << std::hex << unsigned(vt.at(r, c).ch)
                    << std::dec << " fg " << vt.at(r, c).fg << " bg " << vt.at(r, c).bg;
            }
        ASSERT_EQ(vt.row(), cur_row) << "step " << step;
        ASSERT_EQ(vt.col(), cur_col) << "step " << step;
    }
    // Closed: the terminal has its tab stops every 8 columns again.
    s.close();
    vt.feed(sent(term.master));
    for (int c = 1; c < kCols; ++c) EXPECT_EQ(vt.tab_stop(c), c % 8 == 0) << tc.term << " column " << c;
}

INSTANTIATE_TEST_SUITE_P(
    TerminalTypes, RandomUpdates,
    ::testing::Values(TypeCase{"xterm-256color", true, VtKind::COLOURS16}, TypeCase{"xterm", true, VtKind::COLOURS8},
                      TypeCase{"linux", true, VtKind::COLOURS8}, TypeCase{"screen", true, VtKind::COLOURS8},
                      TypeCase{"tmux-256color", true, VtKind::COLOURS16}, TypeCase{"xterm-256color", false, VtKind::MONO},
                      TypeCase{"vt100", true, VtKind::MONO}),
    [](const ::testing::TestParamInfo<TypeCase>& i) {
        std::string name = std::string(i.param.term) + (i.param.colour ? "" : "_no_colour");
        for (char& c : name)
            if (c == '-') c = '_';
        return name;
    });

}  // namespace

// Given column stops, a row's fields are reached by tabs; leaving for plain
// output puts the terminal's own stops back, and the next update sets them
// again.
TEST(TermEncode, ColumnStopsBecomeTabStopsUntilTheTerminalIsLeft) {
    OnTerminal term("xterm-256color");
    VtModel vt(kLines, kCols);
    vt.feed(term.opening);
    ScreenDevice& s = term_screen_device();
    const int stops[] = {37, 12, 21};
    s.column_stops(stops, 3);
    auto fields = [&](int row, uint8_t a) {
        const PhysCell cell = {'a', a};
        for (int c : {12, 21, 37}) s.put(row, c, &cell, 1);
        s.flush();
        const std::string out = sent(term.master);
        vt.feed(out);
        return out;
    };
    fields(5, 0x1F);
    for (int c = 1; c < kCols; ++c) EXPECT_EQ(vt.tab_stop(c), c == 12 || c == 21 || c == 37) << c;
    EXPECT_TRUE(contains(fields(6, 0x1F), "a\ta\ta"));
    s.leave();
    vt.feed(sent(term.master));
    for (int c = 1; c < kCols; ++c) EXPECT_EQ(vt.tab_stop(c), c % 8 == 0) << c;
    fields(7, 0x1F);   // back in full-screen mode: everything is drawn again
    EXPECT_TRUE(vt.tab_stop(21));
    EXPECT_TRUE(contains(fields(8, 0x1F), "a\ta\ta"));
    EXPECT_EQ(vt.at(8, 37).ch, U'a');
}

// A tty that turns tabs into spaces: no tabs are sent.
TEST(TermEncode, NoTabsWhereTheTtyExpandsThem) {
    int master = -1, slave = -1;
    ASSERT_TRUE(open_pty(kLines, kCols, master, slave));
    termios mode;
    ASSERT_EQ(::tcgetattr(slave, &mode), 0);
    mode.c_oflag = (mode.c_oflag & ~tcflag_t(TABDLY)) | OPOST | TAB3;
    ASSERT_EQ(::tcsetattr(slave, TCSANOW, &mode), 0);
    ::setenv("TERM", "xterm-256color", 1);
    term_use_fds(slave, slave);
    ScreenDevice& s = term_screen_device();
    ASSERT_TRUE(s.open());
    s.flush();
    sent(master);
    const int stops[] = {12, 21};
    s.column_stops(stops, 2);
    const PhysCell cell = {'a', 0x1F};
    s.put(5, 12, &cell, 1);
    s.put(5, 21, &cell, 1);
    s.flush();
    const std::string out = sent(master);
    EXPECT_FALSE(contains(out, "\x1b[3g")) << out;
    EXPECT_TRUE(contains(out, "a\x1b[8Ca")) << out;
    term_restore();
    term_use_fds(-1, -1);
    ::close(slave);
    ::close(master);
}

// One attribute change is one SGR sequence: colours together, after the reset.
TEST(TermEncode, AnAttributeChangeIsOneSgrSequence) {
    OnTerminal term("xterm-256color");
    const std::string out = term.update(3, 10, run(1, 'q', 0x30));
    EXPECT_TRUE(contains(out, "\x1b[30;46mq")) << out;
    // From bright white: the reset and both colours in one.
    term.update(3, 12, run(1, 'r', 0x1F));
    EXPECT_TRUE(contains(term.update(3, 14, run(1, 's', 0x4E)), "\x1b[93;41ms"));
}

// A run of blanks in a colour: erased where the terminal erases in the
// current background, written where it cannot (or shows no colours).
TEST(TermEncode, RunsOfBlanksAreErasedWhereTheTerminalCan) {
    struct Case {
        const char* term;
        bool colour;
        std::string sent;
    };
    const std::string spaces(20, ' ');
    for (const Case& c : {Case{"xterm-256color", true, "\x1b[20X"}, Case{"linux", true, "\x1b[20X"},
                          Case{"screen", true, spaces}, Case{"tmux-256color", true, spaces},
                          // Reverse video is not erased with: a repeat instead.
                          Case{"xterm-256color", false, " \x1b[19b"}}) {
        OnTerminal term(c.term, c.colour);
        const std::string out = term.update(5, 10, run(20, ' ', 0x1F));
        EXPECT_TRUE(contains(out, c.sent)) << c.term << ": " << out;
        EXPECT_EQ(contains(out, "X"), c.sent.back() == 'X') << c.term << ": " << out;
    }
}

// A run of one character: the character once and a repeat where the
// terminal has one, but never up to the last column; frame glyphs (not
// ASCII) are written out, as not every terminal repeats them.
TEST(TermEncode, RunsOfACharacterAreRepeatedWhereTheTerminalCan) {
    std::string lines;
    for (int i = 0; i < 20; ++i) lines += "\xe2\x95\x90";
    {
        OnTerminal term("xterm-256color");
        EXPECT_TRUE(contains(term.update(2, 10, run(20, '-', 0x1F)), "-\x1b[19b"));
        const std::string edge = term.update(3, 70, run(10, '-', 0x1F));
        EXPECT_FALSE(contains(edge, "b")) << edge;
        EXPECT_TRUE(contains(edge, std::string(10, '-'))) << edge;
        EXPECT_TRUE(contains(term.update(4, 10, run(20, 0xCD, 0x1F)), lines));
    }
    OnTerminal term("linux");
    EXPECT_TRUE(contains(term.update(2, 10, run(20, '-', 0x1F)), std::string(20, '-')));
}

// Two changes a cell apart in the same attribute: the cell between is sent
// again, shorter than a cursor move over it.
TEST(TermEncode, AShortGapOfUnchangedCellsIsWrittenAgain) {
    OnTerminal term("xterm-256color");
    term.update(4, 10, {{'a', 0x1F}, {'m', 0x1F}, {'b', 0x1F}});
    const std::string out = term.update(4, 10, {{'c', 0x1F}, {'m', 0x1F}, {'d', 0x1F}});
    EXPECT_TRUE(contains(out, "cmd")) << out;
    // Unless its attribute differs: then the cursor moves over it.
    term.update(4, 20, {{'a', 0x1F}, {'m', 0x30}, {'b', 0x1F}});
    const std::string moved = term.update(4, 20, {{'c', 0x1F}, {'m', 0x30}, {'d', 0x1F}});
    EXPECT_TRUE(contains(moved, "c\x1b[Cd")) << moved;
}
