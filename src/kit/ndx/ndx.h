// .NDX index files of the kit: key expressions evaluated on a record, and the
// B-tree of one index file (create/rebuild, open, seek, walk, insert, delete),
// shared safely between processes through the index lock byte. Knows nothing
// of tables: the table side hands over records and record numbers.
//
// Sharing: every operation that reads the tree takes a read lock on the
// index's lock byte for its own length, every change takes the write lock,
// and the root is re-read from the header each time. No lock is ever held
// when a function returns. A walk remembers the (key, record) pair it stands
// on, so next/prev stay correct while other processes insert, split and
// delete between the calls.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

struct stat;

namespace ndx {

// A field of the table, as the expression compiler sees it.
struct FieldInfo {
    std::string name;   // upper case (matched without regard to case)
    char type;          // C N F D L M
    int offset;         // in the record, the deletion byte being offset 0
    int width;
    int decimals;
};

// One step of a compiled key expression (a small stack program; see expr.cpp).
struct Op {
    enum Code : uint8_t { Field, Literal, Concat, Upper, Substr, Str, Dtos } code = Field;
    char type = 'C';    // Field: the field's type (C, N or D)
    int a = 0;          // Field: offset; Substr: start (0-based); Str: width
    int b = 0;          // Field: width; Substr: length; Str: decimals
    std::string text;   // Literal: the characters
};

// A compiled key expression: field names, "+" joining character values,
// character literals in quotes, UPPER(), SUBSTR(c,start[,len]),
// STR(n[,w[,d]]), DTOS(d). Names in any case. Plain values; copyable.
struct Expr {
    std::string text;   // the expression as given
    int key_type = 0;   // 0 character, 1 numeric or date (8-byte double)
    int key_len = 0;    // K: bytes of a key (8 for type 1)
    char result = 'C';  // what the expression yields: C, N or D
    // A date expression whose index holds "YYYYMMDD" character keys (written
    // by some other tools); set by fit().
    bool date_as_text = false;
    std::vector<Op> code;   // the compiled form, run by eval()
};

// Compiles the text against the fields; false (with a message in err) when
// it names an unknown field, a wrong type, or is malformed. Character keys
// may be 1 to 100 bytes long; the text at most 100 characters.
bool compile(const std::string& text, const std::vector<FieldInfo>& fields, Expr& out, std::string& err);
// The key of the record (RL bytes): K bytes; a character key padded with
// blanks, a numeric/date key as the 8 bytes of a little-endian double
// (a date as its Julian day number, 1970-01-01 = 2440588; an empty or
// invalid date 0; an empty or unreadable number 0; -0 stored as +0).
std::string eval(const Expr& e, const char* record);
// The key a seek text or number stands for, in the index's key form.
// Character: the text as given, cut to K, not padded (partial seek).
// Numeric: the text read as a number; date: the text read as "YYYYMMDD".
std::string key_of_text(const Expr& e, const std::string& text);
std::string key_of_number(double value);
// Julian day number of a "YYYYMMDD" text; 0 when empty or not a valid date.
long julian_day(const char* yyyymmdd);

// Compares two keys of the index's type: character keys as unsigned bytes
// over the length of a (a partial key compares as a prefix; a shorter b
// counts as blank padded), numeric keys as numbers. <0, 0, >0.
int compare(int key_type, const std::string& a, const std::string& b);

// Settings and state of the module (one struct; tests reset it).
struct Settings {
    // Index locks are tried without blocking; a busy lock is retried this
    // many times with a back-off growing from wait_first_us to wait_max_us
    // (about four seconds in all by default), then NDX_E_LOCKED.
    int lock_attempts = 200;
    int wait_first_us = 1000;
    int wait_max_us = 20000;
    // The lock byte of every index file.
    int64_t lock_offset = 1000000000;
    // Blocks that the files in held mode (see hold) keep in memory, all of
    // them together: 131072 blocks of 512 bytes are 64 MB.
    size_t cache_blocks = 131072;
    // Blocks a file let go of keeps for its next hold: at let_go its cache
    // forgets clean blocks not used lately (the clock) down to this many
    // (4096 blocks are 2 MB). The blocks kept by all such files count
    // against cache_blocks as well: past it, a file forgets them all.
    size_t kept_blocks = 4096;
    // Interior blocks, and leaves, each file keeps between sessions in
    // shared mode (4096 blocks are 2 MB); past that, a session starts a
    // fresh set.
    size_t interior_blocks = 4096;
    // Shared mode: for this long after validating its kept blocks under
    // the read lock, a reader uses them without locking again (nanoseconds
    // of the monotonic clock; 0 validates at every call).
    int64_t snapshot_ns = 5000000;
    // The monotonic clock, in nanoseconds; null is CLOCK_MONOTONIC (tests
    // put a clock of their own here).
    int64_t (*clock_ns)() = nullptr;
};
Settings& settings();
void settings_reset();
// The time of settings().clock_ns (CLOCK_MONOTONIC when it is null).
int64_t now_ns();
// The whole module as at the start: settings, the cache's use and the
// buffers calls reuse (every file closed first).
void reset();

// One open index file. The fields up to `unique` describe the file (from its
// header); the rest is the walk position, private to the walk functions.
// Movable, not copyable. Not to be used across fork(): a child process opens
// the file again (the lock belongs to the open file, which a child would
// share with its parent).
// A file as fstat shows it: which file it is (device and inode), and its
// size and times, which every write moves, a writer's that keeps no change
// count too.
struct FileSeen {
    uint64_t dev = 0, ino = 0;
    int64_t size = 0;
    int64_t mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator==(const FileSeen&) const = default;
};
FileSeen file_seen(const struct stat& st);

struct File {
    int fd = -1;
    bool read_only = false;     // opened without write access: no changes
    std::string path;
    std::string expr_text;
    int key_type = 0;
    int key_len = 0;
    int group_len = 0;          // G: stride of the entries in a node
    int max_keys = 0;           // M: keys a node holds at most
    bool unique = false;

