#pragma once
// All-pairs and to-last distance drivers for aligned nucleotide sequences
// (byte-coded upper-case text, thymine written U, gap '-'). A matrix driver
// returns the packed lower triangle (1,0), (2,0), (2,1), (3,0), ... with the
// later sequence of each pair counted first; a to-last driver writes entry i
// (0..n-2) of the caller's vector with the distance of sequence i to the last
// one. Pooled base frequencies and the ambiguity table are built once per
// call. A pair without a compared site, or one that saturates, gets
// kUndefinedDist.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::distance {

using SeqList = std::vector<std::string>;

// bPoisson: -ln(1 - p) instead of p.
std::vector<double> PDistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, bool bPoisson);
void PDistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                 bool bPoisson);
std::vector<double> JC69DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);
void JC69DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist);
std::vector<double> K80DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);
void K80DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist);
std::vector<double> TN84DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);
void TN84DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist);
std::vector<double> F84DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, double dblAlpha);
void F84DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                   double dblAlpha);
std::vector<double> TN93DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                                   double dblAlpha);
void TN93DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist,
                    double dblAlpha);
// LogDet with the plain F84 distance for pairs whose count matrix is singular.
std::vector<double> LogDetDistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);
void LogDetDistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist);
std::vector<double> Lake94DistMatrix(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen);
void Lake94DistToLast(const SeqList& vSeq, std::int32_t lNumSeq, std::int32_t lSeqLen, std::vector<double>& dblDist);

// p or -ln(1 - p) of two sequences over the sites without '-' or '?', with
// the binomial variance p(1 - p)/L, or p/((1 - p) L) for the Poisson form.
bool GetPairPoissonDist(const std::string& Seq1, const std::string& Seq2, double& dblDist, double& dblVar,
                        bool bPoisson);

}  // namespace korvi::distance
