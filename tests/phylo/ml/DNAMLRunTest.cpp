// The likelihood search window's runs without the window: the four-group
// recoding, the checks of "Run", the runs of each mode, resampling and
// several data sets, the ratio estimate, and the tree files they read.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/ml/DNAMLRun.h"
#include "phylo/ml/MLUserTrees.h"
#include "support/RunErrorChecks.h"
#include "phylo/ml/PrimateTestSeqs.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

using test::ScriptedHost;
using test::UseHost;

// Runs the search window's work without a window, on six short primate sequences. The usual path
// is to prepare a state from the sequences, turn it into the choices a user would make, and call
// RunDNAMLOpt, which leaves the report and results in the state. A scripted host stands in for the
// screen: it has to be in use before the run, answers to message boxes are queued before the call
// that shows them, and the messages and tree windows it records are checked afterwards. Other
// tests call the tree file readers, the recoding and the ratio estimate directly.
const std::vector<std::string>& kRunSeqs = kPrimateSeqs;
// The names are chosen to be awkward: parentheses would break a tree's syntax, and "1" could be
// mistaken for a branch length.
const std::vector<std::string> kRunNames{"Hu(man)", "Chimp", "Gorilla", "1", "Gibbon", "Macaque"};

// The report with its lines joined, so that a sentence is found wherever the
// caption was wrapped.
std::string JoinedReport(std::string text) {
    // A blank line turns into two spaces, so a sentence is found only if it lies within one
    // paragraph.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
}

// Passes the full lists together with n, so a smaller n uses just the first n sequences. The
// length is taken from the first sequence and stands for all of them.
DNAMLOptState Prepared(std::int32_t n = 6) {
    DNAMLOptState s;
    PrepareDNAMLData(s, kRunSeqs, kRunNames, n, static_cast<std::int32_t>(kRunSeqs[0].size()), false);
    return s;
}

// Fills in what the window would hold for this state: the counted frequencies as text and the
// first sequence as outgroup, under its cleaned name. to_string keeps six decimals, so the four
// cells can miss a sum of 1 by about 0.000002, well within the tolerance of the run.
DNAMLRunChoice Choice(const DNAMLOptState& s) {
    DNAMLRunChoice c;
    for (std::size_t i = 0; i < 4; ++i) c.freqCells[i] = std::to_string(s.dblFreqAll[i]);
    c.outgroupName = s.sOTUName[0];
    return c;
}

TEST(DNAMLRun, RecodesAminoAcidsIntoFourGroups) {
    // The first sequence lists the letters group by group: SCTND gives A, QEKRHY gives G, PAGV
    // gives C, ILMFW gives U, and the last five signs give gaps. The second has lower case letters
    // and is shorter than the 25 sites passed; it must keep its own length of 6.
    std::vector<std::string> seqs{"SCTNDQEKRHYPAGVILMFW*-BXZ", "sctnd?"};
    RecodeAATetraGroup(seqs, 2, 25);
    EXPECT_EQ(seqs[0], "AAAAAGGGGGGCCCCUUUUU-----");
    EXPECT_EQ(seqs[1], "AAAAA-");
    // M and E can be recoded and come before the J, so a recoding that checked as it went would
    // already have changed them when it met the bad letter.
    std::vector<std::string> bad{"MEJK"};
    EXPECT_NE(TetraGroupProblem(bad, 1, 4).find("\"J\" at site 3 of sequence 1"), std::string::npos);
    EXPECT_REFUSAL(RecodeAATetraGroup(bad, 1, 4), 13);
    EXPECT_EQ(bad[0], "MEJK");  // nothing recoded before the refusal
}

