// The output file's checks and the words of its failures.
#include "report/output_file.h"

#include "platform/error_words.h"
#include "platform/printer_port.h"

#include <cerrno>
#include <cstring>

// Turns a typed output name or an errno into a sentence for the user, where an empty string means
// there is nothing to object to. The check before opening hands its errno and any link target to
// the same wording that a failed open uses, so both read alike. The two reasons for a failed write
// or rename share one helper for the words in their brackets.
std::string output_file_refusal(const std::string& name) {
    if (name.empty()) return "Type the name of the output file.";
    bool serial = false;
    int n = 0;
    if (plat::dos_device_name(name, serial, n)) return "";
    std::string link;
    const int e = plat::port_file_check(name, link);
    return e == 0 ? "" : output_open_reason(name, e, link);
}

std::string output_open_reason(const std::string& name, int e, const std::string& link) {
    switch (e) {
    case ELOOP:
        if (!link.empty())
            return name + " is a symbolic link to " + link +
                   ". The report is not written through a link: type the name of the file itself.";
        return name + " is a symbolic link. The report is not written through a link.";
    case EISDIR: return name + " is a directory. Type the name of a file.";
    case ENOENT: return "The directory of " + name + " does not exist.";
    case ENOTDIR: return "A part of the path " + name + " is not a directory.";
    case EACCES:
    case EPERM: return "No permission to write " + name + ".";
    case EROFS: return name + " is on a read-only file system.";
    case ENAMETOOLONG: return "The name " + name + " is too long.";
    default: break;
    }
    // The platform's own words come first; a null from it falls through to the general strerror
    // text below.
    if (const char* words = plat::space_error_words(e)) return "Cannot write " + name + ": " + words + ".";
    return "Cannot write " + name + ": " + std::strerror(e) + ".";
}

namespace {

// The words of a failed write or rename.
std::string failure_words(int e) {
    // An errno of 0 means the cause is unknown, and strerror(0) would describe success, so without
    // platform words it becomes "the output failed".
    const char* words = plat::space_error_words(e);
    return words ? words : e ? std::strerror(e) : "the output failed";
}

}  // namespace

std::string output_cut_reason(const std::string& name, int e) {
    const std::string why = failure_words(e);
    return "The report in " + name + " is incomplete (" + why + "): it was cut where the write failed.";
}

std::string output_unplaced_reason(const std::string& name, int e) {
    return "The report could not be put in " + name + " (" + failure_words(e) + "): " + name + " is as it was.";
}
