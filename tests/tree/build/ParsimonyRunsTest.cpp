// The parsimony runs and their pieces: data blocks and site indices, the
// library's contract at its edges, the reports of one data set, resampled and
// several data sets and user trees, the two tree tests, the user-tree files
// the window writes, and one tree scored for the tree editor.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/DNAParsDLL.h"
#include "tree/build/MPBlocks.h"
#include "tree/build/MPRuns.h"

namespace korvi::tree {
namespace {

namespace fs = std::filesystem;
using test::ScriptedHost;
using test::UseHost;

// The number of sequences comes from seqs and the number of sites from its first row. There must
// be at least one row, and all rows must have the same length.
MPSequences Buffer(std::vector<std::string> names, std::vector<std::string> seqs) {
    MPSequences b;
    b.sSeqName = std::move(names);
    b.sSeq = std::move(seqs);
    b.lNumSeq = static_cast<std::int32_t>(b.sSeq.size());
    b.lSeqLen = static_cast<std::int32_t>(b.sSeq.front().size());
    return b;
}

// One most parsimonious tree, (A,(B,(C,(D,E)))), of 7 steps: three sites
// for AB|CDE, three for DE|ABC and one singleton.
MPSequences FiveClear() {
    return Buffer({"A", "B", "C", "D", "E"},
                  {"AAAUUUU", "AAAUUUA", "GGGUUUA", "GGGCCCA", "GGGCCCA"});
}

// Two sites in conflict: ((A,B),(C,D)) and ((A,C),(B,D)) are both 3 steps.
MPSequences FourInConflict() { return Buffer({"A", "B", "C", "D"}, {"AA", "AC", "CA", "CC"}); }

// One informative site (AB against the rest): all 15 trees with the cherry AB.
MPSequences SixWithOneSplit() {
    // The other two sites are singletons that add one step to any tree. With AB fixed as a pair,
    // five units remain, and they form 1 * 3 * 5 = 15 unrooted trees.
    return Buffer({"A", "B", "C", "D", "E", "F"}, {"AAC", "AAG", "GAC", "GAC", "GAC", "GCC"});
}

// Opening text of the report on one data set, shared by the cases with one tree, saved trees and
// unsaved trees.
const std::string kHeader =
    "Phylogenetic analysis with the maximum-parsimony method\r\n\r\nThis is not a 'branch and bound' search and may "
    "not find all most\r\nparsimonious trees.\r\n\r\n";

// ---- blocks and indices -------------------------------------------------------------

TEST(ParsimonyBlocks, NamesAndSequencesAreFixedWidthWithRoomBehind) {
    // A name of 5 characters gets 15 blanks and one of 25 loses its last 5, so the name of row i
    // starts at character 20 * i.
    EXPECT_EQ(MakeNameBlock({"abcde", "ABCDEFGHIJKLMNOPQRSTUVWXY"}, 2, 20),
              "abcde" + std::string(15, ' ') + "ABCDEFGHIJKLMNOPQRST");
    const std::string block = MakeSeqBlock({"ACG", "AUG", "CCG"}, 3, 3);
    // The 9 sequence characters are followed by a million blanks, which is the room the library
    // uses to write its trees over the data.
    EXPECT_EQ(block, "ACGAUGCCG" + std::string(1000000, ' '));
    // The rows are one character longer than the stated length of 3, and the surplus X must not
    // reach the block.
    EXPECT_EQ(MakeSeqBlockFromBytes({"ACGX", "AUGX", "CCGX"}, 3, 3), block);
    // With a million characters of sequence the block holds just the data and gets no blanks
    // behind it.
    EXPECT_EQ(MakeSeqBlock({std::string(1000000, 'A')}, 1, 1000000).size(), 1000000u);
}

TEST(ParsimonyBlocks, SiteIndicesCountInformativeSitesOnly) {
    struct Case {
        std::vector<std::string> site;  // one character per sequence
        std::int32_t steps;
        double CI, RI, RC;
    };
    // In the last row three states need at least 2 steps, and at most 7 - 3 = 4, since the
    // commonest state occurs three times. With 3 steps, CI = 2 / 3, RI = (4 - 3) / (4 - 2) = 1 /
    // 2, and RC is their product, 1 / 3.
    const std::vector<Case> cases{
        {{"A", "A", "C", "C"}, 1, 1, 1, 1},
        {{"A", "A", "C", "C"}, 2, 0.5, 0, 0},
        {{"A", "A", "A", "C", "C", "G", "G"}, 3, 2.0 / 3, 1.0 / 2, 1.0 / 3},  // ties for the largest count
    };
    for (const Case& c : cases) {
        const auto n = static_cast<std::int32_t>(c.site.size());
        // The site, then two sites that are not informative (one state twice; one state only).
        std::vector<std::string> rows = c.site;
        for (std::int32_t i = 0; i < n; ++i) rows[i] += std::string(i == 0 ? "C" : "A") + "A";
        double CI = 0, RI = 0, RC = 0;
        std::int32_t informative = 0;
        // The two added sites carry 9 steps each, so counting either of them would pull the
        // indices far from the expected values.
        ComputeSiteIndices(MakeSiteMatrix(rows, n, 3), n, 3, {c.steps, 9, 9}, CI, RI, RC, informative);
        EXPECT_DOUBLE_EQ(CI, c.CI);
        EXPECT_DOUBLE_EQ(RI, c.RI);
        EXPECT_DOUBLE_EQ(RC, c.RC);
        EXPECT_EQ(informative, 1);
    }
    double CI, RI, RC;
    std::int32_t informative = 0;
    // The first site has one state, and the second has four states that occur once each. No site
    // is left to sum over, so the call raises a division error instead of returning indices.
    EXPECT_TRUE_ERROR(
        ComputeSiteIndices(MakeSiteMatrix({"AA", "AC", "AG", "AU"}, 4, 2), 4, 2, {0, 3}, CI, RI, RC, informative),
        errnum::DivisionByZero)
        << "no informative site gave indices";
}

// ---- the library at its edges ---------------------------------------------------------

struct LibraryCall {
    // Bundles the arguments of one library call, with placeholders in place of the names of the
    // buffer. The block is both input and output: a search replaces the sequences at its start
    // with tree text.
    std::vector<std::string> names;
    std::string nameBlock;
    std::string block;
    std::int32_t n, L;
    explicit LibraryCall(const MPSequences& b) : n(b.lNumSeq), L(b.lSeqLen) {
        for (std::int32_t i = 0; i < n; ++i) names.push_back("xzxz" + std::to_string(i));
        nameBlock = MakeNameBlock(names, n, 20);
        block = MakeSeqBlock(b.sSeq, n, L);
    }
    // Results of the latest call. Each call overwrites them, so they have to be checked before the
    // next one.
    double length = 0;
    std::int32_t trees = 0, chars = 0;
    // A plain search in the input order, its trees written into `into`.
    std::int32_t Search(std::string& into) {
        // The flag 0 with an empty path means no tree file, the empty spans leave out the table of
        // user trees, and the second 0 with an empty span leaves out the steps per site.
        return DNAParsDLLWithProgress(0, 1, 0, 1, into, nameBlock, n, L, 0, "", {}, {}, {}, {}, 0, {}, length, trees,
                                      chars, 0);
    }
};

TEST(ParsimonyLibrary, SearchWritesWholeTreesOfOneLengthAndNeverPastTheBlock) {
    LibraryCall call(SixWithOneSplit());
    ASSERT_EQ(call.Search(call.block), 0);
    EXPECT_EQ(call.trees, 15);
    EXPECT_EQ(call.length, 3);  // the split, and two sites of one singleton each
    // The trees hold the same placeholders and follow each other without a separator, so they all
    // have the length T of the first. Tree k, counted from 0, thus ends at character (k + 1) * T -
    // 1.
    const std::size_t T = call.block.find(';') + 1;
    EXPECT_EQ(static_cast<std::size_t>(call.chars), 15 * T);
    for (std::int32_t k = 0; k < call.trees; ++k) EXPECT_EQ(call.block[(k + 1) * T - 1], ';');

    // Room for two trees and a half: two trees written.
    std::string small = call.block.substr(0, 2 * T + T / 2);
    ASSERT_EQ(call.Search(small), 0);
    EXPECT_EQ(call.trees, 2);
    // The string has to keep its size: the half tree that does not fit is left out, and the buffer
    // is not enlarged for it.
    EXPECT_EQ(small.size(), 2 * T + T / 2);
}

TEST(ParsimonyLibrary, EquallyShortTreesStopAtTenThousand) {
    std::vector<std::string> names, rows;
    for (int i = 0; i < 12; ++i) {
        names.push_back("T" + std::to_string(i));
        rows.push_back(i < 2 ? "AC" : "GC");  // one split: 2027025 trees hold it
    }
    LibraryCall call(Buffer(names, rows));
    ASSERT_EQ(call.Search(call.block), 0);
    EXPECT_EQ(call.length, 1);
    const std::size_t T = call.block.find(';') + 1;
    // The count stops at 10000 or at the number of whole trees that fit, whichever is smaller. The
    // block has 24 + 1000000 characters, so 10000 trees fit as long as T is at most 100.
    EXPECT_EQ(static_cast<std::size_t>(call.trees), std::min<std::size_t>(10000, call.block.size() / T));
    EXPECT_LE(static_cast<std::size_t>(call.chars), call.block.size());
}

// The result tells the causes apart: 0 is success, 1 means unusable sequence data, 2 a tree file
// that does not fit its count line or the sequences, and 3 more trees than the result arrays hold.
TEST(ParsimonyLibrary, RefusesBadInputAndBadTreeFiles) {
    test::TempFolder folder;
    LibraryCall call(FiveClear());
    double se[2], z[2], diff[2], steps[2], length = 0;
    std::int32_t trees = 0, chars = 0;
    // Writes the text as the tree file and scores it with room for two trees, which is the limit
    // that the case of three trees runs into.
    auto score = [&](const std::string& file) {
        test::WriteWholeFile(folder / "t", file);
        return DNAParsDLLWithProgress(0, 1, 0, 1, call.block, call.nameBlock, call.n, call.L, 1, folder / "t",
                                      {se, 2}, {z, 2}, {diff, 2}, {steps, 2}, 0, {}, length, trees, chars, 0);
    };
    const std::string tree = "(xzxz0,(xzxz1,(xzxz2,(xzxz3,xzxz4))));";
    EXPECT_EQ(score("1\n" + tree), 0);
    EXPECT_EQ(steps[0], 7);
    EXPECT_EQ(score("2\n" + tree), 2);                                         // the count line lies
    EXPECT_EQ(score("1\n(xzxz0,(xzxz1,(xzxz2,xzxz3)));"), 2);                  // a sequence missing
    EXPECT_EQ(score("1\n(xzxz0,(xzxz1,(xzxz2,(xzxz3,(xzxz4,xzxz9)))));"), 2);  // one too many
    EXPECT_EQ(score("1\n(xzxz0,(xzxz0,(xzxz2,(xzxz3,xzxz4))));"), 2);          // one twice
    const char notNewick[] = "1\n(xzxz0,(xzxz1,(xzxz2,(\x01\0xz4))));";
    // The text contains a zero byte, so its length is passed explicitly; built from the bare
    // pointer, the string would end there. The subtraction drops the literal's own closing zero.
    EXPECT_EQ(score(std::string(notNewick, sizeof notNewick - 1)), 2);
    EXPECT_EQ(score("3\n" + tree + tree + tree), 3);                           // more trees than room
    call.n = 2;  // fewer than three sequences
    EXPECT_EQ(call.Search(call.block), 1);
    // The count is made valid again so that the next refusal comes from the block alone: 5
    // sequences of 7 sites need 35 characters and it has 2.
    call.n = 5;
    std::string shortBlock = "AC";
    EXPECT_EQ(call.Search(shortBlock), 1);
}

// ---- one data set ---------------------------------------------------------------------------

TEST(ParsimonyOneSet, OneTreeReportsItsLengthAndIndices) {
    ScriptedHost ui;
    UseHost use(ui);
    MPRunState state;
    std::string unused;
    // The third argument is the outgroup counted from 1, so 1 roots the tree on A and the 4 used
    // further down roots it on D.
    RunMPOneSet(FiveClear(), 0, 1, 1, 3, false, unused, state);
    ASSERT_TRUE(state.bRunDone);
    EXPECT_FALSE(state.bMultTreeOut);
    // All 7 steps make up the tree length, but the indices leave out the singleton: 6 informative
    // sites with 6 steps give a CI of 1.
    EXPECT_EQ(state.sReportText, kHeader +
                                     "One most parsimonious tree, with 7 steps, was found:\r\n\r\n"
                                     "(A,(B,(C,(D,E))));\n\r\n\r\n"
                                     "# of informative sites = 6\r\n"
                                     "Consistency Index (CI) = 1.0000\r\n"
                                     "Retension Index (RI)   = 1.0000\r\n"
                                     "Rescaled CI (RC)       = 1.0000\r\n");
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].newick, "(A,(B,(C,(D,E))));");
    EXPECT_TRUE(ui.fileDialogs.empty());

