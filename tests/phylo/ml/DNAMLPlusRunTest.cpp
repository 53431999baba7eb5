// The model-based likelihood runs without the window: candidate trees from
// the search library, baseml's fits of the chosen model, user trees,
// ancestral states into the buffer, resampling, and the checks of "Run".

#include <gtest/gtest.h>

#include <random>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/ml/DNAMLPlusRun.h"
#include "sequence/SeqBuffer.h"
#include "phylo/ml/PrimateTestSeqs.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::phylo {
namespace {

using test::ScriptedHost;
using test::UseHost;

const std::vector<std::string>& kPlusSeqs = kPrimateSeqs;
const std::vector<std::string> kPlusNames{"Human", "Chimp", "Gorilla", "Orang", "Gibbon", "Macaque"};

std::string Unwrapped(std::string text) {
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.replace(at, 2, " ");
    return text;
}

// The buffer a reconstruction refills, and the one unrooted user tree.
sequence::SeqBuffer& PlusBufferForAncestors(DNAMLPlusState& s) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b = sequence::SeqBuffer{};
    b.sSeq = kPlusSeqs;
    b.sSeqName = kPlusNames;
    b.lNumSeq = 6;
    b.lSeqLen = 70;
    b.bAligned = true;
    s.sUserTree = "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));\r\n";
    return b;
}

DNAMLPlusState PlusPrepared() {
    DNAMLPlusState s;
    PrepareDNAMLPlusData(s, kPlusSeqs, kPlusNames, 6, 70, true);
    return s;
}

DNAMLPlusChoice PlusChoice(const DNAMLPlusState& s, std::int32_t model) {
    DNAMLPlusChoice c;
    for (std::size_t i = 0; i < 3; ++i) c.freqCells[i] = std::to_string(s.dblFreqAll[i]);
    c.freqCells[3] = std::to_string(1.0 - s.dblFreqAll[0] - s.dblFreqAll[1] - s.dblFreqAll[2]);
    c.modelIndex = model;
    c.outgroupName = "Human";
    return c;
}

TEST(DNAMLPlusRun, ModelNumbersAndRefusals) {
    EXPECT_EQ(SubModelNumber(4), 4);
    EXPECT_EQ(SubModelNumber(5), 6);
    EXPECT_EQ(SubModelNumber(6), 7);
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLPlusState s = PlusPrepared();
    EXPECT_TRUE(s.bVarRateAvailable);  // 70 sites: the composite estimate ran
    DNAMLPlusChoice c = PlusChoice(s, 3);
    c.bVarRate = true;
    c.txtAlpha = "-0.1";
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Refused);
    EXPECT_EQ(ui.messages.back().text, "The alpha parameter cannot be smaller than 0");
    for (const char* typed : {"0.5x", "nan", "0x1A", ""}) {
        c.txtAlpha = typed;
        EXPECT_REFUSAL(RunDNAMLPlus(s, c, nullptr));
    }
    c.txtAlpha = "0";
    s.bResample = true;
    for (const char* typed : {"1", "2.5", "100001", "5 0"}) {
        c.txtNumResample = typed;
        EXPECT_REFUSAL(RunDNAMLPlus(s, c, nullptr)) << typed;
    }
    s.bResample = false;
    c.txtAlpha = "0";
    c.freqCells = {"0.25", "0.25", "0.25", "0.2511"};
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Refused);
    EXPECT_EQ(ui.messages.back().text, "The nucleotide frequencies do not sum up to 1. Please check.");
    EXPECT_FALSE(s.bDone);

    DNAMLPlusState short50;
    std::vector<std::string> cut;
    for (const std::string& q : kPlusSeqs) cut.push_back(q.substr(0, 50));
    PrepareDNAMLPlusData(short50, cut, kPlusNames, 6, 50, true);
    EXPECT_FALSE(short50.bVarRateAvailable);
    EXPECT_EQ(short50.w.dKappa, 2.0);
}

