#pragma once
// Two doubles side by side in one register, for the few inner loops that do
// the same arithmetic on neighbouring values: each lane rounds exactly as a
// lone double would, so results do not change.

#include <cstring>

namespace korvi {

typedef double TwoDoubles __attribute__((vector_size(16)));

inline TwoDoubles BothAs(double x) { return TwoDoubles{x, x}; }

inline TwoDoubles LoadTwo(const double* at) {
    TwoDoubles pair;
    std::memcpy(&pair, at, sizeof pair);
    return pair;
}

}  // namespace korvi
