// The printed-output layer in a private directory: the current directory
// and PATH point at a fresh temporary directory (so "prtcap" and output
// files live there), every print state is back at its start, and the
// in-memory screen and keyboard stand in for the terminal.
#pragma once

#include "platform/printer_port.h"
#include "platform/screen_device_mem.h"
#include "print/crit.h"
#include "print/device.h"
#include "print/page.h"
#include "print/prtcap.h"
#include "screen/screen.h"
#include "util/state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

struct PrintTest : ::testing::Test {
    std::filesystem::path dir, old_cwd;
    std::string old_path;
    bool had_path = false;

    void SetUp() override {
        old_cwd = std::filesystem::current_path();
        char tmpl[] = "/tmp/print_test_XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        std::filesystem::current_path(dir);
        if (const char* p = std::getenv("PATH")) {
            had_path = true;
            old_path = p;
        }
        ::setenv("PATH", dir.c_str(), 1);
        for (const char* v : {"KOR_LPT1", "KOR_LPT2", "KOR_LPT3", "KOR_COM1", "KOR_COM2", "KOR_COM3", "KOR_COM4"})
            ::unsetenv(v);
        reset_all();
        // No ports of the machine: they would live under the private directory.
        plat::port_state().lp_base = (dir / "lp").string();
        plat::port_state().com_base = (dir / "ttyS").string();
    }
    void TearDown() override {
        reset_all();
        win_reset();
        util_reset();
        if (had_path) ::setenv("PATH", old_path.c_str(), 1);
        std::filesystem::current_path(old_cwd);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    static void reset_all() {
        prt::dev_reset();
        prt::prtcap_reset();
        prt::crit_reset();
        plat::port_reset();
    }

    // The window system on the in-memory screen (for the device-error box).
    static void start_screen() {
        win_reset();
        video_reset();
        key_reset();
        mouse_reset();
        util_reset();
        plat::mem_reset(25, 80, true);
        plat::use_mem_devices();
        init_w(25, 80);
        refresh_w();
    }

    void write_file(const std::string& name, const std::string& bytes) {
        std::ofstream out(dir / name, std::ios::binary);
        out << bytes;
    }
    std::string read_file(const std::string& name) {
        std::ifstream in(dir / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // A prtcap in the private directory holding one entry "P" of the given
    // lines.
    void prtcap_with(const std::string& body) { write_file("prtcap", "BEGIN(P)\n" + body + "END\n"); }

    // The bytes one page of the given content gives on printer "P" (or the
    // defaults for an empty name), written to the file "out".
    std::string print_one(const std::string& printer, void (*fill)()) {
        prt::open_dev("out", "", printer);
        fill();
        prt::print_page();
        prt::close_dev();
        return read_file("out");
    }
};

// The bytes a page of n empty lines gives with the default LF: CR LF each.
inline std::string crlf_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}
