// The shared-bipartition report: its layout, the drawings it asks for and
// the messages for trees that cannot be compared.

#include <cerrno>
#include <filesystem>
#include <unistd.h>

#include <gtest/gtest.h>

#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/mEvolverTree.h"

namespace korvi::tree {
namespace {

// The value -1 for partitions cannot come from a real count, so the refusal test can tell that a
// failed comparison never wrote one.
struct Outcome {
    bool ok = false;
    std::vector<double> shared;
    std::int32_t partitions = -1;
    std::string report;
};

Outcome Compare(std::vector<std::string> trees, std::int32_t mode, bool full = true) {
    Outcome run;
    // Counted before the empty element is added, so the comparison is told the number of real
    // trees, not the length of the vector.
    const auto count = static_cast<std::int32_t>(trees.size());
    trees.emplace_back();  // callers split after every ";", leaving an empty element
    run.ok = GetBiPartitionDist(count, trees, mode, full, run.shared, run.partitions, run.report);
    return run;
}

TEST(BiPartitionReport, OneAgainstOthersWithFiveOtus) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    const Outcome run = Compare({"((A,B),C,(D,E));", "((A,B),D,(C,E));", "((A,C),B,(D,E));", "((A,B),C,(D,E));"}, 1);
    ASSERT_TRUE(run.ok) << run.report;
    // A fully resolved unrooted tree of five OTUs has 5 - 3 = 2 internal branches, here the splits
    // AB|CDE and ABC|DE.
    EXPECT_EQ(run.partitions, 2);
    // One entry for each tree after the first: the second shares only AB|CDE, the third only
    // ABC|DE, and the fourth repeats the first tree and shares both.
    EXPECT_EQ(run.shared, (std::vector<double>{1, 1, 2}));
    // The percentages are taken over the three other trees, without the first: each split occurs
    // in two of them, and 2 / 3 gives 66.67.
    EXPECT_EQ(run.report,
              "1. Bipartitions of the first tree, with partition ID (P_ID), internal branches (Branch) that "
              "partition the OTUs into two sets, and OTU list in one of the two partitions.\r\n"
              "P_ID   Branch OTU_list\r\n"
              "   1     5..6 C D E\r\n"
              "   2     5..7 D E\r\n"
              "\r\n"
              "2. Number of partitions (NumP) shared between Tree_1 and Tree_i\r\n"
              " Tree NumP Partitions\r\n"
              "    2    1 1\r\n"
              "    3    1 2\r\n"
              "    4    2 1 2\r\n"
              "\r\n"
              "3. Partition ID (P_ID), branch specification (Branch), number of trees sharing the partition "
              "(N_Tree) are shown below, with the percentage support also diaplayed graphically in a consensus "
              "like tree.\r\n"
              "P_IDBranc N_Tree      %\r\n"
              "   1 5..6      2  66.67\r\n"
              "   2 5..7      2  66.67\r\n");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    // The full report draws twice: the first tree as given, then the same tree with its support
    // written on the branches.
    ASSERT_EQ(ui.trees.size(), 2u);
    EXPECT_EQ(ui.trees[0].newick, "((A,B),C,(D,E));");
    EXPECT_EQ(ui.trees[0].treeType, 0);
    EXPECT_EQ(ui.trees[1].treeType, 2);
    // Support is rounded to whole numbers here, so 66.67 shows as 67. Tips carry 100, since a
    // split that cuts off one tip is in every tree, and each branch gets the same length, 0.1.
    EXPECT_EQ(ui.trees[1].newick,
              "((A:[100]0.1,B:[100]0.1):[67]0.1,C:[100]0.1,(D:[100]0.1,E:[100]0.1):[67]0.1);");
}

TEST(BiPartitionReport, QuickVariantGivesTheCountsAlone) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // No answer is queued, because the short variant neither shows a message nor draws a tree.
    const Outcome run = Compare({"((A,B),C,(D,E));", "((A,B),D,(C,E));", "((A,B),C,(D,E));"}, 1, false);
    ASSERT_TRUE(run.ok);
    EXPECT_EQ(run.shared, (std::vector<double>{1, 2}));
    EXPECT_EQ(run.partitions, 2);
    EXPECT_TRUE(ui.trees.empty());
}