    // Rooted on another outgroup; the tree alone in tree-only mode.
    std::string tree;
    MPRunState quiet;
    // In tree-only mode the tree comes back through the string argument and the report stays
    // empty. The tree is the same as above, rooted on D instead of A.
    RunMPOneSet(FiveClear(), 1, 4, 0, 1, true, tree, quiet);
    EXPECT_EQ(tree, "(D,(((A,B),C),E));\n");
    EXPECT_TRUE(quiet.bRunDone);
    EXPECT_TRUE(quiet.sReportText.empty());
}

TEST(ParsimonyOneSet, SeveralTreesAreSavedOrReportedUnsaved) {
    test::TempFolder folder;
    for (const bool save : {true, false}) {
        ScriptedHost ui;
        UseHost use(ui);
        // Answers are queued before the run, in the order in which it will ask: first the note on
        // the number of trees, then the file name. An empty name stands for a cancelled dialog.
        ui.answerMessage(MsgResult::OK);
        ui.answerFile(save ? folder / "trees.nhm" : "");
        MPRunState state;
        std::string unused;
        RunMPOneSet(FourInConflict(), 0, 1, 0, 1, false, unused, state);
        ASSERT_TRUE(state.bRunDone);
        EXPECT_TRUE(state.bMultTreeOut);
        EXPECT_EQ(ui.messages.at(0).text,
                  "2 most parsimonious trees found. These trees will be saved and the first tree will be displayed.");
        // Both equally short trees, in the order the search found them.
        const std::string T = state.sReportText.find("(A,(B,(C,D)))") < state.sReportText.find("(A,((B,D),C))")
                                  ? "(A,(B,(C,D)));\n(A,((B,D),C));\n"
                                  : "(A,((B,D),C));\n(A,(B,(C,D)));\n";
        // The file gets the trees and one more line end. The report names the tree length when the
        // trees were saved, and says that they were not when the dialog was cancelled.
        if (save) {
            EXPECT_EQ(test::ReadWholeFile(folder / "trees.nhm"), T + "\r\n");
            EXPECT_EQ(state.sReportText,
                      kHeader + "\r\n\r\n2 most parsimonious trees, with 3 steps, were found:\r\n" + T + "\r\n\r\n");
        } else {
            EXPECT_EQ(state.sReportText, kHeader + "\r\n\r\n2 most parsimonious trees found:\r\n\r\n" + T +
                                             "\r\n\r\nThese trees have not been saved.\r\n");
        }
        ASSERT_EQ(ui.trees.size(), 1u);
        // The displayed tree must be the first one of the list, in whichever order the search
        // found the two.
        EXPECT_EQ(ui.trees[0].newick + "\n", T.substr(0, T.find('\n') + 1));
    }
}

