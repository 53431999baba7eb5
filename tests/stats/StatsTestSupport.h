#pragma once
// Support of the statistics tests.

#include <functional>

#include "foundation/RunError.h"

namespace korvi::stats::testing {

// The RunError that `call` raises: number, source and description; number 0
// when it raises none.
inline RunError Raised(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunError& e) {
        return e;
    }
    return RunError(0, "", "");
}

// The number of the RunError that `call` raises, 0 when it raises none.
inline int ErrorNumber(const std::function<void()>& call) { return Raised(call).number(); }

}  // namespace korvi::stats::testing
