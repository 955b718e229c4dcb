// Opening and closing a help file set: creating a missing one, rebuilding
// an index that is older than its text file, appending empty messages.
#include "help/help_files.h"

#include "platform/files.h"
#include "platform/openfile.h"
#include "platform/workfiles.h"
#include "records/recfile.h"
#include "screen/msgbox.h"
#include "screen/video.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

// Four bytes of offset and two of length, as encode() in help_index.cpp lays them out; the other
// help sources repeat this constant.
constexpr int REC = 6;

// Whether the text from offset to the end holds a character of a header
// (the start of a version cut short), not just line ends or a Ctrl-Z.
bool holds_header_digit(long offset) {
    if (!htext_seek(offset)) return false;
    for (int c; (c = htext_getc()) != EOF;)
        if (std::isxdigit(c)) return true;
    return false;
}

bool index_is_current(const std::string& b) {
    plat::FileTime ti, tt;
    if (!plat::mtime(help_name(b, ".ndx"), ti) || !plat::mtime(help_name(b, ".hlp"), tt)) return false;
    // Equal times count as current, since both files may be written within one tick of the clock.
    // A missing file gives false above.
    return !(ti < tt);
}

// A new index, built in the work file and renamed over the old one, so that
// other programs never read a half-built index.
int replace_index(const std::string& b) {
    HelpState& s = help_files_state();
    const std::string work = help_name(b, ".onf"), idx = help_name(b, ".ndx");
    plat::remove_file(work);
    const int old = s.index;
    s.index = openf(work.c_str(), 5, REC, nullptr);
    if (s.index < 0) {
        s.index = old;
        msg_box("%s", "Unable to create help index file");
        return 0;
    }
    plat::work_file_add(work);
    rebuild_help_index();
    closef(s.index);
    // The old index, and the update lock on it, stay until the new one is
    // in place.
    if (plat::rename_file(work, idx) != 0) {
        plat::remove_file(work);
        msg_box("%s", "Unable to create help index file");
    }
    s.index = openf(idx.c_str(), 4, REC, nullptr);
    closef(old);
    s.update_depth = 0;
    return s.index >= 0;
}

int create_set(const std::string& b, int n) {
    HelpState& s = help_files_state();
    const std::string txt = help_name(b, ".hlp"), idx = help_name(b, ".ndx");
    s.text = htext_open(txt, "w+xb");
    if (!s.text) {
        if (errno == EEXIST) return open_help(b, n);   // another program was quicker
        msg_box("Unable to create help file %s: %s", txt.c_str(), std::strerror(errno));
        return 0;
    }
    plat::remove_file(idx);
    s.index = openf(idx.c_str(), 5, REC, nullptr);
    if (s.index < 0) {
        const int why = errno;
        std::fclose(s.text);
        s.text = nullptr;
        msg_box("Unable to create help index file %s: %s", idx.c_str(), std::strerror(why));
        return 0;
    }
    s.rec = IndexRec{};
    write_index(0);
    return new_help(n);
}

}  // namespace

long fsize(const std::string& name) {
    plat::FileTime t;
    if (!plat::mtime(name, t)) {
        msg_box("fsize() : Error getting status on index file (%d)", ENOENT);
        return -1;
    }
    // Whole seconds only; index_is_current compares the FileTime values themselves.
    return long(uint32_t(t.sec));
}

