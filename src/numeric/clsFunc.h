#pragma once
// A function evaluator chosen by number; number 0 is the log-gamma function.

namespace korvi::numeric {

class clsFunc {
public:
    // ln Gamma(x) for FuncID 0 (no range check: x where Gamma(x) is not
    // positive raises error 5), 0 for any other number.
    double FUNC(double x, short FuncID) const;
};

}  // namespace korvi::numeric
