/*
 * Unpacks a packed lower triangle into a square matrix, raising an error when the vector's length
 * does not match the count.
 */
#include "distance/PairLoop.h"

#include "foundation/RaiseError.h"

namespace korvi::distance {

numeric::Matrix PackedToLowerSquare(const std::vector<double>& packed, std::int32_t count) {
    const std::size_t n = count < 0 ? 0 : static_cast<std::size_t>(count);
    if (packed.size() != (n < 2 ? 0 : n * (n - 1) / 2))
        RaiseError(errnum::SubscriptOutOfRange, "PackedToLowerSquare",
                   "The distances do not fill the lower triangle of the matrix.");
    numeric::Matrix square(n, n);
    std::size_t k = 0;
    // Must follow the packing order: with four sequences, packed[4] lands at (3, 1).
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) square(i, j) = packed[k++];
    return square;
}

}  // namespace korvi::distance