TEST(ParsimonyOneSet, MoreThanTenTreesOfferTheirConsensus) {
    ScriptedHost ui;
    UseHost use(ui);
    // The three answers belong to the note on the trees, the cancelled save dialog and the
    // question about the consensus. Cancelling the save does not prevent that question.
    ui.answerMessage(MsgResult::OK);
    ui.answerFile("");
    ui.answerMessage(MsgResult::Yes);
    MPRunState state;
    std::string unused;
    RunMPOneSet(SixWithOneSplit(), 0, 1, 0, 1, false, unused, state);
    ASSERT_TRUE(state.bRunDone);
    EXPECT_EQ(ui.messages.at(1).text, "Do you wish to generate a consensus tree out of the 15 equally parsimonious trees?");
    // The first tree is displayed as usual and the consensus follows it, marked by tree type 2.
    ASSERT_EQ(ui.trees.size(), 2u);
    EXPECT_EQ(ui.trees[1].treeType, 2);
    // Every tree splits AB from CDEF: rooted on A, the clade CDEF beside B has 100 percent.
    EXPECT_NE(ui.trees[1].newick.find("):[100.]0.1,B:[100.]0.1)"), std::string::npos) << ui.trees[1].newick;
}

// ---- resampled and several data sets --------------------------------------------------------

