// kit_check_fields: what the limits make of a field list, which fields
// they change (a name's case alone is no change), and the problem named
// for a list no table can hold.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kit/kit.h"

namespace {

// Runs field definitions through kit_check_fields and compares what comes back: the adjusted
// fields as text, the changed positions, and the problem with its field number and message. One
// test takes a list that can be adjusted, the other lists that are refused.
std::string text(const KitFieldDef& f) { return kit_field_text(f); }

TEST(FieldList, TheLimitsAndTheFieldsTheyChange) {
    const std::vector<KitFieldDef> given = {
        kit_field_def("name", 'c', 20),     kit_field_def("REAL", 'N', 24, 15), kit_field_def("SMALL", 'N', 3, 5),
        kit_field_def("LONG", 'C', 300),    kit_field_def("MY FIELD", 'C', 5),  kit_field_def("ODD", 'B', 8),
        kit_field_def("WHEN", 'D', 8),      kit_field_def("FLAG", 'L', 3),      kit_field_def("NOTE", 'M', 10),
        kit_field_def("RATE", 'F', 8, 20),
    };
    const KitFieldList l = kit_check_fields(static_cast<int>(given.size()), given.data());
    ASSERT_EQ(l.problem, KIT_FIELDS_OK);
    std::vector<std::string> made;
    for (const KitFieldDef& f : l.fields) made.push_back(text(f));
    // Decimals stop at the width less two: N(3,5) becomes N(3,1) and F(8,20) becomes F(8,6), while
    // 15 decimals still fit once 24 is cut to 19.
    EXPECT_EQ(made, (std::vector<std::string>{"NAME C(20)", "REAL N(19,15)", "SMALL N(3,1)", "LONG C(254)", "MY C(5)",
                                              "ODD C(8)", "WHEN D(8)", "FLAG L(1)", "NOTE M(10)", "RATE F(8,6)"}));
    // Positions count from 0; 0, 6 and 8 are missing because name differs only in case and WHEN
    // and NOTE already fit.
    EXPECT_EQ(l.changed, (std::vector<int>{1, 2, 3, 4, 5, 7, 9}));
    EXPECT_EQ(kit_fields_problem_text(l), "");
}

TEST(FieldList, ListsNoTableCanHold) {
    struct Case {
        std::vector<KitFieldDef> fields;
        KitFieldProblem problem;
        // Counts from 1, unlike the changed positions; 0 means the problem belongs to the whole
        // list.
        int field;
        const char* text;
    };
    std::vector<KitFieldDef> many, wide;
    for (int i = 0; i < 129; ++i) many.push_back(kit_field_def(("F" + std::to_string(i)).c_str(), 'C', 1));
    // 17 fields of 240 bytes make 4080, past the limit of 4000; 16 would make only 3840.
    for (int i = 0; i < 17; ++i) wide.push_back(kit_field_def(("W" + std::to_string(i)).c_str(), 'C', 240));
    // Names are compared after cutting and without regard to case, so AB CD and ab collide.
    const Case cases[] = {
        {{}, KIT_FIELDS_NONE, 0, "no fields"},
        {many, KIT_FIELDS_TOO_MANY, 0, "more than 128 fields"},
        {{kit_field_def("A", 'C', 1), kit_field_def("-X", 'C', 1)}, KIT_FIELDS_NO_NAME, 2, "field 2: empty name"},
        {{kit_field_def("1X", 'C', 1)}, KIT_FIELDS_NAME_START, 1, "field 1: name must start with a letter"},
        {{kit_field_def("AB CD", 'C', 1), kit_field_def("ab", 'N', 2)}, KIT_FIELDS_DUPLICATE, 2,
         "field 2: duplicate name AB"},
        {{kit_field_def("A", 'N', 0)}, KIT_FIELDS_NO_WIDTH, 1, "field 1: zero width"},
        {wide, KIT_FIELDS_RECORD, 0, "record longer than 4000 bytes"},
    };
    for (const Case& c : cases) {
        const KitFieldList l = kit_check_fields(static_cast<int>(c.fields.size()), c.fields.data());
        EXPECT_EQ(l.problem, c.problem) << c.text;
        EXPECT_EQ(l.field, c.field) << c.text;
        EXPECT_EQ(kit_fields_problem_text(l), c.text);
    }
}

}  // namespace
