// The long runs of tree building and the phylogenetic analyses: likelihood
// and parsimony searches, trees from distances (of one data set or of the
// sets of a multi-set file), saturation.

#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "align/pairwise/ui/frmPairwiseAlnParam.h"
#include "app/ui/stop/StopRoads.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSteel.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "seqio/buffer/DoSeqMult.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/MultSetFile.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/build/ui/frmMPOpt.h"
#include "support/Descendants.h"

namespace korvi::app::stop_roads {
namespace trees {
namespace {

// The window's answer is arranged first, then the command that opens the window is given. `choose`
// is called without a check, so it must hold a function: an empty one would throw, unlike in
// RunParsimony, where it may be left out.
void RunLikelihood(frmStart& main, std::function<void(phylo::frmDNAMLOpt&)> choose) {
    test::WhenShown<phylo::frmDNAMLOpt>([choose](phylo::frmDNAMLOpt& w) {
        choose(w);
        // Go starts the host's clocks before it clicks. After a plain click the host would still
        // take the run as not begun, ignore its polls and never press the Stop.
        Go(w, "cmdGo");
    });
    main.runCommand("PhylFastDNAML");
}

// The search's last rearrangements move every subtree across the whole
// tree: the longest stretch of its work.
void GlobalRearrangements(phylo::frmDNAMLOpt& w) {
    test::Click(w, "chkGlobal");
    auto* cross = w.findChild<QSpinBox*>("udN1");
    // The limit is read from the box itself, so the widest setting follows the window's own range.
    cross->setValue(cross->maximum());
}

// The nucleotide distances of the distance window, by their place in its list.
enum class Distance { TN93 = 6, MLCompositeTN93 = 11, LSCompositeGTR = 14 };

// The distance window answered: `method` and the distance chosen, then
// whatever `more` does, then Run.
std::function<void(tree::frmDistOpt&)> Distances(const char* method, Distance distance,
                                                 std::function<void(tree::frmDistOpt&)> more = {}) {
    // The answer runs later, when the window shows, so everything is captured by value. `method`
    // is kept as a bare pointer and must outlive that moment, as a string literal does.
    return [method, distance, more](tree::frmDistOpt& w) {
        test::Click(w, method);
        // The enum's numbers are positions in this list, so reordering the list would silently
        // pick another distance. TN93, for instance, selects the entry at index 6, the seventh.
        w.findChild<QComboBox*>("cboNucAADis")->setCurrentIndex(static_cast<int>(distance));
        // `more` comes after the method and the distance, so it may override either, and before
        // Go, since what it sets must be in place when the run starts.
        if (more) more(w);
        Go(w, "cmdDone");
    };
}

// A tree from the distances of the aligned sequences.
void RunDistances(frmStart& main, const char* method, Distance distance,
                  std::function<void(tree::frmDistOpt&)> more = {}) {
    // The window comes once the sequences are ordered by their divergence,
    // which shows the bar for thousands of them.
    test::WhenShown<tree::frmDistOpt>(Distances(method, distance, std::move(more)));
    // Polls made while the sequences are being ordered come before Go, so the host neither counts
    // them nor presses the Stop at one of them.
    main.runCommand("PhylDistAligned");
}

// Coding sequences of `codons` sense codons (of the standard code), as the
// buffer holds them.
sequence::SeqBuffer CodingSequences(int count, int codons) {
    // `count` must be at least 1, as BufferOf takes the length from the first sequence.
    std::vector<std::string> seqs = test::Descendants(count, 3 * codons);
    for (std::string& seq : seqs)
        for (std::size_t at = 0; at < seq.size(); at += 3) {
            const std::string codon = seq.substr(at, 3);
            // All three stop codons begin with U, so changing that one letter to C leaves a sense
            // codon: UAA becomes CAA, UAG becomes CAG and UGA becomes CGA. No letter is added or
            // removed, so the sequences stay aligned and in frame. The test knows the codons only
            // as spelled with U; written with T they would pass unchanged.
            if (codon == "UAA" || codon == "UAG" || codon == "UGA") seq[at] = 'C';
        }
    sequence::SeqBuffer b = BufferOf(seqs);
    // BufferOf marks its sequences as NonProtein, so the type is set after it.
    b.sSeqType = "Standard";
    return b;
}

// The codon distances of the distance window, by their place in its list.
enum class CodonDistance { Li93Ks = 0 };

// Bootstrapped data sets, each with its tree, and their consensus.
void Bootstrapped(tree::frmDistOpt& w, const char* sets) {
    // Meant to be called from the `more` of RunDistances, before Go, so that the resampling is set
    // when the run starts. `sets` is the number as the user would type it.
    test::Click(w, "chkResample");
    test::Click(w, "optBootstrap");
    w.findChild<QLineEdit*>("txtNumSet")->setText(sets);
}


// Without `choose` the window is answered with the settings it opens with.
void RunParsimony(frmStart& main, std::function<void(tree::frmMPOpt&)> choose = {}) {
    test::WhenShown<tree::frmMPOpt>([choose](tree::frmMPOpt& w) {
        if (choose) choose(w);
        Go(w, "cmdDone");
    });
    main.runCommand("PhylMPNuc");
}

// The data sets of a multi-set file: the consecutive stretches of `sites`
// sites of one alignment of `taxa` related sequences, taken as they are or
// as unaligned sequences.
struct DataSets {
    // The tables fill these by position: {8, 30, 400} is 8 sets of 30 sequences with 400 sites
    // each, cut from one alignment of 3200 sites.
    int count, taxa, sites;
    bool aligned = true;
};

// The sets saved as a multi-set file that the user opens and hands to `job`,
// whose window W `answer` answers; unaligned sets are aligned pair by pair
// with the scores the scoring window offers. The program's multi-set record
// is as it was afterwards.
template <class W>
void RunOnSets(frmStart& main, const DataSets& sets, seqio::MultJob job, std::function<void(W&)> answer) {
    // One alignment is made long enough for all the sets, and each set takes its own stretch. With
    // 12 sets of 500 sites the sequences have 6000 sites, and the set at index 3 takes the sites
    // from offset 1500 up to 2000.
    const std::vector<std::string> whole = test::Descendants(sets.taxa, sets.count * sets.sites);
    seqio::MultSetData record;
    for (int k = 1; k <= sets.taxa; ++k) record.sSeqName.push_back("t" + std::to_string(k));
    for (int set = 0; set < sets.count; ++set) {
        std::vector<std::string> stretch;
        for (const std::string& seq : whole)
            stretch.push_back(seq.substr(static_cast<std::size_t>(set * sets.sites), static_cast<std::size_t>(sets.sites)));
        record.vSeqSet.emplace_back(std::move(stretch));
        // One length is added for each set, so this list stays in step with vSeqSet.
        record.lSetSeqLen.push_back(sets.sites);
    }
    record.lNumSeqPerSet = sets.taxa;
    record.lNumSet = sets.count;
    record.bAligned = sets.aligned;
    record.bIsNuc = true;
    // The host answers every request to open a file with treeFile, so the sets must be saved under
    // that path. This replaces the random trees that RoadRun::Run wrote there; the next Run writes
    // them anew.
    seqio::SaveMultSetBin(RunningHost()->treeFile, record);
    // A copy, not a reference: the command loads the file's sets into the program's record, and
    // what was there before is put back once the command returns.
    const seqio::MultSetData kept = seqio::tMultSet();
    test::WhenShown<seqio::frmMultFileTask>([job](seqio::frmMultFileTask& chooser) {
        auto* jobs = chooser.findChild<QComboBox*>("cboJob");
        jobs->setCurrentIndex(static_cast<int>(job));
        // Qt emits activated only when a user picks an entry, not when setCurrentIndex changes it,
        // so the signal is sent by hand for a window that listens to it.
        emit jobs->activated(jobs->currentIndex());
        // A plain click, because choosing the job does not begin the run proper. The clocks start
        // in `answer`, which must therefore end in Go.
        test::Click(chooser, "cmdRun");
    });
    // The scoring window is expected only for unaligned sets. It too gets a plain click, as a
    // second start would reset the clocks.
    if (!sets.aligned)
        test::WhenShown<align::frmPairwiseAlnParam>([](align::frmPairwiseAlnParam& w) { test::Click(w, "cmdDone"); });
    test::WhenShown<W>(std::move(answer));
    main.runCommand("FileReadMultSetBin");
    seqio::tMultSet() = kept;
}

// Each of these pairs holds a source path with the text of the poll in it, and how often that text
// occurs in the file. A change to such a call, or to the number of them, has to be repeated here.
const std::pair<std::string, int> kParsimonySearch = {
    "src/tree/build/FitchParsimony.cpp: ThrowIfCancelled(\"SearchParsimony\");", 4};
const std::pair<std::string, int> kJoining = {"src/tree/build/MyNJ.cpp: ThrowIfCancelled(\"BuildNJTree\");", 1};
const std::pair<std::string, int> kResampledDistances = {
    "src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"ResampledSeqToConsensus\");", 1};
const std::pair<std::string, int> kMinimumEvolution = {"src/tree/build/MinEvoTree.cpp: ThrowIfCancelled(\"FastME\");", 2};
const std::pair<std::string, int> kCountedPairs = {
    "src/distance/composite/CompositeFit.cpp: ThrowIfCancelled(\"MLCompositeDist\");", 1};
const std::pair<std::string, int> kCompositeFit = {
    "src/distance/composite/CompositeFit.cpp: ThrowIfCancelled(\"CompositeFit\");", 1};
const std::pair<std::string, int> kLSCompositeFit = {
    "src/distance/composite/GTRRateMatrix.cpp: ThrowIfCancelled(\"LSCompositeDist\");", 1};
const std::pair<std::string, int> kSetTrees = {
    "src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"DistTreesMultSet\");", 1};
const std::pair<std::string, int> kAllPairs = {"src/distance/PairLoop.h: ThrowIfCancelled(\"ForEachPairPacked\");", 1};
// The distance matrix in the report of a tree.
const std::pair<std::string, int> kMatrixReport = {
    "src/foundation/FormatMatrix.cpp: ThrowIfCancelled(\"FormatDistMatrix\");", 1};

}  // namespace
}  // namespace trees

// The table is built at the first call and copies the constants above, so that call must come
// after this file's globals are initialised.
const std::vector<StopRoad>& TreeRoads() {
    using namespace trees;
    static const std::vector<StopRoad> roads = {
        // Its starting tree: minimum evolution on composite distances.
        {"LikelihoodSearch",
         {{"src/phylo/ml/MLSearch.cpp: PollStop(options_);", 2},
          {"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"EstimateTTR\");", 1}, kMinimumEvolution, kCountedPairs,
          kCompositeFit},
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
                 // With the value given by the user, this road does not list the EstimateTTR poll
                 // that LikelihoodSearch has.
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
                 w.findChild<QLineEdit*>("txtNumSet")->setText("12");
             });
         }},
        {"ParsimonyOfManyDataSets",
         {kParsimonySearch, {"src/tree/build/MPRuns.cpp: ThrowIfCancelled(\"RunMPMultSet\");", 1}},
         [] { return BufferOf(test::Descendants(4, 60)); },
         [](frmStart& main) {
             // The sets come from the file, so the buffer's four short sequences only give the
             // main window something to hold.
             RunOnSets<tree::frmMPOpt>(main, {8, 30, 400}, seqio::MultJob::ParsimonyOrAlign,
                                       [](tree::frmMPOpt& w) { Go(w, "cmdDone"); });
         }},
        {"NeighbourJoining",
         {kAllPairs, kJoining, kMatrixReport},
         [] { return BufferOf(test::Descendants(1400, 60)); },
         [](frmStart& main) { RunDistances(main, "optMethodNJ", Distance::TN93); }},
        {"MinimumEvolution",
         {kAllPairs, kMinimumEvolution, kMatrixReport},
         [] { return BufferOf(test::Descendants(900, 100)); },
         [](frmStart& main) { RunDistances(main, "optMethodFastME", Distance::TN93); }},
        {"BootstrappedDistanceTrees",
         {kAllPairs, kJoining, kResampledDistances},
         [] { return BufferOf(test::Descendants(100, 300)); },
         [](frmStart& main) {
             // Each set of 100 sequences has 4950 pairs, so the 100 sets ask for 495,000
             // distances.
             RunDistances(main, "optMethodNJ", Distance::TN93, [](tree::frmDistOpt& w) { Bootstrapped(w, "100"); });
         }},
        {"MLCompositeDistances",
         {kJoining, kResampledDistances,
          kCompositeFit, kCountedPairs},
         [] { return BufferOf(test::Descendants(100, 1000)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodNJ", Distance::MLCompositeTN93,
                          [](tree::frmDistOpt& w) { Bootstrapped(w, "200"); });
         }},
        {"LSCompositeDistances",
         {kJoining, kResampledDistances, kCountedPairs, kLSCompositeFit},
         [] { return BufferOf(test::Descendants(60, 1000)); },
         [](frmStart& main) {
             RunDistances(main, "optMethodNJ", Distance::LSCompositeGTR,
                          [](tree::frmDistOpt& w) { Bootstrapped(w, "60"); });
         }},
        // As many sequences as a user gives it: the report of their tree is
        // tens of megabytes of distances.
        {"UPGMA",
         {kAllPairs, {"src/tree/build/mUPGMA.cpp: ThrowIfCancelled(\"BuildUPGMATree\");", 1}, kMatrixReport},
         [] { return BufferOf(test::Descendants(2400, 60)); },
         [](frmStart& main) { RunDistances(main, "optMethodUPGMA", Distance::TN93); }},
        // Two sequences give their distance in every resampled data set.
        {"ResampledDistanceOfTwoSequences",
         {{"src/tree/build/seq/TwoSeqDistReport.cpp: ThrowIfCancelled(\"TwoSeqDistReport\");", 1}},
         [] { return BufferOf(test::Descendants(2, 20000)); },
         [](frmStart& main) {
             // There is only one pair to measure, so the work has to come from long sequences and
             // many sets. RandomTrees gives nothing for two names, so the tree file is empty here.
             RunDistances(main, "optMethodNJ", Distance::TN93, [](tree::frmDistOpt& w) { Bootstrapped(w, "2000"); });
         }},
        // Codon sequences are measured by codons (the user declines
        // nucleotide distances) as they are (and declines their trimming).
        {"Li93CodonDistances",
         {kJoining, {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"GetLi93KsKaMat\");", 1}},
         [] { return CodingSequences(450, 300); },
         [](frmStart& main) {
             // The road queues no choices, so the host's default No is what declines the
             // nucleotide distances and the trimming. TN93 is still set in its own list, while the
             // codon distance is chosen in another.
             RunDistances(main, "optMethodNJ", Distance::TN93, [](tree::frmDistOpt& w) {
                 w.findChild<QComboBox*>("cboCodDis")->setCurrentIndex(static_cast<int>(CodonDistance::Li93Ks));
             });
         }},
        {"ResampledLi93OfTwoCodingSequences",
         {{"src/tree/build/seq/TwoSeqDistReport.cpp: ThrowIfCancelled(\"TwoSeqDistReport\");", 1},
          {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"ReportLi93Detail\");", 1}},
         [] { return CodingSequences(2, 3000); },
         [](frmStart& main) {
             RunDistances(main, "optMethodNJ", Distance::TN93, [](tree::frmDistOpt& w) {
                 w.findChild<QComboBox*>("cboCodDis")->setCurrentIndex(static_cast<int>(CodonDistance::Li93Ks));
                 Bootstrapped(w, "3000");
             });
         }},
        {"DistanceTreesOfManyDataSets",
         {kAllPairs, kJoining, kSetTrees},
         [] { return BufferOf(test::Descendants(4, 60)); },
         [](frmStart& main) {
             // Each set has 124,750 pairs, which makes 1,497,000 over the twelve.
             RunOnSets<tree::frmDistOpt>(main, {12, 500, 500}, seqio::MultJob::DistanceTrees,
                                         Distances("optMethodNJ", Distance::TN93));
         }},
        {"DistanceTreesOfManyUnalignedDataSets",
         {kJoining, kSetTrees, {"src/distance/mGenDistAligned.cpp: ThrowIfCancelled(\"PairwiseAlignment\");", 1}},
         [] { return BufferOf(test::Descendants(4, 60)); },
         [](frmStart& main) {
             // Every pair is aligned on its own: 990 pairs in each set of 45 sequences, 9900 in
             // all. Far smaller sets than in the aligned road are used here.
             RunOnSets<tree::frmDistOpt>(main, {10, 45, 300, false}, seqio::MultJob::DistanceTrees,
                                         Distances("optMethodNJ", Distance::TN93));
         }},
        {"FittedUserTrees",
         {kAllPairs, {"src/tree/build/DistRuns.cpp: ThrowIfCancelled(\"EvalUserTreesFromMat\");", 1}},
         [] { return BufferOf(test::Descendants(160, 300)); },
         [](frmStart& main) {
             // The user trees are the 100 random ones that RoadRun::Run writes for every road.
             // Their leaves t1 to t160 match the names BufferOf gives the sequences.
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

// Each road becomes one test named after it, and GoogleTest requires such names to be unique and
// made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(FromTheMainWindow, StopRoads, ::testing::ValuesIn(TreeRoads()), RoadName);

}  // namespace korvi::app::stop_roads
