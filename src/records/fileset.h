// The file set: up to eight open databases (DbId 0 to 7), each bound to a
// database type (a table of 21 storage operations), read and written as
// whole in-memory records by key, with lock retries, match modes for
// next/previous and the fixed error codes -1 to -12 with their messages.
#pragma once

#include "records/dbdesc.h"

#include <array>
#include <cstdint>
#include <string>

constexpr int DB_MAX = 8;      // open databases at a time
constexpr int DB_TYPES = 4;    // database types 1 to DB_TYPES can be installed
constexpr int DB_NAME_MAX = 50;

// Error codes of the file set.
enum DbCode : int {
    DB_FAIL = -1,          // general failure, already reported by the type
    DB_NO_FILE = -2,
    DB_NOT_OPEN = -3,      // fatal: everything is closed
    DB_INDEX_CHANGED = -4,
    DB_NOT_FOUND = -5,
    DB_DUPLICATE = -6,
    DB_NO_PRIOR = -7,
    DB_NO_MORE = -8,
    DB_LOCKED = -9,
    DB_NOT_LOCKED = -10,
    DB_NO_MATCH = -11,
    DB_TRANSACTION = -12,
};

// Match modes of next/previous.
enum MatchMode : int {
    MATCH_NONE = 0,     // plain key order
    MATCH_KEY = 1,      // only while the whole current key stays equal
    MATCH_PREFIX = 99,  // only while all key parts but the last stay equal
};

// Open mode bits.
constexpr int OPEN_MUST_EXIST = 1;
constexpr int OPEN_CREATE = 2;

// Lock retries: 0 no locking, -1 until the record is free.
constexpr int LOCK_NONE = 0;
constexpr int LOCK_WAIT = -1;

// User name and password of the login step: filled once, by the first
// login that is given both texts.
struct LoginRecord {
    std::string user;        // at most 20 characters
    std::string password;
    bool filled = false;
};

// The operation table of a database type; every operation receives the
// DbId first (-1 for init and login, which belong to no database).
struct DbOps {
    int (*init)(int db, const char* definition);
    int (*open)(int db);
    int (*close)(int db);
    int (*add)(int db, void* rec);
    int (*del)(int db);
    int (*find)(int db, void* rec);
    int (*first)(int db, void* rec);
    int (*last)(int db, void* rec);
    int (*lock)(int db, void* rec);
    int (*next)(int db, void* rec);
    int (*prev)(int db, void* rec);
    int (*unlock)(int db);
    int (*update)(int db, void* rec);
    int (*commit)(int db);
    int (*login)(int db, const LoginRecord* login);
    int (*unused)(int db);
    int (*rollback)(int db);
    int (*begin)(int db);
    int (*select_key)(int db);
    int (*reread)(int db, void* rec);
    int (*cut_name)(int db, char* name);   // removes the extension in place
};

// One open database.
struct DbSlot {
    int engine_ref = -1;       // the storage engine's handle (type 1: the kit table)
    int db_type = 0;
    int cur_key = 0;           // 0-based key entry in use
    int rec_size = 0;          // bytes of the caller's in-memory record
    int field_count = 0;
    int key_count = 0;
    int lock_retries = 0;      // attempts while "locked"; 0 no locking, -1 until free
    int open_mode = 0;
    int match_mode = 0;
    FieldEntry* fields = nullptr;   // the caller's entries, not copied
    const KeyEntry* keys = nullptr;
    char name[DB_NAME_MAX + 1] = {};  // without extension
    bool in_use = false;
    uint8_t spare = 0;
};

struct FileSetState {
    std::array<DbSlot, DB_MAX> slots{};
    std::array<DbOps, DB_TYPES + 1> types{};   // by type number; [0] unused
    LoginRecord login;
    bool quiet = false;        // file_error shows no message
    bool all_closed = false;   // the last close left no database open
    // Program started when a failure is fatal ("" ends the program): the
    // report program sets "KORAL".
    std::string fatal_program;
};

// Inline: every record operation looks its slot up through it.
inline FileSetState& fileset_state() {
    static FileSetState s;
    return s;
}
// Forgets every slot, type and setting (for tests); closes nothing.
void fileset_reset();
// Installs the operation table of a database type (1 to DB_TYPES).
void set_db_type(int type, const DbOps& ops);
// The slot of a DbId (0 to 7).
inline DbSlot& db_slot(int db) { return fileset_state().slots[size_t(db)]; }

int init_file(const char* definition, const char* user, const char* password, int type);
int login(const char* user, const char* password, int type);
// DbId (0 to 7), -1 when all slots are in use, or the failure code.
int open_file(const char* name, int rec_size, const KeyEntry* keys, FieldEntry* fields,
              int open_mode, int type);
int close_file(int db);
// key from 1; returns the type's select-key result.
int set_access(int db, int key, int match_mode, int lock_retries);

int find_rec(int db, void* rec);
int first_rec(int db, void* rec);
int last_rec(int db, void* rec);
int next_rec(int db, void* rec);
int prev_rec(int db, void* rec);
int add_rec(int db, void* rec);
int upd_rec(int db, void* rec);
int del_rec(int db, void* rec);
int lock_rec(int db, void* rec);
int unlock_rec(int db, void* rec);
int begin_trans(int db);
int commit_trans(int db);
int rollback_trans(int db);

// Shows the message of the code (DbId 0 or more, quiet flag clear) and
// returns the code; for DbId -1 or code -3 the failure is fatal: every open
// database is closed and the program chains to program, or ends with exit
// code 0 when program is null or empty.
int file_error(int db, int code, const char* tag, const char* program);
