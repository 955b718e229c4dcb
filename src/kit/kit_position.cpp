// Moving through a table: by record number, or in the order of its
// controlling index; before the first and past the last record the buffer is
// blank. Filters pass over records in kit_skip and kit_top_filtered. The
// header count is re-read whenever a move may reach records that another
// process has appended.
#include "kit/kit_state.h"

namespace kit {

int load_record(Table& t, long rec) {
    if (read_record(t, rec, t.disk) != 0) return -1;
    t.buf = t.disk;
    t.recno = rec;
    t.where = ON_RECORD;
    return 0;
}

void set_where(Table& t, Where w) {
    blank_record(t, t.buf);
    t.disk = t.buf;
    t.recno = 0;
    t.where = w;
}

namespace {

// The next record in the table's order from where it stands: a record
// number, 0 when the move leaves the table, -1 on a failure.
long step_once(Table& t, int dir) {
    if (t.controlling >= 0) return index_step(t, dir);
    if (t.where == ON_RECORD) {
        long r = t.recno + dir;
        if (r > long(t.count)) refresh_count(t);
        return r >= 1 && r <= long(t.count) ? r : 0;
    }
    if (t.where == BEFORE_FIRST && dir > 0) {
        refresh_count(t);
        return t.count > 0 ? 1 : 0;
    }
    if (t.where == PAST_LAST && dir < 0) {
        refresh_count(t);
        return t.count > 0 ? long(t.count) : 0;
    }
    return 0;
}

bool filtered(const Table& t) {
    for (KitFilter f : t.filters)
        if (f && f() > 0) return true;
    return false;
}

// Lands on rec (from a first/last/step), or on the edge when rec is 0.
int land(Table& t, long rec, Where edge) {
    if (rec < 0) return -1;
    if (rec == 0) {
        set_where(t, edge);
        return edge;
    }
    return load_record(t, rec) == 0 ? 0 : -1;
}

}  // namespace

}  // namespace kit

using namespace kit;

long kit_reccount() {
    Table* t = current_table("reccount");
    if (!t) return -1;
    refresh_count(*t);
    return t->count;
}

long kit_recno() {
    Table* t = current_table("recno");
    if (!t) return -1;
    return t->where == ON_RECORD ? t->recno : 0;
}

int kit_go(long rec) {
    Table* t = current_table("go");
    if (!t) return -1;
    if (rec < 1 || rec > long(t->count)) refresh_count(*t);
    if (rec < 1 || rec > long(t->count))
        return fail(KIT_E_RECNO, "go " + std::to_string(rec) + " in " + t->path);
    return load_record(*t, rec);
}

int kit_top() {
    Table* t = current_table("top");
    if (!t) return -1;
    refresh_count(*t);
    long rec = t->controlling >= 0 ? index_first(*t) : (t->count > 0 ? 1 : 0);
    return land(*t, rec, PAST_LAST);
}

int kit_bottom() {
    Table* t = current_table("bottom");
    if (!t) return -1;
    refresh_count(*t);
    long rec = t->controlling >= 0 ? index_last(*t) : long(t->count);
    return land(*t, rec, PAST_LAST);
}

int kit_skip(long n) {
    Table* t = current_table("skip");
    if (!t) return -1;
    if (n == 0) {   // stays, with the record read again
        if (t->where != ON_RECORD) return t->where;
        return load_record(*t, t->recno);
    }
    int dir = n > 0 ? 1 : -1;
    unsigned long steps = n > 0 ? static_cast<unsigned long>(n) : 0UL - static_cast<unsigned long>(n);
    while (steps > 0) {
        long rec = step_once(*t, dir);
        int r = land(*t, rec, dir > 0 ? PAST_LAST : BEFORE_FIRST);
        if (r != 0) return r;
        if (!filtered(*t)) --steps;
    }
    return 0;
}

int kit_eof() {
    Table* t = current_table("eof");
    if (!t) return -1;
    return t->where == PAST_LAST ? 1 : 0;
}

int kit_add_filter(KitFilter f) {
    Table* t = current_table("add filter");
    if (!t) return -1;
    if (!f) return fail(KIT_E_FIELD, "add filter (none given)");
    t->filters.push_back(f);
    return 0;
}

int kit_clear_filters() {
    Table* t = current_table("clear filters");
    if (!t) return -1;
    t->filters.clear();
    return 0;
}

int kit_top_filtered() {
    int r = kit_top();
    if (r != 0) return r;
    Table* t = current_table("top");
    if (!t) return -1;
    return filtered(*t) ? kit_skip(1) : 0;
}
