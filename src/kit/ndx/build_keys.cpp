// The entries of a bulk build: each record's key evaluated straight into
// the flat array (a key of one field without any string; other expressions
// through eval), in the form whose bytes sort as the index does.
#include "kit/ndx/build.h"
#include "kit/ndx/keyform.h"

#include <bit>
#include <algorithm>
#include <charconv>
#include <cstring>

namespace ndx {

namespace {

// The sorting form of a double: the sign bit set for positive values, all
// bits inverted for negative ones, big-endian. -0 is taken as +0 by the
// caller, so byte equality is numeric equality.
void put_sortable(unsigned char* out, double v) {
    uint64_t bits = std::bit_cast<uint64_t>(v);
    bits = (bits >> 63) ? ~bits : bits | (uint64_t(1) << 63);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (56 - 8 * i));
}

void put_rec(unsigned char* out, uint32_t rec) {
    out[0] = static_cast<unsigned char>(rec >> 24);
    out[1] = static_cast<unsigned char>(rec >> 16);
    out[2] = static_cast<unsigned char>(rec >> 8);
    out[3] = static_cast<unsigned char>(rec);
}

bool is_pad(char c) { return c == ' ' || c == '\0'; }

// The value of a numeric field's text, the same as
// decimal_value(parse_decimal(text)) but without building strings: blanks
// and NULs around it, an optional sign, digits with at most one point; an
// empty field and text that is no number are 0. The digits are read by
// from_chars in the same normal form (sign, whole digits or "0", then the
// point and fraction only when there is one), so the double is the same.
// false when the field is too wide for the buffer (the caller then goes
// the long way).
bool field_number(const char* text, size_t length, double& value) {
    char buf[320];
    if (length + 2 > sizeof buf) return false;
    size_t i = 0, end = length;
    while (i < end && is_pad(text[i])) ++i;
    while (end > i && is_pad(text[end - 1])) --end;
    value = 0.0;
    if (i == end) return true;
    size_t n = 0;
    if (text[i] == '-' || text[i] == '+') {
        if (text[i] == '-') buf[n++] = '-';
        ++i;
    }
    size_t whole = 0, fraction = 0;
    while (i < end && text[i] >= '0' && text[i] <= '9') {
        buf[n++] = text[i++];
        ++whole;
    }
    if (whole == 0) buf[n++] = '0';
    if (i < end && text[i] == '.') {
        size_t point = n;
        buf[n++] = '.';
        ++i;
        while (i < end && text[i] >= '0' && text[i] <= '9') {
            buf[n++] = text[i++];
            ++fraction;
        }
        if (fraction == 0) n = point;
    }
    if (i != end || whole + fraction == 0) return true;   // not a number: 0
    double v = 0.0;
    std::from_chars(buf, buf + n, v);
    value = v == 0.0 ? 0.0 : v;
    return true;
}

// The key of a one-field expression written at out in sorting form; false
// for any other expression.
bool one_field_key(const BuildKeys& k, const Expr& e, const char* record, unsigned char* out) {
    if (e.code.size() != 1 || e.code[0].code != Op::Field) return false;
    const Op& op = e.code[0];
    const char* f = record + op.a;
    if (op.type == 'C') {
        if (op.b != k.key_len) return false;
        // Trailing NULs are padding, as blanks are.
        size_t n = static_cast<size_t>(op.b);
        std::memcpy(out, f, n);
        while (n > 0 && out[n - 1] == 0) out[--n] = ' ';
        return true;
    }
    if (op.type == 'N') {
        double v = 0.0;
        if (!field_number(f, static_cast<size_t>(op.b), v)) return false;
        put_sortable(out, v);
        return true;
    }
    if (op.type == 'D') {
        if (e.date_as_text) {
            if (detail::date_empty(f))
                std::memset(out, ' ', 8);
            else
                std::memcpy(out, f, 8);
        } else {
            put_sortable(out, static_cast<double>(julian_day(f)));
        }
        return true;
    }
    return false;
}

// The entries one run holds (at least one).
size_t run_entries(const BuildKeys& k) { return std::max<size_t>(1, k.run_limit / k.stride); }

unsigned char* next_entry(BuildKeys& k) {
    if (!k.beside.empty() && k.count == run_entries(k)) detail::spill_run(k);
    size_t need = (k.count + 1) * k.stride;
    if (need > k.bytes.size()) {
        size_t grown = std::max(need, k.bytes.size() * 2);
        if (!k.beside.empty()) grown = std::min(grown, run_entries(k) * k.stride);
        k.bytes.resize(grown);
    }
    return k.bytes.data() + k.count++ * k.stride;
}

}  // namespace

void build_start(BuildKeys& k, const Expr& e, size_t expected, const std::string& beside) {
    k.key_type = e.key_type;
    k.key_len = e.key_len;
    k.stride = static_cast<size_t>(e.key_len) + 4;
    k.count = 0;
    k.beside = beside;
    plat::new_file_discard(k.spill);
    k.runs.clear();
    k.spilled = 0;
    k.spill_status = 0;
    k.bytes.clear();
    if (!beside.empty()) expected = std::min(expected, run_entries(k));
    k.bytes.resize(std::max<size_t>(expected, 1) * k.stride);
}

void build_add_key(BuildKeys& k, const char* key, uint32_t rec) {
    unsigned char* out = next_entry(k);
    if (k.key_type == 1) {
        uint64_t bits = 0;
        for (int i = 0; i < 8; ++i) bits |= uint64_t(static_cast<unsigned char>(key[i])) << (8 * i);
        const double v = std::bit_cast<double>(bits);
        put_sortable(out, v == 0.0 ? 0.0 : v);   // -0 as +0
    } else {
        std::memcpy(out, key, static_cast<size_t>(k.key_len));
    }
    put_rec(out + k.key_len, rec);
}

void build_add(BuildKeys& k, const Expr& e, const char* record, uint32_t rec) {
    unsigned char* out = next_entry(k);
    if (one_field_key(k, e, record, out)) {
        put_rec(out + k.key_len, rec);
        return;
    }
    --k.count;   // the long way, through the expression's program
    eval_into(e, record, k.stack, k.key);
    build_add_key(k, k.key.data(), rec);
}

namespace detail {

void index_key_of(const BuildKeys& k, const unsigned char* entry, unsigned char* out) {
    if (k.key_type != 1) {
        std::memcpy(out, entry, static_cast<size_t>(k.key_len));
        return;
    }
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i) bits = bits << 8 | entry[i];
    bits = (bits >> 63) ? bits & ~(uint64_t(1) << 63) : ~bits;
    for (int i = 0; i < 8; ++i) out[i] = static_cast<unsigned char>(bits >> (8 * i));
}

}  // namespace detail

}  // namespace ndx
