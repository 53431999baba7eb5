/*
 * Writes a text report on a nucleotide alignment: moments of the site entropies, gap counts, and
 * the log-likelihood and length of a given tree. EvalAlignment joins the statistics and the tree
 * part, and EvalRefusal says beforehand, as a message, why data cannot be evaluated. The tree part
 * swaps sequence names for indexed placeholders in both the tree and the name list, so that the
 * two agree in the input of the likelihood library. Those changes stay in the caller's variables,
 * so a caller that still needs the real names or the full tree text must keep a copy.
 */
#include "align/eval/mEvalAlign.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/PrintUtil.h"
#include "phylo/ml/DNAMLInput.h"
#include "phylo/ml/DllWithDialog.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/model/TreeText.h"

namespace korvi::align {

namespace {

constexpr const char* kCrLf = "\r\n";

// A, C, G, U and the rest (4); gaps are not counted.
int SiteClass(char c) {
    // Expects upper-case RNA letters: a "T" or a lower-case "a" falls into class 4, together with
    // the ambiguity codes.
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return 4;
    }
}

std::string Fixed(double value, int decimals) { return tree::FormatFixed(value, decimals); }

}  // namespace

// Gives the Shannon entropy of each site in bits, computed from counts as log2(N) - sum(n *
// log2(n)) / N. For a site with A, A, C, G: log2(4) = 2, the sum is 2 * 1 + 0 + 0 = 2, and 2 - 2 /
// 4 = 1.5. A site with one base throughout gives 0.
std::vector<double> SiteEntropies(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    const auto L = static_cast<std::size_t>(std::max(lSeqLen, 0));
    std::vector<std::array<std::int32_t, 5>> counts(L, std::array<std::int32_t, 5>{});
    for (std::int32_t s = 0; s < lNumSeq; ++s) {
        const std::string& seq = sSeq.at(static_cast<std::size_t>(s));
        // The second bound lets a sequence shorter than lSeqLen add nothing to the sites beyond
        // its end.
        for (std::size_t l = 0; l < L && l < seq.size(); ++l)
            if (seq[l] != '-') ++counts[l][static_cast<std::size_t>(SiteClass(seq[l]))];
    }
    std::vector<double> entropy(L, 0.0);
    const double ln2 = std::log(2.0);
    for (std::size_t l = 0; l < L; ++l) {
        const double kept = static_cast<double>(lNumSeq - counts[l][4]);
        // When every sequence has a class 4 letter here, the entropy stays 0; going on would take
        // the logarithm of 0 and divide by it.
        if (kept <= 0) continue;
        double sum = 0;
        for (int c = 0; c < 4; ++c)
            if (counts[l][static_cast<std::size_t>(c)] > 0) {
                const double n = counts[l][static_cast<std::size_t>(c)];
                sum += n * std::log(n);
            }
        entropy[l] = std::log(kept) / ln2 - (sum / ln2) / kept;
    }
    return entropy;
}

// A gap after a gap is an extension, any other an open; runs at the ends are also counted apart as
// terminal. For "--A-C---" there are 3 opens and 3 extensions. The leading run gives 1 open and 1
// extension, the trailing run 1 and 2, so 1 open and 0 extensions remain inside.
GapCounts CountGaps(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    GapCounts g;
    const auto L = static_cast<std::size_t>(std::max(lSeqLen, 0));
    for (std::int32_t s = 0; s < lNumSeq; ++s) {
        const std::string& seq = sSeq.at(static_cast<std::size_t>(s));
        // A sequence shorter than the alignment is left out entirely, because the code below reads
        // up to position L - 1.
        if (seq.size() < L || L == 0) continue;
        for (std::size_t l = 0; l < L; ++l)
            if (seq[l] == '-') ++(l > 0 && seq[l - 1] == '-' ? g.extensions : g.opens);
        // In a sequence longer than L the first letter can lie beyond the alignment, hence the
        // second test below: within L such a sequence is gaps only.
        const std::size_t first = seq.find_first_not_of('-');
        if (first == std::string::npos || first >= L) {
            // Only gaps: one run, terminal at both ends, counted once.
            ++g.terminalOpens;
            g.terminalExtensions += static_cast<std::int64_t>(L) - 1;
            continue;
        }
        if (seq[0] == '-') {
            ++g.terminalOpens;
            g.terminalExtensions += static_cast<std::int64_t>(first) - 1;
        }
        if (seq[L - 1] == '-') {
            // The search starts at L - 1 and must find a letter, since one was found before L
            // above. The run has L - 1 - last gaps, and one of them is the open, which leaves L -
            // last - 2 extensions.
            const std::size_t last = seq.find_last_not_of('-', L - 1);
            ++g.terminalOpens;
            g.terminalExtensions += static_cast<std::int64_t>(L - last) - 2;
        }
    }
    return g;
}

