// Month lengths and the Gregorian leap years.
#include "platform/calendar.h"

#include <gtest/gtest.h>

namespace {

// Checks the leap year rule and the month table against fixed answers, with the leap flag passed
// in by hand.
TEST(Calendar, LeapYears) {
    // 1900 divides by 100 but not by 400, so it is common; 2000 divides by 400, so it is leap.
    struct Case { long year; bool leap; } cases[] = {
        {1992, true}, {1993, false}, {1900, false}, {2000, true}, {2100, false}, {2400, true}, {4, true}, {1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(plat::leap_year(c.year), c.leap) << c.year;
}

TEST(Calendar, MonthLengths) {
    const int common[13] = {0, 31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        EXPECT_EQ(plat::days_in_month(m, false), common[m]) << m;
        EXPECT_EQ(plat::days_in_month(m, true), m == 2 ? 29 : common[m]) << m;
    }
    // A month outside 1 to 12 gives 0 days.
    EXPECT_EQ(plat::days_in_month(0, false), 0);
    EXPECT_EQ(plat::days_in_month(13, true), 0);
    EXPECT_EQ(plat::days_in_month(-1, false), 0);
}

}  // namespace
