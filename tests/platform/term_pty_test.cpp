// The terminal devices on a pseudo-terminal: what reaches the terminal, what
// comes back as keys, size changes, leaving full-screen mode, and restoring
// the terminal when a signal ends the program.
#include "platform/screen_device.h"
#include "platform/screen_codepage.h"
#include "platform/terminal.h"

#include "pty_drain.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <string>
#include <sys/mman.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

using namespace plat;

namespace {

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

struct TermPty : ::testing::Test {
    int master = -1, slave = -1;
    termios before{};
    void SetUp() override {
        ::setenv("TERM", "xterm-256color", 1);
        ::unsetenv("NO_COLOR");
        ASSERT_TRUE(open_pty(25, 80, master, slave));
        ASSERT_EQ(::tcgetattr(slave, &before), 0);
        term_use_fds(slave, slave);
        // What the screen's code page redraws is the current device.
        use_devices(term_screen_device(), term_input_device());
    }
    void TearDown() override {
        term_restore();
        term_use_fds(-1, -1);
        ::close(slave);
        ::close(master);
    }
};

}  // namespace

TEST_F(TermPty, CellsArriveAsUnicodeAndOnlyChangesAreSentAgain) {
    ScreenDevice& s = term_screen_device();
    ASSERT_TRUE(s.open());
    EXPECT_EQ(s.lines(), 25);
    EXPECT_EQ(s.columns(), 80);
    EXPECT_TRUE(s.colour());
    // The cells hold code page 437 bytes, and all three share attribute 0x1F, so no colour change
    // comes between them in the output.
    const PhysCell cells[3] = {{0xC9, 0x1F}, {0xCD, 0x1F}, {0x82, 0x1F}};   // double corner and line, e-acute
    s.put(3, 10, cells, 3);
    s.flush();
    const std::string first = drain(master);
    // One unbroken run of UTF-8: E2 95 94 for 0xC9, E2 95 90 for 0xCD and C3 A9 for 0x82.
    EXPECT_TRUE(contains(first, "\xe2\x95\x94\xe2\x95\x90\xc3\xa9")) << first;
    // Writing the same cells again sends nothing of them.
    s.put(3, 10, cells, 3);
    s.flush();
    // The drain above emptied the master, so a corner found here could only come from the second
    // put.
    EXPECT_FALSE(contains(drain(master), "\xe2\x95\x94"));
}

TEST_F(TermPty, TextCellsShowInTheScreensCodePageAndGlyphCellsIn437) {
    ScreenDevice& s = term_screen_device();
    ASSERT_TRUE(s.open());
    drain(master);
    set_screen_codepage(*codepage(866));
    // 0x80 0xAB as text: "Ал" in 866; 0xC4 as a frame glyph stays a line.
    const PhysCell cells[3] = {{0x80, 0x1F, true}, {0xAB, 0x1F, true}, {0xC4, 0x1F, false}};
    s.put(2, 0, cells, 3);
    s.flush();
    const std::string shown = drain(master);
    EXPECT_TRUE(contains(shown, "Ал─")) << shown;
    // Back in 437 the same text cells are drawn again with their 437 glyphs.
    set_screen_codepage(codepage_437());
    s.flush();
    EXPECT_TRUE(contains(drain(master), "Ç½─"));
    screen_codepage_reset();
}

TEST_F(TermPty, KeysTypedOnTheTerminalComeBackAsBiosPairs) {
    ASSERT_TRUE(term_screen_device().open());
    drain(master);
    const std::string typed = "\x1bOP\x1b[1;5Hq";
    ASSERT_EQ(::write(master, typed.data(), typed.size()), static_cast<ssize_t>(typed.size()));
    std::vector<InputEvent> got;
    while (got.size() < 3) {
        const size_t arrived = got.size();
        term_input_device().collect(got, 1000);
        ASSERT_NE(got.size(), arrived) << "no input arrived";
    }
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].key.scan, 0x3B);
    EXPECT_EQ(got[1].key.scan, 0x77);
    EXPECT_EQ(got[2].key.ch, 'q');
    // A lone Esc arrives once the escape delay has passed.
    ASSERT_EQ(::write(master, "\x1b", 1), 1);
    got.clear();
    term_input_device().collect(got, 1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].key.ch, 27);
    EXPECT_EQ(got[0].key.scan, 0x01);
}

