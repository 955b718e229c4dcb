// The program name.
#include "util/progname.h"

#include "util/state.h"
#include "util/text.h"

#include "platform/files.h"

// Both functions hand out the one buffer in the util state, so a later init_prog_name or
// util_reset changes what earlier callers see.
const char* init_prog_name() {
    const std::string path = plat::exe_path();
    std::string name = path.empty() ? std::string("NOT_DOS_3") : plat::split_path(path).base;
    str_upper(name);
    char* buf = util_state().prog_name;
    copy_bounded(buf, name.c_str(), 8);
    // copy_bounded adds no terminator to a name of 8 or more characters.
    buf[8] = 0;
    return buf;
}

const char* prog_name() { return util_state().prog_name; }
