// Records kept in memory while nobody else can write a table (held mode):
// large pages of the record area, read on first use and kept within one
// bound for all tables. A clock hand picks the page to give up when the
// bound is reached. Nothing is ever written from here: every change goes to
// the file first and is then copied into the pages it touches, so a page
// always equals the file.
#include "kit/kit_state.h"

#include <cstring>

namespace kit {

namespace {

uint64_t key_of(int table, uint32_t page) { return uint64_t(uint32_t(table)) << 32 | page; }

void free_slot(RecordCache& c, CachedPage& p) {
    c.where.erase(key_of(p.table, p.page));
    p.table = -1;
    p.len = 0;
    p.used = false;
    std::vector<char>().swap(p.bytes);
    --c.in_use;
}

// A slot for a new page: a free one, a new one within the bound, or the
// first page the clock hand finds untouched since it last passed.
CachedPage& take_slot(RecordCache& c) {
    for (CachedPage& p : c.slots)
        if (p.table < 0 && c.in_use < c.slots.size()) return p;
    if ((c.slots.size() + 1) * kRecordPage <= c.bound || c.slots.empty()) {
        c.slots.emplace_back();
        return c.slots.back();
    }
    for (;;) {
        CachedPage& p = c.slots[c.hand];
        c.hand = (c.hand + 1) % c.slots.size();
        if (p.used) {
            p.used = false;
            continue;
        }
        free_slot(c, p);
        return p;
    }
}

// The cached page of t holding at least `need` bytes, read from the file
// as far as the records go; nullptr on a read failure.
CachedPage* page_with(Table& t, uint32_t page, uint32_t need) {
    RecordCache& c = state().records;
    const int ref = ref_of(&t);
    CachedPage* p = nullptr;
    auto it = c.where.find(key_of(ref, page));
    if (it != c.where.end()) {
        p = &c.slots[it->second];
        p->used = true;
        if (p->len >= need) return p;
    } else {
        p = &take_slot(c);
        p->table = ref;
        p->page = page;
        p->len = 0;
        p->used = true;
        c.where[key_of(ref, page)] = uint32_t(p - c.slots.data());
        if (++c.in_use > c.peak) c.peak = c.in_use;
    }
    // As much of the page as the records fill.
    const uint64_t start = uint64_t(page) * kRecordPage;
    const uint64_t records = uint64_t(t.count) * t.rl;
    uint64_t len = records > start ? records - start : 0;
    if (len > kRecordPage) len = kRecordPage;
    if (len < need) len = need;
    p->bytes.resize(kRecordPage);
    if (!read_full(t.fd, p->bytes.data(), size_t(len), static_cast<off_t>(t.hl + start))) {
        free_slot(c, *p);
        return nullptr;
    }
    p->len = uint32_t(len);
    return p;
}

}  // namespace

bool cache_read(Table& t, uint64_t rel, char* out, size_t n) {
    if (state().records.bound < kRecordPage)
        return read_full(t.fd, out, n, static_cast<off_t>(t.hl + rel));
    while (n > 0) {
        const uint32_t page = uint32_t(rel / kRecordPage);
        const uint32_t at = uint32_t(rel % kRecordPage);
        const size_t part = std::min<size_t>(n, kRecordPage - at);
        CachedPage* p = page_with(t, page, uint32_t(at + part));
        if (!p) return false;
        std::memcpy(out, p->bytes.data() + at, part);
        out += part;
        rel += part;
        n -= part;
    }
    return true;
}

void cache_patch(Table& t, uint64_t rel, const char* data, size_t n) {
    RecordCache& c = state().records;
    if (c.in_use == 0) return;
    const int ref = ref_of(&t);
    while (n > 0) {
        const uint32_t page = uint32_t(rel / kRecordPage);
        const uint32_t at = uint32_t(rel % kRecordPage);
        const size_t part = std::min<size_t>(n, kRecordPage - at);
        auto it = c.where.find(key_of(ref, page));
        if (it != c.where.end()) {
            CachedPage& p = c.slots[it->second];
            if (at <= p.len) {   // within the page or right after its bytes (an append)
                std::memcpy(p.bytes.data() + at, data, part);
                if (at + part > p.len) p.len = uint32_t(at + part);
            } else {
                free_slot(c, p);   // a gap: the page is read again when needed
            }
        }
        data += part;
        rel += part;
        n -= part;
    }
}

void cache_drop(Table& t) {
    RecordCache& c = state().records;
    if (c.in_use == 0) return;
    const int ref = ref_of(&t);
    for (CachedPage& p : c.slots)
        if (p.table == ref) free_slot(c, p);
    if (c.in_use == 0) {
        c.slots.clear();
        c.hand = 0;
    }
}

}  // namespace kit

using namespace kit;

void kit_set_record_cache(long bytes) {
    RecordCache& c = state().records;
    c.bound = bytes > 0 ? size_t(bytes) : 0;
    // Pages beyond a smaller bound go at once.
    while (!c.slots.empty() && c.slots.size() * kRecordPage > c.bound) {
        CachedPage& p = c.slots.back();
        if (p.table >= 0) free_slot(c, p);
        c.slots.pop_back();
    }
    if (c.hand >= c.slots.size()) c.hand = 0;
}

long kit_record_cache_peak() { return long(state().records.peak * kRecordPage); }
