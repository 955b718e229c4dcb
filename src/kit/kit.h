// Our dBASE-file kit: dBASE III PLUS tables (.DBF), indexes (.NDX) and memo
// files (.DBT), with one current table and one controlling index per table.
//
// References are small integers from 0 naming open tables, indexes and
// fields. Record numbers are 32-bit, from 1. Every failing operation reports
// through the error handler (by default a line on standard error; the screen
// layers install a window), records its error number (kit_error) and
// returns a negative value. Results that are answers rather than failures
// (a record lock held by another: -2; kit_delete of a missing record: 1; a
// seek that finds nothing; the end of a directory search) record their
// number, if any, without calling the handler.
//
// Sharing: tables are opened shared (several handles and processes at once)
// and read with pread/pwrite; appends take the header lock, writes and
// deletions hold the record lock for their length when the caller does not
// hold it already. Locks are fcntl byte-range locks at phantom offsets
// (record r at 1,000,000,000 + r, the header at 1,000,000,000), held per
// handle. Opening a table never writes to it. Tables of other dBASE
// variants (dBASE IV, FoxPro, level 7), tables whose count promises more
// records than the file holds, and tables whose memo file is missing open
// read-only (KIT_E_READ_ONLY on changes); files that are not tables at all
// fail with KIT_E_CORRUPT.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Error numbers recorded by the kit (kit_error). The adaptor of the file set
// maps some of them to its own codes; the others are shown as they are.
enum KitError : int {
    KIT_OK = 0,
    KIT_E_NO_TABLE = 120,      // table not open (no such reference, no current table)
    KIT_E_NO_INDEX = 130,      // index not open (no such reference, no controlling index)
    KIT_E_OPEN = 200,          // open failed (no access, not a regular file, in use)
    KIT_E_NO_FILE = 240,       // file not found (table or index)
    KIT_E_MISSING = 320,       // read or create failed on a missing file (memo file, directory)
    KIT_E_NO_KEY = 330,        // key not found
    KIT_E_RECNO = 380,         // record number out of range
    KIT_E_LOCKED = 400,        // record locked by another process or handle
    KIT_E_NOT_LOCKED = 450,    // record not locked
    KIT_E_READ = 500,          // read error or short read
    KIT_E_WRITE = 510,         // write error
    KIT_E_CORRUPT = 520,       // not a dBASE table, or a damaged header/index
    KIT_E_EXISTS = 530,        // create with safety on: the file exists
    KIT_E_IS_OPEN = 540,       // create with safety on: the table is open
    KIT_E_STRUCTURE = 550,     // invalid field list (type, width, decimals, names)
    KIT_E_EXPR = 560,          // invalid index expression
    KIT_E_FIELD = 570,         // no such field / wrong field type for the call
    KIT_E_UNIQUE = 580,        // key already held by a unique index
    KIT_E_TOO_MANY = 590,      // too many open tables / indexes
    KIT_E_READ_ONLY = 600,     // the table was opened read-only
    KIT_E_IN_USE = 610,        // an exclusive operation while others use the table
    KIT_E_MEMO = 620,          // memo read or write failure
    KIT_E_NO_MEMORY = 630,
    KIT_E_NO_NUMBER = 640,     // kit_append_serial: the next number does not fit the field
};

// One field of kit_create: the 18-byte form (name 11 bytes zero padded,
// type letter, width, decimals).
struct KitFieldDef {
    char name[11];
    char type;
    int16_t width;
    int16_t decimals;
};

// A field definition from its parts; the name is cut to ten characters.
inline KitFieldDef kit_field_def(const char* name, char type, int width, int decimals = 0) {
    KitFieldDef d{};
    for (size_t i = 0; i + 1 < sizeof d.name && name[i]; ++i) d.name[i] = name[i];
    d.type = type;
    d.width = static_cast<int16_t>(width);
    d.decimals = static_cast<int16_t>(decimals);
    return d;
}

// --- error reporting -------------------------------------------------------
int kit_error();                       // last error number (0 = none)
const char* kit_error_text(int number);
// The handler shows a kit error to the user (a window once the screen layer is
// up; a line on standard error before). It is called with the error number
// and a short text naming the operation and file. The default handler,
// used before any screen exists, writes one line on standard error,
// "dBASE kit error %d: %s", and waits for a key (a terminal key, or one
// character of a standard input that is not a terminal; its end never
// blocks).
using KitErrorHandler = void (*)(int number, const char* text);
void kit_set_error_handler(KitErrorHandler handler);   // nullptr restores the default
// The handler installed (nullptr = the default), so that a caller can put
// its own in place for a while and restore the one it found.
KitErrorHandler kit_error_handler();
// Settings. Unique errors (off by default): appending or writing a record
// whose key a unique index already holds (also for a deleted record) fails
// with -3 (KIT_E_UNIQUE), every unique index being checked before anything
// is written, instead of leaving the record out of that index (dBASE's own
// behaviour, used while the setting is off).
void kit_set_unique_errors(bool on);
bool kit_unique_errors();
// What the kit repaired by itself, as lines for the user, oldest first;
// taking them empties the list. An index found behind its table when it
// is opened (a process killed in a change: records missing from it, a key
// change half done, the old index of a packed or emptied table) is rebuilt
// then, when no other handle has the table open. The index header's stamp
// tells this cheaply; an index without one is walked against the records
// once and stamped when it holds them all.
std::vector<std::string> kit_take_notices();
// Whether indexes are checked (and repaired) as they are opened: on by
// default; off, an index is used as it is found.
void kit_set_index_repair(bool on);
// Resets every table, index and setting (for tests and for a fresh start).
void kit_reset();

