// Verification of an index's entries against the keys of the table's records.
#include "dbfkit/verify.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "dbfkit/tool.h"

namespace {

// Builds the double from 8 bytes stored least significant first. Shifting them in from byte 7 down
// makes the result independent of the host's byte order. The key must hold 8 bytes, which
// key_order and key_text check before they call.
double key_double(const std::string& key) {
    uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | static_cast<unsigned char>(key[i]);
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// A total order on doubles: -0 as +0, every NaN above every number.
uint64_t ordered_bits(double d) {
    if (d == 0) d = 0;
    uint64_t bits;
    std::memcpy(&bits, &d, sizeof bits);
    if (d != d) return UINT64_MAX;
    // Negative numbers have all their bits flipped, so a larger magnitude sorts lower; the others
    // get the top bit set, which puts them above. So -1 gives 0x400FFFFFFFFFFFFF and 1 gives
    // 0xBFF0000000000000.
    return (bits & (1ULL << 63)) ? ~bits : bits | (1ULL << 63);
}

// Keeps the first max_messages texts but counts each problem, so result.problems can exceed the
// number of messages.
struct Collector {
    VerifyResult result;
    size_t max_messages;
    void add(const std::string& message) {
        if (result.messages.size() < max_messages) result.messages.push_back(message);
        ++result.problems;
    }
};

std::string num(unsigned long long n) { return std::to_string(n); }

}  // namespace

// Returns -1, 0 or 1. Two type 1 keys of 8 bytes compare as numbers, since the order of their
// stored bytes is not numeric order; other pairs, a type 1 key of the wrong length included,
// compare as bytes. NaN has a fixed place in the numeric order, because a plain < on doubles would
// give a sort inconsistent answers.
int key_order(int key_type, const std::string& a, const std::string& b) {
    if (key_type == 1 && a.size() == 8 && b.size() == 8) {
        uint64_t x = ordered_bits(key_double(a)), y = ordered_bits(key_double(b));
        return x < y ? -1 : x > y ? 1 : 0;
    }
    int c = a.compare(b);   // char_traits<char> compares as unsigned bytes
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::string key_text(int key_type, const std::string& key) {
    if (key_type == 1 && key.size() == 8) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.15g", key_double(key));
        return buf;
    }
    std::string shown = key;
    while (!shown.empty() && shown.back() == ' ') shown.pop_back();
    return "\"" + printable(shown) + "\"";
}

// keys is indexed by record number with slot 0 unused, while entries stand in index order. The
// first pass checks each entry against the one before it and against its record's key, and counts
// the records met in seen. The second pass goes over the records and uses seen to find those
// missing, repeated or, in a unique index, surplus.
VerifyResult verify_index(const std::vector<std::pair<std::string, uint32_t>>& entries,
                          const std::vector<std::string>& keys, int key_type, int key_len,
                          bool unique, size_t max_messages) {
    Collector out{{}, max_messages};
    const size_t records = keys.empty() ? 0 : keys.size() - 1;
    std::vector<uint32_t> seen(records + 1, 0);

    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string& key = entries[i].first;
        const uint32_t rec = entries[i].second;
        const std::string where = "entry " + num(i + 1) + " (record " + num(rec) + ")";
        if (static_cast<int>(key.size()) != key_len)
            out.add(where + ": key of " + num(key.size()) + " bytes, the index declares " +
                    num(key_len));
        if (i > 0) {
            const std::string& prev = entries[i - 1].first;
            const uint32_t prev_rec = entries[i - 1].second;
            int c = key_order(key_type, prev, key);
            if (c > 0)
                out.add(where + ": key " + key_text(key_type, key) +
                        " sorts before the previous entry's key " + key_text(key_type, prev));
            else if (c == 0 && unique)
                out.add(where + ": key " + key_text(key_type, key) + " repeats record " +
                        num(prev_rec) + "'s key in a unique index");
            else if (c == 0 && rec <= prev_rec)
                out.add(where + ": equal keys out of record order (after record " +
                        num(prev_rec) + ")");
        }
        // This has to come before rec is used as a subscript of seen and keys. The entry passed
        // over still serves as the predecessor in the next entry's order check.
        if (rec == 0 || rec > records) {
            out.add(where + ": no such record (the table has " + num(records) + ")");
            continue;
        }
        ++seen[rec];
        if (key.size() != keys[rec].size() || key_order(key_type, key, keys[rec]) != 0)
            out.add("record " + num(rec) + ": the index holds key " + key_text(key_type, key) +
                    ", the record gives " + key_text(key_type, keys[rec]));
    }

    // Which records belong in the index: all of them, or in a unique index
    // the first record of each key, which names the owner of the others.
    std::vector<uint32_t> owner(records + 1);
    std::iota(owner.begin(), owner.end(), 0);
    if (unique && records > 0) {
        std::vector<uint32_t> order(records);
        std::iota(order.begin(), order.end(), 1);
        // The record numbers start in ascending order and the sort is stable, so a run of equal
        // keys begins with its lowest record.
        std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
            return key_order(key_type, keys[a], keys[b]) < 0;
        });
        // The owner is handed along a run from left to right: if records 2, 5 and 9 share a key, 5
        // takes owner 2 and 9 then takes 2 from 5.
        for (size_t i = 1; i < order.size(); ++i)
            if (key_order(key_type, keys[order[i - 1]], keys[order[i]]) == 0)
                owner[order[i]] = owner[order[i - 1]];
    }
    for (size_t rec = 1; rec <= records; ++rec) {
        if (owner[rec] == rec) {
            if (seen[rec] == 0)
                out.add("record " + num(rec) + " is missing from the index");
            else if (seen[rec] > 1)
                out.add("record " + num(rec) + " appears " + num(seen[rec]) + " times");
        } else if (seen[rec] > 0) {
            out.add("record " + num(rec) + " is in the unique index, but record " +
                    num(owner[rec]) + " has the same key first");
        }
    }
    return out.result;
}
