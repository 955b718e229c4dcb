// Building a help file set from its plain text source.
#include "help/help_build.h"

#include "platform/files.h"
#include "records/recfile.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace {

// The window of shipped messages unless the source gives one: centred,
// wide enough for 68-column text, above the key bar of a 24-row screen.
HelpWindow shipped_window() {
    HelpWindow w;
    w.top = 3;
    // With these values the window covers rows 3 to 21 and columns 6 to 75.
    w.left = 6;
    w.width = 70;
    w.height = 19;
    w.box_attr = 5;   // frame and highlighted words brighter than the text
    return w;
}

// Runs when the next header or the end of the source closes a message. Blank lines at the end are
// dropped but one line end stays: "a\n\n\n" becomes "a\n", and a lone line end becomes an empty
// text.
void end_message(std::vector<HelpSource>& out) {
    if (out.empty()) return;
    std::string& t = out.back().text;
    while (t.size() >= 2 && t.compare(t.size() - 2, 2, "\n\n") == 0) t.pop_back();
    if (t == "\n") t.clear();
}

}  // namespace

// Text before the first header is ignored. On false, error says what was wrong and out may hold
// the messages read so far.
bool parse_help_source(const std::string& source, std::vector<HelpSource>& out, std::string& error) {
    out.clear();
    std::istringstream in(source);
    std::string line;
    int lineno = 0;
    while (std::getline(in, line)) {
        ++lineno;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Tested before the single "@", which starts a header. One "@" is removed, so "@@home"
        // becomes the text line "@home".
        if (line.rfind("@@", 0) == 0) {
            if (!out.empty()) out.back().text += line.substr(1) + "\n";
            continue;
        }
        if (line.empty() || line[0] != '@') {
            if (!out.empty()) {
                for (char c : line)
                    if (c == '\f' || c == 0x1A) {
                        // A form feed is the end mark that build_help_set puts after each text, so
                        // it cannot be part of one.
                        error = "line " + std::to_string(lineno) + ": form feed or Ctrl-Z in a text";
                        return false;
                    }
                out.back().text += line + "\n";
            }
            continue;
        }
        end_message(out);
        std::istringstream words(line.substr(1));
        HelpSource m;
        m.win = shipped_window();
        int top, left, width, height;
        if (!(words >> m.number) || m.number < 1 || m.number > HELP_MAX_MESSAGE) {
            error = "line " + std::to_string(lineno) + ": a message number from 1 to 65534 expected";
            return false;
        }
        // The window is optional, but once a top is given the other three must follow, as in "@12
        // 3 6 70 19". The upper limit of 255 keeps the casts below lossless.
        if (words >> top) {
            if (!(words >> left >> width >> height) || top < 1 || left < 1 || width < 10 || height < 4 ||
                width > 255 || height > 255 || top > 255 || left > 255) {
                error = "line " + std::to_string(lineno) + ": window \"top left width height\" expected";
                return false;
            }
            m.win.top = int16_t(top);
            m.win.left = int16_t(left);
            m.win.width = int16_t(width);
            m.win.height = int16_t(height);
        }
        for (const HelpSource& o : out)
            if (o.number == m.number) {
                error = "line " + std::to_string(lineno) + ": message " + std::to_string(m.number) + " given twice";
                return false;
            }
        out.push_back(m);
    }
    end_message(out);
    for (const HelpSource& m : out)
        if (m.text.size() + 1 > 0xffff) {
            error = "message " + std::to_string(m.number) + " is too long";
            return false;
        }
    // The source may list messages in any order, but build_help_set needs them ascending to fill
    // the gaps between numbers.
    std::sort(out.begin(), out.end(), [](const HelpSource& a, const HelpSource& b) { return a.number < b.number; });
    return true;
}

// Replaces an existing set of the same base name. The writers work on the shared help state, which
// is reset before the build and again on either way out.
bool build_help_set(const std::string& base, const std::vector<HelpSource>& messages, std::string& error) {
    help_files_reset();
    HelpState& s = help_files_state();
    const std::string txt = help_name(base, ".hlp"), idx = help_name(base, ".ndx");
    plat::remove_file(txt);
    plat::remove_file(idx);
    s.base = base;
    s.text = htext_open(txt, "w+b");
    s.index = s.text ? openf(idx.c_str(), 5, 6, nullptr) : -1;
    if (!s.text || s.index < 0) {
        error = "cannot create " + (s.text ? idx : txt);
        help_files_reset();
        return false;
    }
    s.rec = IndexRec{};
    write_index(0);
    bool ok = true;
    for (const HelpSource& m : messages) {
        // Covers skipped numbers: with 3 as the highest so far, message 7 first calls new_help
        // with 6.
        if (help_highest() < m.number - 1) ok = ok && new_help(m.number - 1);
        s.msg = m.number;
        s.win = m.win;
        // The offset is the text file's size before this message is written, so it must be taken
        // first. The text "abc\n" gets length 5 with its form feed.
        s.rec = {int32_t(htext_size()), uint16_t(m.text.size() + 1)};
        // After one failure ok stays false and the remaining writes are skipped.
        ok = ok && write_hdr(s.rec) && write_help(s.rec, m.text + "\f") && write_index(m.number);
    }
    // The index last, so that it is not older than the text.
    s.rec = IndexRec{};
    ok = ok && write_index(0);
    if (!ok) error = "cannot write " + txt;
    help_files_reset();
    return ok;
}
