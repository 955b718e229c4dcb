// Environment variables.
#include "platform/files.h"

#include <cstdlib>

namespace plat {

std::string env(const char* name) {
    const char* v = name ? std::getenv(name) : nullptr;
    // A std::string cannot be built from a null pointer, so an unset variable becomes an empty
    // string.
    return v ? v : "";
}

void set_env(const char* name, const std::string& value) { ::setenv(name, value.c_str(), 1); }

}  // namespace plat
