// The entry screen on the real terminal device, keys scripted: after
// highlight moves, scrolls, an edit and a question box, every cell the
// terminal shows (the bytes it was sent, read through a model of the
// terminal) is the cell the screen holds, on terminal types that erase,
// repeat and take tab stops and on ones that do not; and the terminal's
// tab stops are every 8 columns again once the screen has closed.
#include "entry_fixture.h"

#include "../platform/vt_model.h"
#include "platform/terminal.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// The other end of a pseudo-terminal, read by a thread into the model.
struct ModelTerminal {
    int master = -1, slave = -1;
    VtModel vt{25, 80};
    std::mutex lock;
    std::atomic<bool> stop{false};
    std::thread reader;

    bool open() {
        if (!plat::open_pty(25, 80, master, slave)) return false;
        reader = std::thread([this] {
            char buf[8192];
            struct pollfd p = {master, POLLIN, 0};
            while (!stop) {
                if (::poll(&p, 1, 10) <= 0) continue;
                const ssize_t n = ::read(master, buf, sizeof buf);
                if (n <= 0) continue;
                std::lock_guard<std::mutex> g(lock);
                vt.feed(std::string(buf, size_t(n)));
            }
        });
        plat::term_use_fds(slave, slave);
        return true;
    }
    // Waits until the reader has taken everything sent so far.
    void settle() {
        for (int quiet = 0; quiet < 3;) {
            struct pollfd p = {master, POLLIN, 0};
            const int waiting = ::poll(&p, 1, 0);
            quiet = waiting > 0 ? 0 : quiet + 1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    ~ModelTerminal() {
        stop = true;
        if (reader.joinable()) reader.join();
        plat::term_use_fds(-1, -1);
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
};

struct Case {
    const char* term;
    VtKind kind;
};

class EntryOnTerminal : public EntryScreen, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(EntryOnTerminal, TheTerminalShowsTheScreenAfterMovesScrollsAndEdits) {
    const Case c = GetParam();
    make_numbered(40);
    ::setenv("TERM", c.term, 1);
    ::unsetenv("NO_COLOR");
    ModelTerminal term;
    ASSERT_TRUE(term.open());
    plat::use_devices(plat::term_screen_device(), plat::mem_input_device());
    start();
    // Moves inside the page, past its end and back, the ends; a change of a
    // field name; a question box answered No; the pass ended.
    keys({Down, Down, Down, Up});
    for (int i = 0; i < 17; ++i) key(Down);
    keys({Up, Up, Up, End, Home, Down, Down, F3, Enter});
    for (int i = 0; i < 10; ++i) key(Del);
    type("RENAMED");
    key(F3);
    type("y");
    keys({Down, F4});
    type("n");
    keys({Up, Esc});
    pass();
    refresh_w();
    term.settle();
    {
        std::lock_guard<std::mutex> g(term.lock);
        int wrong = 0;
        for (int r = 0; r < 25; ++r)
            for (int col = 0; col < 80; ++col) {
                if (r == 24 && col == 79) continue;   // never written on some terminals
                plat::PhysCell want;
                plat::term_screen_device().get(r, col, &want, 1);
                if (!vt_shows(c.kind, want, term.vt.at(r, col)) && wrong++ < 5)
                    ADD_FAILURE() << c.term << ": cell " << r << "," << col << " shows U+" << std::hex
                                  << unsigned(term.vt.at(r, col).ch) << " bg " << std::dec << term.vt.at(r, col).bg
                                  << ", the screen holds " << int(want.ch) << "/" << std::hex << int(want.attr);
            }
        EXPECT_EQ(wrong, 0) << c.term;
    }
    close_dictionary();
    EXPECT_EQ(live()[2].fieldname, "RENAMED");
    end_w(0);
    plat::term_restore();
    term.settle();
    std::lock_guard<std::mutex> g(term.lock);
    for (int col = 1; col < 80; ++col) EXPECT_EQ(term.vt.tab_stop(col), col % 8 == 0) << c.term << " " << col;
}

INSTANTIATE_TEST_SUITE_P(TerminalTypes, EntryOnTerminal,
                         ::testing::Values(Case{"xterm-256color", VtKind::COLOURS16}, Case{"linux", VtKind::COLOURS8},
                                           Case{"screen", VtKind::COLOURS8}),
                         [](const ::testing::TestParamInfo<Case>& i) {
                             std::string name = i.param.term;
                             for (char& ch : name)
                                 if (ch == '-') ch = '_';
                             return name;
                         });