TEST(ParsimonyManySets, BootstrapAndJackknifeReportTheirConsensus) {
    Random::global().seed(3);
    // Kind 1 is the bootstrap and kind 2 the delete-half jackknife. The remark on several trees
    // per data set is expected for kind 1 alone.
    for (const std::int16_t kind : {1, 2}) {
        ScriptedHost ui;
        UseHost use(ui);
        MPRunState state;
        RunMPResampled(FiveClear(), 0, 1, 0, 1, kind, 5, state, nullptr);
        ASSERT_TRUE(state.bRunDone);
        const std::string head = "Phylogenetic analysis using the maximum parsimony methods\r\n\r\n"
                                 "Input order randomized: No.\r\nOutgroup: A\r\nResampling method: ";
        const std::string note = "Note that one data set produces one OR MORE equally\r\nparsimonious trees.\r\n\r\n";
        // The parts that do not depend on the random draws are compared: the head of the report,
        // the remark and the title of the consensus.
        EXPECT_EQ(state.sReportText.substr(0, head.size()), head);
        EXPECT_EQ(state.sReportText.find(note) != std::string::npos, kind == 1);
        EXPECT_NE(state.sReportText.find("Majority-rule and strict consensus tree from 5 data sets.\r\n\r\n("),
                  std::string::npos);
        ASSERT_EQ(ui.trees.size(), 1u);
        EXPECT_EQ(ui.trees[0].treeType, 2);
    }
}

