#pragma once
// The runs of the distance-method window that start from sequences: the
// distance step they share, one tree from one set of sequences, and the
// trees of several data sets with their consensus. Options and data come as
// the window's plain records, so every run works without the window.

#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "tree/build/DistOptRecords.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// Whether this version computes the model of that list position for that
// kind of data, and the message for a model it does not.
bool SeqDistModelComputed(DistInputKind kind, int iModel);
std::string UnavailableModelText(const DistModelOpt& DistOpt);

// The distances of the first n sequences (L sites each) under the model
// DistOpt chooses for that kind of data, labelled by `names`. The Li (1993)
// codon distances use the current genetic code. False, with the reason in
// `details`, for a model or input this version cannot compute (unaligned
// sequences) and for data a composite estimate refuses. A composite estimate puts its summary into `summary`
// when given; "MLCompositeF84" hands its transition/transversion ratio to
// F84TTR instead when that is given.
bool ComputeSeqDistMatrix(const std::vector<std::string>& seqs, const std::vector<std::string>& names, int n, int L,
                          DistInputKind kind, const PairwiseScoring* unaligned, const DistModelOpt& DistOpt,
                          numeric::DistMatrix& matrix, std::string& details, std::string* summary = nullptr,
                          double* F84TTR = nullptr);

// The caption sentence of the distance model (possibly empty); the model's
// references and the program's own go to refList.
std::string DistModelPhrase(const DistModelOpt& DistOpt, DistInputKind kind, std::string& refList);

// One tree from the sequences of tOTU. With bGetTreeOnly only sNHTreeOut is
// set; otherwise sOut receives the report and the tree is shown through the
// Host. False, with the message in sError, when no tree was made. F84TTR,
// when given, receives the ratio of "MLCompositeF84".
bool DistTreeFromSeq(const TreeMethodOpt& TreeOpt, const DistModelOpt& DistOpt, const UserTreeList& tUserTree,
                     const OTUSeqSet& tOTU, DistInputKind kind, const PairwiseScoring* unaligned, bool bGetTreeOnly,
                     std::string& sOut, std::string& sError, std::string& sNHTreeOut, ProgressSink* ProgressBar,
                     double* F84TTR = nullptr);

// A quick FastME tree (GME start, swapping, balanced lengths) of the first n
// aligned sequences: composite-likelihood F84 distances for nucleotides
// (their ratio into F84TTR), Poisson distances for amino acids. Nothing is
// shown. False, with the reason in sError, when no tree was made.
bool QuickTreeFromSeq(bool bNuc, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      int lNumOTU, int lSeqLen, std::string& sError, std::string& sNHTree, ProgressSink* ProgressBar,
                      double& F84TTR);

}  // namespace korvi::tree
