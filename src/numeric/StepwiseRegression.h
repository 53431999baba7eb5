#pragma once
// Forward-and-backward stepwise multiple regression (Efroymson's method on
// the correlation matrix, one Gauss-Jordan sweep per step).

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// The selection never alternates longer than this many passes; running out
// is told to the user and the last pass's equation is reported.
inline constexpr int kStepwiseMaxPasses = 1000;

// X(case, variable): columns 0..M-1 the independent variables, column M the
// dependent one, cases 0..N-1. Variables enter while their F to enter (1 and
// N - 2 degrees of freedom) passes the critical value of Pin and leave when
// their F to remove falls below that of Pout. b[0..M-1] receives the
// coefficients (0 outside the equation) and b[M] the intercept, Yhat and e
// the fitted values and residuals (all resized when smaller). With
// writeReport the report text is replaced by the data, coefficient,
// analysis-of-variance and residual tables.
//
// Fewer than three cases or fewer than M + 1 raise error 9; a column without
// spread or an exact fit raises the division error (11).
void StepwiseRegression(int M, int N, const Matrix& X, const std::vector<std::string>& names, double Pin,
                        double Pout, std::vector<double>& b, std::vector<double>& Yhat, std::vector<double>& e,
                        bool writeReport, std::string& report);

}  // namespace korvi::numeric
