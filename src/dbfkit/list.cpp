// dbfkit list: every record of the table, deleted ones marked with '*', in
// record order or in the order of a named index. Text is read in the
// table's code page; columns are as wide as their field (at most 256
// characters) or their name.
#include <algorithm>
#include <cstdio>

#include "dbfkit/export_values.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

namespace {

struct Column {
    ExportField field;
    int shown;   // bytes of the field shown: its width, at most 256
    int width;   // columns: the bytes shown, at least the name's characters
};

// Appends n blanks.
void pad(std::string& line, size_t have, int width) {
    if (static_cast<int>(have) < width) line.append(static_cast<size_t>(width) - have, ' ');
}

void put_line(std::string& line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stdout);
}

}  // namespace

int cmd_list(const Args& args) {
    const std::string& table = args.operands[0];
    one_pass_reads();
    if (open_table(table) < 0) return EXIT_FAIL;
    if (args.operands.size() > 1) {
        const std::string& index = args.operands[1];
        if (kit_index_open(index.c_str()) < 0) return fail_kit("cannot open index " + index);
    }
    export_use_page(table, args, true);
    static char outbuf[1 << 16];
    std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);

    std::vector<Column> cols;
    std::string line = "Record# ";
    for (const ExportField& f : export_fields()) {
        Column c{f, f.type == 'M' ? 0 : std::min(f.width, 256), 0};
        line += ' ';
        size_t name_chars = append_text(line, f.name);
        c.width = std::max(f.type == 'M' ? 4 : c.shown, static_cast<int>(name_chars));
        pad(line, name_chars, c.width);
        cols.push_back(c);
    }
    put_line(line);

    int rc = kit_top();
    // An index holds each record at most once, so a walk longer than the
    // table is a damaged index going round in circles.
    long shown = 0;
    while (rc >= 0 && !kit_eof()) {
        if (++shown > kit_reccount())
            return fail("the index gives more entries than the table has records; "
                        "see dbfkit check");
        const char* rec = kit_record_buffer();
        char line_start[32];
        std::snprintf(line_start, sizeof line_start, "%7ld %c", kit_recno(), rec && rec[0] == '*' ? '*' : ' ');
        line = line_start;
        for (const Column& c : cols) {
            std::string_view raw = field_bytes(rec, c.field);
            if (c.field.type == 'M') {
                // "Memo" when the record has a memo.
                line += kit_atol(raw.data(), static_cast<int>(raw.size())) > 0 ? "Memo" : "memo";
                pad(line, 4, c.width);
            } else {
                pad(line, append_text(line, raw.substr(0, static_cast<size_t>(c.shown))), c.width);
            }
            line += ' ';
        }
        put_line(line);
        rc = kit_skip(1);
    }
    if (rc < 0) return fail_kit("cannot read " + table);
    export_page_end(table);
    return export_problems_end();
}

namespace {
const OptionEntry list_options[] = {kEncodingOption, kStrictOption, kNoMoreOptions};
}  // namespace

const CommandEntry list_command = {
    "list",
    "list TABLE [INDEX]      records, in index order when an index is named",
    1, 2, list_options, cmd_list,
};
