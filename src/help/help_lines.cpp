// The line index of the message on display: a 6-byte record per line
// locating its start in the help text file, so that any line is read
// directly while the message scrolls.
#include "help/help_files.h"

#include "platform/openfile.h"
#include "platform/files.h"
#include "platform/workfiles.h"
#include "records/recfile.h"
#include "screen/msgbox.h"

#include <cstdio>

namespace {

constexpr int REC = 6;

}  // namespace

// Creates the line index exclusively in TMP (or the current directory).
int create_line_index() {
    HelpState& s = help_files_state();
    if (s.lines >= 0) closef(s.lines);
    if (!s.lines_path.empty()) plat::remove_file(s.lines_path);
    s.lines = -1;
    s.lines_path.clear();
    char name[16];
    std::snprintf(name, sizeof name, "%04X.tdx", unsigned(plat::process_id()) & 0xFFFFu);
    std::string path;
    const int fd = plat::create_temp(plat::env("TMP"), name, path);
    if (fd < 0) {
        msg_box("%s", "Unable to create help index file");
        return 0;
    }
    plat::close_fd(fd);
    plat::work_file_add(path);
    s.lines_path = path;
    s.lines = openf(path.c_str(), 4, REC, nullptr);
    if (s.lines < 0) {
        plat::remove_file(path);
        s.lines_path.clear();
        msg_box("%s", "Unable to create help index file");
        return 0;
    }
    return 1;
}

int build_help_ndxfile(int n) {
    HelpState& s = help_files_state();
    s.line_count = 0;
    if (s.lines < 0) return 0;
    if (!read_index(n)) {
        msg_box("%s", "build_help_ndxfile(): read_index failed");
        return 0;
    }
    s.rec.offset = int32_t(find_header(s.rec.offset));
    if (!htext_seek(long(s.rec.offset) + HELP_HEADER)) {
        msg_box("%s", "build_help_ndxfile(): fseek failed");
        return 0;
    }
    put_index_rec(s.lines, 0, {s.rec.offset, 0});
    long start = s.rec.offset, total = 0, count = 0;
    int c = 0;
    while (total < s.rec.length && (c = htext_getc()) != EOF) {
        ++total;
        ++count;
        if (c == '\f') break;
        if (c == '\n') {
            put_index_rec(s.lines, ++s.line_count, {int32_t(start), uint16_t(count)});
            start = htext_tell() - HELP_HEADER;
            count = 0;
        }
    }
    // The last line, ended by the form feed, the message length or the end
    // of the file; counted with one character more when no form feed ends
    // it, so that reading it back drops no character of text.
    if (c != '\f') ++count;
    put_index_rec(s.lines, ++s.line_count, {int32_t(start), uint16_t(count > 0xffff ? 0xffff : count)});
    return 1;
}

std::string help_line(int k) {
    HelpState& s = help_files_state();
    std::string line;
    if (s.lines < 0 || k < 1 || k > s.line_count) return line;
    const IndexRec r = get_index_rec(s.lines, k);
    if (r.length < 1 || !htext_seek(long(r.offset) + HELP_HEADER)) return line;
    for (int i = 0; i + 1 < r.length; ++i) {
        const int c = htext_getc();
        if (c == EOF || c == '\n' || c == '\f') break;
        line += char(c);
    }
    return line;
}
