// Naming a failed transfer of a shared file: an input/output error on a
// network mount is what an NFSv4 client gives for I/O under a lock after it
// has lost its lease, so the lock is taken as lost and the operation stops.
#include "kit/kit_state.h"

#include "platform/fileio.h"
#include "platform/sync_release.h"

#include <cerrno>

namespace kit {

std::string lost_lock_text(int number, int err) {
    if (err != EIO || (number != KIT_E_READ && number != KIT_E_WRITE && number != KIT_E_MEMO)) return "";
    if (!plat::on_network_device(plat::last_failed_device())) return "";
    return "lock lost (the file server gave an I/O error): the operation stopped";
}

}  // namespace kit
