// The run plans of the PHYLIP programs: one set, several sets and user trees
// joined, short names back in the tree and the table, user tree files, a
// failing estimation, Stop, and sets run at once within the lease.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/DOSOutput.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "foundation/WorkerLease.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/PhylipRun.h"
#include "phylo/external/PhylipTestSupport.h"
#include "support/Leases.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"

namespace korvi::phylo::external {
namespace {

using Strings = std::vector<std::string>;
using test::WriteWholeFile;
using namespace testing;  // the PHYLIP tests' shared alignment and runs

// Gives each test its own scripted host, runner and plan hooks, and runs a plan from start to end:
// settings prepared, a session opened on the program, short names made, then RunPhylipPlan. Tests
// steer Run through the fixture's hooks and standIn rather than through arguments, so a value set
// there holds for each later Run of the same test until it is put back.
class PhylipPlans : public ::testing::Test {
protected:
    // Set i is the shared alignment with its first 10 * i columns moved to the end, so set 0 is
    // the alignment itself. Each sequence is turned by the same amount, which keeps the columns
    // aligned and the length unchanged. substr throws once 10 * i passes the sequence length,
    // which limits how many sets can be asked for.
    PhylipData Data(int sets) const {
        PhylipData d;
        d.names = kDnaNames;
        for (int i = 0; i < sets; ++i) {
            Strings set = kDna;
            for (std::string& s : set) s = s.substr(static_cast<std::size_t>(i) * 10) + s.substr(0, static_cast<std::size_t>(i) * 10);
            d.sets.push_back(set);
            d.lengths.push_back(static_cast<std::int32_t>(kDna[0].size()));
        }
        return d;
    }
    // The settings are checked with EXPECT because ASSERT returns without a value and cannot stand
    // in a function returning bool. The 5 is the seed, the same one the tests hand to Keys for the
    // runs by hand. Without names given, the short names are made from the data's own.
    bool Run(const PhylipOptions& o, const PhylipData& d, const Strings& trees, std::string& output,
             std::string& lastTree, const ShortNames* names = nullptr) {
        PhylipRunSettings s;
        std::string focus;
        EXPECT_TRUE(PreparePhylipRun(o, 5, s, focus));
        PhylipSession session(standIn.empty() ? ProgramPath(o.program) : standIn, runner);
        const ShortNames shortNames = names ? *names : MakeShortNames(d.names);
        return RunPhylipPlan(session, o, s, d, shortNames, trees, hooks, output, lastTree);
    }
    // With neither estimation nor jumbling a set is one search with keys known beforehand, so a
    // run by hand with Keys(Fixed(), 5) must give the same text.
    PhylipOptions Fixed() const {
        PhylipOptions o;
        o.estimateRatio = false;
        o.jumble = false;
        return o;
    }

