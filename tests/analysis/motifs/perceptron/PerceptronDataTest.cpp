// Training data of the perceptron (reading, negatives by reshuffling, at
// random or from a file, removal of shared negatives, coding of residues and
// sites) and the training with its report.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "foundation/HostRequests.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace perceptron_data_test {

// Runs the perceptron's training path from FASTA text to the finished report. The fixture's tests
// write small files into a temporary folder, read them into a PerceptronTrainSet and compare
// letters, names and residue codes, or the message that the scripted host recorded when reading
// was refused. The later tests skip the files: they fill the codes by hand, let EncodeSites turn
// them into one feature number per site, and let TrainWorkspace fit the weights and write the
// report. A refused or stopped run must leave the caller's set or workspace equal to a copy made
// beforehand.
class PerceptronData : public ::testing::Test {
protected:
    std::string File(const std::string& name, const std::string& text) {
        const std::string path = folder_ / name;
        test::WriteWholeFile(path, text);
        return path;
    }
    test::TempFolder folder_;
    test::ScriptedHost ui_;
    // Declared after ui_, which it refers to: members are built in this order and destroyed in
    // reverse, so the host outlives its use.
    test::UseHost use_{ui_};
    ProgressSink& bar_ = silentHost().progress();
};

// A loaded set that a failed read must leave alone.
PerceptronTrainSet Earlier() {
    PerceptronTrainSet set;
    set.sPosSeq = {"ACGU"};
    set.sPosName = {"old"};
    set.lNumPosSeq = 1;
    set.sNegSeq = {"UUUU"};
    set.sNegName = {"oldneg"};
    set.lNumNegSeq = 1;
    set.lSeqLen = 4;
    set.sAlphabet = "ACGU-";
    set.lNumSymbol = 5;
    // A code is the residue's position in sAlphabet, so ACGU is 0 1 2 3 and UUUU is 3 3 3 3.
    set.PosCode = {{0, 1, 2, 3}};
    set.NegCode = {{3, 3, 3, 3}};
    return set;
}

