// Bulk builds of index files: the keys of every record evaluated straight
// into one flat array of fixed-size entries, sorted on their bytes, and
// written as a whole tree beside the old file (see create in ndx.h). A
// build of more entries than one run holds sorts each full run and puts it
// in a work file beside the index, then merges the runs as it writes.
#pragma once

#include "kit/ndx/ndx.h"
#include "platform/newfile.h"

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

// The bytes of entries one run holds in memory; the sort takes as much
// again.
constexpr size_t kRunBytes = size_t(16) << 20;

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
    // Runs: with a path beside which to spill, entries beyond run_limit
    // bytes are sorted and written to the work file, run after run, each
    // from `runs[i]` (an entry number) to the next.
    std::string beside;
    size_t run_limit = kRunBytes;
    plat::NewFile spill;
    std::vector<uint64_t> runs;
    uint64_t spilled = 0;   // entries in the work file
    int spill_status = 0;
    std::vector<unsigned char> scratch;   // the sort's second buffer
};

// Starts an empty set of entries for keys of the expression, with room for
// `expected` of them (more may be added). With `beside` (the index's path)
// entries beyond the bound of a run go to a work file in its directory.
void build_start(BuildKeys& k, const Expr& e, size_t expected, const std::string& beside = "");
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
// Sorts the entries in memory and appends them to the work file as one run.
void spill_run(BuildKeys& k);
// The sorted entries of a build, each pair once (a unique index: the first
// of each key), one after another from memory or merged from the runs.
struct EntryStream {
    struct Run {
        uint64_t at = 0, end = 0;          // entries of the work file still to read
        std::vector<unsigned char> buf;
        size_t pos = 0, len = 0;           // entries in buf and the next one
    };
    const BuildKeys* k = nullptr;
    size_t same = 0;                       // bytes two entries agree on to be one
    size_t next = 0;                       // the next entry in memory
    std::vector<Run> runs;
    std::vector<size_t> heap;              // sources by their head: runs, then memory as runs.size()
    std::vector<unsigned char> last;
    bool any = false;
    int status = 0;
};
// Starts the stream of k's entries (sorting those in memory).
void stream_start(EntryStream& s, BuildKeys& k, bool unique);
// The next entry, or nullptr at the end (or on a read error: status).
const unsigned char* stream_next(EntryStream& s);
// The key of an entry in the index's form (K bytes) at out.
void index_key_of(const BuildKeys& k, const unsigned char* entry, unsigned char* out);
}  // namespace detail

}  // namespace ndx
