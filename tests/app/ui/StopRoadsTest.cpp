// Every long run the user can stop: run through its window to its end, it
// never goes a second without asking whether to stop; stopped through the
// window system after its k-th poll, it ends as a cancel within a second,
// shows no result and leaves the data as they were. The census reads the
// polls of the stop gate from the source, so that a loop that stops asking,
// or a new one, is met the day it is written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <regex>
#include <string>
#include <vector>

#include "app/frmStart.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/QtHost.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmMPOpt.h"
#include "support/Descendants.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/ui/CommandWatchdog.h"
#include "support/ui/MenuRun.h"
#include "support/ui/StopDriving.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app::stop_roads {
namespace {

// Work is measured as the lesser of the time on the clock and the processor
// time of the process: a loaded machine stretches the one, many cores the
// other, and a loop that never asks stretches both.
class WorkClock {
public:
    WorkClock() : wall_(std::chrono::steady_clock::now()), cpu_(Cpu()) {}
    double seconds() const {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_).count();
        return std::min(wall, Cpu() - cpu_);
    }

private:
    static double Cpu() {
        timespec t{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
        return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
    }
    std::chrono::steady_clock::time_point wall_;
    double cpu_;
};

// How long a run may go without seeing the user's Stop.
constexpr double kPromptly = 1.0 * test::kBuildSlowness;

using test::ClickOnScreen;
using test::StopButton;

// The scripted Host with the running program's bar and Stop. It counts the
// polls of the window thread, notes the longest stretch of work between two
// of them, and once asked presses Stop on screen after the k-th poll. What a
// finished run offers besides its result (a question, a file to save) is
// declined.
class StopHost : public test::ScriptedHost {
public:
    ProgressSink& progress() override { return watch_; }
    MsgResult messageBox(const MessageBoxRequest& request) override {
        messages.push_back(request);
        return request.buttons == MsgButtons::YesNo || request.buttons == MsgButtons::YesNoCancel ? MsgResult::No
                                                                                                 : MsgResult::OK;
    }
    std::optional<std::string> saveFile(const FileDialogRequest& request) override {
        fileDialogs.push_back({test::FileDialogKind::Save, request});
        return std::nullopt;
    }

    QtHost bar;
    int pressAfter = 0;  // 0: Stop is never pressed
    int polls = 0;
    double longestStretch = 0;
    std::optional<WorkClock> sincePress;
    double pressToEnd = 0;

    // The stretch from the last poll to the run's end counts as well.
    void runEnded() {
        if (sinceLastPoll_) longestStretch = std::max(longestStretch, sinceLastPoll_->seconds());
        sinceLastPoll_.reset();
        if (sincePress) pressToEnd = sincePress->seconds();
    }

private:
    class Watch : public ProgressSink {
    public:
        explicit Watch(StopHost& owner) : owner_(owner) {}
        void setRange(double minimum, double maximum) override { owner_.bar.progress().setRange(minimum, maximum); }
        void setValue(double value) override { owner_.bar.progress().setValue(value); }
        bool cancelRequested() override {
            const bool asked = owner_.bar.progress().cancelRequested();
            if (QThread::currentThread() == qApp->thread()) owner_.polled();
            return asked;
        }

    private:
        StopHost& owner_;
    };

    void polled() {
        ++polls;
        if (sinceLastPoll_) longestStretch = std::max(longestStretch, sinceLastPoll_->seconds());
        sinceLastPoll_.emplace();
        if (pressAfter > 0 && polls >= pressAfter && !sincePress) {
            QToolButton* stop = StopButton();
            if (stop && stop->isVisible()) {
                ClickOnScreen(stop);
                sincePress.emplace();
            }
        }
    }

