#pragma once
// Runs that call the likelihood tree library many times: one search per
// bootstrap or jackknife replicate with the consensus of their trees, one
// search per data set of a multi-set file with their consensus and table,
// and the estimate of the F84 transition/transversion ratio on one fixed
// tree by Brent's minimisation of minus the log-likelihood.
//
// Data reach the library under placeholder names only; the sequence names
// come back into the trees at the end, as whole tip labels. The consensus
// works in a private folder: no file of the user's current folder is read,
// written or removed.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "phylo/ml/DNAMLInput.h"

namespace korvi {
class ProgressSink;
class Random;
}

namespace korvi::phylo {

// One aligned data set: its sequences under placeholder names.
struct MLDataSet {
    std::vector<std::string> sSeq;
    std::vector<std::string> sSeqName;
    std::int32_t lNumSeq = 0;
    std::int32_t lSeqLen = 0;
};

// Several data sets of the same sequences.
struct MLDataSets {
    std::vector<std::string> names;
    std::int32_t lNumSeqPerSet = 0;
    std::vector<std::vector<std::string>> sets;
    std::vector<std::int32_t> lengths;
};

// What one library call returned, its trees already cut to their length.
struct MLCallResult {
    std::string trees;
    std::vector<double> treeLnL;
    std::vector<double> siteLnL;
    std::vector<std::int32_t> patWt;
    std::int32_t numPat = 0;
};

// One call of the library with room for numTrees trees of treeLen
// characters. A failed call raises error 5 with the library's message; a
// stopped one raises the cancel error.
MLCallResult CallMLLibrary(const std::string& input, std::int32_t numTrees, std::int32_t treeLen,
                           std::int32_t numSites, bool withProgress);

// Room for one tree of n sequences on placeholders, 12 digits per length.
std::int32_t MLTreeLen(std::int32_t n);

// The placeholders "xzxz0" .. of n sequences.
std::vector<std::string> MLPlaceholders(std::int32_t n);

// Every placeholder of the first n names back to its name, highest index
// first, as whole tip labels.
void PutNamesBack(std::string& trees, const std::vector<std::string>& names, std::int32_t n);

// The ratio on one tree (sTree when bHaveTree, else a quick distance tree
// built into sTree). Minus the log-likelihood at the estimate, or 0 when no
// likelihood was computed (dblTTR then unchanged, or 20 when the quick
// tree's ratio was above 60).
double EstimateTTR(double& dblTTR, const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                   bool bHaveTree, ProgressSink* ProgressBar, std::int32_t lMaxIter, double dblTol,
                   std::string& sTree);

// The settings of a resampled run of the search window.
struct ResampledMLOptions {
    bool bBootstrap = true;
    bool bEstimateTTR = false;
    bool bJumble = false;
    DNAMLWindow window = DNAMLWindow::Search;  // whose header: the model-based one carries its kappa
};

// The outcome of a resampled or multi-set run.
struct ResampledMLResult {
    std::string sConsTree;   // consensus with clade percentages marked, names back
    std::string sRawTrees;   // the replicates' trees, names back
    std::int32_t made = 0;   // trees that entered the consensus
    std::int32_t failed = 0; // replicates that gave no tree
};

// lNumResample replicates of tData, one search each, and their consensus.
// All columns are drawn first, in order, from `random`, so a seed gives the
// same trees whatever the number of cores searching them. w.dblTTR ends
// holding the last replicate's ratio when estimating.
ResampledMLResult RunResampledML(const MLDataSet& tData, const std::vector<std::string>& sOTUName,
                                 std::int32_t iOutgroup, std::int32_t lNumResample, const ResampledMLOptions& options,
                                 DNAMLWindowState& w, ProgressSink* ProgressBar, ProgressSink* ProgressBar2,
                                 Random& random);

// One search per data set, their consensus and table; dblSetTTR receives
// the ratio of every set.
struct MultSetMLResult : ResampledMLResult {
    std::string sSetTable;
    std::vector<double> dblSetTTR;
    std::vector<double> dblSetLnL;
};
MultSetMLResult RunMultSetML(const MLDataSets& sets, const std::vector<std::string>& sOTUName, std::int32_t iOutgroup,
                             bool bEstimateTTR, bool bJumble, DNAMLWindowState& w, ProgressSink* ProgressBar,
                             ProgressSink* ProgressBar2);

// A line for the reports when some replicates or sets gave no tree.
std::string FailedTreesNote(std::int32_t failed, std::int32_t total, const char* items);

}  // namespace korvi::phylo
