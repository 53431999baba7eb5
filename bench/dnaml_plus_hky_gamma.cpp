// DNAML+ with HKY85 and gamma rates (shape estimated), ten trees kept, on
// 50 taxa x 2,000 sites, beside PhyML (-m HKY85 -c 4 -a e) on the same data
// in the same run: each printed with its seconds (target: at most PhyML's
// time), and the best tree of each evaluated by baseml under the same
// control values (target: ours no more than 1.0 below PhyML's).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "phylo/ml/BasemlRuns.h"
#include "phylo/ml/DNAMLPlusRun.h"
#include "tree/build/KORVIDLL.h"

namespace {

using korvi::tree::PrivateFolder;

const char* const kSimulate = R"(
suppressMessages(library(phangorn))
set.seed(99)
tr <- rtree(50, tip.label = sprintf("xzxz%d", 0:49), br = runif, min = 0.005, max = 0.1)
d <- simSeq(tr, l = 2000, bf = c(0.3, 0.2, 0.2, 0.3), Q = c(1, 4, 1, 1, 4, 1), rate = 1)
x <- toupper(as.character(d))
writeLines(c("50 2000", sprintf("%-10s %s", rownames(x), apply(x, 1, paste, collapse = ""))), "data.phy")
)";

// Answers every prompt with its default and keeps the trees it is shown.
class QuietHost : public korvi::Host {
public:
    std::vector<std::string> shown;
    korvi::MsgResult messageBox(const korvi::MessageBoxRequest& request) override {
        std::fprintf(stderr, "message: %s\n", request.text.c_str());  // a refusal would end the run unseen
        return korvi::MsgResult::OK;
    }
    std::optional<std::string> inputBox(const korvi::InputBoxRequest&) override { return std::nullopt; }
    std::optional<std::string> openFile(const korvi::FileDialogRequest&) override { return std::nullopt; }
    std::vector<std::string> openFiles(const korvi::FileDialogRequest&) override { return {}; }
    std::optional<std::string> saveFile(const korvi::FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> browseFolder(const std::string&, const std::string&) override { return std::nullopt; }
    korvi::ProgressSink& progress() override { return korvi::silentHost().progress(); }
    void yieldEvents() override {}
    void setBusy(bool) override {}
    void showTree(const korvi::TreeShowRequest& request) override { shown.push_back(request.newick); }
    void showChart(const korvi::ChartShowRequest&) override {}
};

double Seconds(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// baseml's log-likelihood of one tree (placeholder names) under HKY85 with
// the gamma shape estimated from 0.5.
double BasemlLnL(const std::vector<std::string>& seqs, const std::vector<std::string>& names, std::string tree) {
    korvi::phylo::ml::BasemlTreeOpt opt;
    opt.iModel = 4;
    opt.dKappa = 2;
    opt.bFixAlpha = false;
    opt.dAlpha = 0.5;
    std::vector<std::string> n = names;
    korvi::phylo::ml::BasemlTreeFit fit;
    if (!korvi::phylo::ml::RunBasemlOnTrees(seqs, n, 50, 2000, 1, tree, opt, fit)) return 0.0;
    return fit.dLnL.empty() ? 0.0 : fit.dLnL[0];
}

}  // namespace

int main() {
    PrivateFolder folder;
    std::ofstream(folder / "simulate.R") << kSimulate;
    if (std::system(("cd " + folder.path() + " && Rscript --vanilla simulate.R > /dev/null 2>&1").c_str()) != 0)
        return 1;
    std::vector<std::string> names(50), seqs(50);
    {
        std::ifstream in(folder / "data.phy");
        int n = 0, L = 0;
        in >> n >> L;
        for (int i = 0; i < 50; ++i) in >> names[static_cast<std::size_t>(i)] >> seqs[static_cast<std::size_t>(i)];
    }
    // The buffer holds U for T.
    std::vector<std::string> buffer = seqs;
    for (std::string& q : buffer)
        for (char& ch : q)
            if (ch == 'T') ch = 'U';
    QuietHost quiet;
    korvi::setHost(&quiet);

    auto start = std::chrono::steady_clock::now();
    korvi::phylo::DNAMLPlusState s;
    korvi::phylo::PrepareDNAMLPlusData(s, buffer, names, 50, 2000, true);
    s.lNumTree2Keep = 10;
    korvi::phylo::DNAMLPlusChoice c;
    for (std::size_t i = 0; i < 3; ++i) c.freqCells[i] = std::to_string(s.dblFreqAll[i]);
    c.freqCells[3] = std::to_string(1.0 - s.dblFreqAll[0] - s.dblFreqAll[1] - s.dblFreqAll[2]);
    c.modelIndex = 4;
    c.bVarRate = true;
    c.bFixAlpha = false;
    c.txtAlpha = "0.5";
    const bool done = korvi::phylo::RunDNAMLPlus(s, c, nullptr) == korvi::phylo::DNAMLRunEnd::Done;
    const double ours = Seconds(start);

    start = std::chrono::steady_clock::now();
    const bool phymlRan = std::system(("cd " + folder.path() +
                                       " && /usr/lib/phyml/bin/phyml -i data.phy -d nt -m HKY85 -c 4 -a e -b 0 "
                                       "--quiet > /dev/null 2>&1")
                                          .c_str()) == 0;
    const double phyml = Seconds(start);
    korvi::setHost(nullptr);

    // Both trees name the sequences as the data file does.
    const std::string ourTree = done && !quiet.shown.empty() ? quiet.shown.back() : "";
    std::string phymlTree;
    std::ifstream(folder / "data.phy_phyml_tree.txt") >> phymlTree;
    const double ourLnL = BasemlLnL(seqs, names, ourTree), phymlLnL = BasemlLnL(seqs, names, phymlTree);
    std::printf("ours:   %8.2f s  (search, ten trees fitted by baseml; baseml lnL of the best %.4f)\n", ours, ourLnL);
    std::printf("PhyML:  %8.2f s  (baseml lnL of its tree %.4f%s)\n", phyml, phymlLnL, phymlRan ? "" : ", FAILED");
    std::printf("ratio:  %8.3f  (target at most 1.0); lnL difference %.4f (target at least -1.0)\n", ours / phyml,
                ourLnL - phymlLnL);
    return done && phymlRan ? 0 : 1;
}
