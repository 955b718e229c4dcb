// Creating tables from the dictionary: the fields of the first run in
// entry-number order, the backup chain with the memo files, and the lists
// and tables that are refused with everything left as it was.
#include "menu_fixture.h"

#include <sys/stat.h>

#include <deque>

#include "../file_limit.h"
#include "../unprivileged.h"
#include "dict/db_create.h"

namespace {

using F = MenuOps::Field;

// Adds nothing to MenuOps but a suite name and a base for the parameterised tests below. The tests
// read messages through said() and questions through asked(), and choose the reply with answer(),
// where 1 stands for No and 0 for Yes.
class DbCreate : public MenuOps {};

// The entries of ORDERS are numbered 1, 2, 3, 4, 7 and 8, and the fields must follow these numbers
// and not the order of appending. Number 5 belongs to OTHER and is left out, which gives the 6
// entries named in the question.
TEST_F(DbCreate, EveryEntryOfTheDatabaseInEntryNumberOrder) {
    // Appended out of order; entries 7 and 8, added after another
    // database's, belong to ORDERS as well.
    add_entries({{3, "ORDERS", "QTY", "N", 8, 2},
                 {1, "ORDERS", "CUSTNO", "C", 6, 0},
                 {2, "ORDERS", "ODATE", "D", 8, 0},
                 {5, "OTHER", "X", "C", 1, 0},
                 {4, "ORDERS", "NOTE", "M", 10, 0},
                 {7, "ORDERS", "AGAIN", "C", 5, 0},
                 {8, "ORDERS", "PAID", "L", 1, 0}});
    std::string sel = "ORDERS";
    EXPECT_EQ(create_db(sel), CREATE_DONE);
    // The streamed text is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(said().empty()) << said().front();
    EXPECT_EQ(fields_of("ORDERS.DBF"),
              (std::vector<F>{{"CUSTNO", 'C', 6, 0}, {"ODATE", 'D', 8, 0}, {"QTY", 'N', 8, 2},
                              {"NOTE", 'M', 10, 0}, {"AGAIN", 'C', 5, 0}, {"PAID", 'L', 1, 0}}));
    EXPECT_EQ(asked(), (std::vector<std::string>{"Create ORDERS.DBF from its 6 entries?"}));
    // The memo field NOTE is what makes the table need this second file.
    EXPECT_TRUE(file_exists("ORDERS.DBT"));
    // The dictionary is still the current table and was not changed.
    EXPECT_EQ(kit_select(-1), kit_ref(DICT_TABLE));
    // The current table is the dictionary, so this counts its records: the 7 that were added,
    // OTHER's included.
    EXPECT_EQ(kit_reccount(), 7);
}

// The argument is changed in place: directory and extension are dropped, and the caller sees
// "ORDERS" afterwards. The table is made in the working directory and not in "sub".
TEST_F(DbCreate, SelectedNameIsReducedToItsBaseName) {
    add_entries({{1, "ORDERS", "A", "C", 3, 0}});
    std::string sel = "sub/ORDERS.DBF";
    EXPECT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_EQ(sel, "ORDERS");
    EXPECT_EQ(fields_of("ORDERS.DBF"), (std::vector<F>{{"A", 'C', 3, 0}}));
}

// The name ends at the blank, so "AB CD" becomes AB and the rest is lost. The answer to the
// question is Yes here, so the table is made.
TEST_F(DbCreate, BlankInsideAFieldNameCutsIt) {
    add_entries({{1, "T", "AB CD", "C", 3, 0}});
    std::string sel = "T";
    EXPECT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_EQ(fields_of("T.DBF"), (std::vector<F>{{"AB", 'C', 3, 0}}));
}

// Gives ORDERS.DBF one record whose memo holds the text, so that each
// generation of the table can be told by its memo file.
void mark_generation(const std::string& text) {
    // Remembers the current table, because create_db works from the dictionary as the current one
    // and kit_use below changes that.
    const int was = kit_select(-1);
    const int ref = kit_use("ORDERS.DBF");
    ASSERT_GE(ref, 0);
    kit_blank();
    const long note = kit_field_ref("NOTE");
    // The memo is written between the blank record and its append, so that the new record carries
    // the reference to the text.
    ASSERT_GE(kit_memo_write(note, 0, text.c_str(), static_cast<long>(text.size())), 0);
    ASSERT_GE(kit_append(), 0);
    kit_close(ref);
    // Makes the dictionary current again for the next create_db.
    kit_select(was);
}

// DBK holds the newest backup. When it is taken, its content moves on to DB2 if that is free and
// otherwise to DB3, replacing what was there. After four runs DB2 holds generation one, DB3 three
// and DBK four, while generation two is gone: the oldest backup stays and the middle one is given
// up. The memo files TBK, TB2 and TB3 have to make the same moves, or a table would be paired with
// another generation's memos.
TEST_F(DbCreate, BackupChainKeepsEachTableWithItsMemoFile) {
    add_entries({{1, "ORDERS", "ID", "N", 4, 0}, {2, "ORDERS", "NOTE", "M", 10, 0}});
    make_table("ORDERS.DBF", {{"ID", 'N', 4, 0}, {"NOTE", 'M', 10, 0}});
    ASSERT_GE(open_dict_table(), 0);
    mark_generation("generation one");
    std::string sel = "ORDERS";

    ASSERT_EQ(create_db(sel), CREATE_DONE);   // first: DBF -> DBK
    EXPECT_NE(read_file("ORDERS.TBK").find("generation one"), std::string::npos);
    // The new table starts with a memo file of its own and must not carry over text from the old
    // one.
    EXPECT_EQ(read_file("ORDERS.DBT").find("generation"), std::string::npos);
    mark_generation("generation two");

    ASSERT_EQ(create_db(sel), CREATE_DONE);   // second: DBK -> DB2, DBF -> DBK
    EXPECT_NE(read_file("ORDERS.TB2").find("generation one"), std::string::npos);
    EXPECT_NE(read_file("ORDERS.TBK").find("generation two"), std::string::npos);
    mark_generation("generation three");

    ASSERT_EQ(create_db(sel), CREATE_DONE);   // third: DBK -> DB3, DBF -> DBK
    EXPECT_NE(read_file("ORDERS.TB2").find("generation one"), std::string::npos);
    EXPECT_NE(read_file("ORDERS.TB3").find("generation two"), std::string::npos);
    EXPECT_NE(read_file("ORDERS.TBK").find("generation three"), std::string::npos);
    mark_generation("generation four");

    ASSERT_EQ(create_db(sel), CREATE_DONE);   // fourth: DB3 replaced
    EXPECT_NE(read_file("ORDERS.TB2").find("generation one"), std::string::npos);
    EXPECT_NE(read_file("ORDERS.TB3").find("generation three"), std::string::npos);
    EXPECT_NE(read_file("ORDERS.TBK").find("generation four"), std::string::npos);
    // Each backup still holds its record.
    for (const char* b : {"ORDERS.DBK", "ORDERS.DB2", "ORDERS.DB3"}) {
        // Each backup is opened through a copy with a .DBF name, which leaves the backup itself
        // untouched. The copy of the round before is overwritten.
        std::filesystem::copy_file(b, "COPY.DBF", std::filesystem::copy_options::overwrite_existing);
        const int ref = kit_use("COPY.DBF");
        ASSERT_GE(ref, 0) << b;
        EXPECT_EQ(kit_reccount(), 1) << b;
        kit_close(ref);
    }
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(fields_of("ORDERS.DBF"), (std::vector<F>{{"ID", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}));
}

// The second sentence of the question appears when a table is already there. ORDERS has one with 1
// record; OTHER has none, so its question is a single sentence and speaks of "1 entry".
TEST_F(DbCreate, OneEntryAndOneRecordAreNamedInTheSingular) {
    add_entries({{1, "ORDERS", "ID", "N", 4, 0}, {2, "ORDERS", "NOTE", "M", 10, 0}});
    make_table("ORDERS.DBF", {{"ID", 'N', 4, 0}, {"NOTE", 'M', 10, 0}});
    mark_generation("one");
    ASSERT_GE(open_dict_table(), 0);
    std::string sel = "ORDERS";
    ASSERT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "Create ORDERS.DBF from its 2 entries?\nThe table there now, with its 1 record, "
                           "becomes ORDERS.DBK."}));
    // Cleared so that the check below sees the question of the second run alone.
    asked().clear();
    sel = "OTHER";
    add_entries({{3, "OTHER", "X", "C", 1, 0}});
    ASSERT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_EQ(asked(), (std::vector<std::string>{"Create OTHER.DBF from its 1 entry?"}));
}

