// dbfkit csv: the records of a table as CSV (RFC 4180: CR LF line ends,
// fields quoted when they hold a comma, a quote or a line break), with a
// header line of field names, text in UTF-8 (read in the table's code
// page), dates as YYYY-MM-DD, logicals
// as T, F or empty, numbers as stored and memos as their text. Deleted
// records are left out unless --deleted asks for them; then a last column
// _DELETED (a name no dBASE field can have) says T or F. The binary
// fields of Visual FoxPro tables are written as numbers and date-times,
// other fields of unknown types as hexadecimal bytes.
#include <cstdio>

#include "dbfkit/export_values.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

namespace {

void put_csv_field(std::string& line, std::string_view utf8) {
    bool quote = utf8.find_first_of(",\"\r\n") != std::string_view::npos;
    if (!quote) {
        line += utf8;
        return;
    }
    line += '"';
    for (char c : utf8) {
        if (c == '"') line += '"';
        line += c;
    }
    line += '"';
}

// The CSV text of one field of the record, in UTF-8. Nothing is lost:
// bytes that are not a valid date or logical are written as they stand.
bool csv_text(const ExportField& f, const char* record, long recno, std::string& out) {
    std::string_view raw = field_bytes(record, f);
    std::string value;
    out.clear();
    switch (f.type) {
    case 'C':
        append_text(out, trim_text(raw));
        return true;
    case 'N': case 'F':
        append_text(out, trim_blanks(raw));
        return true;
    case 'D':
        if (parse_date(raw, value) == Parsed::Invalid) value = trim_blanks(raw);
        append_text(out, value);
        return true;
    case 'L':
        if (parse_logical(raw, value) == Parsed::Invalid) value = trim_blanks(raw);
        append_text(out, value);
        return true;
    case 'M':
        if (!read_memo(f, recno, value)) return false;
        append_text(out, value);
        return true;
    default:   // a type of another dBASE variant, often binary
        if (binary_field(f.type, f.width) && parse_binary(f.type, raw, value) != Parsed::Invalid)
            out = value;
        else
            out = hex_bytes(raw);
        return true;
    }
}

}  // namespace

int cmd_csv(const Args& args) {
    const std::string& table = args.operands[0];
    one_pass_reads();
    if (open_table(table) < 0) return EXIT_FAIL;
    export_use_page(table, args);
    std::vector<ExportField> fields = export_fields();
    static char outbuf[1 << 16];
    std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);

    std::string line, text;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) line += ',';
        put_csv_field(line, text_utf8(fields[i].name));
    }
    if (args.deleted) line += ",_DELETED";
    line += "\r\n";
    std::fwrite(line.data(), 1, line.size(), stdout);

    int rc = kit_top();
    while (rc >= 0 && !kit_eof()) {
        const char* rec = kit_record_buffer();
        bool deleted = rec[0] == '*';
        if (!deleted || args.deleted) {
            long recno = kit_recno();
            line.clear();
            for (size_t i = 0; i < fields.size(); ++i) {
                if (i) line += ',';
                if (!csv_text(fields[i], rec, recno, text))
                    export_problem(fields[i], recno, "memo cannot be read");
                // A lone empty field would make an empty line, which readers
                // take for no record at all.
                if (text.empty() && fields.size() == 1 && !args.deleted)
                    line += "\"\"";
                else
                    put_csv_field(line, text);
            }
            if (args.deleted) line += deleted ? ",T" : ",F";
            line += "\r\n";
            std::fwrite(line.data(), 1, line.size(), stdout);
        }
        rc = kit_skip(1);
    }
    if (rc < 0) return fail_kit("cannot read " + table);
    export_page_end(table);
    return export_problems_end();
}

namespace {
const OptionEntry csv_options[] = {{"--deleted", nullptr, &Args::deleted, nullptr, nullptr, nullptr}, kEncodingOption, kStrictOption, kNoMoreOptions};
}  // namespace

const CommandEntry csv_command = {
    "csv",
    "csv [--deleted] TABLE   records as CSV in UTF-8 (--deleted: all)",
    1, 1, csv_options, cmd_csv,
};