// --- tables ------------------------------------------------------------------
int kit_use(const char* name);         // ".DBF" added; selects it if already open; reference or -1
int kit_ref(const char* name);         // reference of an open table, -1 when not open
// Previous current reference (ref itself when there was none); -1 only asks
// (the current reference, -1 without one); -1 also on failure.
int kit_select(int ref);
int kit_close(int ref);
int kit_close_all();
// Creates the table (".DBF" added) with the fields given, opens it and makes
// it current; returns its reference. dBASE III limits apply: names are
// upper-cased and cut at the first character that is not a letter, digit or
// "_" (at most 10); type letters other than D L N M F become C; L is 1 wide,
// D 8, M 10 (a .DBT is created); N and F at most 19 wide, decimals at most 15
// and reduced to leave room for a digit and the point; C 1 to 254. A list
// that would make an invalid file is refused with KIT_E_STRUCTURE: no fields,
// more than 128, a name empty after cutting, not starting with a letter or
// duplicated, a zero width, a record over 4000 bytes. Safety on: fails when
// the table is open (KIT_E_IS_OPEN) or the file or its .DBT exists
// (KIT_E_EXISTS). The files are written in full beside their names first.
// Safety on: they take their names only while the names are free, so of
// several processes creating the table at once exactly one succeeds and
// the others fail with KIT_E_EXISTS. Safety off: our own open handle of the
// table is closed and the files are replaced in one step each, unless
// another handle or process has the table open (KIT_E_IN_USE). An existing
// file found in another case keeps its spelling.
int kit_create(const char* name, int count, const KitFieldDef* fields, int safety);
// What keeps a field list from making a table (kit_check_fields).
enum KitFieldProblem : int {
    KIT_FIELDS_OK = 0,
    KIT_FIELDS_NONE,        // no fields
    KIT_FIELDS_TOO_MANY,    // more than 128
    KIT_FIELDS_NO_NAME,     // a name empty after cutting
    KIT_FIELDS_NAME_START,  // a name that does not start with a letter
    KIT_FIELDS_DUPLICATE,   // a name used twice (after cutting)
    KIT_FIELDS_NO_WIDTH,    // a C, N or F field whose width is not positive
    KIT_FIELDS_RECORD,      // a record over 4000 bytes
};
// A field list checked and brought within the limits kit_create applies.
struct KitFieldList {
    std::vector<KitFieldDef> fields;   // as the table gets them (names upper case, zero padded)
    // Positions (from 0) of the fields whose name (beyond its case), type,
    // width or decimals the limits changed.
    std::vector<int> changed;
    KitFieldProblem problem = KIT_FIELDS_OK;
    int field = 0;          // the field the problem is about, from 1; 0 for the whole list
    std::string name;       // that field's name after cutting
};
// The rules of table creation in one place: kit_create uses it, and so
// does everyone who must know beforehand what kit_create would make.
KitFieldList kit_check_fields(int count, const KitFieldDef* fields);
// The problem as a short English phrase ("field 3: duplicate name QTY"); "" when none.
std::string kit_fields_problem_text(const KitFieldList& list);
// A field as "NAME C(20)", "QTY N(8,2)" (the name as given, trimmed).
std::string kit_field_text(const KitFieldDef& field);
// Opens the table, creating it as kit_create with safety on does when it
// does not exist; a table another process creates meanwhile is opened
// (no error shown for it). The reference, or -1.
int kit_use_or_create(const char* name, int count, const KitFieldDef* fields);
// Exclusive use of the current table: on, it fails with KIT_E_IN_USE (and
// changes nothing) while any other handle or process has the table open,
// and afterwards keeps every other open of it waiting (kit_use gives up
// after a few seconds with KIT_E_IN_USE); off returns to shared use.
// Closing the table ends it too. Operations that delete or replace a
// table's files are safe for others only under it. While it is on, the
// kit works as under kit_lock_table (count, index blocks and records in
// memory, no record locks needed); ending it, kit_flush and kit_close put
// every change on disk.
// -2 (KIT_E_IN_USE recorded, not shown) while another has it open.
int kit_exclusive(int on);
// Deletes a table that is not open here: its .DBF, its .DBT and the files
// named in also (a list ended by nullptr, such as its indexes; missing ones
// are fine), all while holding the table's exclusive open, so that nobody
// has the table open meanwhile. -2 (KIT_E_IN_USE recorded, not shown) and
// nothing deleted while another handle or process has the table open.
int kit_drop(const char* name, const char* const* also);
int kit_record_length();               // of the current table, -1 without one
// The code-page byte (header offset 29) of the current table, as the file
// holds it now; -1 without a table (reported) or when it cannot be read.
int kit_codepage_id();
// The code-page byte of the tables kit_create makes from now on (0x01, code
// page 437, until set; kit_reset sets it back).
void kit_set_new_codepage_id(int id);
// Whether another handle (of any process, this one included) has the table
// open: 1 yes, 0 no (also when the file is missing), -1 error. Nothing is
// reported.
int kit_in_use(const char* name);
// Whether the current table is open through this handle only: 1 alone,
// 0 others have it open too, -1 no current table (reported) or an error.
int kit_alone();

