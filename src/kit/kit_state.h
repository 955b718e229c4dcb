// Internal state of the kit: the open tables with their fields, buffers,
// positions and locks, and the settings. Shared by the kit's source files;
// not part of the interface (kit.h).
#pragma once

#include "kit/kit.h"
#include "kit/ndx/ndx.h"
#include "platform/fileio.h"

#include <cstdint>
#include <sys/types.h>
#include <set>
#include <unordered_map>
#include <string>
#include <vector>

namespace kit {

constexpr int kMaxTables = 64;
constexpr int kMaxFieldsRef = 4096;   // a field reference is table * 4096 + field index

struct Field {
    std::string name;   // as stored (up to the first NUL), upper-cased for matching
    char type = 'C';    // upper case
    int offset = 0;     // in the record; the deletion byte is offset 0
    int width = 0;
    int decimals = 0;
};

// Position of a table: on a record, before the first, past the last, or
// nowhere yet (a fresh handle).
enum Where : int { ON_RECORD = 0, BEFORE_FIRST = 1, PAST_LAST = 3 };

// Shared mode: record pages of one version of a table (kit_record_snap.cpp).
constexpr size_t kSnapPage = 4096;
constexpr size_t kSnapBytes = size_t(16) << 20;   // record areas larger are not kept
struct RecordSnap {
    bool valid = false;
    uint32_t count = 0;
    int64_t size = 0, mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    int64_t checked_ns = 0;
    uint64_t local = 0;
    std::vector<uint32_t> where;   // by page: its slot + 1, 0 = not kept
    std::vector<char> bytes;       // the slots
    size_t used = 0;
};

struct Table {
    bool open = false;
    std::string path;        // the .DBF as opened (resolved spelling)
    std::string real;        // canonical path, for telling whether a table is open
    std::string memo_path;   // "" when the table has no usable memo file
    int fd = -1;
    int memo_fd = -1;
    bool read_only = false;  // opened without write access, or a variant the kit only reads
    bool damaged = false;    // the count promised more records than the file holds
    bool exclusive = false;  // kit_exclusive: the open lock is held for writing

    uint8_t version = 0;
    uint32_t count = 0;      // N as last read from the header
    uint32_t hl = 0;         // header length: where record 1 starts
    uint32_t rl = 0;         // record length as the header gives it
    std::vector<Field> fields;
    bool has_memo_field = false;

    // The record buffer (RL bytes and a terminating 0; at least as long as
    // the fields need) and the record as last read from or written to disk.
    std::vector<char> buf;
    std::vector<char> disk;
    long recno = 0;          // 0 = none
    Where where = BEFORE_FIRST;

