// Reading frames from stop codons, the frame of nucleotides against their
// aligned protein, and cutting data to clean codons.

#include <gtest/gtest.h>

#include "SequenceTestSupport.h"
#include "foundation/Host.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using namespace testing;

const CodonList kStops = GetStopCodons();

TEST(ReadingFrame, FewestStopsOfOneSequence) {
    // Frame 1 meets UAG at j = 6, frame 2 UGA at j = 0, frame 3 nothing.
    EXPECT_EQ(GetSeqReadingFrame("AUGAAAUAGGGCUAA", 15, kStops), 3);
    // The frame-2 stop at a step whose frame-1 codon begins with U is counted.
    // Counts (1, 1, 1) give 3; without the frame-2 UAA at j = 0 they would give 2.
    EXPECT_EQ(GetSeqReadingFrame("UUAAGCUAGCCUGAC", 15, kStops), 3);
    EXPECT_EQ(GetSeqReadingFrame("UAA", 3, kStops), 1);         // shorter than 5 sites
    EXPECT_EQ(GetSeqReadingFrame("", 0, kStops), 1);
    // A length beyond the sequence reads only the sequence.
    EXPECT_EQ(GetSeqReadingFrame("AUGAAAUAGGGCUAA", 1000, kStops), 3);
    // The last codons of each frame are not looked at (j <= L - 5).
    EXPECT_EQ(GetSeqReadingFrame("GGGGGGUAA", 9, kStops), 1);
}

TEST(ReadingFrame, TiesBreakInOppositeDirections) {
    // Sequences built so that frames 1, 2, 3 hold the given numbers of stops.
    auto withCounts = [](int c1, int c2, int c3) {
        std::string s;
        for (int k = 0; k < std::max({c1, c2, c3}); ++k) {
            // Each 9-site block holds at most one stop per frame: frame 1 at 0,
            // frame 2 at 4, frame 3 at 8 (the block is padded with C).
            std::string block = "CCCCCCCCCCCC";
            if (k < c1) block.replace(0, 3, "UAA");
            if (k < c2) block.replace(4, 3, "UAA");
            if (k < c3) block.replace(8, 3, "UAA");
            s += block;
        }
        return s + "CCCCCC";
    };
    struct Case {
        int c1, c2, c3;
        std::int16_t own, best;
    };
    const Case cases[] = {{0, 0, 0, 1, 1}, {2, 1, 1, 3, 2}, {1, 1, 2, 2, 1}, {0, 2, 1, 1, 1},
                          {1, 0, 1, 2, 2}, {1, 1, 0, 3, 3}, {2, 1, 2, 2, 2}, {1, 2, 1, 3, 1}};
    for (const Case& c : cases) {
        const std::string s = withCounts(c.c1, c.c2, c.c3);
        SCOPED_TRACE(s);
        EXPECT_EQ(GetSeqReadingFrame(s, static_cast<std::int32_t>(s.size()), kStops), c.own);
        std::vector<std::int32_t> stopList;
        EXPECT_EQ(GetBestReadingFrame({s}, 1, static_cast<std::int32_t>(s.size()), stopList), c.best);
    }
}

TEST(ReadingFrame, SequencesWithStopsInEveryFrameAreListed) {
    const std::vector<std::string> sequences = {
        "UAAAUAACUAGCCCC",  // all three frames
        "UAAAUAACCCGCCCC",  // frames 1 and 2 only
        "CCCCCCCCCCCCCCC",
        "UAAAUAACUAGCCCC",
    };
    std::vector<std::int32_t> stopList = {7};
    GetBestReadingFrame(sequences, 4, 15, stopList);
    EXPECT_EQ(stopList, (std::vector<std::int32_t>{0, 3}));
    GetBestReadingFrame(sequences, 3, 15, stopList);
    EXPECT_EQ(stopList, (std::vector<std::int32_t>{0}));
    GetBestReadingFrame(sequences, 0, 15, stopList);
    EXPECT_TRUE(stopList.empty());
}

TEST(SeqAlignNuc2AA, FrameOfTheFirstMatchingWindow) {
    const auto& code = tGenCode().AAByCodon;
    // Protein M-KLVF: probe after residue 0 and the gap that follows ... KLVF.
    const std::string protein = "M-KLVFG";
    const std::string codons = "AAACUGGUGUUUGGG";  // K L V F G
    std::string report = "before\r\n";
    EXPECT_EQ(SeqAlignNuc2AA("GCGGCA" + codons, "s1", protein, code, report), 1);
    EXPECT_EQ(report, "before\r\n");
    EXPECT_EQ(SeqAlignNuc2AA("GCGGCAA" + codons, "s2", protein, code, report), 2);
    EXPECT_EQ(report, "before\r\nSequence s2 is translated from nucleotide site 2, \r\n"
                      "   with the first nucleotide dropped off.\r\n");
    report.clear();
    EXPECT_EQ(SeqAlignNuc2AA("GCGGCAAA" + codons, "s3", protein, code, report), 3);
    EXPECT_EQ(report, "Sequence s3 is translated from nucleotide site 3, \r\n"
                      "   with the first two nucleotide dropped off.\r\n");
}

