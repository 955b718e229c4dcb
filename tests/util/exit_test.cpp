// The fatal exit, allocation that cannot fail and the beep, run in child
// processes where they end the program.
#include "child.h"
#include "util/alloc.h"
#include "util/beep.h"
#include "util/fatal.h"
#include "util/state.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <gtest/gtest.h>
#include <new>

// Let the sanitizer's allocator return null for impossible sizes, as the C
// library does, so that the out-of-memory path itself is what gets tested.
extern "C" const char* __asan_default_options() { return "allocator_may_return_null=1"; }

namespace {

class Exits : public ::testing::Test {
protected:
    void SetUp() override { util_reset(); }
    void TearDown() override { util_reset(); }
};

// Standard error without the sanitizer's own warning lines ("==pid==...").
std::string without_sanitizer_notes(const std::string& err) {
    std::string out;
    size_t pos = 0;
    while (pos < err.size()) {
        size_t end = err.find('\n', pos);
        size_t next = end == std::string::npos ? err.size() : end + 1;
        if (err.compare(pos, 2, "==") != 0) out.append(err, pos, next - pos);
        pos = next;
    }
    return out;
}

void restore_terminal() { std::fputs("[restored]", stderr); }

TEST_F(Exits, FatalWritesTheMessageAndEndsWithOne) {
    test::ChildResult r = test::run_child([] { fatal("%s(): Too many open files", "openf"); });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "openf(): Too many open files\n");
    EXPECT_EQ(r.out, "");
}

TEST_F(Exits, FatalRestoresTheTerminalFirst) {
    util_state().exit_hook = restore_terminal;
    test::ChildResult r = test::run_child([] { fatal("read_hdr() : Seek failed (%d)", 7); });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "[restored]read_hdr() : Seek failed (7)\n");
}

TEST_F(Exits, FatalInsideTheExitHookDoesNotLoop) {
    util_state().exit_hook = [] { fatal("hook failed"); };
    test::ChildResult r = test::run_child([] { fatal("first"); });
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(r.err, "hook failed\n");
}

TEST_F(Exits, FatalKeepsPercentSignsOfUserData) {
    test::ChildResult r = test::run_child([] { fatal("Unable to open %s", "100%d.txt"); });
    EXPECT_EQ(r.err, "Unable to open 100%d.txt\n");
}

TEST_F(Exits, AllocateGivesZeroedMemory) {
    auto* p = static_cast<unsigned char*>(allocate(1000));
    ASSERT_NE(p, nullptr);
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(p[i], 0) << i;
    std::free(p);
    void* q = allocate(0);
    EXPECT_NE(q, nullptr);
    std::free(q);
}

TEST_F(Exits, AllocateFailureEndsWith255) {
    util_state().exit_hook = restore_terminal;
    test::ChildResult r = test::run_child([] {
        std::printf("pending output");   // buffered output still reaches its stream
        void* p = allocate(SIZE_MAX / 2);
        std::printf("%p", p);
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(without_sanitizer_notes(r.err), "[restored]\nOut of memory");
    EXPECT_EQ(r.out, "pending output");
}

TEST_F(Exits, NewHandlerEndsWith255) {
    test::ChildResult r = test::run_child([] {
        alloc_init();
        std::new_handler h = std::get_new_handler();
        if (!h) _exit(100);
        h();
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "\nOut of memory");
}

#if !defined(__SANITIZE_ADDRESS__)
// The sanitizer's operator new reports failures itself; without it the
// real failure of new reaches the handler.
TEST_F(Exits, FailingNewEndsWith255) {
    test::ChildResult r = test::run_child([] {
        alloc_init();
        volatile std::size_t huge = SIZE_MAX / 4;
        char* p = new char[huge];
        std::printf("%p", static_cast<void*>(p));
    });
    EXPECT_EQ(r.code, 255);
    EXPECT_EQ(r.err, "\nOut of memory");
}
#endif

void count_refresh() { std::fputs("[refresh]", stdout); }

TEST_F(Exits, BeepRefreshesThenWritesBell) {
    test::ChildResult r = test::run_child([] {
        beep();
        util_state().refresh_hook = count_refresh;
        beep();
        _exit(0);   // without flushing: beep must have flushed itself
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.out, "\a[refresh]\a");
}

}  // namespace
