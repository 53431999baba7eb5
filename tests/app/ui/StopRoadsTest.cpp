// Every long run the user can stop: run through its window to its end, it
// never goes a second without asking whether to stop; stopped through the
// window system after its k-th poll, it ends as a cancel within a second,
// shows no result and leaves the data as they were. The census reads the
// polls of the stop gate from the source, so that a loop that stops asking,
// or a new one, is met the day it is written.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <QToolButton>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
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
#include "phylo/saturation/ui/frmSSPlot.h"
#include "phylo/saturation/ui/frmSteel.h"
#include "phylo/saturation/ui/frmSubSatur.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/ui/frmDistOpt.h"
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
    // The options ask for it before the run: the user trees.
    std::optional<std::string> openFile(const FileDialogRequest&) override { return treeFile; }

    std::string treeFile;
    QtHost bar;
    int pressAfter = 0;  // 0: Stop is never pressed
    int polls = 0;
    double longestStretch = 0;
    std::optional<WorkClock> sincePress;
    int pressedAt = 0;  // the poll after which Stop was pressed
    double pressToEnd = 0;

    // The run proper starts when its option window is answered: the polls
    // before (a window's own preparations) are not its own. The stretch from
    // its start to its first poll counts, and so does the one from its last
    // poll to its end.
    void runStarts() {
        running_ = true;
        sinceLastPoll_.emplace();
    }
    void runEnded() {
        running_ = false;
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
        if (!running_) return;
        ++polls;
        if (sinceLastPoll_) longestStretch = std::max(longestStretch, sinceLastPoll_->seconds());
        sinceLastPoll_.emplace();
        if (pressAfter > 0 && polls >= pressAfter && !sincePress) {
            QToolButton* stop = StopButton();
            if (stop && stop->isVisible()) {
                ClickOnScreen(stop);
                sincePress.emplace();
                pressedAt = polls;
            }
        }
    }

    Watch watch_{*this};
    bool running_ = false;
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

// Unrooted trees of random shapes over the sequences' names t1..tN, joined
// two subtrees at a time from a fixed linear congruential sequence.
std::string RandomTrees(int taxa, int count) {
    std::uint32_t state = 20261215u;
    const auto next = [&state](std::size_t below) {
        state = state * 1664525u + 1013904223u;
        return static_cast<std::size_t>(state >> 8) % below;
    };
    std::string trees;
    for (int t = 0; t < count; ++t) {
        std::vector<std::string> parts;
        for (int k = 1; k <= taxa; ++k) parts.push_back("t" + std::to_string(k));
        while (parts.size() > 3) {
            const std::size_t a = next(parts.size());
            std::string joined = "(" + parts[a] + ",";
            parts.erase(parts.begin() + static_cast<std::ptrdiff_t>(a));
            const std::size_t b = next(parts.size());
            parts[b] = joined + parts[b] + ")";
        }
        trees += "(" + parts[0] + "," + parts[1] + "," + parts[2] + ");\n";
    }
    return trees;
}

// The host of the running test, told by the option windows' drivers when a
// run proper starts.
StopHost*& RunningHost() {
    static StopHost* host = nullptr;
    return host;
}

// The user answers the option window with `button`: the run starts.
void Go(QWidget& window, const char* button) {
    RunningHost()->runStarts();
    test::Click(window, button);
}

// A long run: its data, and how the user starts it from the main window.
struct StopRoad {
    const char* name;  // the test's name
    std::vector<std::pair<std::string, int>> polls;  // the census's polls it reaches, each with its count
    std::function<sequence::SeqBuffer()> data;
    std::function<void(frmStart&)> run;
};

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

