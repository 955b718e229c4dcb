// Import at the edges: damaged source tables, values that do not fit the
// dictionary's fields, the last entry number, numbers after entries were
// removed, a disk that fills during the import, and names holding control
// bytes on their way to the terminal.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "dict/dict_files.h"
#include "dict/import.h"
#include "dict/koral_state.h"
#include "kit/kit.h"
#include "records/dbfdata.h"
#include "scratch.h"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

const char* const kUnable = "\nUnable to open the specified file.  Press a key to continue.";

class Limits : public Scratch {
protected:
    // Imports the path with the dictionary open; its standard error.
    std::string import(const std::string& path, std::string* out = nullptr) {
        EXPECT_GE(open_dict_table(), 0);
        CaptureStdout();
        CaptureStderr();
        import_one(path);
        const std::string o = GetCapturedStdout();
        if (out) *out = o;
        kit_close_all();
        return GetCapturedStderr();
    }
    // A dictionary whose only entry has the number n.
    void dictionary_at(long n) {
        ASSERT_GE(open_dict_table(), 0);
        kit_blank();
        kit_replace_str(kit_field_ref("DBFNAME"), "OLD");
        kit_replace_str(kit_field_ref("FIELDNAME"), "F");
        kit_replace_long(kit_field_ref("ENTRYNUM"), n);
        ASSERT_EQ(kit_append(), 0);
        kit_close_all();
    }
};

// A raw table of two fields, with one record, and its descriptor bytes.
std::string two_fields() {
    std::string h(32, '\0');
    h[0] = 0x03;
    h[1] = 92;
    h[2] = 6;
    h[3] = 4;
    h[4] = 1;
    const int hl = 32 + 2 * 32 + 1, rl = 1 + 5 + 4;
    h[8] = char(hl);
    h[10] = char(rl);
    auto field = [](const char* name, char type, int w) {
        std::string d(32, '\0');
        d.replace(0, std::string(name).size(), name);
        d[11] = type;
        d[16] = char(w);
        return d;
    };
    h += field("NAME", 'C', 5);
    h += field("QTY", 'N', 4);
    h += '\x0D';
    h += " abcde  12";
    h += '\x1A';
    return h;
}

}  // namespace

TEST_F(Limits, DamagedTablesAreRefusedOneByOneAndLeftAsTheyWere) {
    const std::string good = two_fields();
    auto with = [&](size_t at, const std::string& text) {
        std::string b = good;
        b.replace(at, text.size(), text);
        return b;
    };
    std::string no_end = good;
    no_end[32 + 64] = 'x';   // no terminator: the record would be read as descriptors
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"escape in a field name", with(33, "\x1b]0;")},
        {"empty field name", with(32, std::string(4, '\0'))},
        {"type that is no letter", with(32 + 11, "\x05")},
        {"width 0", with(32 + 32 + 16, std::string(1, '\0'))},
        {"header runs into the records", no_end},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        write_file("BAD.DBF", c.bytes);
        kit_errors().clear();
        key_waits() = 0;
        EXPECT_EQ(import("BAD.DBF"), kUnable);
        EXPECT_EQ(key_waits(), 1);
        ASSERT_EQ(kit_errors().size(), 1u) << "the kit's own message";
        EXPECT_EQ(kit_errors()[0].number, KIT_E_CORRUPT);
        EXPECT_TRUE(entries().empty());
        EXPECT_EQ(read_file("BAD.DBF"), c.bytes);
    }
    // The same table undamaged imports both fields.
    write_file("GOOD.DBF", good);
    EXPECT_EQ(import("GOOD.DBF"), "");
    EXPECT_EQ(entries().size(), 2u);
}

TEST_F(Limits, AValueThatDoesNotFitLeavesTheTableOutWithAMessage) {
    // A C field of width 1000 (the decimals byte as the high byte of the
    // width), and an N field of 255 decimals: neither fits WIDTH N(3) or
    // DECIMALS N(2).
    std::string wide = two_fields();
    const int width = 1000;
    wide[32 + 16] = char(width & 0xFF);
    wide[32 + 17] = char(width >> 8);
    wide[10] = char((1 + width + 4) & 0xFF);
    wide[11] = char((1 + width + 4) >> 8);
    write_file("WIDE.DBF", wide);
    std::string decimals = two_fields();
    decimals[32 + 32 + 17] = char(255);
    write_file("DEC.DBF", decimals);
    EXPECT_EQ(import("WIDE.DBF"),
              "\n\tTable WIDE, field NAME: the width 1000 does not fit the dictionary; the table is not imported.\t");
    EXPECT_EQ(import("DEC.DBF"),
              "\n\tTable DEC, field QTY: the decimals 255 does not fit the dictionary; the table is not imported.\t");
    EXPECT_TRUE(entries().empty()) << "no entry with a blank width or decimals";
}

