// The comparison at the heart of dbfkit check: the entries an index file
// holds against the keys the table's records give, without trusting the
// index code's own ordering.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct VerifyResult {
    size_t problems = 0;                 // all problems found
    std::vector<std::string> messages;   // the first of them, described
};

// entries: the index in its own order; keys[r]: the key the expression gives
// for record r (keys[0] unused). A non-unique index must hold every record
// exactly once; a unique one exactly the first record of each key. Keys must
// ascend (equal keys by record number) and match their records.
VerifyResult verify_index(const std::vector<std::pair<std::string, uint32_t>>& entries,
                          const std::vector<std::string>& keys, int key_type, int key_len,
                          bool unique, size_t max_messages);

// Ordering of keys: character keys as unsigned bytes, numeric keys (8-byte
// little-endian doubles) as numbers, -0 equal to +0. <0, 0, >0.
int key_order(int key_type, const std::string& a, const std::string& b);
// A key as text for messages: character keys quoted, numeric keys as numbers.
std::string key_text(int key_type, const std::string& key);
