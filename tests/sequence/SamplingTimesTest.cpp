// Sampling times in decimal years read from sequence names: the forms of
// names and the refusals.

#include <gtest/gtest.h>

#include <array>

#include "sequence/SamplingTimes.h"
#include "support/RunErrorChecks.h"

namespace korvi::sequence {
namespace {

// Reads a decimal year from each sequence name, either after an @ or a slash or, where allowed,
// from the third field of a dotted name. Reading is all or nothing: a bad name ends it, leaves no
// times and is reported by its 1-based number.
TEST(SamplingTimes, NameFormsAndRefusals) {
    // The fraction is the day of the year over 365.25: June 15 is day 151 + 15 = 166, March 15 is
    // day 59 + 15 = 74. Digits in the names run day, month, year.
    const double june15 = 2003 + 166 / 365.25, march15 = 1989 + 74 / 365.25;
    struct Case {
        std::vector<std::string> names;
        bool dotted;
        std::vector<double> times;  // empty: refused
        int refused;                // 1-based number in the message
    };
    // In dotted names the two-digit year 29 becomes 2029 but 30 becomes 1930. After an @ two
    // digits are refused, as is a day that does not exist, such as 31 February.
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
        // Five dotted names in one list still ask only once, so one consent covers the whole
        // reading.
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
    // The first name needs no consent and is read, so the refusal falls on number 2.
    EXPECT_FALSE(ReadSamplingTimes({"a@1990", "B.US.09.x"}, 2, forms, times, message));
    EXPECT_EQ(message.rfind("Sequence 2 is not", 0), 0u);
    EXPECT_NEAR(1989 + 196 / 365.25, 1989.536619, 1e-6);
}

}  // namespace
}  // namespace korvi::sequence
