#pragma once
// Trees evaluated with binary data: the likelihood of the loaded binary
// characters on each tree of a file under the two-rate and the one-rate
// model, and the report of the fits.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/comparative/Likelihood.h"

namespace korvi::analysis::comparative {

// The two state symbols of binary data, in order of first appearance over
// all sequences ("-" and "?" are missing values, not states); one symbol when
// the data hold only one. The message for data with a third symbol or with no
// value at all, or "" when the symbols are found.
std::string BinaryStateSymbols(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                               std::int32_t lNumSeq, std::string& states);

// Both models fitted on one tree, or why not: a tree that cannot be read
// (unreadable) or one the data cannot be fitted to (problem only).
struct TreeBinaryFits {
    bool unreadable = false;
    std::string problem;
    BinaryFit two;
    BinaryFit one;
};

// Reads the Newick text and fits both models; a Stop travels on, every other
// error becomes the tree's problem.
TreeBinaryFits FitBinaryTree(const std::string& newick, const std::vector<std::string>& sSeq,
                             const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, std::int32_t lSeqLen,
                             const std::string& states, ProgressSink& bar);

// One tree: each model's rates, lnL and pattern table; the two-rate model's
// rates are named by the symbols of `states` (Alpha out of its first symbol).
std::string OneTreeBinaryReport(const BinaryFit& two, const BinaryFit& one, const std::string& states);
// Several trees: one row per tree and model; a tree without fits gets the
// row "k*" and is named at the end.
std::string SeveralTreesBinaryReport(const std::vector<TreeBinaryFits>& trees, const std::string& states);

}  // namespace korvi::analysis::comparative
