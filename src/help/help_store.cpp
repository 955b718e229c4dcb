// Moving a message's text between the help file and a plain text file:
// out for the editor, and back in as the message's new version. The new
// version is appended and complete before the index is switched to it and
// the old one is marked superseded, so that a failure at any step leaves a
// readable text.
#include "help/help_edit.h"

#include "help/help_files.h"
#include "platform/openfile.h"
#include "platform/files.h"
#include "screen/msgbox.h"

#include <cerrno>
#include <cstring>

namespace {

// Characters that would end the version (form feed) or the whole file
// (Ctrl-Z) are not taken into a help text.
bool storable(int c) { return c != '\f' && c != 0x1A; }

}  // namespace

int helptofile(const std::string& file) {
    HelpState& s = help_files_state();
    plat::TextFile out;
    if (!out.open(file, "w")) {
        msg_box("%s", "helptofile(): can not open text file");
        return 0;
    }
    if (!read_index(s.msg) || s.rec.length == 0 ||
        !htext_seek(find_header(s.rec.offset) + HELP_HEADER))
        return 0;
    std::string text;
    for (long i = 0; i < s.rec.length; ++i) {
        const int c = htext_getc();
        if (c == EOF || c == '\f') break;
        text += char(c);
    }
    return out.put(text) ? 1 : 0;
}

int filetohelp(const std::string& file) {
    HelpState& s = help_files_state();
    plat::TextFile in;
    if (!in.open(file, "r")) {
        msg_box("%s", "filetohelp(): can not open text file");
        return 0;
    }
    std::string text;
    for (int c; (c = in.getc()) != EOF;)
        if (storable(c)) text += char(c);
    in.close();
    if (text.size() + 1 > 0xffff) {
        msg_box("%s", "filetohelp(): The text is too long for a help message");
        return 0;
    }
    if (!help_update_begin()) {
        msg_box("%s", "Help file is busy: the text was not stored");
        return 0;
    }
    const bool had_old = read_index(s.msg);
    const IndexRec old = had_old ? s.rec : IndexRec{};
    const long end = htext_size();
    const IndexRec rec{int32_t(end), uint16_t(text.size() + 1)};

    // 1. The new version, complete, under a superseded header until it is.
    int ok = end >= 0 && mark_hdr(rec) && write_help(rec, text + "\f");
    // 2. Its own header, then the index points to it.
    ok = ok && write_hdr(rec);
    if (ok) {
        s.rec = rec;
        ok = write_index(s.msg);
    }
    if (!ok) {
        const int why = errno;
        plat::truncate_fd(plat::stream_fd(s.text), end);
        help_touch_index();
        help_update_end();
        msg_box("filetohelp(): can't write to the help files: %s", std::strerror(why));
        return 0;
    }
    // 3. The old version superseded and counted as garbage; the index is
    //    written last, so that it stays newer than the text file.
    if (had_old && old.length > 0 && old.offset < end) mark_hdr({int32_t(find_header(old.offset)), 0});
    s.rec = IndexRec{};
    if (read_index(0)) {
        const long garbage = long(s.rec.length) + (had_old ? old.length : 0);
        s.rec.length = uint16_t(garbage > 0xffff ? 0xffff : garbage);
        write_index(0);
    }
    const int eaten = eat_garbage(s.base);
    help_update_end();
    if (!eaten) {
        msg_box("%s", "filetohelp(): got FALSE from eat_garbage()");
        return 0;
    }
    lock_index_file(s.msg, 2);
    if (!create_line_index() || !build_help_ndxfile(s.msg)) {
        msg_box("%s", "filetohelp(): build_help_ndxfile failed");
        return 0;
    }
    read_index(s.msg);
    return 1;
}
