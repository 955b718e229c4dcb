// Finding and making the user's own copy of a module's help files.
#include "help/help_user.h"

#include "help/help.h"
#include "help/help_files.h"
#include "platform/files.h"
#include "records/recfile.h"
#include "screen/msgbox.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Works out where a user's help files belong, tells whether a full pair is there, and makes one
// when the open set cannot be written. The copy is built and opened before the shared help state
// lets go of the old files, so a failure on the way leaves the old set in use. The read lock is
// lost in the switch, and popup and callhelp therefore lock the message only afterwards.
constexpr int REC = 6;

std::string file_part(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Copies from to a hidden file beside to, then renames it into place.
bool copy_into(const std::string& from, const std::string& to, std::error_code& ec) {
    // The temporary file shares the target's directory, so the rename stays within one file system
    // and replaces the target in one step.
    const fs::path tmp = fs::path(to).parent_path() / ("." + file_part(to) + ".tmp");
    fs::remove(tmp, ec);
    if (!fs::copy_file(from, tmp, fs::copy_options::overwrite_existing, ec)) {
        // A separate code for the clean-up keeps the copy's own error in ec for the message.
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    // The copy can inherit a read-only mode from the installed file, and it is opened for update
    // later.
    fs::permissions(tmp, fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::add, ec);
    fs::rename(tmp, to, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(tmp, ignored);
        return false;
    }
    return true;
}

}  // namespace

std::string help_user_dir() {
    std::string data = plat::env("XDG_DATA_HOME");
    // A relative XDG_DATA_HOME is to be ignored.
    if (data.empty() || data.front() != '/') {
        const std::string home = plat::env("HOME");
        if (home.empty()) return "";
        data = home + "/.local/share";
    }
    return data + "/koral";
}

std::string help_user_base(const std::string& module) {
    const std::string dir = help_user_dir();
    if (dir.empty()) return "";
    const std::string base = dir + "/" + module;
    // Both files must exist: a copy that stopped after the .hlp has no .ndx and is not used in
    // place of the shipped set.
    return plat::exists(base + ".hlp") && plat::exists(base + ".ndx") ? base : "";
}

int help_use_user_copy() {
    HelpState& s = help_files_state();
    const std::string hlp = plat::resolve(help_name(s.base, ".hlp"));
    const std::string ndx = plat::resolve(help_name(s.base, ".ndx"));
    const std::string why = ::access(hlp.c_str(), W_OK) == 0 ? std::strerror(EROFS) : std::strerror(errno);
    const std::string dir = help_user_dir();
    const std::string module = file_part(s.base);
    if (dir.empty()) {
        msg_box("The help file %s cannot be written (%s),\nand without HOME there is no place for a copy of your own.",
                hlp.c_str(), why.c_str());
        return 0;
    }
    const std::string base = dir + "/" + module;
    std::error_code ec;
    fs::create_directories(dir, ec);
    // When the set in use is already the user's own, copying would put each file over itself, so
    // this is reported as an error.
    if (!ec && fs::path(base) == fs::path(s.base)) ec = std::make_error_code(std::errc::read_only_file_system);
    if (!ec) copy_into(hlp, base + ".hlp", ec);
    if (!ec) copy_into(ndx, base + ".ndx", ec);   // after the text: the index is the newer file
    if (ec) {
        msg_box("The help file %s cannot be written (%s),\nand no copy could be made in %s: %s.", hlp.c_str(),
                why.c_str(), dir.c_str(), ec.message().c_str());
        return 0;
    }
    std::FILE* text = htext_open(base + ".hlp", "r+b");
    const int index = text ? openf((base + ".ndx").c_str(), 4, REC, nullptr) : -1;
    if (!text || index < 0) {
        // errno is read before fclose can change it.
        const std::string err = std::strerror(errno);
        if (text) std::fclose(text);
        msg_box("The copy of the help in %s cannot be opened: %s.", dir.c_str(), err.c_str());
        return 0;
    }
    // The shipped files go (and the read lock with their index); the copy
    // holds the same bytes, so the message's place stays as it is.
    std::fclose(s.text);
    closef(s.index);
    s.text = text;
    s.index = index;
    s.text_last = HelpState{}.text_last;
    s.read_only = false;
    s.update_depth = 0;
    // eat_garbage is given s.base, and help_show passes the view's base to callhelp, so both must
    // name the copy or the next request would open the old set again.
    s.base = base;
    help_view_state().base = base;
    msg_box("Your changes to the help are kept in a copy of your own:\n%s.hlp", base.c_str());
    return 1;
}
