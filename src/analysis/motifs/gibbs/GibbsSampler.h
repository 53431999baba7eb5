#pragma once
// The Gibbs motif site sampler: one ungapped site of width W per sequence,
// aligned so that the site profile stands out from the background. Random
// initiations (or one from an initial motif), each refined by leave-one-out
// site updates and phase shifts; then the weight matrix of the best
// alignment, the score of every sequence's site and, on request, every start
// of every sequence that scores above a cut-off (the motif sampler).
//
// The steps are public so that each can be checked on its own; a run is
// RunGibbsSampler, and GibbsSiteSampler adds the report (GibbsReport.h).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/motifs/gibbs/GibbsResult.h"

namespace korvi {
class ProgressSink;
class Random;
}  // namespace korvi

namespace korvi::motifs {

inline constexpr char kGibbsNucCode[] = "ACGU";
inline constexpr char kGibbsAACode[] = "ARNDCQEGHILKMFPSTWYV";

// The choices of the options window.
struct GibbsOptions {
    std::int32_t lMotifWidth = 7;
    std::int32_t lMaxGlobalIter = 100;
    std::int32_t lMaxLocalIter = 100;
    bool bUseAlpha = false;
    double PseudoCountAlpha = 0.0001;
    std::string sCode = kGibbsNucCode;
    bool bMotifSampler = false;
    // 0 "10", 1 "15", 2 "20", 3 mean PWMS, 4 and 5 the 99% and 95% lower
    // limits of the mean (0 when negative); any other code: 0.
    std::int32_t bCutOff0Mean1Lm992Lm953 = 0;
    std::int32_t lMinSeqLen = 7;
    std::string sInitialMotif;
    // The generator's seed; a run without one draws it from Random::global().
    std::optional<std::uint64_t> seed;
};

// Letters are read upper case; a character outside the alphabet counts as
// the first letter of the sorted alphabet.
GibbsCoding GibbsCodeSeqs(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const std::string& sCode);
// The initial motif through the same table: upper case, and for nucleotides
// T read as U (the buffer holds U).
std::string GibbsCodeMotif(const GibbsCoding& coding, const std::string& motif);

// Pseudocounts b(j) and their sum B: alpha x T(j) with alpha, else the
// overall letter frequencies (B = 1). An alpha of 0 or less raises error 5.
struct GibbsPrior {
    std::vector<double> b;
    double B = 0;
};
GibbsPrior GibbsPseudocounts(const GibbsCoding& coding, bool bUseAlpha, double alpha);

// A random start of 0 .. m, each equally likely.
std::int64_t GibbsRandomStart(Random& random, std::int64_t m);
// A phase shift of h letters (either sign); a start that would leave 0 .. m
// goes to 0.
std::int64_t GibbsShiftStart(std::int64_t x, int h, std::int64_t m);
// The start of each sequence from the initial motif's best ungapped
// placement (most identical letters, the highest offset among equals; 0 when
// no letter matches), or -1 where that placement sticks out of the sequence.
std::vector<std::int64_t> GibbsMotifStarts(const GibbsCoding& coding, const std::string& motif, std::int32_t W);

// c and g of the starts x, from scratch.
void GibbsCountSites(const GibbsCoding& coding, std::int32_t W, GibbsSites& sites);

// q(i, j) = (c + b) / (n + B) and p(j) = (g + b) / (G + B).
void GibbsSiteFreq(const numeric::Matrix& c, const std::vector<double>& g, const GibbsPrior& prior, double n,
                   numeric::Matrix& q, std::vector<double>& p);

// Sequence k's site taken out, every start scored against the others'
// profile, and the site put back at the best start (the leftmost of equals).
void GibbsUpdateSite(const GibbsCoding& coding, const GibbsPrior& prior, std::int32_t W, std::int32_t k,
                     GibbsSites& sites);

// F = sum of c(i, j) (ln q(i, j) - ln p(j)); a letter that never occurs
// adds nothing.
double GibbsScoreF(const numeric::Matrix& c, const numeric::Matrix& q, const std::vector<double>& p);

// log2(q / p); 0 for a letter absent from every sequence.
numeric::Matrix GibbsWeights(const numeric::Matrix& q, const std::vector<double>& p);

// The PWMS of the W letters from `start`.
double GibbsSiteScore(const numeric::Matrix& w, const std::string& coded, std::int64_t start);

// The cut-off of the motif sampler for a cut-off code.
double GibbsCutoff(std::int32_t code, double mean, double sd, std::int32_t N);

// Every start of every sequence whose PWMS is above the cut-off, ascending.
std::vector<MotifSiteList> MotifSamplerScan(const numeric::Matrix& w, const GibbsCoding& coding, double cutoff,
                                            std::int32_t W, std::int64_t& maxSites);

// Why the sampler cannot run on these sequences with these options, or "":
// fewer than two sequences, a width below 2 or above the shortest sequence,
// no initiation, alpha of 0 or less, an unusable initial motif.
std::string GibbsRunProblem(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const GibbsOptions& options);

// Why the typed initial motif (blanks around it removed) cannot be used, or
// "": its length differs from the width, or it holds a letter outside the
// alphabet (T counts as U for nucleotides).
std::string InitialMotifProblem(const std::string& motif, std::int32_t lMotifWidth, const std::string& sCode);

// The whole run. Raises error 5 with GibbsRunProblem's text on bad input;
// Stop on the Host's progress ends it with the cancel error.
GibbsResult RunGibbsSampler(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const GibbsOptions& options,
                            ProgressSink& progress);

// The run and its report in sOut; true when the report is there.
bool GibbsSiteSampler(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq, const GibbsOptions& options, std::string& sOut, ProgressSink& progress);

// The command's filters, in input order. Nucleotide data keep the sequences
// made of A, C, G and U only; amino-acid data drop those holding B, X or Z.
void KeepResolvedForGibbs(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, bool bIsAA);
// Drops the sequences shorter than lMinSeqLen.
void KeepLongForGibbs(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t lMinSeqLen);

}  // namespace korvi::motifs
