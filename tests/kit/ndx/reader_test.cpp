// Our index files read by an independent reader: Debian's XBase::Index Perl
// module (package libdbd-xbase-perl), used as a black box through its
// documented interface. Skipped with a message when it is not installed.
#include "ndx_fixture.h"
#include "../../require_tool.h"

#include <cstdio>
#include <random>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace ndxtest;

const char* kPerl = "/usr/bin/perl";

// Runs perl with the script and arguments (no shell); its standard output,
// or nullopt-like false when it did not exit with 0.
bool run_perl(const std::string& script, const std::vector<std::string>& args, std::string& out) {
    out.clear();
    int pipefd[2];
    if (::pipe(pipefd) != 0) return false;
    pid_t pid = ::fork();
    // The child's standard output becomes the pipe. If execv fails, _exit(127) ends the child
    // without running the test program's exit handlers, and the caller sees false.
    if (pid == 0) {
        ::dup2(pipefd[1], 1);
        ::close(pipefd[0]);
        ::close(pipefd[1]);
        // The path doubles as argv[0]. With -M a missing module makes perl exit non-zero before
        // the script runs; args arrive in the script as @ARGV.
        std::vector<std::string> argv = {kPerl, "-MXBase::Index", "-e", script};
        argv.insert(argv.end(), args.begin(), args.end());
        // execv wants a null-terminated array of mutable pointers. These point into the strings of
        // argv, so argv must not change after this.
        std::vector<char*> av;
        for (std::string& a : argv) av.push_back(a.data());
        av.push_back(nullptr);
        ::execv(kPerl, av.data());
        ::_exit(127);
    }
    ::close(pipefd[1]);
    // The pipe is drained to end of file before waitpid: a listing larger than the pipe's buffer
    // would otherwise block the child in its write while the parent waits for it.
    char buf[4096];
    ssize_t r;
    while ((r = ::read(pipefd[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<size_t>(r));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Running a trivial script proves that the module loads, not just that perl exists.
bool reader_present() {
    if (::access(kPerl, X_OK) != 0) return false;
    std::string out;
    return run_perl("print 1", {}, out) && out == "1";
}

// Every (key, record) the reader finds, in its order, one a line; numeric
// keys printed exactly.
const char* kList =
    "my $i = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr; $i->prepare_select;"
    "while (my @d = $i->fetch) { if ($ARGV[1] eq 'num') { printf \"%.17g\\t%d\\n\", $d[0], $d[1] }"
    " else { print \"$d[0]\\t$d[1]\\n\" } }";
// The first entry at or after a key.
const char* kSeek =
    "my $i = XBase::Index->new($ARGV[0]) or die XBase::Index->errstr; $i->prepare_select_eq($ARGV[1]);"
    "my @d = $i->fetch; print @d ? \"$d[0]\\t$d[1]\" : 'EOF'";

// Must give byte for byte the format kList prints, since the two texts are compared whole. 17
// significant digits tell any two different doubles apart.
std::string our_listing(ndx::File& f) {
    std::vector<Pair> all;
    EXPECT_EQ(ndx::entries(f, all), 0);
    std::string s;
    char buf[64];
    for (const Pair& p : all) {
        if (f.key_type == 1) {
            std::snprintf(buf, sizeof buf, "%.17g\t%u\n", key_value(p.first), p.second);
            s += buf;
        } else {
            s += p.first + "\t" + std::to_string(p.second) + "\n";
        }
    }
    return s;
}

class Reader : public IndexTest {
protected:
    void SetUp() override {
        IndexTest::SetUp();
        REQUIRE_TOOL(reader_present(), "XBase::Index (Debian's libdbd-xbase-perl), the independent .NDX reader");
    }
    // The order of entries and the record numbers of equal keys count too. An empty listing is
    // refused, as two empty texts would match and prove nothing.
    void expect_same_listing(const std::string& file, ndx::File& f) {
        std::string theirs;
        ASSERT_TRUE(run_perl(kList, {file, f.key_type == 1 ? "num" : "char"}, theirs)) << "the reader failed on " << file;
        std::string ours = our_listing(f);
        ASSERT_FALSE(ours.empty());
        EXPECT_EQ(theirs, ours) << file;
    }
};

TEST_F(Reader, ReadsARebuiltCharacterIndex) {
    std::mt19937 rng(21);
    std::vector<Pair> in;
    // 900 records share at most 400 names, so many keys are duplicates told apart only by record
    // number.
    for (uint32_t r = 1; r <= 900; ++r) in.emplace_back(pad("NAME" + std::to_string(rng() % 400), 10), r);
    std::shuffle(in.begin(), in.end(), rng);
    ASSERT_EQ(ndx::create(path("C.NDX"), char_expr(10), false, in), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("C.NDX")), 0);
    expect_same_listing(path("C.NDX"), f);
    // Their seek lands where ours does.
    for (const char* target : {"NAME1", "NAME250", "NAME2500", "NAME99", "A", "ZZ"}) {
        // Targets go in unpadded. NAME2500 is never a key, as the numbers stop at 399, and ZZ
        // sorts after every name, so EOF is expected there.
        std::string theirs;
        ASSERT_TRUE(run_perl(kSeek, {path("C.NDX"), target}, theirs));
        bool found = false;
        long r = ndx::seek(f, target, found);
        EXPECT_EQ(theirs, r > 0 ? f.cur_key + "\t" + std::to_string(r) : "EOF") << target;
    }
}

TEST_F(Reader, ReadsNumericAndDateIndexesChangedByInsertAndRemove) {
    ASSERT_EQ(ndx::create(path("N.NDX"), num_expr(), false, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("N.NDX")), 0);
    std::mt19937 rng(8);
    std::vector<Pair> held;
    for (uint32_t r = 1; r <= 1500; ++r) {
        // Keys run from -250 to 249.75 in quarters, which a double holds exactly; a draw of 1001
        // gives 0.25.
        std::string k = num((static_cast<int>(rng() % 2000) - 1000) / 4.0);
        ASSERT_EQ(ndx::insert(f, k, r), 0);
        held.emplace_back(k, r);
        // Every third insert is followed by the removal of a random held pair, so 1000 of the 1500
        // entries remain.
        if (r % 3 == 0) {
            size_t at = rng() % held.size();
            ASSERT_EQ(ndx::remove(f, held[at].first, held[at].second), 0);
            held.erase(held.begin() + static_cast<long>(at));
        }
    }
    expect_sound(f);
    expect_same_listing(path("N.NDX"), f);
    std::string theirs;
    // -0.1 is no multiple of a quarter, so this seek has to land on the next greater key.
    ASSERT_TRUE(run_perl(kSeek, {path("N.NDX"), "-0.1"}, theirs));
    bool found = false;
    long r = ndx::seek(f, num(-0.1), found);
    // %g is enough to match Perl's default number output here: a key such as 249.75 has at most
    // five significant digits.
    char want[64];
    std::snprintf(want, sizeof want, "%g\t%ld", key_value(f.cur_key), r);
    EXPECT_EQ(theirs, want);

    std::vector<ndx::FieldInfo> fields{{"BORN", 'D', 1, 8, 0}};
    ndx::Expr d;
    std::string err;
    ASSERT_TRUE(ndx::compile("BORN", fields, d, err));
    std::vector<Pair> dates;
    for (uint32_t r2 = 1; r2 <= 300; ++r2) {
        char text[16];
        // Days stop at 28, so each date is valid in any month; r2 = 1 gives 19510202. The pattern
        // repeats only after 420 records, so all 300 dates differ.
        std::snprintf(text, sizeof text, "%04u%02u%02u", 1950 + r2 % 70, 1 + r2 % 12, 1 + r2 % 28);
        std::string rec = std::string(" ") + text;
        dates.emplace_back(ndx::eval(d, rec.data()), r2);
    }
    ASSERT_EQ(ndx::create(path("D.NDX"), d, false, dates), 0);
    ndx::File g;
    ASSERT_EQ(ndx::open(g, path("D.NDX")), 0);
    expect_same_listing(path("D.NDX"), g);
}

TEST_F(Reader, ReadsADeepTreeGrownBySplits) {
    // K = 100 (four keys a node): many levels, roots that moved, leaves
    // emptied by removes.
    ASSERT_EQ(ndx::create(path("K.NDX"), char_expr(100), false, {}), 0);
    ndx::File f;
    ASSERT_EQ(ndx::open(f, path("K.NDX")), 0);
    std::mt19937 rng(4);
    std::vector<Pair> held;
    for (uint32_t r = 1; r <= 600; ++r) {
        // 600 inserts draw on 250 keys, so runs of equal keys can spread over several four-key
        // nodes.
        std::string k = pad("key" + std::to_string(rng() % 250), 100);
        ASSERT_EQ(ndx::insert(f, k, r), 0);
        held.emplace_back(k, r);
    }
    // Removing in random order takes entries from all over the tree; 200 are left for the listing.
    std::shuffle(held.begin(), held.end(), rng);
    for (size_t i = 0; i < 400; ++i) ASSERT_EQ(ndx::remove(f, held[i].first, held[i].second), 0);
    expect_sound(f);
    expect_same_listing(path("K.NDX"), f);
}

}  // namespace
