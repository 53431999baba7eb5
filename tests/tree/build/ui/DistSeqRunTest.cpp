// Sequences through the window's public methods: one tree, the report of two
// sequences with their replicates, several data sets, the quick tree, and the
// structure input that ends with the folding error.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <sstream>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "support/QtApp.h"
#include "seqio/buffer/MultSetData.h"
#include "support/ScriptedHost.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/build/ui/DistOptTestSupport.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::tree {
namespace {

using testing::Find;
using testing::WhenDistOptShows;

// Drives frmDistOpt through its static run functions on short nucleotide and protein sequences,
// and checks the outcome, the report, the tree text and what the scripted host was shown. A test
// first queues the window's choices with WhenShown, and a message answer where one is needed, then
// starts the run that opens the window. The quick-tree calls queue nothing. Runs over several data
// sets take their sequences from the shared record seqio::tMultSet(), so those tests fill it
// before the run and empty it afterwards.
const std::vector<std::string> kSeqs{"AAGGCCUUAAGGCCUUAAGG", "AAGGCCUUAAGGCCUUAAGA", "AAGGCCUAAAGGCAUUACGG",
                                     "UAGGCAUAAAGCCAUUUCGC", "UAGGCAUAAAGCCAUUUCGU"};
const std::vector<std::string> kNames{"A", "B", "C", "D", "E"};

class DistSeqRun : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }

    // Registers the choices for the run that follows, so it must be called first. choose is copied
    // into the callback because the parameter no longer exists once this method has returned. Done
    // is clicked last, when the choices are in place.
    void WhenShown(const std::function<void(frmDistOpt&)>& choose) {
        WhenDistOptShows([choose](frmDistOpt& window) {
            choose(window);
            Find<QPushButton>(window, "cmdDone")->click();
        });
    }

    test::ScriptedHost ui;
    // Declared after ui: members are built in this order and destroyed in reverse, so the host
    // exists before use refers to it and outlives it.
    test::UseHost use{ui};
    // Starts as Cancel, so a test that expects Done proves that the run wrote it.
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Cancel;
    std::string sOut, sError, sTree;
};

TEST_F(DistSeqRun, AlignedSequencesGiveTheTreeAndItsReport) {
    WhenShown([](frmDistOpt& w) {
        Find<QRadioButton>(w, "optMethodNJ")->click();
        Find<QComboBox>(w, "cboNucAADis")->setCurrentIndex(3);  // K80
    });
    ASSERT_TRUE(frmDistOpt::RunDistAligned(0, outcome, false, kSeqs, kNames, 5, 20, sOut, sError, sTree)) << sError;
    EXPECT_EQ(outcome, Done0Cancel1Error2::Done);
    // rfind from position 0 can match only at the start of the text, so this is a test of the
    // prefix.
    EXPECT_EQ(sOut.rfind("Tree caption: Phylogenetic tree from 5 aligned sequences of 20 sites", 0), 0u);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(frmDistOpt::State().tOTU.lNumOTU, 0);
}

// The two sequences differ at 8 of 20 sites, a proportion of 0.4. That is below the 0.75 where
// JC69's logarithm stops being defined: -0.75 ln(1 - 4 * 0.4 / 3) is about 0.57.
TEST_F(DistSeqRun, TwoSequencesGiveTheirDistanceForEveryReplicate) {
    WhenShown([](frmDistOpt& w) {
        Find<QComboBox>(w, "cboNucAADis")->setCurrentIndex(2);  // JC69
        Find<QCheckBox>(w, "chkResample")->click();
        Find<QLineEdit>(w, "txtNumSet")->setText("7");
    });
    ASSERT_TRUE(frmDistOpt::RunDistAligned(0, outcome, false, {kSeqs[0], kSeqs[3]}, {"A", "D"}, 2, 20, sOut, sError,
                                           sTree));
    const std::string header = "  Distance    Std Dev" + kCrLf;
    const std::string rows = sOut.substr(sOut.find(header) + header.size());
    // A row is as wide as the header, 21 characters, plus 2 for the line break. Seven replicates
    // make 7 * 23 = 161, so nothing may follow the last row.
    EXPECT_EQ(rows.size(), 7u * 23);
    EXPECT_TRUE(ui.trees.empty());
}

// Two unaligned sequences are turned away with one notice; the run ends as
// a cancel, so the command shows no error box after it.
TEST_F(DistSeqRun, TwoUnalignedSequencesEndAfterOneNotice) {
    WhenShown([](frmDistOpt&) {});
    ui.answerMessage(MsgResult::OK);
    frmDistOpt::RunDistUnaligned(0, 10, 1, "ACGU", 4, numeric::Matrix(4, 4), outcome, false, {kSeqs[0], kSeqs[3]},
                                 {"A", "D"}, 2, sOut, sError, sTree, nullptr);
    EXPECT_EQ(outcome, Done0Cancel1Error2::Cancel);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.rfind("No function implemented for two unaligned sequences.", 0), 0u);
    EXPECT_TRUE(sError.empty());
}

TEST_F(DistSeqRun, SeveralDataSetsHandBackEveryTreeInTheOTUNames) {
    // RunDistAlignMult takes no sequences as arguments, so the record must be filled before the
    // run. It holds the same five sequences twice.
    seqio::tMultSet() = seqio::MultSetData{"sets.fas", {kSeqs, kSeqs}, kNames, 5, {20, 20}, 2};
    WhenShown([](frmDistOpt& w) {
        Find<QRadioButton>(w, "optMethodUPGMA")->click();
        Find<QComboBox>(w, "cboNucAADis")->setCurrentIndex(3);  // K80
        // One entry for each of the five OTUs, not one for each of the ten sequences.
        EXPECT_EQ(Find<QComboBox>(w, "cboOG")->count(), 5);
    });
    ASSERT_TRUE(frmDistOpt::RunDistAlignMult(0, outcome, true, sOut, sError, sTree));
    EXPECT_EQ(sTree.find("xzxz"), std::string::npos);
    // A Newick tree ends in one semicolon and none of the names has one, so two semicolons mean
    // one tree for each data set.
    EXPECT_EQ(std::count(sTree.begin(), sTree.end(), ';'), 2);
    // The record outlives the fixture; emptying it keeps these data sets from later tests.
    seqio::tMultSet() = seqio::MultSetData{};
}

