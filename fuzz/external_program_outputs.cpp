// Feeds arbitrary bytes to the readers of the external programs' results: as
// a PHYLIP outfile to the likelihood read-out, and split at the first NUL
// into a PhyML statistics file and tree file to the check that PhyML's
// results are whole. A read-out is a finite number, nothing, or a refusal of
// the output as unreadable (error 62); the check passes only when the
// statistics name the log-likelihood and the tree file holds "(".

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "foundation/RunError.h"
#include "phylo/external/PhyMLRun.h"
#include "phylo/external/PhylipRun.h"

using namespace korvi::phylo::external;
using korvi::fuzz::Check;

namespace {

void CheckLikelihoodReadOut(const std::string& outfile) {
    try {
        const std::optional<double> value = NegLnLikelihood(outfile);
        Check(!value || std::isfinite(*value));
        Check(!value || outfile.find("Ln Likelihood") != std::string::npos);
    } catch (const korvi::RunError& error) {
        Check(error.number() == 62);
    }
}

void CheckPhyMLResults(const std::string& stats, const std::string& tree) {
    try {
        RequireWholePhyMLResults("data.phy_phyml_stats.txt", stats, "data.phy_phyml_tree.txt", tree, 1);
    } catch (const korvi::RunError& error) {
        Check(error.number() == 62);
        return;
    }
    Check(stats.find("Log-likelihood:") != std::string::npos && tree.find('(') != std::string::npos);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    CheckLikelihoodReadOut(text);
    const std::size_t cut = text.find('\0');
    CheckPhyMLResults(text.substr(0, cut), cut == std::string::npos ? std::string() : text.substr(cut + 1));
    return 0;
}