// --- position: 0 positioned, 1 before the first, 3 past the last (buffer blank)
// The order is the controlling index's, else record numbers. Before the
// first and past the last record recno is 0 and the buffer blank; a skip
// forward from before the first lands on the first record, a skip back from
// past the last on the last one. A fresh table handle stands on record 1.
long kit_reccount();                   // records in the current table (deleted included); re-read
long kit_recno();                      // current record, 0 = none
int kit_go(long rec);                  // 0, or -1 (KIT_E_RECNO) and the position kept
int kit_top();                         // 0, 3 on an empty table
int kit_bottom();
int kit_skip(long n);                  // n = 0 reads the current record again
int kit_eof();                         // 1 past the last record, else 0
// Seek in the controlling index: 0 found, 2 on the next greater key, 3 past
// the end. A character key compares over the length of the text given.
int kit_seek(const char* text);
int kit_seek_num(double value);

// --- records -----------------------------------------------------------------
char* kit_record_buffer();             // current record; byte 0 is '*' when deleted
int kit_blank();                       // the buffer becomes a blank, active record (position kept)
// Appends the buffer; it becomes the current record; -3 = unique. A failed
// append leaves the file as it was (no bytes past the count).
int kit_append();
// Appends the buffer with the numeric field fref set to one more than the
// highest value the table holds (1 for an empty table), worked out under
// the append lock, so that processes appending at once never take the same
// number. The highest value is the last key of an open index whose
// expression is that field alone, else the result of reading every record.
// A number that does not fit the field fails with KIT_E_NO_NUMBER and
// appends nothing. 0, -3 (unique) or -1.
int kit_append_serial(long fref);
// Writes the buffer to rec, which becomes the current record; -3 = key in a
// unique index, -2 = rec locked by another.
int kit_write(long rec);
int kit_delete(long rec);              // marks rec deleted; 1 = no such record; -2 = locked by another
int kit_recall(long rec);              // clears the deletion mark; results as kit_delete
// Drops deleted records into a fresh file renamed over the old one (never
// half-packed), truncated to its exact length; memo pointers are kept; the
// open indexes are rebuilt; the table stands on its first record after.
// Needs the table to itself: KIT_E_IN_USE while another handle has it open.
int kit_pack();
// The same, leaving out as well the records whose numbers drop holds, so
// that they go with the one step that publishes the packed table.
int kit_pack_except(std::vector<long> drop);
// Empties the table (every record goes, the file is cut to its header) and
// rebuilds its open indexes empty. Needs the table to itself, as kit_pack.
int kit_zap();
int kit_flush(int ref);                // -1 = all tables
// Record locks. wait: 0 one attempt, above 0 retried for about that many
// seconds, below 0 until free. -2 = locked by another (not shown). The
// header count is re-read after a lock is taken.
int kit_lock(long rec, int wait);
int kit_unlock(long rec);              // -1 = all records of the current table
// The whole-table lock of the current table: one lock over the header and
// every record, so that no other handle or process can append, write or
// lock a record until it is released (theirs wait or get -2); readers go on.
// wait as kit_lock; 0 taken (or held already), -2 held by another. While it
// is held the kit works faster: the count, the open indexes' blocks and
// header are kept in memory, no per-step index locks are taken, and index
// changes are written back on kit_unlock_table, kit_flush and kit_close
// (also at a normal exit). Records this handle locks meanwhile stay locked
// after the release. A process killed while holding it may leave its
// indexes behind its appends (every returned append is in the table; the
// check names the indexes to rebuild).
int kit_lock_table(int wait);
int kit_unlock_table();                // 0, also when the lock was not held
int kit_table_locked();                // 1 held by this handle, 0 not, -1 no table
// Under the table lock or the exclusive open, records are read through a
// cache of 64 KB pages of the record area, for all tables together within
// this bound in bytes (64 MB by default; below one page turns it off).
// Changes go to the file at once and into the cache. The peak is the most
// bytes the cache has held since the kit was reset.
void kit_set_record_cache(long bytes);
long kit_record_cache_peak();
// Filters of the current table: a filter returning above 0 skips the record
// in the buffer. They apply to kit_top_filtered and kit_skip.
using KitFilter = int (*)();
int kit_add_filter(KitFilter f);
int kit_clear_filters();
int kit_top_filtered();

