// The fixture of the report viewer's tests: the recorded in-memory screen,
// a fresh viewer, a scratch directory to write report files into, and the
// screen rows of each snapshot as text.
#pragma once

#include "report/viewer.h"

#include "screen_rec.h"
#include "tempdir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace test {

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        screen_start();
        viewer_reset();
    }
    void TearDown() override {
        EXPECT_TRUE(script_done()) << "scripted keys left over";
        screen_stop();
    }

    static void write(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary) << bytes;
    }
    // Screen line r (0-based) of snapshot i, without trailing blanks.
    static std::string row(int i, int r) {
        std::istringstream in(snaps().at(size_t(i)));
        std::string line;
        for (int k = 0; k <= r; ++k) std::getline(in, line);
        while (!line.empty() && line.back() == ' ') line.pop_back();
        return line;
    }
    static bool shows(int i, const char* text) { return snaps().at(size_t(i)).find(text) != std::string::npos; }

    TempDir dir;
};

}  // namespace test
