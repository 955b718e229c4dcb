// Whole transfers at a file offset: pread/pwrite until every byte has gone,
// resuming interrupted and partial calls.
#pragma once

#include <cstddef>
#include <sys/types.h>

namespace plat {

// Exactly n bytes at off; false on an error (errno set) or when the file
// ends first (read) or takes no more (write).
bool read_full(int fd, void* dst, std::size_t n, off_t off);
bool write_full(int fd, const void* src, std::size_t n, off_t off);

// The device of the file whose transfer failed last (0 = none yet), for
// naming the failure afterwards (the descriptor may be closed by then).
dev_t last_failed_device();
// Records fd's file as the one whose transfer failed last (errno kept).
void note_io_failure(int fd);

}  // namespace plat