// Two sets of names leave the preparation: cleaned ones for the user, with parentheses turned into
// underscores, and placeholders numbered from 0 for the library's input. The sixth sequence is
// therefore xzxz5.
TEST(DNAMLRun, PreparationReplacesNamesAndCountsBases) {
    const DNAMLOptState s = Prepared();
    EXPECT_EQ(s.sOTUName[0], "Hu_man_");
    EXPECT_EQ(s.tSeqCopy.sSeqName[5], "xzxz5");
    double sum = 0.0;
    for (const double f : s.dblFreqAll) sum += f;
    EXPECT_NEAR(sum, 1.0, 1e-12);
    EXPECT_GT(s.dblFreqVar[0], 0.0);
}

// The checks of "Run": each refusal leaves the state unrun.
TEST(DNAMLRun, RefusalsOfRun) {
    ScriptedHost ui;
    UseHost use(ui);
    struct Case {
        std::array<std::string, 4> freq;
        std::string ratio;  // "" estimates
        bool resample;
        std::string count;
        std::string message;
        DNAMLRunEnd end;
    };
    const std::string kSum = "The nucleotide frequencies do not sum up to 1. Please check.";
    const std::string kCount = "You have chosen bootstrapping. The number of resamples should be at least 2.";
    // Each row breaks one rule. The first sums to 1.002, while the next test shows that 1.0005
    // passes. The row with 0.5, 0.5, 0, 0 sums to 1 and is still refused, because each frequency
    // must be above 0. "2x" shows that the whole text has to be a number, and "0x1A" that
    // hexadecimal is not accepted. For the resample count, 1 and 100001 lie just outside the range
    // of 2 to 100000.
    const std::vector<Case> cases{
        {{"0.25", "0.25", "0.25", "0.252"}, "", false, "", kSum, DNAMLRunEnd::Refused},
        {{"0.25", "0.25", "0.25", "0.25"}, "two", false, "",
         "The transition/transversion ratio must be a number above 0, not \"two\". Please check.", DNAMLRunEnd::Refused},
        {{"0.25", "0.25", "0.25", "0.25"}, "0", false, "",
         "The transition/transversion ratio must be a number above 0, not \"0\". Please check.", DNAMLRunEnd::Refused},
        {{"0.25", "0.25", "0.25", "0.25"}, "2x", false, "",
         "The transition/transversion ratio must be a number above 0, not \"2x\". Please check.", DNAMLRunEnd::Refused},
        {{"0.5", "0.5", "0", "0"}, "", false, "",
         "Each nucleotide frequency must be a number above 0, not \"0\". Please check.", DNAMLRunEnd::Refused},
        {{"0.25", "0.25", "0.25", "0x1A"}, "", false, "",
         "Each nucleotide frequency must be a number above 0, not \"0x1A\". Please check.", DNAMLRunEnd::Refused},
        {{"0.25", "0.25", "0.25", "0.25"}, "", true, "1", kCount, DNAMLRunEnd::BadResampleCount},
        {{"0.25", "0.25", "0.25", "0.25"}, "", true, "0", kCount, DNAMLRunEnd::BadResampleCount},
        {{"0.25", "0.25", "0.25", "0.25"}, "", true, "2.5", "The number of resamples must be a whole number, not \"2.5\".",
         DNAMLRunEnd::BadResampleCount},
        {{"0.25", "0.25", "0.25", "0.25"}, "", true, "100001", "The number of resamples should be at most 100000.",
         DNAMLRunEnd::BadResampleCount},
    };
    for (const Case& k : cases) {
        // A new state for each case, so that bDone and the other results cannot carry over from
        // the case before.
        DNAMLOptState s = Prepared();
        s.bResample = k.resample;
        s.bBootstrap = false;  // the jackknife gets the bootstrap's wording
        DNAMLRunChoice c = Choice(s);
        c.freqCells = k.freq;
        // An empty ratio in the table of cases means that the ratio is estimated, so its text is
        // not what gets the run refused.
        c.bEstimateTTR = k.ratio.empty();
        c.txtUserTTR = k.ratio;
        c.txtNumResample = k.count;
        ui.answerMessage(MsgResult::OK);
        EXPECT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), k.end) << k.message;
        EXPECT_EQ(ui.messages.back().text, k.message);
        EXPECT_EQ(ui.messages.back().icon, MsgIcon::Information);
        EXPECT_FALSE(s.bDone);
        // The host is shared by all the cases, so this also shows that none of the earlier ones
        // opened a tree window.
        EXPECT_TRUE(ui.trees.empty());
    }
}

