// Tree files as the bipartition comparison reads them: split into trees,
// then compared tree 1 against the others (the quick variant, which shows
// nothing) and in all pairs without the consensus drawing.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/RunError.h"
#include "tree/build/mEvolverTree.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        std::vector<std::string> trees = korvi::tree::SplitTreeList(text);
        if (trees.size() > 20)
            trees.resize(20);
        std::string numbered = std::to_string(trees.size() + 3) + " " + std::to_string(trees.size()) + "\r\n";
        for (const std::string& tree : trees)
            numbered += tree + "\r\n";
        std::vector<double> shared;
        std::int32_t partitions = 0;
        std::string report;
        if (!trees.empty())
            korvi::tree::GetBiPartitionDist(static_cast<std::int32_t>(trees.size()), trees, 1, false, shared,
                                            partitions, report);
        std::string out, error;
        korvi::tree::ECalculateBiPartitions(out, error, numbered, 1);
        korvi::tree::ECalculateBiPartitions(out, error, numbered, 2);
    } catch (const korvi::RunError&) {
        // Malformed tree text (a comment never closed, too) is reported as a
        // run-time error: that is fine.
    }
    return 0;
}
