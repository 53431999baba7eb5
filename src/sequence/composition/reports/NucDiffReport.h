#pragma once
// The pairwise nucleotide-difference reports of the nucleotide-difference
// window: per chosen pair (or for every pair of a large data set) the
// sixteen classes of aligned base pairs, the chosen genetic distance with its
// variance or kappa, the table pooled over all pairs, optional distance
// matrices, and on request a plot of transitions and transversions per site
// against the distance.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::sequence {

// Positions in the window's distance list.
enum class NucDiffDist { P = 0, JC69 = 1, K80 = 2, TN84 = 3, F84 = 4, TN93 = 5, Lake94 = 6 };
inline constexpr const char* kNucDiffDistNames[] = {"P", "JC69", "K80", "TN84", "F84", "TN93", "Lake94"};

struct NucDiffInput {
    std::vector<std::string> seqs;   // aligned, upper case, U for thymine
    std::vector<std::string> names;
    std::int32_t lSeqLen = 0;
    bool bIsDNA = true;              // label the fourth base T (else U)
    NucDiffDist dist = NucDiffDist::F84;
    bool bSiteWise = true;           // site-wise deletion, else pair-wise
    bool bPooledOnly = false;
    bool bOutMat = false;
    std::string sSeqFile;            // the input file; RST and MP hold ancestral sequences
};

// The first and second 0-based sequence indices of pair labels "i..j" (two
// 1-based numbers), and the distinct indices of all of them in ascending order.
void ParsePairLabels(const std::vector<std::string>& labels, std::vector<std::int32_t>& first,
                     std::vector<std::int32_t>& second, std::vector<std::int32_t>& distinct);

// The report on the chosen pairs (labels in list order). Site-wise deletion
// keeps the sites where every sequence of the chosen pairs holds a base.
std::string CompareChosenPairs(const NucDiffInput& in, const std::vector<std::string>& pairLabels,
                               ProgressSink& progress);

// The pooled report over every pair with more than 10 compared sites.
// Site-wise deletion removes the columns holding "-", "?" or "N".
std::string CompareAllPairs(const NucDiffInput& in, ProgressSink& progress);

}  // namespace korvi::sequence