TEST(ParsimonyManySets, AJackknifeOfOneSiteIsRefused) {
    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    MPRunState state;
    RunMPResampled(Buffer({"A", "B", "C", "D"}, {"A", "A", "C", "C"}), 0, 1, 0, 1, 2, 10, state, nullptr);
    EXPECT_FALSE(state.bRunDone);
    EXPECT_EQ(ui.messages.at(0).text, "The delete-half jackknife needs at least two sites.");
}

TEST(ParsimonyManySets, SeveralSetsPoolOneWeightEachAndListTheRawTrees) {
    ScriptedHost ui;
    UseHost use(ui);
    MPDataSets sets;
    sets.names = {"A", "B", "C", "D"};
    // The first set has two sites for AB against CD and one singleton, hence a single tree. The
    // second has two equally short trees, so its weight of 1 is split into 0.5 for each.
    sets.sets = {{"AAC", "AAC", "CCC", "CCA"}, FourInConflict().sSeq};
    sets.lengths = {3, 2};
    MPRunState state;
    RunMPMultSet(sets, 0, 1, 1, 2, state, nullptr);
    ASSERT_TRUE(state.bRunDone);
    const std::string raw = "Raw tree output from MP:\r\n(A,(B,(C,D)));\n";
    const std::string halves[] = {"(A,(B,(C,D)))[0.5];\n", "(A,((B,D),C))[0.5];\n"};
    EXPECT_NE(state.sReportText.find("on 2 of aligned sequences\r\n\r\nInput order randomized: Yes.\r\nOutgroup: A"),
              std::string::npos);
    const std::string tail = state.sReportText.substr(state.sReportText.find("Raw tree output"));
    // The order of the two half-weight trees depends on the search, so both orders are accepted;
    // the tree of the first set must still come first.
    EXPECT_TRUE(tail == raw + halves[0] + halves[1] || tail == raw + halves[1] + halves[0]) << tail;
    EXPECT_NE(state.sReportText.find("consensus tree from 2 data sets."), std::string::npos);
}

// ---- user trees and the tree tests ---------------------------------------------------------

struct UserTreeRun {
    // The declaration order matters: use takes a reference to ui, so ui must be constructed before
    // it and destroyed after it.
    ScriptedHost ui;
    UseHost use{ui};
    test::TempFolder folder;
    MPRunState state;
    std::string file;
    // Writes the text to a file and evaluates it on the five-sequence data. The count is passed
    // separately from the count line in the text, and the trees must use placeholders.
    void Run(const std::string& text, std::int32_t count) {
        file = folder / "trees";
        test::WriteWholeFile(file, text);
        RunMPUserTrees(FiveClear(), 0, 1, file, count, state);
    }
};

const std::string kBest = "(xzxz0,(xzxz1,(xzxz2,(xzxz3,xzxz4))));\n";
// D stands beside A and B is paired with E, so neither split of the data is in the tree. The six
// split sites need 2 steps each and the singleton 1, which makes 13.
const std::string kWorse = "(xzxz0,(xzxz3,(xzxz2,(xzxz1,xzxz4))));\n";

TEST(ParsimonyUserTrees, OneTreeGivesItsLengthAndTheFileIsGone) {
    UserTreeRun run;
    run.Run("1\n" + kBest, 1);
    ASSERT_TRUE(run.state.bRunDone);
    EXPECT_FALSE(run.state.bMultTreeOut);
    // The report repeats the trees with the placeholders turned back into names, and its first
    // line is the count line of the file.
    EXPECT_EQ(run.state.sReportText, "Phylogenetic analysis using the maximum-parsimony method\r\n\r\n"
                                     "Evaluating 1 user trees.\r\n1 ROOTED trees evaluated:\r\n"
                                     "1\n(A,(B,(C,(D,E))));\n\r\n\r\nTree length = 7\r\n");
    EXPECT_FALSE(fs::exists(run.file));
}

TEST(ParsimonyUserTrees, TwoTreesGiveTheTempletonTableBestFirst) {
    UserTreeRun run;
    run.Run("2\n" + kWorse + kBest, 2);
    ASSERT_TRUE(run.state.bRunDone);
    EXPECT_TRUE(run.state.bMultTreeOut);
    const std::string& r = run.state.sReportText;
    EXPECT_NE(r.find("        the best tree, i.e., tree 2\r\n"), std::string::npos);
    // Trees keep the numbers they have in the file while the rows are sorted by steps, so tree 2
    // comes first. The difference is 13 - 7 = 6.
    EXPECT_NE(r.find("Tree     Step(i)  Step(i)-Min  Std Err(i)       z(i)  Prob(i)\r\n"
                     "   2           7  <--Best.\r\n   1          13            6"),
              std::string::npos)
        << r;
}

