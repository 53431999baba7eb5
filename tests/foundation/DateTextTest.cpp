// Dates in reports and file headers keep the C locale's words, also for a
// user whose locale names days and months in another language.

#include <gtest/gtest.h>

#include <ctime>

#include "foundation/DateText.h"
#include "support/LocaleSwitch.h"

namespace korvi {
namespace {

TEST(DateText, TheCLocalesWordsUnderAnyLocale) {
    std::tm noon{};
    noon.tm_year = 2026 - 1900;
    noon.tm_mon = 11;
    noon.tm_mday = 12;
    noon.tm_hour = 12;
    noon.tm_isdst = -1;
    const std::time_t when = std::mktime(&noon);
    for (const char* name : {test::kCommaLocale, test::kTurkishLocale}) {
        test::LocaleSwitch locale(name);
        ASSERT_TRUE(locale.Taken());
        EXPECT_EQ(DateText(when, "%A, %B %d, %Y"), "Saturday, December 12, 2026") << name;
        EXPECT_EQ(DateText(when, "%Y-%m-%d %H:%M:%S"), "2026-12-12 12:00:00") << name;
    }
}

}  // namespace
}  // namespace korvi
