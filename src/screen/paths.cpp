// File-name helpers: PATH search, extensions, separators, heap copies.
#include "screen/paths.h"

#include "platform/files.h"
#include "util/alloc.h"

#include <cstdlib>
#include <cstring>

std::string& cut_ext(std::string& name) {
    const std::size_t slash = name.find_last_of("/\\");
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = name.rfind('.');
    // "a/b.txt" becomes "a/b", while "dir.x/name" and "/.profile" stay whole: in the first the dot
    // lies before the last separator, in the second it begins the component.
    if (dot != std::string::npos && dot > start) name.erase(dot);
    return name;
}

std::string& add_slash(std::string& dir) {
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    return dir;
}

char* heap_copy(const char* text) {
    if (!text) return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    char* copy = static_cast<char*>(allocate(n));
    std::memcpy(copy, text, n);
    return copy;
}

const char* path_find(const std::string& name, std::string& result, const std::string& ext) {
    result = name;
    cut_ext(result);
    const char* path = std::getenv("PATH");
    if (!path || !*path) return nullptr;
    const std::string base = result;
    std::string rest = path;
    // The bound includes rest.size() so that a trailing ":" still yields its empty entry: "/bin:"
    // is searched as "/bin" and then ".".
    for (std::size_t from = 0; from <= rest.size();) {
        std::size_t to = rest.find(':', from);
        if (to == std::string::npos) to = rest.size();
        std::string dir(to > from ? std::string_view(rest).substr(from, to - from) : std::string_view("."));
        from = to + 1;
        std::string candidate = add_slash(dir);
        candidate.append(base).append(ext);
        // A directory of that name does not count as found, and the search goes on with the next
        // entry.
        if (plat::exists(candidate) && !plat::is_dir(candidate)) {
            result = plat::resolve(candidate);
            cut_ext(result);
            // The pointer is into the caller's result string and holds only until that string is
            // changed or destroyed.
            return result.c_str();
        }
    }
    return nullptr;
}
