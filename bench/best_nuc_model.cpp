// "Find best nuc. sub. model" on 50 taxa x 2,000 sites: the eight baseml fits
// and the report, beside phangorn's modelTest(G = FALSE, I = FALSE) on the
// same tree and data in the same run, each printed with its seconds (target:
// at most 0.5 of modelTest's time).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "phylo/ml/BestNucModel.h"
#include "tree/build/KORVIDLL.h"

namespace {

const char* const kSimulate = R"(
suppressMessages(library(phangorn))
set.seed(77)
tr <- rtree(50, tip.label = sprintf("xzxz%d", 0:49), br = runif, min = 0.005, max = 0.1)
d <- simSeq(tr, l = 2000, bf = c(0.3, 0.2, 0.2, 0.3), Q = c(1, 4, 1, 1, 4, 1))
x <- toupper(as.character(d))
writeLines(paste(rownames(x), apply(x, 1, paste, collapse = "")), "data.txt")
ut <- unroot(tr)
writeLines(write.tree(ut), "tree.tre")
start <- Sys.time()
mt <- modelTest(d, ut, G = FALSE, I = FALSE)
writeLines(sprintf("%.3f %s", as.numeric(Sys.time() - start, units = "secs"), mt$Model[which.min(mt$BIC)]), "r.txt")
)";

}  // namespace

int main() {
    korvi::tree::PrivateFolder folder;
    std::ofstream(folder / "simulate.R") << kSimulate;
    if (std::system(("cd " + folder.path() + " && Rscript --vanilla simulate.R > /dev/null 2>&1").c_str()) != 0)
        return 1;
    std::vector<std::string> names(50), seqs(50);
    {
        std::ifstream in(folder / "data.txt");
        for (std::string name, seq; in >> name >> seq;) {
            const auto k = static_cast<std::size_t>(std::stoi(name.substr(4)));
            names[k] = name;
            seqs[k] = seq;
        }
    }
    std::string tree, rChoice;
    double rSeconds = 0.0;
    std::ifstream(folder / "tree.tre") >> tree;
    std::ifstream(folder / "r.txt") >> rSeconds >> rChoice;

    const auto start = std::chrono::steady_clock::now();
    std::string report;
    const bool fitted =
        korvi::phylo::FitNucModels(seqs, names, names, 50, 2000, tree, korvi::phylo::BestNucModelRun{}, report);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("ours:      %8.2f s  (eight baseml fits and the report%s)\n", ours, fitted ? "" : ", FAILED");
    std::printf("modelTest: %8.2f s  (best by BIC: %s)\n", rSeconds, rChoice.c_str());
    std::printf("ratio:     %8.3f  (target at most 0.5)\n", ours / rSeconds);
    return fitted ? 0 : 1;
}