    // The kit's stamp from the header (stamp.cpp): records 1 to `records`
    // are in the index, `busy` changes were begun and not finished; as last
    // read (shared mode) or kept (held mode). marked: in held mode this
    // handle has counted one change in busy on the file, taken back when
    // its changes are written back; stamp_dirty: records moved on in held
    // mode, to be written then.
    struct Stamp {
        bool present = false;
        uint32_t records = 0;
        uint32_t busy = 0;
    };
    Stamp stamp;
    bool marked = false;
    bool stamp_dirty = false;

    // Walk position. where: 0 on the entry (cur_key, cur_rec), which another
    // process may have removed meanwhile; 1 before the first entry; 2 between
    // entries, just before the place of (cur_key, cur_rec); 3 past the last.
    int where = 1;
    std::string cur_key;
    uint32_t cur_rec = 0;
    // The path from the root to the current entry as last read: block
    // number, index in the node, and the block's bytes, used to tell cheaply
    // whether the tree changed since (then the pair is looked up again).
    struct Step { uint32_t block; int entry; std::string bytes; };
    std::vector<Step> path_stack;
    uint32_t root = 0;
    // Held mode: blocks changed through this handle (and holds and
    // releases), counted; a saved path with the count of now is known to
    // read as it did without comparing its bytes.
    uint64_t edits = 0;
    uint64_t path_edits = ~uint64_t{0};

