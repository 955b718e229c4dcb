// The scratch-directory fixture of the dictionary tests.
#include "scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <sstream>

#include <unistd.h>

#include "records/dbfdata.h"
#include "dict/dict_layer.h"
#include "dict/import.h"
#include "dict/koral_state.h"

namespace fs = std::filesystem;

namespace {

// The two hooks below are free functions with no fixture object to write to, so what they record
// is kept here; SetUp clears both for each test.
std::vector<KitErrorSeen> g_errors;
int g_waits = 0;

// A null text is stored as an empty string, because a std::string cannot be built from a null
// pointer.
void record_error(int number, const char* text) { g_errors.push_back({number, text ? text : ""}); }
int count_wait() {
    ++g_waits;
    return 13;
}

}  // namespace

std::vector<KitErrorSeen>& Scratch::kit_errors() { return g_errors; }
int& Scratch::key_waits() { return g_waits; }

// The hooks are installed after the reset, on the state it leaves. The recorded errors and waits
// are not cleared here, so a test that calls this midway keeps its counts.
void Scratch::fresh_state() {
    dict_layer_reset();
    kit_set_error_handler(record_error);
    koral_state().wait_key = count_wait;
}

void Scratch::SetUp() {
    old_cwd_ = fs::current_path();
    // mkdtemp writes the chosen name over the X's, so this has to be a writable array.
    char tmpl[] = "/tmp/dict_test_XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
    fs::current_path(dir_);
    fresh_state();
    g_errors.clear();
    g_waits = 0;
}

void Scratch::TearDown() {
    // Tables are closed while their directory is still current and its files exist.
    kit_close_all();
    dict_layer_reset();
    kit_set_error_handler(nullptr);
    fs::current_path(old_cwd_);
    // With an error code remove_all does not throw, so a failed cleanup does not fail the test.
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

void Scratch::write_file(const std::string& name, const std::string& bytes) {
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A file that cannot be opened reads as an empty string.
std::string Scratch::read_file(const std::string& name) {
    std::ifstream f(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

bool Scratch::file_exists(const std::string& name) { return fs::exists(name); }

void Scratch::make_table(const std::string& name, const std::vector<KitFieldDef>& fields) {
    ASSERT_GE(kit_create(name.c_str(), static_cast<int>(fields.size()), fields.data(), 1), 0) << name;
    ASSERT_GE(kit_close_all(), 0);
}

// For fields C 8 and N 6 the header length is 33 + 2 * 32 = 97 and the record length 1 + 8 + 6 =
// 15, the extra byte being the deletion mark. Bytes 4 to 7, the record count, stay zero.
std::string Scratch::raw_table(const std::vector<KitFieldDef>& fields) {
    std::string h(32, '\0');
    const int hl = 33 + 32 * static_cast<int>(fields.size());
    int rl = 1;
    for (const KitFieldDef& f : fields) rl += f.width;
    h[0] = 0x03;
    h[1] = 92;
    h[2] = 6;
    h[3] = 4;
    h[8] = static_cast<char>(hl & 0xFF);
    h[9] = static_cast<char>(hl >> 8);
    h[10] = static_cast<char>(rl & 0xFF);
    h[11] = static_cast<char>(rl >> 8);
    for (const KitFieldDef& f : fields) {
        std::string d(32, '\0');
        // At most 10 characters are copied, so the name's 11th byte stays zero and ends it.
        for (int i = 0; i < 10 && f.name[i]; ++i) d[i] = f.name[i];
        d[11] = f.type;
        d[16] = static_cast<char>(f.width);
        d[17] = static_cast<char>(f.decimals);
        h += d;
    }
    h += '\x0D';
    h += '\x1A';
    return h;
}

int Scratch::append_entry(const Entry& e) {
    const DictFieldRefs f = dict_field_refs();
    kit_blank();
    kit_replace_long(f.entrynum, e.entrynum);
    kit_replace_str(f.dbfname, e.dbfname.c_str());
    kit_replace_str(f.fieldname, e.fieldname.c_str());
    kit_replace_str(f.fieldtype, e.fieldtype.c_str());
    kit_replace_long(f.width, e.width);
    kit_replace_long(f.decimals, e.decimals);
    return kit_append();
}

std::vector<Scratch::Entry> Scratch::entries() {
    std::vector<Entry> out;
    const int ref = kit_use(DICT_TABLE);
    EXPECT_GE(ref, 0);
    // EXPECT_GE does not leave the function, so a table that fails to open returns no entries
    // along with the recorded failure.
    if (ref < 0) return out;
    const long n = kit_reccount();
    const DictFieldRefs f = dict_field_refs();
    for (long r = 1; r <= n; ++r) {
        EXPECT_EQ(kit_go(r), 0);
        out.push_back({kit_field_long(f.entrynum), kit_trim(kit_field_str(f.dbfname).c_str()),
                       kit_trim(kit_field_str(f.fieldname).c_str()), kit_field_str(f.fieldtype),
                       kit_field_long(f.width), kit_field_long(f.decimals)});
    }
    kit_close_all();
    return out;
}

std::ostream& operator<<(std::ostream& os, const Scratch::Entry& e) {
    return os << "{" << e.entrynum << " " << e.dbfname << " " << e.fieldname << " " << e.fieldtype
              << " " << e.width << " " << e.decimals << "}";
}