TEST(SeqAlignNuc2AA, NoMatchAndNoProbeFail) {
    const auto& code = tGenCode().AAByCodon;
    std::string report;
    const CaughtError e = test::Raised([&] { SeqAlignNuc2AA("GCGGCACCCCCCCCCCCCGGG", "s1", "MKLVFG", code, report); });
    EXPECT_EQ(e.number, 1);
    EXPECT_EQ(e.source, "SeqAlignNuc2AA");
    EXPECT_EQ(e.description,
              "No reading frame of the nucleotide sequence s1 translates to the segment LVFG of its aligned amino acid "
              "sequence. The nucleotide file must hold the protein-coding sequences from which the aligned amino "
              "acids were translated.");
    // Residues after the probe start never give four without a gap.
    EXPECT_EQ(RunErrorNumber([&] { SeqAlignNuc2AA("AAACUGGUGUUUAAACUGGUGUUU", "s", "MKL-VF-G", code, report); }),
              9);
    EXPECT_EQ(RunErrorNumber([&] { SeqAlignNuc2AA("AAACUGGUGUUUAAACUGGUGUUU", "s", "M---", code, report); }), 9);
    EXPECT_EQ(RunErrorNumber([&] { SeqAlignNuc2AA("AAACUGGUGUUUAAACUGGUGUUU", "s", "", code, report); }), 9);
    EXPECT_TRUE(report.empty());
}

TEST(TrimToCleanCodons, KeepsColumnsCleanInEverySequence) {
    std::vector<std::string> sequences = {"AAUGCCNGG", "CAUGCCAGG"};
    std::int16_t frame = 2;
    std::int32_t length = 9;
    TrimToCleanCodons(sequences, frame, 2, length);
    EXPECT_EQ(sequences, (std::vector<std::string>{"AUG", "AUG"}));
    EXPECT_EQ(length, 3);
    EXPECT_EQ(frame, 1);

    std::vector<std::string> ten = {"AUGAAAGGGC", "AUGA-AGGGC"};
    frame = 1, length = 10;
    TrimToCleanCodons(ten, frame, 2, length);
    EXPECT_EQ(ten, (std::vector<std::string>{"AUGGGG", "AUGGGG"}));
    EXPECT_EQ(length, 6);

    // T, lower case and ambiguity codes are not clean.
    std::vector<std::string> mixed = {"AUGACTaugRAA", "AUGAUGAUGAAA"};
    frame = 1, length = 12;
    TrimToCleanCodons(mixed, frame, 2, length);
    EXPECT_EQ(mixed, (std::vector<std::string>{"AUG", "AUG"}));
}

// With no clean column the sequences stay as they were.
TEST(TrimToCleanCodons, NoCleanColumnChangesNothing) {
    std::vector<std::string> sequences = {"AUGNNN", "NNNAUG"};
    std::int16_t frame = 1;
    std::int32_t length = 6;
    EXPECT_EQ(RunErrorNumber([&] { TrimToCleanCodons(sequences, frame, 2, length); }), 9);
    EXPECT_EQ(sequences, (std::vector<std::string>{"AUGNNN", "NNNAUG"}));
    EXPECT_EQ(frame, 1);
    EXPECT_EQ(length, 6);
    frame = 0;
    EXPECT_EQ(RunErrorNumber([&] { TrimToCleanCodons(sequences, frame, 2, length); }), 5);
}

TEST(TrimSeqsToOwnFrame, EachSequenceInItsOwnFrame) {
    RecordingProgress progress;
    // Own frame 3 (stops in frames 1 and 2), length 3k + 2: the last complete codon of frame 3 is kept.
    const std::string frame3 = "NNNUAAUUAAAAAU";
    ASSERT_EQ(GetSeqReadingFrame(frame3, 14, kStops), 3);
    std::vector<std::string> sequences = {frame3, "AUGNNNAAA"};
    TrimSeqsToOwnFrame(sequences, 2, progress);
    EXPECT_EQ(sequences[0], "AUUAAAAAU");  // NUA dropped, the last codon AAU kept
    EXPECT_EQ(sequences[1], "AUGAAA");
    EXPECT_EQ(progress.values.back(), 0);
}

TEST(TrimSeqsToOwnFrame, ASequenceWithoutCleanCodonsChangesNothing) {
    RecordingProgress progress;
    std::vector<std::string> sequences = {"AUGAAA", "NNNNNN"};
    EXPECT_EQ(RunErrorNumber([&] { TrimSeqsToOwnFrame(sequences, 2, progress); }), 9);
    EXPECT_EQ(sequences, (std::vector<std::string>{"AUGAAA", "NNNNNN"}));
}

TEST(TrimSeqsToOwnFrame, StopLeavesTheSequencesAsTheyWere) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    ui.requestCancelAfter(2);
    std::vector<std::string> sequences = {"NAUGAAA", "AUGNNNAAA", "GAUGAAA"};
    const auto before = sequences;
    EXPECT_EQ(RunErrorNumber([&] { TrimSeqsToOwnFrame(sequences, 3, host().progress()); }), errnum::DialogCancelled);
    EXPECT_EQ(sequences, before);
}

}  // namespace
}  // namespace korvi::sequence
