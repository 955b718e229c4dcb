// Work files of help that a killed program left behind, removed when help
// starts: line indexes ("XXXX.tdx" in TMP) and the compaction's ".ohf" and
// ".onf" carry the work-file lock of their live owner; the editor's texts
// ("PH" and six letters of the owner's process number, in the current
// directory) name their owner, since an editor may write them anew.
#include "help/help_files.h"

#include "platform/openfile.h"

#include "platform/files.h"
#include "platform/workfiles.h"

#include <cctype>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The process number in the six letters after "PH"; -1 when it is no such name.
long editor_text_owner(const std::string& name) {
    if (name.size() != 8 || name.compare(0, 2, "PH") != 0) return -1;
    long pid = 0;
    for (size_t i = 2; i < 8; ++i) {
        const char* at = std::strchr(kDigits, name[i]);
        if (!at || !*at) return -1;
        pid = pid * 36 + (at - kDigits);
    }
    return pid;
}

void remove_stale_editor_texts() {
    DIR* d = ::opendir(".");
    if (!d) return;
    while (struct dirent* e = ::readdir(d)) {
        const long pid = editor_text_owner(e->d_name);
        struct stat st;
        if (pid <= 0 || ::fstatat(::dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode) ||
            st.st_uid != ::geteuid())
            continue;
        if (plat::process_left(pid, long(st.st_mtime))) ::unlinkat(::dirfd(d), e->d_name, 0);
    }
    ::closedir(d);
}

}  // namespace

std::string editor_text_name() {
    long pid = long(plat::process_id());
    std::string name(6, '0');
    for (int i = 5; i >= 0; --i, pid /= 36) name[size_t(i)] = kDigits[pid % 36];
    return "PH" + name;
}

void help_sweep_work_files(const std::string& base) {
    std::string tmp = plat::env("TMP");
    if (tmp.empty()) tmp = ".";
    plat::remove_stale_work_files(tmp, "[0-9A-F][0-9A-F][0-9A-F][0-9A-F].tdx");
    plat::remove_stale_work_files(tmp, "[0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F][0-9A-F].tdx");
    const size_t slash = base.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : base.substr(0, slash + 1);
    const std::string file = slash == std::string::npos ? base : base.substr(slash + 1);
    plat::remove_stale_work_files(dir, file + ".ohf");
    plat::remove_stale_work_files(dir, file + ".onf");
    remove_stale_editor_texts();
}
