/*
 * Collects where substitutions happened along pairs of sequences and fits count distributions to
 * them. Pair labels become index pairs, and the collectors walk each pair and list a site once for
 * each pair that differs there, so repeated entries carry the counts. NucBased, AABased and
 * CodBased hand such lists to a fit and wrap the result in a report. For the proportion of
 * invariant sites the list becomes counts per site, then a table of how many sites have 0, 1, 2
 * and more substitutions, from which GetPinv2 finds the best number of class-0 sites to set aside.
 */
#include "phylo/saturation/SubstDistr.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>

#include "foundation/CharFilters.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "sequence/AAAlphabet.h"
#include "sequence/CodonCount.h"
#include "sequence/SeqBuffer.h"
#include "sequence/Translate.h"

namespace korvi::phylo {

namespace {

// The 1-based sequence number of a label's part; 0 when it is not a number.
std::int32_t PairNumber(std::string_view text) {
    // The whole text has to be a number: "12" gives 12, while "12a", an empty part or a value too
    // large for 32 bits gives 0. A minus sign is accepted here, and PairsOfLabels turns negative
    // numbers away.
    std::int32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() ? value : 0;
}

// Error 9 whose box shows the reason under the standard text: a state of
// the counts that their callers never hand over.
[[noreturn]] void RaiseOutOfRange(const char* source, const std::string& reason) {
    RaiseError(errnum::SubscriptOutOfRange, source, reason, reason);
}

// Every sequence a pair names must reach over all lSeqLen sites.
void RequireAligned(const std::vector<std::string>& sSeqArray, const std::vector<SeqPair>& pairs,
                    std::int32_t lSeqLen, const char* source) {
    // Tested first because the cast to an unsigned size below would turn a negative length into a
    // huge one. Sequences longer than lSeqLen pass; the collectors index characters without
    // further checks and rely on this one.
    if (lSeqLen < 0) RaiseError(errnum::InvalidCall, source, "The sequence length is negative.");
    for (const SeqPair& p : pairs)
        for (const std::int32_t k : {p.a, p.b})
            if (k >= static_cast<std::int32_t>(sSeqArray.size()) ||
                sSeqArray[k].size() < static_cast<std::size_t>(lSeqLen))
                Refuse(errnum::SubscriptOutOfRange, source,
                       "Sequence " + std::to_string(k + 1) + " is shorter than the alignment of " +
                           std::to_string(lSeqLen) + " sites.");
}

// Which lists a codon change enters, by the pattern of differing positions:
// each changed position receives the codon, synonymous or not.
std::vector<int> ChangedPositions(const std::string& pattern) {
    // The pattern marks each differing codon position with "1" and must have three characters:
    // "101" gives 0 and 2.
    std::vector<int> positions;
    for (int k = 0; k < 3; ++k)
        if (pattern[k] == '1') positions.push_back(k);
    return positions;
}

bool IsStandardAA(const std::array<std::uint8_t, 91>& table, char residue) {
    // The conversion to unsigned keeps a negative char from becoming a negative index.
    const auto code = static_cast<unsigned char>(residue);
    // Codes past the table (lower case) name no standard amino acid.
    return code < table.size() && table[code] < 20;
}

// U and T share a code, so a U facing a T is not a substitution. Gaps, ambiguity codes and lower
// case give -1, which CountSiteTsTvAlongPairs skips.
int NucBaseCode(char c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U':
        case 'T': return 3;
        default: return -1;
    }
}

std::string DistrName(DistrType type) {
    switch (type) {
        case DistrType::Binomial: return "binomial ";
        case DistrType::NegBinomial: return "negative binomial ";
        default: return "Poisson ";
    }
}

void Tell(const DistrInfo& info, const std::string& caption) {
    if (info) info(caption);
}

// Where the table's variance with divisor N - 1 exceeds its mean but the one
// with divisor N does not, the negative binomial is chosen while its shape has
// no finite root: its measure ends in an error instead of falling back to the
// Poisson. Counted in whole numbers, so the boundaries are decided exactly.
bool NegBinShapeFails(const std::vector<std::int32_t>& table) {
    // The products can outgrow 64 bits, hence the wider type.
    __int128 sites = 0, sum = 0, sumSquares = 0;
    for (std::size_t y = 0; y < table.size(); ++y) {
        const __int128 count = table[y], value = static_cast<__int128>(y);
        sites += count;
        sum += count * value;
        sumSquares += count * value * value;
    }
    // This is the variance with divisor N times N squared, so both comparisons with the mean need
    // no division. The table {2, 1, 1} has 4 sites, sum 3 and sum of squares 5: the spread is 4 *
    // 5 - 9 = 11, above 3 * 3 = 9 and not above 4 * 3 = 12, so the answer is true. The table {3,
    // 0, 1} has spread 12 against limits of 6 and 8, so the answer is false.
    const __int128 spread = sites * sumSquares - sum * sum;
    return spread > (sites - 1) * sum && spread <= sites * sum;
}

// The fit measure of the model, or nothing where the model cannot be fitted.
std::optional<double> InvariantMeasure(const std::vector<std::int32_t>& table, int nClasses,
                                       numeric::Poisson0NegBin1KORVIDecide2 model) {
    using Model = numeric::Poisson0NegBin1KORVIDecide2;
    double N = 0.0;
    bool poissonUsed = false;
    // The test covers the Decide model too, since that one may also choose the negative binomial.
    // Only a plain Poisson fit goes ahead without it.
    if (model != Model::Poisson && NegBinShapeFails(table)) return std::nullopt;
    switch (model) {
        case Model::NegBin: return numeric::PinvFitNegBin(table, nClasses, N, poissonUsed);
        case Model::Decide: return numeric::PinvFitDecide(table, nClasses, N, poissonUsed);
        default: return numeric::PinvFitPoisson(table, nClasses, N);
    }
}

// The number of class-0 sites whose removal fits the rest best. The measure
// jumps wherever the upper classes pool differently, so it has several local
// minima, and a search from one start can stop in any of them: every whole
// number is tried (the first of equal values is kept).
std::int32_t BestInvariantCount(std::vector<std::int32_t> table, int nClasses,
                                numeric::Poisson0NegBin1KORVIDecide2 model) {
    // The table is the function's own copy, so changing class 0 in the loop does not reach the
    // caller. One fit is made for each value from 0 to f0, so the work grows with the number of
    // unchanged sites.
    const std::int32_t f0 = table[0];
    std::int32_t best = 0;
    double bestValue = std::numeric_limits<double>::infinity();
    for (std::int32_t u = 0; u <= f0; ++u) {
        // With 50 sites in class 0 and u = 20, the fit sees 30 of them; the other classes stay as
        // they are.
        table[0] = f0 - u;
        const std::optional<double> value = InvariantMeasure(table, nClasses, model);
        // The strict comparison keeps the smallest of several equally good counts. Values of u
        // that cannot be fitted are passed over, and if none can be fitted the result is 0.
        if (value && *value < bestValue) best = u, bestValue = *value;
    }
    return best;
}

}  // namespace

