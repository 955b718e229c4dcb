// Shared pieces of the tests of the line reports (the comparison, the
// cross-reference): the report file's lines, and a report fixture run on
// the selection screen.
#pragma once

#include "report_fixture.h"

#include <string>
#include <vector>

namespace test {

// The lines of a report file, each ended by CR LF.
inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        out.push_back(text.substr(start, end - start));
    EXPECT_EQ(start, text.size()) << "a line without CR LF at the end";
    return out;
}

// Base, with the full-screen window of the selection screen and the one
// device "File"; every scripted key must be used.
template <class Base>
class OnSelectScreen : public Base {
protected:
    void SetUp() override {
        Base::SetUp();
        creat_w(1, 1, screen_rows(), screen_cols());
        report_settings().devices = {"File"};
    }
    void TearDown() override {
        EXPECT_TRUE(script_done()) << "scripted keys left over";
        Base::TearDown();
    }
};

}  // namespace test
