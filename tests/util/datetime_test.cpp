// Dates and times: parse and format under patterns, the messages of a bad
// text, the two-digit reader and appender, the current time.
#include "child.h"
#include "util/datetime.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Msgs = std::vector<std::string>;
Msgs shown;
void collect(const char* text) { shown.emplace_back(text); }

// The value of a date and time by the C library's calendar, which is ours
// up to 28 February 2100 (ours then has a 29 February): day 1 is 1 January 1970.
DateTime civil(int y, int m, int d, int h = 0, int n = 0, int s = 0) {
    struct tm t {};
    t.tm_year = y - 1900;
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = h;
    t.tm_min = n;
    t.tm_sec = s;
    return DateTime(timegm(&t) + 86400);
}

class Dates : public ::testing::Test {
protected:
    void SetUp() override {
        datetime_reset();
        datetime_state().message_hook = collect;
        shown.clear();
    }
    void TearDown() override { datetime_reset(); }
};

TEST_F(Dates, ParseTable) {
    const DateTime day1 = 86400;
    struct Case { const char* text; const char* pattern; DateTime value; Msgs msgs; } cases[] = {
        {"920219", "YYMMDD", civil(1992, 2, 19), {}},
        {"000229", "YYMMDD", civil(2000, 2, 29), {}},              // leap: divisible by 4
        {"010229", "YYMMDD", 0, {"Invalid Days"}},
        {"920229", "YYMMDD", civil(1992, 2, 29), {}},
        {"920230", "YYMMDD", 0, {"Invalid Days"}},
        {"920431", "YYMMDD", 0, {"Invalid Days"}},
        {"920100", "YYMMDD", 0, {"Invalid Days"}},
        {"990101", "YYMMDD", civil(1999, 1, 1), {}},
        {"690101", "YYMMDD", civil(2069, 1, 1), {}},
        {"700101", "YYMMDD", day1, {}},                            // midnight of day 1
        {"921319", "YYMMDD", 0, {"Invalid Month"}},
        {"920019", "YYMMDD", 0, {"Invalid Month"}},
        {"9x0219", "YYMMDD", 0, {"Invalid Year"}},                 // year digits that are not digits
        {"9202", "YYMMDD", 0, {"Invalid Days"}},                   // text ends before the day
        {"2530", "HH:NN", day1 + 30 * 60, {"Invalid Hours"}},      // goes on with hour 0
        {"1261", "HH:NN", day1 + 12 * 3600, {"Invalid Minutes"}},
        {"120061", "HHNNSS", day1 + 12 * 3600, {"Invalid Seconds"}},
        {"1230", "HH:NN", day1 + 12 * 3600 + 30 * 60, {}},
        {"2561", "HH:NN", day1, {"Invalid Hours", "Invalid Minutes"}},
        {"", "YYMMDD", 0, {}},                                     // empty: no date, no message
        {"02-19-92", "MM-DD-YY", 0, {"Invalid Year"}},             // the text holds digits only
        {"021992", "MM-DD-YY", civil(1992, 2, 19), {}},
        {"19920219", "YYYYMMDD", civil(1992, 2, 19), {}},
        {"20691231235959", "YYYYMMDDHHNNSS", civil(2069, 12, 31, 23, 59, 59), {}},
        {"19690101", "YYYYMMDD", 0, {"Invalid Year"}},             // four digits: no century added
        {"9920219", "YYYMMDD", civil(1992, 2, 19), {}},            // "YYY" skips one text character
        {"92", "Y", civil(1992, 1, 1), {}},                        // a single "Y": two digits
        {"0229", "MMDD", 29 * 86400u, {}},                         // no year: no months counted
        {"0230", "MMDD", 0, {"Invalid Days"}},
        {"21000229", "YYYYMMDD", civil(2100, 3, 1), {}},           // no century rule: one day more
        {"21060205", "YYYYMMDD", 4294944000u, {}},                 // the last whole day of the value
        {"21060206", "YYYYMMDD", 0, {"Invalid Year"}},             // beyond the 32-bit value
        {"99991231", "YYYYMMDD", 0, {"Invalid Year"}},
    };
    for (const Case& c : cases) {
        shown.clear();
        EXPECT_EQ(dt_parse(c.text, c.pattern), c.value) << c.text << " " << c.pattern;
        EXPECT_EQ(shown, c.msgs) << c.text << " " << c.pattern;
    }
}

