// The discrete run of the comparative methods: its trait files, the report's
// layout, trees that cannot be fitted and the data it refuses.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "analysis/comparative/DiscreteAssociation.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::comparative {
namespace {

using Strings = std::vector<std::string>;

// Five species by three characters. E is missing characters 1 and 3, so the fits and the state
// frequencies have to cope with gaps.
const char* kFasta = ">A\n011\n>B\n010\n>C\n110\n>D\n101\n>E\n-1?\n";
// The same matrix as kFasta, with tabs and blanks mixed between the values on purpose, so that
// equal reports show that the separators do not matter.
const char* kTabbed = "A\t0\t1\t1\nB 0 1 0\nC\t1 1\t0\nD 1 0 1\nE - 1 ?\n";
// Trees 1 and 3 hold all five species. Tree 2 lacks a closing parenthesis, which makes it
// unreadable while its neighbours still have to be fitted.
const char* kTrees =
    "((A:0.1,B:0.2):0.05,((C:0.3,D:0.1):0.1,E:0.2):0.15);\n"
    "((A:0.1,B:0.2):0.05,(C:0.3,D:0.1):0.15;\n"
    "(((A:0.1,C:0.2):0.05,B:0.3):0.1,(D:0.1,E:0.4):0.15);\n";

// Blank lines are kept, because the tests address report lines by index. A final newline adds no
// empty entry, so back() is the last line of text.
Strings Lines(const std::string& text) {
    Strings lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) {
        // getline removes only the "\n"; a "\r" left behind would break the whole-line comparisons
        // and the row widths.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// What is left of a run once its host and folder are gone. The report starts as "before", so a run
// that refuses its data without writing to the report can be told from one that wrote something.
struct Outcome {
    std::string report = "before";
    Strings messages;
    std::vector<std::int32_t> treesShown;
};

// boxes: the information boxes the run is expected to show.
Outcome RunOn(const std::string& data, const std::string& trees, bool fasta, bool outStat = true, int boxes = 0) {
    test::TempFolder dir;
    test::WriteWholeFile(dir / "traits.txt", data);
    test::WriteWholeFile(dir / "trees.nhm", trees);
    test::ScriptedHost host;
    test::UseHost use(host);
    Outcome run;
    // The answers have to be queued before the run starts, since the boxes come up inside
    // DoDiscreteAssociation.
    for (int i = 0; i < boxes; ++i) host.answerMessage(MsgResult::OK);
    // Each run starts from the same generator state, so that the reports of two runs can be
    // compared as whole strings.
    Random::global().seed(11);
    DoDiscreteAssociation(dir / "traits.txt", dir / "trees.nhm", outStat, fasta, run.report, host.progress(),
                          [&](std::int32_t t) { run.treesShown.push_back(t); });
    for (const auto& m : host.messages) run.messages.push_back(m.text);
    return run;
}

TEST(DiscreteAssociation, ThreeTreesWithAnUnreadableOneInBothLayouts) {
    const Outcome fasta = RunOn(kFasta, kTrees, true);
    const Outcome tabbed = RunOn(kTabbed, kTrees, false);
    EXPECT_EQ(fasta.report, tabbed.report);
    // The callback gets tree numbers counted from 1, and the unreadable tree 2 is announced as
    // well.
    EXPECT_EQ(fasta.treesShown, (std::vector<std::int32_t>{1, 2, 3}));
    const Strings lines = Lines(fasta.report);
    ASSERT_GT(lines.size(), 20u);
    EXPECT_EQ(lines[0].rfind("Phylogeny-based detection of association between discrete binary characters as "
                             "illustrated in ",
                             0),
              0u);
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[2], "Fitting the two-parameter model:");
    EXPECT_EQ(lines[3], "Tree Variable   Alpha (0→1)    Beta (1→0)             lnL     Freq(0)     Freq(1)");
    // tree 1: three characters, tree 2 unreadable, tree 3 again three rows
    EXPECT_EQ(lines[4].substr(0, 13), "1           1");
    EXPECT_EQ(lines[5].substr(0, 13), "            2");
    EXPECT_EQ(lines[6].substr(0, 13), "            3");
    EXPECT_EQ(lines[7], "*2   ");
    EXPECT_EQ(lines[8].substr(0, 13), "3           1");
    for (int k : {4, 5, 6, 8, 9, 10}) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 81u) << k;
    // character 1: 0 0 1 1 - over A..E
    EXPECT_EQ(lines[4].substr(57), "     0.50000     0.50000");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "Fitting the eight-parameter and four-parameter models:");
    EXPECT_EQ(lines[14].rfind("Tree Variable  Alpha1 00→01   Beta1 00→10", 0), 0u);
    // Three characters make three pairs, listed with the lower number first; the tree number
    // stands only on the first row of its tree.
    EXPECT_EQ(lines[15].substr(0, 13), "1       (1,2)");
    EXPECT_EQ(lines[16].substr(0, 13), "        (1,3)");
    EXPECT_EQ(lines[17].substr(0, 13), "        (2,3)");
    EXPECT_EQ(lines[18], "*2   ");
    EXPECT_EQ(lines[19].substr(0, 13), "3       (1,2)");
    for (int k : {15, 16, 17, 19, 20, 21}) EXPECT_EQ(lines[static_cast<std::size_t>(k)].size(), 281u) << k;
    EXPECT_EQ(lines[22], "");
    EXPECT_EQ(lines[23], "");
    EXPECT_EQ(lines[24].rfind("Pagel, M. (1994)", 0), 0u);
    // The footnotes follow the reference: first the meaning of the asterisk, then the reason for
    // each marked tree.
    EXPECT_EQ(lines[25], "* Problem with tree reading.");
    EXPECT_EQ(lines[26].rfind("Tree 2: ", 0), 0u);
    // every D_lnL is at least 0 and its p at most 1
    for (int k : {15, 16, 17, 19, 20, 21}) {
        const std::string& row = lines[static_cast<std::size_t>(k)];
        // A pair row is 281 wide: D_lnL fills the 12 places from 261 and p the last 8, from 273.
        EXPECT_GE(std::stod(row.substr(261, 12)), 0.0) << row;
        EXPECT_LE(std::stod(row.substr(273, 8)), 1.0) << row;
    }
    // An unreadable tree is told in the report only; it raises no box and does not stop the run.
    EXPECT_TRUE(fasta.messages.empty());
}

