#pragma once
// Synonymous (Ks) and nonsynonymous (Ka) substitutions per site by the method
// of Li (1993): the degeneracy and codon-pair tables of a genetic code, the
// pair estimate with its variances, the all-pairs and against-the-last
// drivers, the fixers of undefined values, the codon distances the tree
// runs take, and the detail and sliding-window reports.
//
// Codon numbering here (and only here): U = 0, C = 1, A = 2, G = 3, codon
// 16x + 4y + z (UUU = 0 ... GGG = 63). Site classes: 0 nondegenerate,
// 1 twofold (threefold included), 2 fourfold.
//
// A caller builds the tables once per run for the current genetic code, then
// calls the drivers as often as it likes:
//
//     auto tables = std::make_unique<Li93Tables>();
//     InitLi93CodonTables(tGenCode().lTransTableID, tables->FoldClass, tables->PairSubst);
//     GetLi93KsKaMat(bytes, n, L, tables->FoldClass, tables->PairSubst, mat, undefined);

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::substpattern {

// FoldClass[p][c]: 1 nondegenerate, 2 twofold, 3 fourfold at position p of
// codon c; 0 where no code filled the table.
using Li93FoldClass = std::array<std::array<std::int32_t, 64>, 3>;
// PairSubst[cls][a][b] for sense codons a < b: transversions the pair
// contributes to class cls; PairSubst[cls][b][a]: its transitions.
using Li93PairSubst = std::array<std::array<std::array<double, 64>, 64>, 3>;

// Both tables at their fixed sizes, zeroed; large, so keep it on the heap.
struct Li93Tables {
    Li93FoldClass FoldClass{};
    Li93PairSubst PairSubst{};
};

// The value of a Ks or Ka that a pair cannot have (no site of the classes it
// needs), and the factor the fixers scale the largest defined value by.
inline constexpr double kLi93Undefined = -1.0;
inline constexpr double kLi93FixFactor = 1.2;

// Fills FoldClass and adds the pair counts into PairSubst for NCBI
// translation table GenCode (1-6, 9-16, 21-23). Any other number shows
// "Other genetic code not yet implemented." and leaves both tables as they
// were; the drivers then refuse the unfilled tables with error 9.
void InitLi93CodonTables(std::int32_t GenCode, Li93FoldClass& FoldClass, Li93PairSubst& PairSubst);

// Positions 0..SeqLen-1 of each of the first nSeq sequences recoded in place:
// U 1, C 2, A 3, G 4, anything else (T, lower case, gaps, ambiguity) 0. A
// shorter sequence is padded with 0 up to SeqLen.
void RecodeLi93Bases(std::vector<std::string>& Seqs, std::int32_t nSeq, std::int32_t SeqLen);
// Copies of the sequence strings, recoded.
void StrToLi93Bases(const std::vector<std::string>& sSeq, std::int32_t nSeq, std::int32_t SeqLen,
                    std::vector<std::string>& Bytes);

// Site counts L, transitions S and transversions V by class.
struct Li93Counts {
    std::array<double, 3> L{}, S{}, V{};
};

// The counts of two coded sequences over their whole codons up to SeqLen;
// a codon with a 0 in either sequence adds nothing.
Li93Counts CountLi93Pair(const std::string& SeqA, const std::string& SeqB, std::int32_t SeqLen,
                         const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst);

// The estimates from the counts. A pair without twofold and fourfold sites
// has Ks = kLi93Undefined, one without nondegenerate and twofold sites Ka =
// kLi93Undefined (the matching variance too).
void ComputeLi93KsKa(const Li93Counts& counts, double& Ka, double& Ks);

// The estimates with their variances (delta method) and the corrected
// components per class.
struct Li93Estimate {
    double Ks = 0, Ka = 0, VarKs = 0, VarKa = 0;
    std::array<double, 3> A{}, B{};
};
Li93Estimate ComputeLi93KsKaSE(const Li93Counts& counts);

// The pair routines on two coded sequences. `sites`, when given, receives L.
void GetLi93PairKsKa(const std::string& SeqA, const std::string& SeqB, std::int32_t SeqLen,
                     const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, double& Ka, double& Ks,
                     std::array<double, 3>* sites = nullptr);
// With variances; with bReport the rows of the detail report for the pair
// are appended to sText.
void GetLi93PairKsKaDetail(const std::string& SeqA, const std::string& SeqB, std::int32_t SeqLen,
                           const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, double& Ka, double& Ks,
                           double& VarKa, double& VarKs, bool bReport, std::string& sText);

// All pairs of the first nSeq sequences (recoded in place): Mat(i, j) = Ks and
// Mat(j, i) = Ka for i > j, 0 on the diagonal. bHasUndef tells whether any
// value is kLi93Undefined. Returns true.
bool GetLi93KsKaMat(std::vector<std::string>& Seqs, std::int32_t nSeq, std::int32_t SeqLen,
                    const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, numeric::Matrix& Mat,
                    bool& bHasUndef);

// Every sequence against the last one (recoded in place): What 0 Ks, 1 Ka,
// 2 w Ka + (1 - w) Ks; another What leaves Out as it was. Undefined values
// become 9. Returns true.
bool GetLi93KsKaVec(std::vector<std::string>& Seqs, std::int32_t nSeq, std::int32_t SeqLen,
                    const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, std::int32_t What,
                    std::vector<double>& Out, double w);

// The fixers: each entry equal to Marker becomes Factor times the largest
// entry above it in scan order's running maximum (0 when none is above 0).
// FixUndefKs works on the lower triangle (Ks); FixUndefKa first copies the
// upper triangle (Ka) onto the lower one; FixUndefKsKa fixes both triangles,
// each with its own maximum; FixUndefVec the first n entries of a vector.
void FixUndefKs(numeric::Matrix& Mat, std::int32_t n, double Marker, double Factor);
void FixUndefKa(numeric::Matrix& Mat, std::int32_t n, double Marker, double Factor);
void FixUndefKsKa(numeric::Matrix& Mat, std::int32_t n, double Marker, double Factor);
void FixUndefVec(std::vector<double>& Vec, std::int32_t n, double Marker, double Factor);

// The codon distances of the distance lists: model 0 "Li93Ks", 1 "Li93Ka",
// 2 "Li93Weighted" (w Ka + (1 - w) Ks), for genetic code GenCode, undefined
// pairs fixed. The packed lower triangle, pair order (1,0), (2,0), (2,1), ...
std::vector<double> Li93CodonDistances(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L,
                                       std::int32_t GenCode, std::int32_t model, double w);

// The detail report of the chosen pairs (1-based numbers Ind1[k], Ind2[k]);
// Seqs are recoded in place. KsOut and KaOut receive each pair's values,
// bHasUndef whether any is undefined. Returns true.
bool ReportLi93Detail(std::vector<std::string>& Seqs, const std::vector<std::string>& SeqName, std::int32_t nSeq,
                      std::int32_t SeqLen, std::int32_t GenCode, std::string& sOut,
                      const std::vector<std::int32_t>& Ind1, const std::vector<std::int32_t>& Ind2,
                      std::int32_t nPair, std::vector<double>& KsOut, std::vector<double>& KaOut, bool& bHasUndef,
                      ProgressSink* ProgressBar);

// The windows of the sliding-window report over the whole codons of SeqLen
// sites: WinSize and WinStep must be positive multiples of 3 with WinSize
// within the codons (error 5 otherwise). Starts and mid-points in sites.
struct Li93Windows {
    std::vector<std::int32_t> start, mid;
};
Li93Windows GetLi93Windows(std::int32_t SeqLen, std::int32_t WinSize, std::int32_t WinStep);

// The sliding-window report of the chosen pairs; KsWin and KaWin receive
// (pair, window) values. Returns true; bad window numbers raise error 5
// before anything is written.
bool ReportLi93Window(const std::vector<std::string>& sSeq, std::int32_t nSeq, std::int32_t SeqLen,
                      std::int32_t GenCode, std::string& sOut, const std::vector<std::int32_t>& Ind1,
                      const std::vector<std::int32_t>& Ind2, std::int32_t nPair, numeric::Matrix& KsWin,
                      numeric::Matrix& KaWin, std::int32_t WinSize, std::int32_t WinStep);

}  // namespace korvi::analysis::substpattern