TEST(ParsimonyUserTrees, ABadFileIsReportedAndNothingRuns) {
    UserTreeRun run;
    run.ui.answerMessage(MsgResult::OK);
    // The count line promises three trees and the text holds two. The user gets one message and
    // the run is not marked as done.
    run.Run("3\n" + kBest + kWorse, 3);
    EXPECT_FALSE(run.state.bRunDone);
    EXPECT_EQ(run.ui.messages.size(), 1u);
}

TEST(ParsimonyUserTrees, SNKRanksTheTreesAndComparesEveryPair) {
    // The mean standard error is (2.0 + 1.5) / 2 = 1.75, so the best tree's 0 is not averaged in.
    // Each q is a step difference divided by it: 3 / 1.75 = 1.7143, 10 / 1.75 = 5.7143 and 7 /
    // 1.75 = 4.
    std::vector<double> steps{110, 100, 103}, se{2.0, 0.0, 1.5};
    std::string text;
    SNKTest(steps, se, 3, text);
    std::istringstream lines(text);
    std::vector<std::string> all;
    // The text ends its lines with a carriage return and a line feed; getline removes the second
    // and the cut removes the first.
    for (std::string line; std::getline(lines, line);) all.push_back(line.substr(0, line.find('\r')));
    const auto at = std::find(all.begin(), all.end(), "Tree     NumStep") - all.begin();
    EXPECT_EQ(all.at(at + 1), "   2         100 <=== Best");
    EXPECT_EQ(all.at(at + 2), "   3         103");
    EXPECT_EQ(all.at(at + 3), "   1         110");
    EXPECT_EQ(all.at(at + 5), "Mean Std. Err. = 1.7500");
    const auto head = std::find(all.begin(), all.end(), "Tree           DiffStep(i)       q(i)   k  Prob(i)") - all.begin();
    // A missing heading would make head equal to the number of lines, and the unchecked access
    // below would then read past the end.
    ASSERT_LT(static_cast<std::size_t>(head), all.size());
    EXPECT_EQ(all[head].size(), 50u);
    // k is the number of ranked trees that the pair spans: neighbours give 2, and the best against
    // the worst of three gives 3.
    EXPECT_EQ(all.at(head + 1).substr(0, 42), "2 vs. 3                   3     1.7143   2");
    EXPECT_EQ(all.at(head + 2), "2 vs. 1                  10     5.7143   3  < 0.001");
    EXPECT_EQ(all.at(head + 3).substr(0, 42), "3 vs. 1                   7     4.0000   2");
    EXPECT_EQ(all.at(head + 1).size(), 51u);
    EXPECT_EQ(all.size(), static_cast<std::size_t>(head + 4));
}

TEST(ParsimonyUserTrees, ManyTreesAreComparedWithTheBestOnly) {
    // k above 100: the studentized range is extrapolated, and said so once per
    // process (to the silent Host here).
    std::vector<double> steps, se;
    for (int k = 0; k < 500; ++k) {  // 124,750 pairs
        steps.push_back(100 + k);
        se.push_back(5);
    }
    std::string text;
    SNKTest(steps, se, 500, text);
    // The 500 in the sum are the ranked trees and the 499 are the comparisons with the best one.
    // Listing all pairs would need 124,750 rows.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6 + 500 + 12 + 499 + 1);
    EXPECT_NE(text.find("1 vs. 500"), std::string::npos);
    EXPECT_EQ(text.find("2 vs. 3 "), std::string::npos);
    EXPECT_NE(text.find("(500 trees make too many pairs: only the comparisons with the best tree are listed.)"),
              std::string::npos);
}

TEST(ParsimonyUserTrees, TreesWithoutSpreadSkipTheSNKDivision) {
    UserTreeRun run;
    // Three copies of one tree differ at no site, so the standard errors are 0 and q would be
    // divided by 0. The report explains this in place of the table.
    run.Run("3\n" + kBest + kBest + kBest, 3);
    ASSERT_TRUE(run.state.bRunDone);
    EXPECT_NE(run.state.sReportText.find("Mean Std. Err. = 0.0000\r\n\r\nThe standard errors are all 0, so the SNK "
                                         "test cannot be performed."),
              std::string::npos);
}

// ---- the user-tree files of the window ---------------------------------------------------------

