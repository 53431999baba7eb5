#pragma once
// The codon comparison reports of chosen sequence pairs: every nonsynonymous
// codon difference with three amino-acid dissimilarities, the tables by
// difference pattern, the single-step nonsynonymous substitutions by codon
// position and transition/transversion, and the six matrices of codon
// differences. Codons are whole triplets from the first site, read under
// tGenCode; letters are the buffer's (U, not T).
//
// Gap codons "---" take no part in any count: a gap is no substitution.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sequence/SeqBuffer.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::substpattern {

// A chosen pair of buffer sequences, 0-based, first < second.
struct SeqPair {
    std::int32_t first = 0, second = 0;
};

// The pair of a label "i..j" (1-based numbers, leading zeros allowed): the
// number before the first "." and the one after the last ".", minus 1.
SeqPair PairOfLabel(const std::string& label);
std::vector<SeqPair> PairsOfLabels(const std::vector<std::string>& labels);

// What the pair windows say when "Run" finds no chosen pair.
inline constexpr const char* kChoosePairsHelp =
    "Please select sequence pairs in the left (by highlighting) and click them to the right. Then click the Go "
    "button.";

// The text after the last "." of a file path, in capitals; "" without a ".".
// Files of reconstructed sequences end in RST (PAML) or MP (parsimony).
std::string UpperExtension(const std::string& path);

// The chooser's answer for its chosen entries (pair labels, or numbered
// sequence entries "07. name"): in pair mode the pairs in entry order and
// the sequences they involve, ascending; in sequence mode the sequences in
// entry order.
struct SeqIndChoice {
    std::vector<SeqPair> pairs;
    std::vector<std::int32_t> seqs;
    std::vector<std::int32_t> SeqInvolved;
};
SeqIndChoice SeqIndOfEntries(const std::vector<std::string>& entries, std::int32_t lNumSeq, bool bSeqPair);

// The pair labels a pair window offers: those a reader of reconstructed
// sequences left (bReconstructed, when it left any), else every pair of the
// first `upTo` sequences. Fewer than two sequences raise error 9.
std::vector<std::string> OfferedPairLabels(bool bReconstructed, std::int32_t upTo);

// The save dialog of the reports ("Save as", extension Out, the default
// output folder, the data file's path up to its first "." proposed). A
// cancelled dialog saves nothing and says nothing; otherwise the report is
// written and `savedMessage` + the path is shown. True when saved.
bool SaveReportAs(const std::string& report, const std::string& seqFile, const std::string& savedMessage);

// What the reports read of the loaded data.
struct CodDiffData {
    const sequence::SeqBuffer& seq;
    std::string seqFile;  // the path of the data file, for the headings
};

// Every nonsynonymous and stop codon difference of each pair with the
// Grantham, Miyata and neighbour-based dissimilarities, and the summary over
// the 190 amino-acid pairs. Statistics that would divide by zero print "n/a".
std::string CodDiffByCodonReport(const CodDiffData& data, const std::vector<SeqPair>& pairs,
                                 ProgressSink* progress = nullptr);

// Synonymous and nonsynonymous differences by difference pattern ("100" ...
// "111") per pair and pooled, with Grantham's and Miyata's means and
// variances of the nonsynonymous ones.
std::string CodDiffPatternReport(const CodDiffData& data, const std::vector<SeqPair>& pairs,
                                 ProgressSink* progress = nullptr);

// The codon differences of two sequences over nCodon codons: synonymous
// with one, two, three differing positions, then nonsynonymous alike. Codons
// with a stop or without a resolved translation (gaps included) count nowhere.
std::array<std::int32_t, 6> CountCodonDiffClasses(const std::string& s1, const std::string& s2, std::int32_t nCodon);

// The single-step nonsynonymous codon pairs of two sequences as codon-pair
// entries (codon 1, codon 2, difference pattern), in codon order.
std::vector<std::string> OneStepEntries(const std::string& s1, const std::string& s2, std::int32_t nCodon);

// The six lower-triangle matrices (synonymous, then nonsynonymous, with one,
// two, three differing positions) of the chosen pairs.
std::string CodDiffMatReport(const CodDiffData& data, const std::vector<SeqPair>& pairs,
                             ProgressSink* progress = nullptr);

// The summary of single-step nonsynonymous codon pairs. Cells are indexed
// [position 0..2][0 transition, 1 transversion].
struct OneStepSummary {
    std::array<std::array<std::int32_t, 2>, 3> N123sv{};
    std::array<std::int32_t, 3> N123{};
    std::array<std::int32_t, 2> Nsv{};
    std::int32_t NAll = 0;
    std::array<std::array<double, 2>, 3> MeanG123sv{}, VarG123sv{};
    std::array<double, 3> MeanG123{}, VarG123{};
    std::array<double, 2> MeanGsv{}, VarGsv{};
    double MeanGAll = 0, VarGAll = 0;
    // D values and codon-pair entries of each cell, in input order.
    std::array<std::array<std::vector<double>, 2>, 3> G123sv;
    std::array<std::array<std::vector<std::string>, 2>, 3> CP123sv;
    std::array<std::vector<double>, 3> G123;  // per position: transitions, then transversions
    std::array<std::vector<double>, 2> Gsv;   // per class: positions 1, 2, 3 in turn
};

// The dissimilarity index codes the single-step report accepts: 0 Grantham,
// 1 Miyata, 2 neighbour-based, 3 structure-based. Another code raises error 5.
void CheckOneStepIndex(int AADisG0M1MyD2);

// Keeps the entries (codon 1, codon 2, difference pattern: 9 letters) that
// differ at one position and code two different amino acids (no stop, no
// unresolved codon) and classes them; D under index AADisG0M1MyD2.
OneStepSummary CodPairDiff1NS(const std::vector<std::string>& NS1CodPair, std::int32_t PairCount,
                              int AADisG0M1MyD2);

// The single-step report and what its plot shows: the distinct dissimilarities
// of every possible single-step nonsynonymous codon pair of tGenCode, with
// the proportion of the observed substitutions at each.
struct OneStepReport {
    std::string text;
    std::vector<double> possibleD, proportion;
};
OneStepReport CodDiff1StepReport(const CodDiffData& data, const std::vector<SeqPair>& pairs, int AADisG0M1MyD2,
                                 ProgressSink* progress = nullptr);

// The Li (1993) report of the chosen pairs with the data of its plot: for the
// whole sequences (Ks and Ka per pair) or, with a window width, per sliding
// window (x = the windows' mid-points, series Ks and Ka per pair).
struct Li93PairReport {
    std::string text;
    std::vector<double> Ks, Ka;                   // whole sequences: per pair
    std::vector<double> x;                        // windows: mid-points
    std::vector<std::vector<double>> series;      // windows: Ks of pair 0, Ka of pair 0, Ks of pair 1, ...
    std::vector<std::string> legends;
};
// Width and step in sites, multiples of 3 with 0 < width <= length and
// step > 0 (error 5 otherwise); width 0 asks for the whole-sequence report.
Li93PairReport CodDiffLi93(const sequence::SeqBuffer& seq, const std::vector<SeqPair>& pairs,
                           const std::vector<std::string>& labels, std::int32_t width, std::int32_t step,
                           ProgressSink* progress = nullptr);

}  // namespace korvi::analysis::substpattern
