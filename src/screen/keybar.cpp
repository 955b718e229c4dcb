// The key bar: key names and labels on the last managed row, with a hot
// spot over every pair that stands for a named key.
#include "screen/keybar.h"

#include "screen/draw.h"
#include "screen/mouse.h"
#include "screen/video.h"
#include "screen/window.h"

namespace {

void draw_pairs(const KeyLabel* pairs, const KeyLabel* end) {
    const int rows = screen_rows(), cols = screen_cols();
    child_w(rows, 1, 1, cols);
    hot_clear_row(rows);
    fill_w(5, ' ');
    int x = 2;
    for (const KeyLabel* p = pairs; p != end && p->key != 0 && x < cols; ++p) {
        const int start = x;
        x += put_sn(1, x, 2, cols - x, key_name(p->key));
        const char* label = p->label ? p->label : "";
        const bool joined = label[0] == ',';
        if (!joined) ++x;
        bool high = false;
        for (const char* c = label; *c && x < cols; ++c) {
            if (*c == '^') {
                high = !high;
                continue;
            }
            put_c(1, x++, high ? 2 : 5, static_cast<unsigned char>(*c));
        }
        if (!joined) {
            // The value is negative so that a click leaves the caller's
            // selection alone; only the key counts.
            if (p->key > 256) hot_add(rows, start, rows, x - 1, p->key, -1, nullptr);
            ++x;
        }
    }
    parent_w();
}

}  // namespace

void keybar(std::initializer_list<KeyLabel> pairs) { draw_pairs(pairs.begin(), pairs.end()); }

void keybar(const KeyLabel* pairs) { draw_pairs(pairs, nullptr); }
