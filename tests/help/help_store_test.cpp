// Storing edited texts back: new versions, superseded ones, the garbage
// count and compaction, and failures part-way that must leave the old text
// readable.
#include "help_fixture.h"

#include "help/help_edit.h"
#include "../file_limit.h"
#include "../unprivileged.h"

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>

namespace {

using HelpStore = HelpTest;

// Drives edited texts through filetohelp and eat_garbage, then checks the raw bytes of kor_al.hlp,
// the 6-byte records of kor_al.ndx and the text a fresh open reads back. open_on leaves one
// message open and write-locked in the shared help_files_state, which the calls under test then
// work on. store wraps a whole edit around it: write the file, open, store, close. Disk-full cases
// run in a forked child, so that neither the size limit nor the child's open files reach the test
// process.
const char* kSource = "@1\none\n@2\ntwo\nlines\n@3\nthree\n";

// Opens the set on message n as a display would (write lock taken).
void open_on(int n) {
    // Starts from closed files, so a lock or index record left by an earlier call cannot carry
    // over. The lock is taken before the index is read, so the record used is one no other program
    // can be replacing. A failed ASSERT leaves only this helper, and the caller runs on.
    help_files_reset();
    ASSERT_EQ(open_help("kor_al", n), 1);
    help_files_state().msg = n;
    ASSERT_EQ(lock_index_file(n, 2), 1);
    ASSERT_EQ(read_index(n), 1);
    ASSERT_EQ(read_hdr(help_files_state().rec), 1);
}

int store(int n, const std::string& bytes) {
    HelpTest::spit("edit.txt", bytes);
    open_on(n);
    const int r = filetohelp("edit.txt");
    // Closes the set before the caller looks at the files or opens them again; the result is kept
    // first because it is what the tests judge.
    help_files_reset();
    return r;
}

TEST_F(HelpStore, HelpToFileWritesTheTextAsDosLines) {
    build("kor_al", "@2\ntwo\nlines\n");   // message 1 is a new, empty one
    open_on(2);
    ASSERT_EQ(helptofile("out.txt"), 1);
    EXPECT_EQ(slurp("out.txt"), "two\r\nlines\r\n");
    // Writes to the same out.txt as before, so the exact match below also shows that the longer
    // old contents are replaced.
    open_on(1);
    ASSERT_EQ(helptofile("out.txt"), 1);
    EXPECT_EQ(slurp("out.txt"), "\r\n");   // a text of one newline: one empty line
}

TEST_F(HelpStore, AStoredTextIsANewVersionAndTheOldOneIsSuperseded) {
    build("kor_al", kSource);
    const IndexRec old = record("kor_al.ndx", 2);
    const std::size_t size = fs::file_size("kor_al.hlp");
    ASSERT_EQ(store(2, "new text\nsecond\n"), 1);
    const std::string hlp = slurp("kor_al.hlp");
    const IndexRec now = record("kor_al.ndx", 2);
    // The new version is appended: it starts where the file used to end, and the old bytes stay in
    // place apart from their mark.
    EXPECT_EQ(std::size_t(now.offset), size);
    // The length counts a line end as one character although the file holds CR LF: 8 + 1 + 6 + 1
    // is 16, plus 1 for the form feed, while the bytes on disk are 19.
    EXPECT_EQ(now.length, 17);   // 16 characters and the form feed
    // A version starts with a 40-byte header whose last four characters hold the message number;
    // ffff there marks a superseded version. The text follows at offset 40.
    EXPECT_EQ(hlp.substr(std::size_t(old.offset) + 36, 4), "ffff");
    EXPECT_EQ(hlp.substr(std::size_t(now.offset) + 36, 4), "0002");
    EXPECT_EQ(hlp.substr(std::size_t(now.offset) + 40), "new text\r\nsecond\r\n\f");
    EXPECT_EQ(record("kor_al.ndx", 0).length, old.length);   // the garbage count
    EXPECT_EQ(message("kor_al", 2), "new text\nsecond\n");
    EXPECT_EQ(message("kor_al", 1), "one\n");
    EXPECT_EQ(message("kor_al", 3), "three\n");
    // The index is written last: a later open does not rebuild it (which
    // would lose the garbage count).
    EXPECT_EQ(record("kor_al.ndx", 0).length, old.length);
}

// Lengths include the closing form feed, so an empty file gives 1 and "a\nlast" gives 6 + 1 = 7.
// In the last case the form feed is dropped from the middle of the text, but Ctrl-Z ends it,
// leaving "ab\nc" and length 5. That literal is split after \x1a because the hex escape would
// otherwise take in the letters of "after".
TEST_F(HelpStore, EditedFilesOfEveryShape) {
    struct Case {
        const char* name;
        std::string file;
        int length;
        const char* shown;
    } cases[] = {
        {"empty file", "", 1, ""},
        {"CR LF lines", "a\r\nb\r\n", 5, "a\nb\n"},
        {"no line end at the end", "a\nlast", 7, "a\nlast"},
        {"form feed and Ctrl-Z are not taken", "a\fb\nc\x1a" "after", 5, "ab\nc"},
    };
    for (const Case& c : cases) {
        build("kor_al", kSource);
        ASSERT_EQ(store(1, c.file), 1) << c.name;
        EXPECT_EQ(record("kor_al.ndx", 1).length, c.length) << c.name;
        EXPECT_EQ(message("kor_al", 1), c.shown) << c.name;
        // The set still rebuilds to the same versions.
        touch_later("kor_al.hlp", 5);
        EXPECT_EQ(message("kor_al", 1), c.shown) << c.name << " after a rebuild";
        EXPECT_EQ(message("kor_al", 2), "two\nlines\n") << c.name;
    }
}

TEST_F(HelpStore, ATextTooLongForTheIndexIsRefusedAndTheOldKept) {
    build("kor_al", kSource);
    const std::string before = slurp("kor_al.hlp");
    testing::internal::CaptureStderr();
    // The index keeps a length in 16 bits, so 65535 is the most it can hold and 70000 characters
    // cannot be recorded.
    EXPECT_EQ(store(1, std::string(70000, 'x')), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("too long"), std::string::npos);
    EXPECT_EQ(slurp("kor_al.hlp"), before);
}

TEST_F(HelpStore, CompactionComesAtAFifthOfTheTextFile) {
    build("kor_al", kSource);
    ASSERT_EQ(store(2, "again\n"), 1);   // some garbage to drop
    const long size = long(fs::file_size("kor_al.hlp"));
    // The smaller count must come first: it leaves the file untouched, so size still holds for the
    // second turn, where the count just reaches the fifth and the file shrinks.
    for (long garbage : {size / 5 - 1, size / 5}) {
        open_on(1);
        // Record 0 belongs to no message; its length field is the garbage count. Writing it
        // directly puts the count exactly on either side of the limit, whatever the real garbage
        // is.
        help_files_state().rec = IndexRec{0, uint16_t(garbage)};
        write_index(0);
        ASSERT_EQ(eat_garbage("kor_al"), 1);
        help_files_reset();
        if (garbage < size / 5) {
            EXPECT_EQ(long(fs::file_size("kor_al.hlp")), size) << garbage;
            EXPECT_EQ(record("kor_al.ndx", 0).length, garbage);
        } else {
            EXPECT_LT(long(fs::file_size("kor_al.hlp")), size) << garbage;
            EXPECT_EQ(record("kor_al.ndx", 0).length, 0);
            EXPECT_EQ(slurp("kor_al.hlp").find("ffff"), std::string::npos);
        }
        EXPECT_EQ(message("kor_al", 1), "one\n");
        EXPECT_EQ(message("kor_al", 2), "again\n");
        EXPECT_EQ(message("kor_al", 3), "three\n");
        EXPECT_FALSE(fs::exists("kor_al.ohf"));
        EXPECT_FALSE(fs::exists("kor_al.onf"));
    }
}

TEST_F(HelpStore, RepeatedEditsCompactOnTheirOwn) {
    build("kor_al", kSource);
    // The body has no f in it, so each ffff found below is the mark of a superseded header and not
    // message text.
    const std::string body(200, 'v');
    for (int i = 0; i < 20; ++i) ASSERT_EQ(store(3, body + std::to_string(i) + "\n"), 1);
    const std::string hlp = slurp("kor_al.hlp");
    std::size_t superseded = 0;
    for (std::size_t p = 0; (p = hlp.find("ffff", p)) != std::string::npos; ++p) ++superseded;
    EXPECT_LT(superseded, 8u);   // compacted on the way, never 19 old versions
    EXPECT_EQ(message("kor_al", 3), body + "19\n");
    EXPECT_EQ(message("kor_al", 2), "two\nlines\n");
}

TEST_F(HelpStore, AStoreThatFailsPartWayLeavesTheOldTextReadable) {
    build("kor_al", kSource);
    const long size = long(fs::file_size("kor_al.hlp"));
    spit("edit.txt", std::string(3000, 'y') + "\n");
    const int r = with_file_limit(size + 1000, [] {
        open_on(2);
        testing::internal::CaptureStderr();
        const int stored = filetohelp("edit.txt");
        // The message names the cause beside the error number.
        const std::string said = testing::internal::GetCapturedStderr();
        return said.find("Write failed (27: file too large)") == std::string::npos ? 7 : stored;
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(long(fs::file_size("kor_al.hlp")), size);   // the part written is taken back
    EXPECT_EQ(message("kor_al", 2), "two\nlines\n");
    touch_later("kor_al.hlp", 5);
    EXPECT_EQ(message("kor_al", 2), "two\nlines\n");   // and a rebuild agrees
}

TEST_F(HelpStore, ACompactionThatFailsPartWayLeavesTheOldFiles) {
    build("kor_al", std::string("@1\n") + std::string(2000, 'a') + "\n@2\n" + std::string(2000, 'b') + "\n");
    ASSERT_EQ(store(1, "short\n"), 1);
    const std::string hlp = slurp("kor_al.hlp"), ndx = slurp("kor_al.ndx");
    // Message 2 alone has 2000 characters, so the compacted copy cannot be completed within 1500
    // bytes, while the small index record can still be written.
    const int r = with_file_limit(1500, [] {
        open_on(1);
        // A count of 60000 is far above a fifth of this file, so compaction is certain to be
        // tried.
        help_files_state().rec = IndexRec{0, 60000};
        write_index(0);
        return eat_garbage("kor_al");
    });
    EXPECT_EQ(r, 0);
    EXPECT_EQ(slurp("kor_al.hlp"), hlp);
    // The first 6 bytes are record 0, which the child itself changed; the message records after it
    // must be as before.
    EXPECT_EQ(slurp("kor_al.ndx").substr(6), ndx.substr(6));
    EXPECT_FALSE(fs::exists("kor_al.ohf"));
    EXPECT_FALSE(fs::exists("kor_al.onf"));
    EXPECT_EQ(message("kor_al", 1), "short\n");
    EXPECT_EQ(message("kor_al", 2), std::string(2000, 'b') + "\n");
}

TEST_F(HelpStore, AReadOnlySetIsShownButNothingIsWritten) {
    build("kor_al", kSource);
    const auto read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
    fs::permissions("kor_al.hlp", read_only);
    fs::permissions("kor_al.ndx", read_only);
    fs::permissions("tmp", fs::perms::all);
    const std::string before = slurp("kor_al.hlp");
    // Permission bits do not stop root, so the checks run through as_unprivileged; tmp was opened
    // to everyone for that user's temporary files.
    as_unprivileged([&] {
    ASSERT_EQ(open_help("kor_al", 1), 1);
    EXPECT_TRUE(help_files_state().read_only);
    help_files_state().msg = 1;
    EXPECT_EQ(lock_index_file(1, 1), 1);
    EXPECT_EQ(lock_index_file(1, 2), 0);
    spit("edit.txt", "changed\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(filetohelp("edit.txt"), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("busy"), std::string::npos);
    help_files_reset();
    EXPECT_EQ(message("kor_al", 1), "one\n");
    });
    EXPECT_EQ(slurp("kor_al.hlp"), before);
}

}  // namespace

// An append cut short by a kill: part of a header, or a version still under
// its superseded header without its form feed. The next open rebuilds the
// index without a word, drops that tail, and the versions appended after it
// are found by every later rebuild.
TEST_F(HelpStore, TheTailOfAnAppendCutShortIsDroppedAtTheNextRebuild) {
    for (const std::string& tail : {std::string("000a0001000c"), make_header(HelpWindow{}, 2).replace(36, 4, "ffff") + "half a te"}) {
        build("kor_al", kSource);
        const auto size = fs::file_size("kor_al.hlp");
        spit("kor_al.hlp", slurp("kor_al.hlp") + tail);
        touch_later("kor_al.hlp", 5);
        ASSERT_EQ(store(2, "after\n"), 1);
        help_files_reset();
        fs::remove("kor_al.ndx");   // rebuilt from the text alone
        EXPECT_EQ(message("kor_al", 2), "after\n");
        EXPECT_EQ(message("kor_al", 1), "one\n");
        EXPECT_EQ(slurp("kor_al.hlp").find(tail), std::string::npos);
        EXPECT_GT(fs::file_size("kor_al.hlp"), size);
    }
}