TEST(DNAMLRun, FrequenciesWithinATolerance) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLOptState s = Prepared();
    DNAMLRunChoice c = Choice(s);
    // The sum is 1.0005, off by 0.0005, which the run accepts without a message.
    c.freqCells = {"0.25", "0.25", "0.25", "0.2505"};
    c.bEstimateTTR = false;
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.trees.size(), 1u);  // one tree kept: the tree window opens
    // The tree is shown with the cleaned names, so the placeholders must have been replaced before
    // the window opened.
    EXPECT_NE(ui.trees[0].newick.find("Hu_man_"), std::string::npos);
    EXPECT_NE(s.sReport.find("Likelihood at each site pattern"), std::string::npos);
    EXPECT_NE(JoinedReport(s.sReport).find("The user-specified transition/transversion is "), std::string::npos);
    EXPECT_EQ(s.sReport.substr(s.sReport.size() - 4), "\r\n\r\n");
    // The credit is appended by DNAMLOutput; the report itself ends with a blank line, as checked
    // above.
    const std::string out = DNAMLOutput(s);
    EXPECT_EQ(out.substr(out.size() - std::string(kDNAMLCredit).size()), kDNAMLCredit);
}

TEST(DNAMLRun, ThreeSequencesHaveTheirOneTree) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLOptState s = Prepared(3);
    // Three sequences have only one unrooted tree, so a request to keep five must be cut to one.
    // Left at five, the report would be laid out for several trees.
    s.lNumTree2Keep = 5;
    DNAMLRunChoice c = Choice(s);
    c.bEstimateTTR = false;
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    EXPECT_EQ(s.lNumTree2Keep, 1);
    // The run itself stores this star tree in the state, written with placeholders.
    EXPECT_EQ(s.sUserTree, "(xzxz0,xzxz1,xzxz2);");
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_NE(s.sReport.find("Likelihood at each site pattern"), std::string::npos);
}

TEST(DNAMLRun, SeveralTreesKeptGetTheTreeTests) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLOptState s = Prepared();
    s.lNumTree2Keep = 3;
    DNAMLRunChoice c = Choice(s);
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    // With several trees kept no tree window opens; the trees are compared in the report instead.
    EXPECT_TRUE(ui.trees.empty());
    EXPECT_NE(s.sReport.find("pKH"), std::string::npos) << s.sReport;
    EXPECT_NE(s.sReport.find("Shimodaira H, Hasegawa M. 1999."), std::string::npos);
    EXPECT_NE(JoinedReport(s.sReport).find("with 3 best trees kept."), std::string::npos);
    // The run writes its estimate to s.w.dblTTR, so this has to be read after the run. to_string
    // gives the same six decimals as the caption.
    EXPECT_NE(JoinedReport(s.sReport).find("The estimated transition/transversion is " + std::to_string(s.w.dblTTR)),
              std::string::npos);
}

