// Every long run the user can stop: run through its window to its end, it
// never goes a second without asking whether to stop; stopped through the
// window system at its k-th poll, it ends as a cancel at its next poll,
// shows no result and leaves the data as they were. The roads stand in
// tables by the part of the program they run (stop/*Roads.cpp). A loop that
// asks but ends before its Stop shows, on more data than a user has, is
// listed with that data and run on them (stop/QuickLoops.cpp). The census
// reads the polls of the stop gate from the source, so that a loop that stops
// asking, or a new one, is met the day it is written.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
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
    const RunSeen whole = ui.seen;
    ASSERT_GE(whole.polls, 8) << "a run that asks this seldom cannot be stopped in its middle: give it more data";
    EXPECT_LT(whole.longestStretch, Promptly(whole)) << "the run went this long without asking whether to stop";

    // The user presses Stop at a quarter of the polls the whole run made.
    const int pressAt = whole.polls / 4;
    Run(road, data, pressAt);
    const RunSeen& stopped = ui.seen;
    ASSERT_GE(stopped.polls, pressAt) << "the run ended before the poll at which the user presses Stop: it asked "
                                      << whole.polls << " times when run whole";
    ASSERT_NE(stopped.stopsShown, 0) << "the Stop never showed";
    ASSERT_EQ(stopped.stopsShown, 1) << "several Stops showed: a click on one is lost while another lets the "
                                        "window events run";
    ExpectEndedSoonAfterTheStop(whole, stopped);
    EXPECT_LT(stopped.longestStretch, Promptly(stopped)) << "the stopped run went this long without asking, or ending";
    EXPECT_TRUE(Display() == kEarlier) << "a stopped run showed: " << Display().substr(0, 400);
    EXPECT_TRUE(ui.trees.empty()) << "a stopped run showed a tree";
    EXPECT_TRUE(ui.charts.empty()) << "a stopped run showed a chart";
    EXPECT_TRUE(ui.messages.empty()) << "a stopped run said: " << ui.messages.front().text;
    EXPECT_TRUE(ui.fileDialogs.empty()) << "a stopped run offered to save";
    EXPECT_EQ(sequence::tSeq(), data);
}

namespace {

// The work a run may do before its Stop shows: the gate's delay on the
// machine the sizes were measured on, at the pace of the machine as the run
// ended. Work is at most the run's processor time (WorkClock), which other
// programs on the same cores do not lengthen; the sizes listed take a third
// of it or less.
double WorkBeforeTheStopShows(const RunSeen& run) {
    return std::chrono::duration<double>(ProgressStop::kShowAfter).count() * test::kBuildSlowness * run.pace;
}

}  // namespace

