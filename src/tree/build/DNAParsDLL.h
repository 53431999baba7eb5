#pragma once
// The parsimony library's one entry point: the search for the most
// parsimonious trees of a block of aligned nucleotide sequences, or the
// scores of the trees of a user-tree file, with the calling convention the
// parsimony runs share (blocks of fixed-width text, trees written back into
// the sequence block, per-tree and per-site outputs in caller-sized arrays).

#include <cstdint>
#include <span>
#include <string>

namespace korvi::tree {

// The width of every name in the name block the library reads.
inline constexpr std::int32_t kDNAParsNameWidth = 20;

// Results other than 0.
enum class DNAParsResult : std::int32_t {
    Done = 0,
    BadInput = 1,      // fewer than three sequences, a block shorter than n x L, bad sizes
    BadTreeFile = 2,   // unreadable user-tree file, a wrong tree count, a tree without every taxon once
    NoRoom = 3,        // the output arrays or the block cannot hold what the call must write
};

// Arguments, in order:
//  outgroupOpt, outgroup: 0, or -1 with the 1-based outgroup (the trees are
//    rooted on the outgroup's branch; the first sequence when 0);
//  jumble, numJumble: 1 and the number of random addition orders, or 0;
//  seqBlock: n x L characters, then room; receives the trees from its start,
//    each ending in ";", all of one length (never past its end);
//  nameBlock: n names of 20 characters (trailing blanks dropped);
//  n, L;
//  userTree, treeFile: 1 and a file whose first line is the number of trees,
//    then rooted Newick trees with the names of nameBlock: the trees are
//    scored instead of searched; 0 and "" otherwise;
//  stepDiffSE, stepDiffZ, stepDiff, treeSteps: one value per user tree: the
//    standard error of the tree's step difference from the shortest tree
//    (from the per-site differences), its z value, the difference, the
//    length (unused in a search);
//  perSite, siteSteps: 1 and L values receiving the steps of each site on the
//    best tree, or 0;
//  length: steps of the best (or only) tree; numTrees, textLength: the trees
//    written into seqBlock and their characters (user trees: the trees scored, 0);
//  showProgress: 1 shows the addition orders on the Host's progress bar,
//    whose Stop ends the search with the cancel error.
std::int32_t DNAParsDLLWithProgress(std::int32_t outgroupOpt, std::int32_t outgroup, std::int32_t jumble,
                                    std::int32_t numJumble, std::string& seqBlock, const std::string& nameBlock,
                                    std::int32_t n, std::int32_t L, std::int32_t userTree,
                                    const std::string& treeFile, std::span<double> stepDiffSE,
                                    std::span<double> stepDiffZ, std::span<double> stepDiff,
                                    std::span<double> treeSteps, std::int32_t perSite,
                                    std::span<std::int32_t> siteSteps, double& length, std::int32_t& numTrees,
                                    std::int32_t& textLength, std::int32_t showProgress);

}  // namespace korvi::tree
