// A likelihood run from prepared data to the report: plain runs, bootstrap
// and jackknife replicates with their consensus, user trees, and the runs
// that are refused or fail.

#include <gtest/gtest.h>

#include "analysis/comparative/CntMLRun.h"
#include "analysis/comparative/Contml.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::comparative {
namespace {

// Checks likelihood runs from a text to the finished report. PrepareRun reads and prepares the
// text, and RunContML takes the result with the resampling settings: whether to resample,
// bootstrap or jackknife, and the number of replicates. The report comes back as text, while the
// scripted host records the trees and messages shown during the run, so the tests compare both
// sides. Refused data raise an error; a failure among replicates shows a message and gives no
// report. The fixture seeds the shared random generator before each test.
const std::string kGenes =
    "5 3\n2 3 2\nAlpha 0.90 0.80 0.10 0.56\nBeta 0.72 0.54 0.30 0.20\nGamma 0.38 0.10 0.05 0.98\n"
    "Delta 0.42 0.40 0.43 0.97\nEpsilon_with_a_long_name 0.10 0.30 0.70 0.62\n";
// Four characters for five species. The text ends with a line break, so a tree count and trees can
// be appended directly.
const std::string kContinuousChars = "5 4\nAlpha 0.9 0.8 0.1 0.56\nBeta 0.72 0.54 0.3 0.2\nGamma 0.38 0.1 0.05 0.98\n"
                                "Delta 0.42 0.4 0.43 0.97\nEpsilon 0.1 0.3 0.7 0.62\n";

// Data and parameters are kept together because the preparation writes the counts of this data set
// into the parameters.
struct PreparedRun {
    CntMLData data;
    ContMLParam param;
};

// The parameters are taken by value, so a caller can use the same settings for several texts. They
// are stored after PrepareCntMLData, which fills in the counts that the run needs.
PreparedRun PrepareRun(std::string text, ContMLParam param) {
    PreparedRun run;
    std::string message;
    EXPECT_TRUE(ReadCntMLText(text, run.data, message));
    ReadSpeciesNames(run.data, param.iContChar);
    PrepareCntMLData(run.data, param);
    run.param = param;
    return run;
}

class CntMLRun : public ::testing::Test {
protected:
    // A fixed seed makes input orders and resampled sets independent of which tests ran before.
    void SetUp() override { Random::global().seed(17); }
    test::ScriptedHost ui;
    // Built from ui, so it has to be declared after it; members are destroyed in reverse order, so
    // this one goes first.
    test::UseHost use{ui};
};

TEST_F(CntMLRun, JackknifeSizes) {
    // Half of an odd number is not whole, so the size alternates with the replicate: 2, 3, 2, 3
    // out of 5, which averages 2.5. An even number gives its exact half, 2 out of 4.
    const std::vector<std::int32_t> five = {JackknifeKept(5, 0), JackknifeKept(5, 1), JackknifeKept(5, 2),
                                            JackknifeKept(5, 3)};
    EXPECT_EQ(five, (std::vector<std::int32_t>{2, 3, 2, 3}));
    EXPECT_EQ(JackknifeKept(4, 1), 2);
}

TEST_F(CntMLRun, PlainRunReportsAndDrawsTheTree) {
    const PreparedRun run = PrepareRun(kGenes, {});
    const auto report = RunContML(run.data, run.param, {}, nullptr);
    ASSERT_TRUE(report);
    // The seven values are the square roots of Alpha's row with the derived alleles put in: 0.90
    // and 0.10, then 0.80, 0.10 and 0.10, then 0.56 and 0.44. For example, the root of 0.90 is
    // 0.9487.
    const std::string header = "\r\n\r\nNumber of Loci: 3\r\nDistribution of Alleles:  2 3 2\r\n\r\n"
                               "Alleles frequency data (all alleles) after arcsin transformation:\r\n"
                               "  0.9487  0.3162  0.8944  0.3162  0.3162  0.7483  0.6633\r\n";
    EXPECT_EQ(report->substr(0, header.size()), header);
    const std::string options = "\r\n\r\nPhylogenetic analysis using the maximum likelihood method\r\n"
                                "    on allele frequency data.\r\nInput order randomized: No.\r\n"
                                "Outgroup: Alpha\r\nGlobal optimization: No.\r\n\r\n\r\n"
                                "The maximum likelihood tree is :\r\n";
    // Searched for instead of expected at a fixed place, because the rows of the other species
    // come in between.
    const std::size_t at = report->find(options);
    ASSERT_NE(at, std::string::npos) << *report;
    // The tree is the rest of the report, and the host must have received exactly this text;
    // anything added after the tree would break the comparison below.
    const std::string tree = report->substr(at + options.size());
    // The name of 24 characters must come back whole, followed by the colon before its branch
    // length.
    EXPECT_NE(tree.find("Epsilon_with_a_long_name:"), std::string::npos) << tree;
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].newick, tree);
    EXPECT_EQ(ui.trees[0].treeType, 0);
    EXPECT_TRUE(ui.trees[0].drawBranchLengths);
}

