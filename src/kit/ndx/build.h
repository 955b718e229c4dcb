// Bulk builds of index files: the keys of every record evaluated straight
// into one flat array of fixed-size entries, sorted on their bytes, and
// written as a whole tree beside the old file (see create in ndx.h).
#pragma once

#include "kit/ndx/ndx.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ndx {

// The value stack of eval, kept from record to record so that evaluating
// key after key allocates nothing once its strings have grown. A value is
// its type and its bytes (numbers and dates keep the field's text, so that
// STR() and DTOS() work on the exact digits).
struct EvalStack {
    struct Value {
        char type = 'C';
        std::string s;
    };
    std::vector<Value> values;
};
// eval, on a stack of the caller's; the key in out.
void eval_into(const Expr& e, const char* record, EvalStack& stack, std::string& out);

// The entries of one build. Entry i holds `stride` bytes at i * stride: the
// K key bytes in an order-preserving form (character keys as they are,
// numeric keys as the bits of the double turned so that they sort as
// unsigned bytes), then the record number, big-endian. The byte order of
// whole entries is then the index's (key, record) order.
struct BuildKeys {
    int key_type = 0;
    int key_len = 0;
    size_t stride = 0;   // key_len + 4
    size_t count = 0;
    std::vector<unsigned char> bytes;   // at least count * stride
    // For keys evaluated the long way (expressions of more than one field).
    EvalStack stack;
    std::string key;
};

// Starts an empty set of entries for keys of the expression, with room for
// `expected` of them (more may be added).
void build_start(BuildKeys& k, const Expr& e, size_t expected);
// Adds the key of a record (what eval gives for it) with its number.
void build_add(BuildKeys& k, const Expr& e, const char* record, uint32_t rec);
// Adds a key already in the index's form: K bytes, a numeric key being the
// 8 bytes of a little-endian double.
void build_add_key(BuildKeys& k, const char* key, uint32_t rec);

// Writes a fresh index file of the entries as create does (same checks,
// same result codes, the same bytes for the same pairs). Sorts the entries
// in place; record numbers must not be 0.
int create_from_keys(const std::string& path, const Expr& e, bool unique, BuildKeys& keys, bool replace = true);

namespace detail {
// Puts the entries in (key, record) order, then drops repeated pairs, and
// with `unique` every entry after the first (lowest record) of each key.
void sort_entries(BuildKeys& k, bool unique);
// The key of an entry in the index's form (K bytes) at out.
void index_key_of(const BuildKeys& k, const unsigned char* entry, unsigned char* out);
}  // namespace detail

}  // namespace ndx
