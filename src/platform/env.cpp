// Environment variables.
#include "platform/files.h"

#include <cstdlib>

namespace plat {

std::string env(const char* name) {
    const char* v = name ? std::getenv(name) : nullptr;
    return v ? v : "";
}

}  // namespace plat
