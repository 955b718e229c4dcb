// Checks and small operations on open files: whether an open file is still
// the one its name leads to (another program may have replaced it by a
// rename), the descriptor of a stream, cutting a file back. Locks on open
// files are in locks.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace plat {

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
