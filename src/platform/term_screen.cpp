// The terminal screen through ncursesw: full-screen mode, cells in code page
// 437 shown as Unicode, PC attributes as terminal colours (or as reverse,
// bold and underline without colour), cursor shapes, leaving and re-entering
// full-screen mode around plain output.
#include "term.h"

#include "cp437.h"
#include "term_state.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

namespace plat {

TermState& term_state() {
    static TermState s;
    return s;
}

void term_use_fds(int in_fd, int out_fd) {
    term_state().want_in = in_fd;
    term_state().want_out = out_fd;
}

void term_write(const char* bytes) {
    TermState& t = term_state();
    if (!t.open) return;
    if (!t.left) doupdate();   // what curses holds goes first
    size_t n = std::strlen(bytes);
    while (n > 0) {
        ssize_t w = ::write(t.out_fd, bytes, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return;
        }
        bytes += w;
        n -= static_cast<size_t>(w);
    }
}

namespace {

// PC colour numbers (blue = 1, red = 4) to terminal colour numbers.
constexpr short ansi[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                           COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

const char* cap(const char* name) {
    char* s = tigetstr(name);
    if (s == nullptr || s == reinterpret_cast<char*>(-1)) return nullptr;
    return s;
}

// A UTF-8 locale, so that curses can show the code page 437 glyphs: the
// user's own, or C.UTF-8 when the user has none set.
void choose_locale() {
    std::setlocale(LC_CTYPE, "");
    const char* cs = nl_langinfo(CODESET);
    if (cs && std::strcmp(cs, "UTF-8") == 0) return;
    const char* now = std::setlocale(LC_CTYPE, nullptr);
    if (now && (std::strcmp(now, "C") == 0 || std::strcmp(now, "POSIX") == 0))
        std::setlocale(LC_CTYPE, "C.UTF-8");
}

bool pick_fds(TermState& t) {
    if (t.want_in >= 0 && t.want_out >= 0) {
        t.in_fd = t.want_in;
        t.out_fd = t.want_out;
        return true;
    }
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
    if (t.out) std::fclose(t.out);
    if (t.in) std::fclose(t.in);
    t.out = t.in = nullptr;
    if (t.tty_fd >= 0) ::close(t.tty_fd);
    t.tty_fd = t.in_fd = t.out_fd = -1;
}

void choose_colours(TermState& t) {
    const char* no_colour = std::getenv("NO_COLOR");
    t.colour = false;
    t.colours16 = false;
    if ((no_colour && *no_colour) || !has_colors()) return;
    start_color();
    if (COLORS < 8 || COLOR_PAIRS < 64) return;
    t.colour = true;
    t.colours16 = COLORS >= 16 && COLOR_PAIRS >= 257;
    std::memset(t.pair_ready, 0, sizeof t.pair_ready);
}

// Attribute and colour pair of a PC attribute byte.
void curses_attr(uint8_t a, attr_t& attrs, short& pair) {
    TermState& t = term_state();
    const int fg = a & 0x0F, bg = (a >> 4) & 7;
    const bool blink = a & 0x80;
    attrs = A_NORMAL;
    pair = 0;
    if (!t.colour) {
        // Monochrome: a background means reverse, intensity bold, foreground 1 underline.
        if (fg == 0 && bg == 0) attrs |= A_INVIS;
        if (bg != 0) attrs |= A_REVERSE;
        if (fg & 8) attrs |= A_BOLD;
        if ((fg & 7) == 1) attrs |= A_UNDERLINE;
        if (blink) attrs |= A_BLINK;
        return;
    }
    if (t.colours16) {
        const int bg16 = bg | (blink ? 8 : 0);
        pair = static_cast<short>(1 + fg * 16 + bg16);
        if (!t.pair_ready[pair]) {
            init_pair(pair, static_cast<short>(ansi[fg & 7] + (fg & 8 ? 8 : 0)),
                      static_cast<short>(ansi[bg] + (blink ? 8 : 0)));
            t.pair_ready[pair] = true;
        }
        return;
    }
    // Eight colours: intensity as bold, blink as blink. Pair 0 is white on
    // black, so that combination and black on black trade places.
    int index = bg * 8 + (fg & 7);
    if (index == 7) index = 0;
    else if (index == 0) index = 7;
    pair = static_cast<short>(index);
    if (pair != 0 && !t.pair_ready[pair]) {
        init_pair(pair, ansi[fg & 7], ansi[bg]);
        t.pair_ready[pair] = true;
    }
    if (fg & 8) attrs |= A_BOLD;
    if (blink) attrs |= A_BLINK;
}

void show_cursor_kind(TermState& t) {
    curs_set(t.cursor == CURSOR_HIDDEN ? 0 : t.cursor == CURSOR_BLOCK ? 2 : 1);
    if (!t.has_shape) return;
    if (t.cursor == CURSOR_BLOCK) {
        if (const char* ss = cap("Ss")) putp(tiparm(ss, 2));
    } else if (const char* se = cap("Se")) {
        putp(se);
    }
}

void build_restore_bytes(TermState& t) {
    std::string r = MOUSE_OFF;
    if (t.has_shape)
        if (const char* se = cap("Se")) r += se;
    if (const char* s = cap("sgr0")) r += s;
    if (const char* s = cap("cnorm")) r += s;
    if (const char* s = cap("rmcup")) r += s;
    term_set_restore_bytes(r.c_str());
}

bool term_open() {
    TermState& t = term_state();
    if (t.open) return true;
    if (!pick_fds(t)) return false;
    choose_locale();
    t.saved_ok = ::tcgetattr(t.in_fd, &t.saved) == 0;
    t.out = ::fdopen(::dup(t.out_fd), "w");
    t.in = ::fdopen(::dup(t.in_fd), "r");
    // Our handlers go in first: curses then leaves the signals to us.
    term_install_handlers();
    SCREEN* s = (t.out && t.in) ? newterm(nullptr, t.out, t.in) : nullptr;
    if (!s) {
        term_remove_handlers();
        release_fds(t);
        return false;
    }
    t.screen = s;
    set_term(s);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);
    choose_colours(t);
    t.has_shape = cap("Ss") != nullptr;
    t.open = true;
    t.left = false;
    t.mouse_on = false;
    t.decoder = KeyDecoder();
    t.cursor = CURSOR_NORMAL;
    build_restore_bytes(t);
    return true;
}

void term_close() {
    TermState& t = term_state();
    if (!t.open) return;
    if (t.mouse_on) term_write(MOUSE_OFF);
    t.mouse_on = false;
    if (!t.left) {
        t.cursor = CURSOR_NORMAL;
        show_cursor_kind(t);
        endwin();
    }
    term_remove_handlers();
    delscreen(static_cast<SCREEN*>(t.screen));
    t.screen = nullptr;
    t.open = false;
    t.left = false;
    if (t.saved_ok) ::tcsetattr(t.in_fd, TCSADRAIN, &t.saved);
    release_fds(t);
}

int term_lines() {
    TermState& t = term_state();
    if (t.open) return LINES;
    struct winsize ws;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) return ws.ws_row;
    return 25;
}

int term_columns() {
    TermState& t = term_state();
    if (t.open) return COLS;
    struct winsize ws;
    if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return 80;
}

bool term_colour() { return term_state().colour; }

void term_put(int row, int col, const PhysCell* cells, int count) {
    TermState& t = term_state();
    if (!t.open || row < 0 || row >= LINES) return;
    for (int i = 0; i < count; ++i) {
        const int x = col + i;
        if (x < 0 || x >= COLS) continue;
        wchar_t wc[2] = {static_cast<wchar_t>(cp437_to_unicode(cells[i].ch)), 0};
        attr_t attrs;
        short pair;
        curses_attr(cells[i].attr, attrs, pair);
        cchar_t cc;
        setcchar(&cc, wc, attrs, pair, nullptr);
        mvwadd_wch(stdscr, row, x, &cc);
    }
}

void term_cursor_at(int row, int col) {
    term_state().cur_row = row;
    term_state().cur_col = col;
}

void term_cursor_kind(CursorKind kind) {
    TermState& t = term_state();
    t.cursor = kind;
    if (t.open && !t.left) show_cursor_kind(t);
}

void term_clear() {
    TermState& t = term_state();
    if (!t.open) return;
    wattrset(stdscr, A_NORMAL);
    wbkgdset(stdscr, ' ');
    werase(stdscr);
    clearok(curscr, TRUE);
}

void term_touch() {
    if (term_state().open) clearok(curscr, TRUE);
}

void term_flush() {
    TermState& t = term_state();
    if (!t.open) return;
    const bool back = t.left;
    if (back) {
        // Back from plain output: program modes, the whole screen, the mouse.
        t.left = false;
        reset_prog_mode();
        clearok(curscr, TRUE);
        show_cursor_kind(t);
    }
    const int r = t.cur_row < LINES ? t.cur_row : LINES - 1;
    const int c = t.cur_col < COLS ? t.cur_col : COLS - 1;
    wmove(stdscr, r < 0 ? 0 : r, c < 0 ? 0 : c);
    wrefresh(stdscr);
    if (back && t.mouse_on) term_write(MOUSE_ON);
}

void term_leave() {
    TermState& t = term_state();
    if (!t.open || t.left) return;
    if (t.mouse_on) term_write(MOUSE_OFF);
    if (t.has_shape)
        if (const char* se = cap("Se")) putp(se);
    curs_set(1);
    endwin();
    t.left = true;
}

}  // namespace

ScreenDevice& term_screen_device() {
    static ScreenDevice d = {
        "terminal", term_open, term_close, term_lines, term_columns, term_colour, term_put,
        term_cursor_at, term_cursor_kind, term_clear, term_touch, term_flush, term_leave,
    };
    return d;
}

void term_restore() { term_screen_device().close(); }

}  // namespace plat
