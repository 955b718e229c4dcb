// The report viewer's screen: the window and key bar, the scan of the file,
// and the key loop that scrolls it.
#include "report/viewer.h"
#include "report/viewer_search.h"

#include "platform/files.h"
#include "screen/helphook.h"
#include "screen/keybar.h"
#include "screen/keys.h"
#include "screen/mouse.h"
#include "screen/msgbox.h"
#include "screen/video.h"
#include "screen/window.h"

#include <algorithm>
#include <memory>

namespace {

constexpr int kHelpViewer = 12;

struct FileCloser {
    // A unique_ptr calls its deleter only for a non-null pointer, so a failed open never reaches
    // fclose.
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// Brings both scroll positions into range before each draw, so the key cases may overshoot freely.
// The lower bound is applied last because the upper one can be negative: 10 lines in 24 rows give
// -14, which becomes 0. With a 132-column report on 80 columns, hoff stops at 52.
void limit(ViewerState& v, int cols) {
    const long n = long(v.offsets.size());
    if (v.top > n - v.text_rows) v.top = n - v.text_rows;
    if (v.top < 0) v.top = 0;
    if (v.hoff > v.text_width - cols) v.hoff = v.text_width - cols;
    if (v.hoff < 0) v.hoff = 0;
}

// Seeks once, to the top line, and reads on from there. This relies on view_scan having split the
// file with the same view_read_line, so that consecutive reads match consecutive table entries.
void draw(ViewerState& v, std::FILE* f) {
    int row = 1;
    if (v.top < long(v.offsets.size()) && std::fseek(f, long(v.offsets[size_t(v.top)]), SEEK_SET) == 0) {
        for (; row <= v.text_rows; ++row) {
            const std::string line = view_read_line(f);
            if (line.empty()) break;
            view_draw_line(row, line, v.hoff);
        }
    }
    // Rows below the end of the file are blank.
    for (; row <= v.text_rows; ++row) view_draw_line(row, std::string(), 0);
}

void show_keybar() {
    keybar({{F1, "Help"}, {PgDn, "Scroll Down"}, {PgUp, "Scroll Up"}, {Esc, "Exit"}});
}

}  // namespace

ViewerState& viewer_state() {
    static ViewerState s;
    return s;
}
void viewer_reset() { viewer_state() = ViewerState{}; }

void view(const char* file, int text_width) {
    ViewerState& v = viewer_state();
    // The state is static and outlives the call, so the scroll position of an earlier report has
    // to be cleared here.
    v = ViewerState{};
    v.text_width = text_width;
    v.text_rows = screen_rows() - 1;
    const int cols = screen_cols();

    creat_w(1, 1, screen_rows(), cols);
    show_keybar();
    std::unique_ptr<std::FILE, FileCloser> f(std::fopen(plat::resolve(file ? file : "").c_str(), "rb"));
    if (!f) {
        delete_w();
        return;
    }
    // The scan reads the whole file before the first draw, hence the note.
    msg_note("Scanning Report\nPlease Wait..");
    v.offsets = view_scan(f.get());

    const long rows = v.text_rows;
    // A page keeps three lines of the previous one in sight: 25 screen rows leave 24 of text and a
    // step of 21. The minimum of 1 keeps paging moving in a very low window.
    const long page = std::max(1L, rows - 3);
    std::string search;
    for (;;) {
        limit(v, cols);
        draw(v, f.get());
        const long last = long(v.offsets.size()) - rows;
        const KeyCode k = getkey();
        switch (k) {
        case Up:
            if (v.top == 0) msg_box("Top Of File!");
            else --v.top;
            break;
        case Down:
            if (v.top == last) msg_box("End Of File!");
            else ++v.top;
            break;
        case PgUp:
            if (v.top == 0) msg_box("Top Of File!");
            else v.top -= page;
            break;
        case PgDn:
            if (v.top == last) msg_box("End Of File!");
            else v.top += page;
            break;
        case Home:
            v.top = 0;
            v.hoff = 0;
            break;
        case End:
            v.top = last;
            v.hoff = 0;
            break;
        case Left: --v.hoff; break;
        case Right: ++v.hoff; break;
        case Btab: v.hoff -= 3; break;
        case Tab: v.hoff += 3; break;
        case F1: call_help(kHelpViewer); break;
        case M_Press:
        case M_Release: {
            int value = -1;
            hot_hit(&value, k);
            break;
        }
        case Esc:
            // Closes the file now and asks for the table's memory back, since the static state
            // would otherwise hold it after the return.
            f.reset();
            v.offsets.clear();
            v.offsets.shrink_to_fit();
            delete_w();
            return;
        default:
            view_search_key(k, v, f.get(), search);
            break;
        }
    }
}
