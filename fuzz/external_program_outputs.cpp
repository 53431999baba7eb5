// Feeds arbitrary bytes to the readers of the external programs' results: as
// a PHYLIP outfile to the likelihood read-out, and split at the first NUL
// into a PhyML statistics file and tree file to the check of PhyML's
// results. A read-out is a finite number or nothing; a check passes only
// when the statistics name the log-likelihood and the tree file holds "(" before ";".

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "phylo/external/PhyMLRun.h"
#include "phylo/external/PhylipRun.h"

using namespace korvi::phylo::external;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::optional<double> value = NegLnLikelihood(text);
    if (value && !std::isfinite(*value)) __builtin_trap();
    if (value && text.find("Ln Likelihood") == std::string::npos) __builtin_trap();
    const std::size_t cut = text.find('\0');
    const std::string stats = text.substr(0, cut);
    const std::string tree = cut == std::string::npos ? std::string() : text.substr(cut + 1);
    if (CheckPhyMLResults(stats, tree).empty() &&
        (stats.find("Log-likelihood:") == std::string::npos || tree.find('(') == std::string::npos))
        __builtin_trap();
    return 0;
}