TEST(DNAMLRun, UserTreesFromAFile) {
    ScriptedHost ui;
    UseHost use(ui);
    test::TempFolder folder;
    const std::string path = folder / "two.nhm";
    // A count line, a comment, blanks and line breaks; names with
    // parentheses stand in trees with "_".
    test::WriteWholeFile(path, "2\r\n[first]((Hu_man_,Chimp),(Gorilla,1),(Gibbon,Macaque));\r\n"
                               "((Hu_man_ , Gorilla),(Chimp,1),\n(Gibbon,Macaque));");
    DNAMLOptState s = Prepared();
    UserTreeFile file;
    ui.answerMessage(MsgResult::OK);  // the reminder to check the trees
    ASSERT_TRUE(LoadUserTreeFile(path, s.sOTUName, 6, UserTreeWindow::Search, 0, file));
    // The count line, the comment and the blanks are gone, and the names have become placeholders:
    // "1", the fourth sequence, is now xzxz3.
    EXPECT_EQ(file.sUserTreeList[0], "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));");
    EXPECT_EQ(file.sUserTree, "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));\r\n((xzxz0,xzxz2),(xzxz1,xzxz3),"
                              "(xzxz4,xzxz5));\r\n");
    // Loading fills only the UserTreeFile, so its trees and their count are copied into the state
    // by hand. The test sets both the run mode and the user tree flag in w before the run.
    s.iRunMode = 1;
    s.sUserTree = file.sUserTree;
    s.lNumUserTree = file.lNumUserTree;
    s.w.bUserTree = true;
    DNAMLRunChoice c = Choice(s);
    c.bEstimateTTR = false;
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    EXPECT_NE(JoinedReport(s.sReport).find("Evaluation of 2 trees from 6 aligned"), std::string::npos) << s.sReport;
    EXPECT_NE(s.sReport.find("\r\nTree1   "), std::string::npos);
    EXPECT_NE(s.sReport.find("\r\nTree2   "), std::string::npos);
    EXPECT_NE(s.sReport.find("pSH"), std::string::npos);
}

TEST(DNAMLRun, TreeFilesRefusedWithTheirReason) {
    ScriptedHost ui;
    UseHost use(ui);
    test::TempFolder folder;
    // "A" and "B" are also parts of "AB", and "1" reads as a number, so names must be matched
    // whole. Their positions decide the placeholders: AB becomes xzxz4 and 1 becomes xzxz5.
    const std::vector<std::string> names{"A", "B", "C", "D", "AB", "1"};
    struct Case {
        std::string text;
        std::string message;  // "": refused as no tree file, as every tree road refuses it
    };
    // The rows show the order of the checks. Five names in the first tree give the message about
    // numbers. Six names with X or a second A pass that check and fail on the names, and the
    // repeated A is reported rather than the missing 1. A second tree with five names is told
    // which sequence it lacks, not that the numbers differ.
    const std::vector<Case> cases{
        {"no tree here", ""},
        {"(A,B,(C,D)", ""},
        {"(A,B,(C,D,AB));", "Input tree has 5 OTUs, but there are 6 sequences. The two numbers do not match."},
        {"(A,B,(C,D,AB),X);", "Tree 1 names X, which is not a sequence in the buffer."},
        {"(A,B,(C,D,AB),A);", "Tree 1 names A more than once."},
        {"(A,B,(C,D,AB),1);(A,B,(C,D,AB),AB);", "Tree 2 names AB more than once."},
        {"(A,B,(C,D,AB),1);(A,B,(C,D),AB);", "Tree 2 does not name the sequence 1."},
        {"(A,B,(C,D,AB),1[x);", ""},
    };
    for (const Case& k : cases) {
        const std::string path = folder / "t.dnd";
        test::WriteWholeFile(path, k.text);
        UserTreeFile file;
        // A marker value: a refused file must leave the caller's UserTreeFile as it was, so the
        // count has to be 7 afterwards.
        file.lNumUserTree = 7;
        if (k.message.empty()) {
            // These texts hold no complete tree, so they are refused by an error and not by a
            // message box; no answer is queued for them.
            EXPECT_REFUSAL(LoadUserTreeFile(path, names, 6, UserTreeWindow::Search, 0, file)) << k.text;
        } else {
            ui.answerMessage(MsgResult::OK);
            EXPECT_FALSE(LoadUserTreeFile(path, names, 6, UserTreeWindow::Search, 0, file)) << k.text;
            EXPECT_NE(ui.messages.back().text.find(k.message), std::string::npos) << ui.messages.back().text;
        }
        EXPECT_EQ(file.lNumUserTree, 7);
    }
    // Several data sets take the first tree of a file of two; a name that is
    // a number is never taken for a branch length, nor "A" inside "AB".
    const std::string path = folder / "two.dnd";
    test::WriteWholeFile(path, "(A:1,B:0.1,(C,D,AB:1),1:1); (A,B,(C,(D,AB)),1);");
    UserTreeFile file;
    // Two answers are needed, one for the message that only the first tree is used and one for the
    // reminder to check the trees.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    // The 4 is the number of data sets; the calls above pass 0 for a single set.
    ASSERT_TRUE(LoadUserTreeFile(path, names, 6, UserTreeWindow::Search, 4, file));
    EXPECT_EQ(ui.messages[ui.messages.size() - 2].text, "The tree file " + path +
                                                            " contains 2 trees. Only the first tree will be evaluated "
                                                            "against the 4 sets of sequence data.");
    // In "1:1" the first 1 is the sequence and becomes xzxz5, while the second is its length and
    // stays. "AB:1" becomes xzxz4:1 in the same way.
    EXPECT_EQ(file.sUserTreeList, (std::vector<std::string>{"(xzxz0:1,xzxz1:0.1,(xzxz2,xzxz3,xzxz4:1),xzxz5:1);"}));
    EXPECT_TRUE(file.hasLengths);
    EXPECT_EQ(ui.messages.back().title, "Warning!");
}

