// Devices and the stream: the device list, the port probe, serial
// settings, files, ports, print commands, and device failures (a directory,
// a read-only directory, /dev/full, FIFOs whose reader stops or goes, a
// pseudo-terminal as a serial line) with the box on the in-memory screen.
#include "print_fixture.h"

#include "../unprivileged.h"
#include "platform/terminal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>

using namespace prt;

namespace {

// Odd rows are bold and even rows plain, so a page exercises attribute changes as well as text.
void fill_page() {
    for (int r = 1; r <= page_lines(); ++r) put_fmt(r, 1, r % 2 ? PA_BOLD : 0, "line %02d %s", r, std::string(60, 'x').c_str());
}

// What one page of fill_page gives on the default printer.
std::string filled_bytes() {
    // The bold rows add no bytes on this printer. Each line is 8 + 60 + 2 = 70 bytes, so a page is
    // 66 x 70 = 4620 bytes. The count of 66 has to match page_lines().
    std::string s;
    char buf[16];
    for (int r = 1; r <= 66; ++r) {
        std::snprintf(buf, sizeof buf, "line %02d ", r);
        s += buf + std::string(60, 'x') + "\r\n";
    }
    return s;
}

}  // namespace

TEST_F(PrintTest, DeviceListFromThePortsPresent) {
    // The list starts with "File", then has the serial ports before the parallel ones, whatever
    // order the variables were set in. The capital moves along when several parallel ports are
    // listed, but a port listed alone, even Lpt2, has it first.
    struct Case {
        std::vector<const char*> set;
        std::vector<std::string> want;
    } cases[] = {
        {{}, {"File"}},
        {{"KOR_LPT1"}, {"File", "Lpt1"}},
        {{"KOR_LPT2"}, {"File", "Lpt2"}},
        {{"KOR_LPT1", "KOR_LPT2", "KOR_LPT3"}, {"File", "Lpt1", "lPt2", "lpT3"}},
        {{"KOR_LPT3", "KOR_COM4", "KOR_COM2"}, {"File", "com2", "com4", "Lpt3"}},
    };
    for (const Case& c : cases) {
        // An override naming /dev/null counts as present for a COM port too, although a serial
        // port found without an override must be a terminal.
        for (const char* v : c.set) ::setenv(v, "/dev/null", 1);
        free_dev_list();
        EXPECT_EQ(build_dev_list(), c.want);
        for (const char* v : c.set) ::unsetenv(v);
    }
    // Built once: a port that appears later is not listed until it is freed.
    free_dev_list();
    // This call builds the list with no port set, and the next must return the same list although
    // a port has appeared meanwhile.
    EXPECT_EQ(build_dev_list().size(), 1u);
    ::setenv("KOR_LPT1", "/dev/null", 1);
    EXPECT_EQ(build_dev_list().size(), 1u);
    free_dev_list();
    EXPECT_EQ(build_dev_list().size(), 2u);
}

TEST_F(PrintTest, PortProbeWantsADeviceOfItsKind) {
    // Port numbers start at 1 and device names at 0, so parallel port 1 is lp0 and serial port 2
    // is ttyS1.
    std::filesystem::create_symlink("/dev/null", dir / "lp0");      // a character device
    write_file("lp1", "");                                             // a plain file
    std::filesystem::create_symlink("/dev/null", dir / "ttyS0");    // not a terminal
    EXPECT_TRUE(plat::port_present(false, 1));
    EXPECT_FALSE(plat::port_present(false, 2));
    EXPECT_FALSE(plat::port_present(false, 3));
    EXPECT_FALSE(plat::port_present(true, 1));
    int m = -1, s = -1;
    // The slave end of a pseudo-terminal is a real terminal device, which is what the serial probe
    // asks for.
    ASSERT_TRUE(plat::open_pty(25, 80, m, s));
    std::filesystem::create_symlink(::ttyname(s), dir / "ttyS1");
    EXPECT_TRUE(plat::port_present(true, 2));
    ::close(m);
    ::close(s);
}

// The top three bits hold the speed, the next two the parity, then one stop bit flag and two bits
// for the data size. 9600N81 is 111 00 0 11 = 0xE3, and 2400E71 is 101 11 0 10 = 0xBA. Unlisted
// speeds such as 19200 give speed 0, the same as 110, and a number too long for an integer must do
// so too.
TEST(SerialSettings, ParameterByte) {
    struct {
        const char* text;
        int want;
    } cases[] = {
        {"", 0x00},        {"9600N81", 0xE3}, {"9600n82", 0xE7}, {"2400E71", 0xBA},
        {"1200o8", 0x8B},  {"150", 0x20},     {"300X", 0x40},    {"600N9", 0x60},
        {"4800e", 0xD8},   {"110N81", 0x03},  {"19200N81", 0x03}, {"N81", 0x03},
        {"99999999999999999999N81", 0x03},
    };
    for (const auto& c : cases) EXPECT_EQ(serial_param(c.text), c.want) << c.text;
}

