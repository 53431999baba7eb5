#pragma once
// Support of the statistics tests.

#include <functional>

#include "support/RunErrorChecks.h"

namespace korvi::stats::testing {

// The number of the RunError that `call` raises, 0 when it raises none.
inline int ErrorNumber(const std::function<void()>& call) { return test::Raised(call).number; }

}  // namespace korvi::stats::testing
