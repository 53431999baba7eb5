// Translation of one codon, one sequence in a frame, the best frame and a
// whole aligned set, under the current code.

#include <gtest/gtest.h>

#include "SequenceTestSupport.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "sequence/Translate.h"
#include "support/RunErrorChecks.h"

namespace korvi::sequence {
namespace {

using namespace testing;

const std::array<char, 64>& Code() { return tGenCode().AAByCodon; }

TEST(TranslateSeq, FramesOfOneSequence) {
    WithCode standard(1);
    EXPECT_EQ(TranslateSeq("AUGUUUUAA", 1, Code()), "MF*");
    EXPECT_EQ(TranslateSeq("AUGUUUUAA", 2, Code()), "CF");
    EXPECT_EQ(TranslateSeq("AUGUUUUAA", 3, Code()), "VL");
    for (int frame = 1; frame <= 3; ++frame) EXPECT_EQ(TranslateSeq("AUGAUGAU", frame, Code()).size(), 2u);
    EXPECT_EQ(TranslateSeq("AUGA", 1, Code()), "M");
    EXPECT_EQ(TranslateSeq("AUGA", 2, Code()), "*");
    EXPECT_EQ(RunErrorNumber([] { TranslateSeq("AUGA", 3, Code()); }), 9);
    EXPECT_EQ(RunErrorNumber([] { TranslateSeq("", 1, Code()); }), 9);
    EXPECT_EQ(RunErrorNumber([] { TranslateSeq("AUGAAA", 0, Code()); }), 5);
    // A sequence too short is the user's data: refused.
    EXPECT_TRUE(test::Raised([] { TranslateSeq("AU", 1, Code()); }).refusal);
}

TEST(TranslateSeq, AmbiguityAtTheThirdPositionOnly) {
    struct Case {
        std::int16_t code;
        const char* codon;
        char aa;
    };
    const Case cases[] = {
        {1, "UUR", 'L'}, {1, "UAR", '*'}, {1, "AGY", 'S'}, {1, "AGR", 'R'}, {1, "GCN", 'X'}, {1, "GCR", 'A'},
        {1, "AUH", 'I'}, {1, "AUW", 'X'}, {1, "AUY", 'I'}, {1, "AUR", 'X'}, {1, "AUM", 'X'}, {1, "GCH", 'X'},
        {1, "GCW", 'A'}, {1, "GCS", 'A'}, {1, "GCM", 'A'}, {1, "GCK", 'A'}, {1, "GAY", 'D'}, {1, "GAK", 'X'},
        {1, "RCA", 'X'}, {1, "ARG", 'X'}, {1, "GCB", 'X'}, {1, "GCV", 'X'}, {1, "GCD", 'X'}, {1, "GC?", 'X'},
        {1, "AUG", 'M'}, {1, "ATG", 'X'}, {1, "aug", 'X'}, {1, "GCu", 'X'}, {1, "GCT", 'X'},
        {1, "---", '-'}, {1, "A-G", 'X'}, {1, "AU-", 'X'}, {1, "-UG", 'X'}, {1, "--A", 'X'},
        {2, "AGR", '*'}, {2, "AUR", 'M'}, {2, "AUH", 'X'}, {2, "UGR", 'W'},
    };
    for (const Case& c : cases) {
        WithCode code(c.code);
        EXPECT_EQ(TranslateSeq(c.codon, 1, Code()), std::string(1, c.aa)) << c.codon << " code " << c.code;
    }
}

TEST(TranslateCodon, OnlyTheSixtyFourCodons) {
    WithCode vert(2);
    EXPECT_EQ(TranslateCodon("UGA"), 'W');
    EXPECT_EQ(TranslateCodon("AUA"), 'M');
    EXPECT_EQ(TranslateCodon("ATG"), '?');
    EXPECT_EQ(TranslateCodon("---"), '-');
    EXPECT_EQ(TranslateCodon("A-G"), '?');
    EXPECT_EQ(TranslateCodon("AUR"), '?');
    EXPECT_EQ(TranslateCodon("aug"), '?');
    EXPECT_EQ(TranslateCodon("AU"), '?');
    EXPECT_EQ(TranslateCodon("AUGA"), '?');
}

TEST(TranslateBestFrame, FirstFrameWithoutAnEmbeddedStop) {
    WithCode standard(1);
    // Frame 1 M*K, frame 2 without a stop.
    EXPECT_EQ(TranslateSeq("AUGUAAAAAG", 1, Code()), "M*K");
    EXPECT_EQ(TranslateBestFrame("AUGUAAAAAG", Code()), TranslateSeq("AUGUAAAAAG", 2, Code()));
    // A stop as the last amino acid is allowed.
    EXPECT_EQ(TranslateBestFrame("AUGAAAUAA", Code()), "MK*");
    // Stops in every frame (**ISSRE, SK*VVE, VNK**R): the frame with the fewest.
    EXPECT_EQ(TranslateBestFrame("UAGUAAAUAAGUAGUAGAGAG", Code()), "SK*VVE");
    // One embedded stop in every frame (VDK*F, *INS, R*IV): the earliest frame.
    EXPECT_EQ(TranslateBestFrame("GUAGAUAAAUAGUUC", Code()), "VDK*F");
}

TEST(TranslateAllSeqs, CommonFrameAndTheListOfStops) {
    WithCode standard(1);
    // seqB has a stop in each frame; frame 1 has the fewest stops in all.
    std::vector<std::string> sequences = {"AUGAAAGGGCCCUUU", "UAAAUAACUAGCCCC"};
    const std::vector<std::string> names = {"seqA", "seqB"};
    std::int32_t length = 15;
    std::string report = "kept";
    TranslateAllSeqs(sequences, names, 2, length, Code(), report);
    EXPECT_EQ(report, "The following sequences have embedded stop codons:\r\n1 seqB\r\n");
    EXPECT_EQ(sequences[0], "MKGPF");
    EXPECT_EQ(sequences[1], "*ITSP");
    EXPECT_EQ(length, 5);

    std::vector<std::string> clean = {"CAUGAAACCC", "CAUGAAACCG"};
    length = 10;
    report = "kept";
    TranslateAllSeqs(clean, names, 2, length, Code(), report);
    EXPECT_EQ(report, "kept");
    EXPECT_EQ(clean[0], "HET");  // frame 1 has no stop
    EXPECT_EQ(length, 3);
}

// A sequence that cannot be translated leaves every sequence as it was.
TEST(TranslateAllSeqs, NothingIsReplacedWhenOneSequenceFails) {
    WithCode standard(1);
    std::vector<std::string> sequences = {"AUGAAAGGG", "AU", "AUGCCC"};
    const auto before = sequences;
    std::int32_t length = 9;
    std::string report;
    EXPECT_REFUSAL(TranslateAllSeqs(sequences, {"a", "b", "c"}, 3, length, Code(), report));
    EXPECT_EQ(sequences, before);
    EXPECT_EQ(length, 9);
}

}  // namespace
}  // namespace korvi::sequence