TEST_F(Dates, FormatTable) {
    struct Case { DateTime value; const char* pattern; bool calendar; const char* text; } cases[] = {
        {civil(1992, 2, 19), "YYMMDD", true, "920219"},
        {civil(1992, 2, 19), "MM-DD-YY", true, "021992"},        // six digits, no dashes
        {civil(1992, 2, 19, 14, 5, 9), "HH:NN", true, "1405"},
        {civil(1992, 2, 19, 14, 5, 9), "YYYYMMDDHHNNSS", true, "19920219140509"},
        {civil(2069, 12, 31), "YYYYMMDD", true, "20691231"},
        {civil(2000, 2, 29), "DDMMYY", true, "290200"},
        {civil(2100, 3, 1), "YYYYMMDD", true, "21000229"},
        {civil(2100, 3, 1) + 86400, "YYYYMMDD", true, "21000301"},
        {4294967295u, "YYYYMMDDHHNNSS", true, "21060205062815"},  // the largest value
        {civil(1992, 2, 19), "YYYMMDD", true, "920219"},          // "YYY": two digits
        {civil(1992, 2, 19), "Y", true, "92"},
        {civil(1992, 2, 19), "D M", true, "1902"},                // single letters
        {civil(1971, 3, 5), "YYMMDD", false, "010205"},           // years and months since 1970
        {86400, "YYYYMMDD", true, "19700101"},
        {3600, "YYMMDDHH", true, "70010001"},                     // day 0 of the count
        {0, "YYMMDD", true, ""},
        {0, "HH:NN", true, ""},
        {0, "YYYYMMDDHHNNSS", false, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dt_format(c.value, c.pattern, c.calendar), c.text) << c.value << " " << c.pattern;
}

TEST_F(Dates, RoundTripsEveryDayFrom1970To2105) {
    for (DateTime v = 86400; v <= 4294944000u - 86400u; v += 86400) {
        const std::string text = dt_format(v, "YYYYMMDD");
        ASSERT_EQ(dt_parse(text, "YYYYMMDD"), v) << text;
    }
    EXPECT_TRUE(shown.empty());
}

TEST(TwoDigits, ReaderTable) {
    struct Case { const char* text; int value; std::size_t pos; } cases[] = {
        {"12", 12, 2}, {"0999", 9, 2}, {"", -1, 0}, {"a1", -2, 2},
        {"a", -2, 1}, {"1", -3, 1}, {"1a", -4, 2}, {"-1", -2, 2},
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        EXPECT_EQ(read_two_digits(c.text, pos), c.value) << c.text;
        EXPECT_EQ(pos, c.pos) << c.text;
    }
    std::size_t pos = 2;
    EXPECT_EQ(read_two_digits("xx45", pos), 45);
    EXPECT_EQ(pos, 4u);
}

TEST(TwoDigits, Appender) {
    std::string s = "x";
    append_two_digits(5, s);
    append_two_digits(0, s);
    append_two_digits(42, s);
    append_two_digits(123, s);
    EXPECT_EQ(s, "x050042123");
}

std::time_t fixed_clock() { return 700000000; }   // 1992-03-07 20:26:40 UTC

TEST_F(Dates, CurrentTimeTextAndValue) {
    const char* old = std::getenv("TZ");
    const std::string saved = old ? old : "";
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    datetime_state().clock_hook = fixed_clock;
    EXPECT_EQ(dt_now_text(), "19920307202640");
    EXPECT_EQ(dt_now(), civil(1992, 3, 7, 20, 26, 40));
    datetime_state().clock_hook = nullptr;
    const std::string now = dt_now_text();
    EXPECT_EQ(now.size(), 14u);
    EXPECT_EQ(now.find_first_not_of("0123456789"), std::string::npos);
    EXPECT_NE(dt_now(), 0u);
    if (old) ::setenv("TZ", saved.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
}

TEST(DateMessages, GoToStandardErrorWithoutAHook) {
    test::ChildResult r = test::run_child([] {
        datetime_reset();
        DateTime v = dt_parse("921399", "YYMMDD");
        _exit(v == 0 ? 0 : 1);
    });
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.err, "Invalid Month\n");
}

}  // namespace
