// The help index: records by message number, and the locks shared with
// other programs (per-message record locks and the update lock).
#include "help/help_files.h"

#include "platform/files.h"
#include "platform/locks.h"
#include "platform/openfile.h"
#include "records/recfile.h"

#include <chrono>
#include <thread>

namespace {

constexpr int REC = 6;
// The update lock: one byte far past any record (65,535 messages of 6
// bytes end below 400 KB).
constexpr int64_t UPDATE_BYTE = int64_t(1) << 30;
// A lock held by another program is asked for again for a moment before
// the user is asked.
constexpr int LOCK_TRIES = 10;
constexpr auto LOCK_PAUSE = std::chrono::milliseconds(30);

void decode(const unsigned char* b, IndexRec& r) {
    r.offset = int32_t(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
    r.length = uint16_t(b[4] | b[5] << 8);
}

void encode(const IndexRec& r, unsigned char* b) {
    const uint32_t o = uint32_t(r.offset);
    b[0] = uint8_t(o);
    b[1] = uint8_t(o >> 8);
    b[2] = uint8_t(o >> 16);
    b[3] = uint8_t(o >> 24);
    b[4] = uint8_t(r.length);
    b[5] = uint8_t(r.length >> 8);
}

}  // namespace

bool help_exists(int n) {
    const HelpState& s = help_files_state();
    if (s.index < 0 || n < 0) return false;
    return (long(n) + 1) * REC <= sizef(s.index);
}

int help_highest() {
    const HelpState& s = help_files_state();
    if (s.index < 0) return -1;
    return int(sizef(s.index) / REC) - 1;
}

int read_index(int n) {
    HelpState& s = help_files_state();
    if (!help_exists(n)) return 0;
    unsigned char b[REC];
    get_rec(s.index, n, b);
    decode(b, s.rec);
    return 1;
}

int write_index(int n) {
    HelpState& s = help_files_state();
    if (s.index < 0 || s.read_only || n < 0) return 0;
    unsigned char b[REC];
    encode(s.rec, b);
    put_rec(s.index, n, b);
    return 1;
}

// Record i of any 6-byte record file (the line index, the work index).
int put_index_rec(int handle, long i, const IndexRec& r) {
    unsigned char b[REC];
    encode(r, b);
    return put_rec(handle, i, b);
}

IndexRec get_index_rec(int handle, long i) {
    unsigned char b[REC];
    get_rec(handle, i, b);
    IndexRec r;
    decode(b, r);
    return r;
}

int lock_index_file(int n, int type) {
    HelpState& s = help_files_state();
    if (!help_exists(n)) return 0;
    if (type == 0) {
        lockr(s.index, n, 0);
        return 1;
    }
    if (type == 2 && s.read_only) return 0;
    for (int i = 0; i < LOCK_TRIES; ++i) {
        if (lockr(s.index, n, type) == 0) return 1;
        std::this_thread::sleep_for(LOCK_PAUSE);
    }
    return 0;
}

int help_update_begin() {
    HelpState& s = help_files_state();
    if (s.index < 0 || s.read_only) return 0;
    if (s.update_depth > 0) {
        ++s.update_depth;
        return 1;
    }
    for (int i = 0; i < 4 * LOCK_TRIES; ++i) {
        if (plat::range_lock(s.index, plat::RANGE_WRITE, UPDATE_BYTE, 1) == 0) {
            const std::string idx = help_name(s.base, ".ndx"), txt = help_name(s.base, ".hlp");
            if (plat::same_file(s.index, idx) && plat::same_file(plat::stream_fd(s.text), txt)) {
                s.update_depth = 1;
                return 1;
            }
            // Replaced by another program's compaction: work on the new
            // files, keeping the message's write lock.
            const bool had_msg = s.msg > 0 && help_exists(s.msg);
            plat::range_lock(s.index, plat::RANGE_UNLOCK, UPDATE_BYTE, 1);
            closef(s.index);
            std::fclose(s.text);
            s.text = htext_open(txt, "r+b");
            s.index = s.text ? openf(idx.c_str(), 4, REC, nullptr) : -1;
            if (!s.text || s.index < 0) return 0;
            if (had_msg && !lock_index_file(s.msg, 2)) return 0;
            continue;
        }
        std::this_thread::sleep_for(LOCK_PAUSE);
    }
    return 0;
}

void help_update_end() {
    HelpState& s = help_files_state();
    if (s.update_depth == 0) return;
    if (--s.update_depth == 0 && s.index >= 0) plat::range_lock(s.index, plat::RANGE_UNLOCK, UPDATE_BYTE, 1);
}

void help_touch_index() {
    HelpState& s = help_files_state();
    const IndexRec keep = s.rec;
    if (read_index(0)) write_index(0);
    s.rec = keep;
}