std::string EvalSiteEntropyAndGaps(const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                                   std::int32_t lSeqLen) {
    const std::vector<double> h = SiteEntropies(sSeq, lNumSeq, lSeqLen);
    double mean = 0, sd = 0, skewness = 0, kurtosis = 0;
    // Kurtosis is filled in because the function delivers all four moments; the report leaves it
    // out.
    numeric::DescriptiveMoments(h, lSeqLen, mean, sd, skewness, kurtosis);
    const GapCounts g = CountGaps(sSeq, lNumSeq, lSeqLen);
    std::string out;
    out += "Entropy statistics (Poorly aligned sequences tend to have high site-specific entropy values. Strictly "
           "only valid for sequences with no clear homology)";
    out += kCrLf;
    out += kCrLf;
    out += "NumSite:  " + std::to_string(lSeqLen) + kCrLf;
    out += "Mean:     " + Fixed(mean, 4) + kCrLf;
    out += "Stdev:    " + Fixed(sd, 4) + kCrLf;
    out += "Skewness: " + Fixed(skewness, 4) + kCrLf;
    out += kCrLf;
    out += "Gap open and gap extension:";
    out += kCrLf;
    out += "N_GO:        " + std::to_string(g.opens) + kCrLf;
    out += "N_GE:        " + std::to_string(g.extensions) + kCrLf;
    // The NoTerm figures can be had by subtraction because terminal runs are included in the
    // totals as well.
    out += "N_GO_NoTerm: " + std::to_string(g.opens - g.terminalOpens) + kCrLf;
    out += "N_GE_NoTerm: " + std::to_string(g.extensions - g.terminalExtensions) + kCrLf;
    out += kCrLf;
    return out;
}

// For 4 sequences of 100 sites this gives "4 100 3 U T" with bQuickAdd and "4 100 3 U Q T" without
// it, followed in both cases by a line "T 2".
std::string MakeDNAMLOptionHeader(std::int32_t lNumSeq, std::int32_t lSeqLen, bool bQuickAdd) {
    return std::to_string(lNumSeq) + " " + std::to_string(lSeqLen) + " 3 U" + (bQuickAdd ? "" : " Q") + " T\nT 2\n";
}

// The length comes before the number of sequences here, the reverse of the other functions. Both
// have the same type, so swapped arguments would still compile.
std::string MakeInterleavedBlock(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                 std::int32_t lSeqLen, std::int32_t lNumSeq) {
    return phylo::BuildSeqBlock(sSeq, sSeqName, lSeqLen, lNumSeq, 10);
}

// Counts trees by their semicolons and returns the count from before the cut: "(a,b);(b,a);"
// becomes "(a,b);" and yields 2. With one semicolon or none the text is not touched.
std::int32_t KeepFirstTree(std::string& sTree) {
    const auto trees = static_cast<std::int32_t>(std::count(sTree.begin(), sTree.end(), ';'));
    if (trees > 1) sTree.erase(sTree.find(';') + 1);
    return trees;
}

namespace {

// After the names of the data became placeholders, a tip that is none is a
// name the data do not hold: the user chose a tree of other sequences.
void RequireOnlyDataTips(const std::string& sTree, std::int32_t lNumSeq) {
    std::vector<std::string> tips;
    std::int32_t count = 0;
    bool rooted = false;
    tree::GetTreeOTUNames(sTree, tips, count, rooted);
    std::set<std::string> placeholders;
    // Covers the indices 0 to lNumSeq - 1, the same names that the caller later writes into the
    // name list.
    for (std::int32_t i = 0; i < lNumSeq; ++i) placeholders.insert(tree::sTmpNamePrefix() + std::to_string(i));
    for (const std::string& tip : tips)
        if (const std::string name(TrimWhiteSpace(tip)); !placeholders.count(name))
            Refuse(errnum::InvalidCall, "EvalTreeLikelihood",
                   "The tree names " + QuotedValue(name) +
                       ", which is not a sequence of the data. Please choose a tree of the sequences in the buffer.");
}

}  // namespace