TEST_F(PerceptronData, BadTrainingInputIsRefusedWithItsMessageAndLeavesTheSetAsItWas) {
    const std::string pos = File("pos.fas", ">a\nACGT\n>b\nACG\n");
    const std::string good = File("good.fas", ">a\nACGT\n>b\nTTGA\n");
    const std::string words = File("words.txt", "no records here\n");
    const std::string negShort = File("negshort.fas", ">n1\nACGA\n>n2\nAC\n");
    // Once case and T/U are evened out, both records equal those of good.fas, so removing shared
    // negatives empties the group.
    const std::string same = File("same.fas", ">n1\nacgt\n>n2\nTTGA\n");
    // The later rows fail only after the file has been read. One sequence has nothing to swap
    // with, so its reshuffled copy equals it and is removed as shared. The records NN-- and XXNN
    // hold no residue whose frequency could guide a random draw.
    struct Case {
        std::string yes, no;
        int source;  // 0 file, 1 reshuffle, 2 random
        bool remove;
        std::string title, text;
    } cases[] = {
        {"", "", 1, false, "Error", "No FASTA file was given for the training data."},
        {words, "", 2, false, "Error", "File: " + words + " is either not a FASTA file or has no valid sequence."},
        {good, words, 0, false, "Error", "File: " + words + " is either not a FASTA file or has no valid sequence."},
        {pos, "", 1, false, "Error in input!!!",
         "Sequences in file " + pos +
             " are not of the same length, e.g., the length of sequence 1 is 4 but the length of sequence 2 is 3. "
             "Click OK to quit"},
        {good, negShort, 0, false, "Error in input!!!",
         "Sequences in file " + negShort +
             " are not of the same length, e.g., the length of sequence 1 is 4 but the length of sequence 2 is 2. "
             "Click OK to quit"},
        {good, same, 0, true, "Error", "No sequence is left in the negative group"},
        {File("one.fas", ">a\nACGU\n"), "", 1, true, "Error", "No sequence is left in the negative group"},
        {File("gaps.fas", ">a\nNN--\n>b\nXXNN\n"), "", 2, false, "Error", "The positive group holds no residue"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        PerceptronTrainSet set = Earlier();
        ui_.messages.clear();
        ui_.answerMessage(MsgResult::OK);
        // Sources 0 and 2 share one reader: an empty path for the negatives selects the random
        // draw, and the number after it says how many to draw.
        const bool read = c.source == 1 ? ReadTrainingReshuffle(c.yes, set, c.remove, bar_)
                                        : ReadTrainingFileOrRandom(c.yes, c.no, 0, set, c.remove, bar_);
        EXPECT_FALSE(read);
        EXPECT_EQ(set, Earlier());
        ASSERT_EQ(ui_.messages.size(), 1u);
        EXPECT_EQ(ui_.messages[0].title, c.title);
        // A match at position 0 means that the message starts with the expected text; more may
        // follow it.
        EXPECT_EQ(ui_.messages[0].text.rfind(c.text, 0), 0u) << ui_.messages[0].text;
        EXPECT_EQ(ui_.messages[0].buttons, MsgButtons::OK);
    }
    // A file that cannot be read is no file without sequences: its error
    // names it, and the set stays as it was.
    PerceptronTrainSet set = Earlier();
    const CaughtError missing =
        test::Raised([&] { ReadTrainingFileOrRandom(folder_ / "missing.fas", "", 0, set, false, bar_); });
    EXPECT_EQ(missing.number, errnum::FileNotFound);
    EXPECT_NE(missing.context.find(folder_ / "missing.fas"), std::string::npos) << missing.context;
    EXPECT_EQ(set, Earlier());
}

TEST_F(PerceptronData, ResiduesAreUpperCaseWithUForTAndStrangersCodedAsTheFirstSymbol) {
    const std::string pos = File("pos.fas", ">p1\nacgtN\n>p2\nTX*-G\n");
    const std::string neg = File("neg.fas", ">n1\nGG-CA\n>n2\nACGUA\n>n3\nUX*-G\n");
    // Record p2 is TX*-G. With the gap in the alphabet it codes as 3 0 0 4 2; reshuffling uses an
    // alphabet without the gap, so '-' becomes a stranger too and gets 0, the code that A also
    // has. Among amino acids T is 16, G is 5 and the gap is 20.
    struct Case {
        bool nuc;
        int source;
        std::string alphabet;
        std::vector<std::uint8_t> p2;
    } cases[] = {
        {true, 0, "ACGU-", {3, 0, 0, 4, 2}},
        {true, 1, "ACGU", {3, 0, 0, 0, 2}},
        {false, 2, "ACDEFGHIKLMNPQRSTVWY-", {16, 0, 0, 20, 5}},
        {false, 1, "ACDEFGHIKLMNPQRSTVWY", {16, 0, 0, 0, 5}},
    };
    for (const Case& c : cases) {
        PerceptronTrainSet set;
        set.bIsNuc = c.nuc;
        ASSERT_TRUE(c.source == 1 ? ReadTrainingReshuffle(pos, set, false, bar_)
                                  : ReadTrainingFileOrRandom(pos, c.source == 0 ? neg : "", 3, set, c.source == 0, bar_));
        EXPECT_EQ(set.sAlphabet, c.alphabet);
        EXPECT_EQ(set.lNumSymbol, std::int32_t(c.alphabet.size()));
        // The text keeps the stranger N; only its code falls back to 0. T becomes U for
        // nucleotides alone.
        EXPECT_EQ(set.sPosSeq[0], c.nuc ? "ACGUN" : "ACGTN");
        EXPECT_EQ(set.PosCode[1], c.p2);
        EXPECT_EQ(set.lSeqLen, 5);
        if (c.source == 0) {
            // n3 repeats p2 (as U), so it goes with its name; the rest keep their order.
            EXPECT_EQ(set.sNegName, (std::vector<std::string>{"n1", "n2"}));
            EXPECT_EQ(set.lNumNegSeq, 2);
            EXPECT_EQ(set.NegCode[0], (std::vector<std::uint8_t>{2, 2, 4, 1, 0}));
        } else {
            EXPECT_EQ(set.sNegName[0], "RndSeq1");
            // Reshuffling makes one negative for each positive, while the random draw makes the 3
            // asked for.
            EXPECT_EQ(set.lNumNegSeq, c.source == 1 ? 2 : 3);
        }
        if (c.nuc) {
            for (const auto& s : set.sNegSeq) EXPECT_EQ(s.find('T'), std::string::npos);
        }
    }
}

TEST_F(PerceptronData, ReshuffledNegativesKeepEveryColumnAndMoveResiduesUniformly) {
    const std::string pos = File("pos.fas", ">a\nAAGC\n>b\nCAGT\n>c\nGCGA\n>d\nTGGG\n");
    PerceptronTrainSet set;
    ASSERT_TRUE(ReadTrainingReshuffle(pos, set, false, bar_));
    for (int j = 0; j < 4; ++j) {
        std::string was, now;
        for (int s = 0; s < 4; ++s) {
            was += set.sPosSeq[s][j];
            now += set.sNegSeq[s][j];
        }
        // Sorting drops the row order, so the two strings are equal exactly when the column holds
        // the same residues equally often.
        std::sort(was.begin(), was.end());
        std::sort(now.begin(), now.end());
        EXPECT_EQ(was, now) << "site " << j + 1;
    }
    EXPECT_EQ(set.sNegName, (std::vector<std::string>{"RndSeq1", "RndSeq2", "RndSeq3", "RndSeq4"}));

    // Site 1 holds A, C, G and U once each: every residue reaches every row
    // with probability 1/4.
    Random::global().seed(1234);
    const int runs = 10000;
    int reached[4][4] = {};
    for (int run = 0; run < runs; ++run) {
        ASSERT_TRUE(ReadTrainingReshuffle(pos, set, false, bar_));
        for (int row = 0; row < 4; ++row) ++reached[std::string("ACGU").find(set.sNegSeq[row][0])][row];
    }
    // Each count is binomial with 10000 trials and p = 1/4, so se is about 43.3 and a count may
    // lie some 173 away from 2500. The fixed seed makes the outcome repeatable.
    const double se = std::sqrt(runs * 0.25 * 0.75);
    for (int r = 0; r < 4; ++r)
        for (int row = 0; row < 4; ++row) EXPECT_NEAR(reached[r][row], runs / 4.0, 4 * se) << r << " in " << row;
}

TEST(PerceptronSites, PairsAStepApartMakeSquaredFeaturesThatFitAmongAminoAcidsToo) {
    PerceptronTrainSet set;
    set.sAlphabet = "ACGU-";
    set.lNumSymbol = 5;
    set.lSeqLen = 4;
    set.PosCode = {{0, 1, 2, 3}};
    set.NegCode = {{4, 4, 0, 1}};
    std::vector<std::string> labels;
    std::int32_t nF = 0, nS = 0;
    FeatureMatrix pos, neg;
    // With a step, a feature is the first code times the number of symbols plus the code one step
    // on. The positive 0 1 2 3 gives 1, 7 and 13 (AC, CG, GU), the negative 4 4 0 1 gives 24, 20
    // and 1. The last residue has no partner, which leaves 4 - 1 = 3 sites.
    EncodeSites(set, 1, labels, nF, nS, pos, neg);
    EXPECT_EQ(nF, 25);
    EXPECT_EQ(nS, 3);
    EXPECT_EQ(labels[1], "AC");
    EXPECT_EQ(labels[24], "--");
    EXPECT_EQ(labels[pos(0, 0)], "AC");
    EXPECT_EQ(labels[pos(0, 2)], "GU");
    EXPECT_EQ(labels[neg(0, 1)], "-A");
    EncodeSites(set, 0, labels, nF, nS, pos, neg);
    EXPECT_EQ(nF, 5);
    EXPECT_EQ(nS, 4);
    EXPECT_EQ(neg(0, 0), 4);

    set.sAlphabet = PerceptronAlphabet(false, false);
    set.lNumSymbol = 21;
    set.PosCode = {{20, 19, 20, 20}};
    EncodeSites(set, 2, labels, nF, nS, pos, neg);
    EXPECT_EQ(nF, 441);
    EXPECT_EQ(nS, 2);
    // 20 * 21 + 20 = 440 is more than a byte holds, so features need a wider type than the residue
    // codes. The second site is 19 * 21 + 20 = 419, or Y-.
    EXPECT_EQ(pos(0, 0), 440);
    EXPECT_EQ(labels[pos(0, 1)], "Y-");
}

// Builds a workspace in memory as if the groups had been read from files. The first positive sets
// the length, so pos must not be empty and the sequences must be equally long, and they are
// written with U because the alphabet has no T.
PerceptronWorkspace Loaded(const std::vector<std::string>& pos, const std::vector<std::string>& neg) {
    PerceptronWorkspace ws;
    ws.train.sAlphabet = "ACGU-";
    ws.train.lNumSymbol = 5;
    ws.train.lSeqLen = std::int32_t(pos[0].size());
    ws.train.sPosSeq = pos;
    ws.train.sNegSeq = neg;
    ws.train.lNumPosSeq = std::int32_t(pos.size());
    ws.train.lNumNegSeq = std::int32_t(neg.size());
    for (std::size_t k = 0; k < pos.size(); ++k) ws.train.sPosName.push_back("pos" + std::to_string(k + 1));
    for (std::size_t k = 0; k < neg.size(); ++k) ws.train.sNegName.push_back("n" + std::to_string(k + 1));
    ws.train.PosCode = CodeWithAlphabet(pos, ws.train.sAlphabet);
    ws.train.NegCode = CodeWithAlphabet(neg, ws.train.sAlphabet);
    return ws;
}

TEST(PerceptronTraining, StepSizesFollowTheGroupSizesAndTheReportSaysHowItEnded) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    // 10 positives and 4 negatives: h = 1, g = 2.5. One pass: the first
    // negative lowers C at site 1 by 2.5, two positives raise it by 1 each.
    PerceptronWorkspace ws = Loaded(std::vector<std::string>(10, "CA"), {"CA", "GA", "GA", "GA"});
    ASSERT_TRUE(TrainWorkspace(ws, 0, 0, bar));
    EXPECT_EQ(ws.model.lNumIter, 1);
    // The start sums for C are 10 - 2.5 = 7.5, whose sign is 1. The first negative scores 1 and
    // takes C to -1.5 and A at site 2 to -2.5. Two positives score below 0 and bring them to 0.5
    // and -0.5; the third scores 0, which is enough for a positive.
    EXPECT_DOUBLE_EQ(ws.model.dWeight(1, 0), 0.5);
    EXPECT_DOUBLE_EQ(ws.model.dWeight(2, 0), -1);
    EXPECT_DOUBLE_EQ(ws.model.dWeight(0, 1), 0) << "an invariant site weighs nothing";
    // Scores are taken after the invariant site was set to zero. The first is 0.5 rounded to the
    // even 0, which still counts as positive.
    EXPECT_EQ(ws.model.lNegScore, (std::vector<std::int32_t>{0, -1, -1, -1}));
    EXPECT_NE(ws.sTrainReport.find("Maximum iteration reached. The perceptron failed to converge.\r\n"),
              std::string::npos);

    // Separated at once by the sign start: one pass, no update.
    ws = Loaded({"AAC", "AAC"}, {"AAG", "AAG", "AAG"});
    ASSERT_TRUE(TrainWorkspace(ws, 0, 500, bar));
    EXPECT_EQ(ws.model.lNumIter, 1);
    const std::string report = ws.sTrainReport;
    // The middle 3 is the length of the sequences. Names fill 5 columns in both tables, even for
    // the shorter n1.
    const std::string rule = std::string(5 + 3 + 13, '=') + "\r\n";
    EXPECT_EQ(report.substr(0, report.find("III.")),
              "Perceptron output:\r\n\r\nConvergence after 1 iterations.\r\n"
              "I. Sequence scores of the positive group:\r\n" +
                  rule + "SeqNaSequ     Score\r\n" + std::string(21, '-') +
                  "\r\npos1 AAC         1\r\npos2 AAC         1\r\n" + rule +
                  "\r\nII. Sequence scores of the negative group:\r\n" + rule + "SeqNaSeq     Score\r\n" +
                  std::string(21, '-') + "\r\nn1   AAG        -1\r\nn2   AAG        -1\r\nn3   AAG        -1\r\n" +
                  rule + "\r\n");
    EXPECT_NE(report.find("III. Final scoring matrix:\r\n" + std::string(9, ' ') + "1"), std::string::npos);
    EXPECT_EQ(report.substr(report.size() - 4), "\r\n\r\n");

    // Identical groups never separate: the limit ends it (M + 1 passes).
    ws = Loaded({"ACGU", "ACGA"}, {"ACGU", "ACGA"});
    ASSERT_TRUE(TrainWorkspace(ws, 1, 5, bar));
    // A shared sequence would have to score below 0 as a negative and at least 0 as a positive, so
    // each pass makes an update. The limit is tested after the pass, hence 5 + 1.
    EXPECT_EQ(ws.model.lNumIter, 6);
    EXPECT_NE(ws.sTrainReport.find("Each site is made of (X1,X2), ..., Xi,Xi+1)\r\n"), std::string::npos);
    EXPECT_NE(ws.sTrainReport.find("(Number of dinucleotide sites is SeqLen - Step Length)\r\n"), std::string::npos);
    EXPECT_EQ(ws.model.sSiteLabel, (std::vector<std::string>{"1", "2", "3"}));
    // Failing to converge is told in the report only, not in a message box.
    EXPECT_TRUE(ui.messages.empty());
}