// n matters only when the set has to be created; an existing set is opened without checking that
// message n is in it.
int open_help(const std::string& b, int n) {
    HelpState& s = help_files_state();
    close_help();
    // help_update_begin builds the file names from s.base, so it must be set before the lock is
    // asked for.
    s.base = b;
    const std::string txt = help_name(b, ".hlp"), idx = help_name(b, ".ndx");
    if (!plat::exists(txt)) {
        if (!ask_yes_no(0, "%s", "Help message not found, Create it ?")) return 0;
        return create_set(b, n);
    }
    const std::string path = plat::resolve(txt);
    s.read_only = !plat::writable(txt);
    s.text = htext_open(path, s.read_only ? "rb" : "r+b");
    if (!s.text) {
        msg_box("^%s^ could not be accessed.\nPlease check your path and/or permissions.", txt.c_str());
        return 0;
    }
    if (s.read_only) {
        // Shown as it is: nothing can be rebuilt or written.
        s.index = openf_ro(idx.c_str(), REC);
        if (s.index < 0) {
            msg_box("%s", "Unable to create help index file");
            close_help();
            return 0;
        }
        return 1;
    }
    s.index = plat::exists(idx) ? openf(idx.c_str(), 4, REC, nullptr) : -1;
    // The usual case needs no lock: record 0 is there and the index is not older than the text.
    if (s.index >= 0 && sizef(s.index) >= REC && index_is_current(b)) return 1;
    if (s.index < 0) {
        // The update lock is a byte of the index file, so a missing index is created, still empty,
        // before the lock can be taken.
        s.index = openf(idx.c_str(), 5, REC, nullptr);
        if (s.index < 0) {
            msg_box("%s", "Unable to create help index file");
            close_help();
            return 0;
        }
    }
    if (!help_update_begin()) {
        msg_box("%s", "Help file is busy: its index could not be rebuilt");
        close_help();
        return 0;
    }
    // Another program may have rebuilt it while this one waited.
    const int ok = sizef(s.index) >= REC && index_is_current(b) ? 1 : replace_index(b);
    // Releases the lock when another program had done the work; after replace_index the depth is
    // already 0.
    help_update_end();
    if (!ok) close_help();
    return ok;
}

void close_help() {
    HelpState& s = help_files_state();
    // Must come before the index is closed, as the lock is released through its handle. It lowers
    // the depth by one level only, hence the reset below.
    help_update_end();
    s.update_depth = 0;
    if (s.text) std::fclose(s.text);
    s.text = nullptr;
    if (s.index >= 0) closef(s.index);
    s.index = -1;
    if (s.lines >= 0) closef(s.lines);
    s.lines = -1;
    if (!s.lines_path.empty()) plat::remove_file(s.lines_path);
    s.lines_path.clear();
    s.line_count = 0;
    s.read_only = false;
}

int rebuild_help_index() {
    HelpState& s = help_files_state();
    msg_note("%s", "Building help index ...");
    s.rec = IndexRec{};
    write_index(0);
    const long size = htext_size();
    long offset = 0;
    long cut = -1;   // where an append cut short begins
    while (offset >= 0 && offset < size) {
        if (size - offset < HELP_HEADER) {
            if (holds_header_digit(offset)) cut = offset;
            break;
        }
        IndexRec r{int32_t(offset), 0};
        if (!read_hdr(r)) break;
        if (!htext_seek(long(r.offset) + HELP_HEADER)) break;
        long count = 0;
        int c;
        while ((c = htext_getc()) != EOF) {
            ++count;
            if (c == '\f') break;
        }
        const int m = s.hdr_msg;
        const bool current = m >= 1 && m <= HELP_MAX_MESSAGE;
        if (current) {
            s.rec = {r.offset, uint16_t(count > 0xffff ? 0xffff : count)};
            write_index(m);
        }
        // A version still marked superseded that reaches the end without its
        // form feed was being appended when its program ended.
        if (c == EOF && !current) cut = r.offset;
        if (c == EOF) break;
        offset = htext_tell();
    }
    // The tail of an append cut short is dropped, so that the next version
    // appended starts on a header of its own.
    if (cut >= 0 && !s.read_only) plat::truncate_fd(plat::stream_fd(s.text), cut);
    s.rec = IndexRec{};
    return 1;
}

int new_help(int n) {
    HelpState& s = help_files_state();
    const int m = help_highest();
    if (m < 0 || n > HELP_MAX_MESSAGE) return 0;
    if (m >= n) return 1;
    if (!help_update_begin()) return 0;
    s.win = default_help_window(screen_rows(), screen_cols());
    int ok = 1;
    // The highest number is asked for again under the lock, because another program may have
    // appended messages since the test above.
    for (int i = help_highest() + 1; ok && i <= n; ++i) {
        // The new version starts at the end of the file; its length 2 is the "\n" and the form
        // feed, though they take three bytes on disk.
        s.rec = {int32_t(htext_size()), 2};
        // write_hdr takes the number from s.msg, so after appending the last message created is
        // the current one.
        s.msg = i;
        // The version is complete before the index points to it.
        ok = write_hdr(s.rec) && write_help(s.rec, "\n\f") && write_index(i);
    }
    help_update_end();
    return ok;
}
