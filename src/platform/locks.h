// Byte-range locks between processes and between handles of one process:
// open-file-description locks where the kernel has them (they belong to the
// open file, so they conflict between two opens in one process and survive
// the close of an unrelated descriptor), classic process locks on kernels
// that refuse them. Every call is non-blocking; callers that wait retry with
// a pause, since OFD waits have no deadlock detection.
#pragma once

#include <cstdint>

namespace plat {

enum RangeLock { RANGE_READ, RANGE_WRITE, RANGE_UNLOCK };

// One attempt on [start, start + length): 0 taken (or released), -1 with
// errno set (EAGAIN or EACCES: another holder has it). Interrupted calls
// are retried.
int range_lock(int fd, RangeLock type, int64_t start, int64_t length);
// Whether another open file description holds a lock on the range that
// conflicts with type (RANGE_READ or RANGE_WRITE): 1 yes, 0 no, -1 error.
int range_lock_held(int fd, RangeLock type, int64_t start, int64_t length);

// The pause between two attempts of a waiting caller, in microseconds;
// resumed when a signal interrupts it.
void lock_pause_us(long us);

struct LockState {
    // Set once the kernel refused OFD locks (or by tests, to try the classic
    // ones); classic process locks are used from then on.
    bool classic = false;
};
LockState& lock_state();
void lock_reset();

}  // namespace plat
