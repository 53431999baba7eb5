#pragma once
// Trees compared by their shared bipartitions: the comparison routine that
// writes the counts as text, and the report built from that text, in the
// one-tree-against-the-others and the all-pairs modes.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::tree {

// Compares the trees of the tree-set text ("N T" on the first line, then T
// Newick trees whose tips are the OTU numbers 1..N) and writes the counts
// to sOutBuf: mode 1 compares tree 1 with every other tree, mode 2 all pairs.
// Returns non-zero on success; on failure sErrBuf holds the reason.
std::int32_t ECalculateBiPartitions(std::string& sOutBuf, std::string& sErrBuf, const std::string& sTreeSet,
                                    std::int32_t mode);

// The trees of a Newick file, one per element, each ending in ";" (text
// after the last ";" is no tree; a ";" in a comment or a quoted name ends
// none).
std::vector<std::string> SplitTreeList(const std::string& text);

// The shared-bipartition report of the lNumTree trees in sTree (one Newick
// tree per element, tree 1 first). OneVsAll1AllPairs2 1: tree 1 against the
// others (dblNumShared gets T-1 counts; with bFullOutput the partition
// tables and both drawings of tree 1); 2: all pairs (the consensus tree is
// drawn first; dblNumShared is T x T, row-major, row j holding the counts
// shared with the earlier trees). lNumPartition gets N-3. False with the
// reason in sOut when the trees cannot be compared.
bool GetBiPartitionDist(std::int32_t lNumTree, const std::vector<std::string>& sTree,
                        std::int32_t OneVsAll1AllPairs2, bool bFullOutput, std::vector<double>& dblNumShared,
                        std::int32_t& lNumPartition, std::string& sOut);

// The report of GetBiPartitionDist from the comparison's output, for trees
// whose OTUs (1..N in the output) are `names` (exposed for its tests). A
// count of the output that is not one whole number raises error 62 naming
// its line.
void ReportBiPartitions(const std::string& output, std::int32_t lNumTree, const std::vector<std::string>& names,
                        bool rooted, std::int32_t OneVsAll1AllPairs2, bool bFullOutput,
                        std::vector<double>& dblNumShared, std::string& sOut);

}  // namespace korvi::tree
