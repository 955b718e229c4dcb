// The device-error message box, drawn straight onto the screen device.
#include "print/crit.h"

#include "platform/mouse_driver.h"
#include "platform/plainkey.h"
#include "platform/screen_device.h"
#include "screen/video.h"
#include "screen/window.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

namespace prt {

namespace {

// The same cells as the header's rows 10 to 14 and columns 21 to 60, counted from 0. The frame
// takes the outer cells, which leaves 38 columns for text.
constexpr int TOP = 9, LEFT = 20, HEIGHT = 5, WIDTH = 40;   // 0-based screen cells

// Nothing is clipped here, so callers must keep the text inside the box.
void put_text(int row, int col, const std::string& text, uint8_t attr) {
    std::vector<plat::PhysCell> cells;
    for (char c : text) cells.push_back({static_cast<uint8_t>(c), attr});
    plat::screen_device().put(row, col, cells.data(), int(cells.size()));
}

void draw_frame(uint8_t attr) {
    for (int r = 0; r < HEIGHT; ++r) {
        std::string row(WIDTH, ' ');
        const bool top = r == 0, bottom = r == HEIGHT - 1;
        // The rows between keep their spaces, which blank out what was underneath.
        if (top || bottom) std::fill(row.begin() + 1, row.end() - 1, char(0xC4));
        row.front() = char(top ? 0xDA : bottom ? 0xC0 : 0xB3);
        row.back() = char(top ? 0xBF : bottom ? 0xD9 : 0xB3);
        put_text(TOP + r, LEFT, row, attr);
    }
}

// Waits for Enter on the input device; other keys are thrown away. When the
// input has ended nothing more can come, and the wait ends too.
void wait_enter() {
    for (;;) {
        std::vector<plat::InputEvent> events;
        plat::input_device().collect(events, -1);
        if (events.empty()) return;
        for (const plat::InputEvent& e : events)
            if (e.kind == plat::InputKind::Key && e.key.ch == 13) return;
    }
}

void plain_message(const std::string& text) {
    std::fprintf(stderr, "%s\nPress ENTER...\n", text.c_str());
    std::fflush(stderr);
    for (;;) {
        const int c = plat::wait_plain_key();
        // A negative result ends the wait too, so the loop cannot spin on it.
        if (c < 0 || c == '\r' || c == '\n') return;
    }
}

}  // namespace

void crit_msg(const char* fmt, ...) {
    char buf[256];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    std::string text(buf);
    if (!w_initialised()) {
        plain_message(text);
        return;
    }
    // Longer text would run over the frame; 38 characters just fit between the side borders.
    if (int(text.size()) > WIDTH - 2) text.resize(WIDTH - 2);
    plat::ScreenDevice& dev = plat::screen_device();
    std::vector<plat::PhysCell> saved(std::size_t(HEIGHT) * WIDTH);
    // The mouse pointer is hidden before the cells are read, so that it is not saved with them,
    // and comes back only after they are restored.
    plat::mdrv_hide();
    for (int r = 0; r < HEIGHT; ++r) dev.get(TOP + r, LEFT, saved.data() + std::size_t(r) * WIDTH, WIDTH);
    const uint8_t attr = video_state().active[2];
    draw_frame(attr);
    // "Printer Offline..." has 18 characters, so it starts (40 - 18) / 2 = 11 cells into the box,
    // at column 31.
    put_text(TOP + 1, LEFT + (WIDTH - int(text.size())) / 2, text, attr);
    // Column 33 centres these 14 characters: LEFT + (40 - 14) / 2. It is fixed, so it must change
    // along with LEFT or WIDTH.
    put_text(TOP + 3, 33, "Press ENTER...", attr);
    dev.flush();
    wait_enter();
    for (int r = 0; r < HEIGHT; ++r) dev.put(TOP + r, LEFT, saved.data() + std::size_t(r) * WIDTH, WIDTH);
    dev.flush();
    plat::mdrv_show();
}

}  // namespace prt
