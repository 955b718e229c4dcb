// Structure import from a response file: one path or wildcard per line;
// a complete run renames the file to ".BAK".
#include <string>

#include "dict/dict_files.h"
#include "records/dbfdata.h"
#include "platform/files.h"
#include "dict/import.h"
#include "kit/kit.h"
#include "dict/koral_state.h"
#include "screen/msgbox.h"
#include "dict/plain_out.h"
#include "platform/plainscreen.h"
#include "util/text.h"

namespace {

// Longest line; a line of up to this many characters becomes the selected
// path whole (paths are never cut, a cut path could name other files).
constexpr size_t RESP_LINE_MAX = 120;

std::string trimmed(const std::string& s) {
    const char* blanks = " \t\r";
    const size_t b = s.find_first_not_of(blanks);
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(blanks) - b + 1);
}

// One line of the file: import it as a path that may hold a wildcard, close
// what it opened and make the dictionary current again. A path that leads
// to no file is named as skipped, with its line number.
void run_line(const std::string& line, long number) {
    KoralState& st = koral_state();
    ImportState& is = import_state();
    st.selected_path.clear();
    st.current_db.clear();
    const std::string path = trimmed(line);
    if (path.empty()) return;   // blank or voided line
    st.selected_path = path;
    str_upper(st.selected_path);
    if (path.find('*') == std::string::npos && import_target(path).empty()) {
        say_err("\n\tLine %ld skipped: %s was not found.\t\n", number, shown(path).c_str());
        return;
    }
    import_wild();
    if (is.imported_ref >= 0 && is.imported_ref != is.dict_ref) kit_close(is.imported_ref);
    is.imported_ref = -1;
    kit_select(is.dict_ref);
}

// The consumed file keeps its base name with the extension ".BAK"; an older
// file of that name is replaced.
void rename_to_bak(const std::string& name) {
    const std::string real = plat::resolve(name);
    const plat::PathParts parts = plat::split_path(real);
    const std::string bak = parts.dir + parts.base + ".BAK";
    if (plat::resolve(bak) == real) return;   // already named so
    // Still the regular file that was read, not a link put in its place.
    plat::TextFile check;
    if (!check.open_regular(real)) return;
    check.close();
    plat::rename_file(real, bak);
}

}  // namespace

int import_resp(const char* arg) {
    std::string name = arg;
    if (!name.empty() && name[0] == '@') {
        name.erase(0, 1);
        const size_t blank = name.find(' ');
        if (blank != std::string::npos) name.resize(blank);
    }
    // Only a regular file is read (a FIFO or a device would block for
    // good, and a link or device must not be renamed below).
    plat::TextFile file;
    if (name.empty() || !file.open_regular(name)) {
        const std::string text = shown(name);
        msg_box("Couldn't open the response file: %s.  %s",
                name.size() > 20 ? "(oversize)" : text.c_str(), "Press Enter.");
        return 0;
    }
    plat::clear_plain_screen();
    say_err("\n\tUsing the response file: %s\t\n", shown(name).c_str());
    if (open_dict_table() < 0) return 0;   // reported by the kit; the file stays
    ImportState& is = import_state();
    is.dict_ref = kit_ref(DICT_TABLE);
    // Each directory the lines name is read once for the whole file.
    ImportNames listings;

    std::string line;
    long number = 1;
    // An "&" in the leftmost column voids the whole line. Elsewhere it ends
    // what is read of the line, which is then named as skipped: no table
    // name holds an "&".
    enum { TAKE, VOID, AMPERSAND } state = TAKE;
    for (;;) {
        const int c = file.getc();
        const bool end = c == EOF || c == 0xFF;
        if (end || c == '\n') {
            // A last line without its line end is imported like the others.
            if (state == AMPERSAND)
                say_err("\n\tLine %ld skipped: no table name holds \"&\" (one in the first column voids a line)."
                        "\t\n", number);
            else if (state == TAKE && !(end && line.empty())) run_line(line, number);
            // After a failed write the rest is not imported, and the file
            // keeps its name for another run.
            if (is.stopped) return 0;
            if (end) break;
            line.clear();
            state = TAKE;
            ++number;
            continue;
        }
        if (state != TAKE) continue;
        if (c == '&') {
            state = line.empty() ? VOID : AMPERSAND;
            continue;
        }
        if (line.size() == RESP_LINE_MAX) {
            say_err("\nError:  pathname over 120 characters.  Press a key to continue.");
            koral_wait_key();
            return 0;
        }
        line += static_cast<char>(c);
    }
    file.close();
    rename_to_bak(name);
    return 1;
}
