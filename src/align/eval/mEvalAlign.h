#pragma once
// The evaluation of a nucleotide alignment: the entropy of every site with
// its mean, spread and skewness, the gap openings and extensions (with and
// without the terminal ones), and the log-likelihood and length of a given
// tree under F84 with a transition/transversion ratio of 2.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korvi::align {

// The entropy in bits of each site, gaps counting as a state of their own
// and every character other than A, C, G, U and "-" left out. A site holding
// nothing but such characters has entropy 0.
std::vector<double> SiteEntropies(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);

// Runs of "-" in the sequences: every run is one opening and (length - 1)
// extensions; the terminal counts are those of the runs at either end.
struct GapCounts {
    std::int64_t opens = 0;
    std::int64_t extensions = 0;
    std::int64_t terminalOpens = 0;
    std::int64_t terminalExtensions = 0;
};
GapCounts CountGaps(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);

// The entropy and gap sections of the report (CR LF lines, ending with an
// empty line). At least two sites.
std::string EvalSiteEntropyAndGaps(const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                                   std::int32_t lSeqLen);

// The first two lines of the likelihood library's input: counts and options,
// then the ratio.
std::string MakeDNAMLOptionHeader(std::int32_t lNumSeq, std::int32_t lSeqLen, bool bQuickAdd);
// The sequences in interleaved blocks of 50 sites, names in the first block.
std::string MakeInterleavedBlock(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                 std::int32_t lSeqLen, std::int32_t lNumSeq);

// Cuts a tree file's text after its first tree (its first ";", as the
// likelihood library counts trees) and returns the number of trees it held.
std::int32_t KeepFirstTree(std::string& sTree);

// The likelihood section: the tree as read, its log-likelihood and length.
// Of a file holding several trees the first is evaluated, and the report
// says so. The tree's tips must be the sequence names. The tree text is
// rewritten with placeholders and sSeqName overwritten by them. A tree the library refuses,
// or a result without site patterns, raises error 5 with the library's words.
std::string EvalTreeLikelihood(const std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName,
                               std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sTree);

// Both sections, the statistics first.
void EvalAlignment(const std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t lNumSeq,
                   std::int32_t lSeqLen, std::string& sTree, std::string& sOut);

// Why the buffer cannot be evaluated, or nothing: amino acids, fewer than two
// sequences, fewer than two sites, sequences of different lengths.
std::optional<std::string> EvalRefusal(const std::string& sSeqType, const std::vector<std::string>& sSeq,
                                       std::int32_t lNumSeq, std::int32_t lSeqLen);

}  // namespace korvi::align