// A command whose option window of type W is answered with `go` alone.
template <class W>
void RunWithDefaults(frmStart& main, const char* command, const char* go) {
    test::WhenShown<W>([go](W& w) { Go(w, go); });
    main.runCommand(command);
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

const std::vector<StopRoad>& Roads() {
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

const std::string kEarlier = "Report of an earlier run, kept in the display: KEEP-ME-7Q.";

class StopRoads : public ::testing::TestWithParam<StopRoad> {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        RunningHost() = &ui;
        ui.treeFile = temp_ / "trees.nwk";
        mlState_ = phylo::frmDNAMLOpt::State();
        main = std::make_unique<frmStart>();
        main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
        ui.bar.setProgressBar(main->findChild<QProgressBar*>("ProgressBar1"));
    }
    void TearDown() override {
        RunningHost() = nullptr;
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
        ui.charts.clear();
        test::WriteWholeFile(ui.treeFile, RandomTrees(data.lNumSeq, 100));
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

void PrintTo(const StopRoad& road, std::ostream* out) { *out << road.name; }

INSTANTIATE_TEST_SUITE_P(FromTheMainWindow, StopRoads, ::testing::ValuesIn(Roads()),
                         [](const ::testing::TestParamInfo<StopRoad>& road) { return std::string(road.param.name); });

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
        {"src/distance/mGenDistAligned.cpp: ThrowIfCancelled(\"PairwiseAlignment\");", {1, kNotYet}},
        {"src/foundation/CancelRequest.cpp: if (CancelRequested()) RaiseError(errnum::DialogCancelled, source);", {1, "the gate itself: ThrowIfCancelled"}},
        {"src/foundation/DOSOutput.cpp: ThrowIfCancelled(\"ExecuteCommand\");", {1, kNotYet}},
        {"src/foundation/DOSOutput.cpp: ThrowIfCancelled(\"ExecuteConcurrently\");", {1, kNotYet}},
        {"src/foundation/PatternSearch.cpp: ThrowIfCancelled(\"PatternSearch\");", {1, kNotYet}},
        {"src/numeric/DataTool.cpp: ThrowIfCancelled(\"StandardizeMatrixMissing\");", {1, kNotYet}},
        {"src/numeric/KoNumRec.cpp: ThrowIfCancelled(\"JacobiEigen\");", {1, kNotYet}},
        {"src/numeric/NumRecKeltaro.cpp: ThrowIfCancelled(\"MinD\");", {1, kNotYet}},
        {"src/phylo/clock/ClockLS.cpp: ThrowIfCancelled(kSource);", {2, kNotYet}},
        {"src/phylo/clock/DatingLS.cpp: ThrowIfCancelled(kDatingSource);", {2, kNotYet}},
        {"src/phylo/clock/TipDatingLS.cpp: ThrowIfCancelled(kTipSource);", {2, kNotYet}},
        {"src/phylo/external/PhylipPlans.cpp: if (!stop_ && CancelRequested()) stop_ = true;", {1, kNotYet}},
        {"src/phylo/ml/MLResampling.cpp: ThrowIfCancelled(\"RunMultSetML\");", {1, kNotYet}},
        {"src/phylo/ml/MLSearch.cpp: bool StopAsked(const SearchOptions& options) { return options.progress && options.progress->cancelRequested(); }", {1, "the likelihood search's own gate: PollStop, and the calling thread's wait on its crew"}},
        {"src/phylo/saturation/PhyloInfo.cpp: ThrowIfCancelled(kPhyloInfoSource);", {1, kNotYet}},
        {"src/phylo/saturation/mCodRates.cpp: ThrowIfCancelled(\"FitRates\");", {1, kNotYet}},
        {"src/phylo/saturation/mSSPlot.cpp: ThrowIfCancelled(\"SSPlotCodonBased\");", {1, kNotYet}},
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
        {"src/tree/build/mUPGMA.cpp: ThrowIfCancelled(\"BuildUPGMATree\");",
         {1, "not yet stopped through a window: stopped from the distance window in some orders of the tests, the run "
             "showed a tree and left the display empty; not yet understood"}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"DistTreesMultSet\");", {1, kNotYet}},
        {"src/tree/build/seq/ConsensusRuns.cpp: ThrowIfCancelled(\"MultDistMatToConsensus\");", {1, kNotYet}},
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
