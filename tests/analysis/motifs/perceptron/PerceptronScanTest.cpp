// Scanning targets with a trained perceptron: the cutoff options and their
// rounding, both strands and their coordinates, sorting, the report blocks,
// and the scans that must be refused.
#include <gtest/gtest.h>

#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "foundation/HostRequests.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace perceptron_scan_test {

// Windows of one nucleotide scoring A 3, C 4, G 5, U 1 and a gap -1.
PerceptronWorkspace OneSiteModel() {
    PerceptronWorkspace ws;
    ws.train.sAlphabet = "ACGU-";
    ws.train.lNumSymbol = 5;
    ws.train.bIsNuc = true;
    ws.train.lSeqLen = 1;
    ws.model.sFeature = {"A", "C", "G", "U", "-"};
    ws.model.lNumFeature = 5;
    ws.model.lNumSite = 1;
    ws.model.sSiteLabel = {"1"};
    ws.model.dWeight = numeric::Matrix{{3}, {4}, {5}, {1}, {-1}};
    ws.model.lPosScore = {4, 6, 2};
    ws.model.lNegScore = {-3};
    return ws;
}

void Targets(PerceptronWorkspace& ws, const std::string& fasta, test::TempFolder& folder) {
    test::WriteWholeFile(folder / "t.fas", fasta);
    ASSERT_TRUE(ReadTargets(folder / "t.fas", ws));
}

FeatureIDOptions Own(double cutoff, StrandBoth0Input1Complement2 strand = StrandBoth0Input1Complement2::Input) {
    return FeatureIDOptions{strand, 5, false, cutoff};
}

TEST(PerceptronScan, CutoffsRoundHalvesToEvenAndOnlyHigherScoresAreHits) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    PerceptronWorkspace ws = OneSiteModel();
    Targets(ws, ">t1\nacgtn\n", folder);
    struct Case {
        FeatureIDOptions options;
        std::string motifs;  // the hits' letters in site order
        double cutoff;
    } cases[] = {
        {Own(2.5), "ACGA", 2.5}, {Own(3.5), "G", 3.5},  {Own(-7), "ACGUA", -7},
        {{StrandBoth0Input1Complement2::Input, 0, false, 9}, "ACGUA", 0},
        {{StrandBoth0Input1Complement2::Input, 3, false, 9}, "G", 4},
        // A group of one sequence has no spread: the limit is its mean.
        {{StrandBoth0Input1Complement2::Input, 4, false, 9}, "ACGUA", -3},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(ApplyPerceptron(ws, c.options, "12/13/26", bar));
        EXPECT_DOUBLE_EQ(ws.model.dCutoff, c.cutoff);
        std::string letters;
        for (std::size_t p = ws.sFeatureIDReport.find("\r\n", 0); p != std::string::npos;
             p = ws.sFeatureIDReport.find("\r\n", p + 2))
            if (p + 3 < ws.sFeatureIDReport.size() && ws.sFeatureIDReport[p + 3] == ' ' &&
                std::string("ACGU-").find(ws.sFeatureIDReport[p + 2]) != std::string::npos)
                letters += ws.sFeatureIDReport[p + 2];
        EXPECT_EQ(letters, c.motifs) << ws.sFeatureIDReport;
    }
    // The positive limits subtract t times the standard error from the mean 4.
    const double lower99 = PerceptronCutoff(ws.model, {StrandBoth0Input1Complement2::Input, 1, false, 0});
    const double lower95 = PerceptronCutoff(ws.model, {StrandBoth0Input1Complement2::Input, 2, false, 0});
    EXPECT_LT(lower99, lower95);
    EXPECT_LT(lower95, 4);
    EXPECT_TRUE(ui.messages.empty());
}

TEST(PerceptronScan, BothStrandsReportStartsOnTheirOwnStrand) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    PerceptronWorkspace ws = OneSiteModel();
    Targets(ws, ">t1\nAAC-\n>short\n\n", folder);
    ASSERT_TRUE(ApplyPerceptron(ws, Own(2.9, StrandBoth0Input1Complement2::Both), "12/13/26", bar));
    const std::string rule(1 + 6 + 12, '=');
    const std::string dash(rule.size(), '-');
    const std::string expected =
        "Output from input strand:\r\n\r\n"
        "Motifs identified by Perceptron for sequence t1 (12/13/26)\r\n" + rule + "\r\nM Start   Score\r\n" + dash +
        "\r\nC     3       4\r\n" + rule + "\r\n\r\n"
        "No motif identified by Perceptron for sequence short (12/13/26)\r\n"
        "Output from complementary strand:\r\n\r\n"
        // The complement of -CAA on the input strand reads -GUU: the gap
        // stays a gap, and G is the input's C, at position 2 from its end.
        "Motifs identified by Perceptron for sequence t1 (12/13/26)\r\n" + rule + "\r\nM Start   Score\r\n" + dash +
        "\r\nG     2       5\r\n" + rule + "\r\n\r\n"
        "No motif identified by Perceptron for sequence short (12/13/26)\r\n\r\n\r\n"
        "Note: the start numbers refer to positions on the complementary strand.";
    EXPECT_EQ(ws.sFeatureIDReport, expected);

    ASSERT_TRUE(ApplyPerceptron(ws, Own(2.9, StrandBoth0Input1Complement2::Complement), "12/13/26", bar));
    EXPECT_EQ(ws.sFeatureIDReport,
              "Results from scanning the complementary sequences\r\n\r\n"
              "Motifs identified by Perceptron for sequence t1 (12/13/26)\r\n" + rule + "\r\nM Start   Score\r\n" +
                  dash + "\r\nG     2       5\r\n" + rule + "\r\n\r\n\r\n\r\n"
                  "Note: the start numbers refer to positions on the complementary strand.");
}

