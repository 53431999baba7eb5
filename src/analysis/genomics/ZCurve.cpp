/*
 * Keeps a running count of each base and turns the counts into one curve row per base, wrapping
 * past the end of the sequence.
 */
#include "analysis/genomics/ZCurve.h"

#include "foundation/RaiseError.h"

namespace korvi::analysis::genomics {

std::vector<std::array<double, 3>> ZCurve(const std::string& seq, std::int64_t start) {
    const auto n = static_cast<std::int64_t>(seq.size());
    if (start < 1) start = 1;
    if (start > n && n > 0)
        Refuse(errnum::InvalidCall, "ZCurve",
               "The start " + std::to_string(start) + " lies beyond the sequence of " + std::to_string(n) +
               " bases.");
    std::vector<std::array<double, 3>> curve(static_cast<std::size_t>(n) + 1, {0.0, 0.0, 0.0});
    double a = 0, c = 0, g = 0, u = 0;
    for (std::int64_t i = 0; i < n; ++i) {
        // With n = 5 and start = 4 the indices run 3, 4, 0, 1, 2. An empty sequence skips the
        // loop, so % n never divides by zero.
        switch (seq[static_cast<std::size_t>((start - 1 + i) % n)]) {
            case 'A': ++a; break;
            case 'C': ++c; break;
            case 'G': ++g; break;
            case 'U': ++u; break;
            default: break;
        }
        curve[i + 1] = {(a + g) - (c + u), (a + c) - (g + u), (a + u) - (g + c)};
    }
    return curve;
}

}  // namespace korvi::analysis::genomics