    // Held mode (see hold): the header's root and block count and the
    // blocks read or written, kept in memory; dirty ones go to the file on
    // write_back. Off in shared mode. Blocks live in slots that never move
    // (a deque, their bytes in large chunks), so a cursor may point into
    // them for a session; a clock over the slots picks the clean block to
    // forget when the cache is full.
    struct Held {
        struct Slot {
            uint32_t block = 0;
            uint32_t stamp = 0;     // the session that last used it: not to be forgotten in it
            bool used = false;
            bool dirty = false;
            bool ref = false;       // used since the clock hand last passed
            bool checked = false;   // load checked the node's bytes
            unsigned char* bytes = nullptr;   // 512 bytes in one of the chunks
        };
        // The blocks' bytes, in chunks of 4096 blocks (2 MB, so that the
        // system can back them with large pages).
        struct ChunkFree {
            void operator()(unsigned char* p) const;
        };
        bool on = false;
        bool head_dirty = false;
        uint32_t changes = 0;              // changes made since the last write back
        uint32_t root = 0;
        uint32_t count = 0;
        uint32_t stamp = 0;                // the current session
        std::deque<Slot> slots;
        std::vector<std::unique_ptr<unsigned char, ChunkFree>> chunks;
        std::vector<uint32_t> spare;       // slots not in use
        std::vector<uint32_t> where;       // by block number: its slot's number + 1, 0 = not cached
        std::vector<uint32_t> dirty;       // the dirty blocks, in no order
        size_t cached = 0;                 // slots in use
        size_t hand = 0;                   // the clock hand
        // The header on the file as this handle last read or wrote it in
        // held mode (nobody else writes meanwhile).
        uint32_t disk_count = 0;
        uint32_t disk_change = 0;
        // After let_go the blocks stay, as the version of the file they
        // were written back as: the header's root, block count and change
        // count, and the file as fstat showed it then. The next hold uses
        // them when the file is still that version, and forgets them when
        // it is not.
        struct Version {
            bool known = false;
            FileSeen file;
            uint32_t root = 0, count = 0, change = 0;
        };
        Version kept;
    };
    Held held;
    // Shared mode: blocks of one version of the file, read under its lock
    // in earlier sessions. The version is the header's root, block count
    // and change count (bytes 8-11, which every change of the kit adds 1
    // to) and the file as fstat shows it (device, inode, size, modification
    // and change times, which also move for writers that keep no count).
    // Validated under the read lock, the blocks serve reads without a lock
    // for settings().snapshot_ns; a change made in this process (through
    // any handle) makes every handle validate again.
    struct Interior {
        bool valid = false;
        // After one's own change the file times are not known (no fstat
        // then): the next validation takes them when the header is the
        // one the change left.
        bool times_known = false;
        FileSeen file;
        uint32_t root = 0, count = 0, change = 0;
        int64_t checked_ns = 0;    // when last validated (monotonic)
        uint64_t local = 0;        // this process's change tally then
        // Forgetting them all is one step: a new generation (the leaves,
        // which fill their slots first in a long walk, have a generation
        // of their own and may be forgotten alone). The slots are reused,
        // not freed; interior blocks and leaves have a bound each.
        uint32_t generation = 1;
        uint32_t leaf_generation = 1;
        struct Mark {
            uint32_t generation = 0;
            uint32_t slot = 0;
            bool leaf = false;
        };
        std::vector<Mark> where;                            // by block number
        std::deque<std::array<unsigned char, 512>> slots;   // interior blocks; never move while kept
        std::deque<std::array<unsigned char, 512>> leaf_slots;
        size_t used = 0;                                    // slots holding an interior block now
        size_t leaf_used = 0;
    };
    Interior interior;
    std::string io;       // the block buffer of every call, kept to spare an allocation per step
    std::string key_io;   // the full key of a change, likewise

