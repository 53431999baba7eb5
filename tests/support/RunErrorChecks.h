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

// What a check expects the error to be: a refusal of the user's input or
// request (a plain box), or a true error (the Abort/Retry/Ignore box).
enum class ErrorKind { Refusal, TrueError };

// Success when the call raises a RunError of this kind (and of this number,
// when given); a failure saying what happened instead: nothing, the other
// kind, another number, or an exception of another type.
::testing::AssertionResult RaisesRunError(const std::function<void()>& call, ErrorKind kind,
                                          std::optional<int> number = {});

// The same without a kind, for the checks not yet stating one.
::testing::AssertionResult RaisesRunError(const std::function<void()>& call, std::optional<int> number = {});
// The same, and with
// KORVI_RECORD_ERROR_KINDS set to a file, each such check appends
// "file:line kind" to it, so that the checks can be given their kinds.
::testing::AssertionResult RaisesAnyRunError(const std::function<void()>& call, const char* file, int line,
                                             std::optional<int> number = {});

// Runs the call while the pending error is being handled (the current error
// of foundation/ErrHandler.h) and returns that error as the call left it.
CaughtError WhileHandling(const CaughtError& pending, const std::function<void()>& call);

// Success when the text (an error box's, say) holds the piece exactly once:
// a box must neither leave out nor repeat its description or the file.
::testing::AssertionResult SaysOnce(const std::string& text, const std::string& piece);

}  // namespace korvi::test

// EXPECT_REFUSAL(statement) or EXPECT_REFUSAL(statement, number): the
// statement refuses the user's input (with that number); EXPECT_TRUE_ERROR
// the same for a true error. A site that changes kind fails its check.
#define EXPECT_REFUSAL(statement, ...)                                                                        \
    EXPECT_TRUE(::korvi::test::RaisesRunError([&] { statement; }, ::korvi::test::ErrorKind::Refusal \
                                              __VA_OPT__(, ) __VA_ARGS__))
#define ASSERT_REFUSAL(statement, ...)                                                                        \
    ASSERT_TRUE(::korvi::test::RaisesRunError([&] { statement; }, ::korvi::test::ErrorKind::Refusal \
                                              __VA_OPT__(, ) __VA_ARGS__))
#define EXPECT_TRUE_ERROR(statement, ...)                                                                      \
    EXPECT_TRUE(::korvi::test::RaisesRunError([&] { statement; }, ::korvi::test::ErrorKind::TrueError \
                                              __VA_OPT__(, ) __VA_ARGS__))
#define ASSERT_TRUE_ERROR(statement, ...)                                                                      \
    ASSERT_TRUE(::korvi::test::RaisesRunError([&] { statement; }, ::korvi::test::ErrorKind::TrueError \
                                              __VA_OPT__(, ) __VA_ARGS__))
#define EXPECT_RUN_ERROR(statement, ...) \
    EXPECT_TRUE(::korvi::test::RaisesAnyRunError([&] { statement; }, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__))
#define ASSERT_RUN_ERROR(statement, ...) \
    ASSERT_TRUE(::korvi::test::RaisesAnyRunError([&] { statement; }, __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__))