TEST(PerceptronScan, HitsSortByScoreAndNoneIsLostPastTheFirstThousand) {
    ProgressSink& bar = silentHost().progress();
    numeric::Matrix w{{3}, {4}, {5}, {1}};
    std::vector<std::uint8_t> x(1500, 2);
    x[7] = 1;
    std::vector<std::int32_t> starts, scores;
    std::int32_t count = 0;
    ScanTarget(x.data(), 1500, 4, w, 1, 0, 0, starts, scores, count, bar);
    EXPECT_EQ(count, 1500);
    ASSERT_EQ(starts.size(), 1500u);
    EXPECT_EQ(starts[1499], 1499);

    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    PerceptronWorkspace ws = OneSiteModel();
    Targets(ws, ">t\nUACG\n", folder);
    FeatureIDOptions byScore = Own(0);
    byScore.bSortByScore = true;
    ASSERT_TRUE(ApplyPerceptron(ws, byScore, "d", bar));
    const std::string& r = ws.sFeatureIDReport;
    EXPECT_LT(r.find("G     4       5"), r.find("C     3       4"));
    EXPECT_LT(r.find("C     3       4"), r.find("A     2       3"));
    EXPECT_LT(r.find("A     2       3"), r.find("U     1       1"));
}

TEST(PerceptronScan, PairWindowsCoverTheWholeMotifLength) {
    // Step 2 over "ACGU": one site pairs positions 0 and 2.
    numeric::Matrix w(16, 1);
    w(0 * 4 + 2, 0) = 1;  // A then G two further on
    const std::vector<std::uint8_t> x{0, 1, 2, 0, 3, 2, 0};
    std::vector<std::int32_t> starts, scores;
    std::int32_t count = 0;
    ProgressSink& bar = silentHost().progress();
    ScanTarget(x.data(), 7, 4, w, 1, 2, 0, starts, scores, count, bar);
    EXPECT_EQ(starts, (std::vector<std::int32_t>{0, 3}));
    EXPECT_EQ(PerceptronMotifReport(x, "s", 7, starts, scores, count, 3, "ACGU", "d"),
              "Motifs identified by Perceptron for sequence s (d)\r\n" + std::string(21, '=') +
                  "\r\nMot Start   Score\r\n" + std::string(21, '-') + "\r\nACG     1       1\r\nAUG     4       1\r\n" +
                  std::string(21, '=') + "\r\n");
}

TEST(PerceptronScan, ScansThatCannotRunAreRefusedAndLeaveTheWorkspace) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    PerceptronWorkspace trained = OneSiteModel();
    Targets(trained, ">t\nACGU\n", folder);
    PerceptronWorkspace untrained = trained;
    untrained.model = PerceptronModel{};
    PerceptronWorkspace otherAlphabet = trained;
    otherAlphabet.target.sCodedWith = "ACGU";
    PerceptronWorkspace noTargets = OneSiteModel();
    struct Case {
        PerceptronWorkspace ws;
        std::string message;
    } cases[] = {
        {noTargets, "You need to read in target sequence(s) first."},
        {untrained, "Please train the perceptron first."},
        {otherAlphabet, "The target sequences were coded with another alphabet"},
    };
    for (Case& c : cases) {
        c.ws.sFeatureIDReport = "earlier";
        const PerceptronWorkspace before = c.ws;
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        EXPECT_FALSE(ApplyPerceptron(c.ws, Own(0), "d", bar));
        EXPECT_EQ(c.ws, before);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text.rfind(c.message, 0), 0u) << ui.messages[0].text;
    }

    // Targets need a training set's alphabet, and a file without any
    // sequence keeps the targets that were there.
    PerceptronWorkspace empty;
    test::WriteWholeFile(folder / "none.fas", "no sequence\n");
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(ReadTargets(folder / "none.fas", empty));
    EXPECT_FALSE(ReadTargets(folder / "none.fas", trained));
    EXPECT_EQ(trained.target.lNumTarget, 1);
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].text, "No sequence has been read.");
    EXPECT_EQ(ui.messages[1].icon, MsgIcon::Information);
}

TEST(PerceptronScan, AminoAcidsScanTheInputStrandAtCutoffZero) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    PerceptronWorkspace ws;
    ws.train.sAlphabet = "ACDEFGHIKLMNPQRSTVWY";
    ws.train.lNumSymbol = 20;
    ws.train.bIsNuc = false;
    ws.model.sFeature.clear();
    for (char c : ws.train.sAlphabet) ws.model.sFeature.emplace_back(1, c);
    ws.model.lNumFeature = 20;
    ws.model.lNumSite = 1;
    ws.model.dWeight.reset(20, 1, -1);
    ws.model.dWeight(18, 0) = 1;  // W
    ws.model.dCutoff = 7;
    Targets(ws, ">p\nawtw\n", folder);
    ASSERT_TRUE(ApplyPerceptron(ws, std::nullopt, "d", bar));
    EXPECT_DOUBLE_EQ(ws.model.dCutoff, 7);
    EXPECT_NE(ws.sFeatureIDReport.find("W     2       1\r\nW     4       1\r\n"), std::string::npos);
    EXPECT_EQ(ws.sFeatureIDReport.find("complementary"), std::string::npos);
}

}  // namespace perceptron_scan_test
}  // namespace korvi::motifs
