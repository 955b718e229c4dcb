// Small services of the kit: default extensions and base names, memory,
// and the directory search of kit_file_first/kit_file_next.
#include "kit/kit_state.h"

#include "platform/files.h"

#include <cstdlib>
#include <cstring>

using namespace kit;

// The dot in ext is optional: "CUST" with "DBF" or ".DBF" gives "CUST.DBF", while "CUST.OLD" stays
// as it is.
std::string kit_name_ext(const char* name, const char* ext) {
    std::string n = name ? name : "";
    std::string e = ext ? ext : "";
    if (!e.empty() && e[0] != '.') e.insert(0, ".");
    if (n.empty() || e.empty()) return n;
    return plat::split_path(n).ext.empty() ? n + e : n;
}

// The base name, cut to its first 8 bytes.
std::string kit_name_part(const char* path) {
    std::string b = plat::split_path(path ? path : "").base;
    return b.size() > 8 ? b.substr(0, 8) : b;
}

void* kit_alloc(long size) {
    if (size < 0) {
        fail(KIT_E_NO_MEMORY, "allocate " + std::to_string(size) + " bytes");
        return nullptr;
    }
    // A size of 0 still gets one byte, so a null result always means failure. The memory is
    // zeroed.
    void* p = std::calloc(1, static_cast<size_t>(size > 0 ? size : 1));
    if (!p) fail(KIT_E_NO_MEMORY, "allocate " + std::to_string(size) + " bytes");
    return p;
}

void kit_free(void* p) { std::free(p); }

namespace {

// Returns 0 with a name, or 1 with an empty string once the list is used up.
int next_name(char name[14]) {
    State& s = state();
    while (s.found_next < s.found.size()) {
        const std::string& n = s.found[s.found_next++];
        if (n.size() > 13) continue;   // cannot be returned in 14 bytes
        std::memcpy(name, n.c_str(), n.size() + 1);
        return 0;
    }
    name[0] = 0;
    return 1;
}

}  // namespace

// The matches are listed once, here, and kept in the shared state: a new search replaces one still
// in progress.
int kit_file_first(const char* pattern, char name[14]) {
    State& s = state();
    s.found = plat::find_files(pattern ? pattern : "");
    s.found_next = 0;
    return next_name(name);
}

int kit_file_next(char name[14]) { return next_name(name); }
