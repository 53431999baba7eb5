// The model's report on the worked examples of the default model (states B,
// G, N; symbols A, B, C; the observed sequence ACBAC).

#include <gtest/gtest.h>

#include "analysis/motifs/hmm/HMMReport.h"
#include "sequence/SequenceTestSupport.h"
#include "support/RunErrorChecks.h"

namespace korvi::motifs {
namespace {

using sequence::testing::Has;
using sequence::testing::RecordingProgress;

// Runs the whole report on a small model and checks its text, from headings and number formats
// down to line ends, along with the probability it closes with. Decode wraps each run, and
// Probability picks the closing number out of the text. The tests switch options one at a time,
// then go to the edges: underflow, a model with one state, and input that is refused. Zeros in the
// matrices, such as B never emitting A, make the logarithmic road meet impossible steps.
HMMModel DefaultModel() {
    HMMModel m;
    m.lNumState = m.lNumSymbol = 3;
    m.sStateCode = {"B", "G", "N"};
    m.sSymbolCode = {"A", "B", "C"};
    m.dblTransProb = Matrix{{0.8, 0, 0.2}, {0.5, 0.2, 0.3}, {0.6, 0.2, 0.2}};
    m.dblEmitProb = Matrix{{0, 0.1, 0.9}, {0.7, 0.2, 0.1}, {0.3, 0.4, 0.3}};
    return m;
}

// The number that ends the report.
double Probability(const std::string& report) {
    // Searches from the end and is case-sensitive, so the line with the natural logarithm is not
    // taken. -1 stands for a missing line, as no probability is negative.
    const std::size_t at = report.rfind("Probability = ");
    return at == std::string::npos ? -1 : std::stod(report.substr(at + 14));
}

// Defaults give the equilibrium start, both algorithms, logarithms and matrices; a test changes
// only the options it is about.
HMMRunOutcome Decode(const std::string& observed, HMMRunOptions options = {}, const HMMModel& model = DefaultModel()) {
    RecordingProgress progress;
    return RunHMMReport(model, observed, options, progress);
}

TEST(HMMReport, DefaultRunWithTheEquilibriumStartAndLogarithms) {
    const HMMRunOutcome out = Decode("ACBAC");
    ASSERT_TRUE(out.done) << out.refusal;
    const std::string& r = out.report;
    // rfind with position 0 can only match at the start, so this is a prefix test.
    EXPECT_EQ(r.rfind("Hidden Markov model: Constructing the most probable path of hidden states with the Viterbi "
                      "algorithm\r\n\r\nInput to the Viterbi algorithm:\r\n\r\nThe input transition probability "
                      "matrix:\r\n          B        G        N\r\nB   0.80000  0.00000  0.20000\r\n",
                      0),
              0u)
        << r.substr(0, 400);
    // The equilibrium is 29/39, 2/39 and 8/39. For G, transitions give 0.2 * 2/39 + 0.2 * 8/39 =
    // 2/39 again.
    EXPECT_TRUE(Has(r, "where P(l) is the equilibrium frequeny:\r\nState        Pi\r\nB    0.74358974\r\n"
                       "G    0.05128205\r\nN    0.20512821\r\n" + std::string(21, ' ') + "\r\n\r\nOutput from"));
    EXPECT_TRUE(Has(r, "The Viterbi matrix:\r\n"));
    EXPECT_TRUE(Has(r, "The backtrack matrix:\r\n"));
    EXPECT_TRUE(Has(r, "(HidState):\r\nInputSeq ACBAC\r\nHidState NBNGB\r\n\r\nHidden Markov model: Estimating"));
    // The input matrices are printed once: with Viterbi run first, the Forward part does not
    // repeat them.
    EXPECT_FALSE(Has(r, "Input to the Forward algorithm"));
    // Each factor is one over its column's sum. The first symbol A gives 0.7 * 0.05128 + 0.3 *
    // 0.20513 = 0.09744, hence 10.263. One over the product of all five is the probability.
    EXPECT_TRUE(Has(r, "The scale factors used to rescale each column to 1:\r\n    10.263     1.673     6.096     "
                       "7.368     1.704\r\n\r\nNatural logarithm of the probability =-7.18030"));
    EXPECT_NEAR(Probability(r), 7.6144E-04, 5e-9);
    EXPECT_TRUE(r.ends_with("=-7.18030510730124\r\nProbability = 0.000761435487179488")) << r.substr(r.size() - 60);
}

TEST(HMMReport, ChoicesShapeTheReport) {
    HMMRunOptions emission;
    emission.equilibriumStart = false;
    const std::string e = Decode("ACBAC", emission).report;
    EXPECT_TRUE(Has(e, "First of column of V initialized by V_l(1) = e_k(X1)/NumState.\r\n\r\nOutput"));
    // The start alone changes the first state. Up to the step into B, a uniform start gives G
    // 0.7/3 * 0.5 = 0.117 against N 0.3/3 * 0.6 = 0.06; the equilibrium start gives N 0.037
    // against G 0.018.
    EXPECT_TRUE(Has(e, "HidState GBNGB\r\n"));
    // The first column now sums to (0 + 0.7 + 0.3) / 3, so its factor is 3.
    EXPECT_TRUE(Has(e, "     3.000     1.730     6.078     7.328     1.704\r\n"));
    EXPECT_NEAR(Probability(e), 2.5392E-03, 5e-8);

    HMMRunOptions forwardOnly;
    forwardOnly.viterbi = false;
    forwardOnly.outMatrix = false;
    const std::string f = Decode("ACBAC", forwardOnly).report;
    EXPECT_EQ(f.find("Hidden Markov model: Estimating"), 0u);
    EXPECT_TRUE(Has(f, "Input to the Forward algorithm:\r\n\r\nThe input transition probability matrix:"));
    EXPECT_TRUE(Has(f, "Output from the Forward algorithm:\r\n\r\nProbability = 0.000761435"));
    // Without the matrices the logarithm is left out too, though the run still uses logarithms by
    // default.
    EXPECT_FALSE(Has(f, "Natural logarithm"));

    HMMRunOptions plain;
    plain.useLog = false;
    const std::string p = Decode("ACBAC", plain).report;
    EXPECT_TRUE(Has(p, "HidState NBNGB"));
    EXPECT_TRUE(Has(p, "The Forward matrix:\r\n"));
    EXPECT_FALSE(Has(p, "scale factors"));
    EXPECT_NEAR(Probability(p), 7.6144E-04, 5e-9);

    HMMRunOptions neither;
    neither.viterbi = neither.forward = false;
    const HMMRunOutcome none = Decode("ACBAC", neither);
    // Nothing to compute counts as a finished run with an empty report, not as a refusal.
    EXPECT_TRUE(none.done);
    EXPECT_EQ(none.report, "");
}

TEST(HMMReport, PlainForwardUnderflowPrintsZero) {
    HMMRunOptions plain;
    plain.useLog = false;
    plain.outMatrix = false;
    plain.viterbi = false;
    // No state emits B with more than 0.4.
    const std::string observed(5000, 'B');
    // The probability is at most 0.4 to the power 5000, about 1e-1990, far below the range of a
    // double.
    const std::string underflow = Decode(observed, plain).report;
    EXPECT_TRUE(underflow.ends_with("\r\nProbability = 0")) << underflow.substr(underflow.size() - 100);
    plain.useLog = true;
    plain.outMatrix = true;
    const std::string logged = Decode(observed, plain).report;
    EXPECT_TRUE(logged.ends_with("\r\nProbability = 0"));
    // The closing probability is still 0 with logarithms, but the logarithm itself stays finite
    // and keeps the result.
    EXPECT_TRUE(Has(logged, "Natural logarithm of the probability =-8664.38")) << logged.substr(logged.size() - 100);
}

TEST(HMMReport, OneStateAndOneSymbol) {
    HMMModel one;
    one.lNumState = one.lNumSymbol = 1;
    one.sStateCode = {"S"};
    one.sSymbolCode = {"x"};
    one.dblTransProb = Matrix{{1}};
    one.dblEmitProb = Matrix{{1}};
    const HMMRunOutcome out = Decode("xxxx", {}, one);
    ASSERT_TRUE(out.done) << out.refusal;
    // The line under the table has 7 blanks per state: 7 here, 21 for the three states above.
    EXPECT_TRUE(Has(out.report, "State        Pi\r\nS    1.00000000\r\n       \r\n"));
    EXPECT_TRUE(Has(out.report, "HidState SSSS\r\n"));
    EXPECT_EQ(Probability(out.report), 1);
}

TEST(HMMReport, RefusesWhatItCannotDecode) {
    struct Case {
        const char* observed;
        const char* says;
    };
    // Positions count from 1, codes are case-sensitive, and a blank inside the sequence is refused
    // rather than dropped.
    for (const Case& c : std::vector<Case>{{"ACBxC", "holds \"x\" at position 4, which is not one of the symbol codes ABC"},
                                           {"aCBAC", "holds \"a\" at position 1"},
                                           {"AC BAC", "holds a blank at position 3"}}) {
        const HMMRunOutcome out = Decode(c.observed);
        EXPECT_FALSE(out.done) << c.observed;
        EXPECT_TRUE(Has(out.refusal, c.says)) << out.refusal;
    }
    HMMModel stuck = DefaultModel();
    // With the identity matrix no state is ever left, so every distribution is stationary and none
    // can be singled out.
    stuck.dblTransProb = Matrix{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    const HMMRunOutcome out = Decode("ACBAC", {}, stuck);
    EXPECT_FALSE(out.done);
    EXPECT_TRUE(Has(out.refusal, "no stationary distribution")) << out.refusal;
    HMMRunOptions emission;
    emission.equilibriumStart = false;
    // The same matrix can be decoded from the uniform start, which needs no equilibrium.
    EXPECT_TRUE(Decode("ACBAC", emission, stuck).done);
}

}  // namespace
}  // namespace korvi::motifs
