// The calendar's day of the year: worked examples, and every day from 1900
// to 2100 against GNU date.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "sequence/mCalendar.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

// Dates are passed as text in the order day, month, year. 1900 is no leap year, so 1 March is day
// 31 + 28 + 1 = 60, the same number as 29 February 2000.
TEST(Calendar, DayOfYearWorkedExamples) {
    struct Case {
        const char *d, *m, *y;
        double day;
    };
    const Case cases[] = {{"01", "01", "1989", 1},   {"31", "12", "1989", 365}, {"31", "12", "2000", 366},
                          {"29", "02", "2000", 60},  {"01", "03", "1900", 60},  {"05", "07", "1989", 186},
                          {"15", "07", "1989", 196}, {"15", "06", "2003", 166}, {"15", "03", "1989", 74}};
    for (const Case& c : cases) EXPECT_EQ(DayOfYear(c.d, c.m, c.y), c.day) << c.d << "/" << c.m << "/" << c.y;
    // Impossible dates, a non-digit and an empty day are all refused with the same error.
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"31", "02", "2001"}, {"29", "02", "1900"}, {"01", "13", "2001"}, {"0a", "01", "2001"}, {"", "1", "2"}})
        EXPECT_REFUSAL(DayOfYear(bad[0], bad[1], bad[2]), errnum::TypeMismatch) << bad[0] << bad[1] << bad[2];
}

TEST(Calendar, DayOfYearEqualsGnuDateFrom1900To2100) {
    test::TempFolder folder;
    const std::string path = folder.path() + "/dates.txt";
    std::string list;
    std::vector<std::array<int, 3>> dates;
    // February has 29 here so that IsCalendarDate decides which years keep that day.
    static const int days[] = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int y = 1900; y <= 2100; ++y)
        for (int m = 1; m <= 12; ++m)
            for (int d = 1; d <= days[m - 1]; ++d)
                if (IsCalendarDate(d, m, y)) {
                    char text[40];
                    std::snprintf(text, sizeof text, "%04d-%02d-%02d\n", y, m, d);
                    list += text;
                    dates.push_back({d, m, y});
                }
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_NE(f, nullptr);
        std::fputs(list.c_str(), f);
        // Closed before date starts, so that the whole list is on disk.
        std::fclose(f);
    }
    // One run handles the whole list and prints one day number per line, in input order, so the
    // k-th number belongs to dates[k].
    std::istringstream out(distance::testing::RunProgram({"/usr/bin/date", "-u", "-f", path, "+%j"}));
    std::size_t k = 0;
    for (int j; out >> j; ++k) {
        // Surplus output must stop the test before dates is indexed past its end.
        ASSERT_LT(k, dates.size());
        const auto [d, m, y] = dates[k];
        char dd[4], mm[4];
        std::snprintf(dd, sizeof dd, "%02d", d);
        std::snprintf(mm, sizeof mm, "%02d", m);
        ASSERT_EQ(DayOfYear(dd, mm, std::to_string(y)), j) << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(k, dates.size());
    // 201 years of 365 days are 73365, plus 49 leap days, as 1900 and 2100 have none.
    EXPECT_EQ(k, 73414u);
}

}  // namespace
}  // namespace korvi::sequence
