#pragma once
// The quartet test of phylogenetic signal of Steel et al. (1993), with
// modifications: for each quartet of sequences the sites that support each of
// its three unrooted trees are counted and compared with what four unrelated
// sequences of their own compositions would show; sequences are then ranked
// by their mean signal (phi) over the quartets.
//
// Characters outside the alphabet (gaps, ambiguity codes, "?", "X") are
// missing: they take no part in the compositions, and a site where one of a
// quartet's four sequences has one supports no tree.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

// byteDatatype: 0 nucleotides (A C G T, U counting as T), 1 amino acids
// (A R N D C Q E G H I L K M F P S T W Y V), 2 binary characters (0 1).
enum class SteelData : std::uint8_t { Nucleotide = 0, AminoAcid = 1, Binary = 2 };

// The per-site states of one sequence: the alphabet index, or -1 (missing).
using SteelStates = std::vector<std::int8_t>;
SteelStates SteelStatesOf(const std::string& seq, std::int32_t lSeqLen, SteelData kind);

// Adds the sites of the quartet (I, J, K, L) that support tree 1 ((I,J),K,L),
// tree 2 ((I,K),J,L) and tree 3 ((I,L),J,K) to n, and their sum to c.
void CountQuartetPatterns(const SteelStates& I, const SteelStates& J, const SteelStates& K, const SteelStates& L,
                          std::int32_t lSeqLen, std::array<std::int32_t, 3>& n, std::int32_t& c);

// The proportions s(t) of the three tree patterns expected of four unrelated
// sequences of the given compositions (rows I, J, K, L); all 0 when no such
// pattern can occur.
void ExpectedQuartetProb(const std::array<std::vector<double>, 4>& comp, std::array<double, 3>& s,
                         int numStates);

// For c > 0: the upper-tail probability of each count (exact binomial up to
// c = 50, normal beyond), X2 (added to) and its chi-square probability Prob.
void QuartetTest(const std::array<double, 3>& s, const std::array<std::int32_t, 3>& n, std::int32_t c,
                 std::array<double, 3>& prob, double& X2, double& Prob);

// The test on lNumSeq aligned upper-case sequences; sOut is replaced by the
// report with the chosen sections. lNumResample = 0 takes every quartet, a
// positive number that many random quartets of four distinct sequences.
// Fewer than four sequences raise error 5. Polls Stop between quartets.
void Steel93Test(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                 std::int32_t lNumSeq, std::int32_t lSeqLen, SteelData byteDatatype, std::int32_t lNumResample,
                 std::string& sOut, bool bOutFreq, bool bOutModelTest, bool bOutQuartetTest, bool bOutRank,
                 ProgressSink& ProgressBar);

}  // namespace korvi::phylo