TEST(ParsimonyUserTreeFiles, TreesFromAFileAreCheckedAndWrittenWithPlaceholders) {
    test::TempFolder folder;
    struct Case {
        std::string text;
        std::string message;  // "" when accepted
    };
    // The third text is refused because its second tree lacks E, and the fourth because X is not a
    // sequence name. The accepted text has a comment and two trees on one line, which must not
    // disturb the count of three.
    const std::vector<Case> cases{
        {"(A,B,(C,(D,E)));", "The trees are unrooted. DNAMP takes only rooted trees."},
        // A root of three children makes a tree unrooted, whatever the count of its parentheses.
        {"(A,(B,(C,(D,E))));\n(A,B,(C,D,E));", "The trees are unrooted. DNAMP takes only rooted trees."},
        {"(A,(B,(C,(D,E))));(A,(B,(C,D)));",
         "Every tree must hold each sequence name exactly once; tree 2 of the file does not."},
        {"(A,(B,(C,(D,X))));", "Every tree must hold each sequence name exactly once; tree 1 of the file does not."},
        {" [a comment] (A,(B,(C,(D,E)))); ((A,B),(C,(D,E)));\n(A,(E,(D,(B,C))));", ""},
    };
    for (const Case& c : cases) {
        ScriptedHost ui;
        UseHost use(ui);
        // An answer is queued just for the refused texts, which are reported in one message box.
        if (!c.message.empty()) ui.answerMessage(MsgResult::OK);
        test::WriteWholeFile(folder / "in", c.text);
        std::string file;
        std::int32_t count = 0;
        EXPECT_EQ(PrepareUserTreeFile(folder / "in", FiveClear(), file, count), c.message.empty()) << c.text;
        if (!c.message.empty()) {
            EXPECT_EQ(ui.messages.at(0).text, c.message);
            continue;
        }
        EXPECT_EQ(count, 3);
        // The written file has the count on its first line and one tree per line. Names are
        // replaced by the row number of the sequence, so B becomes xzxz1 wherever it stands in the
        // tree.
        EXPECT_EQ(test::ReadWholeFile(file), "3\n(xzxz0,(xzxz1,(xzxz2,(xzxz3,xzxz4))));\n"
                                             "((xzxz0,xzxz1),(xzxz2,(xzxz3,xzxz4)));\n"
                                             "(xzxz0,(xzxz4,(xzxz3,(xzxz1,xzxz2))));\n\r\n");
        fs::remove(file);
    }
    // The file is read as every tree road reads one: a NEXUS file's trees
    // translated, a file without a tree refused in words that name it.
    test::WriteWholeFile(folder / "in", "#NEXUS\nBEGIN TREES;\n TRANSLATE 1 A, 2 B, 3 C, 4 D, 5 E;\n"
                                        " TREE one = [(;] (1,(2,(3,(4,5))));\nEND;\n");
    std::string file;
    std::int32_t count = 0;
    // The numbers of the translation table must be turned into names before placeholders can be
    // assigned, and the bracketed text before the tree must not be taken for part of it.
    EXPECT_TRUE(PrepareUserTreeFile(folder / "in", FiveClear(), file, count));
    EXPECT_EQ(test::ReadWholeFile(file), "1\n(xzxz0,(xzxz1,(xzxz2,(xzxz3,xzxz4))));\n\r\n");
    test::WriteWholeFile(folder / "in", "no tree here");
    // Text without any tree raises an error, unlike the faulty trees above, which end in a message
    // and a false result.
    EXPECT_REFUSAL(PrepareUserTreeFile(folder / "in", FiveClear(), file, count));
}

MPSequences Taxa(int n) {
    std::vector<std::string> names, seqs;
    for (int i = 0; i < n; ++i) {
        names.push_back("T" + std::to_string(i));
        seqs.push_back(i % 2 ? "AC" : "CA");
    }
    return Buffer(names, seqs);
}