// Turns labels into 0-based index pairs in the order given. The first number is what stands before
// the first dot and the second what follows the last dot, so text between two dots is ignored:
// "3.7" and "3.x.7" both give 2 and 6.
std::vector<SeqPair> PairsOfLabels(const std::vector<std::string>& pairLabels, std::int32_t lNumSeq) {
    std::vector<SeqPair> pairs;
    pairs.reserve(pairLabels.size());
    for (const std::string& label : pairLabels) {
        const std::size_t first = label.find('.'), last = label.rfind('.');
        // A label without a dot gives 0 for both numbers and is refused below. The test also keeps
        // last + 1 from wrapping round to 0, which would read the whole label as a number.
        const std::int32_t a = first == std::string::npos ? 0 : PairNumber(std::string_view(label).substr(0, first));
        const std::int32_t b = last == std::string::npos ? 0 : PairNumber(std::string_view(label).substr(last + 1));
        if (a < 1 || b < 1 || a > lNumSeq || b > lNumSeq)
            Refuse(errnum::SubscriptOutOfRange, "PairsOfLabels",
                   "\"" + label + "\" does not name two of the " + std::to_string(lNumSeq) + " sequences.");
        pairs.push_back({a - 1, b - 1});
    }
    return pairs;
}

// Returns 0-based sites, pair after pair, so the list is not sorted and a site comes up once for
// each pair that differs there. Characters are compared as they stand, without the alphabet test
// that the amino-acid collector makes.
std::vector<std::int32_t> GetNucSubstSites(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq,
                                           std::int32_t lSeqLen, const std::vector<std::string>& pairLabels) {
    const std::vector<SeqPair> pairs = PairsOfLabels(pairLabels, lNumSeq);
    RequireAligned(sSeqArray, pairs, lSeqLen, "GetNucSubstSites");
    std::vector<std::int32_t> sites;
    for (const SeqPair& p : pairs) {
        const std::string &a = sSeqArray[p.a], &b = sSeqArray[p.b];
        for (std::int32_t s = 0; s < lSeqLen; ++s)
            if (a[s] != b[s]) sites.push_back(s);
    }
    return sites;
}