TEST_F(TermPty, ASizeChangeIsReportedAndTheNewSizeTaken) {
    ASSERT_TRUE(term_screen_device().open());
    // The new size is set first because the signal carries no size; it has to be read from the
    // terminal. Raising SIGWINCH by hand means the slave need not be the test's controlling
    // terminal.
    set_pty_size(master, 30, 100);
    ::raise(SIGWINCH);
    std::vector<InputEvent> got;
    term_input_device().collect(got, 1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputKind::Resize);
    EXPECT_EQ(term_screen_device().lines(), 30);
    EXPECT_EQ(term_screen_device().columns(), 100);
}

TEST_F(TermPty, ASmallTerminalSaysWhatItNeedsUntilItGrows) {
    set_pty_size(master, 20, 60);
    ScreenDevice& s = term_screen_device();
    ASSERT_TRUE(s.open());
    const PhysCell cell = {'Q', 0x1F};
    s.put(19, 0, &cell, 1);   // the last line: the hint is drawn over it
    s.flush();
    const std::string hint = " Needs a terminal of 80x25 or more (this one is 60x20): make";
    std::string out = drain(master);
    EXPECT_TRUE(contains(out, hint)) << out;
    EXPECT_FALSE(contains(out, "Q"));
    // Grown: the hint goes and the line shows what was drawn there.
    set_pty_size(master, 25, 80);
    ::raise(SIGWINCH);
    std::vector<InputEvent> got;
    term_input_device().collect(got, 1000);
    s.flush();
    out = drain(master);
    EXPECT_FALSE(contains(out, "Needs a terminal")) << out;
    EXPECT_TRUE(contains(out, "Q"));
    // One line short is still too small.
    set_pty_size(master, 24, 80);
    ::raise(SIGWINCH);
    got.clear();
    term_input_device().collect(got, 1000);
    s.flush();
    EXPECT_TRUE(contains(drain(master), "(this one is 80x24)"));
}

TEST_F(TermPty, MouseReportingIsSwitchedOnAndOffAndClicksArrive) {
    ASSERT_TRUE(term_screen_device().open());
    drain(master);
    EXPECT_TRUE(term_input_device().mouse_report(true));
    // Mode 1002 reports presses and drags, and 1006 selects the decimal form of the reports used
    // below.
    EXPECT_TRUE(contains(drain(master), "\x1b[?1002h\x1b[?1006h"));
    // Button 0 pressed at column 12, row 7; the final M marks a press. Button code 0 becomes bit 0
    // of the button mask, hence 1, and the position keeps its count from 1.
    const std::string click = "\x1b[<0;12;7M";
    ASSERT_EQ(::write(master, click.data(), click.size()), static_cast<ssize_t>(click.size()));
    std::vector<InputEvent> got;
    term_input_device().collect(got, 1000);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].kind, InputKind::Mouse);
    EXPECT_EQ(got[0].mouse.col, 12);
    EXPECT_EQ(got[0].mouse.row, 7);
    EXPECT_EQ(got[0].mouse.buttons, 1);
    term_input_device().mouse_report(false);
    EXPECT_TRUE(contains(drain(master), "\x1b[?1006l"));
}

