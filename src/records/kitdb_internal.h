// Shared inside the kit adaptor: the structure derived from a record
// description, the error mapping and the record transfers.
#pragma once

#include "records/kitdb.h"

#include <string>

// The .DBF field a field entry stands for.
struct DbfField {
    char type;      // 'C', 'N', 'D', 'L' or 'M'
    int width;
    int decimals;
};

// Count of "z", "Z", "9", "." and "$" in the picture: the .DBF width of a
// numeric field.
int pic_width(const char* picture);
DbfField dbf_field(const FieldEntry& f);
// 1 for the deletion flag plus the widths of all fields.
int dbf_record_length(const DbSlot& s);
// The index file of key number key (from 1): the first six characters of
// the database's base name, the key number and ".NDX", in the database's
// directory.
std::string index_name(const char* db_name, int key);
std::string key_expression(const DbSlot& s, const KeyEntry& k);
// The seek text of the current key built from the in-memory record.
std::string seek_text(const DbSlot& s, const void* rec);
// Numeric fields that are the first part of a unique key are cut to their
// picture width (leading digits kept), so that the record holds what the
// file will.
void normalise_keys(const DbSlot& s, void* rec);
// Numbers in the in-memory record.
double get_number(const FieldEntry& f, const char* rec);
void put_number(const FieldEntry& f, char* rec, double value);
bool is_integer_type(int type);

// Maps the kit's last error number for the failing step named by tag.
int kit_fail(int db, const char* tag);
int kdb_select_key(int db);
int kdb_lock_record(int db, long recno);
// Reads the kit's current record into the caller's record, moving on over
// deleted records in the direction (1 forward, -1 backward).
int kdb_read(int db, void* rec, int dir);
int kdb_find(int db, void* rec);

// The record operations of the type.
int kdb_add(int db, void* rec);
int kdb_delete(int db);
int kdb_first(int db, void* rec);
int kdb_last(int db, void* rec);
int kdb_lock(int db, void* rec);
int kdb_next(int db, void* rec);
int kdb_prev(int db, void* rec);
int kdb_unlock(int db);
int kdb_update(int db, void* rec);
int kdb_reread(int db, void* rec);