std::vector<std::int32_t> GetAASubstSites(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen,
                                          const std::vector<std::string>& pairLabels) {
    const std::vector<SeqPair> pairs = PairsOfLabels(pairLabels, static_cast<std::int32_t>(sSeqArray.size()));
    RequireAligned(sSeqArray, pairs, lSeqLen, "GetAASubstSites");
    const std::array<std::uint8_t, 91> table = sequence::BuildAAIndexTable();
    std::vector<std::int32_t> sites;
    for (const SeqPair& p : pairs) {
        const std::string &a = sSeqArray[p.a], &b = sSeqArray[p.b];
        // Both residues must be standard amino acids, so gaps, unknown residues and stops facing a
        // residue are not counted as substitutions.
        for (std::int32_t s = 0; s < lSeqLen; ++s)
            if (a[s] != b[s] && IsStandardAA(table, a[s]) && IsStandardAA(table, b[s])) sites.push_back(s);
    }
    return sites;
}

// Sorts codon differences into synonymous and nonsynonymous lists, one for each codon position.
// The entries are codon numbers from 1, unlike the 0-based sites of the other collectors, and
// CodBased shifts them before fitting.
CodonSubstSites GetCodonSubstSites(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen,
                                   const std::vector<std::string>& pairLabels) {
    const std::vector<SeqPair> pairs = PairsOfLabels(pairLabels, static_cast<std::int32_t>(sSeqArray.size()));
    RequireAligned(sSeqArray, pairs, lSeqLen, "GetCodonSubstSites");
    // Sites after the last full codon are ignored: a length of 10 gives 3 codons.
    const std::int32_t numCodons = lSeqLen / 3;
    CodonSubstSites lists;
    for (const SeqPair& p : pairs) {
        for (std::int32_t j = 1; j <= numCodons; ++j) {
            const std::string codonB = sSeqArray[p.b].substr(3 * (j - 1), 3);
            const std::string codonA = sSeqArray[p.a].substr(3 * (j - 1), 3);
            // KeepCharsInSet returns what the two codons hold of gaps, question marks and N, so
            // anything left over means that the pair of codons cannot be compared.
            if (codonA == codonB || !KeepCharsInSet(codonA + codonB, "-?N").empty()) continue;
            const char aaB = sequence::TranslateCodon(codonB), aaA = sequence::TranslateCodon(codonA);
            if (aaA == '*' || aaB == '*') continue;
            // The choice is made for the codon as a whole, and each changed position then goes to
            // the same kind of list. AAA against AGG, lysine and arginine in the standard code,
            // differs at positions 2 and 3, so the codon number enters nonsyn[1] and nonsyn[2].
            auto& target = aaA != aaB ? lists.nonsyn : lists.syn;
            for (const int k : ChangedPositions(sequence::GetCodonDiffPattern(codonB, codonA)))
                target[k].push_back(j);
        }
    }
    return lists;
}

// Turns the list of sites into a count for each site: sites 2, 5, 2 with a length of 6 give 0, 0,
// 2, 0, 0, 1. Sites must be 0-based, and one outside the range raises an error before it can index
// the vector.
std::vector<std::int32_t> SubstCountsPerSite(const std::vector<std::int32_t>& sites, std::int32_t lSeqLen) {
    std::vector<std::int32_t> counts(std::max(lSeqLen, 0), 0);
    for (const std::int32_t s : sites) {
        if (s < 0 || s >= lSeqLen)
            RaiseOutOfRange("SubstCountsPerSite",
                   "Site " + std::to_string(s) + " lies outside the " + std::to_string(lSeqLen) + " sites.");
        ++counts[s];
    }
    return counts;
}