// --- fields, by reference (-1 = none) -----------------------------------------
// A reference names the table and the field (table reference * 4096 + field
// index from 0), so it stays valid whatever table is current; values are
// those of that table's record buffer.
long kit_field_ref(const char* name);  // field of the current table, by name (any case)
long kit_field_at(int number);         // field of the current table, from 1
int kit_field_count();
std::string kit_field_name(long fref);
char kit_field_type(long fref);
int kit_field_width(long fref);
int kit_field_decimals(long fref);
std::string kit_field_str(long fref);  // raw text of the field in the buffer, at most 256 characters
long kit_field_long(long fref);
double kit_field_double(long fref);    // a memo field gives its block number
int kit_replace_str(long fref, const char* text);   // cut or blank padded
int kit_replace_long(long fref, long value);   // right-aligned with the field's decimals
// Text by the field's type: C as is, D "CCYYMMDD" (checked; blank = empty),
// N/F a number (blank = empty), L "Y"/"N"/"T"/"F" in any case (stored T or
// F; blank or "?" = not set). A number that does not fit, an invalid date
// or logical fails with KIT_E_FIELD and leaves the field unchanged.
int kit_replace(long fref, const char* text);
// Memo text of the field for the record (the record is read when it is not
// current); returns the length copied into buf (at most size - 1, terminated).
long kit_memo_read(long fref, long rec, char* buf, long size);
// Stores text as a new memo at the end of the .DBT (never over an old one)
// and puts its block number into the field of the record buffer; the caller
// then writes the record (rec is not used). Empty text blanks the field.
// Text holding a 0x1A byte (the end-of-memo mark) is refused (KIT_E_MEMO).
int kit_memo_write(long fref, long rec, const char* text, long length);

// --- indexes -------------------------------------------------------------------
// For the current table; ".NDX" added. Safety 0 replaces an existing file.
// The new index is built from the records (appends of other processes wait
// meanwhile), written beside the old file and renamed over it when
// complete, so a failure leaves the old index whole; other handles of the
// old file move to the new one at their next use. Opened and made
// controlling.
int kit_index_create(const char* name, const char* expression, int unique, int safety);
int kit_index_open(const char* name);  // opens for the current table; becomes controlling
// Opens the index, creating it from the records when the file does not
// exist; an index another process creates meanwhile is opened instead.
int kit_index_open_or_create(const char* name, const char* expression, int unique);
int kit_index_ref(const char* name);   // -1 when not open
// Makes ref (an index of the current table) controlling; returns the
// previous controlling index (ref itself when there was none). -1 only asks
// (-1 when record order rules); -2 returns to record-number order.
int kit_index_select(int ref);
// Whether table ref is current with index `index` controlling (-1: record
// order), so that a caller that keeps to one selection can skip making it.
bool kit_selected(int ref, int index);
int kit_index_unlock(int ref);         // -1 = all (index locks never outlive a call)

// --- utilities -------------------------------------------------------------------
std::string kit_name_ext(const char* name, const char* ext);  // adds ext when the name has none
std::string kit_name_part(const char* path);                  // base name, at most 8 characters, case kept
void* kit_alloc(long size);
void kit_free(void* p);
// Directory search (wildcards "*" and "?" in any case, names in name order):
// 0 while a name (at most 13 characters and a 0) is returned, 1 at the end.
int kit_file_first(const char* pattern, char name[14]);
int kit_file_next(char name[14]);
// The number at the start of text (at most length bytes, -1 = up to its 0):
// blanks before it, a sign, ".5" and "5." accepted; 0 when there is none.
// kit_atol drops the fraction.
double kit_atod(const char* text, int length);
long kit_atol(const char* text, int length);
// Numbers as text: rounded half away from zero (on the value's 15
// significant digits), never "-0"; right-aligned; '*' over the whole width
// when too wide; width 0 = no padding.
std::string kit_ltoa(long value, int width);
std::string kit_dtoa(double value, int width, int decimals);
std::string kit_trim(const char* text);                       // without leading/trailing blanks
