// Choice items without the screen: shown texts, hot letters, counting and
// the geometric movement between items.
#include "screen/choice.h"

const char* choice_text(const ChoiceItem& item) {
    const char* t = item.text ? item.text : "";
    return t[0] == '~' ? t + 1 : t;
}

int hot_offset(const char* shown) {
    int i = 0;
    while (shown[i] == ' ') ++i;
    for (int j = i; shown[j]; ++j) {
        const char c = shown[j];
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '!') return j;
    }
    return i;
}

char hot_letter(const char* shown) {
    const char c = shown[hot_offset(shown)];
    return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
}

int choice_count(const ChoiceItem* items) {
    int n = 0;
    if (items)
        while (items[n].text) ++n;
    return n;
}

int choice_wrap(const ChoiceItem* items, int selected) {
    const int n = choice_count(items);
    if (n == 0) return 0;
    if (selected < 0) return n - 1;
    if (selected >= n) return 0;
    return selected;
}

namespace {

// Candidate search in one direction: d(item) > 0 is the distance of an item
// lying in that direction, 0 or less one that does not. Items only replace
// the candidate when strictly nearer (or strictly farther, for the wrap).
int search(const ChoiceItem* items, int n, int selected, bool farthest,
           int (*distance)(const ChoiceItem&, const ChoiceItem&), bool vertical) {
    const ChoiceItem& cur = items[selected];
    int best = -1, best_d = 0;
    auto consider = [&](int i) {
        const int d = distance(cur, items[i]);
        if (d <= 0) return;
        if (best < 0 || (farthest ? d > best_d : d < best_d)) {
            best = i;
            best_d = d;
        }
    };
    if (vertical) {
        // Same column first, then every item: within the row found, the
        // same-column item wins, else the first in array order.
        for (int i = 0; i < n; ++i)
            if (i != selected && items[i].col == cur.col) consider(i);
        for (int i = 0; i < n; ++i)
            if (i != selected) consider(i);
    } else {
        for (int i = 0; i < n; ++i)
            if (i != selected && items[i].row == cur.row) consider(i);
    }
    return best;
}

int above(const ChoiceItem& c, const ChoiceItem& i) { return c.row - i.row; }
int below(const ChoiceItem& c, const ChoiceItem& i) { return i.row - c.row; }
int left_of(const ChoiceItem& c, const ChoiceItem& i) { return c.col - i.col; }
int right_of(const ChoiceItem& c, const ChoiceItem& i) { return i.col - c.col; }

}  // namespace

int choice_move(const ChoiceItem* items, int selected, KeyCode key) {
    const int n = choice_count(items);
    if (n == 0) return selected;
    selected = choice_wrap(items, selected);
    const ChoiceItem& cur = items[selected];

    int (*toward)(const ChoiceItem&, const ChoiceItem&);
    int (*away)(const ChoiceItem&, const ChoiceItem&);
    int step;
    bool vertical;
    switch (key) {
    case Up: toward = above; away = below; step = -1; vertical = true; break;
    case Down: toward = below; away = above; step = 1; vertical = true; break;
    case Left: toward = left_of; away = right_of; step = -1; vertical = false; break;
    case Right: toward = right_of; away = left_of; step = 1; vertical = false; break;
    default: return selected;
    }

    if (vertical) {
        // An item on the same place with the neighbouring index goes first.
        const int nb = selected + step;
        if (nb >= 0 && nb < n && items[nb].row == cur.row && items[nb].col == cur.col) return nb;
    }
    int found = search(items, n, selected, false, toward, vertical);
    if (found >= 0) return found;
    // Nothing that way: wrap to the farthest item the other way, or step by
    // one when nothing lies the other way either.
    found = search(items, n, selected, true, away, vertical);
    return found >= 0 ? found : selected + step;
}