    test::ScriptedHost ui;
    // Initialised from ui, so it must stay declared after it; destruction in reverse order also
    // ends the use before the host goes.
    test::UseHost use{ui};
    DOSOutput runner;
    PhylipPlanHooks hooks;
    std::string standIn;  // the program run in place of the options' own
};

TEST_F(PhylipPlans, OneSetSeveralSetsAndUserTreesJoinTheirOutputs) {
    std::string output, tree;
    // A1: one set, one search.
    ASSERT_TRUE(Run(Fixed(), Data(1), {}, output, tree));
    const HandRun a1 = RunByHand(PhylipProgram::DNAML, kDna, kDnaNames, "", Keys(Fixed(), 5));
    // After a search the outfile and the tree stand two line breaks apart; in the user tree run
    // below it is only one.
    EXPECT_EQ(output, a1.outfile + kCrLf + kCrLf + a1.outtree);
    EXPECT_EQ(tree, a1.outtree);

    // B1: three sets, each run on its own in order.
    const PhylipData three = Data(3);
    ASSERT_TRUE(Run(Fixed(), three, {}, output, tree));
    std::string expected;
    for (const Strings& set : three.sets) {
        const HandRun byHand = RunByHand(PhylipProgram::DNAML, set, kDnaNames, "", Keys(Fixed(), 5));
        // Nothing is put between one set's tree and the next set's outfile.
        expected += byHand.outfile + kCrLf + kCrLf + byHand.outtree;
    }
    EXPECT_EQ(output, expected);
    hooks.atOnce = 3;
    // Sets at work together may end in another order, yet their texts must be joined in set order.
    ASSERT_TRUE(Run(Fixed(), three, {}, output, tree));
    EXPECT_EQ(output, expected);
    hooks.atOnce = 1;

    // A3: two user trees in one run, the seed last.
    PhylipOptions user = Fixed();
    user.userTree = true;
    const Strings trees = {"((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));", "((Alpha,Zeta),Gamma,((Delta,Epsilon),Beta));"};
    ASSERT_TRUE(Run(user, Data(1), trees, output, tree));
    Strings keys = Keys(user, 5);
    // With two user trees the program takes one answer more than Keys gives, so it is added by
    // hand.
    keys.push_back("5");
    const HandRun a3 = RunByHand(PhylipProgram::DNAML, kDna, kDnaNames, trees[0] + kCrLf + trees[1], keys);
    EXPECT_EQ(output, a3.outfile + kCrLf + a3.outtree);

    // B4: three sets and two trees are refused before anything runs.
    ui.answerMessage(MsgResult::OK);
    // The refusal is a message box and a false return, not a raised error, so the answer to the
    // box is queued first.
    EXPECT_FALSE(Run(user, three, trees, output, tree));
    EXPECT_EQ(ui.messages.back().text.substr(0, 80),
              "You have 3 data sets and 2 user tree. Each user tree will be evaluated against e");
    // The total is sets times trees, 3 * 2 = 6.
    EXPECT_NE(ui.messages.back().text.find("totaling 6 evaluation."), std::string::npos);
}

TEST_F(PhylipPlans, ShortenedNamesComeBackInTheTreeAndTheTable) {
    PhylipData d = Data(1);
    d.names = {"Aspergillus1", "Aspergillus2", "Aspergillus3", "Homo sapiens", "Epsilon", "Zeta"};
    const ShortNames shortNames = MakeShortNames(d.names);
    std::string output, tree;
    // The plan and FinishPhylipOutput must get the same short names, or the tree could not be
    // translated back.
    ASSERT_TRUE(Run(Fixed(), d, {}, output, tree, &shortNames));
    // Returns the tree under the full names and also adds the tree and the name table to output,
    // which the checks below read.
    const std::string full = FinishPhylipOutput(PhylipProgram::DNAML, d.names, shortNames, tree, output);
    for (const char* name : {"Aspergillus1", "Aspergillus2", "Aspergillus3", "Homo_sapiens"})
        EXPECT_NE(full.find(name), std::string::npos) << full;
    EXPECT_EQ(full.find("Aspergil_1"), std::string::npos);
    EXPECT_NE(output.find(kCrLf + "Tree with original sequence names:" + kCrLf + full), std::string::npos);
    EXPECT_NE(output.find("ShortName   OriginalName" + kCrLf + std::string(47, '-') + kCrLf +
                          "Aspergillu  Aspergillus1" + kCrLf + "Aspergil_1  Aspergillus2" + kCrLf),
              std::string::npos);
}

TEST_F(PhylipPlans, UserTreeFilesAreCheckedAndPutUnderShortNames) {
    const Strings names = {"Aspergillus1", "Aspergillus2", "Gamma", "Delta"};
    const ShortNames shortNames = MakeShortNames(names);
    std::string problem;
    // The first tree runs over a line break and a blank, both of which must be gone from the
    // returned text; the names are swapped while the branch lengths stay.
    Strings trees = PrepareUserTrees("t.tre", "((Aspergillus1:0.1,Aspergillus2:0.2),\r\n Gamma,Delta);\n(Gamma,(Aspergillus2,Aspergillus1),Delta);",
                                     names, shortNames.names, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(trees, (Strings{"((Aspergillu:0.1,Aspergil_1:0.2),Gamma,Delta);", "(Gamma,(Aspergil_1,Aspergillu),Delta);"}));
    EXPECT_EQ(UserTreeInfo(trees.size()), "User tree file has 2 user trees");
    EXPECT_EQ(UserTreeInfo(1), "User tree file has 1 user tree");
    for (const char* bad : {"", "no tree", "((Gamma,Delta),Aspergillus1)", "((Gamma,Delta),Aspergillus1);x"}) {
        // Nothing at all, no tree text, a missing semicolon and text after the last semicolon each
        // give an empty list and the same message.
        EXPECT_TRUE(PrepareUserTrees("t.tre", bad, names, shortNames.names, problem).empty()) << bad;
        EXPECT_EQ(problem, "The tree file t.tre does not contain a tree a valid tree. Runmode is reset to 'Search for best tree'");
    }
    // A comment left open in one tree must not hide the names of the next.
    for (const char* unknown : {"((Aspergillus1,Mouse),Gamma,Delta);", "([(Gamma,Delta),Aspergillus1);\n(Gamma,Mouse,Delta);"}) {
        EXPECT_TRUE(PrepareUserTrees("t.tre", unknown, names, shortNames.names, problem).empty()) << unknown;
        EXPECT_NE(problem.find("\"Mouse\""), std::string::npos) << problem;
    }
}

TEST_F(PhylipPlans, EveryEstimationRunFailingGivesTheFallbackAndOneMessage) {
    DOSOutput failing;
    PhylipSession session("/bin/false", failing);
    // The estimation evaluates its parameters on this tree, so it is written before the call.
    session.writeIntree("((Alpha,Beta),Gamma,(Delta,Epsilon));");
    double R = 5, c = 0;
    EXPECT_EQ(EstimateModelParams(session, nullptr, R, c, 1, 4, nullptr, Random::global()),
              EstimateOutcome::EveryRunFailed);
    EXPECT_EQ(R, 5);
    // The estimation reports failure through its outcome alone; showing the note is left to the
    // plan.
    EXPECT_TRUE(ui.messages.empty());

    // Through a plan: the note once, then the main run's failure in the output.
    PhylipOptions o;
    // Unlike Fixed(), the ratio is left to be estimated here, so the plan goes through the failing
    // estimation before its main run.
    o.jumble = false;
    PhylipRunSettings s;
    std::string focus, output, tree;
    ASSERT_TRUE(PreparePhylipRun(o, 5, s, focus));
    hooks.startingTree = [](std::size_t, std::string& newick, double& ratio) {
        newick = "((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));";
        ratio = 2;
        return true;
    };
    ui.answerMessage(MsgResult::OK);
    // The plan returns true although the program failed: a failed main run is told in the output
    // text, not by the return value.
    ASSERT_TRUE(RunPhylipPlan(session, o, s, Data(1), MakeShortNames(kDnaNames), {}, hooks, output, tree));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, EveryRunFailedNote());
    EXPECT_EQ(output, "Error:" + kCrLf + "The program ended with status 1");
    EXPECT_EQ(s.R, kFallbackRatio);
}

TEST_F(PhylipPlans, StopEndsSetsRunningAtOnce) {
    test::TempFolder folder;
    // exec puts sleep in the place of the shell, so ending the started process ends the sleep too
    // and leaves no child behind.
    WriteWholeFile(folder / "hang", "#!/bin/sh\nexec sleep 60\n");
    std::filesystem::permissions(folder / "hang", std::filesystem::perms::owner_all);
    PhylipSession session(folder / "hang", runner);
    PhylipRunSettings s;
    std::string focus, output, tree;
    ASSERT_TRUE(PreparePhylipRun(Fixed(), 5, s, focus));
    hooks.atOnce = 3;
    ui.requestCancelAfter(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunUnlessCancelled(
        [&] { RunPhylipPlan(session, Fixed(), s, Data(3), MakeShortNames(kDnaNames), {}, hooks, output, tree); }));
    // A program left to finish would take 60 seconds, so staying under 20 shows the sets were
    // ended early, with room for a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// However many programs are asked at once, the sets are queued to the
// lease's workers: no more programs at work (they count themselves) nor
// threads than the lease allows, and the text of the sets run one after
// another.
TEST_F(PhylipPlans, SetsRunAtOnceKeepToTheLease) {
    std::string oneByOne, atOnce, tree;
    // The reference text comes from the real program, before standIn and atOnce are changed.
    ASSERT_TRUE(Run(Fixed(), Data(6), {}, oneByOne, tree));
    test::CountedProgram counted(ProgramPath(PhylipProgram::DNAML));
    standIn = counted.path();
    hooks.atOnce = 8;
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        // The peak is a high-water mark, so without the reset an earlier lease's threads would
        // count against this one.
        ResetThreadsAtWorkPeak();
        ASSERT_TRUE(Run(Fixed(), Data(6), {}, atOnce, tree));
        EXPECT_EQ(atOnce, oneByOne);
        const int peak = counted.peak();
        EXPECT_LE(peak, way.most);
        // A peak of 0 would pass the upper limit as well; at least 1 shows that the counting
        // program was really run.
        EXPECT_GE(peak, 1);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

// A worker the system will not start ends the run in a refusal (a plain
// box), with the sets already taken ended and no working folder left.
TEST_F(PhylipPlans, SetsRunAtOnceWithoutAThreadEndInARefusalAndLeaveNoFolder) {
    const test::TempFolder folder;
    const test::LeaseForTest lease(4);
    hooks.atOnce = 4;
    // With 0 the first worker already fails to start; with 1 a worker may have taken sets before
    // the next one fails, and those must be ended and cleared up too.
    for (const int started : {0, 1}) {
        SCOPED_TRACE(std::to_string(started) + " started");
        const int status = test::InChildWithRoomForThreads(started, [&] {
            // Temporary folders are made below a place of this test's own, so a working folder
            // left behind shows up in tmp.empty().
            const test::TmpDirSwap tmp(folder / "tmp");
            std::string output, tree;
            const CaughtError error = test::Raised([&] { Run(Fixed(), Data(6), {}, output, tree); });
            // The three checks are joined into one result, since the child hands back only a
            // status.
            return error.refusal && error.number == errnum::OutOfMemory && tmp.empty();
        });
        EXPECT_EQ(status, 0);
    }
}

TEST_F(PhylipPlans, SetsRunAtOnceGiveTheTextOfSetsRunOneAfterAnother) {
    PhylipOptions o;
    o.jumble = false;
    o.gamma = true;  // ratio and alpha by the simplex
    // Set 1 starts from another tree and the ratios run 2, 3, 4, 5, so a set given its neighbour's
    // starting values could change the text.
    hooks.startingTree = [](std::size_t set, std::string& newick, double& ratio) {
        newick = set == 1 ? "((Alpha,Gamma),Beta,((Delta,Epsilon),Zeta));" : "((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));";
        ratio = 2 + static_cast<double>(set);
        return true;
    };
    std::string oneByOne, atOnce, tree;
    ASSERT_TRUE(Run(o, Data(4), {}, oneByOne, tree));
    hooks.atOnce = 4;
    std::string console;
    hooks.console = [&console](std::string_view block) { console += block; };
    ASSERT_TRUE(Run(o, Data(4), {}, atOnce, tree));
    EXPECT_EQ(atOnce, oneByOne);
    EXPECT_NE(console.find("Maximum Likelihood"), std::string::npos);
    std::size_t runs = 0;
    for (std::size_t at = atOnce.find("Ln Likelihood ="); at != std::string::npos; at = atOnce.find("Ln Likelihood =", at + 1))
        ++runs;
    // One likelihood for each of the four sets: the outfiles of the many estimation runs must not
    // get into the output.
    EXPECT_EQ(runs, 4u);
}

}  // namespace
}  // namespace korvi::phylo::external