std::string EvalTreeLikelihood(const std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName,
                               std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sTree) {
    // The likelihood library is handed one user tree.
    const std::int32_t trees = KeepFirstTree(sTree);
    // The tree is copied into the report before its names are replaced, so the reader sees the
    // original names.
    std::string out = std::string("Log-likelihood and tree length:") + kCrLf + kCrLf + "The input tree is:" + kCrLf +
                      sTree + kCrLf + kCrLf;
    if (trees > 1)
        out += "The tree file holds " + std::to_string(trees) + " trees; the first one is evaluated." + kCrLf + kCrLf;
    // The order matters: the replacement looks up the original names, so sSeqName may be
    // overwritten only after it.
    tree::ReplaceOTUNameByIndex(sTree, sSeqName, lNumSeq, true, tree::sTmpNamePrefix());
    RequireOnlyDataTips(sTree, lNumSeq);
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        sSeqName[static_cast<std::size_t>(i)] = tree::sTmpNamePrefix() + std::to_string(i);
    const auto L = static_cast<std::size_t>(lSeqLen);
    std::string outBuf(64000, ' ');
    // Sized from the names as they are now, the placeholders, since those are what the returned
    // tree contains.
    std::string treeBuf(static_cast<std::size_t>(tree::GetTreeBufLenFromNames(sSeqName, lNumSeq, 12, false)), ' ');
    std::vector<double> treeLnL(2, 0.0), siteLnL(L, 0.0);
    // One element per site is enough for results per pattern, as there cannot be more distinct
    // site patterns than sites.
    std::vector<std::int32_t> patWt(L, 0), siteVal(L, 0);
    std::int32_t treeLen = 0, outLen = 0, numPat = 0;
    const std::string input = MakeDNAMLOptionHeader(lNumSeq, lSeqLen, true) +
                              MakeInterleavedBlock(sSeq, sSeqName, lSeqLen, lNumSeq) + "1\n" + sTree;
    const std::int32_t result = phylo::DNAMLDLLWithProgress(input, treeBuf, treeLen, 1, 0, treeLnL, 1, outBuf, outLen,
                                                            siteLnL, patWt, numPat, siteVal);
    // The pattern count is checked against L before the loop below uses it, since a larger one
    // would read past the vectors. A negative text length is taken as 0, so the message then ends
    // without the library's words.
    if (result != 0 || numPat <= 0 || static_cast<std::size_t>(numPat) > L || treeLen <= 0) {
        const std::string words = TrimBlanks(outBuf.substr(0, static_cast<std::size_t>(std::max(outLen, 0))));
        RaiseError(errnum::InvalidCall, "EvalTreeLikelihood",
                   "The likelihood of the tree could not be computed" + (words.empty() ? "." : ": " + words));
    }
    // Equal columns share one pattern, so each pattern's log-likelihood counts as often as its
    // weight: -3 with weight 2 and -5 with weight 1 give -11.
    double lnL = 0;
    for (std::int32_t k = 0; k < numPat; ++k)
        lnL += patWt[static_cast<std::size_t>(k)] * siteLnL[static_cast<std::size_t>(k)];
    // The length is taken from the tree that the library returned, not from the branch lengths of
    // the input tree. Only the first treeLen characters of the buffer belong to it.
    const double length = tree::SumBranchLen(treeBuf.substr(0, static_cast<std::size_t>(treeLen)));
    out += "lnL:     " + Fixed(lnL, 5) + kCrLf;
    out += "TreeLen: " + Fixed(length, 5) + kCrLf;
    return out;
}

void EvalAlignment(const std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                   std::int32_t lSeqLen, std::string& sTree, std::string& sOut) {
    // sOut is assigned once both parts exist, so an exception from the likelihood leaves its old
    // content in place, though names and tree may have changed by then.
    const std::string statistics = EvalSiteEntropyAndGaps(sSeq, lNumSeq, lSeqLen);
    sOut = statistics + EvalTreeLikelihood(sSeq, sSeqName, lNumSeq, lSeqLen, sTree);
}

// Returns the first reason found, or nothing when the data can be evaluated. The count and length
// tests also keep negative numbers from being cast to huge unsigned sizes in the functions above.
std::optional<std::string> EvalRefusal(const std::string& sSeqType, const std::vector<std::string>& sSeq,
                                       std::int32_t lNumSeq, std::int32_t lSeqLen) {
    if (sSeqType == "AA") return "This function is at present for nucleotide sequences only.";
    if (lNumSeq < 2) return "You need to have at least two sequences to evaluate an alignment.";
    if (lSeqLen < 2) return "The alignment needs at least two sites to be evaluated.";
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        if (sSeq.at(static_cast<std::size_t>(i)).size() != static_cast<std::size_t>(lSeqLen))
            return "The sequences in the buffer are not aligned.";
    return std::nullopt;
}

}  // namespace korvi::align
