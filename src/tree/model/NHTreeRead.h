#pragma once
// Newick (New Hampshire) text to MyNode trees and back, re-rooting, and the
// measures taken from tree text without building a tree.
//
// Trees read here number their nodes as every caller expects: leaves 0..N-1
// in the order of the text, the root N, inner nodes N+1, N+2, ... in
// pre-order. Writers append the subtree below the node they are given (not
// its own branch) and leave the final ";" to the caller. A name holding a
// character Newick reserves is written with "_" in its place. The readers
// poll the Stop while they read a long text (CancelRequest.h).

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "tree/model/MyNode.h"

namespace korvi::tree {

// ---- reading ---------------------------------------------------------------

// Reads ordinary Newick: names, lengths after ":", a label after each ")",
// bracketed comments, quoted names. True and the root when read; false and
// the error text when the parentheses do not balance (root untouched). Other
// malformed text raises a RunError. With reRoot the tree is rooted on the
// parent of the leaf named outgroup, which becomes the root's first child.
bool ReadNHTree(const std::string& treeText, std::unique_ptr<MyNode>& root, bool reRoot,
                std::string& errorText, const std::string& outgroup);

// Reads the labelled form written by TreeToNHWithNodeLabel: every inner node
// followed by ":[value]length"; the value becomes the support. On return the
// text holds the prepared inner text (outer parentheses and ";" cut).
bool ReadNHTreeWithSupport(std::string& treeText, std::unique_ptr<MyNode>& root, bool reRoot,
                           std::string& errorText, const std::string& outgroup);

// As ReadNHTreeWithSupport without re-rooting; inner nodes get no Parent link
// and keep their label text as Caption (the dated trees' ages).
bool ReadNHTreeForDisplay(std::string& treeText, std::unique_ptr<MyNode>& root, std::string& errorText,
                          const std::string& unused);

// The preparation and parse behind ReadNHTree, without re-rooting.
bool ParseNHTreeText(const std::string& treeText, std::unique_ptr<MyNode>& root, std::string& errorText);

// Makes `node` (a node of the tree owned by `root`) the root of its tree;
// every branch keeps its length. Afterwards `root` owns the tree from `node`.
void ReverseParentChain(std::unique_ptr<MyNode>& root, MyNode& node);

// Makes `node` the root; support values move with their branches. The two
// arguments swap: `root` owns the tree from the former node, and `node`
// points to the former root.
void ReRootAtNode(std::unique_ptr<MyNode>& root, MyNode*& node);

// The position of the first of the characters `anyOf` from `from` on outside
// bracketed comments and quoted names (a "[" is found where a comment
// begins); npos when there is none. An unclosed comment or quote before it
// raises a refusal.
std::size_t FindInNewick(std::string_view text, std::string_view anyOf, std::size_t from = 0);

// The position of the ";" that ends the tree text begun at `from`: the first
// one outside bracketed comments and quoted names, which may hold any
// character; npos when there is none. An unclosed comment or quote raises a
// refusal.
std::size_t NewickTreeEnd(std::string_view text, std::size_t from = 0);

// The position of the first "(" outside bracketed comments and quoted names,
// where the first tree begins; npos when there is none. An unclosed comment
// or quote before it raises a refusal.
std::size_t NewickTreeStart(std::string_view text);

// Whether the text holds a tree at all: a "(" before the ";" that
// NewickTreeEnd finds, both outside comments and quoted names. An unclosed
// comment or quote before that ";" raises a refusal.
bool HoldsNewickTree(std::string_view text);

// The tree text without its bracketed comments, keeping the support values
// that a comment right after a ":" holds (":[95]0.1") and quoted names as
// they are.
std::string WithoutNewickComments(std::string_view text);

// Blanks every bracketed comment from position `start` (0-based, the first
// "[") on in `text` and returns the text with comments and blanks removed.
// A "[" without a later "]" raises a RunError.
std::string StripTreeComments(std::string& text, std::size_t start);

// ---- writing -----------------------------------------------------------------

void TreeToNHTopology(const MyNode& node, std::string& text);
// Lengths with 5 decimals; adds the absolute branch lengths to treeLength.
void TreeToNHString(const MyNode& node, std::string& text, double& treeLength);
// As TreeToNHString with ":[label]" before every inner length: the caption
// without commas (captionFlag) or the 3-decimal Dist2Tip.
void TreeToNHWithNodeLabel(const MyNode& node, std::string& text, double& treeLength, bool captionFlag);
// The labelled form that ReadNHTreeWithSupport reads: every inner node
// followed by ":[support]length" (its BootstrapVal).
void TreeToNHWithSupport(const MyNode& node, std::string& text, double& treeLength);
// Writes the subtree with the age summaries of T as labels, stores the
// node's own summary in its Caption and appends ";".
void TreeToNHWithAgeStats(MyNode& node, std::string& text, double& treeLength);
void TreeToNHSubtreeWithAgeStats(MyNode& node, std::string& text, double& treeLength);
// The three rooted trees of an unrooted tree with a three-way root, one per
// line (CR LF). Unbalanced text leaves outText as it was.
void GetThreeRootedTrees(const std::string& treeText, const std::vector<std::string>& names,
                         std::int32_t nameCount, std::string& outText);

// ---- measures of tree text -----------------------------------------------------

bool IsRootedTree(const std::string& treeText);
bool GetTreeShapeCounts(const std::string& treeText, std::int32_t& nodeCount, std::int32_t& leafCount,
                        bool& rooted);
std::int32_t CountTreeOTUs(const std::string& treeText, bool& rooted);
void GetTreeOTUNames(const std::string& treeText, std::vector<std::string>& names, std::int32_t& leafCount,
                     bool& rooted);
// Adds the signed branch lengths below the node to total.
void GetTreeLen(const MyNode& node, double& total);

}  // namespace korvi::tree
