#pragma once
// The likelihood relative-rate test: two ingroup sequences against an
// outgroup on the tree of three lineages (0 Ingroup1, 1 Ingroup2, 2 Outgroup)
// that meet at one interior node. Each lineage has its own alpha and beta
// (products of rate and time): transitions and transversions under HKY85,
// synonymous and nonsynonymous changes under the codon model. Four models are
// fitted, one rate at a time: all six free, and Ingroup1 tied to Ingroup2 in
// alpha, beta or both; likelihood-ratio tests compare them.
//
// Everything one run needs lives in one RateTestState, built by the set-up
// routines and passed to the fits, so that two runs never share anything.
// Sequences hold upper-case letters with U in place of T; any other letter
// than A, C, G, U (gaps, ambiguity codes, T) is a missing site.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/BrentMinimize.h"
#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// The states of Ingroup1, Ingroup2 and Outgroup at one site (base codes
// A 0, C 1, G 2, U 3) or one codon (sense-codon index), and how often.
struct SitePattern {
    std::array<std::int16_t, 3> iState{};
    std::int32_t lCount = 0;
};

// Transition (ts) and transversion (tv) counts of the pairs 1-2, 1-3, 2-3.
struct PairCounts {
    std::array<double, 3> ts{};
    std::array<double, 3> tv{};
};

enum class RateModel { Nucleotide = 1, Codon = 2 };
enum class RateParam { Alpha = 1, Beta = 2 };
// The four models, in the order the test fits them.
enum class RateFit { Full, ConstrainBoth, ConstrainAlpha, ConstrainBeta };

struct RateTestState {
    // Sense codons of the current genetic code, UUU, UUC, UUA, UUG, UCU, ...
    // without the stops.
    int iNumSenseCodon = 0;
    std::vector<std::array<char, 3>> SenseCodon;
    std::vector<char> SenseCodonAA;

    std::vector<SitePattern> NucPattern;    // in order of first appearance
    std::vector<SitePattern> CodonPattern;  // in order of first appearance
    long lNumSite = 0;                       // counted (complete) sites

    std::array<double, 4> BaseFreq{};
    std::array<double, 4> BaseClassFreq{};   // purines for A and G, pyrimidines for C and U
    std::array<double, 4> BaseClassRatio{};  // (1 - class) / class
    std::vector<double> CodonFreq;

    // Slot 0 of a codon's neighbour list is the codon itself.
    std::vector<int> lNumNeighbour;
    std::vector<std::array<int, 10>> lNeighbour;
    // The ordered one-step pairs (from, to), the base `to` has where they
    // differ, and whether they code one amino acid.
    std::vector<int> lOneStepFrom, lOneStepTo, lOneStepBase;
    std::vector<char> bOneStepSyn;

    // The rates of the lineages, kept apart from the base frequencies: a
    // change to base b goes at rate x BaseFreq(b).
    std::array<double, 3> Alpha{};
    std::array<double, 3> Beta{};

    // Transition probabilities per lineage, interior node (row) to tip
    // (column): 4 x 4 under HKY85, n x n under the codon model.
    std::array<numeric::Matrix, 3> NucProbP;
    std::array<numeric::Matrix, 3> CodonProbP;
    // Their symmetric forms F^1/2 P F^-1/2 (F the codon frequencies), zero
    // outside the codons of frequency above 0: the likelihood reads the row
    // of an end state as one contiguous run.
    std::array<numeric::Matrix, 3> CodonSymP;

    double dblLnL = 0.0;  // log-likelihood of the model evaluated last
};

// ---- Set-up ------------------------------------------------------------------

// The sense codons of the current genetic code and the tables sized by them.
void InitCodonTables(RateTestState& s);
// Site and codon patterns, pooled base frequencies and the pair counts of
// the three aligned sequences. Codons are the alignment's positions 3k..3k+2;
// one with a missing site or a stop in any sequence is left out.
void GetSitePatterns(RateTestState& s, std::string_view inG1, std::string_view inG2, std::string_view outG,
                     PairCounts& counts);
void BuildOneStepTables(RateTestState& s);
// Starting rates from the Kimura two-parameter terms of the three pairs,
// split over the lineages; a saturated pair is taken at a capped distance.
void InitBranchRates(RateTestState& s, const PairCounts& counts);

// ---- Models --------------------------------------------------------------------

void HKYProbMatrix(RateTestState& s);
double NucLnL(RateTestState& s);

// The codon rate matrix of one lineage (rows sum to 0).
numeric::Matrix CodonRateMatrix(const RateTestState& s, int lineage);
// exp of the lineage's rate matrix, from the eigen-decomposition of its
// symmetrised form (the model is reversible with respect to CodonFreq).
void CodonProbMatrix(RateTestState& s, int lineage);
double CodonLnL(RateTestState& s);

// Sets the lineage's rate (and Ingroup1's with it, when tied and the lineage
// is Ingroup2), brings the probabilities up to date and returns the
// log-likelihood, which also goes to dblLnL.
double EvaluateRate(RateTestState& s, RateModel model, RateParam param, bool tied, int lineage, double x);

// ---- The one-dimensional search ------------------------------------------------

using numeric::BrentMinimize;
// Three rates xa <= xb <= xc with their log-likelihoods; lb is the highest
// unless the walk stopped at its guard near 0 or at its step limit.
struct RateBracket {
    double xa, xb, xc, la, lb, lc;
};
// The walk in steps of 0.1 from the rate r (whose log-likelihood is given,
// not recomputed) that brackets a maximum of lnLAt.
RateBracket WalkToBracket(double r, double lnLAtR, const std::function<double(double)>& lnLAt);
// The walk that brackets a maximum of the lineage's rate,
// then BrentMinimize over the bracket; the rate ends at the optimum.
void SearchRate(RateTestState& s, RateModel model, RateParam param, bool tied, int lineage);

// ---- Fits and the report ------------------------------------------------------

// One model fitted by cycles of rate searches until a cycle gains less than
// 0.00001 or maxCycle cycles have run. The codon fits show their cycles on
// `progress`; both poll it for Stop.
void FitRates(RateTestState& s, RateModel model, RateFit fit, int maxCycle, ProgressSink& progress);

// The whole test on three aligned sequences, as its report. Raises an error
// (and builds no report) when no site, or with the codon analysis no whole
// sense codon, is shared, or when codonToo and the length is no multiple of 3.
std::string RelativeRateTestML(const std::string& sInG1Name, std::string_view InG1Seq, const std::string& sInG2Name,
                               std::string_view InG2Seq, const std::string& sOutGName, std::string_view OutGSeq,
                               ProgressSink& progress, bool bCodonToo);

// A likelihood-ratio statistic and its P. A nested model that ends above the
// model it is nested in has not converged: its statistic is taken as 0
// (P = 1), notConverged is set, and the report says so below the tests.
struct RatioTest {
    double x, p;
};
RatioTest LikelihoodRatio(double larger, double nested, int df, bool& notConverged);

// The pattern tables of the report, and one row of numbers of a model table.
std::string SitePatternTables(const RateTestState& s, bool bCodonToo);
std::string ModelRowText(const RateTestState& s);

}  // namespace korvi::phylo
