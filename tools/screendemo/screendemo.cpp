// screendemo: tries the screen layer on a real terminal. Opens overlapping
// windows with shadows and a frame in each box style, moves one of them with
// the arrow keys, and shows the name of every key pressed and every mouse
// event (the last three). Esc ends it.
#include "screen/screen.h"
#include "util/alloc.h"

#include <cstdio>
#include <string>

namespace {

const char* const style_names[7] = {"single", "double horiz", "double vert", "double",
                                    "solid", "ASCII", "blank"};

// A framed window with a title and a few lines in it.
void framed(int row, int col, int height, int width, int style, int colour, const char* title) {
    creat_w(row, col, height, width);
    fill_w(colour, ' ');
    box_w(style, colour);
    printf_wc(1, 1, colour, width, " %s ", title);
}

void draw_background() {
    fill_w(1, 0xB0);
    fill_h(1, 1, 12, screen_cols(), ' ');
    printf_wc(1, 1, 12, screen_cols(), "%s", "Screen layer demonstration");
    // Every box style in a small frame of its own along the background.
    for (int s = 0; s < 7; ++s) {
        VideoState& v = video_state();
        const int saved = v.box_style;
        v.box_style = s;
        const int col = 2 + s * 11;
        box(3, col, 5, 4, 10);
        v.box_style = saved;
        put_sn(4, col + 1, 5, 8, style_names[s]);
        printf_w(5, col + 1, 5, "style %d", s);
    }
}

}  // namespace

int main() {
    alloc_init();
    init_w(25, 80);
    const int rows = screen_rows();
    mouse_init();
    draw_background();

    framed(8, 4, 8, 30, BOX_DOUBLE, 5, "Lower window");
    put_s(3, 3, 5, "Partly covered by the");
    put_s(4, 3, 5, "window on the right.");
    hline_w(6, 1, 5, 30);

    framed(10, 24, 9, 36, BOX_SINGLE, 2, "Move me with the arrows");
    put_s(3, 3, 2, "Arrows move this window.");
    put_s(4, 3, 2, "Keys and mouse events show");
    put_s(5, 3, 2, "in the bottom window.");
    vline_w(6, 18, 2, 4);
    static const WinTag mover_tag;
    tag_w(&mover_tag);

    framed(rows - 5, 2, 5, 76, BOX_DOUBLE_H, 9, "Last input (Esc ends)");
    static const WinTag log_tag;
    tag_w(&log_tag);
    std::string history[3] = {"Press keys or click.",
                              mouse_state().present ? "The mouse is on." : "No mouse reporting.", ""};

    while (true) {
        select_w(&log_tag);
        for (int i = 0; i < 3; ++i) put_sw(2 + i, 3, 9, 72, history[i].c_str());
        const KeyCode k = getkey();
        if (k == Esc) break;
        if (k == Up || k == Down || k == Left || k == Right) {
            if (raise_w(&mover_tag)) move_w(k == Up ? -1 : k == Down ? 1 : 0, k == Left ? -1 : k == Right ? 1 : 0);
        }
        const MouseState& m = mouse_state();
        char line[80];
        if (k == M_Press || k == M_Release)
            std::snprintf(line, sizeof line, "%s at row %d column %d (0x%03X)", key_name(k), m.row, m.col, k);
        else if (k >= 32 && k <= 255)
            std::snprintf(line, sizeof line, "character %d", k);
        else
            std::snprintf(line, sizeof line, "key %s (0x%03X)", key_name(k), k);
        history[0] = history[1];
        history[1] = history[2];
        history[2] = line;
    }
    mouse_off();
    end_w(1);
    std::puts("screendemo ended.");
    return 0;
}
