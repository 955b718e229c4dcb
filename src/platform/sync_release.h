// Durability on network mounts: before a byte-range lock is released (or
// turned into a read lock), every file written since the last release that
// lies on a network mount is fdatasync'ed, so that what another machine
// reads after taking the lock is on the server. On local file systems
// nothing is synced: the kernel's page cache is what every process reads.
#pragma once

#include <sys/types.h>
#include <vector>

namespace plat {

enum SyncMode {
    SYNC_NETWORK,   // files on the devices of network mounts (the default)
    SYNC_ALWAYS,    // every written file (for measuring what it costs)
    SYNC_NEVER,
};

// Files on this device are synced before their locks go (called for the
// device of each network mount a table is opened on).
void sync_watch_device(dev_t dev);
// Notes that fd was written (kept only while there is something to sync).
void sync_note_write(int fd);
// Syncs the noted files that need it; called before a lock is released.
void sync_before_release();
// Whether fd (or a file of device dev) lies on a network mount a table
// was opened on.
bool on_network_mount(int fd);
bool on_network_device(dev_t dev);
// Syncs fd when it was written and needs it, then closes it.
void sync_close(int fd);
// The errno of the first sync that failed since the last call (0 = none),
// cleared: what was written under the lock may not be on the server.
int sync_take_failure();

struct SyncState {
    SyncMode mode = SYNC_NETWORK;
    std::vector<dev_t> devices;   // devices of network mounts
    std::vector<int> written;     // descriptors written since the last sync
    long syncs = 0;               // fdatasync calls made (for tests)
    int failure = 0;              // errno of a failed sync not yet taken
};
SyncState& sync_state();
void sync_reset();

}  // namespace plat
