// The runs from sequences and the consensus runs: their reports as written,
// tree-only hand-backs in the OTU names, the private consensus folder, and
// what happens when trees or models fail.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "BuildTestSupport.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "numeric/DistMatrix.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/seq/ConsensusRuns.h"
#include "tree/build/seq/DistRunDispatch.h"
#include "tree/build/seq/SeqDistRuns.h"
#include "tree/build/seq/StructDistRuns.h"

namespace korvi::tree {
namespace {

using testing::Method;
using testing::Model;

// Five sequences of 20 sites drifting apart: A-B close, D-E close.
OTUSeqSet FiveSeqs() {
    OTUSeqSet set;
    set.SeqBytes = {"AAGGCCUUAAGGCCUUAAGG", "AAGGCCUUAAGGCCUUAAGA", "AAGGCCUAAAGGCAUUACGG",
                    "UAGGCAUAAAGCCAUUUCGC", "UAGGCAUAAAGCCAUUUCGU"};
    set.sOTUName = {"A", "B", "C", "D", "E"};
    set.lNumOTU = 5;
    set.lSeqLen = 20;
    return set;
}

// The report with its line breaks as blanks, so that a wrapped caption reads
// as one sentence.
std::string Flat(std::string text) {
    for (std::size_t at = text.find(kCrLf); at != std::string::npos; at = text.find(kCrLf, at)) text.replace(at, 2, " ");
    return text;
}

::testing::AssertionResult Holds(const std::string& report, const std::string& piece) {
    if (Flat(report).find(Flat(piece)) != std::string::npos) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "no \"" << piece << "\" in\n" << report;
}

bool StartsWith(const std::string& report, const std::string& opening) { return Flat(report).rfind(opening, 0) == 0; }

class SeqRuns : public ::testing::Test {
protected:
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::string out, error, tree;
};

TEST_F(SeqRuns, OneTreeReportReadsAsWritten) {
    ASSERT_TRUE(DistTreeFromSeq(Method(DistTreeMethod::NJ), Model(2, "JC69"), {}, FiveSeqs(),
                                DistInputKind::Nucleotide, nullptr, false, out, error, tree, nullptr));
    EXPECT_TRUE(StartsWith(out,"Tree caption: Phylogenetic tree from 5 aligned sequences of 20 sites, based on the NJ method"));
    for (const char* piece : {"We used the JC69 distance (Jukes", "The tree length (sum of branch lengths) is ",
                              "The tree is rooted by outgroup A.", "Results are generated from KORVI (2013) Version: ",
                              "\r\n\r\nReferences:\r\nSaitou", "\r\nBest tree:\r\n(", "\r\n\r\nDistance matrix:\r\n"})
        EXPECT_TRUE(Holds(out, piece));
    EXPECT_EQ(out.find("Details of distance computation"), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(tree, "");

    // UPGMA: no outgroup sentence; tree only: nothing shown, no report.
    out.clear();
    ASSERT_TRUE(DistTreeFromSeq(Method(DistTreeMethod::UPGMA), Model(0, "P"), {}, FiveSeqs(),
                                DistInputKind::Nucleotide, nullptr, true, out, error, tree, nullptr));
    EXPECT_EQ(out, "");
    EXPECT_EQ(ui.trees.size(), 1u);
    EXPECT_NE(tree.find("(A:"), std::string::npos);
}

TEST_F(SeqRuns, ModelsAndInputThisVersionCannotComputeEndWithAMessage) {
    struct Case {
        DistInputKind kind;
        DistModelOpt model;
        bool unaligned;
        const char* message;
    };
    // Unaligned sequences get the distances from pairwise alignment only.
    PairwiseScoring scoring;
    scoring.SubMat = numeric::Matrix(15, 15, 1.0);
    for (const Case& c : {Case{DistInputKind::Codon, Model(5, "NoSuchModel"), false, "NoSuchModel"},
                          Case{DistInputKind::Nucleotide, Model(2, "JC69"), true, "JC69"}}) {
        error.clear();
        EXPECT_FALSE(DistTreeFromSeq(Method(DistTreeMethod::NJ), c.model, {}, FiveSeqs(), c.kind,
                                     c.unaligned ? &scoring : nullptr, false,
                                     out, error, tree, nullptr));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    OTUSeqSet two = FiveSeqs();
    two.lNumOTU = 2;
    EXPECT_FALSE(DistTreeFromSeq(Method(DistTreeMethod::NJ), Model(0, "P"), {}, two, DistInputKind::Nucleotide, nullptr,
                                 false, out, error, tree, nullptr));
    EXPECT_EQ(error, "A tree needs at least three sequences.");
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(SeqRuns, SaturatedPairsStillGiveATree) {
    OTUSeqSet data = FiveSeqs();
    data.SeqBytes[4] = "CUAACGAGCUAACGAGCUAA";  // beyond what JC69 can measure against the others
    ASSERT_TRUE(DistTreeFromSeq(Method(DistTreeMethod::NJ), Model(2, "JC69"), {}, data, DistInputKind::Nucleotide,
                                nullptr, false, out, error, tree, nullptr))
        << error;
    EXPECT_NE(out.find("9.00000"), std::string::npos);
}

TEST(TreeLengthTable, FailuresStayOutOfTheStatisticsAndAreCounted) {
    TreeCollection collected;
    collected.Add("(a,b);", 1.0, false);
    collected.AddFailure();
    collected.Add("(a,b);", 3.0, false);
    EXPECT_EQ(collected.trees, "\n(a,b);\n(a,b);");
    EXPECT_EQ(TreeLengthTable(collected),
              kCrLf + "====================" + kCrLf + "Tree      TreeLength" + kCrLf + "--------------------" + kCrLf +
                  "1             1.0000" + kCrLf + "2            no tree" + kCrLf + "3             3.0000" + kCrLf +
                  "====================" + kCrLf + "Mean          2.0000" + kCrLf + "Std           1.4142" + kCrLf +
                  "1 of 3 gave no tree; the mean and the standard deviation are over the 2 trees made.");
}

std::vector<numeric::DistMatrix> TwoMatrices() {
    const std::vector<std::string> names{"A", "B", "C", "D", "E"};
    return {numeric::DistMatrix::FromSquare(names, testing::RandomDistances(5, 2)),
            numeric::DistMatrix::FromSquare(names, testing::RandomDistances(5, 4))};
}

TEST_F(SeqRuns, ConsensusOfMatricesWorksOutsideTheCurrentFolder) {
    test::TempFolder here;
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(here.path());
    test::WriteWholeFile(here / "infile", "the user's own file");
    const bool done = MultDistMatToConsensus(Method(DistTreeMethod::NJ), {}, TwoMatrices(), out, error, nullptr);
    std::filesystem::current_path(before);
    ASSERT_TRUE(done) << error;
    EXPECT_EQ(test::ReadWholeFile(here / "infile"), "the user's own file");
    EXPECT_FALSE(std::filesystem::exists(here / "outfile"));
    EXPECT_FALSE(std::filesystem::exists(here / "OutFile"));
    EXPECT_TRUE(StartsWith(out, "Tree caption: Consensus tree from 2 distance matrices, based on the NJ method"));
    for (const char* piece : {"The tree is rooted by outgroup A. The values next to nodes are percentage values.",
                              "\r\n\r\nReferences\r\n", "Trees:\r\n\r\n\n(", "\r\n\r\nConsensus tree:\r\n\r\n(",
                              "Tree length statistics\r\n\r\n====", "\r\n2       ", "\r\nStd     "})
        EXPECT_TRUE(Holds(out, piece));
    EXPECT_EQ(out.find("xzxz"), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 2);
}

TEST_F(SeqRuns, ATreeOnlyCallerGetsTheConsensusTree) {
    out = "untouched";
    ASSERT_TRUE(MultDistMatToConsensus(Method(DistTreeMethod::UPGMA), {}, TwoMatrices(), out, error, nullptr, &tree));
    EXPECT_EQ(tree.front(), '(');
    EXPECT_NE(tree.find("[100"), std::string::npos);
    EXPECT_EQ(tree.find("xzxz"), std::string::npos);
    EXPECT_EQ(out, "untouched");
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(SeqRuns, StopEndsAResamplingRunWithoutAReport) {
    DistOptState state;
    state.tOTU = FiveSeqs();
    TreeMethodOpt nj = Method(DistTreeMethod::NJ);
    ResampleOpt bootstrap;
    bootstrap.iBoot1Jack2 = 1;
    bootstrap.lNumSet = 1000;
    ui.requestCancelAfter(20);
    DispatchDistRun(state, nj, Model(2, "JC69"), bootstrap, nullptr);
    EXPECT_EQ(state.iDoneCancelError, Done0Cancel1Error2::Cancel);
    EXPECT_EQ(state.sOutText, "");
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(SeqRuns, FastMEStartsEveryMatrixFromTheUsersTree) {
    TreeMethodOpt fromUserTree = Method(DistTreeMethod::FastME);
    fromUserTree.tFastME.lInitialTree = 0;
    UserTreeList userTree;
    userTree.sTree = {"((A:1,B:1):1,C:1,(D:1,E:1):1);"};
    userTree.lNumTree = 1;
    ASSERT_TRUE(MultDistMatToConsensus(fromUserTree, userTree, TwoMatrices(), out, error, nullptr)) << error;
    EXPECT_TRUE(Holds(out, "user-supplied initial tree."));
    EXPECT_TRUE(Holds(out, "\r\n\r\nUser-supplied initial tree:\r\n((A:1,B:1):1,C:1,(D:1,E:1):1);\r\nTrees:"));
    EXPECT_EQ(out.find("xzxz"), std::string::npos);
}

TEST_F(SeqRuns, WhenNoMatrixGivesATreeNoConsensusRuns) {
    TreeMethodOpt fromUserTree = Method(DistTreeMethod::FastME);
    fromUserTree.tFastME.lInitialTree = 0;  // asked to start from a user tree that was never read
    EXPECT_FALSE(MultDistMatToConsensus(fromUserTree, {}, TwoMatrices(), out, error, nullptr));
    EXPECT_EQ(error, "No tree could be built from any of the 2 distance matrices.");
    EXPECT_TRUE(ui.trees.empty());
}

TEST_F(SeqRuns, ResampledReportAndTheMatrixFile) {
    test::TempFolder folder;
    ResampleOpt jackknife;
    jackknife.iBoot1Jack2 = 2;
    jackknife.lNumSet = 3;
    jackknife.bOutDist = true;
    OTUSeqSet data = FiveSeqs();
    data.SeqBytes.back().pop_back();  // 19 sites: each replicate keeps 9
    data.lSeqLen = 19;
    for (auto& seq : data.SeqBytes) seq.resize(19);
    ui.answerFile(folder / "replicates.dis");
    Random random(5);
    ASSERT_TRUE(ResampledSeqToConsensus(Method(DistTreeMethod::NJ), jackknife, Model(3, "K80"), data, {},
                                        DistInputKind::Nucleotide, out, error, nullptr, nullptr, random))
        << error;
    EXPECT_TRUE(StartsWith(out, "Tree caption: Consensus tree from 5 aligned sequences of 19 sites, based on the NJ method"));
    for (const char* piece : {"The sequences are jackknifed 3 times.", "We used the K80 distance",
                              "\r\n\r\nReferences\r\n", "Consensus tree\r\n(", "Tree length statistics\r\n\r\n===="})
        EXPECT_TRUE(Holds(out, piece));
    const std::string matrices = test::ReadWholeFile(folder / "replicates.dis");
    std::size_t count = 0;
    for (std::size_t at = matrices.find("\r\n5\r\n"); at != std::string::npos; at = matrices.find("\r\n5\r\n", at + 1))
        ++count;
    EXPECT_EQ(count, 3u);

    // Cancel in the file dialog: the run goes on and nothing is written.
    jackknife.lNumSet = 2;
    ui.answerFile("");
    ASSERT_TRUE(ResampledSeqToConsensus(Method(DistTreeMethod::NJ), jackknife, Model(3, "K80"), data, {},
                                        DistInputKind::Nucleotide, out, error, nullptr, nullptr, random));
    EXPECT_EQ(std::filesystem::directory_iterator(folder.path())->path().filename(), "replicates.dis");
}

TEST_F(SeqRuns, ResamplingRefusesTooFewDataSetsAndModelsItCannotCompute) {
    ResampleOpt bootstrap;
    bootstrap.iBoot1Jack2 = 1;
    bootstrap.lNumSet = 1;
    EXPECT_FALSE(ResampledSeqToConsensus(Method(DistTreeMethod::NJ), bootstrap, Model(0, "P"), FiveSeqs(), {},
                                         DistInputKind::Nucleotide, out, error, nullptr));
    EXPECT_EQ(error, "Resampling needs at least two data sets.");
    bootstrap.lNumSet = 10;
    EXPECT_FALSE(ResampledSeqToConsensus(Method(DistTreeMethod::NJ), bootstrap, Model(5, "NoSuchModel"), FiveSeqs(),
                                         {}, DistInputKind::Codon, out, error, nullptr));
    EXPECT_NE(error.find("NoSuchModel"), std::string::npos);
    EXPECT_TRUE(ui.trees.empty());
}

seqio::MultSetData ThreeSets() {
    seqio::MultSetData sets;
    sets.sFileName = "sets.fas";
    sets.sSeqName = {"A", "B", "C", "D", "E"};
    sets.lNumSeqPerSet = 5;
    const OTUSeqSet one = FiveSeqs();
    for (int k = 0; k < 3; ++k) {
        std::vector<std::string> seqs = one.SeqBytes;
        seqs[k][k] = seqs[k][k] == 'A' ? 'G' : 'A';
        sets.vSeqSet.push_back(seqs);
        sets.lSetSeqLen.push_back(20);
    }
    sets.lNumSet = 3;
    return sets;
}

TEST_F(SeqRuns, SeveralDataSetsReportAndTreeOnlyInTheOTUNames) {
    ASSERT_TRUE(DistTreesMultSet(Method(DistTreeMethod::NJ), Model(3, "K80"), {}, ThreeSets(),
                                 DistInputKind::Nucleotide, nullptr, false, true, true, out, error, tree, nullptr,
                                 nullptr))
        << error;
    EXPECT_TRUE(StartsWith(out,"Tree caption: Phylogenetic tree from 3 sets of sequences each with 5 aligned sequences in "
                        "sets.fas, based on the NJ method"));
    for (const char* piece : {"\r\nConsensus tree\r\n(", "3 best trees from 3 data sets.\r\n(",
                              "\r\n\r\nDistance matrix:\r\n", "\r\n\r\nTree length (sum of branch lengths)\r\nTree1   "})
        EXPECT_TRUE(Holds(out, piece));
    EXPECT_EQ(out.find("xzxz"), std::string::npos);

    ASSERT_TRUE(DistTreesMultSet(Method(DistTreeMethod::NJ), Model(3, "K80"), {}, ThreeSets(),
                                 DistInputKind::Nucleotide, nullptr, true, false, false, out, error, tree, nullptr,
                                 nullptr));
    EXPECT_EQ(tree.find("xzxz"), std::string::npos);
    EXPECT_NE(tree.find("A:"), std::string::npos);
    std::size_t lines = 0;
    for (char c : tree) lines += c == '\n';
    EXPECT_EQ(lines, 3u);
    EXPECT_EQ(ui.trees.size(), 1u);  // the tree-only run shows nothing
}

TEST_F(SeqRuns, EveryCompositeDistanceRunsForEveryRun) {
    const char* names[] = {"MLCompositeF84", "MLCompositeTN93", "LSCompositeF84", "LSCompositeTN93", "LSCompositeGTR"};
    ResampleOpt bootstrap;
    bootstrap.iBoot1Jack2 = 1;
    bootstrap.lNumSet = 3;
    for (int i = 0; i < 5; ++i) {
        const DistModelOpt model = Model(10 + i, names[i]);
        ASSERT_TRUE(DistTreeFromSeq(Method(DistTreeMethod::NJ), model, {}, FiveSeqs(), DistInputKind::Nucleotide,
                                    nullptr, false, out, error, tree, nullptr))
            << names[i] << ": " << error;
        EXPECT_TRUE(Holds(out, "\r\nDetails of distance computation:\r\nComposite ")) << out;
        EXPECT_TRUE(Holds(out, i < 2 ? "lnL = -" : "SS = ")) << out;
        EXPECT_FALSE(Holds(out, "NaN")) << out;
        Random random(3);
        EXPECT_TRUE(ResampledSeqToConsensus(Method(DistTreeMethod::NJ), bootstrap, model, FiveSeqs(), {},
                                            DistInputKind::Nucleotide, out, error, nullptr, nullptr, random))
            << names[i] << ": " << error;
        EXPECT_TRUE(DistTreesMultSet(Method(DistTreeMethod::FastME), model, {}, ThreeSets(), DistInputKind::Nucleotide,
                                     nullptr, false, true, false, out, error, tree, nullptr, nullptr))
            << names[i] << ": " << error;
    }
}

TEST_F(SeqRuns, ACompositePairWithoutACommonSiteIsNamed) {
    OTUSeqSet data = FiveSeqs();
    data.SeqBytes[3] = std::string(10, '-') + data.SeqBytes[3].substr(10);
    data.SeqBytes[4] = data.SeqBytes[4].substr(0, 10) + std::string(10, '-');
    EXPECT_FALSE(DistTreeFromSeq(Method(DistTreeMethod::NJ), Model(11, "MLCompositeTN93"), {}, data,
                                 DistInputKind::Nucleotide, nullptr, false, out, error, tree, nullptr));
    EXPECT_TRUE(Holds(error, "The sequences E and D share no site")) << error;
}

TEST_F(SeqRuns, SeveralDataSetsWithAnEmptySetAreRefused) {
    seqio::MultSetData sets = ThreeSets();
    sets.vSeqSet[1].reset();
    EXPECT_FALSE(DistTreesMultSet(Method(DistTreeMethod::NJ), Model(3, "K80"), {}, sets, DistInputKind::Nucleotide,
                                  nullptr, false, false, false, out, error, tree, nullptr, nullptr));
    EXPECT_EQ(error, "Data set 2 holds no sequences.");
}

TEST(StructDistTo1Tree, RefusesTooFewSequencesAndReportsAFailedFold) {
    TreeMethodOpt nj;
    nj.sMethod = "Neighbor-joining";
    std::string out, error, tree;
    EXPECT_FALSE(StructDistTo1Tree({}, 37, nj, {}, {"GGGGAAACCCC", "GGGAAACCC"}, {"a", "b"}, false, out, error, tree,
                                   nullptr));
    EXPECT_EQ(error, "A tree needs at least three sequences.");
    // A sequence too long to fold makes the distances fail.
    EXPECT_FALSE(StructDistTo1Tree({}, 37, nj, {}, {std::string(9000, 'G'), "GGGAAACCC", "GGAAACCCC"},
                                   {"a", "b", "c"}, false, out, error, tree, nullptr));
    EXPECT_EQ(error, "Error in StructDis");
    EXPECT_EQ(out, "");
}

}  // namespace
}  // namespace korvi::tree
