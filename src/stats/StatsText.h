#pragma once
// Small text pieces shared by the statistics reports.

#include <string>

#include "foundation/StrUtil.h"

namespace korvi::stats {

// The number with exactly `decimals` decimals and no padding ("4.0000").
inline std::string FixedDecimals(double value, int decimals) {
    return TrimBlanks(FormatNumFixed(value, 60, decimals));
}

}  // namespace korvi::stats