// The captions of the root's children.
std::vector<std::string> RootChildren(const std::string& tree) {
    std::unique_ptr<MyNode> root;
    std::string error;
    // EXPECT rather than ASSERT, because GoogleTest's fatal checks need a function that returns
    // void. The null check below then covers a text that did not parse.
    EXPECT_TRUE(ParseNHTreeText(tree, root, error)) << error << ": " << tree;
    std::vector<std::string> captions;
    if (root)
        for (const auto& child : root->Children) captions.push_back(child->Caption);
    // Empty after a failed parse, in which case a caller's at(0) throws instead of reading past
    // the end.
    return captions;
}

// FastME draws its trees from their first OTU: each set's tree starts from
// the outgroup chosen, as the caption says, and the consensus hangs from it.
// The names are those of one set, though a FASTA file of several sets leaves
// them all in the record.
TEST_F(DistSeqRun, SeveralDataSetsRootFastMETreesAtTheChosenOutgroup) {
    std::vector<std::string> names = kNames;
    names.insert(names.end(), kNames.begin(), kNames.end());
    seqio::tMultSet() = seqio::MultSetData{"sets.fas", {kSeqs, kSeqs}, names, 5, {20, 20}, 2};
    WhenShown([](frmDistOpt& w) {
        // The index counts from 0, so 3 is D.
        Find<QComboBox>(w, "cboOG")->setCurrentIndex(3);
        Find<QCheckBox>(w, "chkOutDist")->setChecked(true);
    });
    ASSERT_TRUE(frmDistOpt::RunDistAlignMult(0, outcome, false, sOut, sError, sTree)) << sError;
    // Line breaks become blanks first, so the sentence is found even where the report wraps it.
    EXPECT_NE(ReplaceAll(sOut, kCrLf, " ").find("The tree is rooted by outgroup D."), std::string::npos);
    // D heads the matrix and has no distances on its row, as in a lower triangle. B, not A, comes
    // next, so the other OTUs were not simply moved down one place.
    EXPECT_NE(sOut.find("Distance matrix:" + kCrLf + kCrLf + "5" + kCrLf + "D" + kCrLf + "B "), std::string::npos)
        << sOut;
    ASSERT_EQ(ui.trees.size(), 1u);
    // The consensus needs D somewhere among the root's children, while each set's own tree below
    // must have it first.
    EXPECT_THAT(RootChildren(ui.trees[0].newick), ::testing::Contains("D")) << ui.trees[0].newick;
    const std::string listed = "2 best trees from 2 data sets." + kCrLf;
    std::istringstream sets(ReplaceAll(sOut.substr(sOut.find(listed) + listed.size()), kCrLf, "\n"));
    int count = 0;
    // Reads the trees line by line and stops at the first line that does not open with a bracket;
    // the count then shows that neither set was skipped.
    for (std::string tree; std::getline(sets, tree) && tree.starts_with('('); ++count)
        EXPECT_EQ(RootChildren(tree).at(0), "D") << tree;
    EXPECT_EQ(count, 2) << sOut;
    seqio::tMultSet() = seqio::MultSetData{};
}

TEST_F(DistSeqRun, QuickTreeOfProteinsAndTheStructureRoad) {
    // A marker value: the protein run must leave it alone, and the nucleotide run must replace it
    // with a finite ratio above 0.
    double ratio = 2.5;
    const std::vector<std::string> proteins{"ACDEFGHIKL", "ACDEFGHIKV", "ACDEYGHWKV", "MCDEYGHWRV"};
    ASSERT_TRUE(frmDistOpt::GetQuickTree(false, outcome, proteins, {"p", "q", "r", "s"}, 4, 10, sError, sTree, nullptr,
                                         ratio))
        << sError;
    EXPECT_NE(sTree.find("p"), std::string::npos);
    EXPECT_EQ(ratio, 2.5);

    // Nucleotides: the composite F84 tree, and its transition/transversion ratio.
    ASSERT_TRUE(frmDistOpt::GetQuickTree(true, outcome, kSeqs, kNames, 5, 20, sError, sTree, nullptr, ratio)) << sError;
    EXPECT_EQ(outcome, Done0Cancel1Error2::Done);
    EXPECT_NE(sTree.find(kNames[0]), std::string::npos) << sTree;
    EXPECT_NE(ratio, 2.5);
    EXPECT_TRUE(std::isfinite(ratio) && ratio > 0.0);

    // The structure run does open the window, and its defaults are accepted. The sequences are 11,
    // 11 and 17 long, so they need no common length, and the run must finish with a best tree.
    WhenShown([](frmDistOpt&) {});
    EXPECT_TRUE(frmDistOpt::RunDistStructure({"GGGGAAACCCC", "GGGAAUCCCAA", "GGAAACCCCGCGAAAGC"}, {"a", "b", "c"},
                                             3, outcome, false, sOut, sError, sTree))
        << sError;
    EXPECT_EQ(outcome, Done0Cancel1Error2::Done);
    EXPECT_NE(sOut.find("Best tree:"), std::string::npos);
}

}  // namespace
}  // namespace korvi::tree