    File() = default;
    ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    File(File&& o) noexcept;
    File& operator=(File&& o) noexcept;
};

// Result codes: 0 success, negative failure (the caller turns them into kit
// error numbers). Every function leaves the index unlocked on return.
constexpr int NDX_E_IO = -1;        // a read or write failed (errno kept)
constexpr int NDX_E_CORRUPT = -2;   // not an index file, or a damaged tree
constexpr int NDX_E_LOCKED = -3;    // the index lock stayed busy
constexpr int NDX_E_ARG = -4;       // a key of the wrong length, record 0, no file
constexpr int NDX_E_READ_ONLY = -5; // a change asked of a file opened read-only
constexpr int NDX_E_EXISTS = -6;    // create without replace: the file exists

// Writes a fresh index file holding the given (key, record number) pairs
// (any order; they are sorted, duplicates by record number; a unique index
// keeps only the lowest record of each key). Keys shorter than K are blank
// padded (character); a numeric key must be 8 bytes. The file is written
// beside path and renamed over an existing one only when complete, so a
// failure leaves the old index whole; processes that have the old file
// open move to the new one at their next operation. Without replace an
// existing file is left alone and NDX_E_EXISTS returned (of several
// creators exactly one wins).
int create(const std::string& path, const Expr& e, bool unique,
           std::vector<std::pair<std::string, uint32_t>> entries, bool replace = true);
// Opens an existing index (read-write, or read-only when that is all the
// file allows) and reads its header. NDX_E_CORRUPT for a header that is not
// a consistent index header.
int open(File& f, const std::string& path);
void close(File& f);
// Checks that a compiled expression builds the keys the open file holds
// (key type and length). A date expression on a file of 8-byte character
// keys is switched to "YYYYMMDD" keys. false with a message otherwise.
bool fit(Expr& e, const File& f, std::string& err);

// Positioning. Each returns the record number of the entry now current, 0
// when the walk left the index (before the first or past the last entry),
// or a negative code. found is set by seek: true when the entry's key equals
// the target over the target's length. A seek past the last key leaves the
// walk past the end (prev then gives the last entry); next before the first
// entry (also after open) gives the first entry.
long seek(File& f, const std::string& key, bool& found);
long first(File& f);
long last(File& f);
long next(File& f);
long prev(File& f);
// Moves onto the exact (key, record) entry, so that next/prev continue from
// there; 0 when it is absent (next/prev then continue from where it would be).
long locate(File& f, const std::string& key, uint32_t rec);

// Maintenance, each under the index's write lock. insert refuses a key that a
// unique index already holds for another record with 1 (nothing changed);
// inserting a pair that is already there changes nothing and gives 0.
// remove gives 1 when the pair is not in the index. has_key tells first.
int insert(File& f, const std::string& key, uint32_t rec);
int remove(File& f, const std::string& key, uint32_t rec);
// A record's key changed from was to now: remove and insert in one session,
// and the change_begin made before taken back (change_end) with the same
// header write, after the blocks. Gives what insert gives.
int change_key(File& f, const std::string& was, const std::string& now, uint32_t rec);
int has_key(File& f, const std::string& key);   // 1 held, 0 not, negative error
// Shared mode: the next reading call validates under the lock (as last()
// and has_key() always do), so that it sees every change made before now;
// for a caller that has just taken a lock.
void refresh(File& f);

// Held mode, for a caller that holds a lock which keeps every other writer
// of the index out (the exclusive open or the whole-table lock of its
// table): no index lock is taken and no header re-read per call, blocks are
// kept in memory and changed ones written back in batches, in the order a
// change cut short loses no entry (new blocks, then the header, then the
// changed ones). write_back puts every change on the file under the index's
// write lock (so that readers elsewhere never see half of a batch); let_go
// writes back and leaves held mode. The cache is bounded by
// settings().cache_blocks: at it, the file being used forgets clean blocks
// not used lately (a clock), writing back first when only dirty ones are
// left; a session never forgets the blocks it is using. A file closed while held writes back first.
// Some blocks outlive let_go (see settings().kept_blocks): the next hold,
// which validates the file under its lock, uses them again when the
// header (root, block count, change count) and the file times are still
// those let_go left, so a caller that takes and releases its lock again and
// again reads each block once.
int hold(File& f);
int write_back(File& f);
int let_go(File& f);
// Blocks cached now by every held file, and the most there ever were;
// and the blocks kept by files let go of (see Settings::kept_blocks).
struct CacheUse {
    size_t blocks = 0;
    size_t peak = 0;
    size_t kept = 0;
};
CacheUse& cache_use();

// The stamp (see stamp.cpp). stamp_read reads it again from the file;
// stamp_certify writes one that says records 1 to `records` are in the
// index and no change is under way (after a build, or a walk that found
// the index whole). change_begin counts a change to come in busy (before
// the table's record changes, so that a crash in between shows); in held
// mode once until the changes are written back, which takes it back;
// change_end takes it back in shared mode. An insert of record
// `records` + 1 moves records on by itself. covered: the records the index
// is known to hold, -1 when there is no stamp or another's change is under
// way.
int stamp_read(File& f);
int stamp_certify(File& f, uint32_t records);
int change_begin(File& f);
int change_end(File& f);
long covered(const File& f);

// The whole index in key order, for checks.
int entries(File& f, std::vector<std::pair<std::string, uint32_t>>& out);
// Checks the structure of the file under its read lock: header against the
// file size, every node's count within M, leaves at one depth, separators
// bounding their subtrees, keys in (key, record) order, every block used
// once. 0 when sound, NDX_E_CORRUPT with a description in problem.
int check(File& f, std::string& problem);

}  // namespace ndx