TEST(PerceptronTraining, TrainingThatCannotRunIsRefusedAndLeavesTheWorkspace) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ProgressSink& bar = silentHost().progress();
    PerceptronWorkspace noNeg = Loaded({"ACGU"}, {"ACGU"});
    // The sequences, names, codes and count describe the same group, so they are emptied together.
    noNeg.train.sNegSeq.clear();
    noNeg.train.sNegName.clear();
    noNeg.train.NegCode.clear();
    noNeg.train.lNumNegSeq = 0;
    struct Case {
        PerceptronWorkspace ws;
        // A step of 4 in sequences of 4 residues would leave 4 - 4 = 0 sites.
        std::int32_t step;
        std::string message;
    } cases[] = {
        {PerceptronWorkspace{}, 0, "Please open the training data first."},
        {noNeg, 0, "The training data need at least one sequence in each group."},
        {Loaded({"ACGU"}, {"AGGU"}), 4, "The step size must be shorter than the training sequences (4 residues)."},
    };
    for (Case& c : cases) {
        c.ws.sTrainReport = "earlier";
        const PerceptronWorkspace before = c.ws;
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        EXPECT_FALSE(TrainWorkspace(c.ws, c.step, 10, bar));
        EXPECT_EQ(c.ws, before);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
    }
    // A Stop leaves the earlier model in place.
    PerceptronWorkspace ws = Loaded({"ACGU", "ACGA"}, {"ACGU", "ACGA"});
    ws.sTrainReport = "earlier";
    const PerceptronWorkspace before = ws;
    // The Stop is scripted on ui, so this run takes the progress of the current host instead of
    // the silent bar. The groups cannot be separated, so training is still going when the Stop is
    // noticed, and it leaves by an exception rather than by returning false.
    ui.requestCancelAfter(0);
    EXPECT_THROW(TrainWorkspace(ws, 0, 100000, host().progress()), std::exception);
    EXPECT_EQ(ws, before);
}

}  // namespace perceptron_data_test
}  // namespace korvi::motifs