// ORDERS has no memo field and so no DBT that would overwrite the old TBK during the move. The
// stale file has to be deleted as a step of its own.
TEST_F(DbCreate, BackupWithoutMemoDropsAStaleMemoFileOfTheSlotItTakes) {
    // An old ORDERS.TBK left from a table with memos must not pair with a
    // backup that has none.
    add_entries({{1, "ORDERS", "ID", "N", 4, 0}});
    make_table("ORDERS.DBF", {{"ID", 'N', 4, 0}});
    write_file("ORDERS.TBK", "stale");
    ASSERT_GE(open_dict_table(), 0);
    std::string sel = "ORDERS";
    ASSERT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_TRUE(file_exists("ORDERS.DBK"));
    EXPECT_FALSE(file_exists("ORDERS.TBK"));
}

TEST_F(DbCreate, NoEntriesRefusedWithoutTouchingTheTable) {
    add_entries({{1, "OTHER", "A", "C", 3, 0}});
    make_table("ORDERS.DBF", {{"ID", 'N', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    // The set of file names before and after shows that nothing was created, renamed or removed,
    // so a backup made too early would be noticed. It says nothing about the content of the files.
    const auto before = names();
    std::string sel = "ORDERS";
    EXPECT_EQ(create_db(sel), CREATE_REFUSED);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0], "Error creating database ORDERS - No Fields!  Press Enter.");
    EXPECT_EQ(names(), before);
}

// One list of entries for database T and the outcome expected. With a message part the list must
// be refused with a message containing it. With nullptr the table must be made, with exactly the
// fields in made or, if made is empty, with as many fields as there are lines.
struct BadList {
    const char* what;
    std::vector<DictLine> lines;
    const char* message_part;   // nullptr: the kit's limits apply and the table is made
    std::vector<MenuOps::Field> made;
};

// GoogleTest finds this function by its name and prints the case's label with it. Without it a
// failure would show the bytes of the struct.
void PrintTo(const BadList& c, std::ostream* os) { *os << c.what; }

// WithParamInterface adds the parameter to the existing fixture, so the cases use the same set-up
// as the plain tests.
class DbCreateBadList : public DbCreate, public ::testing::WithParamInterface<BadList> {};

// An old table with the single field OLD is there in each case. After a refusal it must still be
// T.DBF and the directory unchanged; after a creation it must be found as T.DBK.
TEST_P(DbCreateBadList, RefusedWithAMessageOrMadeWithinTheLimits) {
    const BadList& c = GetParam();
    add_entries(c.lines);
    make_table("T.DBF", {{"OLD", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    const auto before = names();
    std::string sel = "T";
    const int r = create_db(sel);
    if (c.message_part) {
        EXPECT_EQ(r, CREATE_REFUSED);
        // The assertion also guards the index in the next line.
        ASSERT_EQ(said().size(), 1u);
        EXPECT_NE(said()[0].find(c.message_part), std::string::npos) << said()[0];
        EXPECT_EQ(names(), before);
        EXPECT_EQ(fields_of("T.DBF"), (std::vector<F>{{"OLD", 'C', 4, 0}}));
    } else {
        EXPECT_EQ(r, CREATE_DONE);
        EXPECT_TRUE(said().empty()) << said().front();
        const auto made = fields_of("T.DBF");
        if (c.made.empty())
            EXPECT_EQ(made.size(), c.lines.size());
        else
            EXPECT_EQ(made, c.made);
        EXPECT_EQ(fields_of("T.DBK"), (std::vector<F>{{"OLD", 'C', 4, 0}}));
    }
}

// n one-character fields F0, F1, ... (the names live as long as the test program).
std::vector<DictLine> many(int n) {
    // The entries keep bare pointers to these names. A deque leaves its elements in place when
    // more are pushed at the back, whereas a vector could move them and break the pointers given
    // out earlier. Being static, it also outlives the call.
    static std::deque<std::string> names;
    std::vector<DictLine> out;
    for (int i = 0; i < n; ++i) {
        names.push_back("F" + std::to_string(i));
        out.push_back({i + 1, "T", names.back().c_str(), "C", 1, 0});
    }
    return out;
}

// The limits are tried from both sides: 128 fields pass and 129 do not. The long record has 16
// fields of 254 bytes, 4064 in all, while 15 of them would make 3810 and stay below 4000. Names
// are compared after cutting and without regard to case, so AB-1 and AB-2 both become AB and
// collide. Widths above the limit are reduced and not refused: 300 becomes 254 for a character
// field and 30 becomes 19 for a numeric one. Decimals are held to the width less 2, so N(5,9)
// becomes N(5,3).
INSTANTIATE_TEST_SUITE_P(
    Lists, DbCreateBadList,
    ::testing::Values(
        BadList{"blank name", {{1, "T", "A", "C", 2, 0}, {2, "T", "", "C", 2, 0}}, "field 2 has no valid name", {}},
        BadList{"digit first", {{1, "T", "1AB", "C", 2, 0}}, "must begin with a letter", {}},
        BadList{"zero width", {{1, "T", "A", "C", 0, 0}}, "width 0 is not positive", {}},
        BadList{"negative width", {{1, "T", "A", "N", -5, 0}}, "width -5 is not positive", {}},
        BadList{"duplicate", {{1, "T", "A", "C", 2, 0}, {2, "T", "a", "N", 3, 0}}, "name A is used twice", {}},
        BadList{"cut names collide", {{1, "T", "AB-1", "C", 2, 0}, {2, "T", "AB-2", "C", 2, 0}}, "used twice", {}},
        BadList{"129 fields", many(129), "more than 128 fields", {}},
        BadList{"record too long", {{1, "T", "A", "C", 254, 0}, {2, "T", "B", "C", 254, 0},
                                    {3, "T", "C", "C", 254, 0}, {4, "T", "D", "C", 254, 0},
                                    {5, "T", "E", "C", 254, 0}, {6, "T", "F", "C", 254, 0},
                                    {7, "T", "G", "C", 254, 0}, {8, "T", "H", "C", 254, 0},
                                    {9, "T", "I", "C", 254, 0}, {10, "T", "J", "C", 254, 0},
                                    {11, "T", "K", "C", 254, 0}, {12, "T", "L", "C", 254, 0},
                                    {13, "T", "M", "C", 254, 0}, {14, "T", "N", "C", 254, 0},
                                    {15, "T", "O", "C", 254, 0}, {16, "T", "P", "C", 254, 0}},
                "longer than 4000", {}},
        BadList{"width 300 cut to 254", {{1, "T", "A", "C", 300, 0}}, nullptr, {{"A", 'C', 254, 0}}},
        BadList{"numeric width 30 cut to 19", {{1, "T", "N", "N", 30, 2}}, nullptr, {{"N", 'N', 19, 2}}},
        BadList{"decimals above the width", {{1, "T", "N", "N", 5, 9}}, nullptr, {{"N", 'N', 5, 3}}},
        BadList{"odd type becomes C", {{1, "T", "B", "B", 7, 0}}, nullptr, {{"B", 'C', 7, 0}}},
        BadList{"128 fields", many(128), nullptr, {}}),
    [](const auto& p) {
        std::string n = p.param.what;
        // GoogleTest accepts letters, digits and underscores in these names, so "129 fields"
        // becomes "129_fields". The labels must stay distinct after this replacement. The cast is
        // needed because isalnum is undefined for negative char values.
        for (char& c : n) if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// The check before the backup and the kit's own refusals agree, so that a
// list never gets past the check only to be refused after the old table
// was moved away.
TEST_F(DbCreate, ListCheckAgreesWithTheKit) {
    // The lists mix plain, blank, cut, colliding and out-of-range definitions. No verdict is
    // written down for them; the test demands that both sides reach the same one. A new rule in
    // either place should get a list here.
    const std::vector<std::vector<KitFieldDef>> lists = {
        {{"A", 'C', 1, 0}},
        {{"", 'C', 1, 0}},
        {{"_A", 'C', 1, 0}},
        {{"A B", 'C', 1, 0}, {"A", 'N', 2, 0}},
        {{"A", 'C', -1, 0}},
        {{"A", 'N', 0, 0}},
        {{"A", 'F', 25, 20}},
        {{"A", 'D', 0, 0}, {"B", 'L', -4, 0}, {"C", 'M', 0, 0}},
        {{"ABCDEFGHIJ", 'C', 2, 0}, {"abcdefghij", 'C', 2, 0}},
        {{"Z", 'Q', 255, 0}},
    };
    for (size_t i = 0; i < lists.size(); ++i) {
        const auto& l = lists[i];
        // An empty problem text means that the list is accepted.
        const bool ours = field_list_problem(l).empty();
        const int ref = kit_create("PROBE", static_cast<int>(l.size()), l.data(), 0);
        EXPECT_EQ(ours, ref >= 0) << "list " << i << ": " << field_list_problem(l);
        // PROBE is closed before the next round creates it again under the same name.
        if (ref >= 0) kit_close(ref);
    }
}

// The dictionary even has an entry for a database of its own name, so the refusal cannot come from
// a lack of fields. Creating it would move the open dictionary away to a backup. The record count
// shows that it is still open with its one entry.
TEST_F(DbCreate, DictionaryItselfIsNeverCreated) {
    add_entries({{1, "DBFDATA", "X", "C", 3, 0}});
    const auto before = names();
    std::string sel = "DBFDATA";
    EXPECT_EQ(create_db(sel), CREATE_REFUSED);
    EXPECT_EQ(said().size(), 1u);
    EXPECT_EQ(names(), before);
    EXPECT_EQ(kit_reccount(), 1);
}

TEST_F(DbCreate, ReadOnlyTableGetsTheAccessMessageAndNothingChanges) {
    add_entries({{1, "ORDERS", "A", "C", 3, 0}});
    make_table("ORDERS.DBF", {{"OLD", 'C', 4, 0}});
    kit_close_all();
    // With mode 0444 nobody may write the file by its permissions, but root is not held to them.
    // The check therefore runs inside as_unprivileged, where the mode has its effect.
    ASSERT_EQ(::chmod("ORDERS.DBF", 0444), 0);
    as_unprivileged([&] {
        // All tables were closed before the change of mode, so the dictionary is opened again here
        // and is the current table for create_db.
        ASSERT_GE(kit_use(DICT_TABLE), 0);
        const auto before = names();
        std::string sel = "ORDERS";
        EXPECT_EQ(create_db(sel), CREATE_REFUSED);
        ASSERT_EQ(said().size(), 1u);
        EXPECT_EQ(said()[0], "Error:  unable to access database to back it up.  Press Enter.");
        EXPECT_EQ(names(), before);
        kit_close_all();
    });
}

// This is the one failure here that comes after the backup was made. The result is CREATE_FAILED
// and not CREATE_REFUSED, and the message has to name ORDERS.DBK, since no usable ORDERS.DBF can
// be relied on at that point.
TEST_F(DbCreate, AFailedCreateSaysWhereTheOldTableIs) {
    add_entries({{1, "ORDERS", "A", "C", 3, 0}});
    make_table("ORDERS.DBF", {{"OLD", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    // The new table's header does not fit under the file size limit; the
    // old table is already under its backup name.
    const int rc = with_file_limit(16, [] {
        std::string sel = "ORDERS";
        // The lambda reports through its return value: 4 for a wrong result of create_db, 5 for a
        // wrong or absent message and 0 when both are right. The check on rc outside shows which
        // it was.
        if (create_db(sel) != CREATE_FAILED) return 4;
        const bool told = !said().empty() &&
                          said().back() == "Error creating database: ORDERS.  The old table is now ORDERS.DBK.  Press Enter.";
        return told ? 0 : 5;
    });
    EXPECT_EQ(rc, 0);
    // The old table must be complete under its backup name, with its own field and not the new
    // one.
    EXPECT_EQ(fields_of("ORDERS.DBK"), (std::vector<F>{{"OLD", 'C', 4, 0}}));
}

TEST_F(DbCreate, TableOpenElsewhereIsNotMovedAway) {
    add_entries({{1, "ORDERS", "A", "C", 3, 0}});
    make_table("ORDERS.DBF", {{"OLD", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    const int other = kit_use("ORDERS.DBF");   // another user's handle
    ASSERT_GE(other, 0);
    // Opening ORDERS made it the current table. The dictionary is made current again while the
    // other handle stays open, which is the situation under test.
    ASSERT_GE(open_dict_table(), 0);
    const auto before = names();
    std::string sel = "ORDERS";
    EXPECT_EQ(create_db(sel), CREATE_REFUSED);
    ASSERT_EQ(said().size(), 1u);
    // A renamed file would stay attached to the open handle, so the other user would go on writing
    // into the backup. The refusal has to come before any move.
    EXPECT_NE(said()[0].find("in use"), std::string::npos);
    EXPECT_EQ(names(), before);
}

// The entry says PARCELS and the file is parcels.dbf. The existing spelling wins: the new table,
// its memo file and the backups are all lower case, and no PARCELS.DBF appears beside them.
TEST_F(DbCreate, LowerCaseTableKeepsItsFileNameAndItsBackupsFollowItsCase) {
    add_entries({{1, "PARCELS", "ID", "N", 4, 0}, {2, "PARCELS", "NOTE", "M", 10, 0}});
    make_table("parcels.dbf", {{"OLD", 'C', 4, 0}, {"MEMO", 'M', 10, 0}});
    write_file("parcels.shp", "shape");
    // This is not a table, yet it must move on to parcels.db2 unchanged, so the chain shifts
    // backups by name and does not depend on being able to open them.
    write_file("parcels.dbk", "older backup");
    ASSERT_GE(open_dict_table(), 0);
    std::string sel = "PARCELS";
    ASSERT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_EQ(asked(), (std::vector<std::string>{
                           "Create parcels.dbf from its 2 entries?\nThe table there now, with its 0 records, "
                           "becomes parcels.dbk."}));
    // The old table had a memo field, so parcels.tbk appears with parcels.dbk. The older backup
    // had no memo file, and so there is no parcels.tb2. The .shp file shares the base name but is
    // not part of the table and keeps its place.
    const std::set<std::string> want = {"parcels.dbf", "parcels.dbt", "parcels.dbk", "parcels.tbk",
                                        "parcels.db2", "parcels.shp", "DBFDATA.DBF", "DBFDAT1.NDX",
                                        "DBFDAT2.NDX", "DBFDAT3.NDX"};
    EXPECT_EQ(names(), want);
    EXPECT_EQ(read_file("parcels.db2"), "older backup");
    EXPECT_EQ(fields_of("parcels.dbf"), (std::vector<F>{{"ID", 'N', 4, 0}, {"NOTE", 'M', 10, 0}}));
}

// CUSTOMER_ACCO has 13 characters and equals the first 13 of customer_accounts without regard to
// case, so that file is taken as its table. CUSTOMER is shorter than the name looked for and does
// not match.
TEST_F(DbCreate, LongNameFindsTheOneTableWhoseNameGivesItAndRefusesSeveral) {
    add_entries({{1, "CUSTOMER_ACCO", "A", "C", 3, 0}, {2, "CUSTOMER", "B", "C", 3, 0}});
    make_table("customer_accounts.dbf", {{"OLD", 'C', 4, 0}});
    make_table("CUSTOMER.DBF", {{"KEEP", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    std::string sel = "CUSTOMER_ACCO";
    ASSERT_EQ(create_db(sel), CREATE_DONE);
    EXPECT_EQ(fields_of("customer_accounts.dbf"), (std::vector<F>{{"A", 'C', 3, 0}}));
    EXPECT_EQ(fields_of("customer_accounts.dbk"), (std::vector<F>{{"OLD", 'C', 4, 0}}));
    // The shorter table of the name it begins with is left alone.
    EXPECT_EQ(fields_of("CUSTOMER.DBF"), (std::vector<F>{{"KEEP", 'C', 4, 0}}));

    // This name begins with the same 13 characters, so two tables now fit the entry. The call must
    // refuse and list both, since picking one could replace the wrong table.
    make_table("Customer_Accomp.dbf", {{"OTHER", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    const auto before = names();
    EXPECT_EQ(create_db(sel), CREATE_REFUSED);
    ASSERT_EQ(said().size(), 1u);
    EXPECT_EQ(said()[0], "CUSTOMER_ACCO is the name of several tables here (Customer_Accomp.dbf, "
                         "customer_accounts.dbf): rename all but one.  Press Enter.");
    EXPECT_EQ(names(), before);
}

// The first question lists the fields that would change, with the form before and after. FINE fits
// as it is and is left out, hence "4 of the fields". AMOUNT keeps its 15 decimals, because width
// 19 leaves room for them, while SMALL with width 3 is cut to 3 - 2 = 1.
TEST_F(DbCreate, FieldsTheLimitsChangeAreListedAndNoLeavesEverything) {
    add_entries({{1, "T", "AMOUNT", "N", 24, 15},
                 {2, "T", "SMALL", "N", 3, 5},
                 {3, "T", "LONG", "C", 300, 0},
                 {4, "T", "MY FIELD", "C", 5, 0},
                 {5, "T", "FINE", "C", 5, 0}});
    make_table("T.DBF", {{"OLD", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    const auto before = names();
    std::string sel = "T";
    answer() = 1;
    EXPECT_EQ(create_db(sel), CREATE_REFUSED);
    // No to the first question ends the call, so the question about creating the table is not
    // asked.
    ASSERT_EQ(asked().size(), 1u);
    EXPECT_EQ(asked()[0], "A dBASE table cannot hold 4 of the fields of T as they are:\n"
                          "  AMOUNT N(24,15) becomes AMOUNT N(19,15)\n"
                          "  SMALL N(3,5) becomes SMALL N(3,1)\n"
                          "  LONG C(300) becomes LONG C(254)\n"
                          "  MY FIELD C(5) becomes MY C(5)\n"
                          "Create T so?");
    EXPECT_EQ(names(), before);
    EXPECT_EQ(fields_of("T.DBF"), (std::vector<F>{{"OLD", 'C', 4, 0}}));
    // Yes to both questions: the table as the limits make it.
    answer() = 0;
    ASSERT_EQ(create_db(sel), CREATE_DONE);
    // The list was not cleared: 1 question from the refused run, then 2 from this one, about the
    // limits and about the creation.
    EXPECT_EQ(asked().size(), 3u);
    EXPECT_EQ(fields_of("T.DBF"), (std::vector<F>{{"AMOUNT", 'N', 19, 15},
                                                  {"SMALL", 'N', 3, 1},
                                                  {"LONG", 'C', 254, 0},
                                                  {"MY", 'C', 5, 0},
                                                  {"FINE", 'C', 5, 0}}));
}

// A No gives the same result as a refusal by the program, CREATE_REFUSED, but without a message,
// since the user already knows the reason. The field A is within the limits, so the single
// question is the one about the creation.
TEST_F(DbCreate, NoToTheCreationLeavesTheTable) {
    add_entries({{1, "ORDERS", "A", "C", 3, 0}});
    make_table("ORDERS.DBF", {{"OLD", 'C', 4, 0}});
    ASSERT_GE(open_dict_table(), 0);
    const auto before = names();
    std::string sel = "ORDERS";
    answer() = 1;
    EXPECT_EQ(create_db(sel), CREATE_REFUSED);
    EXPECT_EQ(asked().size(), 1u);
    EXPECT_TRUE(said().empty());
    EXPECT_EQ(names(), before);
    EXPECT_EQ(fields_of("ORDERS.DBF"), (std::vector<F>{{"OLD", 'C', 4, 0}}));
}

}  // namespace
