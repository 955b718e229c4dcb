// The device-error box and handler: the box's place, frame, colours and
// text, the screen put back exactly, Enter awaited; the extended codes
// with their messages and outcomes; the serial check with its time limit.
#include "print_fixture.h"

#include <vector>

using namespace prt;

namespace {

// Every cell of the screen different, attributes included.
void fill_screen() {
    // Characters stay within 33 to 122. Row 1, column 2 gets '!' + 9 = '*' with attribute 13 + 6 =
    // 19. Neighbouring cells differ, so a restore that is off by a row or column shows up.
    for (int r = 0; r < 25; ++r) {
        std::vector<plat::PhysCell> row;
        for (int c = 0; c < 80; ++c) row.push_back({uint8_t('!' + (r * 7 + c) % 90), uint8_t((r * 13 + c * 3) % 256)});
        plat::screen_device().put(r, 0, row.data(), 80);
    }
}

// Reads the in-memory screen back row by row, 2000 cells in all, for comparison with a later copy.
std::vector<plat::PhysCell> screen_cells() {
    std::vector<plat::PhysCell> all;
    for (int r = 0; r < 25; ++r)
        for (int c = 0; c < 80; ++c) all.push_back(plat::mem_cell(r, c));
    return all;
}

// Sizes are compared first, so the index into b stays in range.
bool same(const std::vector<plat::PhysCell>& a, const std::vector<plat::PhysCell>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].ch != b[i].ch || a[i].attr != b[i].attr) return false;
    return true;
}

}  // namespace

TEST_F(PrintTest, BoxIsDrawnThenTheScreenPutBack) {
    // The spy keeps a copy of each box. It is needed because the box is gone from the screen by
    // the time crit_msg returns.
    start_spy();
    fill_screen();
    const auto before = screen_cells();
    crit_msg("Printer Out Of Paper.");
    ASSERT_EQ(box_spy().boxes.size(), 1u);
    // The box is 40 cells wide: two corners and 38 line characters, in code page 437.
    EXPECT_EQ(box_row(0, 0), "\xda" + std::string(38, '\xc4') + "\xbf");
    //  21 characters: from column 21 + (40 - 21) / 2 = 30, 0-based 9 in the box.
    EXPECT_EQ(box_row(0, 1), "\xb3" + std::string(8, ' ') + "Printer Out Of Paper." + std::string(9, ' ') + "\xb3");
    EXPECT_EQ(box_row(0, 2), "\xb3" + std::string(38, ' ') + "\xb3");
    // "Press ENTER..." at row 13, column 34.
    EXPECT_EQ(box_row(0, 3), "\xb3" + std::string(12, ' ') + "Press ENTER..." + std::string(12, ' ') + "\xb3");
    EXPECT_EQ(box_row(0, 4), "\xc0" + std::string(38, '\xc4') + "\xd9");
    // The frame, text and blanks all have to carry this one attribute.
    const uint8_t colour2 = video_state().active[2];
    for (const plat::PhysCell& c : box_spy().boxes[0]) EXPECT_EQ(c.attr, colour2);
    EXPECT_TRUE(same(screen_cells(), before));
}

TEST_F(PrintTest, OnlyEnterEndsTheWait) {
    // The keys are queued before the call, since crit_msg does not return until it has read Enter.
    start_screen();
    plat::mem_key('x', 0x2D);
    plat::mem_key(27, 0x01);
    plat::mem_key(0, 0x3B);
    plat::mem_key(13, 0x1C);
    plat::mem_key('y', 0x15);
    crit_msg("Write error.");
    // The letter, Esc, F1 and Enter are used up and y is left. So the wait neither ends early nor
    // reads past Enter, and keys typed ahead survive.
    ASSERT_EQ(plat::mem_state().script.size(), 1u);
    EXPECT_EQ(plat::mem_state().script[0].key.ch, 'y');
}

TEST_F(PrintTest, ExtendedCodesGiveTheirMessagesAndOutcomes) {
    // Some messages depend on the locus as well as the code: 0x15 is "Drive Not Ready" at locus 2
    // but "Write error." at locus 4. For 0x1D to 0x1F the locus name is put in brackets, and a
    // locus without a name, such as 9, reads "Unknown".
    struct Case {
        int code, locus;
        const char* message;
        CritOutcome outcome;
    } cases[] = {
        {0x0F, 2, "Invalid Drive.", CRIT_FAIL},
        {0x13, 2, "Disk Is Write-Protected.", CRIT_FAIL},
        {0x15, 2, "Drive Not Ready", CRIT_FAIL},
        {0x15, 4, "Write error.", CRIT_FAIL},
        {0x19, 2, "Drive Not Ready", CRIT_FAIL},
        {0x1A, 1, "Write error.", CRIT_FAIL},
        {0x1B, 3, "Write error.", CRIT_FAIL},
        {0x1C, 4, "Printer Out Of Paper.", CRIT_FAIL},
        {0x1D, 2, "Write Fault (Block device).", CRIT_FAIL},
        {0x1D, 3, "Write Fault (Network).", CRIT_FAIL},
        {0x1D, 4, "Write Fault (Serial device).", CRIT_FAIL},   // not a serial line: no modem check
        {0x1E, 5, "Read Fault (Memory related).", CRIT_FAIL},
        {0x1F, 1, "General Failure (Unknown).", CRIT_FAIL},
        {0x1F, 9, "General Failure (Unknown).", CRIT_FAIL},
    };
    start_spy();
    for (const Case& c : cases) {
        // Cleared for each case so that box 0 is the one this case drew.
        box_spy() = BoxSpy{};
        plat::PortError e{c.code, 0, c.locus, 0};
        EXPECT_EQ(crit_handler(e), c.outcome) << c.message;
        ASSERT_EQ(box_spy().boxes.size(), 1u) << c.message;
        EXPECT_EQ(box_message(0), c.message);
    }
}