// For this window a length of zero is raised to 0.0001 while the tree is read, on inner branches
// as well as tips. The decision goes by the digits written: 1e-400 is too small for a double but
// is not written as zero, so it keeps its text.
TEST(DNAMLRun, ModelBasedReadingOfTreeFiles) {
    ScriptedHost ui;
    UseHost use(ui);
    test::TempFolder folder;
    const std::string path = folder / "t.nhm";
    // "0.0000", "0" and "0.0" are all zero and get raised; "0.10000" and "2.50000" must keep their
    // trailing zeros, as their text is not rewritten.
    test::WriteWholeFile(path, "(A:0.0000,AB:0.10000,(C:0,D:2.50000):0.0);");
    UserTreeFile file;
    ui.answerMessage(MsgResult::OK);
    ASSERT_TRUE(LoadUserTreeFile(path, {"A", "AB", "C", "D"}, 4, UserTreeWindow::ModelBased, 0, file));
    EXPECT_EQ(file.sUserTreeList[0], "(xzxz0:0.0001,xzxz1:0.10000,(xzxz2:0.0001,xzxz3:2.50000):0.0001);");
    ui.answerMessage(MsgResult::OK);
    // The tree has AB but no B, so a plain text search for "B" would wrongly find it.
    EXPECT_FALSE(LoadUserTreeFile(path, {"A", "B", "C", "D"}, 4, UserTreeWindow::ModelBased, 0, file));
    EXPECT_EQ(ui.messages.back().text, "Sequence name B not found in the tree");
    // Lengths written as 0 are raised; one too large for a double keeps its text.
    EXPECT_EQ(RaiseZeroLengths("(a:0e5,b:8E8222,c:-0.0,d:1e-400):00;"), "(a:0.0001,b:8E8222,c:0.0001,d:1e-400):0.0001;");
}

TEST(DNAMLRun, PartialTrees) {
    ScriptedHost ui;
    UseHost use(ui);
    EXPECT_EQ(StarTree({"A", "B", "C"}, 3), "(A,B,C);");
    std::string tree;
    // Only four of the six sequences are named, which is what makes the tree partial. The result
    // is written with placeholders.
    ASSERT_TRUE(PreparePartialTree("((Hu_man_,Chimp),Gorilla,1);", Prepared().sOTUName, 6, tree));
    EXPECT_EQ(tree, "((xzxz0,xzxz1),xzxz2,xzxz3);");
    ui.answerMessage(MsgResult::OK);
    // This tree already names all six sequences, so it is refused as a partial tree.
    EXPECT_FALSE(PreparePartialTree("((A,B),(C,D),(E,F));", {"A", "B", "C", "D", "E", "F"}, 6, tree));

    DNAMLOptState s = Prepared();
    s.iRunMode = 2;
    // The state holds the tree with placeholders, in the form PreparePartialTree returned above.
    s.sUserTree = "((xzxz0,xzxz1),xzxz2,xzxz3);";
    DNAMLRunChoice c = Choice(s);
    c.bEstimateTTR = false;
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    EXPECT_NE(s.sReport.find("Maximum likelihood tree:\r\n("), std::string::npos) << s.sReport;
    ASSERT_EQ(ui.trees.size(), 1u);
    // Gibbon and Macaque are not in the starting tree, so finding all six names shows that the
    // search added the rest.
    for (const char* name : {"Hu_man_", "Chimp", "Gorilla", "1", "Gibbon", "Macaque"})
        EXPECT_NE(ui.trees[0].newick.find(name), std::string::npos) << name;
}

