// Words for the errors of a write that ran out of room.
#include "platform/error_words.h"

#include <cerrno>

namespace plat {

const char* space_error_words(int e) {
    switch (e) {
    case ENOSPC: return "disk full";
    case EFBIG: return "file too large";
    case EDQUOT: return "disk quota exceeded";
    default: return nullptr;
    }
}

}  // namespace plat