TEST(DNAMLPlusRun, SearchWithHKY85AndTheClock) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLPlusState s = PlusPrepared();
    DNAMLPlusChoice c = PlusChoice(s, 4);
    c.bDetailed = true;
    ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
    const std::string report = Unwrapped(s.sReport);
    EXPECT_NE(report.find("Phylogenetic tree based on a maximum likelihood method, with the HKY85 substitution "
                          "model, no molecular clock and no rate heterogeneity among sites. Generated with KORVI "
                          "(KORVI team 2013) with the 'Quick add' option on, the number of branches"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("and with 1 best trees kept."), std::string::npos);
    EXPECT_EQ(report.find("xzxz"), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_NE(ui.trees[0].newick.find("Gibbon"), std::string::npos);

    c.bClock = true;
    c.bDetailed = false;
    ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
    EXPECT_NE(Unwrapped(s.sReport).find(", a molecular clock and no rate heterogeneity"), std::string::npos);
    EXPECT_TRUE(s.bDone);
    EXPECT_FALSE(s.bGetAnc);
}

TEST(DNAMLPlusRun, UserTreesAndAncestralStates) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLPlusState s = PlusPrepared();
    s.iRunMode = 1;
    s.sUserTree = "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));\r\n((xzxz0,xzxz2),(xzxz1,xzxz3),(xzxz4,xzxz5));\r\n";
    s.lNumUserTree = 2;
    DNAMLPlusChoice c = PlusChoice(s, 0);
    ui.answerMessage(MsgResult::No);  // do not show the best tree
    ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
    EXPECT_EQ(ui.messages.back().text.substr(0, 5), "Tree ");
    EXPECT_TRUE(ui.trees.empty());
    const std::string report = Unwrapped(s.sReport);
    EXPECT_NE(report.find("Caption for your manuscript: Evaluation of 2 trees based on a maximum likelihood method, "
                          "with the JC69 substitution model,"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Shimodaira H, Hasegawa M. 1999."), std::string::npos);

    // One tree with ancestral states: the buffer gets the reconstructed rows.
    sequence::SeqBuffer& b = PlusBufferForAncestors(s);
    s.lNumUserTree = 1;
    c.bGetAnc = true;
    ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
    EXPECT_TRUE(s.bGetAnc);
    EXPECT_EQ(s.sReport, "\r\n\r\n");
    EXPECT_GT(b.lNumSeq, 6);
    EXPECT_EQ(b.sSeqName.back().substr(0, 6), "node #");
    EXPECT_EQ(b.sSeqName[0], "Human");
    b = sequence::SeqBuffer{};
}

// Under the clock an unrooted user tree is rooted before it is used, so the
// reconstruction has one ancestor more than the unrooted tree's four; a root
// of four branches has no three rootings and is refused.
TEST(DNAMLPlusRun, UserTreeUnderTheClockIsRootedFirst) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLPlusState s = PlusPrepared();
    s.iRunMode = 1;
    s.lNumUserTree = 1;
    DNAMLPlusChoice c = PlusChoice(s, 0);
    c.bClock = true;
    s.sUserTree = "(xzxz0,xzxz1,(xzxz2,xzxz3),(xzxz4,xzxz5));\r\n";
    ui.answerMessage(MsgResult::OK);
    EXPECT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Refused);
    EXPECT_EQ(ui.messages.back().text,
              "Under a molecular clock, a user tree must be rooted or have three branches at its root.");

    sequence::SeqBuffer& b = PlusBufferForAncestors(s);
    c.bGetAnc = true;
    ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
    EXPECT_EQ(b.lNumSeq, 6 + 5);
    b = sequence::SeqBuffer{};
}

// The program's generator, put back as it was when the test ends.
class KeptGenerator {
public:
    KeptGenerator() : kept_(Random::global().engine()) {}
    ~KeptGenerator() { Random::global().engine() = kept_; }

private:
    std::mt19937_64 kept_;
};

// The same tree twice ties: baseml's fits of the two differ in their last
// digits from run to run, which must neither move the best tree nor, under
// one seed, change the report.
TEST(DNAMLPlusRun, SameSeedSameReportAndATieKeepsTheFirstTree) {
    KeptGenerator kept;
    ScriptedHost ui;
    UseHost use(ui);
    const std::string tree = "((xzxz0,xzxz1),(xzxz2,xzxz3),(xzxz4,xzxz5));\r\n";
    std::vector<std::string> reports;
    for (int run = 0; run < 4; ++run) {
        DNAMLPlusState s = PlusPrepared();
        s.iRunMode = 1;
        s.sUserTree = tree + tree;
        s.lNumUserTree = 2;
        const DNAMLPlusChoice c = PlusChoice(s, 4);
        Random::global().seed(11);
        ui.answerMessage(MsgResult::No);
        ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
        EXPECT_EQ(ui.messages.back().text, "Tree 1 is the best. Display the best tree?");
        reports.push_back(s.sReport);
    }
    EXPECT_NE(reports[0].find("10000 RELL resamplings"), std::string::npos) << reports[0];
    EXPECT_NE(reports[0].find("    1*"), std::string::npos) << reports[0];
    for (const std::string& r : reports) EXPECT_EQ(r, reports[0]);
}

TEST(DNAMLPlusRun, TreesToKeepIsHonoured) {
    ScriptedHost ui;
    UseHost use(ui);
    for (const std::int32_t keep : {1, 3}) {
        DNAMLPlusState s = PlusPrepared();
        s.lNumTree2Keep = keep;
        const DNAMLPlusChoice c = PlusChoice(s, 3);
        ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
        const std::string report = Unwrapped(s.sReport);
        EXPECT_NE(report.find("with " + std::to_string(keep) + " best trees kept"), std::string::npos) << report;
        std::int32_t trees = 0;
        for (std::size_t at = 0; (at = s.sReport.find("\r\n(Human", at)) != std::string::npos; ++at) ++trees;
        EXPECT_EQ(trees, keep) << report;
    }
}

TEST(DNAMLPlusRun, ResamplingGivesAConsensus) {
    ScriptedHost ui;
    UseHost use(ui);
    DNAMLPlusState s = PlusPrepared();
    s.bResample = true;
    s.bBootstrap = true;
    DNAMLPlusChoice c = PlusChoice(s, 3);
    c.txtNumResample = "5";
    Random::global().seed(3);
    ASSERT_EQ(RunDNAMLPlus(s, c, nullptr), DNAMLRunEnd::Done);
    const std::string report = Unwrapped(s.sReport);
    EXPECT_NE(report.find("Consensus tree based on a maximum likelihood method, with the F84 substitution model, no "
                          "molecular clock no rate heterogeneity among sites, and 5 bootstrap samples. Generated "
                          "with KORVI (KORVI team 2013) with the 'Quick add' option on, and the number"),
              std::string::npos)
        << report;
    EXPECT_NE(report.find("Consensus tree:("), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 2);
}

}  // namespace
}  // namespace korvi::phylo
