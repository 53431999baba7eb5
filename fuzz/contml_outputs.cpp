// Feeds arbitrary bytes to the readers of contml's outputs: the likelihoods
// of its outfile, the trees of its tree file, and the per-character
// likelihoods of a tree over placeholder tips. Each either gives finite
// values or refuses with a RunError.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/comparative/Contml.h"
#include "foundation/RunError.h"

using namespace korvi::analysis::comparative;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (const double value : ContmlLnLikelihoods(bytes))
        if (!std::isfinite(value)) __builtin_trap();
    for (const std::string& tree : SplitTreeFile(bytes)) {
        if (tree.empty() || tree.back() != ';') __builtin_trap();
        try {
            const std::vector<double> values = {0.5, -1, 2, 0.25, 3, 1};
            const std::vector<double> lnL = ContinuousLocusLnL(tree, values, 3, 2);
            if (lnL.size() != 2) __builtin_trap();
        } catch (const korvi::RunError&) {
        }
    }
    return 0;
}
