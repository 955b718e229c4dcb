// Fixed-record binary files: the open-file table and the record transfers.
#include "records/recfile.h"

#include "platform/files.h"
#include "platform/locks.h"
#include "screen/msgbox.h"
#include "util/fatal.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Keeps one table of open files for the whole program and moves fixed-size records or byte ranges
// to and from them. The handle a caller holds is the system's file descriptor, and lookup finds
// its entry again on each transfer. Record calls turn a number into an offset, then get_at and
// put_at seek and transfer, ending the program on a short result. Seek and transfer are two steps
// on one file position, so calls on the same handle must not overlap.
RecFileState& recfile_state() {
    static RecFileState s;
    return s;
}

void recfile_reset() {
    // Closing comes first: clearing the table would lose the descriptors and leave the files open.
    closeall_f();
    recfile_state() = RecFileState{};
}

namespace {

bool creates(int mode) { return mode == 2 || mode == 5; }

// The entry holding the handle; every failure to find it is fatal.
RecFileEntry& lookup(const char* op, int handle) {
    RecFileState& s = recfile_state();
    if (!s.set_up) fatal("%s(): File table not set", op);
    // Free entries hold -1, so a negative handle would match one of them in the search below.
    if (handle < 0) fatal("%s(): File descriptor negative (%d)", op, handle);
    for (RecFileEntry& e : s.files)
        if (e.handle == handle) return e;
    fatal("%s(): File descriptor not found (%d)", op, handle);
}

void seek_to(const char* op, const RecFileEntry& e, int64_t pos) {
    if (pos < 0 || ::lseek(e.handle, off_t(pos), SEEK_SET) == off_t(-1))
        fatal("%s(): Seek failed on %s", op, e.name.c_str());
}

// Reads or writes count bytes, going on after partial transfers; returns
// the number of bytes done.
int transfer(bool write, int fd, void* buf, int count) {
    char* p = static_cast<char*>(buf);
    int done = 0;
    while (done < count) {
        ssize_t n = write ? ::write(fd, p + done, size_t(count - done))
                          : ::read(fd, p + done, size_t(count - done));
        // An interrupted call moved no bytes and is simply repeated.
        if (n < 0 && errno == EINTR) continue;
        // End of file or an error stops the loop; the short count tells the caller.
        if (n <= 0) break;
        done += int(n);
    }
    return done;
}

int get_at(const char* op, int handle, int64_t pos, int length, void* buf) {
    RecFileEntry& e = lookup(op, handle);
    seek_to(op, e, pos);
    int done = transfer(false, e.handle, buf, length);
    // Reading past the end of the file is fatal too: record 5 of size 100 needs a file of at least
    // 600 bytes.
    if (done != length)
        fatal("%s(): Read %d bytes from %s, expected %d", op, done, e.name.c_str(), length);
    return 0;
}

int put_at(const char* op, int handle, int64_t pos, int length, const void* buf) {
    RecFileEntry& e = lookup(op, handle);
    seek_to(op, e, pos);
    int done = transfer(true, e.handle, const_cast<void*>(buf), length);
    if (done != length)
        fatal("%s(): Wrote %d bytes to %s, expected %d", op, done, e.name.c_str(), length);
    return 0;
}

// A free entry of the file table, set up on first use; a full table is
// fatal.
RecFileEntry* free_slot() {
    RecFileState& s = recfile_state();
    if (!s.set_up) {
        for (RecFileEntry& e : s.files) e = RecFileEntry{};
        s.set_up = true;
    }
    // The entry is not reserved here. It counts as free until a handle is stored, so a failed open
    // needs no cleanup.
    for (RecFileEntry& e : s.files)
        if (e.handle < 0) return &e;
    fatal("%s(): Too many open files", "openf");
}

}  // namespace

int openf(const char* name, int mode, int rec_size, int* handle) {
    // Taken before the open, so that a full table stops the program before a file is created.
    RecFileEntry* slot = free_slot();

    const std::string path = plat::resolve(name ? name : "");
    int flags = O_RDWR | O_CLOEXEC;
    // There is no truncation: a file that already exists keeps its contents in the creating modes.
    if (creates(mode)) flags |= O_CREAT;
    int fd = ::open(path.c_str(), flags, 0666);
    if (fd < 0) {
        // Saved at once, because later calls may change errno.
        const int err = errno;
        const bool denied = err == EACCES || err == EPERM || err == EROFS;
        const bool missing = err == ENOENT || err == ENOTDIR;
        // A missing file in the other modes is left to the caller, who sees only the negative
        // result.
        if (denied || (creates(mode) && missing))
            msg_box("^%s^ could not be accessed.\nPlease check your path and/or permissions.",
                    name ? name : "");
        if (handle) *handle = -1;
        return -1;
    }
    slot->handle = fd;
    slot->rec_size = rec_size;
    slot->mode = (mode >= 1 && mode <= 6) ? mode : 3;
    slot->name = name ? name : "";
    if (handle) *handle = fd;
    return fd;
}

int get_rec(int handle, long recno, void* buf) {
    const int size = lookup("get_rec", handle).rec_size;
    // Widened before multiplying: record 3000000 of size 1000 starts at 3000000000, beyond 32
    // bits.
    return get_at("get_rec", handle, int64_t(recno) * size, size, buf);
}

int put_rec(int handle, long recno, const void* buf) {
    const int size = lookup("put_rec", handle).rec_size;
    return put_at("put_rec", handle, int64_t(recno) * size, size, buf);
}

// The offset counts bytes from the start of the file; the entry's record size plays no part.
int abs_get_rec(int handle, long offset, int length, void* buf) {
    return get_at("abs_get_rec", handle, offset, length, buf);
}

int abs_put_rec(int handle, long offset, int length, const void* buf) {
    return put_at("abs_put_rec", handle, offset, length, buf);
}

long sizef(int handle) {
    RecFileEntry& e = lookup("sizef", handle);
    struct stat st;
    // Asks for the size without moving the file position.
    if (::fstat(e.handle, &st) != 0) fatal("%s(): Seek failed on %s", "sizef", e.name.c_str());
    return long(st.st_size);
}

int closef(int handle) {
    RecFileState& s = recfile_state();
    // Unlike the transfers, closing an unknown or negative handle is not fatal, so a second close
    // does no harm as long as the number has not been reused.
    if (!s.set_up || handle < 0) return 0;
    for (RecFileEntry& e : s.files)
        if (e.handle == handle) {
            ::close(e.handle);
            e = RecFileEntry{};
            break;
        }
    return 0;
}

void closeall_f() {
    RecFileState& s = recfile_state();
    if (!s.set_up) return;
    for (RecFileEntry& e : s.files)
        if (e.handle >= 0) closef(e.handle);
}

int openf_ro(const char* name, int rec_size) {
    RecFileEntry* slot = free_slot();
    // A later put_rec on this handle ends in the fatal write message, since the descriptor only
    // allows reading.
    const int fd = ::open(plat::resolve(name ? name : "").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    slot->handle = fd;
    slot->rec_size = rec_size;
    slot->mode = 1;
    slot->name = name ? name : "";
    return fd;
}

int lockr(int handle, long recno, int type) {
    const RecFileEntry& e = lookup("lockr", handle);
    if (recno < 0 || e.rec_size <= 0) return -1;
    const plat::RangeLock lock = type == 2 ? plat::RANGE_WRITE : type == 1 ? plat::RANGE_READ : plat::RANGE_UNLOCK;
    return plat::range_lock(e.handle, lock, int64_t(recno) * e.rec_size, e.rec_size) == 0 ? 0 : -1;
}
