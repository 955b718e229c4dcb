// A directory of its own for each test of the comparison and the
// cross-reference: DBFDATA.DBF written with the entries given, tables with
// the fields given, the kit's errors counted.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "kit/kit.h"
#include "catalog/compare.h"

// Gives each test a temporary directory of its own as the working directory, so that the relative
// table names used here land in it and vanish with it. SetUp remembers the old directory for
// TearDown to return to. A test first writes its data with dictionary and table, which close what
// they opened, and then calls lines, which compares a directory and turns the items and the
// summary into text. Kit errors on the way are counted in a counter that SetUp sets back to 0.
struct Entry {
    const char* db;
    const char* field;
    char type;
    int width;
    int decimals;
};

// The handler receives no context pointer, so the count cannot live in the fixture object.
inline int errors = 0;
inline void count_error(int, const char*) { ++errors; }

class CompareTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/compare_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_NE(getcwd(old_, sizeof old_), nullptr);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        kit_reset();
        kit_set_error_handler(count_error);
        errors = 0;
    }
    void TearDown() override {
        kit_reset();
        // The process steps out of the directory before rm -rf removes it. If that step fails, the
        // assertion returns and the directory is left in place.
        ASSERT_EQ(chdir(old_), 0);
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // DBFDATA.DBF with the entries, numbered 1, 2, ... in the order given
    // unless numbers says otherwise; deleted marks entries by position.
    void dictionary(const std::vector<Entry>& entries, std::vector<long> numbers = {},
                    std::vector<int> deleted = {}) {
        std::vector<KitFieldDef> f = {kit_field_def("ENTRYNUM", 'N', 5), kit_field_def("DBFNAME", 'C', 13),
                                      kit_field_def("FIELDNAME", 'C', 10), kit_field_def("FIELDTYPE", 'C', 1),
                                      kit_field_def("WIDTH", 'N', 3), kit_field_def("DECIMALS", 'N', 2)};
        ASSERT_GE(kit_create("DBFDATA", 6, f.data(), 1), 0);
        // When numbers is not empty it needs one value for each entry, since it is indexed without
        // a check.
        for (size_t i = 0; i < entries.size(); ++i) {
            const Entry& e = entries[i];
            kit_blank();
            kit_replace_long(kit_field_ref("ENTRYNUM"), numbers.empty() ? long(i + 1) : numbers[i]);
            kit_replace_str(kit_field_ref("DBFNAME"), e.db);
            kit_replace_str(kit_field_ref("FIELDNAME"), e.field);
            char t[2] = {e.type, 0};
            kit_replace_str(kit_field_ref("FIELDTYPE"), t);
            kit_replace_long(kit_field_ref("WIDTH"), e.width);
            kit_replace_long(kit_field_ref("DECIMALS"), e.decimals);
            ASSERT_EQ(kit_append(), 0);
        }
        // These are record numbers counted from 1, not entry numbers: 6 deletes the sixth entry
        // given, whatever its ENTRYNUM is.
        for (int d : deleted) ASSERT_EQ(kit_delete(d), 0);
        kit_close_all();
    }
    void table(const char* name, std::vector<KitFieldDef> fields) {
        ASSERT_GE(kit_create(name, static_cast<int>(fields.size()), fields.data(), 1), 0);
        kit_close_all();
    }
    std::vector<std::string> lines(const std::string& dir = "") {
        Comparison c;
        std::string error;
        EXPECT_EQ(compare_tables(dir, c, error), 0) << error;
        std::vector<std::string> out;
        for (const CompareItem& it : c.items) out.push_back(compare_line(it));
        out.push_back(compare_summary(c));
        return out;
    }
    std::string dir_;
    char old_[4096];
};
