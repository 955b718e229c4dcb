// The form item table: finding the first, last, next, previous, upper,
// lower and pointed-at items of a group.
#include "screen/form.h"

#include "screen/picture.h"

namespace {

// The lower bound keeps the placeholder item 0 and negative reserved positions such as FORM_END
// from being used as an index.
bool in_group(const Form& form, int i, int group) {
    return i >= 1 && i < form_size(form) && form.items[i].group == group;
}

// The nearest item of the group on the page in the same column as the
// current field, above (dir -1) or below (dir 1) it; -1 when none.
int vertical(const Form& form, int group, int page, int pos, int dir) {
    // With -1, form_up and form_down fall back to plain table order.
    if (!form.fields || !in_group(form, pos, group)) return -1;
    const InputField& cur = form.fields[pos];
    int best = -1, best_d = 0;
    for (int i = 1; i < form_size(form); ++i) {
        if (i == pos || form.items[i].group != group || form.items[i].page != page) continue;
        const InputField& f = form.fields[i];
        if (f.col != cur.col) continue;
        // Multiplying by dir gives the distance in the wanted direction: from row 5 with dir -1,
        // row 3 gives 2, while row 7 gives -2 and is dropped.
        const int d = (f.row - cur.row) * dir;
        if (d > 0 && (best < 0 || d < best_d)) {
            best = i;
            best_d = d;
        }
    }
    return best;
}

}  // namespace

// Valid items run from 1 to the result minus 1. Each call scans for page -1, so a table must have
// that marker; null items give 0.
int form_size(const Form& form) {
    int n = 0;
    if (form.items)
        while (form.items[n].page != -1) ++n;
    return n;
}

int form_first(const Form& form, int group) {
    set_last_key(Enter);
    return form_next(form, group, 0);
}

int form_last(const Form& form, int group) {
    for (int i = form_size(form) - 1; i >= 1; --i)
        if (form.items[i].group == group) return i;
    return FORM_END;
}

int form_next(const Form& form, int group, int pos) {
    // A negative pos restarts at item 1. Running off the end gives FORM_END, with no wrap as in
    // form_prev.
    for (int i = pos < 0 ? 1 : pos + 1; i < form_size(form); ++i)
        if (form.items[i].group == group) return i;
    return FORM_END;
}

int form_prev(const Form& form, int group, int pos) {
    const int n = form_size(form);
    // A pos beyond the table is cut to n; 0 or less skips the loop and wraps to the last item.
    for (int i = (pos > n ? n : pos) - 1; i >= 1; --i)
        if (form.items[i].group == group) return i;
    return form_last(form, group);
}

int form_stay(const Form& form, int group, int pos) {
    return in_group(form, pos, group) ? pos : FORM_END;
}

int form_item(const Form& form, int field, int group) {
    for (int i = 1; i < form_size(form); ++i) {
        const FormItem& it = form.items[i];
        if (it.group == group && it.field == field && it.handler == form.standard) return i;
    }
    return 0;
}

int form_up(const Form& form, int group, int page, int pos) {
    const int i = vertical(form, group, page, pos, -1);
    return i >= 0 ? i : form_prev(form, group, pos);
}

int form_down(const Form& form, int group, int page, int pos) {
    const int i = vertical(form, group, page, pos, 1);
    return i >= 0 ? i : form_next(form, group, pos);
}

int form_pointer_at(const Form& form, int group, int page, int pos, int row, int col) {
    if (!form.fields) return pos;
    for (int i = 1; i < form_size(form); ++i) {
        const FormItem& it = form.items[i];
        if (it.group != group || it.page != page) continue;
        const InputField& f = form.fields[i];
        const int cells = pic_cells(f.picture ? f.picture : "");
        // The width is the picture's cells, not the value's length: col 10 with 5 cells covers
        // columns 10 to 14.
        if (row != f.row + form.row_offset || col < f.col || col > f.col + cells - 1) continue;
        // The first item under the pointer decides; later ones are not tried.
        return it.handler == form.standard && f.editor ? i : pos;
    }
    return pos;
}
