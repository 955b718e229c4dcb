// SQLite's side of the benchmark: the table t(name TEXT, amount REAL, city
// TEXT) in a database file beside the kit's table, with the indexes t_name
// and t_amount, and the copy a that takes the appended rows under three
// indexes. Bulk work runs inside one transaction; settings are SQLite's
// defaults.
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "workload.h"

namespace {

// Runs the SQL counterpart of each kit task over one connection held in side. sql_load opens it
// and must come first, and sql_finish closes it. Statements without results go through exec, while
// repeated or row-returning ones are prepared, stepped and finalized. Before a repeated build the
// index has to be dropped, and before the appends sql_prepare_appends has to rebuild table a. The
// tallies add up the same columns as the kit's, and an SQLite error ends the process.
struct SqlSide {
    sqlite3* db = nullptr;
};
SqlSide side;

[[noreturn]] void die(const char* what) {
    std::fprintf(stderr, "kit_vs_sqlite: %s failed: %s\n", what, sqlite3_errmsg(side.db));
    std::exit(1);
}

// sqlite3_exec runs every statement in the string in turn and stops at the first error, so a
// BEGIN, its work and its COMMIT can be passed together.
void exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(side.db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "kit_vs_sqlite: %s: %s\n", sql, err ? err : "");
        std::exit(1);
    }
}

// The length -1 makes SQLite read up to the terminating zero. The caller must finalize the
// statement.
sqlite3_stmt* prepare(const char* sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(side.db, sql, -1, &st, nullptr) != SQLITE_OK) die(sql);
    return st;
}

// A table name cannot be a bound parameter, so it is joined into the text. The load passes a null
// tally because it needs no sums.
void insert_rows(const char* table, const std::vector<Row>& rows, Tally* t) {
    std::string sql = std::string("INSERT INTO ") + table + " VALUES (?1, ?2, ?3)";
    sqlite3_stmt* st = prepare(sql.c_str());
    // Without this, each insert would be a transaction of its own, with its own commit cost.
    exec("BEGIN");
    for (const Row& r : rows) {
        // SQLITE_STATIC tells SQLite not to copy the text, so the row's string must stay unchanged
        // until the step is done.
        sqlite3_bind_text(st, 1, r.name.data(), static_cast<int>(r.name.size()), SQLITE_STATIC);
        sqlite3_bind_double(st, 2, r.amount);
        sqlite3_bind_text(st, 3, r.city.data(), static_cast<int>(r.city.size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) die("insert");
        // A stepped statement must be reset before new values can be bound for the next row.
        sqlite3_reset(st);
        if (t) {
            t->sum += r.amount;
            t->letters += r.name[0];
        }
    }
    exec("COMMIT");
    sqlite3_finalize(st);
}

long count_rows(const char* table) {
    std::string sql = std::string("SELECT count(*) FROM ") + table;
    sqlite3_stmt* st = prepare(sql.c_str());
    if (sqlite3_step(st) != SQLITE_ROW) die("count");
    long n = static_cast<long>(sqlite3_column_int64(st, 0));
    sqlite3_finalize(st);
    return n;
}

// The plan SQLite chooses, so that the output shows the index is used.
void show_plan(const char* sql) {
    // With this prefix SQLite describes the plan instead of running the query, so the unbound ?1
    // does no harm. Column 3 of each row holds the description.
    std::string explain = std::string("EXPLAIN QUERY PLAN ") + sql;
    sqlite3_stmt* st = prepare(explain.c_str());
    while (sqlite3_step(st) == SQLITE_ROW)
        std::fprintf(stderr, "sqlite plan: %s: %s\n", sql,
                     reinterpret_cast<const char*>(sqlite3_column_text(st, 3)));
    sqlite3_finalize(st);
}

// Amount and city are not in the index on name, so following it still means fetching each row from
// the table.
const char scan_sql[] = "SELECT name, amount, city FROM t ORDER BY name";
// LIMIT 1 stops at the first match when a name occurs more than once, as one kit_seek lands on one
// record.
const char seek_sql[] = "SELECT name, amount, city FROM t WHERE name = ?1 LIMIT 1";

}  // namespace

void sql_load() {
    if (sqlite3_open("bench.db", &side.db) != SQLITE_OK) die("sqlite3_open");
    exec("CREATE TABLE t(name TEXT, amount REAL, city TEXT)");
    insert_rows("t", workload().rows, nullptr);
    sql_build_char_index();
    sql_build_num_index();
    // The plans are printed after the indexes exist, since SQLite can choose only from those
    // present.
    show_plan(scan_sql);
    show_plan(seek_sql);
}

// CREATE INDEX fails if the name is taken, so this must run before each rebuild. IF EXISTS lets it
// pass when there is nothing to drop.
void sql_drop_index(const char* name) {
    std::string sql = std::string("DROP INDEX IF EXISTS ") + name;
    exec(sql.c_str());
}

void sql_build_char_index() { exec("BEGIN; CREATE INDEX t_name ON t(name); COMMIT"); }

void sql_build_num_index() { exec("BEGIN; CREATE INDEX t_amount ON t(amount); COMMIT"); }

Tally sql_scan_by_name() {
    Tally t;
    sqlite3_stmt* st = prepare(scan_sql);
    exec("BEGIN");
    int rc;
    // The last code is kept because the loop ends both at the end of the rows and on an error;
    // only SQLITE_DONE is the normal end.
    while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        ++t.rows;
        t.sum += sqlite3_column_double(st, 1);
        t.letters += sqlite3_column_text(st, 0)[0];
    }
    if (rc != SQLITE_DONE) die("scan");
    sqlite3_finalize(st);
    exec("COMMIT");
    return t;
}

Tally sql_seek_names() {
    Tally t;
    sqlite3_stmt* st = prepare(seek_sql);
    exec("BEGIN");   // one read transaction around the bulk work
    for (const std::string& key : workload().seek_keys) {
        sqlite3_bind_text(st, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
        int rc = sqlite3_step(st);
        // One step is enough, as the query yields at most one row. A missing key gives SQLITE_DONE
        // and is simply not counted.
        if (rc == SQLITE_ROW) {
            ++t.rows;
            t.sum += sqlite3_column_double(st, 1);
            t.letters += sqlite3_column_text(st, 0)[0];
        } else if (rc != SQLITE_DONE) {
            die("seek");
        }
        sqlite3_reset(st);
    }
    exec("COMMIT");
    sqlite3_finalize(st);
    return t;
}

void sql_prepare_appends() {
    // Dropping the table drops its indexes too, which frees their names for the statements below.
    exec("DROP TABLE IF EXISTS a");
    exec("BEGIN; CREATE TABLE a AS SELECT * FROM t; "
         "CREATE INDEX a_name ON a(name); CREATE INDEX a_amount ON a(amount); "
         "CREATE INDEX a_city ON a(city); COMMIT");
}

Tally sql_append_rows() {
    Tally t;
    long before = count_rows("a");
    insert_rows("a", workload().new_rows, &t);
    // The rows are counted in the table before and after, so the tally shows what was stored.
    t.rows = count_rows("a") - before;
    return t;
}

void sql_finish() {
    sqlite3_close(side.db);
    side.db = nullptr;
}
