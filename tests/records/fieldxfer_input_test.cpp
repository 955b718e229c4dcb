// Field transfer through a field input: its buffer, picture and width.
#include "screen/field.h"
#include "records/fieldxfer.h"
#include "records/tbl.h"

#include <cstring>
#include <gtest/gtest.h>

const FieldEntry& xfer_field(int i);
TableCtx& xfer_ctx();
void* xfer_record();

namespace {

// The record of fieldxfer_test.cpp: a name of 8 characters at 0, a 16-bit
// integer at 8, and a date of 6 characters at 32.
char* rec() { return static_cast<char*>(xfer_record()); }

TEST(FieldXferInput, BufferPictureAndWidthOfTheField) {
    std::memset(rec(), 0, 48);
    char value[7] = "";
    InputField f;
    f.buffer = value;
    f.width = 6;
    f.picture = "MM-DD-YY";
    std::memcpy(rec() + 32, "920219", 6);
    fld_to_text(f, xfer_ctx(), xfer_field(5));
    EXPECT_STREQ(value, "021992");
    std::strcpy(value, "123199");
    text_to_fld(f, xfer_ctx(), xfer_field(5));
    EXPECT_EQ(std::string(rec() + 32, 6), "991231");

    f.picture = "zzzz9";
    std::strcpy(value, "-42");
    text_to_fld(f, xfer_ctx(), xfer_field(1));
    int16_t s;
    std::memcpy(&s, rec() + 8, 2);
    EXPECT_EQ(s, -42);

    f.picture = "XXXXXXXX";
    fld_to_text(f, xfer_ctx(), xfer_field(0));
    EXPECT_EQ(f.buffer, rec());
}

}  // namespace
