#pragma once
// Support of the statistics tests.

#include <functional>

#include "foundation/RunError.h"

namespace korvi::stats::testing {

// The number of the RunError that `call` raises, 0 when it raises none.
inline int ErrorNumber(const std::function<void()>& call) {
    try {
        call();
    } catch (const RunError& e) {
        return e.number();
    }
    return 0;
}

}  // namespace korvi::stats::testing