TEST(ParsimonyUserTreeFiles, AllTreesGoBesideTheDataFileAfterTheirChecks) {
    test::TempFolder folder;
    // The folder name contains a dot, so the new extension has to replace the one of the file name
    // and not cut the path at its first dot.
    fs::create_directories(folder / "a.b");
    const std::string data = folder / "a.b/data.fas";
    std::string file;
    std::int32_t count = 0;
    {
        ScriptedHost ui;  // 7 OTUs: no question
        UseHost use(ui);
        ASSERT_TRUE(PrepareAllTreesFile(Taxa(7), data, file, count));
        EXPECT_EQ(file, folder / "a.b/data.nhm");
        // Seven OTUs have 1 * 3 * 5 * 7 * 9 * 11 = 10395 rooted trees. Another OTU multiplies this
        // by 13, which gives the 135135 in the question for eight.
        EXPECT_EQ(count, 10395);
        const std::string text = test::ReadWholeFile(file);
        EXPECT_EQ(text.substr(0, 6), "10395\n");
        EXPECT_EQ(std::count(text.begin(), text.end(), ';'), 10395);
        EXPECT_EQ(text.find('S'), std::string::npos);
        EXPECT_NE(text.find("xzxz6"), std::string::npos);
    }
    {
        ScriptedHost ui;  // an existing file is not replaced unasked
        UseHost use(ui);
        ui.answerMessage(MsgResult::No);
        EXPECT_FALSE(PrepareAllTreesFile(Taxa(5), data, file, count));
        // The old count line must still be there. The five OTUs of this call would have produced
        // 105 trees.
        EXPECT_EQ(test::ReadWholeFile(folder / "a.b/data.nhm").substr(0, 6), "10395\n");
    }
    {
        ScriptedHost ui;  // 8 OTUs: asked first
        UseHost use(ui);
        ui.answerMessage(MsgResult::No);
        EXPECT_FALSE(PrepareAllTreesFile(Taxa(8), folder / "other.fas", file, count));
        EXPECT_NE(ui.messages.at(0).text.find("135135"), std::string::npos);
        // The question comes before any writing, so the answer No leaves no file behind.
        EXPECT_FALSE(fs::exists(folder / "other.nhm"));
    }
    {
        ScriptedHost ui;
        UseHost use(ui);
        ui.answerMessage(MsgResult::OK);
        // Ten OTUs are refused outright. The file from the first block still exists, yet the
        // refusal is the first message and no question about replacing the file precedes it.
        EXPECT_FALSE(PrepareAllTreesFile(Taxa(10), data, file, count));
        EXPECT_EQ(ui.messages.at(0).title, "Sorry");
        EXPECT_EQ(ui.messages.at(0).text.substr(0, 47), "You have 10 OTUs and 34459425 rooted trees. It ");
    }
}

// ---- one tree for the tree editor ------------------------------------------------------------

TEST(ParsimonyEvalOne, ScoresTheTreeAndLeavesItsTextAlone) {
    const MPSequences b = FiveClear();
    const std::string tree = "((A,B),(C,(D,E)));";
    double steps = 0, CI = 0, RI = 0, RC = 0;
    ASSERT_TRUE(EvalOne(b.sSeq, b.sSeqName, 5, b.lSeqLen, 1, 1, tree, steps, CI, RI, RC));
    EXPECT_EQ(tree, "((A,B),(C,(D,E)));");
    EXPECT_EQ(steps, 7);
    EXPECT_EQ(CI, 1);
    double worse = 0;
    // C and E are paired here, so the three sites that group D with E need 2 steps each. That
    // makes 3 + 6 + 1 = 10 steps.
    ASSERT_TRUE(EvalOne(b.sSeq, b.sSeqName, 5, b.lSeqLen, 0, 1, "(A,(B,(D,(C,E))));", worse, CI, RI, RC));
    EXPECT_EQ(worse, 10);
    // Without the singleton 9 steps remain, against a minimum of 6 and a maximum of 12 for six
    // sites with two states. This gives CI = 6 / 9 and RI = 3 / 6.
    EXPECT_DOUBLE_EQ(CI, 6.0 / 9);
    EXPECT_DOUBLE_EQ(RI, (12.0 - 9) / (12 - 6));
    EXPECT_DOUBLE_EQ(RC, CI * RI);

    ScriptedHost ui;
    UseHost use(ui);
    ui.answerMessage(MsgResult::OK);
    // The tree lacks E. EvalOne reports that in a message and returns false.
    EXPECT_FALSE(EvalOne(b.sSeq, b.sSeqName, 5, b.lSeqLen, 0, 1, "(A,(B,(C,D)));", steps, CI, RI, RC));
    ui.answerMessage(MsgResult::OK);
    // One site is constant and the other has four states that occur once each, so no informative
    // site is left for the indices. This ends in a message and a false result too.
    const MPSequences flat = Buffer({"A", "B", "C", "D"}, {"AC", "AG", "AU", "AA"});
    EXPECT_FALSE(EvalOne(flat.sSeq, flat.sSeqName, 4, 2, 0, 1, "(A,(B,(C,D)));", steps, CI, RI, RC));
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(ParsimonyWindowDefaults, JumblesGrowWithTheNumberOfOTUs) {
    // The pairs sit on both sides of the changes: 9 and 10 OTUs give 2 and 3 jumbles, 29 and 30
    // give 3 and 4, while 19 and 20 both give 3.
    const std::vector<std::pair<std::int32_t, std::int16_t>> cases{{4, 2}, {9, 2}, {10, 3}, {19, 3},
                                                                   {20, 3}, {29, 3}, {30, 4}, {55, 6}};
    for (const auto& [n, jumbles] : cases) EXPECT_EQ(DefaultNumJumble(n), jumbles) << n;
}

}  // namespace
}  // namespace korvi::tree