TEST(BiPartitionReport, RootedFirstTreeSkipsTheRepeatedRootBranch) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    // The root's two branches make one split, listed once; every tree shares it.
    const Outcome run = Compare({"(((A,B),C),(D,E));", "((A,B),C,(D,E));", "((A,D),B,(C,E));"}, 1);
    ASSERT_TRUE(run.ok) << run.report;
    // The second tree has both AB|CDE and ABC|DE and scores 2. The third has AD and CE instead and
    // scores 0.
    EXPECT_EQ(run.shared, (std::vector<double>{2, 0}));
    EXPECT_NE(run.report.find("    2    2 "), std::string::npos) << run.report;
    EXPECT_TRUE(ui.messages.size() == 1u) << "no logical-error box for a rooted tree";
}

TEST(BiPartitionReport, AllPairsLeavesTheUsersInfileAlone) {
    test::TempFolder folder;
    // A file of the user's own, under a name the comparison might use for its input, lies in the
    // working directory; it must come through unchanged.
    test::WriteWholeFile(folder / "infile", "my data");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    test::ScriptedHost ui;
    // Declared outside the block so that the outcome outlives the use of the host and can be
    // checked after the directory is restored.
    Outcome run;
    {
        test::UseHost use(ui);
        run = Compare({"((A,B),C,(D,E));", "((A,B),D,(C,E));", "((A,B),C,(D,E));"}, 2);
    }
    // The working directory belongs to the whole process. It is put back before the first
    // assertion, so a failure cannot leave later tests running inside the temporary folder.
    std::filesystem::current_path(before);
    ASSERT_TRUE(run.ok) << run.report;
    EXPECT_EQ(test::ReadWholeFile(folder / "infile"), "my data");
    EXPECT_FALSE(std::filesystem::exists(folder / "infile.tmp"));
    EXPECT_FALSE(std::filesystem::exists(folder / "outfile"));
    // The total of 2 is the number of internal branches in a resolved tree of five OTUs, 5 - 3.
    EXPECT_EQ(run.report.substr(0, run.report.find("\r\n")),
              "Number of partitions shared among 3 input trees, out of a total of 2 partitions:");
    EXPECT_EQ(run.report.find("(2):"), std::string::npos);
    // A 3 by 3 table stored row by row with only the part below the diagonal filled. Index 3 is
    // tree 2 with tree 1 (1 shared), index 6 is tree 3 with tree 1 (2 shared) and index 7 is tree
    // 3 with tree 2 (1 shared).
    EXPECT_EQ(run.shared, (std::vector<double>{0, 0, 0, 1, 0, 0, 2, 1, 0}));
    ASSERT_EQ(ui.trees.size(), 1u) << "the consensus tree";
    EXPECT_EQ(ui.trees[0].treeType, 2);
    EXPECT_NE(ui.trees[0].newick.find("A"), std::string::npos) << ui.trees[0].newick;
    // The split of D and E is in two of the three trees. The search stops after "[66", so it does
    // not depend on how many decimals follow.
    EXPECT_NE(ui.trees[0].newick.find("[66"), std::string::npos) << ui.trees[0].newick;
}

// The consensus program never reads a half-written tree file: a full disk is
// the file error naming that file, and no tree is drawn.
TEST(BiPartitionReport, AFullDiskWhileWritingTheTreesForTheConsensusIsTheFileError) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    CaughtError error;
    {
        // The planned fault covers only this block, so the checks after it run with normal file
        // access.
        PlannedFileFault full({FileStep::Write, ENOSPC, 5});
        error = test::Raised([] { Compare({"((A,B),C,(D,E));", "((A,B),D,(C,E));", "((A,B),C,(D,E));"}, 2); });
    }
    EXPECT_EQ(error.number, errnum::DiskFull);
    EXPECT_NE(error.context.find("/intrees"), std::string::npos) << error.context;
    EXPECT_TRUE(ui.trees.empty());
}

