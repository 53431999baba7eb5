#include "support/RunErrorChecks.h"

#include <exception>

#include "foundation/ErrHandler.h"
#include "foundation/RunError.h"

namespace korvi::test {

CaughtError Raised(const std::function<void()>& call) { return CatchRunError(call).value_or(CaughtError{}); }

::testing::AssertionResult RaisesRunError(const std::function<void()>& call, std::optional<int> number) {
    try {
        const std::optional<CaughtError> raised = CatchRunError(call);
        if (!raised) return ::testing::AssertionFailure() << "no RunError was raised";
        if (number && raised->number != *number)
            return ::testing::AssertionFailure() << "RunError " << raised->number << " (" << raised->description
                                                 << ") was raised, not " << *number;
        return ::testing::AssertionSuccess();
    } catch (const std::exception& other) {
        return ::testing::AssertionFailure() << "another exception was raised: " << other.what();
    } catch (...) {
        return ::testing::AssertionFailure() << "something that is not an exception was raised";
    }
}

CaughtError WhileHandling(const CaughtError& pending, const std::function<void()>& call) {
    RunError error(pending.number, pending.source, pending.description);
    error.setContext(pending.context);
    {
        ErrorScope scope(error);
        call();
    }
    return CaughtError{error.number(), error.source(), error.description(), error.context()};
}

::testing::AssertionResult SaysOnce(const std::string& text, const std::string& piece) {
    const std::size_t at = text.find(piece);
    if (at == std::string::npos) return ::testing::AssertionFailure() << "\"" << piece << "\" is missing from:\n" << text;
    if (text.find(piece, at + 1) != std::string::npos)
        return ::testing::AssertionFailure() << "\"" << piece << "\" is said more than once in:\n" << text;
    return ::testing::AssertionSuccess();
}

}  // namespace korvi::test
