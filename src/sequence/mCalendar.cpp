/*
 * Validates a date given as three texts and turns it into its day of the year by adding up month
 * lengths.
 */
#include "sequence/mCalendar.h"

#include <charconv>

#include "foundation/RaiseError.h"

namespace korvi::sequence {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The month must be 1 to 12, as it indexes the table; IsCalendarDate tests it before calling.
int DaysInMonth(int month, int year) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Nine digits at most keep the value within a 32-bit int. The end check rejects trailing
// characters, so "12a" fails.
bool WholeNumber(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) return false;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= 0;
}

}  // namespace

bool IsCalendarDate(int day, int month, int year) {
    return year >= 1 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(month, year);
}

double DayOfYear(const std::string& sDay, const std::string& sMonth, const std::string& sYear) {
    int day = 0, month = 0, year = 0;
    if (!WholeNumber(sDay, day) || !WholeNumber(sMonth, month) || !WholeNumber(sYear, year) ||
        !IsCalendarDate(day, month, year))
        Refuse(errnum::TypeMismatch, "DayOfYear",
               "\"" + sDay + "/" + sMonth + "/" + sYear + "\" (day/month/year) is no calendar date.");
    int ordinal = day;
    // Adds the full months before this one: 1 March 2024 gives 1 + 31 + 29 = 61.
    for (int m = 1; m < month; ++m) ordinal += DaysInMonth(m, year);
    return ordinal;
}

}  // namespace korvi::sequence
