// Fixed-record binary files: a table of up to 16 open files with their names
// and record sizes, whole records read and written by record number, byte
// ranges by offset. Every I/O failure after the open is fatal with a message
// naming the operation and the file.
#pragma once

#include <array>
#include <cstdint>
#include <string>

constexpr int RECFILE_MAX = 16;

struct RecFileEntry {
    std::string name;       // copy of the name given to openf
    int handle = -1;        // -1 = free entry
    int rec_size = 0;       // bytes per record
    int mode = 3;           // open mode given to openf (1 to 6, anything else 3)
};

struct RecFileState {
    bool set_up = false;    // the table is set up on the first openf
    std::array<RecFileEntry, RECFILE_MAX> files{};
};

RecFileState& recfile_state();
// Closes every open file and forgets the table (for tests).
void recfile_reset();

// Opens the file: modes 2 and 5 create it (readable and writable) when it is
// missing, every other mode opens an existing file; always read-write,
// binary. Returns the handle, also stored through handle (when given);
// negative when the open failed. A denied access, or a missing file or
// directory in modes 2 and 5, is shown in a message box.
int openf(const char* name, int mode, int rec_size, int* handle);

// One record at record number (from 0) times the record size.
int get_rec(int handle, long recno, void* buf);
int put_rec(int handle, long recno, const void* buf);
// length bytes at a byte offset.
int abs_get_rec(int handle, long offset, int length, void* buf);
int abs_put_rec(int handle, long offset, int length, const void* buf);
// File length in bytes.
long sizef(int handle);
// Closes the file and frees its entry; a handle that is not in the table is
// ignored.
int closef(int handle);
// closef of every open file; nothing when no file was ever opened.
void closeall_f();
// Opens an existing file for reading only (a help file set on a read-only
// disk); negative, without a message, when it cannot be opened.
int openf_ro(const char* name, int rec_size);
// Record locks shared with other programs: type 1 takes a read lock and 2 a
// write lock on record recno (a read lock held through this handle is turned
// into a write lock), 0 releases it. The locks belong to the open file
// (platform/locks.h): closing another descriptor of the same file keeps
// them, and another handle of the same file conflicts like another program.
// Never waits: 0 when granted, -1 when another program or handle holds a
// conflicting lock (or the file is open for reading only and a write lock is
// asked for).
int lockr(int handle, long recno, int type);
