// Test fixture of the dictionary tests: a fresh scratch directory as the
// current directory, reset program and kit state, kit errors and key waits
// recorded instead of shown, and helpers that make small source tables.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "kit/kit.h"

struct KitErrorSeen {
    int number;
    std::string text;
};

class Scratch : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    // Every module of koral and the layers below back to the start, kit
    // errors and key waits counted here.
    static void fresh_state();

    // Writes bytes to a file of the scratch directory.
    static void write_file(const std::string& name, const std::string& bytes);
    static std::string read_file(const std::string& name);
    static bool file_exists(const std::string& name);

    // A table made with the kit: fields as {name, type, width, decimals};
    // closed afterwards.
    static void make_table(const std::string& name, const std::vector<KitFieldDef>& fields);

    // A dBASE III file built byte by byte: any type letters, no records.
    static std::string raw_table(const std::vector<KitFieldDef>& fields);

public:
    // One dictionary entry as read back through the kit.
    struct Entry {
        long entrynum;
        std::string dbfname, fieldname, fieldtype;
        long width, decimals;
        bool operator==(const Entry&) const = default;
    };

protected:
    // Appends the entry to DBFDATA, the current kit table; kit_append's
    // result.
    static int append_entry(const Entry& e);

    // Every record of DBFDATA.DBF in record order (the table is opened and
    // every kit table closed afterwards).
    static std::vector<Entry> entries();

    static std::vector<KitErrorSeen>& kit_errors();
    static int& key_waits();

    std::string dir_;
    std::string old_cwd_;
};

std::ostream& operator<<(std::ostream& os, const Scratch::Entry& e);
