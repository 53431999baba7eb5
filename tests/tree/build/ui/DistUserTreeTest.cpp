// Several user trees on one distance matrix through the window: FastME
// without swapping (fits compared by F and Bartlett tests, checked against
// least squares in R), FastME with swapping (consensus through PHYLIP
// consense, run away from the user's folder), and Fitch-Margoliash.

#include <gtest/gtest.h>

#include <regex>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/StrUtil.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/ui/DistOptTestSupport.h"

namespace korvi::tree {
namespace {

using testing::Find;
using testing::FiveNames;
using testing::FiveTaxa;
using testing::WhenDistOptShows;


// Runs frmDistOpt on one matrix of five taxa with trees read from a user's file, and checks the
// report and the trees handed to the scripted host. RunWithUserTrees writes the tree file, queues
// it as the answer to the file question, queues the window's choices and only then starts the run.
// Without swapping, and with Fitch-Margoliash, several trees are compared by their variances and
// none is drawn; with swapping, their consensus is drawn. A single Fitch-Margoliash tree is
// evaluated and drawn. The last test checks that trees given up in the window have no effect on
// the run.
int Count(const std::string& text, const std::string& what) {
    int n = 0;
    // The search resumes one character further on, so overlapping matches count too: "aa" is found
    // twice in "aaa". An absent text gives 0.
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

class DistUserTrees : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }

    std::string TreeFile(const std::string& text) {
        const std::string path = folder / "user.nhm";
        // The unnamed stream closes at the end of this statement, so the text is on disk before
        // the path is handed out. A second call replaces the earlier trees.
        std::ofstream(path) << text;
        return path;
    }

