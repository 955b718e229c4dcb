// Test fixture of the kit tests: a fresh temporary directory as the current
// directory, a reset kit whose error handler records instead of printing,
// and helpers for file bytes and for running the independent dBASE tools
// (Debian's Python modules) on our files.
#pragma once

#include "kit/kit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kittest {

inline std::vector<int>& errors_seen() {
    static std::vector<int> v;
    return v;
}

inline void record_error(int number, const char*) { errors_seen().push_back(number); }

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_file(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline long file_size(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
}

inline uint32_t u32_at(const std::string& b, size_t off) {
    auto u = [&](size_t i) { return uint32_t(static_cast<unsigned char>(b[off + i])); };
    return u(0) | u(1) << 8 | u(2) << 16 | u(3) << 24;
}
inline uint32_t u16_at(const std::string& b, size_t off) {
    return uint32_t(static_cast<unsigned char>(b[off])) | uint32_t(static_cast<unsigned char>(b[off + 1])) << 8;
}

inline KitFieldDef def(const char* name, char type, int width, int decimals = 0) {
    KitFieldDef d{};
    std::memcpy(d.name, name, std::min(std::strlen(name), sizeof d.name));
    d.type = type;
    d.width = static_cast<int16_t>(width);
    d.decimals = static_cast<int16_t>(decimals);
    return d;
}

// Runs a fixed command line through the shell; its standard output, and
// the exit status in status (-1 when it could not be started).
inline std::string run_output(const char* command, int& status) {
    std::string out;
    FILE* p = popen(command, "r");
    if (!p) {
        status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    status = pclose(p);
    return out;
}

// Runs a Python script with Debian's interpreter (which sees python3-dbf
// and python3-dbfread); returns its standard output, and the exit status in
// status.
inline std::string run_python(const std::string& script, int& status) {
    write_file("script.py", script);
    return run_output("/usr/bin/python3 script.py 2>&1", status);
}

// Runs fn in a forked child that exits with fn's result; the child's pid.
inline pid_t start_child(const std::function<int()>& fn) {
    const pid_t pid = fork();
    if (pid == 0) _exit(fn());
    return pid;
}

// Waits for a child: its exit code, or -1 when it did not exit normally.
inline int child_exit_code(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/kit_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        ASSERT_EQ(getcwd(old_, sizeof old_) != nullptr, true);
        ASSERT_EQ(chdir(dir_.c_str()), 0);
        kit_reset();
        kit_set_error_handler(record_error);
        errors_seen().clear();
    }
    void TearDown() override {
        kit_reset();
        if (chdir(old_) != 0) perror("chdir");
        std::string cmd = "rm -rf '" + dir_ + "'";
        if (std::system(cmd.c_str()) != 0) perror("rm");
    }
    // A table of the given fields, created (safety on) and current.
    int make(const char* name, std::vector<KitFieldDef> fields) {
        return kit_create(name, static_cast<int>(fields.size()), fields.data(), 1);
    }
    std::string dir_;
    char old_[4096];
};

}  // namespace kittest