TEST(BiPartitionReport, TreesThatCannotBeComparedGetAReason) {
    struct Case {
        std::vector<std::string> trees;
        std::int32_t mode;
        std::string reason;
    };
    // Three OTUs leave no internal branch to compare, as 3 - 3 = 0. In the fourth case the
    // repeated taxon is A, reported as 1 because it is the first name of the first tree.
    const std::vector<Case> cases = {
        {{"((A,B),C);", "((A,C),B);"}, 2, "at least four OTUs"},
        {{"((A,B),C,(D,E));"}, 1, "at least two trees"},
        {{"((A,B),C,(D,E));", "((A,B),C,(D,F));"}, 1, "taxon F, which is not in the first tree"},
        {{"((A,B),C,(D,E));", "((A,B),C,(D,A));"}, 1, "names the taxon 1 twice"},
        {{"((A,B),C,(D,E));", "((A,B),C,D);"}, 1, "lacks taxa of the first tree"},
        {{"((A,B),C,D,E);", "((A,B),C,(D,E));"}, 1, "Tree 1 is not fully resolved"},
    };
    for (const Case& c : cases) {
        // Each case gets a new host with no answers queued: the reason comes back in the report
        // text and not in a message box.
        test::ScriptedHost ui;
        test::UseHost use(ui);
        const Outcome run = Compare(c.trees, c.mode);
        EXPECT_FALSE(run.ok) << c.reason;
        EXPECT_NE(run.report.find(c.reason), std::string::npos) << run.report;
        EXPECT_EQ(run.partitions, -1) << c.reason;
    }
}

TEST(BiPartitionReport, MultifurcatingTreesAreComparedInAllPairs) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const Outcome run = Compare({"((A,B),C,D,E);", "((A,B),C,(D,E));"}, 2);
    ASSERT_TRUE(run.ok) << run.report;
    // In the 2 by 2 table, index 2 is tree 2 with tree 1. The first tree has only the split
    // AB|CDE, which the second also has, so they share 1. One against others refuses the same
    // first tree as not fully resolved.
    EXPECT_EQ(run.shared, (std::vector<double>{0, 0, 1, 0}));
}

// The comparison's output is read like another program's: a count that is
// not one whole number makes it unreadable, naming the line.
TEST(BiPartitionReport, ACountOfTheComparisonThatIsNoWholeNumberIsUnreadable) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::vector<std::string> names{"A", "B", "C", "D", "E"};
    // The first line gives the number of OTUs and of trees. Taxa are written as positions in
    // names, so these are the four trees of the first test again.
    const std::string set = "5 4\n((1,2),3,(4,5));\n((1,2),4,(3,5));\n((1,3),2,(4,5));\n((1,2),3,(4,5));\n";
    std::string oneAgainstOthers, allPairs, error;
    ASSERT_NE(ECalculateBiPartitions(oneAgainstOthers, error, set, 1), 0) << error;
    ASSERT_NE(ECalculateBiPartitions(allPairs, error, set, 2), 0) << error;
    struct Case {
        std::int32_t mode;
        bool full;
        std::string field, by;
        int line;
    };
    // Each case swaps one piece of good output for a damaged one, together with the line the error
    // has to name. Both modes are covered, and in mode 1 both the full and the short report.
    const std::vector<Case> cases{
        {1, true, "(3 4 5)", "(3 4x 5)", 4},         {1, true, "(6..8)  (4 5)", "(6..8x)  (4 5)", 5},
        {1, true, "Tree 3: 1:", "Tree 3: 0x1:", 8},  {1, true, "(6..7): 2", "(6..7): nan", 11},
        {1, false, "Tree 4: 2:", "Tree 4: 2.5:", 9}, {1, false, "Tree 2: 1:", "Tree 2: 1,0:", 7},
        {2, false, "3      1     0", "3      1     inf", 3}, {2, false, "4      2", "4      2x", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.by);
        // A fresh copy for each case, so only one field is damaged at a time.
        std::string output = c.mode == 1 ? oneAgainstOthers : allPairs;
        // This guards the replacement below: with the field absent, find gives npos and replace
        // would throw out_of_range.
        ASSERT_NE(output.find(c.field), std::string::npos) << output;
        output.replace(output.find(c.field), c.field.size(), c.by);
        // A lambda because the call is made twice, once to check the error number and once to read
        // its context.
        const auto report = [&] {
            std::vector<double> shared;
            std::string text;
            ReportBiPartitions(output, 4, names, false, c.mode, c.full, shared, text);
        };
        // One answer for each of the two calls; the short report asks for none.
        for (int shown = 0; shown < (c.full ? 2 : 0); ++shown) ui.answerMessage(MsgResult::OK);
        EXPECT_TRUE_ERROR(report(), 62);
        EXPECT_EQ(test::Raised(report).context, "File: bipartition comparison output, line " + std::to_string(c.line));
    }
}

}  // namespace
}  // namespace korvi::tree
