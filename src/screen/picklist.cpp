// Pick lists and the type-of-match question.
#include "screen/picklist.h"

#include "screen/draw.h"
#include "screen/video.h"

#include <algorithm>
#include <cstring>

namespace {

// Trailing blanks bring both texts to 17 characters, so the two choices are equally wide.
ChoiceItem g_match_items[] = {
    {2, 2, "Partial Key Match"}, {3, 2, "Exact Key Match  "}, {1, 2, nullptr}};

// Items run down columns of ten. With w = 10, item 23 lands on row 3 + 2 = 5 and column 2 * 11 + 2
// = 24. The entries point into s.shown, so those strings must stay unchanged until the choice has
// been made.
void lay_out(PickState& s, int count, int w) {
    s.items.clear();
    for (int j = 0; j < count; ++j)
        s.items.push_back({j % 10 + 2, j / 10 * (w + 1) + 2, s.shown[std::size_t(j)].c_str()});
    s.items.push_back({1, 2, nullptr});   // normal colour 1, selected colour 2
}

}  // namespace

PickState& pick_state() {
    static PickState s;
    return s;
}
void pick_reset() { pick_state() = PickState{}; }

PickLayout pick_layout(const char* const* list, int count, const char* title, int screen_cols) {
    PickState& s = pick_state();
    PickLayout g;
    s.shown.clear();
    for (int j = 0; j < count; ++j) s.shown.emplace_back(list[j] ? list[j] : "");
    int w = 0;
    for (const std::string& t : s.shown) w = std::max(w, int(t.size()));
    if (count >= 21) {
        // The cut has to come before lay_out, which takes pointers to the strings as they are
        // then.
        for (std::string& t : s.shown)
            if (t.size() > 10) t.resize(10);
        w = 10;
    }
    // Only the columns that fit the screen.
    const int fit = std::max(1, (screen_cols - 1) / (w + 1));
    // Each column needs its width plus a separating one, and the frame takes one more: 80 columns
    // with w = 10 allow 79 / 11 = 7. At least one column is laid out even if it is too wide.
    g.columns = std::min((count + 9) / 10, fit);
    // Items beyond the last fitting column are not offered: with 7 columns, 70 at most.
    g.count = std::min(count, g.columns * 10);
    g.item_width = w;
    lay_out(s, g.count, w);

    g.title = title ? title : "";
    if (int(g.title.size()) > screen_cols - 2) g.title.resize(std::size_t(std::max(0, screen_cols - 2)));
    g.width = std::max(g.columns * (w + 1) + 1, int(g.title.size()) + 2);
    g.width = std::min(g.width, screen_cols);
    g.height = g.count < 11 ? g.count + 2 : 12;
    return g;
}

int pick_list(const char* const* list, int count, const char* title, int current, int* match) {
    PickState& s = pick_state();
    if (count <= 1) {
        if (count == 1 && match && *match >= 0) match_type(10, 30, match);
        return current + 1;
    }
    const PickLayout g = pick_layout(list, count, title, screen_cols());
    open_w(8, std::max(1, screen_cols() / 2 - g.width / 2), g.height, g.width, &s.pick_tag);
    box_w(BOX_SINGLE, 5);
    printf_wc(1, 1, 5, g.width, "%s", g.title.c_str());
    // With no present choice (-1) the selection starts on the first item.
    const int r = run_choices(s.items.data(), current < 0 ? 0 : current, 2);
    delete_w();
    // The answer of match_type is ignored: cancelling that question keeps the picked item and
    // leaves *match as it was.
    if (r >= 0 && match && *match >= 0) match_type(10, 30, match);
    return r >= 0 ? r + 1 : current + 1;
}

int match_type(int row, int col, int* match) {
    PickState& s = pick_state();
    open_w(row, col, 4, 20, &s.match_tag);
    box_w(BOX_SINGLE, 5);
    printf_wc(1, 1, 5, 20, "%s", " Type of Match ");
    // The question opens on the type chosen last time.
    const int r = run_choices(g_match_items, s.match, 3);
    delete_w();
    if (r < 0) {
        s.match = 0;
        return 0;
    }
    s.match = r;
    if (match) *match = r;
    return 1;
}