// The low two bits plus 5 give the data size, so 0x51, which ends in 01, means 6 bits. Its parity
// field is 10, which leaves parity off: only the lower of the two bits switches it on.
TEST(SerialSettings, LineSettingsOfTheParameterByte) {
    struct {
        int param;
        speed_t speed;
        tcflag_t size;
        bool parity, odd, two_stop;
    } cases[] = {
        {0xE3, B9600, CS8, false, false, false}, {0xBA, B2400, CS7, true, false, false},
        {0x8B, B1200, CS8, true, true, false},   {0x07, B110, CS8, false, false, true},
        {0x20, B150, CS5, false, false, false},  {0x51, B300, CS6, false, false, false},
    };
    for (const auto& c : cases) {
        struct termios t = {};
        t.c_oflag = OPOST | ONLCR;
        // Every flag the cases may want off starts on, so serial_termios has to clear old settings
        // and not merely add new ones.
        t.c_cflag = PARENB | PARODD | CSTOPB | CS8;
        plat::serial_termios(t, c.param);
        EXPECT_EQ(::cfgetospeed(&t), c.speed) << c.param;
        EXPECT_EQ(t.c_cflag & CSIZE, c.size) << c.param;
        EXPECT_EQ(bool(t.c_cflag & PARENB), c.parity) << c.param;
        EXPECT_EQ(bool(t.c_cflag & PARODD), c.odd) << c.param;
        EXPECT_EQ(bool(t.c_cflag & CSTOPB), c.two_stop) << c.param;
        // CLOCAL makes the line ignore carrier, so a printer that does not raise it can still be
        // written to.
        EXPECT_TRUE(t.c_cflag & CLOCAL);
        EXPECT_FALSE(t.c_oflag & OPOST) << "output must stay byte for byte";
    }
}

TEST_F(PrintTest, LowerCaseDeviceNameReachesItsPort) {
    ::setenv("KOR_LPT1", (dir / "printer.out").c_str(), 1);
    open_dev("lpt1", "", "");
    // Port names are matched in any case and stored in capitals.
    EXPECT_EQ(dev_state().name, "LPT1");
    fill_page();
    EXPECT_EQ(print_page(), 0);
    EXPECT_EQ(close_dev(), 0);
    // Read only after close_dev, when everything has been handed over.
    EXPECT_EQ(read_file("printer.out"), filled_bytes());
    // PRN is LPT1 too; any other name is a file, its case kept.
    open_dev("prn", "", "");
    EXPECT_EQ(close_dev(), 0);
    // Opening and closing without a page empties the previous job's output.
    EXPECT_EQ(read_file("printer.out"), "");
    open_dev("Report.Txt", "", "");
    close_dev();
    EXPECT_TRUE(std::filesystem::exists(dir / "Report.Txt"));
}

TEST_F(PrintTest, MissingPortIsNeverMadeIntoAFile) {
    // LPT2 with no override is the private directory's "lp1", which is not there.
    EXPECT_EXIT(open_dev("LPT2", "", ""), testing::ExitedWithCode(1), "Unable to open device.");
    EXPECT_FALSE(std::filesystem::exists(dir / "lp1"));
}

TEST_F(PrintTest, FileNamedLikeASerialPortIsAFile) {
    // Starting with COM is not enough to be a port: the whole name has to match, and the serial
    // settings make no difference.
    open_dev("COMMAND.TXT", "9600N81", "");
    EXPECT_EQ(dev_state().port.kind, plat::PortKind::File);
    EXPECT_EQ(close_dev(), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "COMMAND.TXT"));
}

TEST_F(PrintTest, OverrideWithABarFeedsACommand) {
    ::setenv("KOR_LPT2", "|/bin/cat > piped.out; echo done >&2", 1);
    open_dev("LPT2", "", "");
    fill_page();
    EXPECT_EQ(print_page(), 0);
    EXPECT_EQ(close_dev(), 0);
    // The file is complete at this point because close_dev waits for the command to finish.
    EXPECT_EQ(read_file("piped.out"), filled_bytes());

    ::setenv("KOR_LPT2", "|/bin/cat > /dev/null; exit 3", 1);
    open_dev("LPT2", "", "");
    // The command reads the whole page without trouble, so its failure shows only in the exit
    // status collected at close.
    print_page();
    EXPECT_EQ(close_dev(), -1);      // the print command failed: not reported as printed
    // The error outlives the close, so a caller can still ask why the job failed.
    EXPECT_EQ(dev_state().last_error.code, plat::EXT_WRITE_FAULT);
}

