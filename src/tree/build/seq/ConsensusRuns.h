#pragma once
// The runs of the distance-method window that end in a consensus tree: the
// trees of several distance matrices, and the trees of resampled data sets
// (bootstrap or jackknife). Trees are built on placeholder names, their
// majority-rule consensus comes from the consense adapter (in a private
// folder), and the names come back for the tree window and the report.

#include <optional>
#include <string>
#include <vector>

#include "foundation/Random.h"
#include "numeric/DistMatrix.h"
#include "seqio/buffer/MultSetData.h"
#include "tree/build/DistOptRecords.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// "xzxz0", "xzxz1", ...: the names every tree of a consensus run is built on.
std::vector<std::string> PlaceholderNames(int n);

// The trees (one per line, on the placeholder names) collected for a
// consensus, with the length of each item's tree (none for an item that gave
// no tree).
struct TreeCollection {
    std::string trees;
    int count = 0;
    std::vector<std::optional<double>> lengths;

    // Adds the tree of the next item; FastME's text follows the tree, the
    // others' precedes it, as the reports show them.
    void Add(const std::string& tree, double length, bool fastME);
    void AddFailure() { lengths.push_back(std::nullopt); }
    int failures() const { return static_cast<int>(lengths.size()) - count; }
};

// The majority-rule consensus of the collected trees rooted by the OTU at
// outgroupIndex, in the OTU names, every clade's percentage marked as a
// comment; the collected trees get the OTU names too. "" when consense gives
// nothing.
std::string ConsensusOfCollection(TreeCollection& collected, int outgroupIndex, const std::vector<std::string>& names);

// The tree-length table: one row per item ("no tree" for an item without a
// tree), then the mean and the standard deviation of the trees that were
// made, and a line saying how many items gave no tree when some did not.
std::string TreeLengthTable(const TreeCollection& collected);

// One tree per matrix and their consensus, shown and reported into sOutText;
// a caller that wants the tree alone (sNHTreeOnly) gets the consensus there,
// with no report and nothing shown. False, with the reason in sErrText, when
// no matrix gave a tree or the consensus failed.
bool MultDistMatToConsensus(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                            const std::vector<numeric::DistMatrix>& MatArrayIn, std::string& sOutText,
                            std::string& sErrText, ProgressSink* ProgressBar1, std::string* sNHTreeOnly = nullptr);

// lNumSet bootstrap or jackknife replicates of the aligned sequences (whole
// codons for codon data), one tree per replicate by the chosen distance and
// method, and their consensus, shown and reported into sOutText. With
// bOutDist the replicates' matrices are offered for saving (Cancel skips
// it). The replicates are drawn from `random`. sNHTreeOnly as for several
// matrices. False, with the reason in
// sErrText, for a count below 2, a model this version cannot compute, when
// no replicate gave a tree, or when the consensus failed.
bool ResampledSeqToConsensus(const TreeMethodOpt& TreeOpt, const ResampleOpt& ResampleOpt,
                             const DistModelOpt& DistOpt, const OTUSeqSet& tOTU, const UserTreeList& tUserTree,
                             DistInputKind kind, std::string& sOutText, std::string& sErrText,
                             ProgressSink* ProgressBar1, std::string* sNHTreeOnly = nullptr,
                             Random& random = Random::global());

// One tree per data set and, unless the trees alone are wanted, their
// majority-rule consensus, shown and reported. sNHTreeOut receives every
// set's tree followed by CR LF, in the OTU names (tree-only output
// included). False, with the message in sError, when a set gives no
// distances or no tree.
bool DistTreesMultSet(const TreeMethodOpt& TreeOpt, const DistModelOpt& DistOpt, const UserTreeList& tUserTree,
                      const seqio::MultSetData& data, DistInputKind kind, const PairwiseScoring* unaligned, bool bGetTreeOnly,
                      bool bOutDistMat, bool bOutTreeLen, std::string& sOut, std::string& sError,
                      std::string& sNHTreeOut, ProgressSink* ProgressBar1, ProgressSink* ProgressBar2);

}  // namespace korvi::tree
