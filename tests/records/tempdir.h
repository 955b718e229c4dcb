// A fresh temporary directory made current for one test, removed after it.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

namespace test {

class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/records_test_XXXXXX";
        path_ = ::mkdtemp(pattern);
        old_ = std::filesystem::current_path();
        std::filesystem::current_path(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::current_path(old_, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    std::filesystem::path old_;
};

// Redirects standard input from /dev/null, so that a key wait in a child
// process ends at once.
inline void no_stdin() {
    if (std::FILE* f = std::freopen("/dev/null", "r", stdin)) (void)f;
}

}  // namespace test
