#pragma once
// Calendar dates as decimal years for tip dating: the ordinal day of a date
// in the Gregorian calendar, by arithmetic (no locale, no time zone).

#include <string>

namespace korvi::sequence {

// The day of the year (1 to 366) of the date with this day, month and year,
// each text a whole number. Texts that make no date (31/02, month 13, a
// letter) raise error 13 naming the date.
double DayOfYear(const std::string& sDay, const std::string& sMonth, const std::string& sYear);

// Whether the day, month and year make a date of the Gregorian calendar.
bool IsCalendarDate(int day, int month, int year);

}  // namespace korvi::sequence
