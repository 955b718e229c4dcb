// A temporary directory with the kit adaptor installed as database type 1
// and the file set initialised, for tests on real DBFDATA files.
#pragma once

#include "dbfdata.h"
#include "records/fileset.h"
#include "kit/kit.h"
#include "records/kitdb.h"
#include "records/recfile.h"
#include "records/records_layer.h"
#include "tempdir.h"

#include <gtest/gtest.h>
#include <string>

namespace test {

// Kit errors are collected here instead of being shown.
inline std::string& kit_messages() {
    static std::string s;
    return s;
}

class KitDb : public ::testing::Test {
protected:
    void SetUp() override {
        records_layer_reset();
        kit_set_error_handler([](int number, const char* text) {
            kit_messages() += std::to_string(number) + " " + text + "\n";
        });
        kit_messages().clear();
        kitdb_install(1);
        ASSERT_EQ(init_file("dbfdef", "", "", 1), 0);
    }
    void TearDown() override { records_layer_reset(); }

    // DBFDATA opened as the dictionary opens it (open mode 20).
    int open_dict() { return open_file("DBFDATA", sizeof(DictRec), desc.keys, desc.fields, 20, 1); }

    // Adds the records; each must succeed.
    void add_all(int db, std::initializer_list<DictRec> recs) {
        for (DictRec r : recs) ASSERT_EQ(add_rec(db, &r), 0) << r.entrynum;
    }

    TempDir dir;
    DictDesc desc;
};

}  // namespace test