    Watch watch_{*this};
    std::optional<WorkClock> sinceLastPoll_;
};

sequence::SeqBuffer BufferOf(const std::vector<std::string>& seqs) {
    sequence::SeqBuffer b;
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("t" + std::to_string(i + 1));
    b.sSeq = seqs;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.bAligned = true;
    b.sSeqType = "NonProtein";
    return b;
}

// A long run: its data, and how the user starts it from the main window.
struct StopRoad {
    const char* name;
    std::vector<std::pair<std::string, int>> polls;  // the census's polls it reaches, each with its count
    std::function<sequence::SeqBuffer()> data;
    std::function<void(frmStart&)> run;
};

void RunLikelihood(frmStart& main, std::function<void(phylo::frmDNAMLOpt&)> choose) {
    test::WhenShown<phylo::frmDNAMLOpt>([choose](phylo::frmDNAMLOpt& w) {
        choose(w);
        test::Click(w, "cmdGo");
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

const std::vector<StopRoad>& Roads() {
    static const std::vector<StopRoad> roads = {
        {"the likelihood search: additions and rearrangements",
         {{"src/phylo/ml/MLSearch.cpp: PollStop(options_);", 2}},
         [] { return BufferOf(test::Descendants(85, 1000)); },
         [](frmStart& main) {
             RunLikelihood(main, GlobalRearrangements);
         }},
        {"the resampled likelihood searches",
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
        {"the parsimony search",
         {{"src/tree/build/FitchParsimony.cpp: ThrowIfCancelled(\"SearchParsimony\");", 4}},
         [] { return BufferOf(test::Descendants(60, 800)); },
         [](frmStart& main) {
             test::WhenShown<tree::frmMPOpt>([](tree::frmMPOpt& w) { test::Click(w, "cmdDone"); });
             main.runCommand("PhylMPNuc");
         }},
    };
    return roads;
}

const std::string kEarlier = "Report of an earlier run, kept in the display: KEEP-ME-7Q.";

class StopRoads : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        mlState_ = phylo::frmDNAMLOpt::State();
        main = std::make_unique<frmStart>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ui.bar.setProgressBar(main->findChild<QProgressBar*>("ProgressBar1"));
    }
    void TearDown() override {
        main.reset();
        phylo::frmDNAMLOpt::State() = mlState_;
        test::ClearBufferUndo();
        sequence::tSeq() = sequence::SeqBuffer{};
    }

    // Runs the road once from a fresh display and buffer.
    void Run(const StopRoad& road, const sequence::SeqBuffer& data, int pressAfter) {
        main->RichTextBox1()->setPlainText(QString::fromStdString(kEarlier));
        sequence::tSeq() = data;
        ui.trees.clear();
        ui.messages.clear();
        ui.fileDialogs.clear();
        ui.polls = 0;
        ui.longestStretch = 0;
        ui.sincePress.reset();
        ui.pressAfter = pressAfter;
        road.run(*main);
        ui.runEnded();
        // The next run starts once this one is over: its Stop has gone.
        ASSERT_TRUE(QTest::qWaitFor([] { return !StopButton() || !StopButton()->isVisible(); }));
    }
    std::string Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }

    StopHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> main;

private:
    test::TempFolder temp_;
    test::OwnSettings settings_{temp_};
    phylo::DNAMLOptState mlState_;
};

TEST_F(StopRoads, EachLongRunAsksOftenAndStoppedEndsAsACancelThatLeavesTheDataAlone) {
    for (const StopRoad& road : Roads()) {
        SCOPED_TRACE(road.name);
        const sequence::SeqBuffer data = road.data();
        Run(road, data, 0);
        ASSERT_NE(Display(), kEarlier) << "the run showed no result";
        ASSERT_GE(ui.polls, 8) << "a run that asks this seldom cannot be stopped in its middle";
        EXPECT_LT(ui.longestStretch, kPromptly) << "the run went this long without asking whether to stop";
        const int polls = ui.polls;

        Run(road, data, polls / 4);
        ASSERT_TRUE(ui.sincePress) << "the Stop never showed";
        EXPECT_LT(ui.pressToEnd, kPromptly) << "Stop was seen this long after it was pressed";
        EXPECT_EQ(Display(), kEarlier);
        EXPECT_TRUE(ui.trees.empty()) << "a stopped run showed a tree";
        EXPECT_TRUE(ui.messages.empty()) << "a stopped run said: " << ui.messages.front().text;
        EXPECT_TRUE(ui.fileDialogs.empty()) << "a stopped run offered to save";
        EXPECT_EQ(sequence::tSeq(), data);
    }
}

// ---- The census.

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

const std::string kNotYet = "not yet stopped through a window";
const std::string kOutcomes = "stopped through the distance window by "
                              "Outcomes.EveryControlThatOffersToStopALongRunStopsItAndTheNextRunWorks "
                              "(Fitch-Margoliash over landmark files)";

// Polls that are no road of the table, each with its count and reason.
const std::map<std::string, Listed>& NotInTheTable() {
    static const std::map<std::string, Listed> listed = {
        {"src/align/search/FastaRun.cpp: ThrowIfCancelled(\"AlignFASTA\");", {1, kNotYet}},
        {"src/align/search/mNucAAExactMatch.cpp: ThrowIfCancelled(\"SeqMotif\");", {1, kNotYet}},
        {"src/align/search/mNucAAExactMatch.cpp: ThrowIfCancelled(kSource);", {1, kNotYet}},
        {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(\"ReportCAAI\");", {1, kNotYet}},
        {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(\"ReportRSCU\");", {1, kNotYet}},
        {"src/analysis/codonusage/CodSeqUtil.cpp: ThrowIfCancelled(in.w2 ? \"ReportCAIBySeq\" : \"ReportCAI\");", {1, kNotYet}},
        {"src/analysis/codonusage/mGPR.cpp: ThrowIfCancelled(\"ComputeITE\");", {1, kNotYet}},
        {"src/analysis/comparative/CntMLRun.cpp: ThrowIfCancelled(\"RunContML\");", {1, kNotYet}},
        {"src/analysis/comparative/Likelihood.cpp: ThrowIfCancelled(\"GetLnL2ParamBySite\");", {1, kNotYet}},
        {"src/analysis/comparative/Minimisers.cpp: ThrowIfCancelled(\"SimplexMinLnL\");", {1, kNotYet}},
        {"src/analysis/comparative/Minimisers.cpp: ThrowIfCancelled(\"SimplexMinRates\");", {1, kNotYet}},
        {"src/analysis/comparative/mDiscrete.cpp: ThrowIfCancelled(source);", {1, kNotYet}},
        {"src/analysis/genomics/GenomeSkew.cpp: ThrowIfCancelled(\"GetSkew\");", {1, kNotYet}},
        {"src/analysis/motifs/Palindrome.cpp: ThrowIfCancelled(\"PalindromeTree\");", {2, kNotYet}},
        {"src/analysis/motifs/SeqContext.cpp: ThrowIfCancelled(\"SeqContextMotif\");", {1, kNotYet}},
        {"src/analysis/motifs/cpg/mDNAMethy.cpp: ThrowIfCancelled(\"DNAMethyAllCod\");", {1, kNotYet}},
        {"src/analysis/motifs/cpg/mDNAMethy.cpp: ThrowIfCancelled(\"DNAMethyNew\");", {1, kNotYet}},
        {"src/analysis/motifs/gibbs/GibbsSampler.cpp: ThrowIfCancelled(kSource);", {2, kNotYet}},
        {"src/analysis/motifs/hmm/HMM.cpp: ThrowIfCancelled(source);", {1, kNotYet}},
        {"src/analysis/motifs/hmm/HMM.cpp: if (t % kHmmProgressStride == 0) ThrowIfCancelled(\"ForwardLong\");", {1, kNotYet}},
        {"src/analysis/motifs/perceptron/PerceptronScan.cpp: if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, \"ScanTarget\");", {1, kNotYet}},
        {"src/analysis/motifs/perceptron/PerceptronTrain.cpp: if (progress.cancelRequested()) RaiseError(errnum::DialogCancelled, \"TrainPerceptron\");", {1, kNotYet}},
        {"src/analysis/motifs/pwm/PWMScoreSet.cpp: ThrowIfCancelled(\"ScoreAnotherSet\");", {1, kNotYet}},
        {"src/analysis/motifs/pwm/PWMSignificance.cpp: if (r % 64 == 0) ThrowIfCancelled(\"TestPWMSignificance\");", {1, kNotYet}},
        {"src/analysis/simulation/SetTrees.cpp: ThrowIfCancelled(\"BuildSetTrees\");", {1, kNotYet}},
        {"src/analysis/simulation/SetTrees.cpp: ThrowIfCancelled(\"WriteSetDistMatrices\");", {1, kNotYet}},
        {"src/analysis/structure/RnaFoldLib.cpp: ThrowIfCancelled(\"getDistMatCol\");", {1, kNotYet}},
        {"src/analysis/structure/RnaFoldLib.cpp: void PollCancel(void*) { ThrowIfCancelled(\"FoldRNA\"); }", {1, kNotYet}},
        {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"GetLi93KsKaMat\");", {1, kNotYet}},
        {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"ReportLi93Detail\");", {1, kNotYet}},
        {"src/analysis/substpattern/MatDisLi.cpp: ThrowIfCancelled(\"ReportLi93Window\");", {1, kNotYet}},
        {"src/app/LargeText.cpp: ThrowIfCancelled(kSource);", {1, "stopped through the save's progress bar by LargeReportTest.StopEndsTheSaveAndLeavesTheOldFile"}},
        {"src/distance/composite/CompositeFit.cpp: ThrowIfCancelled(\"CompositeFit\");", {1, kNotYet}},
        {"src/distance/composite/CompositeFit.cpp: ThrowIfCancelled(\"MLCompositeDist\");", {1, kNotYet}},
        {"src/distance/composite/GTRRateMatrix.cpp: ThrowIfCancelled(\"LSCompositeDist\");", {1, kNotYet}},
        {"src/distance/mGenDistAligned.cpp: ThrowIfCancelled(\"PairwiseAlignment\");", {1, kNotYet}},
        {"src/foundation/CancelRequest.cpp: if (CancelRequested()) RaiseError(errnum::DialogCancelled, source);", {1, "the gate itself: ThrowIfCancelled"}},
        {"src/foundation/DOSOutput.cpp: ThrowIfCancelled(\"ExecuteCommand\");", {1, kNotYet}},
        {"src/foundation/DOSOutput.cpp: ThrowIfCancelled(\"ExecuteConcurrently\");", {1, kNotYet}},
        {"src/foundation/PatternSearch.cpp: ThrowIfCancelled(\"PatternSearch\");", {1, kNotYet}},
        {"src/numeric/DataTool.cpp: ThrowIfCancelled(\"StandardizeMatrixMissing\");", {1, kNotYet}},
        {"src/numeric/KoNumRec.cpp: ThrowIfCancelled(\"JacobiEigen\");", {1, kNotYet}},
        {"src/numeric/NumRecKeltaro.cpp: ThrowIfCancelled(\"MinD\");", {1, kNotYet}},
        {"src/numeric/ThinPointsForScreen.cpp: ThrowIfCancelled(\"ThinPointsForScreen\");", {1, kNotYet}},
        {"src/phylo/clock/ClockLS.cpp: ThrowIfCancelled(kSource);", {2, kNotYet}},
        {"src/phylo/clock/DatingLS.cpp: ThrowIfCancelled(kDatingSource);", {2, kNotYet}},
        {"src/phylo/clock/TipDatingLS.cpp: ThrowIfCancelled(kTipSource);", {2, kNotYet}},
        {"src/phylo/external/PhylipPlans.cpp: if (!stop_ && CancelRequested()) stop_ = true;", {1, kNotYet}},
        {"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"EstimateTTR\");", {1, kNotYet}},
        {"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"RunMultSetML\");", {1, kNotYet}},
        {"src/phylo/ml/MLSearch.cpp: bool StopAsked(const SearchOptions& options) { return options.progress && options.progress->cancelRequested(); }", {1, "the likelihood search's own gate: PollStop, and the calling thread's wait on its crew"}},
        {"src/phylo/saturation/PhyloInfo.cpp: ThrowIfCancelled(kPhyloInfoSource);", {1, kNotYet}},
        {"src/phylo/saturation/mCodRates.cpp: ThrowIfCancelled(\"FitRates\");", {1, kNotYet}},
        {"src/phylo/saturation/mSSPlot.cpp: ThrowIfCancelled(\"SSPlotCodonBased\");", {1, kNotYet}},
        {"src/phylo/saturation/mSSPlot.cpp: ThrowIfCancelled(\"SSPlotNucBased\");", {1, kNotYet}},
        {"src/phylo/saturation/mSteel93Test.cpp: ThrowIfCancelled(\"Steel93Test\");", {1, kNotYet}},
        {"src/phylo/saturation/mSubSatur.cpp: ThrowIfCancelled(\"HugeSubSatur\");", {1, kNotYet}},
        {"src/phylo/saturation/mSubSatur.cpp: ThrowIfCancelled(\"SubSaturDataSets\");", {1, kNotYet}},
        {"src/phylo/saturation/mSubSatur.cpp: ThrowIfCancelled(\"SubSaturFiles\");", {1, kNotYet}},
        {"src/procrustes/LandmarkAnalysis.cpp: ThrowIfCancelled(\"RunLandmarkAnalysis\");", {3, kOutcomes}},
        {"src/procrustes/LandmarkAnalysis.cpp: if (CancelRequested()) state.stop = true;", {1, kOutcomes}},
        {"src/seqio/databases/GBExtract.cpp: if (i + 1 < tIndex.lNumLocus && (progress.cancelRequested() || CancelRequested())) {", {1, kNotYet}},
        {"src/seqio/databases/GBIndex.cpp: if (progress) ThrowIfCancelled(\"IndexGenBankFile\");", {1, kNotYet}},
        {"src/seqio/formats/ReadSeqFasta.cpp: ThrowIfCancelled(\"ParseUniGeneCDS\");", {1, kNotYet}},
        {"src/sequence/CodonView.cpp: ThrowIfCancelled(\"CodonView\");", {1, kNotYet}},
        {"src/sequence/ColoredSeqViews.cpp: ThrowIfCancelled(\"ColoredSeqViews\");", {1, kNotYet}},
        {"src/sequence/ReadingFrame.cpp: ThrowIfCancelled(\"TranslateBuffer\");", {1, kNotYet}},
        {"src/sequence/ReadingFrame.cpp: ThrowIfCancelled(\"TrimSeqsToOwnFrame\");", {1, kNotYet}},
        {"src/sequence/UTR5.cpp: ThrowIfCancelled(\"UTR5\");", {1, kNotYet}},
        {"src/sequence/composition/AAFreqReport.cpp: ThrowIfCancelled(\"AAFreqReport\");", {1, kNotYet}},
        {"src/sequence/composition/reports/NeighbourDependence.cpp: ThrowIfCancelled(\"RunNeighbourCount\");", {1, kNotYet}},
        {"src/sequence/composition/reports/NucDiffReport.cpp: ThrowIfCancelled(\"NucDiff\");", {2, kNotYet}},
        {"src/sequence/composition/reports/TwoSetComparison.cpp: ThrowIfCancelled(\"CompareTwoSets\");", {1, kNotYet}},
        {"src/tree/build/DistRuns.cpp: ThrowIfCancelled(\"EvalUserTreesFromMat\");", {1, kNotYet}},
        {"src/tree/build/FastMEUserTrees.cpp: ThrowIfCancelled(\"FastMEUserTrees\");", {1, kNotYet}},
        {"src/tree/build/Fitch.cpp: ThrowIfCancelled(\"BuildFitchTree\");", {2, kOutcomes}},
        {"src/tree/build/MPRuns.cpp: ThrowIfCancelled(\"RunMPMultSet\");", {1, kNotYet}},
        {"src/tree/build/MPRuns.cpp: ThrowIfCancelled(\"RunMPResampled\");", {1, kNotYet}},
        {"src/tree/build/MinEvoTree.cpp: ThrowIfCancelled(\"FastME\");", {2, kNotYet}},
        {"src/tree/build/MyNJ.cpp: ThrowIfCancelled(\"BuildNJTree\");", {1, kNotYet}},
        {"src/tree/build/mUPGMA.cpp: ThrowIfCancelled(\"BuildUPGMATree\");", {1, kNotYet}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"DistTreesMultSet\");", {1, kNotYet}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"MultDistMatToConsensus\");", {1, kNotYet}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"ResampledSeqToConsensus\");", {1, kNotYet}},
        {"src/tree/build/seq/TwoSeqDistReport.cpp: ThrowIfCancelled(\"TwoSeqDistReport\");", {1, kNotYet}},
        {"src/tree/model/ListTree.cpp: ThrowIfCancelled(\"ListTrees\");", {1, kNotYet}},
    };
    return listed;
}

TEST(StopRoadsCensus, EveryPollOfTheStopGateIsARoadOfTheTableOrListedWithItsReason) {
    std::map<std::string, Listed> how;
    const std::map<std::string, std::vector<std::string>> polls = test::SourceLines(kPoll, kGateItself);
    for (const StopRoad& road : Roads())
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
