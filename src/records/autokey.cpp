// The auto-increment key: next value, reservation record, filler pattern.
#include "records/autokey.h"
#include "records/rawvalue.h"

#include "records/dbdesc.h"

#include "records/fileset.h"
#include "records/tbl_internal.h"
#include "records/tbl_ui.h"
#include "util/numtext.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace tbl;

namespace {

using Bytes = std::vector<uint8_t>;

uint8_t* bytes_of(TableCtx& t) { return static_cast<uint8_t*>(t.rec); }

Bytes buffer(TableCtx& t) { return Bytes(bytes_of(t), bytes_of(t) + t.rec_len); }

void set_buffer(TableCtx& t, const Bytes& b) { std::memcpy(t.rec, b.data(), b.size()); }

// Copies s into the edit text (width + 1 bytes), zero-filled behind.
void set_text(char* text, int width, const std::string& s) {
    if (!text) return;
    const size_t n = std::min(s.size(), size_t(width));
    std::memmove(text, s.data(), n);
    std::memset(text + n, 0, size_t(width) - n + 1);
}

std::string printed(long v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", v);
    return buf;
}

// The new key, as the bytes of the key field, and the edit text that goes
// with it.
struct NewKey {
    Bytes field;
    std::string text;
    bool edit_text = false;   // the text replaces the edit text
};

// The key the edit text holds (an empty table).
NewKey key_of_text(const char* text, const FieldEntry& f) {
    NewKey k;
    k.field.assign(size_t(f.length), 0);
    const char* s = text ? text : "";
    switch (f.type) {
    case FT_CHAR: std::memcpy(k.field.data(), s, std::min(std::strlen(s), size_t(f.length))); break;
    case FT_SHORT: raw_put(k.field.data(), int16_t(std::strtol(s, nullptr, 10))); break;
    case FT_LONG: raw_put(k.field.data(), int32_t(std::strtol(s, nullptr, 10))); break;
    case FT_FLOAT: raw_put(k.field.data(), float(std::strtod(s, nullptr))); break;
    case FT_DOUBLE: raw_put(k.field.data(), std::strtod(s, nullptr)); break;
    default: break;
    }
    return k;
}

// The key after the one of the last record, in the buffer.
NewKey key_after(const uint8_t* last, const FieldEntry& f, const char* picture) {
    NewKey k;
    k.field.assign(size_t(f.length), 0);
    const uint8_t* p = last + f.offset;
    k.edit_text = true;
    switch (f.type) {
    case FT_CHAR: {
        const std::string old(reinterpret_cast<const char*>(p), strnlen(reinterpret_cast<const char*>(p), size_t(f.length)));
        k.text = num_to_text(std::strtod(old.c_str(), nullptr) + 1, f.length, pic_decimals(picture));
        std::memcpy(k.field.data(), k.text.data(), std::min(k.text.size(), size_t(f.length)));
        break;
    }
    case FT_SHORT: {
        const auto v = int16_t(raw_get<int16_t>(p) + 1);
        raw_put(k.field.data(), v);
        k.text = printed(v);
        break;
    }
    case FT_LONG: {
        const auto v = int32_t(int64_t(raw_get<int32_t>(p)) + 1);
        raw_put(k.field.data(), v);
        k.text = printed(long(v));
        break;
    }
    case FT_FLOAT: {
        const float v = raw_get<float>(p) + 1;
        raw_put(k.field.data(), v);
        k.text = num_to_text(double(v), 40, pic_decimals(picture));
        break;
    }
    case FT_DOUBLE: {
        const double v = raw_get<double>(p) + 1;
        raw_put(k.field.data(), v);
        k.text = num_to_text(v, 40, pic_decimals(picture));
        break;
    }
    default: k.edit_text = false; break;
    }
    return k;
}

// The counting pattern over every field but the key field.
void fill(TableCtx& t, const FieldEntry& key, uint16_t seed) {
    uint16_t c = seed;
    for (const FieldEntry* f = t.fields; f && f->name; ++f) {
        if (f->offset == key.offset && f->length == key.length) continue;
        uint8_t* p = bytes_of(t) + f->offset;
        for (int i = 0; i < f->length; ++i) p[i] = uint8_t(c++ & 0xFF);
    }
}

// Whether a stored record holds the key field's value of the buffer.
bool key_taken(TableCtx& t, const FieldEntry& key) {
    const Bytes mine = buffer(t);
    const int r = find_rec(t.db, t.rec);
    const bool taken = r == 0 && std::memcmp(bytes_of(t) + key.offset, mine.data() + key.offset, size_t(key.length)) == 0;
    if (r == 0) unlock_rec(t.db, t.rec);
    set_buffer(t, mine);
    return taken;
}

// Stores the buffer as a new record; the filler changes the other fields
// between attempts.
int reserve(TableCtx& t, const FieldEntry& key) {
    const Bytes wanted = buffer(t);
    uint16_t seed = uint16_t(std::rand());
    if (seed == 0) seed = 1;
    int r = DB_FAIL;
    for (int attempt = 1; attempt <= AUTO_KEY_ATTEMPTS; ++attempt) {
        r = add_rec(t.db, t.rec);
        if (r == 0) return 0;
        if (r != DB_DUPLICATE) return r;
        set_buffer(t, wanted);
        if (key_taken(t, key)) return r;
        fill(t, key, seed);
        seed = uint16_t(seed * 2);
    }
    return r;
}

}  // namespace

