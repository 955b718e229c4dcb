// Naming a failed transfer or lock of a shared file: an input/output error
// on a network mount is what an NFSv4 client gives for I/O under a lock
// after it has lost its lease, so the lock is taken as lost and the
// operation stops; ENOLCK is a file system without locks.
#include "kit/kit_state.h"

#include "platform/fileio.h"
#include "platform/sync_release.h"

#include <cerrno>

namespace kit {

std::string lost_lock_text(int number, int err) {
    // A file system that takes no locks at all (an NFSv3 server without its
    // lock daemon) says so at the first lock.
    if (err == ENOLCK && (number == KIT_E_OPEN || number == KIT_E_LOCKED || number == KIT_E_WRITE))
        return "the file system takes no locks (on NFSv3: is the server's lock daemon running?)";
    if (err != EIO || (number != KIT_E_READ && number != KIT_E_WRITE && number != KIT_E_MEMO && number != KIT_E_LOCKED))
        return "";
    if (!plat::on_network_device(plat::last_failed_device())) return "";
    return "lock lost (the file server gave an I/O error): the operation stopped";
}

}  // namespace kit
