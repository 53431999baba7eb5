/*
 * Computes the entropy in bits that one site shows when its characters are drawn independently
 * from given frequencies. The nucleotide routine walks through all base counts that add up to n
 * and weights each entropy by its multinomial probability, using two tables built once per call.
 * The amino-acid routine draws a whole random alignment, passes it through the site counting and
 * entropy routines, and averages over its columns.
 */
#include "sequence/ExpectedEntropy.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "numeric/Matrix.h"
#include "sequence/AAAlphabet.h"
#include "sequence/SiteFreq.h"
#include "stats/StatDescriptive.h"

namespace korvi::sequence {

namespace {

// x log2 x for x = 0..n (0 for x = 0).
std::vector<double> XLog2XTable(std::int32_t n) {
    std::vector<double> table(static_cast<std::size_t>(n) + 1, 0.0);
    for (std::int32_t x = 1; x <= n; ++x) table[x] = x * std::log2(static_cast<double>(x));
    return table;
}

// ln x! for x = 0..n, so that each composition's multinomial coefficient
// costs four look-ups instead of four log-gamma calls.
std::vector<double> LogFactorialTable(std::int32_t n) {
    std::vector<double> table(static_cast<std::size_t>(n) + 1, 0.0);
    for (std::int32_t x = 2; x <= n; ++x) table[x] = std::lgamma(x + 1.0);
    return table;
}

// k ln p, with 0 for k = 0 (p^0 = 1 even for p = 0) and minus infinity for
// a positive k with p = 0.
double CountLogProb(std::int32_t k, double logP) { return k == 0 ? 0.0 : k * logP; }

}  // namespace

void ExpectedSiteEntropy(std::int32_t n, const std::array<double, 4>& freq, double& result) {
    if (n < 0) RaiseError(errnum::InvalidCall, "ExpectedSiteEntropy");
    std::array<double, 4> logP;
    for (int k = 0; k < 4; ++k) {
        if (freq[k] < 0) RaiseError(errnum::InvalidCall, "ExpectedSiteEntropy");
        // A zero frequency gives minus infinity here; CountLogProb keeps it from meeting a zero
        // count, where the product would be NaN and spoil the sum.
        logP[k] = std::log(freq[k]);
    }
    const auto xlx = XLog2XTable(n);
    const auto lf = LogFactorialTable(n);
    const double nLog2n = xlx[n];
    double sum = 0.0;
    for (std::int32_t a = 0; a <= n; ++a)
        for (std::int32_t b = 0; a + b <= n; ++b)
            for (std::int32_t c = 0; a + b + c <= n; ++c) {
                const std::int32_t d = n - a - b - c;
                // This also keeps n = 0 from the division by n below: its one composition is
                // skipped and the result is 0.
                if (a == n || b == n || c == n || d == n) continue;  // one state only: entropy 0
                const double logProb = lf[n] - lf[a] - lf[b] - lf[c] - lf[d] + CountLogProb(a, logP[0]) +
                                       CountLogProb(b, logP[1]) + CountLogProb(c, logP[2]) +
                                       CountLogProb(d, logP[3]);
                // With n = 2 and equal frequencies, counts 1, 1, 0, 0 have probability 2/16 and
                // entropy (2 - 0)/2 = 1 bit; the six such pairs sum to 0.75.
                sum += std::exp(logProb) * (nLog2n - xlx[a] - xlx[b] - xlx[c] - xlx[d]) / n;
            }
    result = sum;
}

void SimulateAAEntropy(const std::array<double, 20>& freq, std::int32_t n, std::int32_t m, double& mean,
                       double& sd, ProgressSink& progress) {
    if (n < 1 || m < 1) RaiseError(errnum::InvalidCall, "SimulateAAEntropy");
    std::array<float, 19> bound;
    double cumulative = 0.0;
    for (int k = 0; k < 19; ++k) bound[k] = static_cast<float>(cumulative += freq[k]);
    Random& random = Random::global();
    std::vector<std::string> sequences(static_cast<std::size_t>(n), std::string(static_cast<std::size_t>(m), 'V'));
    for (std::string& s : sequences)
        for (char& residue : s) {
            // Narrowing to float can round a draw just below 1 up to 1.0, which a last bound of
            // 1.0 would not exceed, giving V even at frequency 0; the cap prevents that.
            const float r = std::min(static_cast<float>(random.uniform()), std::nextafter(1.0f, 0.0f));
            // The strict comparison passes over a residue of frequency 0, whose bound equals the
            // one before it.
            for (int k = 0; k < 19; ++k)
                if (bound[k] > r) {
                    residue = kAAIndexOrder[k];
                    break;
                }
        }
    numeric::Matrix counts;
    CountAAPerSite(sequences, n, m, counts);
    std::vector<double> entropies;
    std::vector<std::int32_t> sites;
    SiteEntropyAA(counts, m, 1, 1, entropies, sites, progress);
    stats::MeanStdDev(entropies, m, mean, sd);
}

}  // namespace korvi::sequence
