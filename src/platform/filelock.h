// Advisory record locks on open files (POSIX byte-range locks), so that
// several programs sharing a file can keep each other off the records they
// read or change, and a check that an open file is still the one its name
// leads to (another program may have replaced it by a rename).
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

// The lock types of lock_range (not LOCK_READ and LOCK_WRITE: the C library
// defines those as macros; and not the names of locks.h, whose OFD locks are
// the kit's).
enum FileLockType { FILE_LOCK_FREE = 0, FILE_LOCK_READ = 1, FILE_LOCK_WRITE = 2 };

// Locks (or, with FILE_LOCK_FREE, releases) length bytes at offset of the open
// file descriptor without waiting. A read lock is shared, a write lock
// exclusive; a program holding a read lock may turn it into a write lock.
// 0 when granted, -1 when another program holds a conflicting lock or the
// file cannot take it (a write lock on a file open for reading only).
int lock_range(int fd, int64_t offset, int64_t length, int type);

// True when the descriptor and the (resolved) name are the same file.
bool same_file(int fd, const std::string& name);

// The descriptor of a standard stream (for locks and the check above).
int stream_fd(std::FILE* f);

// Cuts the open file to length bytes (undoing an append that did not
// complete). 0 or -1.
int truncate_fd(int fd, int64_t length);

}  // namespace plat

namespace plat {
// The running program's process number (the line index of help takes its
// name from the low 16 bits).
int process_id();
// Closes a descriptor handed out by create_temp.
void close_fd(int fd);
}  // namespace plat