void CountSiteTsTvAlongPairs(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             const std::vector<std::string>& pairLabels, std::vector<std::int32_t>& lNs,
                             std::vector<std::int32_t>& lNv) {
    const std::vector<SeqPair> pairs = PairsOfLabels(pairLabels, lNumSeq);
    RequireAligned(sSeqArray, pairs, lSeqLen, "CountSiteTsTvAlongPairs");
    // Earlier contents of both outputs are dropped, so the counts of separate calls do not add up.
    lNs.assign(std::max(lSeqLen, 0), 0);
    lNv.assign(std::max(lSeqLen, 0), 0);
    for (const SeqPair& p : pairs) {
        const std::string &a = sSeqArray[p.a], &b = sSeqArray[p.b];
        for (std::int32_t s = 0; s < lSeqLen; ++s) {
            const int x = NucBaseCode(a[s]), y = NucBaseCode(b[s]);
            if (x < 0 || y < 0 || x == y) continue;
            // The conditional picks the vector and the increment then applies to its element s. A
            // against G is a transition and counts in lNs; A against C is a transversion and
            // counts in lNv.
            ++(sequence::IsTransitionCode(x, y) ? lNs : lNv)[s];
        }
    }
}

// Counts how many sites have each number of substitutions: 0, 2, 0, 1 gives {2, 1, 1}, that is two
// sites with none, one with one and one with two. The entries add up to NumSiteDiff, and values of
// SiteDiff beyond that number are ignored.
std::vector<std::int32_t> SubstClassTable(const std::vector<std::int32_t>& SiteDiff, std::int32_t NumSiteDiff) {
    // An empty range has to be refused here, because the largest and smallest elements below are
    // read through iterators that would then point at no element.
    if (NumSiteDiff < 1 || NumSiteDiff > static_cast<std::int32_t>(SiteDiff.size()))
        RaiseOutOfRange("SubstClassTable", "There are no per-site counts for " + std::to_string(NumSiteDiff) + " sites.");
    const auto last = SiteDiff.begin() + NumSiteDiff;
    const std::int32_t largest = *std::max_element(SiteDiff.begin(), last);
    // Must come before the table is filled, since the counts are used as indexes into it.
    if (*std::min_element(SiteDiff.begin(), last) < 0)
        RaiseOutOfRange("SubstClassTable", "A site has a negative number of substitutions.");
    std::vector<std::int32_t> table(largest + 1, 0);
    for (auto it = SiteDiff.begin(); it != last; ++it) ++table[*it];
    return table;
}

// ---- the fits and their report -----------------------------------------------

std::string FitReportHeader(bool bIsAA, DistrType type, const std::string& sSeqFile, const std::string& date) {
    return "Fitting " + DistrName(type) + "distribution to observed substitutions " + kCrLf + "along the " +
           (bIsAA ? "amino acid sequences." : "nucleotide sequences.") + kCrLf + "Input file: " + sSeqFile + kCrLf +
           "Date: " + date + kCrLf + kCrLf;
}

std::string FitSubstitutions(std::vector<std::int32_t> positions, std::int32_t siteCount, std::int32_t winSize,
                             DistrType type) {
    // An empty list yields a sentence and no error, so a codon report can go on to its next
    // position when one position has no substitutions.
    if (positions.empty()) return kCrLf + "No substitution was found, so there is no distribution to fit." + kCrLf;
    const int count = static_cast<int>(positions.size());
    std::string text;
    switch (type) {
        case DistrType::Binomial: numeric::FitBinomial(positions, count, siteCount, winSize, text); break;
        case DistrType::NegBinomial: numeric::FitNegBinomial(positions, count, siteCount, winSize, text); break;
        default: numeric::FitPoisson(positions, count, siteCount, winSize, text); break;
    }
    return text;
}

std::string NucBased(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen,
                     const DistrRunOptions& options, const DistrInfo& info) {
    std::string sOut = FitReportHeader(false, options.type, options.sSeqFile, options.date);
    std::vector<std::int32_t> sites = GetNucSubstSites(sSeqArray, lNumSeq, lSeqLen, options.pairLabels);
    Tell(info, "Fitting distribution......");
    return sOut + FitSubstitutions(std::move(sites), lSeqLen, options.winSize, options.type) + kCrLf;
}

std::string AABased(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen, const DistrRunOptions& options,
                    const DistrInfo& info) {
    Tell(info, "Collecting substitution data......");
    std::string sOut = FitReportHeader(true, options.type, options.sSeqFile, options.date);
    std::vector<std::int32_t> sites = GetAASubstSites(sSeqArray, lSeqLen, options.pairLabels);
    Tell(info, "Fitting distribution......");
    return sOut + FitSubstitutions(std::move(sites), lSeqLen, options.winSize, options.type) + kCrLf;
}

