/*
 * Turns raised errors into plain values and checks that nothing is lost on the way. CatchRunError
 * runs a step and hands back the error's number, source, description and context, or nothing if
 * the step runs through. StoppedOnError narrows this to a list of numbers and lets the others
 * travel on. The last test turns the checking macros on themselves, catching the failures they
 * report.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <stdexcept>

#include "foundation/CatchError.h"
#include "foundation/RaiseError.h"
#include "support/RunErrorChecks.h"

namespace korvi {
namespace {

TEST(CatchError, EveryRaiseFormHandsOverNumberSourceDescriptionAndContext) {
    // Without a text of its own, an error takes the standard description of its number, here 53
    // and "File not found".
    const auto standard = CatchRunError([] { RaiseError(errnum::FileNotFound, "Reader"); });
    ASSERT_TRUE(standard);
    EXPECT_EQ(standard->number, 53);
    EXPECT_EQ(standard->source, "Reader");
    EXPECT_EQ(standard->description, "File not found");
    EXPECT_EQ(standard->context, "");

    const auto described = CatchRunError([] { RaiseError(errnum::InvalidCall, "Parse", "Bad tree"); });
    ASSERT_TRUE(described);
    EXPECT_EQ(described->number, 5);
    EXPECT_EQ(described->description, "Bad tree");
    EXPECT_EQ(described->context, "");

    const auto placed = CatchRunError([] { RaiseError(75, "Save", "Cannot write", "File: a.txt"); });
    ASSERT_TRUE(placed);
    EXPECT_EQ(placed->source, "Save");
    EXPECT_EQ(placed->description, "Cannot write");
    EXPECT_EQ(placed->context, "File: a.txt");
}

TEST(CatchError, NothingWhenTheStepRunsThroughAndOtherExceptionsPassOn) {
    int runs = 0;
    EXPECT_FALSE(CatchRunError([&] { ++runs; }));
    EXPECT_EQ(runs, 1);
    // std::out_of_range is no RunError, so it must leave CatchRunError unchanged instead of coming
    // back as an empty result.
    EXPECT_THROW(CatchRunError([] { throw std::out_of_range("x"); }), std::out_of_range);
}

TEST(CatchError, StoppedOnErrorTakesOnlyItsNumbers) {
    EXPECT_FALSE(StoppedOnError({errnum::DivisionByZero}, [] {}));
    EXPECT_TRUE(StoppedOnError({errnum::Overflow, errnum::DivisionByZero}, [] { RaiseError(errnum::DivisionByZero); }));
    // Another number travels on as it was raised.
    const auto passed = CatchRunError([] {
        // The outer CatchRunError sees the error only after it has crossed StoppedOnError, so its
        // text and context show that nothing was rebuilt.
        StoppedOnError({errnum::DivisionByZero}, [] { RaiseError(errnum::FileNotFound, "Reader", "gone", "File: x"); });
    });
    ASSERT_TRUE(passed);
    EXPECT_EQ(passed->number, errnum::FileNotFound);
    EXPECT_EQ(passed->description, "gone");
    EXPECT_EQ(passed->context, "File: x");
}

TEST(RunErrorChecks, PassOnlyForARunErrorOfTheKindAndNumberAsked) {
    EXPECT_TRUE_ERROR(RaiseError(errnum::Overflow));
    EXPECT_TRUE_ERROR(RaiseError(errnum::Overflow), errnum::Overflow);
    EXPECT_REFUSAL(Refuse(errnum::Overflow, "Sum", "Too big."), errnum::Overflow);
    // EXPECT_NONFATAL_FAILURE passes only if its statement reports one non-fatal failure
    // containing the given text, so a macro that wrongly accepted the statement would fail here.
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE_ERROR((void)0), "no RunError was raised");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE_ERROR(RaiseError(errnum::Overflow), errnum::DivisionByZero),
                            "RunError 6 (Overflow) was raised, not 11");
    EXPECT_NONFATAL_FAILURE(EXPECT_REFUSAL(RaiseError(errnum::Overflow)),
                            "a true error was raised, not a refusal: RunError 6 (Overflow)");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE_ERROR(Refuse(errnum::Overflow, "Sum", "Too big.")),
                            "a refusal was raised, not a true error: RunError 6 (Too big.)");
    EXPECT_NONFATAL_FAILURE(EXPECT_REFUSAL(throw std::invalid_argument("bad")), "another exception was raised: bad");
    EXPECT_NONFATAL_FAILURE(EXPECT_TRUE_ERROR(throw 3, errnum::Overflow), "not an exception");
    // Number 0 stands for "nothing raised", so a test that expects an error must not compare with
    // 0.
    EXPECT_EQ(test::Raised([] {}).number, 0);
    EXPECT_EQ(test::Raised([] { RaiseError(errnum::Overflow, "Sum"); }).source, "Sum");
}

}  // namespace
}  // namespace korvi