TEST(DiscreteAssociation, TheStatisticsSwitchChangesNothing) {
    EXPECT_EQ(RunOn(kFasta, kTrees, true, true).report, RunOn(kFasta, kTrees, true, false).report);
}

TEST(DiscreteAssociation, FilesItRefuses) {
    struct Case {
        std::string data;
        bool fasta;
        const char* trees;
        std::string message;  // a box; empty when the report takes the message
        std::string reportStart;
    };
    // The first two cases fail the FASTA check, one because a blank line comes before the ">".
    // Among the rest, "2" is refused because "0" and "1" have already taken both states.
    const std::vector<Case> cases = {
        {"\n>A\n01\n", true, kTrees, "", "The input file "},
        {"A 01\n", true, kTrees, "", "The input file "},
        {">A\n011\n>B\n01\n>C\n110\n>D\n101\n>E\n011\n", true, kTrees,
         "Some OTUs have more character values than others", "before"},
        {"A 0 1 1\nB 0 1\nC 1 1 0\n", false, kTrees, "Some OTUs have more character values than others", "before"},
        {"A 0\nB 1\nC 1\n", false, kTrees, "holds fewer than two characters: there is no pair to test.", "before"},
        {"no-blank-in-this-line\n", false, kTrees, "holds no species.", "before"},
        {"A 0 1\nB 1 0\nA 1 1\n", false, kTrees, "The name A is given to more than one species.", "before"},
        {"A 0 1\nB 1 2\nC 1 1\n", false, kTrees,
         "Species B has \"2\" at character 2: binary characters have two states (here \"0\" and \"1\"), and \"-\" or "
         "\"?\" for a missing value.",
         "before"},
        {"A - ?\nB ? -\n", false, kTrees, "The data hold no character values besides \"-\" and \"?\".", "before"},
    };
    for (const Case& c : cases) {
        // One answer is queued exactly where a box is expected.
        const Outcome run = RunOn(c.data, c.trees, c.fasta, true, c.message.empty() ? 0 : 1);
        if (c.message.empty()) {
            EXPECT_TRUE(run.messages.empty()) << c.data;
            EXPECT_NE(run.report.find("is not in FASTA format (does not start with '>'."), std::string::npos);
        } else {
            // This has to be an ASSERT, because the next line reads messages[0].
            ASSERT_EQ(run.messages.size(), 1u) << c.data;
            EXPECT_NE(run.messages[0].find(c.message), std::string::npos) << run.messages[0];
        }
        EXPECT_EQ(run.report.rfind(c.reportStart, 0), 0u) << c.data;
    }
    // A file without a tree is refused, as every tree road refuses it.
    EXPECT_REFUSAL(RunOn(kFasta, "no tree here", true));
}