TEST_F(TermPty, LeavingForPlainOutputRestoresTheTerminalUntilTheNextFlush) {
    ScreenDevice& s = term_screen_device();
    ASSERT_TRUE(s.open());
    term_input_device().mouse_report(true);
    // Opening, mouse and flush output is drained before leave, so what is read next belongs to
    // leave alone.
    s.flush();
    drain(master);
    s.leave();
    std::string out = drain(master);
    EXPECT_TRUE(contains(out, "\x1b[?1049l")) << "full-screen mode left";
    EXPECT_TRUE(contains(out, "\x1b[?1006l")) << "mouse reporting off";
    termios now;
    ASSERT_EQ(::tcgetattr(slave, &now), 0);
    // Line editing and echo must be back, or plain output and a shell's input would behave as if
    // still in full-screen mode.
    EXPECT_EQ(now.c_lflag & (ICANON | ECHO), before.c_lflag & (ICANON | ECHO));
    // No cell has changed since the last flush, yet this one must enter full-screen mode again and
    // switch back on the mouse reporting that was active before leave.
    s.flush();
    out = drain(master);
    EXPECT_TRUE(contains(out, "\x1b[?1049h")) << "full-screen mode again";
    EXPECT_TRUE(contains(out, "\x1b[?1006h")) << "mouse reporting again";
    ASSERT_EQ(::tcgetattr(slave, &now), 0);
    EXPECT_EQ(now.c_lflag & ICANON, 0u);
}

TEST_F(TermPty, ClosingPutsTheTerminalModesBack) {
    ASSERT_TRUE(term_screen_device().open());
    termios raw;
    ASSERT_EQ(::tcgetattr(slave, &raw), 0);
    // With ISIG off as well, Ctrl-C reaches the program as a key instead of raising a signal.
    EXPECT_EQ(raw.c_lflag & (ICANON | ECHO | ISIG), 0u);
    term_restore();
    termios after;
    ASSERT_EQ(::tcgetattr(slave, &after), 0);
    EXPECT_EQ(after.c_lflag, before.c_lflag);
    EXPECT_EQ(after.c_iflag, before.c_iflag);
    // Other exit paths, and this fixture's TearDown, may restore again, so a repeated call has to
    // be harmless.
    term_restore();   // a second time does nothing
}

// Runs `end` in a child with the terminal in full-screen mode and mouse
// reporting on; the bytes the terminal got, and the child's status. The
// child's own exit codes: 90 no terminal, 91 `end` returned.
template <class F>
std::string ended_in_child(int master, F end, int& status) {
    drain(master, 10);
    status = -1;
    const pid_t pid = ::fork();
    if (pid < 0) return "";
    if (pid == 0) {
        if (!term_screen_device().open()) ::_exit(90);
        term_input_device().mouse_report(true);
        term_screen_device().flush();
        end();
        ::_exit(91);
    }
    const std::string out = drain(master, 2000);
    if (::waitpid(pid, &status, 0) != pid) status = -1;
    return out;
}

TEST_F(TermPty, ExitSignalsRestoreTheTerminalAndEndTheProgram) {
    for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
        int status = 0;
        const std::string out = ended_in_child(master, [sig] { ::raise(sig); }, status);
        ASSERT_TRUE(WIFSIGNALED(status)) << "signal " << sig << " status " << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_TRUE(contains(out, "\x1b[?1006l")) << "mouse off after signal " << sig;
        EXPECT_TRUE(contains(out, "\x1b[?1049l")) << "full-screen left after signal " << sig;
        termios after;
        ASSERT_EQ(::tcgetattr(slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "modes after signal " << sig;
    }
}

TEST_F(TermPty, CrashesRestoreTheTerminalAndStillEndTheProgram) {
    // An abort (an uncaught exception ends so), a fault the kernel raises
    // (a page without access) and a fault signal sent from outside.
    enum { ABORT, FAULT, SENT };
    for (int how : {ABORT, FAULT, SENT}) {
        int status = 0;
        const std::string out = ended_in_child(master, [how] {
            if (how == ABORT) std::abort();
            if (how == FAULT) {
                void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
                *static_cast<volatile char*>(page) = 1;
            }
            if (how == SENT) ::kill(::getpid(), SIGBUS);
        }, status);
        // Ended by its signal, or by a sanitizer's report of it.
        EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0 &&
                                            WEXITSTATUS(status) != 90 && WEXITSTATUS(status) != 91))
            << "case " << how << " status " << status;
        EXPECT_TRUE(contains(out, "\x1b[?1006l")) << "mouse off, case " << how;
        EXPECT_TRUE(contains(out, "\x1b[?1049l")) << "full-screen left, case " << how;
        termios after;
        ASSERT_EQ(::tcgetattr(slave, &after), 0);
        EXPECT_EQ(after.c_lflag, before.c_lflag) << "modes, case " << how;
    }
}

