#include "stats/MathStat.h"

#include "foundation/RunError.h"

namespace korvi::stats {

double ArrayMax(const std::vector<double>& values, std::size_t n, std::size_t* index) {
    if (n > values.size() || values.empty()) RaiseError(errnum::SubscriptOutOfRange, "ArrayMax");
    std::size_t best = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (values[i] > values[best]) best = i;
    if (index) *index = best;
    return values[best];
}

}  // namespace korvi::stats