TEST(DiscreteAssociation, StateSymbolsComeFromTheData) {
    // "1" first: it is state 0. A first string of one symbol takes state 1
    // from a later one; "-" and "?" are never states.
    const DiscreteTraitRead read = ReadDiscreteTraits("A - 1 1\nB 1 ? 1\nC x 1 1\n", "f", false);
    ASSERT_TRUE(read.ok()) << read.message;
    // The cells run species by species: A gives missing, 0, 0; B gives 0, missing, 0; C gives 1,
    // 0, 0, its "x" being the second symbol met.
    EXPECT_EQ(read.states.cells, (std::vector<std::uint8_t>{kMissingState, 0, 0, 0, kMissingState, 0, 1, 0, 0}));
    EXPECT_EQ(read.traits.names, (Strings{"A", "B", "C"}));
    // The position in this string is the state number: "1" is state 0 and "x" is state 1.
    EXPECT_EQ(read.symbols, "1x");
}

// Where the first value of the file is "1", state 0 is "1": the report
// heads every rate by the change it stands for in the data's own symbols.
TEST(DiscreteAssociation, RatesAreHeadedByTheChangesTheyStandFor) {
    const DiscreteTraitRead read = ReadDiscreteTraits("A 1 0\nB 0 0\nC 1 1\n", "f", false);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.symbols, "10");
    TreeAssociation tree;
    tree.characters.resize(2);
    tree.pairs.resize(1);
    const Strings lines = Lines(DiscreteAssociationReport({tree}, 2, read.symbols));
    // Alpha is the change from state 0 to state 1, which reads 1→0 in these symbols; the frequency
    // columns swap in the same way.
    EXPECT_EQ(lines[3], "Tree Variable   Alpha (1→0)    Beta (0→1)             lnL     Freq(1)     Freq(0)");
    EXPECT_EQ(lines[9], "Tree Variable  Alpha1 11→10   Beta1 11→01  Delta1 10→11  Gamma1 01→11  Alpha2 01→00   "
                        "Beta2 10→00  Delta2 00→01  Gamma2 00→10            lnL8   Alpha *1→*0    Beta 1*→0*   "
                        "Delta *0→*1   Gamma 0*→1*            lnL4    Freq(11)    Freq(10)    Freq(01)    Freq(00)       "
                        "D_lnL       p");
}

// Tip F is not in the data. Tree 1 shrinks to one marked row and the run goes on to tree 2, which
// keeps its own number.
TEST(DiscreteAssociation, TreesTheDataCannotBeFittedToAreMarked) {
    const Outcome run = RunOn(kFasta,
                          "((A:0.1,B:0.2):0.05,(C:0.3,F:0.1):0.15);\n"
                          "((A:0.1,B:0.2):0.05,((C:0.3,D:0.1):0.1,E:0.2):0.15);\n",
                          true);
    const Strings lines = Lines(run.report);
    EXPECT_EQ(lines[4], "*1   ");
    EXPECT_EQ(lines[5].substr(0, 13), "2           1");
    EXPECT_EQ(lines.back(), "Tree 1: Tree tip F is not among the species.");
}

TEST(DiscreteAssociation, ANegativeDifferenceCountsAsNoDifference) {
    TreeAssociation tree;
    tree.characters.resize(2);
    PairFit pair;
    // The richer model comes out worse here: -10.5 less -10.0 is -0.5, which the row must show as
    // 0.000 with p 1.
    pair.lnL8 = -10.5;
    pair.lnL4 = -10.0;
    tree.pairs.push_back(pair);
    const Strings lines = Lines(DiscreteAssociationReport({tree}, 2, "01"));
    const std::string& row = lines[10];
    EXPECT_EQ(row.substr(261), "       0.000 1.00000");
    // The clamped value is not hidden: a note below the table names the tree and the pair, here
    // 1(1,2).
    EXPECT_EQ(lines[11].rfind("D_lnL below 0", 0), 0u);
    EXPECT_NE(lines[11].find("1(1,2)"), std::string::npos);
}

}  // namespace
}  // namespace korvi::analysis::comparative