TEST(DNAMLRun, ResamplingGivesAConsensusInAPrivateFolder) {
    ScriptedHost ui;
    UseHost use(ui);
    test::TempFolder folder;
    // The working folder is moved to a temporary one holding a file named "infile", the name
    // PHYLIP programs read by default. If the consensus step worked in the current folder, it
    // would replace that file or leave an "outfile" beside it.
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    test::WriteWholeFile(folder / "infile", "mine");
    DNAMLOptState s = Prepared();
    s.bResample = true;
    s.bBootstrap = true;
    DNAMLRunChoice c = Choice(s);
    c.bEstimateTTR = false;
    c.txtNumResample = "12";
    c.bOutTree = true;
    Random::global().seed(11);
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    const std::string first = s.sReport;
    // The first run has drawn from the global generator, so it must be seeded again before the
    // second run can pick the same columns.
    Random::global().seed(11);
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    std::filesystem::current_path(before);
    EXPECT_EQ(s.sReport, first);  // one seed, one report
    EXPECT_EQ(test::ReadWholeFile(folder / "infile"), "mine");
    EXPECT_FALSE(std::filesystem::exists(folder / "outfile"));
    EXPECT_NE(JoinedReport(first).find("and 12 bootstrap samples."), std::string::npos) << first;
    EXPECT_NE(first.find("Trees from resampled data sets:"), std::string::npos);
    // One tree window for each of the two runs: the consensus is shown, the resampled trees are
    // not.
    ASSERT_EQ(ui.trees.size(), 2u);
    EXPECT_EQ(ui.trees[0].treeType, 2);
    EXPECT_NE(ui.trees[0].newick.find("Hu_man_"), std::string::npos);
    EXPECT_NE(ui.trees[0].newick.find("]0.1"), std::string::npos);  // clade support marked
}

TEST(DNAMLRun, IdenticalSequencesInEveryReplicateGetQuickTrees) {
    ScriptedHost ui;
    UseHost use(ui);
    std::vector<std::string> seqs = kRunSeqs;
    // Resampling picks whole columns, so two equal sequences stay equal in every replicate,
    // whatever the seed.
    seqs[1] = seqs[0];
    DNAMLOptState s;
    PrepareDNAMLData(s, seqs, kRunNames, 6, static_cast<std::int32_t>(seqs[0].size()), false);
    s.bResample = true;
    s.bBootstrap = false;
    DNAMLRunChoice c = Choice(s);
    c.bEstimateTTR = false;
    c.txtNumResample = "3";
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    EXPECT_NE(JoinedReport(s.sReport).find("3 jackknife samples."), std::string::npos);
    // This wording would mean that some replicates were dropped; all three must yield a tree in
    // spite of the equal pair.
    EXPECT_EQ(s.sReport.find("gave no tree"), std::string::npos);
}

