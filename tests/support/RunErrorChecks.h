#pragma once
// Checks of the RunError a call raises. Tests see the error through
// foundation/CatchError.h, not through the class, so that they are not
// rebuilt when the class changes.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "foundation/CatchError.h"
#include "foundation/RaiseError.h"

namespace korvi::test {

// The RunError the call raises: number, source, description and context;
// number 0 and empty texts when it raises none. Other exceptions pass on.
CaughtError Raised(const std::function<void()>& call);

// Success when the call raises a RunError (of this number, when given); a
// failure saying what happened instead: nothing, another number, or an
// exception of another type.
::testing::AssertionResult RaisesRunError(const std::function<void()>& call, std::optional<int> number = {});

// Runs the call while the pending error is being handled (the current error
// of foundation/ErrHandler.h) and returns that error as the call left it.
CaughtError WhileHandling(const CaughtError& pending, const std::function<void()>& call);

// Success when the text (an error box's, say) holds the piece exactly once:
// a box must neither leave out nor repeat its description or the file.
::testing::AssertionResult SaysOnce(const std::string& text, const std::string& piece);

}  // namespace korvi::test

// EXPECT_RUN_ERROR(statement) or EXPECT_RUN_ERROR(statement, number): the
// statement raises a RunError (of that number).
#define EXPECT_RUN_ERROR(statement, ...) \
    EXPECT_TRUE(::korvi::test::RaisesRunError([&] { statement; } __VA_OPT__(, ) __VA_ARGS__))
#define ASSERT_RUN_ERROR(statement, ...) \
    ASSERT_TRUE(::korvi::test::RaisesRunError([&] { statement; } __VA_OPT__(, ) __VA_ARGS__))
