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
#include "print/print_layer.h"
#include "screen/screen_layer.h"
#include "util/state.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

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
        if (had_path) ::setenv("PATH", old_path.c_str(), 1);
        std::filesystem::current_path(old_cwd);
        std::error_code ec;
        std::filesystem::permissions(dir, std::filesystem::perms::owner_all, ec);
        std::filesystem::remove_all(dir, ec);
    }
    static void reset_all() {
        print_layer_reset();
    }

    // The window system on the in-memory screen (for the device-error box).
    static void start_screen() {
        screen_layer_reset();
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

// An input device that records the device-error box each time a key is
// awaited (rows 10 to 14, columns 21 to 60 of the screen) and answers Enter.
struct BoxSpy {
    std::vector<std::vector<plat::PhysCell>> boxes;   // 5 x 40 cells each
};
inline BoxSpy& box_spy() {
    static BoxSpy s;
    return s;
}
inline void spy_collect(std::vector<plat::InputEvent>& out, int) {
    std::vector<plat::PhysCell> cells;
    for (int r = 9; r < 14; ++r)
        for (int c = 20; c < 60; ++c) cells.push_back(plat::mem_cell(r, c));
    box_spy().boxes.push_back(cells);
    plat::InputEvent e;
    e.key = {13, 0x1C};
    out.push_back(e);
}
inline bool spy_mouse(bool) { return false; }
inline plat::InputDevice& spy_input() {
    static plat::InputDevice d = {"spy", spy_collect, spy_mouse};
    return d;
}
// The window system on the in-memory screen with the spy as keyboard, and
// the device-error box installed.
inline void start_spy() {
    PrintTest::start_screen();
    box_spy() = BoxSpy{};
    plat::use_devices(plat::mem_screen_device(), spy_input());
    prt::crit_install();
}
// Row r (0 to 4) of box i as text, and the message of its second row.
inline std::string box_row(std::size_t i, int r) {
    std::string s;
    for (int c = 0; c < 40; ++c) s += char(box_spy().boxes.at(i)[std::size_t(r) * 40 + c].ch);
    return s;
}
inline std::string box_message(std::size_t i) {
    std::string s = box_row(i, 1).substr(1, 38);
    const auto a = s.find_first_not_of(' '), b = s.find_last_not_of(' ');
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Marks the restoring of the terminal on standard error.
inline void mark_restore() { std::fputs("<terminal restored>", stderr); }

// The bytes a page of n empty lines gives with the default LF: CR LF each.
inline std::string crlf_lines(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += "\r\n";
    return s;
}

// Appends to `got` everything a non-blocking descriptor holds just now.
inline void drain_fd(int fd, std::string& got) {
    char buf[65536];
    ssize_t n;
    while ((n = ::read(fd, buf, sizeof buf)) > 0) got.append(buf, std::size_t(n));
}