TEST_F(PrintTest, UnopenableFileEndsWithTerminalRestored) {
    std::filesystem::create_directory(dir / "sub");
    util_state().exit_hook = mark_restore;
    // The pattern is anchored at both ends: the terminal is restored first, then the one line is
    // printed, and nothing else.
    EXPECT_EXIT(open_dev("sub", "", ""), testing::ExitedWithCode(1), "^<terminal restored>Unable to open device.\n$");
    EXPECT_EXIT(open_dev("missing/out.txt", "", ""), testing::ExitedWithCode(1), "Unable to open device.");
    // No box for these: they are not device failures.
    start_spy();
    util_state().exit_hook = mark_restore;
    EXPECT_EXIT(open_dev("sub", "", ""), testing::ExitedWithCode(1), "^<terminal restored>Unable to open device.\n$");
}

TEST_F(PrintTest, ReadOnlyDirectoryIsUnableToOpen) {
    std::filesystem::create_directory(dir / "ro");
    std::filesystem::permissions(dir / "ro", std::filesystem::perms(0555));
    // The superuser may write into a 0555 directory, so the test has to run without those rights
    // to see the failure.
    as_unprivileged([] {
        EXPECT_EXIT(open_dev("ro/out.txt", "", ""), testing::ExitedWithCode(1), "Unable to open device.");
    });
}

TEST_F(PrintTest, DiskFullReachesTheBoxAndFailsTheJob) {
    start_spy();
    ::setenv("KOR_LPT1", "/dev/full", 1);
    // Opening /dev/full succeeds; it is the writes that fail for lack of space, so the error first
    // appears while a page is printed.
    open_dev("LPT1", "", "");
    fill_page();
    EXPECT_EQ(print_page(), -1);
    ASSERT_EQ(box_spy().boxes.size(), 1u);
    EXPECT_EQ(box_message(0), "General Failure (Block device).");
    // The rest of the job is dropped without another box each page.
    fill_page();
    EXPECT_EQ(print_page(), -1);
    EXPECT_EQ(box_spy().boxes.size(), 1u);
    // A job that lost pages must not be reported as printed, even if the close itself goes well.
    EXPECT_EQ(close_dev(), -1);
    EXPECT_EQ(dev_state().last_error.code, plat::EXT_GENERAL);
    // The next job starts afresh.
    ::setenv("KOR_LPT1", (dir / "ok.out").c_str(), 1);
    open_dev("LPT1", "", "");
    fill_page();
    EXPECT_EQ(print_page(), 0);
    EXPECT_EQ(close_dev(), 0);
}

TEST_F(PrintTest, AbortEndsTheProgramWithTerminalRestored) {
    ::setenv("KOR_LPT1", "/dev/full", 1);
    open_dev("LPT1", "", "");
    // Replaces the handler with one that always aborts, so no box and no key are involved.
    dev_state().device_error = [](const plat::PortError&) { return CRIT_ABORT; };
    util_state().exit_hook = mark_restore;
    fill_page();
    // Nothing may follow the restore mark: whoever chose to abort has already been told why.
    EXPECT_EXIT(print_page(), testing::ExitedWithCode(1), "^<terminal restored>$");
}

TEST_F(PrintTest, FifoWhoseReaderStopsTimesOut) {
    start_spy();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The reader is opened first, because a FIFO without one cannot be opened for writing without
    // waiting. O_NONBLOCK lets this open return before any writer exists.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    ::setenv("KOR_LPT1", (dir / "fifo").c_str(), 1);
    plat::port_state().write_timeout_ms = 100;
    open_dev("LPT1", "", "");
    int result = 0;
    // Forty pages are 40 x 4620 = 184800 bytes. A Linux pipe holds 65536 by default, so the
    // fifteenth page no longer fits. The limit of 40 keeps the loop finite if no timeout is
    // reported.
    for (int i = 0; i < 40 && result == 0; ++i) {   // the pipe holds some pages, then stops
        fill_page();
        result = print_page();
    }
    EXPECT_EQ(result, -1);
    ASSERT_EQ(box_spy().boxes.size(), 1u);
    EXPECT_EQ(box_message(0), "Write Fault (Serial device).");
    close_dev();
    ::close(reader);
}

