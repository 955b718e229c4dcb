// The terminal screen: full-screen mode, cells in code page 437 sent as
// UTF-8, PC attributes as terminal colours (or as reverse, bold and
// underline without colour), cursor shapes, and leaving and re-entering
// full-screen mode around plain output. The control strings come from the
// terminal's terminfo description through ncursesw. The device keeps what
// the terminal shows, where its cursor is and which attribute it writes
// with, so that an update sends only the changed cells (encoded as
// term_encode.h says), in one write.
#include "platform/terminal.h"

#include "platform/term_encode.h"
#include "platform/term_info.h"
#include "platform/term_state.h"
#include "platform/term_tabs.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace plat {

// Keeps two grids of cells, want for what the program has drawn and shown for what the terminal
// was last sent, and turns their difference into bytes. Opening picks the descriptors, loads the
// terminfo strings and enters full-screen mode; drawing, clearing and placing the cursor then
// change only the state, and term_flush sends the result. It gathers its bytes in out through
// write_cell, move_to and set_attr, which track the terminal's cursor and attribute to skip what
// already holds. All of this works on the one TermState returned here, which the input and signal
// code share.
TermState& term_state() {
    static TermState s;
    return s;
}

// Takes effect at the next term_open, and only when both numbers are non-negative. The caller
// keeps ownership: release_fds closes only a descriptor opened here.
void term_use_fds(int in_fd, int out_fd) {
    term_state().want_in = in_fd;
    term_state().want_out = out_fd;
}

// Looks at the standard streams alone, so term_open can still succeed through /dev/tty or chosen
// descriptors when this is false.
bool terminal_attached() { return ::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO); }

