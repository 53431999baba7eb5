#pragma once
// Many data sets of equal size (the multi-set record): one distance matrix
// and one tree per set with the majority-rule consensus of the trees, or one
// file holding every set's distance matrix.

#include <cstdint>
#include <string>

#include "seqio/buffer/MultSetData.h"
#include "tree/build/DistOptRecords.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::simulation {

// The distance choices: the position and text of the chosen entry of the
// distance list of the data kind (the lists of the distance-method window),
// the gamma shape of F84 and TN93 (0: none) and the weight of Ka in the
// weighted Li (1993) distance.
struct GenDistOpt {
    std::int16_t iMethod = 0;
    double dblAlpha = 0.0;
    double dblKsKaWt = 0.5;
    std::string sName;
};

// The tree choices are those of the distance-method window; FastME starts
// from the first tree of tUserTree when its initial tree is "user tree".
using TreeBuildOpt = tree::TreeMethodOpt;

// One tree per set of `data` and their consensus, shown in the tree window
// and reported in sOut: the options, "Trees:" with one tree per line in the
// sequence names, and the consensus under "Majority-rule consensus tree from
// N data sets." (N the trees built). A set whose distances cannot be
// computed gives no tree. False, with the reason in sError, for data the
// run cannot take, a distance this version does not compute, no tree at
// all, or a failed consensus.
bool BuildSetTrees(const TreeBuildOpt& tTreeOpt, const GenDistOpt& tDistOpt, tree::DistInputKind kind,
                   const tree::UserTreeList& tUserTree, const seqio::MultSetData& data, std::string& sOut,
                   std::string& sError, ProgressSink* pbSets, bool bShowSecondBar, ProgressSink* pbSecond);

// The ".dis" file beside the input data file (its path without the
// extension, and ".dis"); nothing when there is no input file.
std::string SetDistFilePath(const std::string& sSeqFile);

// Every set's distance matrix (iDecimals decimals, square lower-triangle
// blocks, each opened by an empty line) written to `path`, replacing it.
// sOut: "Distance matrices have been saved to " and the path, and a line
// naming the sets whose distances could not be computed (they are not
// written). False, with the reason in sError, when no set gave distances.
bool WriteSetDistMatrices(const GenDistOpt& tDistOpt, tree::DistInputKind kind, const seqio::MultSetData& data,
                          const std::string& path, std::string& sOut, std::string& sError, ProgressSink* pbSets,
                          ProgressSink* pbSecond, std::int16_t iDecimals);

}  // namespace korvi::analysis::simulation