TEST_F(CntMLRun, ReplicatesEndInTheirConsensus) {
    struct Case {
        std::string text;
        std::int16_t iContChar;
        bool bootstrap;
        const char* method;
    };
    // The two cases cover both kinds of data and both resampling methods, though not every
    // combination.
    for (const Case& c : {Case{kContinuousChars, 1, true, "Bootstrap. "}, Case{kGenes, 0, false, "Jackknife. "}}) {
        // The host lives through both rounds; without this the second would find two trees.
        ui.trees.clear();
        ContMLParam param;
        param.iContChar = c.iContChar;
        param.iJumble = 1;
        param.lJumbleTimes = 2;
        const PreparedRun run = PrepareRun(c.text, param);
        const auto report = RunContML(run.data, run.param, {true, c.bootstrap, 4}, nullptr);
        ASSERT_TRUE(report);
        EXPECT_NE(report->find("Input order randomized: Yes. Randomized for 2 times.\r\n"), std::string::npos);
        const std::string lines = std::string("Resampling method: ") + c.method +
                                  "4 sets of data generated.\r\n\r\n\r\nPlease be patient ......\r\n\r\n\r\n\r\n"
                                  "Majority-rule consensus tree from 4 data sets. Branch lengths not evaluated.\r\n\r\n";
        const std::size_t at = report->find(lines);
        ASSERT_NE(at, std::string::npos) << *report;
        const std::string consensus = report->substr(at + lines.size());
        for (const std::string& name : run.data.names) EXPECT_NE(consensus.find(name), std::string::npos) << consensus;
        // The consensus has no evaluated branch lengths, yet a length starting with 0.1 must
        // follow a closing bracket. The host is told not to draw lengths for this tree.
        EXPECT_NE(consensus.find("]0.1"), std::string::npos) << consensus;
        ASSERT_EQ(ui.trees.size(), 1u);
        EXPECT_EQ(ui.trees[0].treeType, 2);
        EXPECT_FALSE(ui.trees[0].drawBranchLengths);
    }
    // One replicate is reported like a plain run.
    const PreparedRun run = PrepareRun(kContinuousChars, [] {
        ContMLParam p;
        p.iContChar = 1;
        return p;
    }());
    const auto one = RunContML(run.data, run.param, {true, true, 1}, nullptr);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->find("Resampling method"), std::string::npos);
    EXPECT_NE(one->find("The maximum likelihood tree is :"), std::string::npos);
}

TEST_F(CntMLRun, UserTreesGiveTheTwoTables) {
    ContMLParam param;
    param.iContChar = 1;
    param.iUserTree = 1;
    const PreparedRun run = PrepareRun(kContinuousChars + "3\n(Alpha,(Beta,(Gamma,(Delta,Epsilon))));\n"
                                           "((Alpha,Beta),(Epsilon,(Delta,Gamma)));\n"
                                           "((Alpha,Beta),(Gamma,(Delta,Epsilon)));\n",
                             param);
    const auto report = RunContML(run.data, run.param, {}, nullptr);
    ASSERT_TRUE(report);
    EXPECT_NE(report->find("Likelihood values for each site pattern:"), std::string::npos) << *report;
    EXPECT_NE(report->find("Performing Student-Newman-Keuls test"), std::string::npos);
    EXPECT_NE(report->find("<--Best."), std::string::npos);
    EXPECT_EQ(report->find("The maximum likelihood tree is"), std::string::npos);
    // Given trees are compared with each other in the report; none is searched for, and none goes
    // to the host.
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(CntMLRun, RefusedAndFailedRuns) {
    ContMLParam user;
    user.iContChar = 1;
    user.iUserTree = 1;
    // The tree and the data are accepted by the preparation. It is the resampling asked for in the
    // run that leads to the refusal.
    const PreparedRun withTrees = PrepareRun(kContinuousChars + "1\n(Alpha,(Beta,(Gamma,(Delta,Epsilon))));\n", user);
    EXPECT_EQ(test::Raised([&] { RunContML(withTrees.data, withTrees.param, {true, true, 10}, nullptr); }).description,
              "User trees cannot be combined with resampling.");
    ContMLParam continuous;
    continuous.iContChar = 1;
    // Four species, so that the refusal comes from having one character to resample and not from
    // too few species.
    const PreparedRun oneCharacter = PrepareRun("4 1\nA 1\nB 2\nC 4\nD 0\n", continuous);
    EXPECT_NE(test::Raised([&] { RunContML(oneCharacter.data, oneCharacter.param, {true, false, 10}, nullptr); })
                  .description.find("at least two loci"),
              std::string::npos);

    // Data the program cannot take are refused with its reason.
    const PreparedRun three = PrepareRun("3 2\nA 1 2\nB 2 3\nC 4 1\n", continuous);
    const CaughtError few = test::Raised([&] { RunContML(three.data, three.param, {}, nullptr); });
    EXPECT_EQ(few.description, "contml needs at least four species.");
    EXPECT_TRUE(few.refusal);

    const PreparedRun run = PrepareRun(kContinuousChars, continuous);
    // The path is shared by the whole program, so its text is copied here in order to be put back
    // later.
    const std::string kept = ContmlProgramPath();
    ContmlProgramPath() = "/nonexistent/contml";
    // The answer has to be ready before the run, because the failing replicate run shows a
    // message.
    ui.answerMessage(MsgResult::OK);
    const auto failed = RunContML(run.data, run.param, {true, true, 3}, nullptr);
    // The same failure without replicates is raised to the caller instead of being shown.
    const CaughtError plain = test::Raised([&] { RunContML(run.data, run.param, {}, nullptr); });
    // Put back before the checks: a failing ASSERT leaves the test at once, and later tests would
    // then run with the false path.
    ContmlProgramPath() = kept;
    EXPECT_FALSE(failed);
    ASSERT_FALSE(ui.messages.empty());
    // Searching backwards from position 0 can match only at the start, so this tests how the
    // message begins.
    EXPECT_EQ(ui.messages[0].text.rfind("Continuous Maximum Likelihood Internal error:2\r\n", 0), 0u)
        << ui.messages[0].text;
    EXPECT_EQ(plain.source, kCntMLCaption);
    EXPECT_NE(plain.description.find("phylip"), std::string::npos);
    EXPECT_TRUE(ui.trees.empty());
}

}  // namespace
}  // namespace korvi::analysis::comparative
