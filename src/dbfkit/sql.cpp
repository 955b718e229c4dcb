// dbfkit sql: tables as SQL for SQLite or PostgreSQL. One transaction holds
// a CREATE TABLE for each table, with each field's type mapped, followed by
// INSERTs of the records that are not deleted, several hundred rows to a
// statement, text read in each table's code page. Under --strict a byte
// that the page has no character for ends the script with ROLLBACK in
// place of COMMIT, so that nothing is loaded. With --dictionary the
// operands name databases of the dictionary in the current directory, and
// their CREATE TABLE is made from the entries, as koral would create the
// table. Names and values are always quoted, never pasted.
#include <cctype>
#include <cstdio>
#include <cstring>
#include <set>

#include "dbfkit/export_values.h"
#include "platform/files.h"
#include "catalog/dict_read.h"
#include "catalog/compare.h"
#include "dbfkit/sql_text.h"
#include "dbfkit/command.h"
#include "dbfkit/tool.h"

namespace {

struct Column {
    std::string name;   // UTF-8
    char type;
    int width;
    int decimals;
};

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

void put(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }

// A CREATE TABLE; false (message given) when two columns share a name.
bool create_table(Dialect d, const std::string& table, const std::vector<Column>& cols) {
    std::set<std::string> seen;
    for (const Column& c : cols)
        if (!seen.insert(upper(c.name)).second) {
            fail("table " + table + " has the field " + c.name + " twice");
            return false;
        }
    std::string s = "CREATE TABLE " + sql_identifier(table) + " (\n";
    for (size_t i = 0; i < cols.size(); ++i) {
        const Column& c = cols[i];
        s += "  " + sql_identifier(c.name) + " " + sql_type(d, c.type, c.width, c.decimals);
        s += i + 1 < cols.size() ? ",\n" : "\n";
    }
    put(s + ");\n");
    return true;
}

// The literal of one field of the record; NULL for an empty value, and for
// one that is not a value of its type (counted as a problem).
// text is scratch space.
void put_value(Dialect d, const ExportField& f, const char* record, long recno, std::string& s,
               std::string& text) {
    std::string_view raw = field_bytes(record, f);
    std::string value;
    Parsed p;
    switch (f.type) {
    case 'C':
        text.clear();
        append_text(text, trim_text(raw));
        sql_append_string(d, s, text);
        return;
    case 'M':
        // A record without a memo has no value; an empty memo is ''.
        if (kit_atol(raw.data(), static_cast<int>(raw.size())) <= 0) {
            s += "NULL";
            return;
        }
        if (!read_memo(f, recno, value)) {
            export_problem(f, recno, "memo cannot be read");
            s += "NULL";
            return;
        }
        sql_append_string(d, s, text_utf8(value));
        return;
    case 'N': case 'F':
        p = parse_number(raw, value);
        break;
    case 'D':
        p = parse_date(raw, value);
        if (p == Parsed::Value) value = sql_string(d, value);
        break;
    case 'L':
        p = parse_logical(raw, value);
        if (p == Parsed::Value) value = sql_bool(d, value == "T");
        break;
    default:
        if (!binary_field(f.type, f.width)) {   // a type of another dBASE variant, kept byte for byte
            s += sql_bytes(d, raw);
            return;
        }
        p = parse_binary(f.type, raw, value);
        if (p == Parsed::Value && f.type == 'T') value = sql_string(d, value);
        break;
    }
    if (p == Parsed::Invalid)
        export_problem(f, recno, "\"" + printable(std::string(trim_blanks(raw))) + "\" is not a " +
                                     (f.type == 'D' ? "date" : f.type == 'L' ? "logical" : f.type == 'T' ? "date-time" : "number"));
    s += p == Parsed::Value ? value : "NULL";
}

// The table's name in SQL: its file's base name, in UTF-8.
std::string sql_table_name(const std::string& operand) {
    return to_utf8(plat::split_path(table_path(operand)).base);
}

// Rows in one INSERT, and the statement's length in bytes from which no
// more rows join it.
constexpr int kRowsPerInsert = 500;
constexpr size_t kInsertBytes = size_t(1) << 20;

int export_tables(Dialect d, const Args& args) {
    const std::vector<std::string>& tables = args.operands;
    // Every table is opened and checked before anything is written.
    std::vector<int> refs;
    std::set<std::string> names;
    one_pass_reads();
    for (const std::string& t : tables) {
        int ref = open_table(t);
        if (ref < 0) return EXIT_FAIL;
        if (!names.insert(upper(sql_table_name(t))).second)
            return fail("two tables named " + sql_table_name(t));
        refs.push_back(ref);
    }
    static char outbuf[1 << 16];
    std::setvbuf(stdout, outbuf, _IOFBF, sizeof outbuf);
    put(sql_begin(d));
    std::string s, text;
    for (size_t n = 0; n < tables.size(); ++n) {
        kit_select(refs[n]);
        export_use_page(tables[n], args);
        std::vector<ExportField> fields = export_fields();
        std::vector<Column> cols;
        for (const ExportField& f : fields) cols.push_back({text_utf8(f.name), f.type, f.width, f.decimals});
        std::string table = sql_table_name(tables[n]);
        if (!create_table(d, table, cols)) return EXIT_FAIL;
        const std::string insert = "INSERT INTO " + sql_identifier(table) + " VALUES\n(";
        int rows = 0;   // in the statement being built
        int rc = kit_top();
        while (rc >= 0 && !kit_eof()) {
            const char* rec = kit_record_buffer();
            if (rec[0] != '*') {
                long recno = kit_recno();
                s += rows == 0 ? insert : ",\n(";
                for (size_t i = 0; i < fields.size(); ++i) {
                    if (i) s += ',';
                    put_value(d, fields[i], rec, recno, s, text);
                }
                s += ')';
                if (++rows == kRowsPerInsert || s.size() >= kInsertBytes) {
                    s += ";\n";
                    put(s);
                    s.clear();
                    rows = 0;
                }
            }
            rc = kit_skip(1);
        }
        if (rows) {
            s += ";\n";
            put(s);
            s.clear();
        }
        if (rc < 0) return fail_kit("cannot read " + tables[n]);
        export_page_end(tables[n]);
    }
    put(export_strict_failed() ? "ROLLBACK;\n" : sql_commit(d));
    return export_problems_end();
}

// The columns of a database as koral's Create would make its table: the
// kit's rules of table creation applied to its entries; false (message
// given) for a list the kit refuses. A field the rules change is named on
// the standard error stream.
bool dict_columns(const DictDatabase& db, std::vector<Column>& cols) {
    std::vector<KitFieldDef> defs;
    for (const CompareField& f : db.fields) defs.push_back(kit_field_def(f.name.c_str(), f.type, f.width, f.decimals));
    const KitFieldList list = kit_check_fields(static_cast<int>(defs.size()), defs.data());
    if (list.problem != KIT_FIELDS_OK) {
        fail("database " + printable(db.name) + ": " + printable(kit_fields_problem_text(list)));
        return false;
    }
    for (int i : list.changed)
        std::fprintf(stderr, "dbfkit: database %s: %s becomes %s\n", printable(db.name).c_str(),
                     printable(kit_field_text(defs[static_cast<size_t>(i)])).c_str(),
                     kit_field_text(list.fields[static_cast<size_t>(i)]).c_str());
    for (const KitFieldDef& f : list.fields)
        cols.push_back({to_utf8(std::string(f.name, strnlen(f.name, sizeof f.name))), f.type, f.width, f.decimals});
    return true;
}

int export_dictionary(Dialect d, const std::vector<std::string>& wanted) {
    std::vector<DictDatabase> databases;
    std::string error;
    if (read_dict_databases("", databases, error) < 0) return fail(error);
    std::vector<std::pair<std::string, std::vector<Column>>> tables;
    std::set<std::string> names;
    for (const std::string& w : wanted) {
        const DictDatabase* db = nullptr;
        for (const DictDatabase& x : databases)
            if (dict_db_key(x.name) == dict_db_key(w)) db = &x;
        if (!db) return fail("the dictionary has no database " + w);
        if (!names.insert(dict_db_key(db->name)).second) return fail("database " + w + " named twice");
        std::vector<Column> cols;
        if (!dict_columns(*db, cols)) return EXIT_FAIL;
        tables.emplace_back(to_utf8(db->name), cols);
    }
    put(sql_begin(d));
    for (const auto& [name, cols] : tables)
        if (!create_table(d, name, cols)) return EXIT_FAIL;
    put(sql_commit(d));
    return EXIT_OK;
}

}  // namespace

int cmd_sql(const Args& args) {
    Dialect d = args.dialect == "postgresql" ? Dialect::Postgresql : Dialect::Sqlite;
    if (args.dictionary) return export_dictionary(d, args.operands);
    return export_tables(d, args);
}

namespace {
std::string check_dialect(const std::string& value) {
    if (value == "sqlite" || value == "postgresql") return "";
    return "unknown dialect \"" + printable(value) + "\" (sqlite or postgresql)";
}

const OptionEntry sql_options[] = {{"--dialect", nullptr, nullptr, &Args::dialect, check_dialect, "sqlite or postgresql"}, {"--dictionary", nullptr, &Args::dictionary, nullptr, nullptr, nullptr}, kEncodingOption, kStrictOption, kNoMoreOptions};
}  // namespace

const CommandEntry sql_command = {
    "sql",
    "sql [--dialect sqlite|postgresql] TABLE...\n"
    "                               CREATE TABLE and INSERTs in one transaction\n"
    "sql [--dialect D] --dictionary NAME...\n"
    "                               CREATE TABLE from the dictionary entries",
    1, -1, sql_options, cmd_sql,
};
