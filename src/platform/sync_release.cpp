// fdatasync of written files on network mounts before their locks go.
#include "platform/sync_release.h"

#include "platform/fileio.h"

#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace plat {

// Remembers descriptors as they are written and passes them to fdatasync before a lock goes or the
// descriptor is closed. The functions share one static state, whose mode and watched devices
// decide what is noted and synced. In network mode a write made before any device is watched is
// not noted, so watching comes first.
SyncState& sync_state() {
    static SyncState s;
    return s;
}

void sync_reset() { sync_state() = SyncState{}; }

bool on_network_device(dev_t dev) {
    const SyncState& s = sync_state();
    return std::find(s.devices.begin(), s.devices.end(), dev) != s.devices.end();
}

bool on_network_mount(int fd) {
    struct stat st;
    // A negative descriptor or a failed fstat counts as not on a network mount.
    return fd >= 0 && ::fstat(fd, &st) == 0 && on_network_device(st.st_dev);
}

namespace {

bool tracking() {
    const SyncState& s = sync_state();
    return s.mode == SYNC_ALWAYS || (s.mode == SYNC_NETWORK && !s.devices.empty());
}

bool needs_sync(int fd) {
    const SyncMode mode = sync_state().mode;
    return mode == SYNC_ALWAYS || (mode == SYNC_NETWORK && on_network_mount(fd));
}

void sync_one(int fd) {
    if (!needs_sync(fd)) return;
    SyncState& s = sync_state();
    ++s.syncs;
    // The first errno stays until taken: with EIO waiting, a later ENOSPC is neither stored nor
    // passed to note_io_failure.
    if (::fdatasync(fd) == 0 || s.failure != 0) return;
    s.failure = errno;
    note_io_failure(fd);
}

}  // namespace

void sync_watch_device(dev_t dev) {
    SyncState& s = sync_state();
    if (std::find(s.devices.begin(), s.devices.end(), dev) == s.devices.end()) s.devices.push_back(dev);
}

void sync_note_write(int fd) {
    if (!tracking()) return;
    std::vector<int>& w = sync_state().written;
    if (std::find(w.begin(), w.end(), fd) == w.end()) w.push_back(fd);
}

void sync_before_release() {
    SyncState& s = sync_state();
    if (s.written.empty()) return;
    std::vector<int> fds;
    // Empties the shared list first, so a descriptor whose sync fails is not tried again unless
    // written again.
    fds.swap(s.written);
    for (int fd : fds) sync_one(fd);
}

int sync_take_failure() {
    const int e = sync_state().failure;
    sync_state().failure = 0;
    return e;
}

void sync_close(int fd) {
    if (fd < 0) return;
    std::vector<int>& w = sync_state().written;
    auto at = std::find(w.begin(), w.end(), fd);
    if (at != w.end()) {
        // Forgotten before the close, since the system may give the same number to another file.
        w.erase(at);
        sync_one(fd);
    }
    ::close(fd);
}

}  // namespace plat
