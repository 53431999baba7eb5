// Sampling times in decimal years: the calendar (against GNU date for two
// centuries) and the reading of sampling times from sequence names.

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "sequence/SamplingTimes.h"
#include "sequence/mCalendar.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

TEST(Calendar, DayOfYearWorkedExamples) {
    struct Case {
        const char *d, *m, *y;
        double day;
    };
    const Case cases[] = {{"01", "01", "1989", 1},   {"31", "12", "1989", 365}, {"31", "12", "2000", 366},
                          {"29", "02", "2000", 60},  {"01", "03", "1900", 60},  {"05", "07", "1989", 186},
                          {"15", "07", "1989", 196}, {"15", "06", "2003", 166}, {"15", "03", "1989", 74}};
    for (const Case& c : cases) EXPECT_EQ(DayOfYear(c.d, c.m, c.y), c.day) << c.d << "/" << c.m << "/" << c.y;
    for (const auto& bad : std::vector<std::vector<std::string>>{
             {"31", "02", "2001"}, {"29", "02", "1900"}, {"01", "13", "2001"}, {"0a", "01", "2001"}, {"", "1", "2"}})
        EXPECT_REFUSAL(DayOfYear(bad[0], bad[1], bad[2]), errnum::TypeMismatch) << bad[0] << bad[1] << bad[2];
}

TEST(Calendar, DayOfYearEqualsGnuDateFrom1900To2100) {
    test::TempFolder folder;
    const std::string path = folder.path() + "/dates.txt";
    std::string list;
    std::vector<std::array<int, 3>> dates;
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
        std::fclose(f);
    }
    std::istringstream out(distance::testing::RunProgram({"/usr/bin/date", "-u", "-f", path, "+%j"}));
    std::size_t k = 0;
    for (int j; out >> j; ++k) {
        ASSERT_LT(k, dates.size());
        const auto [d, m, y] = dates[k];
        char dd[4], mm[4];
        std::snprintf(dd, sizeof dd, "%02d", d);
        std::snprintf(mm, sizeof mm, "%02d", m);
        ASSERT_EQ(DayOfYear(dd, mm, std::to_string(y)), j) << y << "-" << m << "-" << d;
    }
    EXPECT_EQ(k, dates.size());
    EXPECT_EQ(k, 73414u);
}

TEST(SamplingTimes, NameFormsAndRefusals) {
    const double june15 = 2003 + 166 / 365.25, march15 = 1989 + 74 / 365.25;
    struct Case {
        std::vector<std::string> names;
        bool dotted;
        std::vector<double> times;  // empty: refused
        int refused;                // 1-based number in the message
    };
    const Case cases[] = {
        {{"Duck@1995", "Goose/2001.5", "Swan@15062003"}, false, {1995, 2001.5, june15}, 0},
        {{"a@1989", "b/1989", "c@1989.5", "d@15031989"}, true, {1989, 1989, 1989.5, march15}, 0},
        {{"A.B.C@1990", "x/y@1991"}, true, {1990, 1991}, 0},
        {{"a@1989", "b@1990", "c1991"}, false, {}, 3},
        {{"a@1989", "Name@"}, true, {}, 2},
        {{"Name@19a9"}, true, {}, 1},
        {{"Name@31022001"}, true, {}, 1},
        {{"Name@89"}, false, {}, 1},
        {{"Name@1e3"}, false, {}, 1},
        {{"a@1989", "A.B"}, true, {}, 2},
        {{"A.US.09.x", "B.US.29", "C.UK.30.y", "D.FR.85.z", "E.DE.1985.w"}, true, {2009, 2029, 1930, 1985, 1985}, 0},
        {{"A.US.x9.x"}, true, {}, 1},
        {{"A.US.09.x"}, false, {}, 1},
    };
    for (const Case& c : cases) {
        int asked = 0;
        SamplingTimeForms forms;
        forms.dotted = c.dotted;
        forms.confirmDotted = [&] { return ++asked > 0; };
        std::vector<double> times;
        std::string message;
        const bool ok = ReadSamplingTimes(c.names, static_cast<std::int32_t>(c.names.size()), forms, times, message);
        EXPECT_EQ(ok, !c.times.empty()) << c.names.back();
        EXPECT_LE(asked, 1);
        if (ok) {
            ASSERT_EQ(times.size(), c.times.size());
            for (std::size_t k = 0; k < times.size(); ++k) EXPECT_NEAR(times[k], c.times[k], 1e-12) << c.names[k];
        } else {
            EXPECT_TRUE(times.empty());
            EXPECT_EQ(message.rfind((c.dotted ? "Sequence " : "OTU ") + std::to_string(c.refused) + " is not in the format", 0),
                      0u)
                << message;
        }
    }
    // Declining the dotted form ends the reading at that name.
    SamplingTimeForms forms{true, [] { return false; }};
    std::vector<double> times;
    std::string message;
    EXPECT_FALSE(ReadSamplingTimes({"a@1990", "B.US.09.x"}, 2, forms, times, message));
    EXPECT_EQ(message.rfind("Sequence 2 is not", 0), 0u);
    EXPECT_NEAR(1989 + 196 / 365.25, 1989.536619, 1e-6);
}

}  // namespace
}  // namespace korvi::sequence