void term_write(const std::string& bytes) {
    TermState& t = term_state();
    if (t.out_fd < 0) return;
    const char* p = bytes.data();
    size_t n = bytes.size();
    while (n > 0) {
        const ssize_t w = ::write(t.out_fd, p, n);
        if (w < 0) {
            // An interrupted write is tried again; after another error the rest of the bytes is
            // dropped, and the caller is not told.
            if (errno == EINTR) continue;
            return;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
}

namespace {
void prepare_restore_bytes(const TermState& t);
}  // namespace

void term_resized(int lines, int cols) {
    TermState& t = term_state();
    if (lines < 1 || cols < 1) return;
    std::vector<PhysCell> want(static_cast<size_t>(lines) * cols);
    for (int r = 0; r < lines && r < t.lines; ++r)
        for (int c = 0; c < cols && c < t.cols; ++c)
            want[static_cast<size_t>(r) * cols + c] = t.want[static_cast<size_t>(r) * t.cols + c];
    t.want.swap(want);
    t.shown.assign(t.want.size(), PhysCell());
    t.lines = lines;
    t.cols = cols;
    t.shown_valid = false;
    t.term_row = t.term_col = -1;
    // A terminal may reset its tab stops when its size changes.
    t.stops_shown = false;
    if (t.open && !t.left) prepare_restore_bytes(t);
}

namespace {

// A capability as sent (padding done); parameterised ones are kept raw and
// padded when filled in.
std::string cap(const char* name) { return ti_output(ti_string(name)); }
std::string raw_cap(const char* name) { return ti_string(name); }
std::string with(const std::string& c, int a) { return ti_param(c, a); }

void read_caps(TermCaps& k) {
    k.filled.clear();
    k.smcup = cap("smcup");
    k.rmcup = cap("rmcup");
    k.cup = raw_cap("cup");
    k.cuf = raw_cap("cuf");
    k.cuf1 = cap("cuf1");
    k.hpa = raw_cap("hpa");
    k.ech = raw_cap("ech");
    k.rep = raw_cap("rep");
    k.bce = ti_flag("bce");
    k.ht = cap("ht");
    k.hts = cap("hts");
    k.tbc = cap("tbc");
    k.nel = cap("nel");
    k.sc = cap("sc");
    k.rc = cap("rc");
    k.init_tabs = ti_number("it");
    k.civis = cap("civis");
    k.cnorm = cap("cnorm");
    k.cvvis = cap("cvvis");
    k.sgr0 = cap("sgr0");
    k.setaf = raw_cap("setaf");
    k.setab = raw_cap("setab");
    k.bold = cap("bold");
    k.blink = cap("blink");
    k.rev = cap("rev");
    k.smul = cap("smul");
    k.clear = cap("clear");
    k.ss = raw_cap("Ss");
    k.se = cap("Se");
    k.kmous = raw_cap("kmous");
    k.colours = ti_number("colors");
    k.auto_margins = ti_flag("am");
    k.eat_newline = ti_flag("xenl");
}

bool pick_fds(TermState& t) {
    if (t.want_in >= 0 && t.want_out >= 0) {
        t.in_fd = t.want_in;
        t.out_fd = t.want_out;
        return true;
    }
    // Both streams must be terminals. With one of them redirected, the controlling terminal is
    // opened instead and serves for both directions.
    if (::isatty(STDIN_FILENO) && ::isatty(STDOUT_FILENO)) {
        t.in_fd = STDIN_FILENO;
        t.out_fd = STDOUT_FILENO;
        return true;
    }
    t.tty_fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (t.tty_fd < 0) return false;
    t.in_fd = t.out_fd = t.tty_fd;
    return true;
}

void release_fds(TermState& t) {
    if (t.tty_fd >= 0) ::close(t.tty_fd);
    t.tty_fd = t.in_fd = t.out_fd = -1;
}

// Asks the kernel first; a size of zero counts as unknown. The terminfo numbers come next, then 25
// lines by 80 columns.
void terminal_size(TermState& t, int& lines, int& cols) {
    struct winsize ws;
    if (::ioctl(t.out_fd, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
        lines = ws.ws_row;
        cols = ws.ws_col;
        return;
    }
    lines = ti_number("lines");
    cols = ti_number("cols");
    if (lines <= 0) lines = 25;
    if (cols <= 0) cols = 80;
}

// Raw input: no echo, no line editing, no signals from keys (Ctrl-C is a
// key of the programs), no flow control, CR not turned into LF.
void raw_mode(TermState& t) {
    // Without saved modes there is nothing to start from and nothing to put back later.
    if (!t.saved_ok) return;
    termios raw = t.saved;
    raw.c_iflag &= ~tcflag_t(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF);
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO | ISIG | IEXTEN);
    // A read returns as soon as one byte is there, with no timer; the wait for the rest of an
    // escape sequence is done with poll in the input code.
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    ::tcsetattr(t.in_fd, TCSADRAIN, &raw);
}

void normal_mode(TermState& t) {
    if (t.saved_ok) ::tcsetattr(t.in_fd, TCSADRAIN, &t.saved);
}

std::string cursor_bytes(const TermState& t) {
    const TermCaps& k = t.caps;
    std::string s;
    if (t.cursor == CURSOR_HIDDEN) return k.civis;
    // A block uses cvvis where the terminal has it, else the normal cursor. Where Ss exists the
    // shape is then also set explicitly, or reset with Se for the other visible kind.
    s = t.cursor == CURSOR_BLOCK && !k.cvvis.empty() ? k.cvvis : k.cnorm;
    if (!k.ss.empty()) s += t.cursor == CURSOR_BLOCK ? with(k.ss, 2) : k.se;
    return s;
}

// The bytes that leave full-screen mode and put the terminal back.
std::string leave_bytes(const TermState& t) {
    const TermCaps& k = t.caps;
    std::string s;
    if (t.mouse_on) s += MOUSE_OFF;
    s += k.sgr0;
    s += k.cnorm;
    if (!k.ss.empty()) s += k.se;
    s += term_initial_stops_bytes(t);
    s += k.rmcup;
    return s;
}

// What the signal handlers send, kept up to date with leave_bytes.
void prepare_restore_bytes(const TermState& t) {
    // A signal may come in the middle of a sequence: CAN ends it first.
    term_set_restore_bytes("\030" + leave_bytes(t) + MOUSE_OFF);
}

void enter(TermState& t) {
    raw_mode(t);
    t.out += t.caps.smcup;
    t.out += cursor_bytes(t);
    if (t.mouse_on) t.out += MOUSE_ON;
    t.shown_valid = false;
    t.term_row = t.term_col = -1;
    t.term_attr = -1;
    t.stops_shown = false;
    t.left = false;
}

bool term_open() {
    TermState& t = term_state();
    if (t.open) return true;
    if (!pick_fds(t)) {
        set_screen_open_failure("standard input and output are not a terminal, and there is no /dev/tty");
        return false;
    }
    std::string used;
    if (!ti_setup(t.out_fd, used)) {
        const char* env = std::getenv("TERM");
        if (!env || !*env)
            set_screen_open_failure("TERM is not set; set it to the type of your terminal, for example TERM=xterm");
        else
            set_screen_open_failure(std::string("the terminal type \"") + env +
                                    "\" is not known to terminfo; set TERM to a known type (for example "
                                    "TERM=xterm or TERM=vt100) or install its description (Debian package ncurses-term)");
        release_fds(t);
        return false;
    }
    t.term_name = used;
    read_caps(t.caps);
    if (t.caps.cup.empty()) {
        set_screen_open_failure("the terminal type \"" + used + "\" cannot move the cursor; a full-screen program needs one that can");
        ti_release();
        release_fds(t);
        return false;
    }
    set_screen_open_failure("");
    const char* no_colour = std::getenv("NO_COLOR");
    t.colour = !(no_colour && *no_colour) && t.caps.colours >= 8 && !t.caps.setaf.empty() && !t.caps.setab.empty();
    t.colours16 = t.colour && t.caps.colours >= 16;
    t.saved_ok = ::tcgetattr(t.in_fd, &t.saved) == 0;
    int lines, cols;
    terminal_size(t, lines, cols);
    t.lines = lines;
    t.cols = cols;
    t.want.assign(static_cast<size_t>(lines) * cols, PhysCell());
    t.shown.assign(t.want.size(), PhysCell());
    t.clear_pending = false;
    t.mouse_on = false;
    t.decoder = KeyDecoder();
    t.cursor = CURSOR_NORMAL;
    t.out.clear();
    t.tabs_ok = term_tabs_usable(t);
    t.stops.clear();
    t.stops_changed = false;
    prepare_restore_bytes(t);
    term_install_handlers();
    t.open = true;
    enter(t);
    term_write(t.out);
    t.out.clear();
    return true;
}

void term_leave() {
    TermState& t = term_state();
    if (!t.open || t.left) return;
    term_write(leave_bytes(t));
    normal_mode(t);
    t.left = true;
    t.stops_changed = false;
    prepare_restore_bytes(t);
}

void term_close() {
    TermState& t = term_state();
    if (!t.open) return;
    // The terminal is put back while the descriptors are still open and the signal handlers still
    // installed; only then are they taken down.
    term_leave();
    term_remove_handlers();
    ti_release();
    t.open = false;
    t.left = false;
    t.mouse_on = false;
    release_fds(t);
}

// Before opening, this and term_columns ask standard output directly, so they also serve plain
// output.
int term_lines() {
    TermState& t = term_state();
    if (t.open) return t.lines;
    struct winsize ws;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return 25;
}

int term_columns() {
    TermState& t = term_state();
    if (t.open) return t.cols;
    struct winsize ws;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

bool term_colour() { return term_state().colour; }

void term_put(int row, int col, const PhysCell* cells, int count) {
    TermState& t = term_state();
    if (!t.open || row < 0 || row >= t.lines) return;
    for (int i = 0; i < count; ++i) {
        const int x = col + i;
        // Cells off either side are skipped, not shifted: with col -2 and count 5, cells 2 to 4
        // land in columns 0 to 2.
        if (x >= 0 && x < t.cols) t.want[static_cast<size_t>(row) * t.cols + x] = cells[i];
    }
}

// Reads want, so cells put but not yet flushed are seen. Positions outside the grid give default
// cells, and the size test covers a grid not yet set up.
void term_get(int row, int col, PhysCell* cells, int count) {
    const TermState& t = term_state();
    for (int i = 0; i < count; ++i) {
        const int x = col + i;
        const bool in = row >= 0 && row < t.lines && x >= 0 && x < t.cols &&
                        t.want.size() == static_cast<size_t>(t.lines) * t.cols;
        cells[i] = in ? t.want[static_cast<size_t>(row) * t.cols + x] : PhysCell();
    }
}

// Stored as given and sent by the next flush, which clamps it to the screen.
void term_cursor_at(int row, int col) {
    term_state().cur_row = row;
    term_state().cur_col = col;
}

void term_cursor_kind(CursorKind kind) {
    TermState& t = term_state();
    if (t.cursor == kind) return;
    t.cursor = kind;
    // At once: a cursor change need not come with changed cells.
    if (t.open && !t.left) term_write(cursor_bytes(t));
}

void term_clear() {
    TermState& t = term_state();
    if (!t.open) return;
    t.want.assign(t.want.size(), PhysCell());
    t.clear_pending = true;
}

void term_touch() { term_state().shown_valid = false; }

// Below the size the screens are laid out for, the last line says so
// (over what would be drawn there) until the window is large enough.
constexpr int kNeedLines = 25, kNeedCols = 80;
constexpr uint8_t kHintAttr = 0x70;

std::string size_hint(const TermState& t) {
    if (t.lines >= kNeedLines && t.cols >= kNeedCols) return "";
    return " Needs a terminal of " + std::to_string(kNeedCols) + "x" + std::to_string(kNeedLines) +
           " or more (this one is " + std::to_string(t.cols) + "x" + std::to_string(t.lines) +
           "): make the window larger. ";
}

void term_flush() {
    TermState& t = term_state();
    if (!t.open) return;
    const std::string hint = size_hint(t);
    if (t.left) enter(t);
    if (t.clear_pending && !t.caps.clear.empty()) {
        // A cleared terminal shows blanks in its own colours, which attribute
        // 07h stands for.
        t.out += t.caps.sgr0;
        t.out += t.caps.clear;
        t.term_attr = -1;
        t.term_row = t.term_col = 0;
        t.shown.assign(t.shown.size(), PhysCell());
    }
    if (term_send_stops(t)) prepare_restore_bytes(t);
    const bool all = !t.shown_valid || (t.clear_pending && t.caps.clear.empty());
    std::vector<PhysCell> hinted;
    for (int r = 0; r < t.lines; ++r) {
        const PhysCell* w = &t.want[static_cast<size_t>(r) * t.cols];
        if (r == t.lines - 1 && !hint.empty()) {
            hinted.assign(size_t(t.cols), PhysCell{' ', kHintAttr});
            for (int c = 0; c < t.cols && c < int(hint.size()); ++c)
                hinted[size_t(c)].ch = static_cast<uint8_t>(hint[size_t(c)]);
            w = hinted.data();
        }
        // The last cell of a terminal that scrolls when it is written stays as it is.
        const bool scrolls = r == t.lines - 1 && t.caps.auto_margins && !t.caps.eat_newline;
        term_update_row(t, r, w, scrolls ? t.cols - 1 : t.cols, all);
    }
    t.shown_valid = true;
    t.clear_pending = false;
    if (t.cursor != CURSOR_HIDDEN) {
        const int r = t.cur_row < 0 ? 0 : t.cur_row < t.lines ? t.cur_row : t.lines - 1;
        const int c = t.cur_col < 0 ? 0 : t.cur_col < t.cols ? t.cur_col : t.cols - 1;
        term_move_to(t, r, c);
    }
    term_write(t.out);
    t.out.clear();
}

}  // namespace

ScreenDevice& term_screen_device() {
    static ScreenDevice d = {
        "terminal", term_open, term_close, term_lines, term_columns, term_colour, term_put,
        term_cursor_at, term_cursor_kind, term_clear, term_touch, term_flush, term_leave,
        term_get, term_column_stops,
    };
    return d;
}

// May be called again after a close, for instance at exit: term_close returns at once when nothing
// is open.
void term_restore() { term_screen_device().close(); }

}  // namespace plat