    // Reads the user trees for FastME (or Fitch-Margoliash) in the window,
    // lets `choose` set the other options, and runs.
    bool RunWithUserTrees(const std::string& trees, bool fitch, const std::function<void(frmDistOpt&)>& choose) {
        // Queued before the run, because choosing user trees in the window asks for the file at
        // once.
        ui.answerFile(TreeFile(trees));
        // Capturing by reference is enough here: the window opens inside RunDistMat below, while
        // choose and fitch still exist.
        WhenDistOptShows([&](frmDistOpt& window) {
            // The test's own options are set before the user trees are chosen, and Done comes
            // after both.
            choose(window);
            if (fitch) {
                Find<QRadioButton>(window, "optMethodFitch")->click();
                Find<QCheckBox>(window, "ChkFitchUserTree")->click();
            } else {
                // Entry 0 stands for user trees; choosing it is what has the tree file read.
                Find<QComboBox>(window, "cboInitialTree")->setCurrentIndex(0);
            }
            Find<QPushButton>(window, "cmdDone")->click();
        });
        return frmDistOpt::RunDistMat({FiveTaxa()}, outcome, false, sOut, sError, sTree);
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sTree;
};

// Shared by the reports for two and three trees; each test builds the sentence before it, which
// holds the number of trees.
const char* const kNoSwapClosing =
    "KORVI consequently evaluated the relative statistical support for alternative\r\n"
    "topologies. Evaluating each topology leads to a reconstituted distance matrix\r\n"
    "which is then compared with the input distance matrix. The best tree is the one\r\n"
    "with the smallest difference between the two.\r\n";

TEST_F(DistUserTrees, FastMEWithoutSwappingComparesTheFitsOfThreeTrees) {
    ASSERT_TRUE(RunWithUserTrees(testing::ThreeUserTrees(), false, [](frmDistOpt& w) {
        // The box starts ticked, so one click turns swapping off.
        Find<QCheckBox>(w, "chkBranchSwap")->click();
        // OLS is needed for the comparison with R below, which fits by ordinary least squares;
        // left alone, the evaluation is Balanced, as the two-tree test shows.
        Find<QComboBox>(w, "cboTreeEval")->setCurrentIndex(0);  // OLS
    }));
    EXPECT_EQ(outcome, Done0Cancel1Error2::Done);
    EXPECT_EQ(sError, "");
    const std::string head = "Phylogenetic method: FastME" + kCrLf + " Distance matrix used:" + kCrLf + kCrLf + "5" +
                             kCrLf + "A" + kCrLf;
    EXPECT_EQ(sOut.substr(0, head.size()), head);
    const std::string middle = kCrLf + kCrLf + "Number of user trees: 3" + kCrLf + "Outgroup: A" + kCrLf +
                               "Phylogenetic analysis using the FastME method (Desper and Gascuel, 2002)." + kCrLf +
                               kCrLf + "Number of user tree: 3" + kCrLf + "Branch swapping: None" + kCrLf +
                               "Branch evaluation: OLS" + kCrLf + kCrLf + "Trees produced:" + kCrLf;
    // Must be fatal: with no match, the position computed from find on the next line would be
    // meaningless.
    ASSERT_NE(sOut.find(middle), std::string::npos) << sOut;
    const std::string produced = sOut.substr(sOut.find(middle) + middle.size());
    // The trees are separated by a bare line feed and the block ends at the first full line break.
    // Cutting there keeps later parts of the report out of the count.
    EXPECT_EQ(Count(produced.substr(0, produced.find(kCrLf)), ";\n"), 3);
    EXPECT_EQ(produced.find("xzxz"), std::string::npos);
    EXPECT_NE(sOut.find("Performing Bartlett's test of equal variance with correction:"), std::string::npos);
    const std::string closing = kCrLf + "You have 1 distance matrix and 3 trees, and have chosen no branch-swapping." +
                                kCrLf + kNoSwapClosing + kCrLf + kCrLf;
    // Guards the subtraction below: the sizes are unsigned, so a shorter report would wrap round
    // to a huge position and substr would throw.
    ASSERT_GE(sOut.size(), closing.size());
    EXPECT_EQ(sOut.substr(sOut.size() - closing.size()), closing);
    EXPECT_TRUE(ui.trees.empty());

    // Each tree's residual variance is its least-squares residual sum of
    // squares over 10 - 6 - 1 = 3 degrees of freedom: the same as R's fit of
    // the tree's design matrix.
    test::TempFolder r;
    // The ten values in v must be those of FiveTaxa(), as the lower triangle row by row: B-A 0.30,
    // C-A 0.45, C-B 0.40, and so on to E-D 0.33. The matrix is reordered by tip label before the
    // fit, because the rows of the design matrix follow the order of the tips in each tree. The
    // three trees must also stand in the order of ThreeUserTrees(), as results are matched by
    // position.
    std::ofstream(r / "fit.R") << R"(
suppressMessages({library(ape); library(phangorn)})
M <- matrix(0, 5, 5, dimnames = list(LETTERS[1:5], LETTERS[1:5]))
M[lower.tri(M)] <- NA
v <- c(0.30, 0.45, 0.40, 0.62, 0.58, 0.50, 0.70, 0.66, 0.61, 0.33); k <- 1
for (i in 2:5) for (j in 1:(i - 1)) { M[i, j] <- v[k]; M[j, i] <- v[k]; k <- k + 1 }
for (text in c("((A,B),C,(D,E));", "((A,C),B,(D,E));", "((A,D),C,(B,E));")) {
  t <- read.tree(text = text); X <- designTree(t)
  y <- as.vector(as.dist(M[t$tip.label, t$tip.label]))
  cat(sprintf("%.5f\n", sum(lm.fit(X, y)$residuals^2) / 3))
})";
    // Needs Rscript with ape and phangorn installed; a missing one fails the test here. Standard
    // output goes to out.txt, one variance a line.
    ASSERT_EQ(std::system(("Rscript " + (r / "fit.R") + " > " + (r / "out.txt")).c_str()), 0);
    std::istringstream expected(test::ReadWholeFile(r / "out.txt"));
    const std::string partOne = sOut.substr(sOut.find("Part I:"));
    for (int tree = 1; tree <= 3; ++tree) {
        std::string variance;
        expected >> variance;
        // The line break in front ties the number to the start of a row, so a digit inside another
        // column cannot match.
        const std::string row = kCrLf + std::to_string(tree) + "      ";
        const std::size_t at = partOne.find(row);
        ASSERT_NE(at, std::string::npos) << partOne;
        // The match covers 9 characters: 2 for the line break, 1 for the number and 6 blanks.
        // Skipping 14 more reaches the variance, in a column 11 wide. The comparison is of text,
        // so all five decimals must agree with R's.
        EXPECT_EQ(TrimBlanks(partOne.substr(at + row.size() + 14, 11)), variance) << "tree " << tree;
    }
}


// Two variances are compared by an F-test, so Bartlett's test must not appear at all. The tree
// evaluation is not set here, which gives the Balanced line.
TEST_F(DistUserTrees, FastMEWithTwoTreesUsesTheFTest) {
    ASSERT_TRUE(RunWithUserTrees("((A,B),C,(D,E));\n((A,C),B,(D,E));\n", false,
                                 [](frmDistOpt& w) { Find<QCheckBox>(w, "chkBranchSwap")->click(); }));
    EXPECT_NE(sOut.find("Branch evaluation: Balanced" + kCrLf), std::string::npos);
    EXPECT_NE(sOut.find("F-test of the difference between two variances." + kCrLf), std::string::npos);
    EXPECT_NE(sOut.find("Tree      Tree Length   Variance          F       ProbF" + kCrLf), std::string::npos);
    EXPECT_NE(sOut.find(kCrLf + "You have 1 distance matrix and 2 trees, and have chosen no branch-swapping." + kCrLf +
                        kNoSwapClosing),
              std::string::npos);
    EXPECT_EQ(sOut.find("Bartlett"), std::string::npos);
}

TEST_F(DistUserTrees, FastMEWithSwappingShowsTheConsensusAndLeavesTheUsersFolderAlone) {
    // The user's own files named like the companion program's stay as they are.
    test::TempFolder user;
    std::ofstream(user / "infile") << "my infile";
    std::ofstream(user / "treefile") << "my treefile";
    const auto before = std::filesystem::current_path();
    // The run starts inside the user's folder, so files written to the working directory by
    // mistake would land on these two or beside them.
    std::filesystem::current_path(user.path());
    // The result is kept, not asserted at once: a fatal check here would leave the test before the
    // working directory is restored, and later tests would run in a folder that is deleted with
    // user.
    const bool done = RunWithUserTrees(testing::ThreeUserTrees(), false,
                                       [](frmDistOpt& w) { Find<QComboBox>(w, "cboOG")->setCurrentIndex(1); });
    std::filesystem::current_path(before);
    ASSERT_TRUE(done);
    EXPECT_EQ(test::ReadWholeFile(user / "infile"), "my infile");
    EXPECT_EQ(test::ReadWholeFile(user / "treefile"), "my treefile");
    for (const char* left : {"intree", "outtree", "outfile", "OutFile", "infile.tmp"})
        EXPECT_FALSE(std::filesystem::exists(user / left)) << left;

    EXPECT_EQ(sError, "");
    EXPECT_NE(sOut.find("Outgroup: B" + kCrLf + "Initial tree: 3 different initial trees." + kCrLf +
                        "Branch swapping: Yes." + kCrLf + "Branch evaluation: balanced" + kCrLf),
              std::string::npos)
        << sOut;
    ASSERT_EQ(ui.trees.size(), 1u);
    const std::string& consensus = ui.trees[0].newick;
    EXPECT_EQ(ui.trees[0].treeType, 2);
    EXPECT_TRUE(ui.trees[0].modal);
    EXPECT_FALSE(ui.trees[0].drawBranchLengths);
    EXPECT_EQ(consensus.find("xzxz"), std::string::npos);
    // Every start ends in the same tree here: each clade holds all three trees.
    EXPECT_GE(Count(consensus, ":[100.]0.1"), 2) << consensus;
    // A clade found in two of the three trees would have 66.7 percent, so this text would show
    // that the starts ended in different trees.
    EXPECT_EQ(consensus.find("[66"), std::string::npos) << consensus;
    // The consensus is rooted by the outgroup B (moved first for FastME).
    // consense puts the outgroup last at the root.
    const std::string rootedByB = ",B:[100.]0.1);";
    ASSERT_GE(consensus.size(), rootedByB.size());
    EXPECT_EQ(consensus.substr(consensus.size() - rootedByB.size()), rootedByB) << consensus;
    // The whole end of the report, built round the very Newick text that was drawn, so the report
    // and the drawing cannot differ unnoticed.
    const std::string expected =
        kCrLf + kCrLf + "Consensus tree:" + kCrLf + consensus + kCrLf + "Consensus tree rooted by B" + kCrLf +
        "Values are in percentage." + kCrLf + kCrLf +
        "You have 1 distance matrix and 3 trees, and have chosen the branch-swapping option." + kCrLf +
        "Such a selection is useful when you want to know how effective the branch-swapping" + kCrLf +
        "implemented in FastME. If the swapping is exhaustive, and consequently the entire " + kCrLf +
        "tree space has been explored, then all different initial trees will end up with" + kCrLf +
        "the same tree and you will have high values (in %) in the consensus tree. You should" + kCrLf +
        "be realistic and not expect the nearest neighbor interchange to explore the tree" + kCrLf +
        "space exhaustively. However, you will be pleasantly surprised by the effectiveness" + kCrLf +
        "of the swapping algorithm." + kCrLf + kCrLf + kCrLf + kCrLf;
    ASSERT_GE(sOut.size(), expected.size());
    EXPECT_EQ(sOut.substr(sOut.size() - expected.size()), expected);
}

TEST_F(DistUserTrees, FitchMargoliashFitsEachTreeAndComparesTheirVariances) {
    ASSERT_TRUE(RunWithUserTrees(testing::ThreeUserTrees(), true, [](frmDistOpt&) {}));
    // The first 40 characters: 37 for the method line, 2 for the line break and the blank that
    // opens the next line.
    EXPECT_EQ(sOut.substr(0, 40), "Phylogenetic method: Fitch-Margoliash\r\n ");
    const std::string trees = kCrLf + "Outgroup: A" + kCrLf + kCrLf + kCrLf + kCrLf + kCrLf + "3 trees evaluated:" +
                              kCrLf + kCrLf;
    const std::size_t at = sOut.find(trees);
    ASSERT_NE(at, std::string::npos) << sOut;
    // Takes the text from the end of the heading to the next empty line, that is, two line breaks
    // in a row. Without this cut, colons and semicolons further down would be counted too.
    const std::string fitted = sOut.substr(at + trees.size(), sOut.find(kCrLf + kCrLf, at + trees.size()) - at - trees.size());
    EXPECT_EQ(Count(fitted, ";"), 3) << fitted;
    // An unrooted tree of n OTUs has 2n - 3 branches, 7 for five OTUs, and each is written with
    // one colon, so three trees give 21.
    EXPECT_EQ(Count(fitted, ":"), 3 * 7) << fitted;  // seven fitted branches per tree
    EXPECT_NE(sOut.find("Performing Bartlett's test of equal variance with correction:"), std::string::npos);
    EXPECT_NE(sOut.find("Tree      Tree Length   Variance          F       ProbF" + kCrLf), std::string::npos);
    EXPECT_NE(sOut.find("  <--Best-fit"), std::string::npos);
    EXPECT_TRUE(ui.trees.empty());
}

// One user tree is evaluated too, not replaced by a search's tree: the
// caterpillar below is no tree a search of these distances finds.
TEST_F(DistUserTrees, FitchMargoliashEvaluatesASingleUserTree) {
    ASSERT_TRUE(RunWithUserTrees("((A,D),C,(B,E));\n", true, [](frmDistOpt&) {})) << sError;
    const std::string heading = kCrLf + "1 tree evaluated:" + kCrLf + kCrLf;
    const std::size_t at = sOut.find(heading);
    ASSERT_NE(at, std::string::npos) << sOut;
    // A single tree has nothing to be compared with, and it is drawn; the test of three trees
    // above expects no drawing.
    ASSERT_EQ(ui.trees.size(), 1u);
    const std::string& drawn = ui.trees[0].newick;
    // Compares in place, right after the heading: the report must hold the same text as the
    // drawing, character for character.
    EXPECT_EQ(sOut.compare(at + heading.size(), drawn.size(), drawn), 0) << drawn << "\n" << sOut;
    // B, C and E form a clade, as given (A and D are split off from them).
    EXPECT_TRUE(std::regex_search(drawn, std::regex(R"(\(C:[^,()]+,\(B:[^,()]+,E:[^,()]+\))"))) << drawn;
}

// Trees read for Fitch-Margoliash and then given up (the box unticked, or
// another method chosen) must not be evaluated: the run builds one tree.
TEST_F(DistUserTrees, TreesNoLongerChosenAreNotEvaluated) {
    // One way of giving up the trees: untick says whether the box is clicked a second time, method
    // is the button clicked last, and reported is text that the report must then contain.
    struct Case {
        const char* label;
        bool untick;
        const char* method;
        const char* reported;
    };
    const std::vector<Case> cases{
        {"unticked, then Neighbor-joining", true, "optMethodNJ", "the NJ method"},
        {"ticked, then Neighbor-joining", false, "optMethodNJ", "the NJ method"},
        {"ticked, then FastME from GME", false, "optMethodFastME", "FastME"},
        {"unticked, still Fitch-Margoliash", true, "optMethodFitch", "Fitch-Margoliash"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // The host serves all the cases, so its trees are cleared for the count at the end to be
        // this run's alone.
        ui.trees.clear();
        ui.answerFile(TreeFile(testing::ThreeUserTrees()));
        WhenDistOptShows([&](frmDistOpt& window) {
            Find<QRadioButton>(window, "optMethodFitch")->click();
            auto* userTree = Find<QCheckBox>(window, "ChkFitchUserTree");
            userTree->click();
            // Proves that the trees really were read; otherwise the checks after the run would
            // hold without testing anything.
            ASSERT_EQ(frmDistOpt::State().tUserTree.lNumTree, 3);
            // The second click on the same box takes the tick away again.
            if (c.untick) userTree->click();
            // In the last case this method is chosen already, so only the unticked box keeps the
            // trees out.
            Find<QRadioButton>(window, c.method)->click();
            Find<QPushButton>(window, "cmdDone")->click();
        });
        ASSERT_TRUE(frmDistOpt::RunDistMat({FiveTaxa()}, outcome, false, sOut, sError, sTree)) << sError;
        EXPECT_EQ(sOut.find("user tree"), std::string::npos) << sOut;
        EXPECT_NE(sOut.find(c.reported), std::string::npos) << sOut;
        // One drawn tree is the sign of a tree built by the run, since evaluating the three user
        // trees would draw none.
        EXPECT_EQ(ui.trees.size(), 1u);
    }
}

}  // namespace
}  // namespace korvi::tree
