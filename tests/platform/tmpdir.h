// A scratch directory for the file tests: made fresh for each test, entered
// as the current directory, and removed with everything in it afterwards.
#pragma once

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <ftw.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace test {

inline int remove_entry(const char* path, const struct stat*, int, struct FTW*) {
    return ::remove(path);
}

class TmpDir : public ::testing::Test {
protected:
    std::string dir;    // absolute, with a trailing "/"
    std::string saved_cwd;

    void SetUp() override {
        char cwd[PATH_MAX];
        ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
        saved_cwd = cwd;
        const char* base = std::getenv("TMPDIR");
        std::string tmpl = std::string(base && *base ? base : "/tmp") + "/koral-test-XXXXXX";
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        dir = tmpl + "/";
        ASSERT_EQ(::chdir(dir.c_str()), 0);
    }
    void TearDown() override {
        (void)!::chdir(saved_cwd.c_str());
        ::nftw(dir.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }

    // Creates a file (relative names are inside the scratch directory).
    static void write(const std::string& name, const std::string& bytes, mode_t mode = 0644) {
        int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, mode);
        ASSERT_GE(fd, 0) << name;
        ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        ::close(fd);
        ::chmod(name.c_str(), mode);
    }
    static void mkdir(const std::string& name) { ASSERT_EQ(::mkdir(name.c_str(), 0755), 0) << name; }
    static std::string read(const std::string& name) {
        std::string out;
        int fd = ::open(name.c_str(), O_RDONLY);
        if (fd < 0) return "<missing>";
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fd, buf, sizeof buf)) > 0) out.append(buf, size_t(n));
        ::close(fd);
        return out;
    }
};

}  // namespace test