// The loop runs twice and the lesser work counts, so that what a fresh
// process does once (its first pages of memory, its first window) is not
// the loop's.
TEST_P(OverBeforeTheStopShows, AtTheSizeTheCensusStates) {
    const QuickLoop& loop = GetParam();
    const sequence::SeqBuffer data = loop.road.data();
    // The share of the work the Stop's delay allows, the lesser of the runs.
    double least = 0;
    for (int run = 0; run < 2; ++run) {
        Run(loop.road, data, 0);
        ASSERT_GE(ui.seen.polls, loop.polls) << "the run asked fewer times than there are things to go through in "
                                             << loop.size;
        const double share = ui.seen.workAtPoll.back() / WorkBeforeTheStopShows(ui.seen);
        least = run == 0 ? share : std::min(least, share);
    }
    EXPECT_LT(least, 1) << "on " << loop.size << " the loop no longer ends before its Stop shows: make it a road";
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

// Polls that are no road of the table, each with its count and reason.
const std::map<std::string, Listed>& NotInTheTable() {
    static const std::map<std::string, Listed> listed = {
        {"src/analysis/comparative/Likelihood.cpp: ThrowIfCancelled(\"GetLnL2ParamBySite\");", {1, kComparative}},
        {"src/analysis/comparative/Minimisers.cpp: ThrowIfCancelled(\"SimplexMinRates\");", {1, kComparative}},
        {"src/analysis/comparative/mDiscrete.cpp: ThrowIfCancelled(source);", {1, kComparative}},
        {"src/analysis/simulation/SetTrees.cpp: ThrowIfCancelled(\"BuildSetTrees\");", {1, kSimulatedSets}},
        {"src/analysis/simulation/SetTrees.cpp: ThrowIfCancelled(\"WriteSetDistMatrices\");", {1, kSimulatedSets}},
        {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"ReportLi93Window\");",
         {1, "reached only from the sliding-window Ks/Ka of the pairwise codon comparison, which runs after the user's "
             "Yes to trimming the buffer to clean codons; the roads' user declines every question"}},
        {"src/app/LargeText.cpp: ThrowIfCancelled(kSource);",
         {3, "stopped through the progress bar: the save by LargeReportTest.StopEndsTheSaveAndLeavesTheOldFile; "
             "Find and Find All, and the reading up to the place found, by "
             "LargeViewCommandsTest.StopEndsASearchOfTheWholeFile"}},
        {"src/app/LargeTextPages.cpp: ThrowIfCancelled(\"FilePrintPreview\");",
         {1, "stopped through the progress bar of the preview's count of pages by "
             "LargeViewCommandsTest.StopEndsTheCountOfAPreviewsPages"}},
        {"src/app/LargeTextView.cpp: ThrowIfCancelled(\"FilePrint\");",
         {1, "stopped through the print's progress bar by "
             "LargeViewCommandsTest.PrintPrintsTheSelectionOrTheWholeTextAndStopEndsIt"}},
        {"src/foundation/CharFilters.cpp: ThrowIfCancelled(\"JoinListsByKey\");",
         {1, "Align columns joins the tables of the display, not the buffer that roads fill: stopped through the "
             "Host's bar by AlignColumns.StopEndsTheJoinAndTheDisplayStays"}},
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
        {"src/phylo/saturation/PhyloInfo.cpp: ThrowIfCancelled(kPhyloInfoSource);",
         {1, "stopped, the run ends within a second and its window stays for another choice; closing the window "
             "then is the command's cancel, which shows the buffer in the display in place of the earlier text"}},
        {"src/procrustes/LandmarkAnalysis.cpp: ThrowIfCancelled(\"RunLandmarkAnalysis\");", {3, kOutcomes}},
        {"src/procrustes/LandmarkAnalysis.cpp: if (CancelRequested()) state.stop = true;", {1, kOutcomes}},
        {"src/seqio/databases/GBExtract.cpp: if (i + 1 < tIndex.lNumLocus && (progress.cancelRequested() || CancelRequested())) {",
         {1, "a stop keeps the records extracted before it, as its note to the user says and "
             "GBOracleRun.StopKeepsTheRecordsDoneSoFar requires: no cancel that leaves the buffer as it was; and it "
             "extracts some 550 MB a second (bench_genbank_extract: 200 MB, index and every CDS, in 0.37 s)"}},
        {"src/tree/build/Fitch.cpp: ThrowIfCancelled(\"BuildFitchTree\");", {2, kOutcomes}},
        {"src/foundation/CancelRequest.h: ThrowIfCancelled(source_);",
         {1, "a pass over a long text asks once for every 64 KiB of it (the Newick reader and the preparation of a "
             "tree file before it), a tree of some 5,000 tips or more: every road that reads a tree reaches it, none "
             "long enough to stop but a tree file of a million nodes; stopped by "
             "ReadNHTree.ALongTextPollsTheStopForEvery64KiB and "
             "CompactTreeText.ALongTreeFilePollsTheStopBeforeItsParseAndAStopEndsIt"}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"MultDistMatToConsensus\");",
         {1, "several matrices reach the distance window only from a file of matrices, whose reading empties the "
             "sequence buffer before the window shows (the road's buffer cannot stay as it was), or from palindrome "
             "distances after the user's Yes, which the roads' user declines"}},
    };
    return listed;
}

TEST(StopRoadsCensus, EveryPollOfTheStopGateIsARoadOfTheTableOrListedWithItsReason) {
    std::map<std::string, Listed> how;
    const std::map<std::string, std::vector<std::string>> polls = test::SourceLines(kPoll, kGateItself);
    for (const StopRoad& road : AllRoads())
        for (const auto& [poll, count] : road.polls) how[poll] = {count, std::string("road: ") + road.name};
    for (const QuickLoop& loop : QuickLoops())
        for (const auto& [poll, count] : loop.road.polls)
            how[poll] = {count, "over before the Stop shows (" + std::string(loop.road.name) + "): " + loop.size};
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
