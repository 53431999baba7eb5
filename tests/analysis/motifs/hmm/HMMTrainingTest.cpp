// Training from a training file: its two records read, and the model trained
// on them or refused naming what is wrong.

#include <gtest/gtest.h>

#include "analysis/motifs/hmm/HMMTraining.h"
#include "sequence/SequenceTestSupport.h"

namespace korvi::motifs {
namespace {

using sequence::testing::Has;
using sequence::testing::RecordingProgress;

// Turns the text of a training file into an observed and a hidden sequence, then trains a model
// from them with the given state and symbol codes. Reading joins the lines of a record and drops
// spaces and line ends; training maps each letter to its place in the codes, so their order fixes
// the rows and columns. Failures come back as an empty result, with a reason from the training
// step.
TEST(HMMTrainingFile, ReadsTwoRecordsAndTrains) {
    const std::optional<TrainingSequences> s = ReadTrainingText(">obs\r\nACBAC\r\nCCBCB\r\n>hidden x\r\nNBNGB BBBBN\r\n");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->observed, "ACBACCCBCB");
    EXPECT_EQ(s->hidden, "NBNGBBBBBN");
    // One record, three records and none at all are refused alike.
    for (const char* text : {">one\nACB\n", ">1\nA\n>2\nB\n>3\nC\n", "no records"})
        EXPECT_FALSE(ReadTrainingText(text)) << text;

    RecordingProgress progress;
    TrainingOutcome out = TrainHMMModel("BGN", "ABC", *s, progress);
    ASSERT_TRUE(out.model) << out.refusal;
    EXPECT_EQ(out.model->sStateCode, (std::vector<std::string>{"B", "G", "N"}));
    EXPECT_DOUBLE_EQ(out.model->dblTransProb(0, 0), 2.0 / 3);
    EXPECT_DOUBLE_EQ(out.model->dblEmitProb(0, 2), 5.0 / 6);

    // G stands only at the last position, so it has no transition to divide by.
    out = TrainHMMModel("BGN", "ABC", {"ACBAC", "NBNBG"}, progress);
    EXPECT_FALSE(out.model);
    EXPECT_TRUE(Has(out.refusal, "The state G does not occur before the last position")) << out.refusal;
    // Positions in the refusals count from 1: C is the second letter of ACBAC.
    out = TrainHMMModel("BGN", "AB", {"ACBAC", "NBNGB"}, progress);
    EXPECT_TRUE(Has(out.refusal, "holds \"C\" at position 2, which is not one of the symbol codes AB"));
    out = TrainHMMModel("BG", "ABC", {"ACBAC", "NBNGB"}, progress);
    EXPECT_TRUE(Has(out.refusal, "sequence of hidden states holds \"N\" at position 1"));
}

}  // namespace
}  // namespace korvi::motifs
