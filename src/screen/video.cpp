// Screen output below the windows: attribute and box tables, cursor states,
// clearing and resetting the screen, and writing composed rows.
#include "screen/video.h"

#include "screen/keys.h"
#include "platform/mouse_driver.h"
#include "platform/screen_device.h"
#include "util/fatal.h"

#include <algorithm>
#include <cstring>
#include <vector>

const uint8_t colour_table[16] = {0x00, 0x17, 0x30, 0x47, 0x17, 0x1F, 0x30, 0x4F,
                                  0x1F, 0x1E, 0x07, 0x2F, 0x3F, 0x71, 0x5F, 0x6F};
const uint8_t mono_table[16] = {0x00, 0x07, 0x70, 0x01, 0x87, 0x0F, 0xF0, 0x09,
                                0x8F, 0x07, 0x70, 0x07, 0x07, 0x07, 0x07, 0x07};

// Per style: top-right, top-left, bottom-left, bottom-right corners, left and
// right tees, horizontal, vertical, cross, bottom and top tees. Then single
// symbols.
const uint8_t box_chars[97] = {
    0,
    0xBF, 0xDA, 0xC0, 0xD9, 0xC3, 0xB4, 0xC4, 0xB3, 0xC5, 0xC1, 0xC2,   // single
    0xB8, 0xD5, 0xD4, 0xBE, 0xC6, 0xB5, 0xCD, 0xB3, 0xD8, 0xCF, 0xD1,   // double horizontal
    0xB7, 0xD6, 0xD3, 0xBD, 0xC7, 0xB6, 0xC4, 0xBA, 0xD7, 0xD0, 0xD2,   // double vertical
    0xBB, 0xC9, 0xC8, 0xBC, 0xCC, 0xB9, 0xCD, 0xBA, 0xCE, 0xCA, 0xCB,   // double
    0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB, 0xDB,   // solid block
    '+',  '+',  '+',  '+',  '+',  '+',  '-',  '|',  '+',  '+',  '+',    // ASCII
    ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',  ' ',    // blank
    0xFF, 0x1A, 0x1B, 0x19, 0xDB, 0x3F, 0x18, 0x04, 0xB1, 0xF8,
    0xF1, 0xB1, 0x3F, 0x5F, 0x07, 0x1F, 0x1E, 0x11, 0x10,
};

// Row images are at most this wide.
constexpr int MAX_COLUMNS = 500;

VideoState& video_state() {
    static VideoState s;
    return s;
}

// Assigns over the one static object, so references obtained earlier from video_state() stay valid
// and see the defaults.
void video_reset() { video_state() = VideoState(); }

int screen_rows() { return video_state().rows; }
int screen_cols() { return video_state().cols; }

// The colour flag must be set before this call, because it decides which table becomes active.
// Both are copied, so the caller's arrays need not outlive the call.
void set_attr_tables(const uint8_t colour[16], const uint8_t mono[16]) {
    VideoState& v = video_state();
    std::memcpy(v.active, v.colour ? colour : mono, 16);
    std::memcpy(v.alternate, v.colour ? mono : colour, 16);
}

void video_init() {
    plat::ScreenDevice& dev = plat::screen_device();
    if (!dev.open()) {
        const std::string& why = plat::screen_open_failure();
        fatal("%s(): No terminal to show the screen on%s%s", "init_w", why.empty() ? "" : ": ", why.c_str());
    }
    VideoState& v = video_state();
    v.colour = dev.colour();
    set_attr_tables(colour_table, mono_table);
    // No CUR_ value equals -2, so the next cursor_shape call gets past its equality test and
    // programs the device, also when the screen is opened again.
    v.cursor_state = -2;
    cursor_shape(CUR_HIDDEN);
    // The terminal's last line stays free, as the 25th line of the PC screen.
    v.rows = std::max(24, dev.lines() - 1);
    // Kept within 80 to 500: a terminal of 60 columns gives 80, one of 600 gives 500.
    v.cols = std::min(MAX_COLUMNS, std::max(80, dev.columns()));
    reset_translation();
}

// The returned state lets a caller put the cursor back later, as screen_reset and repaint_w do
// between them; it is -2 on the first call after video_init sets it.
int cursor_shape(int state) {
    VideoState& v = video_state();
    if (state == v.cursor_state) return state;
    const int previous = v.cursor_state;
    v.cursor_state = state;
    plat::screen_device().cursor_kind(state == CUR_HIDDEN   ? plat::CURSOR_HIDDEN
                                      : state == CUR_INSERT ? plat::CURSOR_BLOCK
                                                            : plat::CURSOR_NORMAL);
    return previous;
}

void cursor_lines(int start, int end) {
    plat::screen_device().cursor_kind(end - start >= 4 ? plat::CURSOR_BLOCK : plat::CURSOR_NORMAL);
}

void set_cursor(int row, int col) { plat::screen_device().cursor_at(row, col); }

void column_stops(const std::vector<int>& cols) {
    plat::screen_device().column_stops(cols.data(), static_cast<int>(cols.size()));
}

void screen_clear() { plat::screen_device().clear(); }

// Pending window changes are brought up to date before the clear, and leave() comes last, once the
// clear and the cursor have gone to the device. The cursor state found here is kept for repaint_w
// to restore.
void screen_reset() {
    refresh_w();
    screen_clear();
    video_state().reset_cursor_state = cursor_shape(CUR_NORMAL);
    set_cursor(1, 1);
    plat::screen_device().leave();
}

void row_out(int y, int x0, int count) {
    WinState& w = win_state();
    const VideoState& v = video_state();
    const int end = std::min<int>(x0 + count, static_cast<int>(w.new_image.size()));
    std::vector<plat::PhysCell> run;
    int run_start = -1;
    auto put_run = [&]() {
        if (!run.empty()) plat::screen_device().put(y, run_start, run.data(), static_cast<int>(run.size()));
        run.clear();
    };
    plat::mdrv_hide();
    for (int x = x0; x < end; ++x) {
        const Cell& c = w.new_image[x];
        if (!w.repaint_all && c == w.old_image[x]) {
            put_run();
            continue;
        }
        if (run.empty()) run_start = x;
        // Box cells are code page 437 glyphs; the others are text, shown in
        // the screen's code page.
        uint8_t ch = c.ch;
        const bool box = c.attr & BOX;
        if (box && ch >= 1 && ch <= 96) ch = box_chars[ch];
        run.push_back({ch, v.active[c.attr & 0x0F], !box});
    }
    put_run();
    plat::mdrv_show();
}
