// libFuzzer target: opening tables and indexes from arbitrary bytes, and index expressions. The
// first input byte chooses what the rest is:
//   0  a table (.DBF)
//   1  a table and its memo file: two bytes of DBF length, the .DBF, the .DBT
//   2  an index (.NDX) opened through the kit on a fixed sound table
//   3  an index opened directly through the index part
//   4  a printer capability file (fuzz_prtcap.cpp)
//   5  help files (fuzz_help.cpp), shown as they are
//   6  help files whose index is first rebuilt from the text
//   7  an index expression built over the fixed table (fuzz_expr.cpp)
//   8  field bytes and texts through dbfkit's export value writers (fuzz_export.cpp)
// Each file is opened, walked a bounded number of steps and closed; the
// files must then hold exactly the bytes written. Errors must come back as
// error numbers: a crash, a sanitizer report, a hang (libFuzzer's -timeout)
// or an oversized allocation (-malloc_limit_mb) is a finding.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "kit/kit.h"
#include "kit/ndx/ndx.h"
#include "fuzz_export.h"
#include "fuzz_expr.h"
#include "fuzz_help.h"

namespace {

namespace fs = std::filesystem;

constexpr int max_steps = 300;    // records or entries walked per input

struct FuzzState {
    fs::path dir;                   // private directory of the files
    std::vector<ndx::FieldInfo> idx_fields;   // fields of IDXT for mode 3
};
FuzzState state;

// A file of the private directory, by base name. The working directory is
// left alone: libFuzzer writes its logs and findings there.
std::string at(const char* name) { return (state.dir / name).string(); }

void quiet_handler(int, const char*) {}

void write_bytes(const char* name, const uint8_t* data, size_t size) {
    std::ofstream out(at(name), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out) {
        std::fprintf(stderr, "fuzz_open: cannot write %s\n", name);
        std::abort();
    }
}

// The file must be exactly as written: opening and reading change nothing.
void expect_unchanged(const char* name, const uint8_t* data, size_t size) {
    std::ifstream in(at(name), std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (now.size() != size || (size && std::memcmp(now.data(), data, size) != 0)) {
        std::fprintf(stderr, "fuzz_open: %s changed (%zu bytes written, %zu now)\n", name, size,
                     now.size());
        std::abort();
    }
}

// An index opened through the kit on IDXT is either left exactly as it
// was, or, found stale or cut short against the table, rebuilt: then it is
// a sound index of IDXT's records.
void expect_unchanged_or_rebuilt(const uint8_t* data, size_t size) {
    std::ifstream in(at("FZ.NDX"), std::ios::binary);
    std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (now.size() == size && (size == 0 || std::memcmp(now.data(), data, size) == 0)) return;
    ndx::File f;
    std::string problem;
    std::vector<std::pair<std::string, uint32_t>> all;
    if (ndx::open(f, at("FZ.NDX")) != 0 || ndx::check(f, problem) != 0 || ndx::entries(f, all) != 0) {
        std::fprintf(stderr, "fuzz_open: FZ.NDX changed into an unsound index (%s)\n", problem.c_str());
        std::abort();
    }
    const bool unique = f.unique;
    ndx::close(f);
    if (unique ? all.empty() || all.size() > 40 : all.size() != 40) {
        std::fprintf(stderr, "fuzz_open: FZ.NDX rebuilt with %zu entries for 40 records\n", all.size());
        std::abort();
    }
}

// Opening creates no file either (a memo file for a table that lacks one,
// a lock or work file left behind): only the inputs and IDXT may be there.
void expect_no_new_files(bool memo_given) {
    for (const fs::directory_entry& e : fs::directory_iterator(state.dir)) {
        std::string n = e.path().filename().string();
        bool known = n == "IDXT.DBF" || n == "FZ.DBF" || n == "FZ.NDX" ||
                     (n == "FZ.DBT" && memo_given);
        if (!known) {
            std::fprintf(stderr, "fuzz_open: opening left the file %s behind\n", n.c_str());
            std::abort();
        }
    }
}

// Reads every field of the current record the way the programs do.
void read_fields() {
    static char memo[4096];
    int count = kit_field_count();
    for (int i = 1; i <= count; ++i) {
        long f = kit_field_at(i);
        (void)kit_field_name(f);
        (void)kit_field_width(f);
        (void)kit_field_decimals(f);
        std::string s = kit_field_str(f);
        if (s.size() > 256) std::abort();
        (void)kit_field_long(f);
        (void)kit_field_double(f);
        if (kit_field_type(f) == 'M') {
            long n = kit_memo_read(f, kit_recno(), memo, sizeof memo);
            if (n >= static_cast<long>(sizeof memo)) std::abort();
        }
    }
}

void walk_current(int steps) {
    if (kit_top() < 0) return;
    for (int i = 0; i < steps && !kit_eof(); ++i) {
        read_fields();
        if (kit_skip(1) < 0) break;
    }
    if (kit_bottom() >= 0) {
        read_fields();
        for (int i = 0; i < 5 && kit_skip(-1) == 0; ++i) read_fields();
    }
}

void fuzz_table(const uint8_t* dbf, size_t dbf_size, const uint8_t* dbt, size_t dbt_size,
                bool with_memo) {
    std::error_code ec;
    fs::remove(at("FZ.DBT"), ec);
    write_bytes("FZ.DBF", dbf, dbf_size);
    if (with_memo) write_bytes("FZ.DBT", dbt, dbt_size);
    int ref = kit_use(at("FZ").c_str());
    if (ref >= 0) {
        (void)kit_record_length();
        long n = kit_reccount();
        walk_current(max_steps);
        kit_go(n);
        kit_go(n + 1);
        kit_go(1);
        kit_close(ref);
    }
    kit_reset();
    kit_set_error_handler(quiet_handler);
    expect_unchanged("FZ.DBF", dbf, dbf_size);
    if (with_memo) expect_unchanged("FZ.DBT", dbt, dbt_size);
    expect_no_new_files(with_memo);
}

void fuzz_kit_index(const uint8_t* data, size_t size) {
    write_bytes("FZ.NDX", data, size);
    if (kit_use(at("IDXT").c_str()) < 0) {
        std::fprintf(stderr, "fuzz_open: the fixed table IDXT does not open\n");
        std::abort();
    }
    if (kit_index_open(at("FZ").c_str()) >= 0) {
        walk_current(max_steps);
        for (const char* key : {"", "M", "Miller", "zzzz", "   ", "12.5", "19920304"})
            if (kit_seek(key) >= 0 && !kit_eof()) read_fields();
        for (double v : {0.0, -3.0, 1e300, 2448686.0})
            if (kit_seek_num(v) >= 0 && !kit_eof()) read_fields();
    }
    kit_reset();
    kit_set_error_handler(quiet_handler);
    expect_unchanged_or_rebuilt(data, size);
    expect_no_new_files(fs::exists(at("FZ.DBT")));
}

void fuzz_ndx(const uint8_t* data, size_t size) {
    write_bytes("FZ.NDX", data, size);
    {
        ndx::File f;
        if (ndx::open(f, at("FZ.NDX")) == 0) {
            std::string problem;
            (void)ndx::check(f, problem);
            std::vector<std::pair<std::string, uint32_t>> all;
            (void)ndx::entries(f, all);
            long r = ndx::first(f);
            for (int i = 0; i < max_steps && r > 0; ++i) r = ndx::next(f);
            r = ndx::last(f);
            for (int i = 0; i < 20 && r > 0; ++i) r = ndx::prev(f);
            ndx::Expr e;
            std::string err;
            if (ndx::compile(f.expr_text, state.idx_fields, e, err) && ndx::fit(e, f, err)) {
                bool found = false;
                for (const char* text : {"", "Miller", "zz"}) {
                    (void)ndx::seek(f, ndx::key_of_text(e, text), found);
                    (void)ndx::next(f);
                }
            }
            ndx::close(f);
        }
    }
    expect_unchanged("FZ.NDX", data, size);
    expect_no_new_files(fs::exists(at("FZ.DBT")));
}

// The fixed table the index inputs are opened on: the fields the seed
// indexes name, and a few records.
void make_index_table() {
    const KitFieldDef defs[] = {
        {"NAME", 'C', 10, 0}, {"CITY", 'C', 12, 0}, {"AMOUNT", 'N', 9, 2},
        {"BORN", 'D', 8, 0},  {"OK", 'L', 1, 0},
    };
    if (kit_create(at("IDXT").c_str(), 5, defs, 0) < 0) {
        std::fprintf(stderr, "fuzz_open: cannot create the table IDXT (kit error %d)\n",
                     kit_error());
        std::abort();
    }
    const char* names[] = {"Miller", "adams", "Zeller", "Miller", "Baker", "", "ADAMS", "Young"};
    for (int i = 0; i < 40; ++i) {
        kit_blank();
        kit_replace(kit_field_ref("NAME"), names[i % 8]);
        kit_replace(kit_field_ref("CITY"), i % 3 ? "Bonn" : "Aachen");
        kit_replace(kit_field_ref("AMOUNT"), std::to_string(i * 37 % 101 - 50).c_str());
        kit_replace(kit_field_ref("BORN"), i % 5 ? "19920304" : "");
        kit_replace(kit_field_ref("OK"), i % 2 ? "T" : "F");
        if (kit_append() < 0) std::abort();
    }
    int offset = 1;
    for (const KitFieldDef& d : defs) {
        state.idx_fields.push_back({d.name, d.type, offset, d.width, d.decimals});
        offset += d.width;
    }
    kit_reset();
}

void remove_dir() {
    std::error_code ec;
    fs::remove_all(state.dir, ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    std::string dir = (fs::temp_directory_path() / "kitfuzz_XXXXXX").string();
    if (!mkdtemp(dir.data())) {
        std::perror("fuzz_open: mkdtemp");
        std::abort();
    }
    state.dir = dir;
    std::atexit(remove_dir);
    kit_set_error_handler(quiet_handler);
    make_index_table();
    kit_set_error_handler(quiet_handler);
    return 0;
}

void fuzz_prtcap(const uint8_t* data, size_t size);

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t* body = data + 1;
    size_t n = size - 1;
    switch (data[0] % 9) {
    case 0:
        fuzz_table(body, n, nullptr, 0, false);
        break;
    case 1: {
        if (n < 2) return 0;
        size_t dbf_len = body[0] | (body[1] << 8);
        if (dbf_len > n - 2) dbf_len = n - 2;
        fuzz_table(body + 2, dbf_len, body + 2 + dbf_len, n - 2 - dbf_len, true);
        break;
    }
    case 2:
        fuzz_kit_index(body, n);
        break;
    case 3:
        fuzz_ndx(body, n);
        break;
    case 4:
        fuzz_prtcap(body, n);
        break;
    case 5:
    case 6:
        fuzz_help(body, n, data[0] % 9 == 6, state.dir);
        break;
    case 7:
        fuzz_expr(body, n, state.dir, state.idx_fields);
        kit_set_error_handler(quiet_handler);
        expect_no_new_files(fs::exists(at("FZ.DBT")));
        break;
    case 8:
        fuzz_export(body, n);
        break;
    }
    return 0;
}
