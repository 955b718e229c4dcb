// dbfkit info: the table's header (file, version, last update, counts and
// lengths), the code page its text is read in and where that came from,
// and its field list.
#include <cstdio>

#include "dbfkit/export_values.h"
#include "dbfkit/table_header.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

namespace {

// Matches the whole byte, not single bits, so 0x03 and 0x83 need entries of their own. A byte not
// listed still gives a string, never null, which the "%s" in cmd_info relies on.
const char* version_name(unsigned v) {
    switch (v) {
    case 0x03: return "dBASE III PLUS, no memo file";
    case 0x83: return "dBASE III PLUS with a memo file";
    case 0x8B: return "dBASE IV with a memo file";
    case 0x43: case 0x63: case 0xCB: return "dBASE IV system table";
    case 0xF5: return "FoxPro with a memo file";
    case 0xFB: return "FoxPro";
    case 0x30: case 0x31: case 0x32: return "Visual FoxPro";
    case 0x04: return "dBASE level 7";
    case 0x8C: return "dBASE level 7 with a memo file";
    default: return "unknown variant";
    }
}

// Case matters: 'C' is known, 'c' is not. The longest name, "Character", has 9 letters and sets
// the "%-9s" column in cmd_info.
const char* type_name(char t) {
    switch (t) {
    case 'C': return "Character";
    case 'N': return "Numeric";
    case 'F': return "Float";
    case 'D': return "Date";
    case 'L': return "Logical";
    case 'M': return "Memo";
    default: return "unknown";
    }
}

}  // namespace

// The kit_ calls take no table argument, so open_table has to succeed before them.
int cmd_info(const Args& args) {
    const std::string& name = args.operands[0];
    if (open_table(name) < 0) return EXIT_FAIL;
    std::string path = table_path(name);
    HeaderBytes h = read_header(path);
    std::printf("Table:         %s\n", printable(path).c_str());
    // A header that could not be read only drops these lines; the code page, counts and field list
    // are still printed.
    if (h.ok) {
        std::printf("Version:       0x%02X (%s)\n", h.version, version_name(h.version));
        if (!h.date().empty())
            std::printf("Last update:   %s\n", h.date().c_str());
        else
            std::printf("Last update:   not recorded\n");
        std::printf("Header bytes:  %u\n", h.header_length);
    }
    const TablePage& page = export_use_page(name, args, true);
    std::printf("Code page:     %s (from %s)\n", page.page->label, printable(page.source).c_str());
    std::printf("Records:       %ld\n", kit_reccount());
    std::printf("Record bytes:  %d\n", kit_record_length());
    int count = kit_field_count();
    std::printf("Fields:        %d\n", count);
    std::printf("\n  #  Name        Type       Width  Dec\n");
    // Field positions count from 1, so the last one is count itself.
    for (int i = 1; i <= count; ++i) {
        long f = kit_field_at(i);
        char t = kit_field_type(f);
        std::string field_name;
        size_t chars = append_text(field_name, kit_field_name(f));
        // Padded by hand because printf widths count bytes, while chars counts characters: a
        // 4-character name holding one two-byte letter gets 6 blanks here, but "%-10s" would add
        // only 5.
        if (chars < 10) field_name.append(10 - chars, ' ');
        // A type byte outside printable ASCII is shown as '?', so no control character reaches the
        // terminal.
        std::printf("%3d  %s  %c %-9s %5d  %3d\n", i, field_name.c_str(), t >= 0x20 && t < 0x7F ? t : '?',
                    type_name(t), kit_field_width(f), kit_field_decimals(f));
    }
    export_page_end(name);
    return export_problems_end();
}

namespace {
const OptionEntry info_options[] = {kEncodingOption, kStrictOption, kNoMoreOptions};
}  // namespace

// The two numbers are the fewest and most operands; cmd_info reads operands[0] without checking.
const CommandEntry info_command = {
    "info",
    "info TABLE              header, code page and field list",
    1, 1, info_options, cmd_info,
};
