// The key-expression part of fuzz_open: the text of an index expression, as
// a user types it to `dbfkit index`, compiled against the fixed table and,
// where the compiler takes it, built into an index over the table's records,
// checked, sought and walked. The compiler and the kit must agree: a text
// the compiler refuses makes no index, and an index the kit builds is sound
// and names every record once (fewer under UNIQUE).
#include "fuzz_expr.h"

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>
#include <system_error>

#include "kit/kit.h"
#include "kit/ndx/ndx.h"

namespace {

constexpr size_t kMaxExprText = 256;   // longer than the compiler takes, so its limit is fuzzed too

[[noreturn]] void finding(const char* what, const std::string& text) {
    std::fprintf(stderr, "fuzz_expr: %s: [%s]\n", what, text.c_str());
    std::abort();
}

// The built index as the index part reads it: sound, with the expected
// number of entries.
void check_built(const std::string& path, const std::string& text, long records, bool unique) {
    ndx::File f;
    if (ndx::open(f, path) != 0) finding("the kit built an index the index part cannot open", text);
    std::string problem;
    if (ndx::check(f, problem) != 0) finding(("the built index is unsound: " + problem).c_str(), text);
    std::vector<std::pair<std::string, uint32_t>> all;
    if (ndx::entries(f, all) != 0) finding("the built index cannot be walked", text);
    const long n = long(all.size());
    if (unique ? (n < 1 || n > records) : n != records)
        finding("the built index does not hold one entry per record", text);
    ndx::close(f);
}

}  // namespace

void fuzz_expr(const uint8_t* data, size_t size, const std::filesystem::path& dir,
               const std::vector<ndx::FieldInfo>& fields) {
    if (size < 1) return;
    const bool unique = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data + 1), std::min(size - 1, kMaxExprText));
    if (text.find('\0') != std::string::npos) return;   // a C string cannot carry it

    ndx::Expr e;
    std::string err;
    const bool compiles = ndx::compile(text, fields, e, err);
    if (compiles) {
        (void)ndx::key_of_text(e, "Miller");
        (void)ndx::key_of_text(e, "");
    }

    const std::string table = (dir / "IDXT").string(), index = (dir / "FZ").string();
    if (kit_use(table.c_str()) < 0) finding("the fixed table IDXT does not open", text);
    const long records = kit_reccount();
    const int ref = kit_index_create(index.c_str(), text.c_str(), unique ? 1 : 0, 0);
    if (ref >= 0 && !compiles) finding("the kit built an index from a text the compiler refuses", text);
    if (ref >= 0) {
        for (int i = 0; i < 50 && kit_top() >= 0 && !kit_eof(); ++i)
            if (kit_skip(1) < 0) break;
        (void)kit_seek("Miller");
        (void)kit_seek_num(12.0);
    }
    kit_reset();
    if (ref >= 0) check_built(index + ".NDX", text, records, unique);
    std::error_code ec;
    std::filesystem::remove(index + ".NDX", ec);
}
