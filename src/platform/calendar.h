// The civil calendar: the length of a month and the Gregorian leap years.
#pragma once

namespace plat {

// Gregorian: every fourth year, but not the hundredth unless the 400th.
bool leap_year(long year);
// Days in month 1-12, February in a leap year or not; 0 outside 1-12. The
// caller chooses the leap rule (dBASE dates are Gregorian; the date and
// time values of the utilities count every fourth year).
int days_in_month(int month, bool leap);

}  // namespace plat
