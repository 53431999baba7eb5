/*
 * Selects predictors for a linear regression one at a time and fits the equation they form. The
 * data are reduced to a correlation matrix whose last row and column belong to the dependent
 * variable. Each pass reads coefficients and candidate gains from that matrix, then removes or
 * enters one variable by sweeping it. The degrees of freedom, the residual sum and the matrix must
 * change together, since the next pass computes its F values from them. When no variable
 * qualifies, the fitted values and residuals follow, and the report is built from the final state
 * if requested.
 */
#include "numeric/StepwiseRegression.h"

#include <cmath>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "numeric/mCDF.h"
#include "stats/StatDescriptive.h"

namespace korvi::numeric {

namespace {
}  // namespace

namespace {

using stats::DivideOrRaise;

// The state of the selection after the last pass, for the report.
struct Fit {
    // Each has M + 1 entries. s holds square roots of sums of squared deviations, not standard
    // deviations: the values 1, 2, 3 give sqrt(2). A predictor outside the equation has SB = 0.
    std::vector<double> m, s, SB;
    // df counts the residual degrees of freedom and k the variables in the equation; after a
    // completed step df + k = N - 1.
    int df = 0, k = 0;
    double SSres = 0, R2 = 0, F = 0;
};

// Sweeping the same p twice restores the matrix, so one routine both enters and removes a
// variable. The cells off the pivot's row and column come first because they need the old values
// of both. The column changes sign and the row does not, which later marks the variables inside
// the equation.
void Sweep(Matrix& R, int size, int p) {
    const double pivot = R(p, p);
    for (int j = 0; j < size; ++j)
        for (int k = 0; k < size; ++k)
            if (j != p && k != p) R(j, k) -= R(p, k) * R(j, p) / pivot;
    for (int k = 0; k < size; ++k)
        if (k != p) R(p, k) /= pivot;
    for (int k = 0; k < size; ++k)
        if (k != p) R(k, p) = -R(k, p) / pivot;
    R(p, p) = 1 / pivot;
}

std::string Report(int M, int N, const Matrix& X, const std::vector<std::string>& names, const std::vector<double>& b,
                   const std::vector<double>& Yhat, const std::vector<double>& e, const Fit& fit) {
    std::string t = std::string("Stepwise regression") + kCrLf + kCrLf + "1. Original X and Y values:" + kCrLf + " Case";
    for (int v = 1; v <= M; ++v) t += "       X" + std::to_string(v);
    const std::string dataRule = std::string(9 * M + 14, '-') + kCrLf;
    t += std::string("        Y") + kCrLf + dataRule;
    for (int c = 0; c < N; ++c) {
        t += PadFixed(std::to_string(c + 1), 5, false);
        for (int v = 0; v <= M; ++v) t += FormatNumFixed(X(c, v), 9, 4);
        t += kCrLf;
    }
    t += dataRule + " Mean";
    for (int v = 0; v <= M; ++v) t += FormatNumFixed(fit.m[v], 9, 4);
    const std::string rule = std::string(63, '-') + kCrLf;
    t += std::string(kCrLf) + kCrLf + "Regression output (Those independent variables with" + kCrLf +
         "slope = 0 are excluded from the regression equation." + kCrLf + kCrLf +
         "            Coefficient     Std Dev         T        P" + kCrLf + rule;
    // Divides by SB[j], so the loop below calls it only where that is nonzero and prints 36 blanks
    // otherwise. The one-tailed probability is doubled for a two-sided P.
    auto coefficient = [&](int j) {
        const double T = b[j] / fit.SB[j];
        return FormatNumFixed(fit.SB[j], 12, 5) + FormatNumFixed(T, 12, 5) +
               FormatNumFixed(2 * TProbOneTail(std::fabs(T), fit.df), 12, 5);
    };
    t += "Intercept  " + FormatNumFixed(b[M], 12, 5) + coefficient(M) + kCrLf;
    for (int j = 0; j < M; ++j)
        t += PadFixed(names.at(j), 11, true) + FormatNumFixed(b[j], 12, 5) +
             (fit.SB[j] != 0 ? coefficient(j) : std::string(36, ' ')) + kCrLf;
    t += rule + kCrLf + "Analysis of variance" + kCrLf +
         "     Model        DF          SS          MS         F       P" + kCrLf + rule;
    // With no variable in the equation there is no regression mean square.
    const double SSreg = fit.k > 0 ? fit.SSres / fit.df * fit.F * fit.k : 0;
    t += "Regression" + FormatNumFixed(fit.k, 10, 0) + FormatNumFixed(SSreg, 12, 4);
    if (fit.k > 0)
        t += FormatNumFixed(SSreg / fit.k, 12, 4) + FormatNumFixed(fit.F, 10, 4) +
             FormatNumFixed(FProb(fit.k, fit.df, fit.F), 8, 4);
    t += kCrLf;
    t += "Residual  " + FormatNumFixed(fit.df, 10, 0) + FormatNumFixed(fit.SSres, 12, 4) +
         FormatNumFixed(fit.SSres / fit.df, 12, 4) + kCrLf;
    t += "Total     " + FormatNumFixed(fit.df + fit.k, 10, 0) + FormatNumFixed(SSreg + fit.SSres, 12, 4) + kCrLf;
    t += rule + kCrLf + "multiple R:" + FormatNumFixed(std::sqrt(fit.R2), 11, 5) + kCrLf + "R-squared:" +
         FormatNumFixed(fit.R2, 11, 5) + kCrLf + kCrLf + "estimated values and residuals:" + kCrLf +
         std::string(31, '=') + kCrLf + "   Case    Expected    Residual" + kCrLf + std::string(31, '-') + kCrLf;
    for (int c = 0; c < N; ++c)
        t += PadFixed(std::to_string(c + 1), 7, false) + FormatNumFixed(Yhat[c], 12, 5) + FormatNumFixed(e[c], 12, 5) +
             kCrLf;
    return t + std::string(31, '-') + kCrLf + kCrLf;
}

}  // namespace

void StepwiseRegression(int M, int N, const Matrix& X, const std::vector<std::string>& names, double Pin,
                        double Pout, std::vector<double>& b, std::vector<double>& Yhat, std::vector<double>& e,
                        bool writeReport, std::string& report) {
    if (M < 1 || N < 3 || N < M + 1)
        Refuse(errnum::SubscriptOutOfRange, "StepwiseRegression",
               "Stepwise regression needs at least one predictor, at least 3 cases and more cases than predictors; "
               "the data hold " + std::to_string(N) + " cases and " + std::to_string(M) + " predictors.");
    if (static_cast<int>(X.rows()) < N || static_cast<int>(X.cols()) < M + 1 || static_cast<int>(names.size()) < M)
        RaiseError(errnum::SubscriptOutOfRange, "StepwiseRegression");
    // Both limits are fixed here with N - 2 degrees of freedom and do not follow fit.df as
    // variables enter.
    const double Fin = InverseCDF(Pin, 1, N - 2), Fout = InverseCDF(Pout, 1, N - 2);
    const int size = M + 1;
    Fit fit;
    fit.m.assign(size, 0);
    fit.s.assign(size, 0);
    fit.SB.assign(size, 0);
    for (int v = 0; v < size; ++v) {
        for (int c = 0; c < N; ++c) fit.m[v] += X(c, v);
        fit.m[v] /= N;
    }
    Matrix R(size, size);
    for (int v = 0; v < size; ++v)
        for (int w = 0; w <= v; ++w)
            for (int c = 0; c < N; ++c) R(v, w) += (X(c, w) - fit.m[w]) * (X(c, v) - fit.m[v]);
    // Has to precede the scaling below, which turns each diagonal element into 1.
    for (int v = 0; v < size; ++v) fit.s[v] = std::sqrt(R(v, v));
    // Both triangles are filled because Sweep reads whole rows and columns and leaves the matrix
    // unsymmetric.
    for (int v = 0; v < size; ++v)
        for (int w = 0; w <= v; ++w) R(w, v) = R(v, w) = DivideOrRaise(R(v, w), fit.s[w] * fit.s[v], "StepwiseRegression");
    const std::vector<double>& s = fit.s;
    fit.df = N - 1;
    double sy = s[M] / std::sqrt(N - 1.0);
    // Nothing in the equation: the residuals are the deviations from the mean.
    fit.SSres = s[M] * s[M];
    b.resize(std::max<std::size_t>(b.size(), size));
    std::vector<double> V(size);
    for (int pass = 1;; ++pass) {
        double Vmin = 1e35, Vmax = 0;
        int iOut = -1, iIn = -1;
        // Coefficients are rebuilt before the decision to stop, so on leaving the loop they match
        // the last sweep.
        for (int j = 0; j <= M; ++j) V[j] = b[j] = fit.SB[j] = 0;
        for (int j = 0; j < M; ++j) {
            // A predictor that those in the equation explain almost entirely has a diagonal near
            // 0; skipping it avoids dividing by that.
            if (R(j, j) < 1e-20) continue;
            // The share of the dependent variable's variation that j would add, or, when negative,
            // minus the share lost by removing it. In the first pass a correlation of 0.8 gives
            // 0.64.
            V[j] = R(j, M) * R(M, j) / R(j, j);
            if (V[j] >= 0) {
                if (V[j] > Vmax) Vmax = V[j], iIn = j;
            } else {
                // The matrix works in standardised units; the ratio of spreads brings the slope
                // back to the units of the data.
                b[j] = R(j, M) * s[M] / s[j];
                fit.SB[j] = std::sqrt(R(j, j)) * sy / s[j];
                if (std::fabs(V[j]) < Vmin) Vmin = std::fabs(V[j]), iOut = j;
            }
        }
        b[M] = fit.m[M];
        if (fit.df < N - 1) {
            for (int j = 0; j < M; ++j) b[M] -= b[j] * fit.m[j];
            V[M] = fit.SSres;
        }
        fit.SB[M] = sy;
        const double Fremove = DivideOrRaise(fit.df * Vmin, R(M, M), "StepwiseRegression");
        // The gain is compared with what would remain unexplained after entry. For N = 12 and a
        // first Vmax of 0.64 this is 10 * 0.64 / 0.36 = 17.8.
        const double Fenter = DivideOrRaise((fit.df - 1) * Vmax, R(M, M) - Vmax, "StepwiseRegression");
        int p;
        // Removal is tried first, so a variable made superfluous by later ones leaves before
        // another enters.
        if (iOut >= 0 && Fremove < Fout) {
            ++fit.df;
            p = iOut;
        } else if (iIn >= 0 && Fenter >= Fin) {
            --fit.df;
            p = iIn;
        } else {
            break;
        }
        if (pass >= kStepwiseMaxPasses) {
            host().message("Stepwise regression stopped after " + std::to_string(kStepwiseMaxPasses) +
                               " passes: variables keep entering and leaving the equation. Choose an exclusion P "
                               "larger than the inclusion P.",
                           MsgButtons::OK, MsgIcon::Exclamation, "Stepwise regression");
            // The sweep for p has not been done, so the change to df is taken back to agree with
            // the coefficients of this pass.
            fit.df += p == iOut ? -1 : 1;
            break;
        }
        Sweep(R, size, p);
        // R(M, M) is the unexplained share of the variation, so the residual sum, R2 and F all
        // derive from it.
        fit.SSres = R(M, M) * s[M] * s[M];
        sy = std::sqrt(DivideOrRaise(R(M, M), fit.df, "StepwiseRegression")) * s[M];
        fit.R2 = 1 - R(M, M);
        fit.k = N - fit.df - 1;
        fit.F = fit.k > 0 ? DivideOrRaise(fit.df * fit.R2, R(M, M), "StepwiseRegression") / fit.k : 0;
    }
    Yhat.resize(std::max<std::size_t>(Yhat.size(), N));
    e.resize(std::max<std::size_t>(e.size(), N));
    for (int c = 0; c < N; ++c) {
        Yhat[c] = b[M];
        for (int j = 0; j < M; ++j) Yhat[c] += b[j] * X(c, j);
        e[c] = X(c, M) - Yhat[c];
    }
    if (writeReport) report = Report(M, N, X, names, b, Yhat, e, fit);
}

}  // namespace korvi::numeric