// Terminal types other than the test's own, on the same pseudo-terminal.
struct TermTypes : TermPty {
    void use(const char* term) { ::setenv("TERM", term, 1); }
    // The base class restores the terminal first, while TERM still names the type under test.
    void TearDown() override {
        TermPty::TearDown();
        ::setenv("TERM", "xterm-256color", 1);
    }
};

TEST_F(TermTypes, PaddingMarksAreNeverSentAsText) {
    // vt100's cup, clear, bold and rev carry padding ("$<5>", "$<2>").
    use("vt100");
    ScreenDevice& s = term_screen_device();
    ASSERT_TRUE(s.open());
    // The attributes are reverse (0x70), bold (0x0F), plain (0x07) and 0x01, so the output has to
    // switch renditions between cells, where padding marks could leak.
    const PhysCell cells[4] = {{'A', 0x70}, {'B', 0x0F}, {'C', 0x07}, {'D', 0x01}};
    s.clear();
    s.put(5, 10, cells, 4);
    s.put(20, 3, cells, 4);
    s.flush();
    const std::string out = drain(master);
    EXPECT_FALSE(contains(out, "$<")) << out;
    // vt100 has flow control: no pad characters either.
    EXPECT_FALSE(contains(out, std::string(1, '\0'))) << out;
    // Moves and renditions arrive whole.
    EXPECT_TRUE(contains(out, "\x1b[6;1H")) << out;
    // Reverse for A, then a full reset, which on vt100 ends in the byte 0x0F, then bold for B. The
    // reset is needed because bold alone would leave reverse on.
    EXPECT_TRUE(contains(out, "\x1b[7mA\x1b[m\x0f\x1b[1mB")) << out;
}

TEST_F(TermTypes, AnUnknownVariantFallsBackToItsFamily) {
    use("xterm-koraltest");
    ASSERT_TRUE(term_screen_device().open());
    // A successful open leaves no failure text behind.
    EXPECT_EQ(screen_open_failure(), "");
    const PhysCell cell{'Z', 0x1F};
    term_screen_device().put(0, 0, &cell, 1);
    term_screen_device().flush();
    EXPECT_TRUE(contains(drain(master), "Z"));
}

TEST_F(TermTypes, AnUnknownTypeFailsWithAMessageNamingIt) {
    // The second name has hyphens, so shortening it to a family is possible; the message must
    // still quote the full name.
    for (const char* term : {"nosuchterm", "nosuch-term-at-all"}) {
        use(term);
        EXPECT_FALSE(term_screen_device().open()) << term;
        const std::string why = screen_open_failure();
        EXPECT_TRUE(contains(why, std::string("\"") + term + "\"")) << why;
        EXPECT_TRUE(contains(why, "TERM=")) << why;
    }
    ::unsetenv("TERM");
    // An unset TERM has no name to quote and gets a message of its own.
    EXPECT_FALSE(term_screen_device().open());
    EXPECT_TRUE(contains(screen_open_failure(), "TERM is not set"));
    // Nothing was sent to the terminal.
    EXPECT_EQ(drain(master, 20), "");
}

TEST_F(TermTypes, NoColoursAndNoColorMeanMonochrome) {
    use("xterm-mono");
    ASSERT_TRUE(term_screen_device().open());
    EXPECT_FALSE(term_screen_device().colour());
    // The device is closed before TERM changes, so the second open starts afresh with the new
    // type.
    term_restore();
    use("xterm-256color");
    ::setenv("NO_COLOR", "1", 1);
    // This type does have colours, so only NO_COLOR can make the result monochrome.
    ASSERT_TRUE(term_screen_device().open());
    EXPECT_FALSE(term_screen_device().colour());
    ::unsetenv("NO_COLOR");
}
