// The rules of table creation held in one place: for each dictionary, the
// kit's creation, koral's Create and dbfkit's SQL from the dictionary
// accept exactly the same field lists and make the same fields of them.
#include "menu_fixture.h"

#include <cstdio>
#include <deque>
#include <sys/wait.h>

#include "dict/db_create.h"

#ifdef KORAL_DBFKIT
namespace {

using F = MenuOps::Field;

struct Case {
    const char* what;
    std::vector<DictLine> entries;   // the database is "T" in any case
    bool accepted;
    std::vector<F> made;             // the fields when accepted
};

std::vector<DictLine> many(int n, int width) {
    static std::deque<std::string> names;
    std::vector<DictLine> out;
    for (int i = 0; i < n; ++i) {
        names.push_back("F" + std::to_string(i));
        out.push_back({i + 1, "T", names.back().c_str(), "C", width, 0});
    }
    return out;
}

const Case kCases[] = {
    {"C of width 300", {{1, "T", "LONG", "C", 300, 0}}, true, {{"LONG", 'C', 254, 0}}},
    {"N(24,15) and N(3,5)", {{1, "T", "REAL", "N", 24, 15}, {2, "T", "SMALL", "N", 3, 5}}, true,
     {{"REAL", 'N', 19, 15}, {"SMALL", 'N', 3, 1}}},
    {"128 fields", many(128, 1), true, {}},
    {"129 fields", many(129, 1), false, {}},
    {"a record of 4000 bytes", many(16, 249) /* 1 + 16 * 249 = 3985 */, true, {}},
    {"a record over 4000 bytes", many(17, 240), false, {}},
    {"\"orders\" and \"ORDERS\" are one database", {{1, "t", "A", "C", 3, 0}, {2, "T", "B", "N", 5, 2}}, true,
     {{"A", 'C', 3, 0}, {"B", 'N', 5, 2}}},
    {"a name cut at a blank", {{1, "T", "MY FIELD", "C", 4, 0}}, true, {{"MY", 'C', 4, 0}}},
    {"a name twice after cutting", {{1, "T", "AB CD", "C", 4, 0}, {2, "T", "AB", "C", 4, 0}}, false, {}},
    {"a name starting with a digit", {{1, "T", "1X", "C", 4, 0}}, false, {}},
    {"a C of width 0", {{1, "T", "A", "C", 0, 0}}, false, {}},
    {"fixed widths of D, L, M", {{1, "T", "D", "D", 3, 0}, {2, "T", "L", "L", 9, 0}, {3, "T", "M", "M", 4, 0}},
     true, {{"D", 'D', 8, 0}, {"L", 'L', 1, 0}, {"M", 'M', 10, 0}}},
};

// The PostgreSQL column type dbfkit gives a field (its C and N widths are
// visible there).
std::string pg_type(const F& f) {
    switch (f.type) {
    case 'C': return "VARCHAR(" + std::to_string(f.width) + ")";
    case 'N':
        if (f.dec > 0) return "NUMERIC(" + std::to_string(f.width) + "," + std::to_string(f.dec) + ")";
        return f.width <= 9 ? "INTEGER" : f.width <= 18 ? "BIGINT" : "NUMERIC(" + std::to_string(f.width) + ")";
    case 'D': return "DATE";
    case 'L': return "BOOLEAN";
    default: return "TEXT";
    }
}

// dbfkit's SQL of database T: the "NAME TYPE" column lines, or false when
// it refused the list.
bool dbfkit_columns(std::vector<std::string>& cols) {
    cols.clear();
    std::FILE* p = ::popen(KORAL_DBFKIT " sql --dialect postgresql --dictionary T 2>/dev/null", "r");
    if (!p) return false;
    std::string out;
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, n);
    const int status = ::pclose(p);
    // Column lines: two blanks, the quoted name, its type, a comma but
    // on the last one.
    size_t start = 0;
    while (start < out.size()) {
        size_t end = out.find('\n', start);
        if (end == std::string::npos) end = out.size();
        std::string line = out.substr(start, end - start);
        start = end + 1;
        if (line.rfind("  \"", 0) != 0) continue;
        if (!line.empty() && line.back() == ',') line.pop_back();
        cols.push_back(line.substr(2));
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class FieldRules : public MenuOps {};

TEST_F(FieldRules, KitCreateAndSqlAcceptTheSameListsAndMakeTheSameFields) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        kit_close_all();
        for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX", "T.DBF", "T.DBT", "K.DBF",
                              "K.DBT"})
            std::remove(f);
        add_entries(c.entries);

        // The kit, given the entries' fields.
        std::vector<KitFieldDef> defs;
        for (const DictLine& l : c.entries) defs.push_back(kit_field_def(l.field, l.type[0], int(l.width), int(l.dec)));
        const int was = kit_select(-1);
        const int ref = kit_create("K", static_cast<int>(defs.size()), defs.data(), 0);
        EXPECT_EQ(ref >= 0, c.accepted) << "kit_create";
        std::vector<F> by_kit;
        if (ref >= 0) {
            kit_close(ref);
            by_kit = fields_of("K.DBF");
        }
        kit_select(was);

        // koral's Create (every question answered Yes).
        std::string sel = "T";
        EXPECT_EQ(field_list_problem(defs).empty(), c.accepted) << field_list_problem(defs);
        EXPECT_EQ(create_db(sel) == CREATE_DONE, c.accepted) << (said().empty() ? "" : said().back());
        std::vector<F> by_create;
        if (c.accepted) by_create = fields_of("T.DBF");

        // dbfkit sql --dictionary.
        kit_close_all();
        std::vector<std::string> cols;
        EXPECT_EQ(dbfkit_columns(cols), c.accepted) << "dbfkit sql";

        if (!c.accepted) continue;
        EXPECT_EQ(by_create, by_kit);
        if (!c.made.empty()) EXPECT_EQ(by_kit, c.made);
        else EXPECT_EQ(by_kit.size(), c.entries.size());
        std::vector<std::string> want;
        for (const F& f : by_kit) want.push_back("\"" + f.name + "\" " + pg_type(f));
        EXPECT_EQ(cols, want);
    }
}

}  // namespace
#endif
