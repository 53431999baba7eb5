// The analysis of several simulated sets with the many-data-set window stood
// in for, and the lines of its table of shared partitions.

#include <gtest/gtest.h>

#include "analysis/simulation/SimSetAnalysis.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::simulation {
namespace {

// The arguments are the tree's number, the shared partitions and the partitions in the input tree.
// The columns take 4 + 10 + 7 + 11 = 32 characters before CR LF. 2 of 3 gives 66.6667; with none
// to share the percentage is NA instead of a division by zero, and the tree counts as N although 0
// equals 0.
TEST(SimSetTable, LinesOf32Characters) {
    EXPECT_EQ(SharedPartitionLine(1, 3, 3), "   1         3      Y   100.0000\r\n");
    EXPECT_EQ(SharedPartitionLine(2, 2, 3), "   2         2      N    66.6667\r\n");
    EXPECT_EQ(SharedPartitionLine(2, 0, 0), "   2         0      N         NA\r\n");
}

// The many-data-set window stood in for: it reports the trees it is told,
// on the names the record holds.
struct FakeSeqMult {
    // Not owned, and it must be the record that is passed to AnalyseSimulatedSets; otherwise
    // namesSeen tells nothing about that call.
    seqio::MultSetData* record = nullptr;
    std::vector<std::string> trees;  // on names "1", "2", ...
    bool succeed = true;
    std::vector<std::string> namesSeen{};
    bool operator()(std::int16_t kind, tree::Done0Cancel1Error2& outcome, std::string& out, std::string& error) {
        EXPECT_EQ(kind, 1);
        // Taken during the call, so a test sees the names the window would have worked with,
        // whatever becomes of the record afterwards.
        namesSeen = record->sSeqName;
        // A failure leaves out untouched and gives its reason in error, the text the analysis must
        // then return as its report.
        if (!succeed) {
            error = "The distance matrices were not saved to /full/sets.dis.";
            outcome = tree::Done0Cancel1Error2::Error;
            return false;
        }
        out = "Phylogenetics with KORVI\r\n\r\nTrees:\r\n";
        for (const auto& t : trees) out += t + "\n";
        out += "\r\n\r\nMajority-rule consensus tree from 2 data sets.\r\n\r\n(1,2,(3,4));";
        outcome = tree::Done0Cancel1Error2::Done;
        return true;
    }
};

TEST(SimSetAnalysis, TreesOnlyComparisonAndCancel) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    seqio::MultSetData record;
    // Its one non-trivial partition is 1,2 against 3,4. The first tree below has it and the second
    // pairs 1 with 3, so the shared counts are 1 and 0 and their mean is 0.5.
    const std::string simTree = "((1:0.1,2:0.2):0.05,(3:0.3,4:0.4):0.1);";
    const std::vector<std::string> names{"A", "B", "C", "D"};
    FakeSeqMult fake{&record, {"((1:0.1,2:0.2):0.05,3:0.3,4:0.4);", "((1:0.1,3:0.2):0.05,2:0.3,4:0.4);"}};
    // Captures fake by reference, so namesSeen and a later change of succeed act on this one
    // object even if the callable is copied.
    auto call = [&](std::int16_t k, tree::Done0Cancel1Error2& o, std::string& s, std::string& e) {
        return fake(k, o, s, e);
    };

    // The scripted answer must be queued before the call that asks for it.
    ui.answerInput("1");
    std::string report = AnalyseSimulatedSets(record, 1, 4, 2, false, simTree, names, call);
    EXPECT_EQ(fake.namesSeen, names);
    EXPECT_EQ(report.find("Part 2."), std::string::npos);
    EXPECT_EQ(ui.inputs[0].title, "Input");
    EXPECT_EQ(ui.inputs[0].defaultText, "2");
    EXPECT_EQ(ui.inputs[0].prompt, SimSetChoicePrompt(2));

    ui.answerInput(std::nullopt);  // Cancel: trees and consensus only, named S1 ...
    AnalyseSimulatedSets(record, 1, 4, 2, true, simTree, names, call);
    EXPECT_EQ(fake.namesSeen, (std::vector<std::string>{"S1", "S2", "S3", "S4"}));

    ui.answerInput("2");
    report = AnalyseSimulatedSets(record, 1, 4, 2, false, simTree, names, call);
    // For the comparison the window works on leaf numbers, which match those of simTree; the names
    // come back only in the report, in the trees and the consensus alike.
    EXPECT_EQ(fake.namesSeen, (std::vector<std::string>{"1", "2", "3", "4"}));
    EXPECT_NE(report.find("((A:0.1,B:0.2):0.05,C:0.3,D:0.4);\n((A:0.1,C:0.2):0.05,B:0.3,D:0.4);"), std::string::npos)
        << report;
    EXPECT_NE(report.find("(A,B,(C,D));"), std::string::npos);
    EXPECT_NE(report.find("Part 2. Bipartitions shared with input tree which has 1 non-trivial bi-partitions)\r\n"
                          "Tree NumShared InTree? PartTrue%\r\n"
                          "   1         1      Y   100.0000\r\n"
                          "   2         0      N     0.0000\r\n"
                          "Mean of recovered bipartitions = 0.5000\r\nPartition% Recovered = 50.0000%"),
              std::string::npos)
        << report;

    // A run that fails says why, with or without the comparison.
    fake.succeed = false;
    for (const char* answer : {"1", "2"}) {
        ui.answerInput(answer);
        EXPECT_EQ(AnalyseSimulatedSets(record, 1, 4, 2, false, simTree, names, call),
                  "The distance matrices were not saved to /full/sets.dis.");
    }
    // An answer that is not 1 or 2 is refused, never read as its leading digits.
    for (const char* typed : {"abc", "2x", "3"}) {
        ui.answerInput(typed);
        EXPECT_REFUSAL(AnalyseSimulatedSets(record, 1, 4, 2, false, simTree, names, call));
    }
}

TEST(SimSetAnalysis, TwelveLeavesGetTheirOwnNames) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    seqio::MultSetData record;
    std::vector<std::string> names;
    std::string tree = "(";
    for (int k = 1; k <= 12; ++k) {
        // Names contain digits, and each branch length repeats its leaf's number, as in 12:0.12.
        // Putting names in for numbers must thus not take the 1 of 12 for leaf 1, nor touch
        // lengths or names already put in.
        names.push_back("N" + std::to_string(k) + "x");
        tree += std::to_string(k) + ":0." + std::to_string(k) + (k < 12 ? "," : ");");
    }
    FakeSeqMult fake{&record, {tree, tree}};
    auto call = [&](std::int16_t k, tree::Done0Cancel1Error2& o, std::string& s, std::string& e) {
        return fake(k, o, s, e);
    };
    ui.answerInput("2");
    const std::string report = AnalyseSimulatedSets(record, 1, 12, 2, false, tree, names, call);
    EXPECT_NE(report.find("N1x:0.1,N2x:0.2"), std::string::npos) << report;
    EXPECT_NE(report.find("N12x:0.12);"), std::string::npos) << report;
    // All twelve leaves hang from one node, so there is no non-trivial partition, and the
    // recovered share must come out as 0 without dividing by zero.
    EXPECT_NE(report.find("which has 0 non-trivial"), std::string::npos) << report;
    EXPECT_NE(report.find("Partition% Recovered = 0.0000%"), std::string::npos) << report;
}

}  // namespace
}  // namespace korvi::analysis::simulation
