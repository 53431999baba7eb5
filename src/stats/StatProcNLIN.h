#pragma once
// Least-squares fit of a logistic growth curve by a downhill simplex, with
// an optional count for every point:
//   code 5: y = P1 / (1 + exp(-P2 (x - P3)))
//   code 6: y = P1 / (P2 + exp(-P3 (x - P4)))

#include <string>
#include <vector>

namespace korvi::stats {

inline constexpr unsigned char kLogistic3 = 5;
inline constexpr unsigned char kLogistic4 = 6;

// The residual sum of squares of the 1-based parameters params[1..NP] over
// the n points (each squared residual times its frequency with
// useFrequency). An exp overflow raises error 6, a zero denominator of code
// 6 the division error.
double NLINModelRSS(const std::vector<double>& x, const std::vector<double>& y, int n, bool useFrequency,
                    unsigned char modelCode, const std::vector<double>& params, const std::vector<int>& frequency);

// The simplex minimiser. simplex[v] (v = 1..NP+1) holds 1-based parameter
// vectors and rss[v] their RSS. It stops when the spread of the vertices' RSS
// falls below the tolerance relative to their size (or below the tolerance
// itself near 0), or after iterationLimit iterations.
void NLINSimplex(const std::vector<double>& x, const std::vector<double>& y, bool useFrequency, int n,
                 std::vector<std::vector<double>>& simplex, unsigned char modelCode, std::vector<double>& rss, int NP,
                 double tolerance, int& iterations, std::vector<double>& best, double& bestRSS, double reflection,
                 double contraction, double expansion, int iterationLimit, const std::vector<int>& frequency);

// Fits the model from the start values in params[0..NP-1] (fitted values
// come back there) and writes the RSS. The starting simplex moves each
// parameter in turn to half its value, or to 0.00025 when it is 0, so that
// every parameter can move. Returns true.
bool NLINFreq(const std::vector<double>& x, const std::vector<double>& y, bool useFrequency, int n, int NP,
              std::vector<double>& params, unsigned char modelCode, double& RSS, const std::vector<int>& frequency);

// The statistics window's report of a fit: the equation, RSS, lnL and AICu.
// Where lnL or AICu is not defined (RSS of 0, too few points) the line says
// so instead of a number.
std::string NLINReport(const std::string& yName, const std::string& xName, const std::vector<double>& params,
                       unsigned char modelCode, double RSS, int n);

}  // namespace korvi::stats
