#pragma once
// Substitutions over sites: where two sequences of a pair (or the two ends of
// a branch of a reconstruction) differ, tallied into class tables and fitted
// by a Poisson, binomial or negative binomial distribution, and the
// proportion of invariant sites estimated from those tables.
//
// A pair is named by a label "i..j" of two 1-based sequence numbers (the
// global pair list, or the branches of a reconstruction). A substitution list
// holds one position per substitution and pair, so a site that differs on
// several branches is listed once per branch.

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "numeric/StatDistr.h"

namespace korvi::phylo {

// The distribution fitted (the index of the distribution option).
enum class DistrType : short { Poisson = 0, Binomial = 1, NegBinomial = 2 };

// The 0-based sequence indices of pair labels "i..j". A label without two
// numbers, or naming a sequence outside 1..lNumSeq, raises error 9 with the
// label in its text.
struct SeqPair {
    std::int32_t a = 0;
    std::int32_t b = 0;
};
std::vector<SeqPair> PairsOfLabels(const std::vector<std::string>& pairLabels, std::int32_t lNumSeq);

// ---- counting ----------------------------------------------------------------

// 0-based sites 0..lSeqLen-1 where the two sequences of each pair differ in
// any character (gaps and ambiguity codes against a base included).
std::vector<std::int32_t> GetNucSubstSites(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq,
                                           std::int32_t lSeqLen, const std::vector<std::string>& pairLabels);

// As GetNucSubstSites, counting only sites where both residues are among the
// 20 standard amino acids and differ.
std::vector<std::int32_t> GetAASubstSites(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen,
                                          const std::vector<std::string>& pairLabels);

// Codon changes by the codon position that changed, split into synonymous
// and nonsynonymous changes under the current genetic code. Entries are
// 1-based codon numbers; index 0, 1, 2 of each array is codon position 1, 2, 3.
// Codons holding "-", "?" or "N", identical codons and codons translating to
// a stop are skipped.
struct CodonSubstSites {
    std::array<std::vector<std::int32_t>, 3> syn;
    std::array<std::vector<std::int32_t>, 3> nonsyn;
};
CodonSubstSites GetCodonSubstSites(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen,
                                   const std::vector<std::string>& pairLabels);

// The number of listed substitutions at each of the sites 0..lSeqLen-1.
std::vector<std::int32_t> SubstCountsPerSite(const std::vector<std::int32_t>& sites, std::int32_t lSeqLen);

// Transitions (A-G, C-U) and transversions per site along the pairs; other
// differences (gaps, ambiguity codes, T) count as neither. Both vectors are
// lSeqLen long.
void CountSiteTsTvAlongPairs(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             const std::vector<std::string>& pairLabels, std::vector<std::int32_t>& lNs,
                             std::vector<std::int32_t>& lNv);

// The class table of per-site counts SiteDiff[0..NumSiteDiff-1]: entry k is
// the number of sites with exactly k substitutions, sized to the largest
// count plus 1. A negative count raises error 9.
std::vector<std::int32_t> SubstClassTable(const std::vector<std::int32_t>& SiteDiff, std::int32_t NumSiteDiff);

// ---- the fits and their report -----------------------------------------------

// The progress captions of a run ("Collecting substitution data......").
using DistrInfo = std::function<void(const std::string&)>;

struct DistrRunOptions {
    DistrType type = DistrType::Poisson;
    std::int32_t winSize = 1;   // sites, or codons for codon data
    std::string sSeqFile;       // named in the report's head
    std::string date;           // the long date of the report's head
    std::vector<std::string> pairLabels;
};

// The report's head: what is fitted to which data, the input file, the date
// and an empty line.
std::string FitReportHeader(bool bIsAA, DistrType type, const std::string& sSeqFile, const std::string& date);

// One fit's text (the goodness-of-fit table and parameters) for the listed
// positions over siteCount sites; a list without substitutions gives a line
// saying so instead of a fit.
std::string FitSubstitutions(std::vector<std::int32_t> positions, std::int32_t siteCount, std::int32_t winSize,
                             DistrType type);

std::string NucBased(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                     const DistrRunOptions& options, const DistrInfo& info = {});
std::string AABased(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen, const DistrRunOptions& options,
                    const DistrInfo& info = {});
std::string CodBased(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen, bool bNonsynOnly,
                     const DistrRunOptions& options, const DistrInfo& info = {});

// ---- the proportion of invariant sites -----------------------------------------

// Counts the substitutions along the global pair list (amino acids when the
// buffer holds amino-acid data, else every differing character) and estimates
// the proportion of invariant sites from their class table. True when the
// estimation converged, with Pinv set; sOut receives its report. Without any
// substitution there is nothing to estimate: false, with sOut saying so.
bool GetPinv(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen, double Precision,
             double& Pinv, numeric::Poisson0NegBin1KORVIDecide2 Poisson0NegBin1KORVIDecide2, std::string& sOut);

// As GetPinv from per-site counts SiteDiff[0..NumSiteDiff-1] that the caller
// has made.
bool GetPinv2(double Precision, double& Pinv, numeric::Poisson0NegBin1KORVIDecide2 Poisson0NegBin1KORVIDecide2,
              const std::vector<std::int32_t>& SiteDiff, std::int32_t NumSiteDiff, std::string& OutStr);

}  // namespace korvi::phylo