std::string CodBased(const std::vector<std::string>& sSeqArray, std::int32_t lSeqLen, bool bNonsynOnly,
                     const DistrRunOptions& options, const DistrInfo& info) {
    Tell(info, "Collecting substitution data......");
    // Collected once for all three positions; the loop below only chooses which lists to fit.
    CodonSubstSites lists = GetCodonSubstSites(sSeqArray, lSeqLen, options.pairLabels);
    Tell(info, "Fitting distribution......");
    std::string sOut = FitReportHeader(false, options.type, options.sSeqFile, options.date);
    const std::int32_t numCodons = lSeqLen / 3;
    // The lists number codons from 1; the fits count windows from site 0.
    auto fit = [&](std::vector<std::int32_t> codons) {
        // Codon 1 becomes site 0. The number of codons is passed as the number of sites, so the
        // window size is counted in codons here.
        for (std::int32_t& c : codons) --c;
        return FitSubstitutions(std::move(codons), numCodons, options.winSize, options.type);
    };
    if (bNonsynOnly) sOut += kCrLf;
    for (int k = 0; k < 3; ++k) {
        const std::string caption = "For codon position " + std::to_string(k + 1) + ":";
        if (bNonsynOnly) {
            sOut += caption + kCrLf + fit(lists.nonsyn[k]) + kCrLf;
        } else {
            // The two kinds are joined to cover all changes at this position. For one pair a codon
            // enters only one of the kinds, so no change is counted twice.
            std::vector<std::int32_t> joined = lists.nonsyn[k];
            joined.insert(joined.end(), lists.syn[k].begin(), lists.syn[k].end());
            sOut += caption + fit(std::move(joined)) + kCrLf;
        }
    }
    return sOut;
}

// ---- the proportion of invariant sites -----------------------------------------

bool GetPinv(const std::vector<std::string>& sSeqArray, std::int32_t lNumSeq, std::int32_t lSeqLen, double Precision,
             double& Pinv, numeric::Poisson0NegBin1KORVIDecide2 Poisson0NegBin1KORVIDecide2, std::string& sOut) {
    // Unlike the report functions above, which get their labels through the options, this one
    // reads the pair labels and the sequence type from shared program state. Both must describe
    // sSeqArray when it is called. Any type other than "AA" is compared nucleotide by nucleotide.
    const std::vector<std::string>& pairLabels = sequence::sPairLabel();
    const std::vector<std::int32_t> sites = sequence::tSeq().sSeqType == "AA"
                                                ? GetAASubstSites(sSeqArray, lSeqLen, pairLabels)
                                                : GetNucSubstSites(sSeqArray, lNumSeq, lSeqLen, pairLabels);
    return GetPinv2(Precision, Pinv, Poisson0NegBin1KORVIDecide2, SubstCountsPerSite(sites, lSeqLen), lSeqLen, sOut);
}

bool GetPinv2(double Precision, double& Pinv, numeric::Poisson0NegBin1KORVIDecide2 Poisson0NegBin1KORVIDecide2,
              const std::vector<std::int32_t>& SiteDiff, std::int32_t NumSiteDiff, std::string& OutStr) {
    std::vector<std::int32_t> table = SubstClassTable(SiteDiff, NumSiteDiff);
    const int nClasses = static_cast<int>(table.size());
    // A table with class 0 alone means that no site changed. The message then takes the place of
    // the report and Pinv keeps the caller's value.
    if (nClasses < 2) {
        OutStr = "No site has a substitution, so there is no proportion of invariant sites to estimate." + kCrLf;
        return false;
    }
    // The measure changes only at whole numbers of sites, so the best whole
    // number is its minimum: the search is handed it as a bracket of no
    // width, which writes the report's head, its one row and the estimate.
    const double u = BestInvariantCount(table, nClasses, Poisson0NegBin1KORVIDecide2);
    double xmin = 0.0, N = 0.0, fmin = 0.0;
    if (!numeric::EstimatePinvBrent(u, u, u, Precision, xmin, table, nClasses, N, fmin, Poisson0NegBin1KORVIDecide2,
                                    OutStr))
        return false;
    // The estimate is xmin as a share of xmin and N together: 20 and 80 give 0.2. Pinv is written
    // only on this successful path.
    Pinv = xmin / (xmin + N);
    return true;
}

}  // namespace korvi::phylo
