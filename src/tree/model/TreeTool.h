#pragma once
// The reading side of the tree-view tool: a Newick tree read into MyNode
// nodes captioned as the tool shows them (root "1", inner nodes "2", "3",
// ... in the order of their "(", tips by their labels), optionally rooted on
// the parent of a named tip, written back with the tool's length texts, and
// its pairs of sister tips counted. The tree-view side is in ui/TreeToolView.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tree/model/MyNode.h"

namespace korvi::tree {

// A branch length as the tool writes it: rounded to 5 decimals (halves to
// even), shortest decimal form, "." as separator ("0.25", "-1.5", "2.12346",
// and "0" for nothing).
std::string TreeToolLengthText(double x);

// "(" children ")" with every child's length text after ":", no root
// length, no ";".
void OutTreeBranchlen(const MyNode& node, std::string& TreeOut);

class TreeTool {
public:
    // Reads the tree; the tip labels go to the name list, which starts as a
    // copy of sOTUname and must have room for every tip. With bReRoot the
    // tree is rooted on the parent of the tip sOTUname[RootNum], that tip
    // first. Errors go to the error box: Abort gives false.
    bool ReadNHTree(const std::string& sNHTree, const std::vector<std::string>& sOTUname,
                    std::unique_ptr<MyNode>& RootNode, bool bReRoot, std::int32_t RootNum);
    // Reads, re-roots and appends the re-rooted tree and ";" to ReRootedNHTree.
    bool ReRootNHTree(const std::string& sNHTree, const std::vector<std::string>& sOTUname, std::int32_t RootNum,
                      std::string& ReRootedNHTree);
    // Adds the tree's number of sister-tip pairs.
    void GetNumPair(const std::string& sNHTree, const std::vector<std::string>& sOTUname, std::int32_t& NumPair);

    // The tip labels of the last read, in reading order.
    const std::vector<std::string>& Names() const { return names_; }

private:
    std::unique_ptr<MyNode> ParseTreeText(const std::string& sNHTree);
    void ReRoot(std::unique_ptr<MyNode>& root, const std::string& tip);

    std::vector<std::string> names_;
};

}  // namespace korvi::tree