    std::vector<int> indexes;   // open index references, in opening order
    int controlling = -1;       // index reference, -1 = record order
    // The entry the walk of index walk_ix stands on is record walk_rec's
    // (so a skip from that record needs no new descent); -1 = unknown.
    int walk_ix = -1;
    long walk_rec = 0;
    std::vector<KitFilter> filters;
    std::set<long> locks;       // records this handle has locked
    // Held mode: nobody else can write the table, because this handle holds
    // the whole-table lock (table_lock) or the exclusive open (exclusive).
    // The count is ours, the indexes are held in memory (written back on
    // release, flush and close), records are read through the record cache,
    // and changes take no record locks. Under the table lock, record locks
    // inside its range are only noted in `locks`, not taken (releasing one
    // would open a hole in the table lock).
    bool held = false;
    bool table_lock = false;
    // The file is known to end with the end mark right after this many
    // records (as this handle's last append left it); -1 = not known.
    long exact_n = -1;
    std::vector<char> scratch;   // the record and its end mark, for appends
    RecordSnap snap;
    std::vector<char> old_tail;  // the bytes an append writes over
};

// Records of held tables kept in memory: pages of kRecordPage bytes of the
// record area (page p starts at HL + p * kRecordPage), for all tables
// together within one bound. Writes go to the file at once and are copied
// into the pages they touch.
constexpr size_t kRecordPage = 65536;
struct CachedPage {
    int table = -1;          // -1 = free slot
    uint32_t page = 0;
    uint32_t len = 0;        // bytes of the page read so far (the tail page is short)
    bool used = false;       // touched since the clock hand last passed
    std::vector<char> bytes;
};
struct RecordCache {
    size_t bound = size_t(64) << 20;   // bytes; 0 turns the cache off
    std::vector<CachedPage> slots;
    std::unordered_map<uint64_t, uint32_t> where;   // table << 32 | page -> slot
    size_t hand = 0;
    size_t in_use = 0;   // slots holding a page
    size_t peak = 0;     // most slots in use at once
};

struct State {
    std::vector<Table> tables = std::vector<Table>(kMaxTables);
    int current = -1;
    int last_error = 0;
    KitErrorHandler handler = nullptr;   // nullptr = the default handler
    bool unique_errors = false;
    uint8_t new_codepage_id = 0x01;      // header byte 29 of the tables kit_create writes
    // Directory search of kit_file_first/next.
    std::vector<std::string> found;
    size_t found_next = 0;
    RecordCache records;
    std::vector<std::string> notices;   // kit_take_notices
    bool index_repair = true;           // kit_set_index_repair
};

State& state();

// Records the error number and shows it through the handler; returns -1.
int fail(int number, const std::string& text);
// The text for an I/O or lock failure whose errno err means that the lock
// it ran under is lost (EIO on a network mount) or that the file system
// takes no locks (ENOLCK); "" otherwise.
std::string lost_lock_text(int number, int err);
// Records the error number without showing anything (results that are not
// failures of the operation, such as "no such record").
void note(int number);

// The current table, or nullptr after reporting KIT_E_NO_TABLE for op.
Table* current_table(const char* op);
Table* table_at(int ref);          // open table of that reference or nullptr
int ref_of(const Table* t);

// --- files: header, records (kit_file.cpp) ---
// Exactly n bytes at off with pread/pwrite (interrupted calls resumed);
// false on an error or a short transfer.
using plat::read_full;
using plat::write_full;
// Opens and checks a .DBF; fills t (not yet marked open). 0, or -1 with the
// error reported.
// quiet_missing: a file that is not there (or went while waiting for its
// open lock) records KIT_E_NO_FILE without showing it.
int open_table_file(Table& t, const std::string& path, bool quiet_missing = false);
// kit_use's work, with quiet_missing as open_table_file has it.
int use_table(const char* name, bool quiet_missing);
void close_table_file(Table& t);
// Re-reads the record count from the header (bounded by what the file holds).
void refresh_count(Table& t);
// Reads record rec into out (RL bytes; out sized for the buffer). 0 or -1 reported.
int read_record(Table& t, long rec, std::vector<char>& out);
int write_record(Table& t, long rec, const char* data);
// Puts today's date into header bytes 1-3.
int touch_date(Table& t);
// Puts today's date and the count n into header bytes 1-7 (one write), the
// version byte first when it must change. 0 or -1 reported.
int write_count(Table& t, uint32_t n);
// A blank record: all spaces (deletion byte active).
void blank_record(const Table& t, std::vector<char>& out);
// The header bytes 1-3 for today.
void today_bytes(uint8_t out[3]);

// --- records in memory (kit_record_cache.cpp) ---
// n bytes at offset rel of the record area of held table t, through the
// cache (a missing page is read from the file). false on a read failure.
bool cache_read(Table& t, uint64_t rel, char* out, size_t n);
// Copies n bytes just written at offset rel of the record area into the
// cached pages they fall in.
void cache_patch(Table& t, uint64_t rel, const char* data, size_t n);
// Forgets every cached page of t.
void cache_drop(Table& t);
// Shared mode: n bytes of the record area at rel from the kept pages (read
// into them as needed); false when the caller must read the file itself.
bool snap_read(Table& t, uint64_t rel, char* out, size_t n);
void snap_drop(Table& t);
// Any write of this process to a table: every handle's pages go.
void snap_note_write();

// --- held mode (kit_table_lock.cpp) ---
// Enters held mode (the count read once, the indexes held) or leaves it
// (every index change written back, the cached records dropped, the count
// read again). -1 reported; leaving always leaves.
int enter_held(Table& t);
int leave_held(Table& t);

// --- positions (kit_position.cpp) ---
// Makes rec current, reading it (rec known to exist). 0 or -1.
int load_record(Table& t, long rec);
void set_where(Table& t, Where w);   // BEFORE_FIRST / PAST_LAST: blank buffer, recno 0

// --- memo files (kit_memo.cpp) ---
int open_memo_file(Table& t);        // 0 when opened or not needed

// --- indexes (kit_index.cpp) ---
// Checks the unique indexes of the table for the keys of rec (the new
// record's bytes); old is the record's previous bytes (nullptr for an
// append): a key that did not change is not checked. 0 free, 1 taken, -1 error reported.
int index_unique_taken(Table& t, const char* rec, const char* old, long recno);
// 0 when every open index of t can be written; otherwise -1 with
// KIT_E_READ_ONLY reported, so that no change reaches the table while one of
// its indexes would be left behind.
int index_all_writable(Table& t, const std::string& what);
// Upkeep after an append or a write; -1 when an index could not be updated
// (reported).
int index_after_append(Table& t, const char* rec, long recno);
// Before a write of rec: counts the change to come in the stamp of every
// index whose key changes, so that a crash between the record and its
// index shows. -1 reported.
int index_before_write(Table& t, const char* old, const char* rec);
// The records the index of index_last_of_field is known to hold (as of its
// last use), -1 when that cannot be told (no such index, no stamp, another
// change under way).
long index_covered(Table& t, const std::string& field);
int index_after_write(Table& t, const char* old, const char* rec, long recno);
// The record of the last entry of an open index of t whose expression is
// the field name alone (numeric): 0 when the index is empty or there is
// none, -1 on a failure (reported). index_on_field tells whether there is one.
long index_last_of_field(Table& t, const std::string& field);
bool index_on_field(Table& t, const std::string& field);
// Writes a fresh index of the table's records (appends wait meanwhile),
// stamped as holding all of them; -1 reported.
int build_index_file(Table& t, const std::string& path, const ndx::Expr& e, bool unique, bool replace);
// The check of an index just opened against its table (kit_index_verify.cpp):
// 0 current (or not to be judged now), 1 rebuilt (f opened again), -1
// reported.
int verify_open_index(Table& t, ndx::File& f, const ndx::Expr& e, const std::string& path);
// Rebuilds every open index of the table from its records; -1 reported.
int index_rebuild_all(Table& t);
void index_close_table(Table& t);
// Puts every open index of t into held mode (on) or writes them back and
// leaves it (off); write_back only writes the changes. -1 reported.
int index_hold(Table& t, bool on);
int index_write_back(Table& t);
// After a lock is taken: the next index read of the table sees every change
// made before it.
void index_refresh(Table& t);
// Walks of the controlling index: the record number now current, 0 when the
// walk left the index, -1 on a failure (reported).
long index_first(Table& t);
long index_last(Table& t);
long index_step(Table& t, int direction);   // +1 next, -1 previous, from the current record
void index_reset();

// --- locks (kit_lock.cpp) ---
// Byte-range locks of scheme A (phantom bytes far beyond the data), held by
// the open file description when the kernel has them.
constexpr int64_t kLockBase = 1000000000;          // record r at base + r, header at base
constexpr int64_t kOpenLockByte = 0x7FFFFFFF;      // shared / exclusive open
enum LockKind { LK_READ, LK_WRITE, LK_NONE };
// One non-blocking attempt: 0 taken, 1 busy, -1 error (errno set).
int lock_try(int fd, LockKind kind, int64_t start, int64_t length);
// Retries with a back-off for about ms milliseconds (0 = one attempt, <0 = until free).
int lock_wait(int fd, LockKind kind, int64_t start, int64_t length, long ms);
// -1 (reported) when the sync of written files before the release failed.
int lock_release(int fd, int64_t start, int64_t length);
// The whole-table lock's range: the header byte and every record byte.
constexpr int64_t kTableLockLength = kLockBase;
// Tells whether another open file description holds a lock on the range
// that conflicts with kind. 1 yes, 0 no, -1 error.
int lock_held_elsewhere(int fd, LockKind kind, int64_t start, int64_t length);
constexpr long kHeaderLockMs = 10000;   // appends wait this long for the header lock
constexpr long kRecordLockMs = 300;     // writes wait this long for a record lock they take themselves

// --- numbers (kit_number.cpp) ---
// Formats value into width characters for a field (right-aligned); false
// when it does not fit (nothing is written then).
bool format_number(double value, int width, int decimals, std::string& out);

// The path of a table name (".DBF" added when there is no extension).
std::string table_path(const char* name);
// The memo file beside a table: same directory and base name, ".DBT" in
// the case of the table's own extension, found in any case.
std::string memo_name(const std::string& dbf_path);
// Whether another handle has the table at path open (its shared-open
// lock): 1 yes, 0 no (or no file), -1 when it cannot be told.
int open_lock_held(const std::string& path);

}  // namespace kit
