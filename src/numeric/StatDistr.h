#pragma once
// Statistical distributions and the tests built on them: log-gamma, the
// incomplete gamma and beta ratios, chi-square, F, t, normal, binomial and
// negative binomial probabilities; fits of the Poisson, binomial and negative
// binomial distributions to frequency tables of substitutions over sites with
// their goodness-of-fit reports; the proportion of invariant sites by Brent's
// search; contingency tests, the Mann-Whitney U distribution and critical
// values of t.
//
// The special functions are evaluated by Boost.Math and the C++ library,
// which are exact to double precision where the classical series stop at
// 1e-7; the argument checks and messages are the program's own. A bad
// argument raises error 1 (through PropagateError) from the routine's name
// and never returns a made-up value.

#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::numeric {

// ---- Distribution functions -------------------------------------------------

// ln Gamma(alpha) for 0 < alpha <= 1E8; outside that "Alpha <= 0 or > 1E8.".
double LnGamma(double alpha);

// The regularised lower incomplete gamma P(p, y) for p > 0 and y > 0.
double IncGammaRatio(double p, double y);

// P(chi-square(df) <= x); df >= 1 and x >= 0, else "Input values invalid.".
// Callers form the P value as 1 - ChiSqd(df, x).
double ChiSqd(int df, double x);

// The standard normal tail beyond |z| (oneTailed) or twice it; 0 beyond 12.
double NormalTailProb(double z, bool oneTailed);

// P(X <= k) for X binomial(n, p): 0 for k < 0, 1 for k >= n.
double BinomialCDF(int n, int k, double p);

// The regularised incomplete beta I_x(p, q), 0 <= x <= 1.
double IncBetaRatio(double p, double q, double x);

// P(F(df1, df2) > F); 1 below F = 1e-7, 0 when df2 / (df2 + df1 F) < 1e-7.
double FProb(int df1, int df2, double F);

// P(T(df) > |t|); 0.5 for |t| < 1e-7, 0 when df / (df + t^2) < 1e-7.
double TProbOneTail(double t, int df);

// P(X = x) of the negative binomial with mean m and shape k (> 0).
double NegBinProb(double m, double k, int x);

// ---- Fits of substitutions over sites ---------------------------------------
// f holds the observed counts of classes 0..nClasses-1 (class x: sites with x
// substitutions); the table routines pool its upper tail in place into class
// nPooled - 1 and fill expected[0..nPooled-1] (resized as needed).

void PoissonExpectedFreq(std::vector<int>& f, int nClasses, double& mean, std::vector<double>& expected,
                         int& nPooled, double& variance);

// variance may be null: the mean then comes from the plain weighted mean.
void BinomialExpectedFreq(std::vector<int>& f, int nClasses, double& mean, double& p, std::vector<double>& expected,
                          int& nPooled, double* variance = nullptr);

// Status 0 when fitted; 1 (k, expected and nPooled untouched) when the
// variance (divisor N) does not exceed the mean: the shape then has no
// finite estimate.
int NegBinExpectedFreq(std::vector<int>& f, int& nClasses, double& k, double& mean, std::vector<double>& expected,
                       int& nPooled);

// The maximum-likelihood shape k of the negative binomial from a frequency
// table with mean m, variance v > m and n sites. When the likelihood equation
// has no root (or the narrowing does not converge) the user is told and the
// result is 0.
double NegBink(double m, double v, int n, const std::vector<int>& f, int nClasses);

// The maximum-likelihood shape k from per-site counts x[0..n-1], the mean held
// at the sample mean; m^2 / v when the variance does not exceed the mean.
double NegBinKML(const std::vector<double>& x, int n);

// ---- Goodness-of-fit reports ------------------------------------------------
// positions[0..eventCount-1] (sorted in place) are the 0-based sites of the
// events; windows are single sites (windowSize 1) or blocks of windowSize
// sites. The report text is replaced.

void FitBinomial(std::vector<int>& positions, int eventCount, int siteCount, int windowSize, std::string& report);
void FitPoisson(std::vector<int>& positions, int eventCount, int siteCount, int windowSize, std::string& report);
void FitNegBinomial(std::vector<int>& positions, int eventCount, int siteCount, int windowSize, std::string& report);

// ---- Proportion of invariant sites ------------------------------------------

enum class Poisson0NegBin1KORVIDecide2 : short { Poisson = 0, NegBin = 1, Decide = 2 };

// phi = sqrt(X^2 / N) of the fitted distribution; N receives the table total.
double PinvFitPoisson(const std::vector<int>& f, int nClasses, double& N);
// flag is set when the variance does not exceed the mean (Poisson used).
double PinvFitNegBin(const std::vector<int>& f, int nClasses, double& N, bool& flag);
// flag is set whenever the Poisson is used.
double PinvFitDecide(const std::vector<int>& f, int nClasses, double& N, bool& flag);

// Brent's search over the number of invariant sites u in [min(ax, cx),
// max(ax, cx)] from bx; class 0 of f holds f0 - u of the last evaluation
// afterwards. True on convergence within 100 iterations.
bool EstimatePinvBrent(double ax, double bx, double cx, double tol, double& xmin, std::vector<int>& f, int nClasses,
                       double& N, double& fmin, Poisson0NegBin1KORVIDecide2 model, std::string& OutStr);

// Pinv = xmin / (xmin + N) on success; OutStr receives the search report.
bool PinvByIteration(std::vector<int>& f, int& nClasses, double& Pinv, double Precision,
                     Poisson0NegBin1KORVIDecide2 model, std::string& OutStr);

// ---- Contingency tests, Mann-Whitney, critical values of t ------------------

struct ContingencyResult {
    double association = 0;  // phi, the scaled contingency coefficient, or Cramer's V
    double chiSquare = 0;
    double g = 0;
    double pChiSquare = 0;
    double pG = 0;
    Matrix expected;
    std::vector<double> rowTotals;
    std::vector<double> colTotals;
    double total = 0;
};

void ContingencyTest(const Matrix& observed, int rows, int cols, ContingencyResult& result);
void ContingencyTestYates(const Matrix& observed, int rows, int cols, ContingencyResult& result);

// F[u + 1] = the number of arrangements with U = u (u = 0..m n), or with
// `cumulative` P(U <= u); F[0] = 0. m and n must be at least 1.
void MannWhitneyUDistribution(int m, int n, std::vector<double>& F, bool cumulative);

// Two-tailed critical values of t at 5 %, 1 % and 0.1 % from fitted
// polynomials in df (constants above 1000).
double TCrit05(int df);
double TCrit01(int df);
double TCrit001(int df);

}  // namespace korvi::numeric
