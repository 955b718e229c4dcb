// The entry screen on dictionary files it cannot fully trust: read-only
// files, damaged indexes, records other tools deleted. A clear message or
// a rebuild, and no change to the table unless the user makes one.
#include "entry_fixture.h"

#include "../unprivileged.h"

#include <sys/stat.h>

namespace {

using Entry = Scratch::Entry;

std::vector<EntryScreen::Row> twelve() {
    std::vector<EntryScreen::Row> rows;
    static const char* names[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L"};
    for (const char* n : names) rows.push_back({"TAB", n, 'C', 10, 0});
    return rows;
}

TEST_F(EntryScreen, ReadOnlyFilesMakeABrowsingPassThatChangesNothing) {
    for (const char* name : {"DBFDATA.DBF", "DBFDAT2.NDX"}) {
        SCOPED_TRACE(name);
        make_dict(twelve());
        const std::string before = read_file("DBFDATA.DBF");
        // Everything writable for the ordinary user but the one file.
        for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"})
            ASSERT_EQ(::chmod(f, 0666), 0);
        ASSERT_EQ(::chmod(name, 0444), 0);
        as_unprivileged([&] {
            // The notice at the open; then Add, Change and Delete refused.
            key(Enter);
            start();
            keys({F2, Enter, F3, Enter, F4, Enter, End, Esc});
            pass();
            EXPECT_EQ(messages(), (std::vector<std::string>{
                                      std::string(name) + " cannot be written: the dictionary can be looked at but not changed.",
                                      "No Add Permissions", "No Change Permissions", "No Delete Permissions"}));
            EXPECT_EQ(shown_entry(11), 12);
            close_dictionary();
        });
        EXPECT_EQ(read_file("DBFDATA.DBF"), before);
        ASSERT_EQ(::chmod(name, 0644), 0);
        reset_all();
        for (const char* f : {"DBFDATA.DBF", "DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) std::remove(f);
    }
}

// Index files cut short or written over are rebuilt at the open.
struct Damage {
    const char* name;
    const char* what;
    void (*spoil)(const std::string& file);
};

class DamagedIndex : public EntryScreen, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedIndex, IsRebuiltAndTheScreenWorks) {
    const Damage d = GetParam();
    make_numbered(40);
    const std::string table = read_file("DBFDATA.DBF");
    d.spoil(d.name);
    key(Enter);           // the notice at the open
    start();
    keys({End, Esc});
    pass();
    EXPECT_EQ(messages(), std::vector<std::string>{std::string(d.name) +
                                                   " was damaged: the dictionary's three indexes have been rebuilt."});
    EXPECT_EQ(shown_entry(15), 40);
    close_dictionary();
    EXPECT_EQ(read_file("DBFDATA.DBF"), table);
}

INSTANTIATE_TEST_SUITE_P(
    Indexes, DamagedIndex,
    ::testing::Values(
        Damage{"DBFDAT1.NDX", "cut to its header", [](const std::string& f) {
                   EXPECT_EQ(::truncate(f.c_str(), 512), 0);
               }},
        Damage{"DBFDAT3.NDX", "cut to nothing", [](const std::string& f) { EXPECT_EQ(::truncate(f.c_str(), 0), 0); }},
        Damage{"DBFDAT2.NDX", "written over", [](const std::string& f) {
                   std::FILE* out = std::fopen(f.c_str(), "wb");
                   ASSERT_NE(out, nullptr);
                   const std::string junk(2048, 'x');
                   std::fwrite(junk.data(), 1, junk.size(), out);
                   std::fclose(out);
               }}),
    [](const ::testing::TestParamInfo<Damage>& i) { return std::string(i.param.name).substr(0, 7); });

TEST_F(EntryScreen, RecordsDeletedByAnotherToolAreNeitherShownNorTouched) {
    make_numbered(20);
    // Another tool deleted entries 2 and 5: the deletion flag in the file.
    std::string bytes = read_file("DBFDATA.DBF");
    const size_t header = size_t(uint8_t(bytes[8])) | size_t(uint8_t(bytes[9])) << 8;
    for (int rec : {2, 5}) bytes[header + size_t(rec - 1) * 35] = '*';
    write_file("DBFDATA.DBF", bytes);
    start();
    keys({Down, Down, Esc});
    pass();
    EXPECT_EQ(shown_entry(0), 1);
    EXPECT_EQ(shown_entry(1), 3);
    EXPECT_EQ(shown_entry(2), 4);
    EXPECT_EQ(shown_entry(3), 6);
    EXPECT_EQ(current_row(), 2);
    EXPECT_TRUE(messages().empty());
    close_dictionary();
    EXPECT_EQ(read_file("DBFDATA.DBF"), bytes);
}

}  // namespace