TEST_F(PrintTest, SerialCheckOfAWriteFault) {
    // In the status byte 0x20 is data-set-ready and 0x10 is clear-to-send. An unknown status of -1
    // has both bits set, so it must be recognised before the bits are tested, or it would pass for
    // ready and clear.
    struct Case {
        const char* name;
        std::vector<int> statuses;     // modem status read by read, the last repeated
        const char* message;           // "" for none
        CritOutcome outcome;
    } cases[] = {
        {"data-set-ready off", {0x10}, "Printer Offline...", CRIT_RETRY},
        {"status unknown", {-1}, "Printer Offline...", CRIT_RETRY},
        {"ready and clear", {0x30}, "Error writing to COM3:", CRIT_ABORT},
        {"clear comes on", {0x20, 0x20, 0x20, 0x30}, "", CRIT_RETRY},
        {"clear never comes: off line", {0x20}, "Printer Offline...", CRIT_RETRY},
    };
    start_spy();
    // The status function below captures nothing, so the list and the counter it uses have to be
    // static.
    static std::vector<int> script;
    static std::size_t reads;
    for (const Case& c : cases) {
        box_spy() = BoxSpy{};
        script = c.statuses;
        reads = 0;
        // The serial check depends on this kind; the same code and locus on another port gives the
        // plain write fault message instead.
        dev_state().port.kind = plat::PortKind::Serial;
        // The index counts from 0, so 2 is shown as COM3.
        dev_state().serial_index = 2;
        crit_state().cts_limit_ms = 60;
        crit_state().cts_step_ms = 5;
        // Past the end of the list the last status repeats. The list must not be empty, because
        // size() - 1 would then wrap round.
        crit_state().modem_status = [] { return script[std::min(reads++, script.size() - 1)]; };
        EXPECT_EQ(crit_handler(plat::PortError{0x1D, 4, 4, 0}), c.outcome) << c.name;
        if (*c.message) {
            ASSERT_EQ(box_spy().boxes.size(), 1u) << c.name;
            EXPECT_EQ(box_message(0), c.message) << c.name;
        } else {
            EXPECT_TRUE(box_spy().boxes.empty()) << c.name;
            // Four statuses must take four reads: the wait ends at the first one with
            // clear-to-send and asks no further.
            EXPECT_EQ(reads, c.statuses.size()) << c.name;
        }
    }
    // The wait is bounded: 60 ms in steps of 5 is at most 13 reads.
    script = {0x20};
    reads = 0;
    crit_handler(plat::PortError{0x1D, 4, 4, 0});
    // One read at the start and one after each of 60 / 5 = 12 steps make 13. Sleeps may overrun,
    // so fewer reads are allowed, but at least two show that it did wait and look again.
    EXPECT_LE(reads, 13u);
    EXPECT_GE(reads, 2u);
}

TEST_F(PrintTest, UnrecognisedCodeAbortsWithItsLines) {
    start_spy();
    // The hook leaves its mark in the captured text, which shows that the terminal is restored
    // before the first line is printed.
    util_state().exit_hook = mark_restore;
    testing::internal::CaptureStderr();
    EXPECT_EQ(crit_handler(plat::PortError{0x22, 0x0B, 2, 0}), CRIT_ABORT);
    // Code and class are printed in hexadecimal, the class padded to two places: 0x0B appears as "
    // B".
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "<terminal restored>"
              "UNRECOGNIZED EXTENDED ERROR CODE !!!\n"
              "Extended Error Code = 22\n"
              "Error Class Code =  B\n"
              "Error Locus Code = 2 (Block device)\n");
    EXPECT_TRUE(box_spy().boxes.empty());
}

TEST_F(PrintTest, LocusNames) {
    EXPECT_STREQ(locus_name(2), "Block device");
    EXPECT_STREQ(locus_name(3), "Network");
    EXPECT_STREQ(locus_name(4), "Serial device");
    EXPECT_STREQ(locus_name(5), "Memory related");
    // Locus 0 and 1 have no name of their own and share the fallback.
    EXPECT_STREQ(locus_name(0), "Unknown");
    EXPECT_STREQ(locus_name(1), "Unknown");
}

TEST_F(PrintTest, WithoutTheWindowSystemTheMessageGoesToStandardError) {
    // Standard input is a pipe holding a few keys and then Enter.
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    // Three bytes fit in the pipe, so writing before anyone reads cannot block. The write end is
    // then closed, so that a read past Enter would meet end of file instead of hanging.
    ASSERT_EQ(::write(fds[1], "xy\n", 3), 3);
    ::close(fds[1]);
    // Keeps the real standard input, which is put back after the call for the tests that follow.
    const int saved = ::dup(0);
    ::dup2(fds[0], 0);
    ::close(fds[0]);
    testing::internal::CaptureStderr();
    // No screen has been started in this test, so the message takes the plain route, and the x and
    // y before the newline must be skipped.
    crit_msg("Printer Out Of Paper.");
    const std::string err = testing::internal::GetCapturedStderr();
    ::dup2(saved, 0);
    ::close(saved);
    EXPECT_EQ(err, "Printer Out Of Paper.\nPress ENTER...\n");
}
