// Feeds arbitrary bytes as the tree file of the character analyses
// (contrasts, discrete characters, continuous-character likelihood). A read
// either gives clean Newick trees without blanks or line breaks, each but a
// trailing remnant ending in ";", or fails (after telling the user, or with a
// RunError for an unclosed comment) with the trees as they were.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/comparative/TreePruning.h"
#include "foundation/RunError.h"

using korvi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string path =
        korvi::fuzz::WriteTempInput("trees.tre", std::string_view(reinterpret_cast<const char*>(data), size));
    std::vector<std::string> trees = {"kept"};
    bool rooted = false;
    bool read = false;
    try {
        read = korvi::analysis::comparative::ReadCharacterTrees(path, trees, rooted);
    } catch (const korvi::RunError&) {
    }
    if (!read) {
        Check(trees == std::vector<std::string>{"kept"});
        return 0;
    }
    Check(!trees.empty() && trees.front().back() == ';');
    for (std::size_t k = 0; k < trees.size(); ++k) {
        Check(!trees[k].empty() && trees[k].find_first_of(" \t\r\n") == std::string::npos);
        Check(k + 1 == trees.size() || trees[k].back() == ';');
    }
    return 0;
}