TEST_F(Limits, TheLastEntryNumberStopsTheImportWithAMessage) {
    dictionary_at(DICT_MAX_ENTRY - 1);
    make_table("T", {{"A", 'C', 1, 0}, {"B", 'C', 1, 0}, {"C", 'C', 1, 0}});
    make_table("U", {{"D", 'C', 1, 0}});
    ASSERT_GE(open_dict_table(), 0);
    koral_state().selected_path = "*.DBF";
    CaptureStdout();
    CaptureStderr();
    import_wild();
    GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    kit_close_all();
    EXPECT_EQ(err, "\n\tNo entry number is left above 99999: the import stops.\t");
    EXPECT_TRUE(import_state().stopped);
    const auto e = entries();
    ASSERT_EQ(e.size(), 2u) << "U is not imported after the stop";
    EXPECT_EQ(e[1].entrynum, DICT_MAX_ENTRY);
    EXPECT_EQ(e[1].fieldname, "A");
}

TEST_F(Limits, NumbersAfterExciseAndPackDoNotRepeat) {
    make_table("T", {{"A", 'C', 1, 0}, {"B", 'C', 1, 0}, {"C", 'C', 1, 0}});
    import("T");
    // The first two entries removed and packed away: two records are left,
    // numbered up to 3.
    ASSERT_GE(open_dict_table(), 0);
    ASSERT_EQ(kit_delete(1), 0);
    ASSERT_EQ(kit_pack(), 0);
    kit_close_all();
    EXPECT_EQ(import("T"), "");
    std::vector<long> numbers;
    for (const Entry& x : entries()) numbers.push_back(x.entrynum);
    EXPECT_EQ(numbers, (std::vector<long>{2, 3, 4, 5, 6}));
    EXPECT_TRUE(kit_errors().empty());
}

TEST_F(Limits, AFullDiskStopsTheImportAtTheFirstFailedWrite) {
    // A dictionary of 300 entries (its indexes stay smaller than the table).
    std::vector<KitFieldDef> many;
    for (int i = 0; i < 100; ++i) {
        KitFieldDef d{};
        std::snprintf(d.name, sizeof d.name, "F%d", i);
        d.type = 'C';
        d.width = 1;
        many.push_back(d);
    }
    make_table("BIG", many);
    for (int i = 0; i < 3; ++i) import("BIG");
    make_table("NEXT", many);
    make_table("LAST", {{"X", 'C', 1, 0}});
    const std::string before = read_file("DBFDATA.DBF");
    ASSERT_EQ(before.size(), 33u + 6 * 32 + 300 * 35 + 1);
    // Room for three more records; the fourth append fails.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        std::signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = before.size() + 3 * 35;
        struct rlimit rl{limit, limit};
        setrlimit(RLIMIT_FSIZE, &rl);
        std::freopen("/dev/null", "w", stdout);
        std::freopen("/dev/null", "w", stderr);
        if (open_dict_table() < 0) _exit(10);
        koral_state().selected_path = "*.DBF";
        import_wild();
        const char n[2] = {char(kit_errors().size()), char(import_state().stopped)};
        if (write(report[1], n, 2) != 2) _exit(11);
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    char n[2] = {};
    ASSERT_EQ(read(report[0], n, 2), 2);
    close(report[0]);
    close(report[1]);
    EXPECT_EQ(n[0], 1) << "one message";
    EXPECT_EQ(n[1], 1) << "the import stopped";
    const std::string after = read_file("DBFDATA.DBF");
    EXPECT_EQ(after.size(), before.size() + 3 * 35) << "three whole records, nothing past the count";
    EXPECT_EQ(after.back(), '\x1A');
    const auto e = entries();
    ASSERT_EQ(e.size(), 303u);
    for (size_t i = 300; i < e.size(); ++i) EXPECT_EQ(e[i].entrynum, long(i + 1));
}

TEST_F(Limits, ControlBytesInFileNamesReachTheTerminalAsQuestionMarks) {
    make_table("A", {{"A", 'C', 1, 0}});
    make_table("T", {{"B", 'C', 1, 0}});
    std::rename("T.DBF", "Z\x1b[2J.DBF");
    ASSERT_GE(open_dict_table(), 0);
    koral_state().selected_path = "*.DBF";
    CaptureStdout();
    CaptureStderr();
    import_wild();
    const std::string out = GetCapturedStdout();
    const std::string err = GetCapturedStderr();
    kit_close_all();
    EXPECT_EQ(out.find('\x1b'), std::string::npos) << out;
    EXPECT_NE(out.find(" Z?[2J.DBF "), std::string::npos) << out;
    EXPECT_EQ(err, "\n\tThe name Z?[2J holds control characters; the table is not imported.\t");
    // Only A's field: no entry carries the escape.
    const auto e = entries();
    ASSERT_EQ(e.size(), 1u);
    EXPECT_EQ(e[0].dbfname, "A");
}
