// The import dialog on the kit windows (in-memory screen, scripted keys) and
// the Import operation of the main menu, with the answers that must give a
// message or nothing and change no file but the dictionary.
#include "menu_fixture.h"

#include <sys/stat.h>

#include "dict/import_dialog.h"
#include "dict/koral_state.h"
#include "dict/main_menu.h"

namespace {

class Dialog : public MenuScreen {
protected:
    // Makes a table of two fields, so importing one such table adds two dictionary entries.
    static void table(const char* name) { make_table(name, {{"ID", 'N', 4, 0}, {"NAME", 'C', 8, 0}}); }
    static std::string row(int r) { return text(r, 0, 80); }
};

// Keys are queued before import_dialog() is called, because the dialog reads the script while it
// runs; the same order holds in the tests below.
TEST_F(Dialog, TypedNameComesBackTrimmedInUpperCase) {
    table("ORDERS.DBF");
    type("orders  ");
    enter();
    EXPECT_EQ(import_dialog(), "ORDERS");
}

TEST_F(Dialog, LayoutOfTheHintPromptAndField) {
    table("ORDERS.DBF");
    type("ab");
    enter();
    // What the dialog drew stays on the screen until the program's screen
    // is drawn again.
    EXPECT_EQ(import_dialog(), "AB");
    EXPECT_EQ(text(22, 12, 55), "Use '@' as in @respfile to import from a response file.");
    EXPECT_EQ(text(23, 9, 62), "Database Name, Press <F1> for a list of choices   ESCape exits");
    EXPECT_EQ(text(24, 12, 2), "ab");   // as typed; upper case comes after
    EXPECT_EQ(text(24, 12, 3), "ab ");
    // The field covers columns 12 to 66, which is 55 cells, so column 67 is the first that must
    // not have its colour.
    EXPECT_EQ(attr(24, 12), kit_attr_cells(7));
    EXPECT_EQ(attr(24, 66), kit_attr_cells(7));   // 55 cells wide
    EXPECT_NE(attr(24, 67), kit_attr_cells(7));
}

TEST_F(Dialog, EscReturnsNothing) {
    table("ORDERS.DBF");
    type("orders");
    esc();
    EXPECT_EQ(import_dialog(), "");
}

TEST_F(Dialog, ResponseFileNameIsKept) {
    table("ORDERS.DBF");
    type("@list.txt");
    enter();
    EXPECT_EQ(import_dialog(), "@LIST.TXT");
}

TEST_F(Dialog, PickListOffersTheTablesButNotTheDictionarysOwn) {
    for (const char* n : {"B.DBF", "a.dbf", "DBFDATA.DBF", "DBFNAMES.DBF", "dbfname2.dbf", "C.TXT",
                          "customer_history.dbf", "Mixed.Dbf"})
        write_file(n, "x");
    // Long and lower-case names too, as a typed name imports them.
    EXPECT_EQ(import_choices(),
              (std::vector<std::string>{"B.DBF", "Mixed.Dbf", "a.dbf", "customer_history.dbf"}));
}

// The list opens on its first item, so one Down reaches BETA. A picked name keeps its extension,
// while a typed "orders" comes back without one.
TEST_F(Dialog, PickListChoiceFillsTheField) {
    table("ALPHA.DBF");
    table("BETA.DBF");
    table("GAMMA.DBF");
    f1();
    down();
    enter();    // BETA into the field
    enter();    // and the field accepted
    EXPECT_EQ(import_dialog(), "BETA.DBF");
}

TEST_F(Dialog, PickListHotKeyAndEscapeBackToTheField) {
    table("ALPHA.DBF");
    table("BETA.DBF");
    table("GAMMA.DBF");
    f1();
    esc();      // the list closes, the field stays empty
    type("x");
    f1();
    // The hot letter closes the list without Enter, so the single Enter that follows accepts the
    // field. The choice replaces the "x" typed earlier.
    type("g");  // the only item with G is chosen at once
    enter();
    EXPECT_EQ(import_dialog(), "GAMMA.DBF");
}

// Tables do exist here, so the usual prompt appears although the list has nothing to offer. The
// no-table notice is a separate case, tested next.
TEST_F(Dialog, OnlyTheDictionaryFilesGiveAnEmptyListAndThePrompt) {
    ASSERT_GE(open_dict_table(), 0);
    write_file("DBFNAMES.DBF", "x");
    f1();   // nothing to pick: F1 does nothing
    type("t");
    enter();
    EXPECT_EQ(import_dialog(), "T");
    EXPECT_EQ(text(23, 9, 13), "Database Name");
}

TEST_F(Dialog, NoTableAtAllShowsTheNoticeAndAFileNameField) {
    // Queued first because the notice takes one key before the field is read; without it the "x"
    // would be used up there.
    enter();   // the key the notice waits for
    type("x.dbf");
    enter();
    EXPECT_EQ(import_dialog(), "X.DBF");
    EXPECT_EQ(text(2, 16, 47), " No files match *.DBF in the current directory.");
    EXPECT_NE(row(4).find("Please tap a key to continue."), std::string::npos);
    // The notice box spans rows 0 to 5 and the full 80 columns: double-line corners of code page
    // 437 at two opposite ends, and the shade character 176 inside.
    EXPECT_EQ(ch(0, 0), 0xC9);
    EXPECT_EQ(ch(5, 79), 0xBC);
    EXPECT_EQ(ch(1, 1), 176);
    EXPECT_EQ(text(23, 9, 9), "File Name");
    EXPECT_EQ(text(23, 27, 5), "x.dbf");
}

// The limit on the answer is larger than the 55 cells on show, so text can run past the visible
// part of the field. Of 200 characters typed, the first 74 are kept.
TEST_F(Dialog, AnswerIsCutAt74Characters) {
    table("ORDERS.DBF");
    type(std::string(200, 'a'));
    enter();
    EXPECT_EQ(import_dialog(), std::string(74, 'A'));
}

class MenuImport : public Dialog {
protected:
    // Capturing begins after the base set-up and ends before the base tear-down, so out_ and err_
    // hold just what was printed in between.
    void SetUp() override {
        Dialog::SetUp();
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
    }
    void TearDown() override {
        out_ = testing::internal::GetCapturedStdout();
        err_ = testing::internal::GetCapturedStderr();
        Dialog::TearDown();
    }
    std::string out_, err_;
};

TEST_F(MenuImport, TypedTableIsImportedAndTheIndexesRebuilt) {
    table("ORDERS.DBF");
    ASSERT_GE(open_dict_table(), 0);
    type("orders");
    enter();
    EXPECT_EQ(menu_do(MENU_IMPORT), MENU_IMPORTED);
    EXPECT_EQ(key_waits(), 1);   // the lines stay until a key
    EXPECT_TRUE(file_exists("DBFDAT1.NDX"));
    EXPECT_TRUE(file_exists("DBFDAT3.NDX"));
    kit_close_all();
    const auto e = entries();
    ASSERT_EQ(e.size(), 2u);
    EXPECT_EQ(e[0], (Entry{1, "ORDERS", "ID", "N", 4, 0}));
    EXPECT_EQ(e[1], (Entry{2, "ORDERS", "NAME", "C", 8, 0}));
    const std::string err = testing::internal::GetCapturedStderr();
    // Reading the captured text ends the capture, and TearDown reads it once more, so a new
    // capture has to be started here.
    testing::internal::CaptureStderr();
    EXPECT_NE(err.find("Rebuilding DBFDATA indices."), std::string::npos) << err;
    EXPECT_NE(err.find("DBFDAT3"), std::string::npos) << err;
}

TEST_F(MenuImport, ResponseFileFromTheDialog) {
    table("ORDERS.DBF");
    table("ITEMS.DBF");
    // One line has the extension and the other does not; both must be found. Two tables of two
    // fields give the four entries checked at the end.
    write_file("LIST.TXT", "ORDERS.DBF\nITEMS\n");
    ASSERT_GE(open_dict_table(), 0);
    type("@list.txt");
    enter();
    EXPECT_EQ(menu_do(MENU_IMPORT), MENU_IMPORTED);
    EXPECT_TRUE(file_exists("LIST.BAK"));
    kit_close_all();
    EXPECT_EQ(entries().size(), 4u);
}

struct BadAnswer {
    const char* what;
    std::string typed;
    const char* message;   // nullptr: none
};

class ImportBad : public MenuImport, public ::testing::WithParamInterface<BadAnswer> {};
// Found by GoogleTest through the parameter's type, so a failure prints the short label and not
// the raw contents of the struct.
void PrintTo(const BadAnswer& b, std::ostream* os) { *os << b.what; }

// Sets up a directory, a directory and a FIFO with table extensions, and an empty file beside one
// good table, then gives one answer to the menu. Opening the FIFO for reading could block, as
// nothing writes to it.
TEST_P(ImportBad, MessageOrNothingAndOnlyTheDictionaryMayChange) {
    const BadAnswer& b = GetParam();
    table("ORDERS.DBF");
    ASSERT_EQ(::mkdir("SUBDIR", 0755), 0);
    ASSERT_EQ(::mkdir("TABLE.DBF", 0755), 0);
    ASSERT_EQ(::mkfifo("PIPE.DBF", 0644), 0);
    write_file("EMPTY.DBF", "");
    ASSERT_GE(open_dict_table(), 0);
    kit_flush(-1);
    // Taken once the test's own files and the dictionary exist, so a difference later comes from
    // the menu operation.
    auto before = names();
    const std::string orders = read_file("ORDERS.DBF");
    type(b.typed);
    enter();
    const int r = menu_do(MENU_IMPORT);
    EXPECT_TRUE(r == 0 || r == MENU_IMPORTED) << r;
    if (b.message) {
        ASSERT_EQ(said().size(), 1u);
        EXPECT_EQ(said()[0], b.message);
    } else {
        EXPECT_TRUE(said().empty()) << said().front();
    }
    auto after = names();
    for (const char* made : {"DBFDAT1.NDX", "DBFDAT2.NDX", "DBFDAT3.NDX"}) {
        // The import may or may not build the indexes, depending on the answer, so they are
        // removed from both listings before these are compared.
        after.erase(made);
        before.erase(made);
    }
    EXPECT_EQ(after, before);
    EXPECT_EQ(read_file("ORDERS.DBF"), orders);
    EXPECT_EQ(dict_records(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Answers, ImportBad,
    ::testing::Values(
        BadAnswer{"directory", "subdir", "SUBDIR was not found.  Please Press Enter."},
        BadAnswer{"directory_named_like_a_table", "table.dbf", "TABLE.DBF was not found.  Please Press Enter."},
        BadAnswer{"fifo", "pipe.dbf", "PIPE.DBF was not found.  Please Press Enter."},
        BadAnswer{"fifo_as_response_file", "@pipe.dbf", "Couldn't open the response file: PIPE.DBF.  Press Enter."},
        BadAnswer{"zero_bytes", "empty.dbf", nullptr},
        BadAnswer{"long_name", std::string(200, 'q'), "That file was not found.  Please Press Enter."},
        BadAnswer{"shell_characters", "a;touch HACKED`touch X`$(touch Y)", "That file was not found.  Please Press Enter."},
        BadAnswer{"wildcard", "*.dbf", "*.DBF was not found.  Please Press Enter."},
        BadAnswer{"just_the_extension", ".DBF", nullptr},
        BadAnswer{"missing", "nothere", "NOTHERE was not found.  Please Press Enter."}),
    [](const auto& p) { return std::string(p.param.what); });

}  // namespace

namespace {

// After an excise and pack the record count would give numbers that
// entries still have; the import numbers on from the highest in use, so the
// unique entry-number index costs it no field.
TEST_F(MenuImport, RepeatedEntryNumbersAfterAnExciseLoseNoField) {
    table("ORDERS.DBF");
    add_entries({{1, "A", "X", "C", 1, 0}, {2, "B", "Y", "C", 1, 0}, {3, "C", "Z", "C", 1, 0}});
    // The pack leaves two records numbered 2 and 3. Counting on from the record count would give
    // 3, which C.Z still has; counting on from the highest number gives 4.
    ASSERT_EQ(kit_delete(1), 0);
    ASSERT_EQ(kit_pack(), 0);   // entries 2 and 3 left: the next import numbers 4 and 5
    // Built before the import, so that a repeated entry number would meet an existing unique key.
    ASSERT_GE(kit_index_create("DBFDAT1", "ENTRYNUM", 1, 0), 0);
    // Switched on beforehand so that the check after the import can tell whether the setting was
    // restored.
    kit_set_unique_errors(true);
    type("orders");
    enter();
    EXPECT_EQ(menu_do(MENU_IMPORT), MENU_IMPORTED);
    EXPECT_TRUE(kit_unique_errors());   // the setting is back
    EXPECT_TRUE(kit_errors().empty()) << kit_errors().front().text;
    kit_close_all();
    std::vector<std::string> fields;
    std::vector<long> numbers;
    for (const Entry& e : entries()) {
        fields.push_back(e.dbfname + "." + e.fieldname);
        numbers.push_back(e.entrynum);
    }
    // Names and numbers are gathered in the same loop, so equal positions in the two lists belong
    // to one entry.
    EXPECT_EQ(fields, (std::vector<std::string>{"B.Y", "C.Z", "ORDERS.ID", "ORDERS.NAME"}));
    EXPECT_EQ(numbers, (std::vector<long>{2, 3, 4, 5}));
}

}  // namespace
