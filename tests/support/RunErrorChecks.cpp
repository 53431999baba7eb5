/*
 * Runs a call, takes the RunError it raises as a CaughtError and turns the outcome into a gtest
 * result. The RaisesRunError and RaisesAnyRunError checks share RaisedError, which settles whether
 * a RunError came and whether its number fits; the kind is compared, or recorded, only after that.
 * WhileHandling goes the other way: it puts an error in force, runs the call under it and reads
 * the error back.
 */
#include "support/RunErrorChecks.h"

#include <cstdlib>
#include <exception>
#include <fstream>

#include "foundation/ErrHandler.h"
#include "foundation/RunError.h"

namespace korvi::test {

CaughtError Raised(const std::function<void()>& call) { return CatchRunError(call).value_or(CaughtError{}); }

namespace {

const char* KindName(bool refusal) { return refusal ? "refusal" : "true error"; }

// The error the call raises, or a failure saying what happened instead.
::testing::AssertionResult RaisedError(const std::function<void()>& call, std::optional<int> number,
                                       CaughtError& raised) {
    // CatchRunError lets exceptions of other types through, so they are caught here and become a
    // failed check instead of leaving it.
    try {
        const std::optional<CaughtError> error = CatchRunError(call);
        if (!error) return ::testing::AssertionFailure() << "no RunError was raised";
        // Set only when a RunError came; callers read its kind only after a success.
        raised = *error;
        if (number && raised.number != *number)
            return ::testing::AssertionFailure() << "RunError " << raised.number << " (" << raised.description
                                                 << ") was raised, not " << *number;
        return ::testing::AssertionSuccess();
    } catch (const std::exception& other) {
        return ::testing::AssertionFailure() << "another exception was raised: " << other.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "something that is not an exception was raised";
    }
}

}  // namespace

::testing::AssertionResult RaisesRunError(const std::function<void()>& call, ErrorKind kind,
                                          std::optional<int> number) {
    CaughtError raised;
    ::testing::AssertionResult result = RaisedError(call, number, raised);
    if (!result) return result;
    const bool refusal = kind == ErrorKind::Refusal;
    // The number has passed by now, so an error wrong in both number and kind is reported for its
    // number.
    if (raised.refusal != refusal)
        return ::testing::AssertionFailure() << "a " << KindName(raised.refusal) << " was raised, not a "
                                             << KindName(refusal) << ": RunError " << raised.number << " ("
                                             << raised.description << ")";
    return result;
}

::testing::AssertionResult RaisesRunError(const std::function<void()>& call, std::optional<int> number) {
    CaughtError raised;
    return RaisedError(call, number, raised);
}

::testing::AssertionResult RaisesAnyRunError(const std::function<void()>& call, const char* file, int line,
                                             std::optional<int> number) {
    CaughtError raised;
    ::testing::AssertionResult result = RaisedError(call, number, raised);
    // Only a passed check is recorded, since `raised` then holds a real error. Append mode keeps
    // the lines of earlier checks.
    if (const char* record = std::getenv("KORVI_RECORD_ERROR_KINDS"); record && result)
        std::ofstream(record, std::ios::app) << file << ':' << line << ' ' << KindName(raised.refusal) << '\n';
    return result;
}

CaughtError WhileHandling(const CaughtError& pending, const std::function<void()>& call) {
    RunError error(pending.number, pending.source, pending.description);
    error.setContext(pending.context);
    {
        ErrorScope scope(error);
        call();
    }
    // Number, source, description and context make the round trip; `pending.refusal` is not read.
    return CaughtError{error.number(), error.source(), error.description(), error.context()};
}

::testing::AssertionResult SaysOnce(const std::string& text, const std::string& piece) {
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "\"" << piece << "\" is missing from:\n" << text;
    // Searching from `at + 1` counts overlapping repeats too: "aa" in "aaa" is found at 0 and
    // again at 1.
    if (text.find(piece, at + 1) != std::string::npos)
        return ::testing::AssertionFailure() << "\"" << piece << "\" is said more than once in:\n" << text;
    return ::testing::AssertionSuccess();
}

}  // namespace korvi::test
