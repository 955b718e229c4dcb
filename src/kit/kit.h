// Our dBASE-file kit: dBASE III PLUS tables (.DBF), indexes (.NDX) and memo
// files (.DBT), with one current table and one controlling index per table.
//
// References are small integers from 0 naming open tables, indexes and
// fields. Record numbers are 32-bit, from 1. Every failing operation reports
// through the error handler (by default a line on standard error; the screen
// layers install a window), records its error number (kit_error) and
// returns a negative value.
#pragma once

#include <cstdint>
#include <string>

// Error numbers recorded by the kit (kit_error). The adaptor of the file set
// maps some of them to its own codes; the others are shown as they are.
enum KitError : int {
    KIT_OK = 0,
    KIT_E_NO_TABLE = 120,      // table not open (no such reference, no current table)
    KIT_E_OPEN = 200,          // open failed (no access, too many open files, ...)
    KIT_E_NO_FILE = 240,       // file not found (table, index or memo file)
    KIT_E_MISSING = 320,       // read or create failed on a missing file
    KIT_E_NO_KEY = 330,        // key not found
    KIT_E_RECNO = 380,         // record number out of range
    KIT_E_LOCKED = 400,        // record locked by another process or handle
    KIT_E_NOT_LOCKED = 450,    // record not locked
    // Numbers below are the kit's own; the adaptor shows them as they are.
    KIT_E_READ = 500,          // read error or short read
    KIT_E_WRITE = 510,         // write error
    KIT_E_CORRUPT = 520,       // not a dBASE table, or a damaged header/index/memo file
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
};

// One field of kit_create: the 18-byte form (name 11 bytes zero padded,
// type letter, width, decimals).
struct KitFieldDef {
    char name[11];
    char type;
    int16_t width;
    int16_t decimals;
};

// --- error reporting -------------------------------------------------------
int kit_error();                       // last error number (0 = none)
const char* kit_error_text(int number);
// The handler shows a kit error to the user (a window once the screen layer is
// up; a line on standard error before). It is called with the error number
// and a short text naming the operation and file. The default handler, used
// before any screen exists, writes one line on standard error and waits for
// a key (a terminal key, or one character of a non-terminal standard input,
// never hanging at its end).
using KitErrorHandler = void (*)(int number, const char* text);
void kit_set_error_handler(KitErrorHandler handler);   // nullptr restores the default
// Settings. Unique errors: appending or writing a record whose key a unique
// index already holds fails with -3 instead of leaving the record out of that
// index (dBASE's own behaviour).
void kit_set_unique_errors(bool on);
// Resets every table, index and setting (for tests and for a fresh start).
void kit_reset();

// --- tables ------------------------------------------------------------------
int kit_use(const char* name);         // ".DBF" added; selects it if already open; reference or -1
int kit_ref(const char* name);         // reference of an open table, -1 when not open
int kit_select(int ref);               // previous current reference or -1; -1 only asks
int kit_close(int ref);
int kit_close_all();
// Creates the table (".DBF" added) with the fields given, opens it and makes
// it current. Names are upper-cased and cut to 10 characters; dBASE III limits
// apply. Safety on: fails when the table is open or the file exists.
int kit_create(const char* name, int count, const KitFieldDef* fields, int safety);
int kit_record_length();               // of the current table, -1 without one

// --- position: 0 positioned, 1 before the first, 3 past the last (buffer blank)
long kit_reccount();                   // records in the current table (deleted included)
long kit_recno();                      // current record, 0 = none
int kit_go(long rec);
int kit_top();
int kit_bottom();
int kit_skip(long n);
int kit_eof();                         // 1 past the last record, else 0
// Seek in the controlling index: 0 found, 2 on the next greater key, 3 past
// the end. A character key compares over the length of the text given.
int kit_seek(const char* text);
int kit_seek_num(double value);

// --- records -----------------------------------------------------------------
char* kit_record_buffer();             // current record; byte 0 is '*' when deleted
int kit_blank();                       // the buffer becomes a blank, active record
int kit_append();                      // appends the buffer; it becomes the current record
int kit_write(long rec);               // writes the buffer to rec; -3 = key in a unique index
int kit_delete(long rec);              // marks rec deleted; 1 = no such record
int kit_recall(long rec);              // clears the deletion mark
int kit_pack();                        // drops deleted records, rebuilds the open indexes
int kit_flush(int ref);                // -1 = all tables
int kit_lock(long rec, int wait);      // -2 = locked by another
int kit_unlock(long rec);              // -1 = all records of the current table
// Filters of the current table: a filter returning above 0 skips the record
// in the buffer. They apply to kit_top_filtered and kit_skip.
using KitFilter = int (*)();
int kit_add_filter(KitFilter f);
int kit_clear_filters();
int kit_top_filtered();

// --- fields, by reference (-1 = none) -----------------------------------------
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
int kit_replace_long(long fref, long value);
// Text by the field's type: C as is, D "CCYYMMDD", N/F a number, L "Y"/"N"/"T"/"F".
int kit_replace(long fref, const char* text);
// Memo text of the field for the record (the record is read when it is not
// current); returns the length copied into buf (at most size - 1, terminated).
long kit_memo_read(long fref, long rec, char* buf, long size);
// Stores text as a new memo and puts its block number into the field of the
// record buffer; the caller then writes the record.
int kit_memo_write(long fref, long rec, const char* text, long length);

// --- indexes -------------------------------------------------------------------
// For the current table; ".NDX" added. Safety 0 overwrites an existing file.
// The new index is built from the records, opened and made controlling.
int kit_index_create(const char* name, const char* expression, int unique, int safety);
int kit_index_open(const char* name);  // opens for the current table; becomes controlling
int kit_index_ref(const char* name);   // -1 when not open
int kit_index_select(int ref);         // previous controlling index or -1; -1 only asks
int kit_index_unlock(int ref);         // -1 = all

// --- utilities -------------------------------------------------------------------
std::string kit_name_ext(const char* name, const char* ext);  // adds ext when the name has none
std::string kit_name_part(const char* path);                  // base name, at most 8 characters
void* kit_alloc(long size);
void kit_free(void* p);
// Directory search: 0 while a name (at most 13 characters and a 0) is returned.
int kit_file_first(const char* pattern, char name[14]);
int kit_file_next(char name[14]);
double kit_atod(const char* text, int length);
long kit_atol(const char* text, int length);
std::string kit_ltoa(long value, int width);                  // right-aligned
std::string kit_dtoa(double value, int width, int decimals);  // right-aligned, '*' when too wide
std::string kit_trim(const char* text);                       // without leading/trailing blanks
