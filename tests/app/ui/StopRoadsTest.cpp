// Every long run the user can stop: run through its window to its end, it
// never goes a second without asking whether to stop; stopped through the
// window system after its k-th poll, it ends as a cancel within a second,
// shows no result and leaves the data as they were. The roads stand in
// tables by the part of the program they run (stop/*Roads.cpp). The census
// reads the polls of the stop gate from the source, so that a loop that stops
// asking, or a new one, is met the day it is written.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "app/ui/stop/StopRoads.h"
#include "support/SourceCensus.h"

namespace korvi::app::stop_roads {

TEST_P(StopRoads, AsksOftenAndStoppedEndsAsACancelThatLeavesTheDataAlone) {
    const StopRoad& road = GetParam();
    const sequence::SeqBuffer data = road.data();
    Run(road, data, 0);
    ASSERT_NE(Display(), kEarlier) << "the run showed no result";
    ASSERT_GE(ui.polls, 8) << "a run that asks this seldom cannot be stopped in its middle";
    EXPECT_LT(ui.longestStretch, kPromptly) << "the run went this long without asking whether to stop";
    const int polls = ui.polls;

    Run(road, data, polls / 4);
    ASSERT_TRUE(ui.sincePress) << "the Stop never showed";
    // The Stop shows once a run has gone on for a moment: a run that ends
    // soon after cannot show that it stops in its middle.
    ASSERT_LT(ui.pressedAt, polls * 7 / 8) << "the Stop showed only at the run's end: give it more data";
    EXPECT_LT(ui.pressToEnd, kPromptly) << "Stop was seen this long after it was pressed";
    EXPECT_TRUE(Display() == kEarlier) << "a stopped run showed: " << Display().substr(0, 400);
    EXPECT_TRUE(ui.trees.empty()) << "a stopped run showed a tree";
    EXPECT_TRUE(ui.charts.empty()) << "a stopped run showed a chart";
    EXPECT_TRUE(ui.messages.empty()) << "a stopped run said: " << ui.messages.front().text;
    EXPECT_TRUE(ui.fileDialogs.empty()) << "a stopped run offered to save";
    EXPECT_EQ(sequence::tSeq(), data);
}

namespace {

// ---- The census.

// Every table of roads.
std::vector<StopRoad> AllRoads() {
    std::vector<StopRoad> roads;
    for (const auto* table : {&TreeRoads(), &AnalysisRoads(), &SequenceRoads(), &MotifRoads()})
        roads.insert(roads.end(), table->begin(), table->end());
    return roads;
}

// Asking the stop gate: the Host's bar, the foundation's helpers, the
// likelihood search's own.
const std::vector<std::string> kPoll = {"ThrowIfCancelled(", "CancelRequested(", "PollStop(", "cancelRequested()"};
// The gate's own declarations and definitions.
const std::regex kGateItself(
    R"(^(bool|void) (CancelRequested|ThrowIfCancelled|PollStop)\(|(virtual )?bool cancelRequested\(\) override|^virtual bool cancelRequested\(\))");

struct Listed {
    int count;  // how many times the line stands in its file
    std::string how;
};

// Measured through the codon-usage and ITE windows: 2,000 genes of 30,000
// bases (60 million) pass in well under the 0.3 s after which the Stop
// shows; the ten times as many that a second would take do not fit a test.
const std::string kOnePassPerGene =
    "one cheap count of codons per gene: 60 million bases pass before the Stop shows";
const std::string kOutcomes = "stopped through the distance window by "
                              "Outcomes.EveryControlThatOffersToStopALongRunStopsItAndTheNextRunWorks "
                              "(Fitch-Margoliash over landmark files)";
// A run whose window stays for another choice when it is stopped: it ends
// within a second without a box, and closing the window then is the
// command's own cancel, which shows `shown` in place of the earlier text.
std::string StaysForAnotherChoice(const std::string& run, const std::string& shown) {
    return "reached from " + run + " only; stopped, the run ends within a second without a box and its window "
           "stays for another choice; closing the window then is the command's cancel, which shows " + shown +
           " in place of the earlier text";
}
const std::string kComparative = StaysForAnotherChoice(
    "the discrete characters of the comparative methods (12 species of 8 characters: 2 s to the end)",
    "\"Operation cancelled.\"");
const std::string kSimulatedSets = StaysForAnotherChoice(
    "the trees window of sets simulated by evolver (100 sets of 30 sequences of 1,000 sites: 1 s to the end)",
    "an empty report");

// Loops that end before the Stop would show, on more data than a user has.
std::string DoneBeforeTheStopShows(const std::string& what) {
    return "one cheap pass, done before the Stop shows (0.3 s): " + what;
}

// Polls that are no road of the table, each with its count and reason.
const std::map<std::string, Listed>& NotInTheTable() {
    static const std::map<std::string, Listed> listed = {
        {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(\"ReportCAAI\");", {1, kOnePassPerGene}},
        {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(\"ReportRSCU\");", {1, kOnePassPerGene}},
        {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(in.w2 ? \"ReportCAIBySeq\" : \"ReportCAI\");", {1, kOnePassPerGene}},
        {"src/analysis/codonusage/mGPR.cpp: ThrowIfCancelled(\"ComputeITE\");", {1, kOnePassPerGene}},
        {"src/analysis/comparative/Likelihood.cpp: ThrowIfCancelled(\"GetLnL2ParamBySite\");", {1, kComparative}},
        {"src/analysis/comparative/Minimisers.cpp: ThrowIfCancelled(\"SimplexMinRates\");", {1, kComparative}},
        {"src/analysis/comparative/mDiscrete.cpp: ThrowIfCancelled(source);", {1, kComparative}},
        {"src/analysis/motifs/perceptron/PerceptronScan.cpp: if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, \"ScanTarget\");",
         {1, "the scan runs a second only along tens of millions of bases: with a target of 30 million bases the "
             "road had not ended after five minutes (opening a target shows it whole in the perceptron's display)"}},
        {"src/analysis/simulation/SetTrees.cpp: ThrowIfCancelled(\"BuildSetTrees\");", {1, kSimulatedSets}},
        {"src/analysis/simulation/SetTrees.cpp: ThrowIfCancelled(\"WriteSetDistMatrices\");", {1, kSimulatedSets}},
        {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"ReportLi93Window\");",
         {1, "reached only from the sliding-window Ks/Ka of the pairwise codon comparison, which runs after the user's "
             "Yes to trimming the buffer to clean codons; the roads' user declines every question"}},
        {"src/app/LargeText.cpp: ThrowIfCancelled(kSource);", {1, "stopped through the save's progress bar by LargeReportTest.StopEndsTheSaveAndLeavesTheOldFile"}},
        {"src/foundation/CancelRequest.cpp: if (CancelRequested()) RaiseError(errnum::DialogCancelled, source);", {1, "the gate itself: ThrowIfCancelled"}},
        {"src/foundation/ui/RichTextBox.cpp: ThrowIfCancelled(\"HighlightAll\");",
         {1, "Find All changes no text, which a road's check of its result reads: stopped through the main window's "
             "Stop by FindAllStop.AsksOftenAndStoppedLeavesTheDisplayAsItWas"}},
        {"src/numeric/DataTool.cpp: ThrowIfCancelled(\"StandardizeMatrixMissing\");",
         {1, "no window reaches it: every caller of the principal components (statistics, motifs, phylogenetic "
             "information) passes data without missing values"}},
        {"src/numeric/NumRecKeltaro.cpp: ThrowIfCancelled(\"MinD\");",
         {1, "no window reaches it: nothing in the program calls MinD"}},
        {"src/phylo/ml/MLSearch.cpp: bool StopAsked(const SearchOptions& options) { return options.progress && options.progress->cancelRequested(); }", {1, "the likelihood search's own gate: PollStop, and the calling thread's wait on its crew"}},
        {"src/phylo/saturation/mCodRates.cpp: ThrowIfCancelled(\"FitRates\");",
         {1, "the relative-rate test of three sequences polls mostly in its nucleotide fits, within the 0.3 s "
             "before the Stop shows, and its codon fits take about the same time whatever the length (their cost "
             "is the 61-state matrices): on 3 x 60,000 sites a Stop after a quarter of the polls came at the run's "
             "end in one shuffled order of four on a loaded machine"}},
        {"src/phylo/saturation/PhyloInfo.cpp: ThrowIfCancelled(kPhyloInfoSource);",
         {1, "stopped, the run ends within a second and its window stays for another choice; closing the window "
             "then is the command's cancel, which shows the buffer in the display in place of the earlier text"}},
        {"src/procrustes/LandmarkAnalysis.cpp: ThrowIfCancelled(\"RunLandmarkAnalysis\");", {3, kOutcomes}},
        {"src/procrustes/LandmarkAnalysis.cpp: if (CancelRequested()) state.stop = true;", {1, kOutcomes}},
        {"src/seqio/databases/GBExtract.cpp: if (i + 1 < tIndex.lNumLocus && (progress.cancelRequested() || CancelRequested())) {",
         {1, "a stop keeps the records extracted before it, as its note to the user says and "
             "GBOracleRun.StopKeepsTheRecordsDoneSoFar requires: no cancel that leaves the buffer as it was; and it "
             "extracts some 550 MB a second (bench_genbank_extract: 200 MB, index and every CDS, in 0.37 s)"}},
        {"src/seqio/databases/GBIndex.cpp: if (progress) ThrowIfCancelled(\"IndexGenBankFile\");",
         {1, DoneBeforeTheStopShows("the index reads some 4.6 GB a second (bench_genbank_extract: 200 MB of 1,273 "
                                    "records in 0.04 s); a file that kept it going would be gigabytes")}},
        {"src/sequence/ReadingFrame.cpp: ThrowIfCancelled(\"TranslateBuffer\");",
         {1, DoneBeforeTheStopShows("250 unaligned coding sequences of 160,000 nt, more than a genome's coding "
                                    "sequences, each translated in its best frame")}},
        {"src/sequence/ReadingFrame.cpp: ThrowIfCancelled(\"TrimSeqsToOwnFrame\");",
         {1, DoneBeforeTheStopShows("250 unaligned coding sequences of 200,000 nt trimmed to whole codons; its "
                                    "stop is SeqManipulateCommand.ClosingWithoutARunRestoresEverything's")}},
        {"src/sequence/composition/AAFreqReport.cpp: ThrowIfCancelled(\"AAFreqReport\");",
         {1, DoneBeforeTheStopShows("300 proteins of 100,000 residues, more than a proteome, counted")}},
        {"src/sequence/composition/reports/NeighbourDependence.cpp: ThrowIfCancelled(\"RunNeighbourCount\");",
         {1, DoneBeforeTheStopShows("300 proteins of 100,000 residues, more than a proteome, counted by pairs")}},
        {"src/tree/build/Fitch.cpp: ThrowIfCancelled(\"BuildFitchTree\");", {2, kOutcomes}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"MultDistMatToConsensus\");",
         {1, "several matrices reach the distance window only from a file of matrices, whose reading empties the "
             "sequence buffer before the window shows (the road's buffer cannot stay as it was), or from palindrome "
             "distances after the user's Yes, which the roads' user declines"}},
        {"src/tree/model/ListTree.cpp: ThrowIfCancelled(\"ListTrees\");",
         {1, "lists every rooted tree for parsimony of at most 9 sequences: for 7 or fewer (10,395 trees, listed with "
             "all smaller cases in 25 ms) it is over before the Stop shows; 8 or 9 need the user's Yes to evaluating "
             "135,135 or 2,027,025 trees, which the roads' user declines"}},
    };
    return listed;
}

TEST(StopRoadsCensus, EveryPollOfTheStopGateIsARoadOfTheTableOrListedWithItsReason) {
    std::map<std::string, Listed> how;
    const std::map<std::string, std::vector<std::string>> polls = test::SourceLines(kPoll, kGateItself);
    for (const StopRoad& road : AllRoads())
        for (const auto& [poll, count] : road.polls) how[poll] = {count, std::string("road: ") + road.name};
    for (const auto& [poll, listed] : NotInTheTable()) how.emplace(poll, listed);

    ASSERT_GT(polls.size(), 20u) << "no poll of the stop gate found under " << KORVI_SOURCE_DIR << "/src";
    std::cout << "Polls of the stop gate and how each is covered:\n";
    for (const auto& [poll, places] : polls) {
        const auto found = how.find(poll);
        if (found == how.end()) {
            ADD_FAILURE() << places.front() << ": " << poll.substr(poll.find(": ") + 2)
                          << "\n  is neither a road of the table nor listed: stop its run through a window here, or "
                             "list it with its reason";
            continue;
        }
        for (const std::string& place : places) std::cout << "  " << place << "  " << found->second.how << "\n";
    }
    for (const auto& [poll, listed] : how) {
        const auto found = polls.find(poll);
        const int count = found == polls.end() ? 0 : static_cast<int>(found->second.size());
        EXPECT_EQ(count, listed.count) << "a poll " << (count < listed.count ? "taken out of" : "added to")
                                       << " its loop, or the list not kept: " << poll;
    }
}

}  // namespace
}  // namespace korvi::app::stop_roads
