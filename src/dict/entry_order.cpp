// The key order line: the order the page is read in and its match mode.
#include "dict/entry_order.h"

#include "dict/entry_state.h"
#include "records/fileset.h"
#include "screen/draw.h"

namespace {

constexpr int kRow = 4;
constexpr int kFirstCol = 42;   // after the selected database's 13 cells
constexpr int kLastCol = 66;    // the frame's right edge is column 67

}  // namespace

std::string key_order_text(int index, int match) {
    static const char* const names[] = {"Entry #", "Database", "Fieldname"};
    const char* name = index >= 1 && index <= 3 ? names[index - 1] : names[0];
    return std::string("by ") + name + (match == MATCH_KEY ? ", exact" : ", partial");
}

void draw_key_order() {
    const EntryState& e = entry_state();
    const std::string text = key_order_text(e.index, e.match);
    const int width = kLastCol - kFirstCol + 1;
    fill_h(kRow, kFirstCol, 1, width, ' ');
    put_s(kRow, kLastCol - int(text.size()) + 1, 1, text.c_str());
}