int auto_key(char*& text, const char* picture, int width, TableCtx& t, RowNode** head, RowNode** cur,
             const FieldEntry& key) {
    if (width <= 0) width = 80;
    if (t.key_index == 0) {
        tbl_message("No Auto Increment Key Defined");
        return 0;
    }
    if (!*cur) append(t, head, cur);
    RowNode* n = *cur;
    if (n->prior) return 0;
    prior_set(t, n);
    const Bytes adding = buffer(t);

    FileSetState& fs = fileset_state();
    quiet(t);
    set_access(t.db, t.key_index, *t.match, LOCK_WAIT);
    fs.quiet = true;
    int r = last_rec(t.db, t.rec);
    NewKey k;
    if (r == DB_NO_MORE) {
        k = key_of_text(text, key);
    } else if (r == 0) {
        k = key_after(bytes_of(t), key, picture);
        unlock_rec(t.db, t.rec);
    } else {
        // Nothing is reserved, so the node keeps no prior copy: leaving the
        // add must not delete a stored record holding the same key.
        set_buffer(t, adding);
        prior_free(n);
        quiet(t);
        return file_error(t.db, r, "LAST", fs.fatal_program.c_str());
    }
    // A character key's edit text is normally the key field of the record
    // buffer itself, which gets the new key below.
    const auto* at = reinterpret_cast<const uint8_t*>(text);
    const bool in_place = at >= bytes_of(t) && at < bytes_of(t) + t.rec_len;
    if (k.edit_text && !in_place) set_text(text, width, k.text);

    set_buffer(t, adding);
    std::memcpy(bytes_of(t) + key.offset, k.field.data(), k.field.size());
    const Bytes with_key = buffer(t);
    store(t, n->prior);

    r = reserve(t, key);
    if (r != 0) {
        set_buffer(t, with_key);
        prior_free(n);
        quiet(t);
        if (t.messages) {
            char msg[96];
            std::snprintf(msg, sizeof msg, "Next Key could not be Reserved (%d) - Please try again", r);
            tbl_message(msg);
        }
        return r;
    }

    // The reservation as the table holds it becomes the prior copy: that is
    // what a later find of it compares with.
    const Bytes reserved = buffer(t);
    store(t, n);
    r = find_rec(t.db, t.rec);
    unlock_rec(t.db, t.rec);
    quiet(t);
    if (r != 0) set_buffer(t, reserved);
    store(t, n->prior);
    set_buffer(t, with_key);
    store(t, n);
    return r;
}
