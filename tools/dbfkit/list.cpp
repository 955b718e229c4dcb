// dbfkit list: every record of the table, deleted ones marked with '*', in
// record order or in the order of a named index.
#include <algorithm>
#include <cstdio>

#include "tool.h"

namespace {

struct Column {
    long fref;
    char type;
    int width;   // shown width: the field's width, at least the name's
    std::string name;
};

std::string field_text(const Column& c) {
    if (c.type == 'M') {
        // The memo's block number: "Memo" when the record has a memo.
        return kit_field_double(c.fref) > 0 ? "Memo" : "memo";
    }
    return printable(kit_field_str(c.fref));
}

std::string pad(const std::string& s, int width) {
    return static_cast<int>(s.size()) >= width ? s : s + std::string(width - s.size(), ' ');
}

void print_line(std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::printf("%s\n", line.c_str());
}

}  // namespace

int cmd_list(const Args& args) {
    const std::string& table = args.operands[0];
    if (open_table(table) < 0) return EXIT_FAIL;
    if (args.operands.size() > 1) {
        const std::string& index = args.operands[1];
        if (kit_index_open(index.c_str()) < 0) return fail_kit("cannot open index " + index);
    }
    std::vector<Column> cols;
    for (int i = 1; i <= kit_field_count(); ++i) {
        Column c;
        c.fref = kit_field_at(i);
        c.type = kit_field_type(c.fref);
        c.name = printable(kit_field_name(c.fref));
        int w = c.type == 'M' ? 4 : std::min(kit_field_width(c.fref), 256);
        c.width = std::max(w, static_cast<int>(c.name.size()));
        cols.push_back(c);
    }
    std::string head = "Record# ";
    for (const Column& c : cols) head += " " + pad(c.name, c.width);
    print_line(head);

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
        std::snprintf(line_start, sizeof line_start, "%7ld %c", kit_recno(),
                      rec && rec[0] == '*' ? '*' : ' ');
        std::string line = line_start;
        for (const Column& c : cols) line += pad(field_text(c), c.width) + " ";
        print_line(line);
        rc = kit_skip(1);
    }
    if (rc < 0) return fail_kit("cannot read " + table);
    return EXIT_OK;
}
