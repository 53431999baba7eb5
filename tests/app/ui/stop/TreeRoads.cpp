// The long runs of tree building and the phylogenetic analyses: likelihood
// and parsimony searches, trees from distances, saturation.

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/stop/StopRoads.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSteel.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"
#include "support/Descendants.h"

namespace korvi::app::stop_roads {
namespace {

void RunLikelihood(frmStart& main, std::function<void(phylo::frmDNAMLOpt&)> choose) {
    test::WhenShown<phylo::frmDNAMLOpt>([choose](phylo::frmDNAMLOpt& w) {
        choose(w);
        Go(w, "cmdGo");
    });
    main.runCommand("PhylFastDNAML");
}

// The search's last rearrangements move every subtree across the whole
// tree: the longest stretch of its work.
void GlobalRearrangements(phylo::frmDNAMLOpt& w) {
    test::Click(w, "chkGlobal");
    auto* cross = w.findChild<QSpinBox*>("udN1");
    cross->setValue(cross->maximum());
}

// The nucleotide distances of the distance window, by their place in its list.
enum class Distance { TN93 = 6, MLCompositeTN93 = 11, LSCompositeGTR = 14 };

// A tree from the distances of the aligned sequences: `method` and the
// distance chosen, then whatever `more` does, then Run.
void RunDistances(frmStart& main, const char* method, Distance distance,
                  std::function<void(tree::frmDistOpt&)> more = {}) {
    // The window comes once the sequences are ordered by their divergence,
    // which shows the bar for thousands of them.
    test::OnceShown<tree::frmDistOpt>([method, distance, more](tree::frmDistOpt& w) {
        test::Click(w, method);
        w.findChild<QComboBox*>("cboNucAADis")->setCurrentIndex(static_cast<int>(distance));
        if (more) more(w);
        Go(w, "cmdDone");
    });
    main.runCommand("PhylDistAligned");
}

// Bootstrapped data sets, each with its tree, and their consensus.
void Bootstrapped(tree::frmDistOpt& w, const char* sets) {
    test::Click(w, "chkResample");
    test::Click(w, "optBootstrap");
    w.findChild<QLineEdit*>("txtNumSet")->setText(sets);
}


void RunParsimony(frmStart& main, std::function<void(tree::frmMPOpt&)> choose = {}) {
    test::WhenShown<tree::frmMPOpt>([choose](tree::frmMPOpt& w) {
        if (choose) choose(w);
        Go(w, "cmdDone");
    });
    main.runCommand("PhylMPNuc");
}

const std::pair<std::string, int> kParsimonySearch = {
    "src/tree/build/FitchParsimony.cpp: ThrowIfCancelled(\"SearchParsimony\");", 4};
const std::pair<std::string, int> kJoining = {"src/tree/build/MyNJ.cpp: ThrowIfCancelled(\"BuildNJTree\");", 1};
const std::pair<std::string, int> kResampledDistances = {
    "src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"ResampledSeqToConsensus\");", 1};
const std::pair<std::string, int> kMinimumEvolution = {"src/tree/build/MinEvoTree.cpp: ThrowIfCancelled(\"FastME\");", 2};
const std::pair<std::string, int> kCountedPairs = {
    "src/distance/composite/CompositeFit.cpp: ThrowIfCancelled(\"MLCompositeDist\");", 1};
const std::pair<std::string, int> kAllPairs = {"src/distance/PairLoop.h: ThrowIfCancelled(\"ForEachPairPacked\");", 1};

}  // namespace

const std::vector<StopRoad>& TreeRoads() {
    static const std::vector<StopRoad> roads = {
        {"LikelihoodSearch",
         {{"src/phylo/ml/MLSearch.cpp: PollStop(options_);", 2},
          {"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"EstimateTTR\");", 1}},
         [] { return BufferOf(test::Descendants(85, 1000)); },
         [](frmStart& main) {
             RunLikelihood(main, GlobalRearrangements);
         }},
        {"ResampledLikelihood",
         {{"src/phylo/ml/MLResampling.cpp: if (CancelRequested()) stop = true;", 1},
          {"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"RunResampledML\");", 1}},
         [] { return BufferOf(test::Descendants(85, 1000)); },
         [](frmStart& main) {
             RunLikelihood(main, [](phylo::frmDNAMLOpt& w) {
                 GlobalRearrangements(w);
                 test::Click(w, "optUserTTR");
                 w.findChild<QLineEdit*>("txtUserTTR")->setText("2");
                 test::Click(w, "chkResample");
                 test::Click(w, "optBootstrap");
                 w.findChild<QLineEdit*>("txtNumResample")->setText("2");
             });
         }},
        {"Parsimony",
         {kParsimonySearch},
         [] { return BufferOf(test::Descendants(60, 800)); },
         [](frmStart& main) { RunParsimony(main); }},
        {"ResampledParsimony",
         {kParsimonySearch, {"src/tree/build/MPRuns.cpp: ThrowIfCancelled(\"RunMPResampled\");", 1}},
         [] { return BufferOf(test::Descendants(30, 400)); },
         [](frmStart& main) {
             RunParsimony(main, [](tree::frmMPOpt& w) {
                 test::Click(w, "chkResample");
                 test::Click(w, "optResample0");
                 w.findChild<QLineEdit*>("txtNumSet")->setText("6");
             });
         }},
        {"NeighbourJoining",
         {kAllPairs, kJoining},
         [] { return BufferOf(test::Descendants(1400, 60)); },
         [](frmStart& main) { RunDistances(main, "optMethodNJ", Distance::TN93); }},
        {"MinimumEvolution",
         {kAllPairs, kMinimumEvolution},
         [] { return BufferOf(test::Descendants(900, 100)); },
         [](frmStart& main) { RunDistances(main, "optMethodFastME", Distance::TN93); }},
        {"BootstrappedDistanceTrees",
         {kAllPairs, kJoining, kResampledDistances},
         [] { return BufferOf(test::Descendants(100, 300)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodNJ", Distance::TN93, [](tree::frmDistOpt& w) { Bootstrapped(w, "100"); });
         }},
        {"MLCompositeDistances",
         {kJoining, kResampledDistances,
          {"src/distance/composite/CompositeFit.cpp: ThrowIfCancelled(\"CompositeFit\");", 1}, kCountedPairs},
         [] { return BufferOf(test::Descendants(100, 1000)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodNJ", Distance::MLCompositeTN93,
                          [](tree::frmDistOpt& w) { Bootstrapped(w, "200"); });
         }},
        {"LSCompositeDistances",
         {kJoining, kResampledDistances, kCountedPairs,
          {"src/distance/composite/GTRRateMatrix.cpp: ThrowIfCancelled(\"LSCompositeDist\");", 1}},
         [] { return BufferOf(test::Descendants(60, 1000)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodNJ", Distance::LSCompositeGTR,
                          [](tree::frmDistOpt& w) { Bootstrapped(w, "60"); });
         }},
        {"FittedUserTrees",
         {kAllPairs, {"src/tree/build/DistRuns.cpp: ThrowIfCancelled(\"EvalUserTreesFromMat\");", 1}},
         [] { return BufferOf(test::Descendants(160, 300)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodFitch", Distance::TN93,
                          [](tree::frmDistOpt& w) { test::Click(w, "ChkFitchUserTree"); });
         }},
        {"MinimumEvolutionOfUserTrees",
         {kAllPairs, kMinimumEvolution,
          {"src/tree/build/FastMEUserTrees.cpp: ThrowIfCancelled(\"FastMEUserTrees\");", 1}},
         [] { return BufferOf(test::Descendants(70, 300)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodFastME", Distance::TN93, [](tree::frmDistOpt& w) {
                 w.findChild<QComboBox*>("cboInitialTree")->setCurrentIndex(0);
             });
         }},
        {"SaturationPlot",
         {{"src/phylo/saturation/mSSPlot.cpp: ThrowIfCancelled(\"SSPlotNucBased\");", 1},
          {"src/numeric/ThinPointsForScreen.cpp: ThrowIfCancelled(\"ThinPointsForScreen\");", 1}},
         [] { return BufferOf(test::Descendants(450, 300)); },
         [](frmStart& main) { RunWithDefaults<phylo::frmSSPlot>(main, "GraphSaturation", "cmdDone"); }},
        {"SubstitutionSaturationOfSubsets",
         {{"src/phylo/saturation/mSubSatur.cpp: ThrowIfCancelled(\"HugeSubSatur\");", 1}},
         [] { return BufferOf(test::Descendants(64, 60000)); },
         [](frmStart& main) { RunWithDefaults<phylo::frmSubSatur>(main, "AnaSubSatQel", "cmdGo"); }},
        {"PhylogeneticSignalOfQuartets",
         {{"src/phylo/saturation/mSteel93Test.cpp: ThrowIfCancelled(\"Steel93Test\");", 1}},
         [] { return BufferOf(test::Descendants(30, 80000)); },
         [](frmStart& main) { RunWithDefaults<phylo::frmSteel>(main, "AnaSubSatSteel", "cndDone"); }},
    };
    return roads;
}

INSTANTIATE_TEST_SUITE_P(FromTheMainWindow, StopRoads, ::testing::ValuesIn(TreeRoads()), RoadName);

}  // namespace korvi::app::stop_roads