TEST_F(PrintTest, RetryWritesTheRestOnceTheReaderGoesOn) {
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The error handler below captures nothing, so what it shares with the test is static and has
    // to be reset here.
    static int reader;
    static std::string got;
    static int calls;
    reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    got.clear();
    calls = 0;
    ASSERT_GE(reader, 0);
    ::setenv("KOR_LPT1", (dir / "fifo").c_str(), 1);
    plat::port_state().write_timeout_ms = 50;
    open_dev("LPT1", "", "");
    // The handler empties the pipe and asks for a retry. The port must then go on from the first
    // unsent byte: starting the block again would repeat text, and skipping it would lose some.
    dev_state().device_error = [](const plat::PortError& e) {
        EXPECT_EQ(e.code, plat::EXT_WRITE_FAULT);
        ++calls;
        drain_fd(reader, got);
        return CRIT_RETRY;
    };
    std::string want;
    // Thirty pages are 138600 bytes, more than a default Linux pipe holds, so the pipe has to fill
    // at least once.
    for (int i = 0; i < 30; ++i) {
        fill_page();
        EXPECT_EQ(print_page(), 0);
        want += filled_bytes();
    }
    EXPECT_EQ(close_dev(), 0);
    drain_fd(reader, got);
    // Without this the test could pass with no retry ever made.
    EXPECT_GT(calls, 0);
    EXPECT_EQ(got.size(), want.size());
    // Sizes are compared first for a readable failure; this check then covers the bytes without
    // printing both texts.
    EXPECT_TRUE(got == want);
    ::close(reader);
}

TEST_F(PrintTest, FifoWhoseReaderGoesAwayIsAWriteFault) {
    start_spy();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // The reader has to exist while the port is opened, and is closed afterwards so that the
    // failure comes from writing.
    const int reader = ::open((dir / "fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ::setenv("KOR_COM1", (dir / "fifo").c_str(), 1);
    open_dev("COM1", "", "");
    ::close(reader);
    fill_page();
    EXPECT_EQ(print_page(), -1);     // and the program is still here: no SIGPIPE
    ASSERT_EQ(box_spy().boxes.size(), 1u);
    EXPECT_EQ(box_message(0), "Write Fault (Serial device).");
    EXPECT_EQ(close_dev(), -1);
}

TEST_F(PrintTest, FifoWithoutReaderIsNotReady) {
    start_spy();
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    ::setenv("KOR_LPT3", (dir / "fifo").c_str(), 1);
    // With no reader the open fails at once instead of waiting for one, and ends the program like
    // any other device that cannot be opened.
    EXPECT_EXIT(
        {
            open_dev("LPT3", "", "");
        },
        testing::ExitedWithCode(1), "Unable to open device.");
}

TEST_F(PrintTest, PseudoTerminalAsSerialLine) {
    int m = -1, s = -1;
    ASSERT_TRUE(plat::open_pty(25, 80, m, s));
    ::setenv("KOR_COM2", ::ttyname(s), 1);
    open_dev("com2", "2400E71", "");
    // COM2 has index 1, because the index counts from 0.
    EXPECT_EQ(dev_state().serial_index, 1);
    EXPECT_EQ(dev_state().port.kind, plat::PortKind::Serial);
    struct termios t;
    // The settings are read from the port's own descriptor, which shows that the text "2400E71"
    // reached the line itself.
    ASSERT_EQ(::tcgetattr(dev_state().port.fd, &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), speed_t(B2400));
    EXPECT_FALSE(t.c_oflag & OPOST);   // a pseudo-terminal keeps no framing of its own
    close_dev();

    // A line that stops taking bytes: the serial check sees data-set-ready
    // without clear-to-send, waits, and retries when the line clears (here
    // when the test has read what was sent).
    static int master;
    static std::string got;
    static int reads;
    // The test keeps the master end, so it decides when the line has room again. Making it
    // non-blocking lets a drain end when nothing is left to read.
    master = m;
    got.clear();
    reads = 0;
    ::fcntl(m, F_SETFL, ::fcntl(m, F_GETFL) | O_NONBLOCK);
    plat::port_state().write_timeout_ms = 50;
    open_dev("COM2", "", "");
    // Installs the real handler, so the retry comes from its serial check and not from a stub as
    // in the FIFO test.
    crit_install();
    // Odd reads show data-set-ready alone, so the handler has to wait. Even reads make room and
    // then add clear-to-send, which ends the wait with a retry.
    crit_state().modem_status = [] {
        if (++reads % 2 == 1) return 0x20;
        drain_fd(master, got);
        return 0x30;
    };
    std::string want;
    // Eight pages are 36960 bytes; nothing reads them except the status function, so the line has
    // to stall along the way.
    for (int i = 0; i < 8; ++i) {
        fill_page();
        EXPECT_EQ(print_page(), 0);
        want += filled_bytes();
    }
    EXPECT_EQ(close_dev(), 0);
    drain_fd(m, got);
    // Shows that the line did stall and the serial check ran.
    EXPECT_GT(reads, 0);
    // Every retry must have resumed exactly where the line stopped, and the line must have passed
    // the bytes unchanged, with CR LF still CR LF.
    EXPECT_TRUE(got == want) << got.size() << " of " << want.size();
    ::close(m);
    ::close(s);
}