TEST(DNAMLRun, SeveralDataSets) {
    ScriptedHost ui;
    UseHost use(ui);
    MLDataSets sets;
    sets.names = kRunNames;
    sets.lNumSeqPerSet = 6;
    // The second set starts as six empty strings and is filled below with the first 50 sites of
    // each sequence. The lengths must follow the sets in order: 70, 50, 70.
    sets.sets = {kRunSeqs, std::vector<std::string>(kRunSeqs.size()), kRunSeqs};
    for (std::size_t i = 0; i < kRunSeqs.size(); ++i) sets.sets[1][i] = kRunSeqs[i].substr(0, 50);
    sets.lengths = {70, 50, 70};
    DNAMLOptState s;
    PrepareDNAMLMultData(s, sets);
    DNAMLRunChoice c;
    c.freqCells = {"x", "", "", ""};  // never read for several data sets
    c.outgroupName = "Hu_man_";
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    EXPECT_NE(JoinedReport(s.sReport).find("analysis of 3 sets of aligned sequences"), std::string::npos) << s.sReport;
    EXPECT_NE(s.sReport.find("Raw trees:\r\n(Hu_man_"), std::string::npos);
    // The row of the second set carries its own length of 50, not that of the first set.
    EXPECT_NE(s.sReport.find("\r\n2          50  "), std::string::npos);
    ASSERT_EQ(s.dblSetTTR.size(), 3u);
    EXPECT_NE(s.dblSetTTR[0], s.dblSetTTR[1]);  // each set its own estimate

    // One user tree on every set, with the user's ratio.
    s.iRunMode = 1;
    // The same state is used again for the second run, now with the user tree both as text and as
    // a list of one, in placeholders.
    s.sUserTree = "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));\r\n";
    s.sUserTreeList = {"((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));"};
    s.lNumUserTree = 1;
    s.w.bUserTree = true;
    c.bEstimateTTR = false;
    c.txtUserTTR = "3";
    ASSERT_EQ(RunDNAMLOpt(s, c, nullptr, nullptr), DNAMLRunEnd::Done);
    // The user's ratio replaces all three estimates left by the first run.
    EXPECT_EQ(s.dblSetTTR, (std::vector<double>{3, 3, 3}));
    EXPECT_NE(JoinedReport(s.sReport).find("Results of evaluating a user tree by each of the 3 sets of data, each with 6"),
              std::string::npos)
        << s.sReport;
}

TEST(DNAMLRun, RatioEstimateOnAFixedTree) {
    ScriptedHost ui;
    UseHost use(ui);
    const DNAMLOptState s = Prepared();
    std::string tree = "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));";
    double ratio = 0.0;
    // The best ratio comes back through the first argument, and the return value is the negative
    // log-likelihood, hence the sign changes below.
    const double minusLnL = EstimateTTR(ratio, s.tSeqCopy.sSeq, 6, s.tSeqCopy.lSeqLen, true, nullptr, 100, 1e-6, tree);
    EXPECT_GT(minusLnL, 0.0);
    EXPECT_GE(ratio, 0.5);
    EXPECT_LE(ratio, 20.0);
    // The estimate is the best ratio: nearby ratios give lower likelihoods.
    auto lnL = [&](double r) {
        // Builds the library's input by hand, with the ratio to try on the second line and the
        // tree last, so the estimate is checked by a separate call for each ratio. to_string
        // rounds the ratio to six decimals, which the tolerance of 1e-4 below has to absorb.
        const std::string input = "6 70 3 U T\nT " + std::to_string(r) + "\n" +
                                  BuildSeqBlock(s.tSeqCopy.sSeq, s.tSeqCopy.sSeqName, 70, 6, 10) + "1\n" + tree;
        return CallMLLibrary(input, 1, MLTreeLen(6), 70, false).treeLnL[0];
    };
    EXPECT_NEAR(-lnL(ratio), minusLnL, 1e-4);
    // Five percent to either side must not give a higher likelihood. For a ratio of 4, say, that
    // tries 4.2 and 3.8.
    EXPECT_LE(lnL(ratio * 1.05), -minusLnL + 1e-4);
    EXPECT_LE(lnL(ratio * 0.95), -minusLnL + 1e-4);
}

}  // namespace
}  // namespace korvi::phylo
