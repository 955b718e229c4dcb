// Help tests: a fresh temporary directory made current, TMP pointing to a
// directory of its own, the help and record-file state reset, and small
// helpers to build a help file set and read its files back.
#pragma once

#include "help/help.h"
#include "help/help_build.h"
#include "help/help_files.h"
#include "platform/files.h"
#include "platform/screen_device_mem.h"
#include "records/recfile.h"
#include "screen/screen.h"
#include "screen/shell_editor.h"
#include "help/help_layer.h"
#include "screen/screen_layer.h"
#include "util/state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

struct HelpTest : ::testing::Test {
    std::string dir, old_tmp;
    fs::path old_cwd;

    void SetUp() override {
        char pattern[] = "/tmp/help_test_XXXXXX";
        dir = ::mkdtemp(pattern);
        old_cwd = fs::current_path();
        fs::current_path(dir);
        fs::create_directory("tmp");
        const char* t = std::getenv("TMP");
        old_tmp = t ? t : "";
        ::setenv("TMP", (dir + "/tmp").c_str(), 1);
        reset_all();
    }
    void TearDown() override {
        reset_all();
        if (old_tmp.empty()) ::unsetenv("TMP");
        else ::setenv("TMP", old_tmp.c_str(), 1);
        std::error_code ec;
        fs::current_path(old_cwd, ec);
        fs::remove_all(dir, ec);
    }
    static void reset_all() {
        help_layer_reset();
    }

    // The window system on an in-memory 25-line screen.
    static void screen_on() {
        screen_layer_reset();
        plat::mem_reset(25, 80, true);
        plat::use_mem_devices();
        init_w(25, 80);
        refresh_w();
    }
    static void keys(std::initializer_list<KeyCode> ks) {
        for (KeyCode k : ks) pushkey(k);
    }
    static std::string row(int r) { return plat::mem_text(r); }   // 0-based screen row
    static std::string screen_text() {
        std::string all;
        for (int r = 0; r < 25; ++r) all += plat::mem_text(r) + "\n";
        return all;
    }

    static std::string slurp(const std::string& name) {
        std::ifstream in(name, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void spit(const std::string& name, const std::string& bytes) {
        std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
    }
    // Builds base.hlp/.ndx from source text (see help_build.h).
    static void build(const std::string& base, const std::string& source) {
        std::vector<HelpSource> m;
        std::string error;
        ASSERT_TRUE(parse_help_source(source, m, error)) << error;
        ASSERT_TRUE(build_help_set(base, m, error)) << error;
    }
    static IndexRec record(const std::string& ndx, int n) {
        const std::string b = slurp(ndx);
        IndexRec r;
        if (b.size() < std::size_t(n + 1) * 6) return r;
        const auto* p = reinterpret_cast<const unsigned char*>(b.data()) + n * 6;
        r.offset = int32_t(p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24);
        r.length = uint16_t(p[4] | p[5] << 8);
        return r;
    }
    // The current text of message n as the help files hold it (lines as
    // shown, joined with "\n"), read through a fresh open of the set.
    static std::string message(const std::string& base, int n) {
        help_files_reset();
        if (!open_help(base, n) || !help_exists(n)) return "<missing>";
        if (!create_line_index() || !build_help_ndxfile(n)) return "<unreadable>";
        std::string text;
        for (int k = 1; k <= help_files_state().line_count; ++k) text += help_line(k) + (k < help_files_state().line_count ? "\n" : "");
        help_files_reset();
        return text;
    }
    // Marks a file as changed later than every other (for index checks).
    static void touch_later(const std::string& name, int seconds) {
        fs::last_write_time(name, fs::file_time_type::clock::now() + std::chrono::seconds(seconds));
    }
};
