// The buffer cut to codon positions, and the composition at the three
// positions.

#include <gtest/gtest.h>

#include "sequence/CodonPos.h"
#include "support/RunErrorChecks.h"

namespace korvi::sequence {
namespace {

// Checks how a sequence buffer is cut down to one codon position or to positions 1 and 2, and how
// bases are tabulated by position. Aligned builds a buffer with one given reading frame and takes
// its length from the first sequence, so it needs at least one. In buffers not marked as aligned,
// each sequence is read in its own frame, judged by its stop codons. The extraction rewrites the
// sequences in place, so the tests build or refill the buffer before cutting it again.
SeqBuffer Aligned(std::vector<std::string> sequences, std::int16_t frame) {
    SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(sequences.size());
    b.lSeqLen = static_cast<std::int32_t>(sequences[0].size());
    b.sSeq = std::move(sequences);
    for (std::int32_t i = 0; i < b.lNumSeq; ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    b.bAligned = true;
    b.iReadingFrame = frame;
    b.sSeqType = "Standard";
    return b;
}

TEST(ExtractCodonPos, AlignedBufferInEachFrame) {
    struct Case {
        const char* sequence;
        std::int16_t frame;
        const char *pos1, *pos2, *pos3, *pos12;
    };
    // In frame 2, CAUGGC reads C, AUG, GC: the leading C is a position 3 and is kept, giving "CG"
    // there. In frame 3, UGAUGC reads UG, AUG, C, so positions 1 and 2 together give U, AU and C.
    const Case cases[] = {
        {"AUGGCAUAA", 1, "AGU", "UCA", "GAA", "AUGCUA"},
        {"CAUGGC", 2, "AG", "UC", "CG", "AUGC"},
        {"UGAUGC", 3, "AC", "UU", "GG", "UAUC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sequence);
        const char* expected[] = {c.pos1, c.pos2, c.pos3};
        for (std::int16_t position = 1; position <= 3; ++position) {
            SeqBuffer b = Aligned({c.sequence, c.sequence}, c.frame);
            std::string report = "kept";
            ExtractCodonPos(position, b, report);
            EXPECT_EQ(b.sSeq[0], expected[position - 1]) << position;
            EXPECT_EQ(b.sSeq[1], expected[position - 1]) << position;
            EXPECT_EQ(report, "kept");
            EXPECT_EQ(b.lSeqLen, static_cast<std::int32_t>(b.sSeq[0].size()));
            // The type is emptied by the cut, while the frame and the aligned flag stay as they
            // were.
            EXPECT_EQ(b.sSeqType, "");
            EXPECT_EQ(b.iReadingFrame, c.frame);
            EXPECT_TRUE(b.bAligned);
        }
        SeqBuffer b = Aligned({c.sequence}, c.frame);
        std::string report = "kept";
        ExtractCodonPos12(b, report);
        EXPECT_EQ(b.sSeq[0], c.pos12);
        EXPECT_EQ(b.lSeqLen, static_cast<std::int32_t>(std::string(c.pos12).size()));
        EXPECT_EQ(b.sSeqType, "");
        EXPECT_EQ(report, "kept");
    }
}

TEST(ExtractCodonPos, UnalignedSequencesInTheirOwnFrames) {
    SeqBuffer b;
    // Own frames: 1 (no stop in frame 1), and 3 (stops in frames 1 and 2, none in 3).
    b.sSeq = {"AUGGCAUAAC", "NNNUAAUUAAAAAUG"};
    b.sSeqName = {"a", "b"};
    b.lNumSeq = 2;
    b.lSeqLen = 15;
    std::string report = "old";
    // Unaligned data empty the report, whereas the aligned cases above leave it as it was.
    ExtractCodonPos(1, b, report);
    EXPECT_EQ(b.sSeq[0], "AGUC");  // the incomplete last codon gives its position-1 base
    EXPECT_EQ(b.sSeq[1], "NAAAG"); // frame 3: codons NUA AUU AAA AAU, then G
    EXPECT_EQ(report, "");
    EXPECT_EQ(b.lSeqLen, 4);

    // The call before replaced both sequences with their extracts, so the originals are put back.
    b.sSeq = {"AUGGCAUAAC", "NNNUAAUUAAAAAUG"};
    ExtractCodonPos(3, b, report);
    // The codons NUA, AUU, AAA and AAU give A, U, A and U. In an aligned buffer the bases before
    // the first whole codon would be kept.
    EXPECT_EQ(b.sSeq[1], "AUAU");  // the leading incomplete codon gives nothing

    b.sSeq = {"AUGGCAUAAC", "NNNUAAUUAAAAAUG"};
    report = "old";
    ExtractCodonPos12(b, report);
    EXPECT_EQ(b.sSeq[0], "AUGCUA");    // a lone last base is not half a codon's positions 1 and 2
    EXPECT_EQ(b.sSeq[1], "NUAUAAAA");  // NU AU AA AA; the lone last G is not kept
    EXPECT_EQ(report, "");
}

TEST(ExtractCodonPos, BadArgumentsChangeNothing) {
    // Frame 0 is outside 1 to 3, so both extractions must fail with this buffer.
    SeqBuffer b = Aligned({"AUGGCA"}, 0);
    const SeqBuffer before = b;
    std::string report;
    EXPECT_TRUE_ERROR(ExtractCodonPos(1, b, report));
    EXPECT_TRUE_ERROR(ExtractCodonPos12(b, report));
    b.iReadingFrame = 1;
    EXPECT_TRUE_ERROR(ExtractCodonPos(4, b, report));
    // Undoes the test's own change of frame, so that the whole buffer can be compared with the
    // copy taken at the start.
    b.iReadingFrame = 0;
    EXPECT_EQ(b, before);

    SeqBuffer empty;
    empty.bAligned = true;
    empty.iReadingFrame = 1;
    // An aligned buffer without sequences is no error; its length simply stays 0.
    ExtractCodonPos(2, empty, report);
    EXPECT_EQ(empty.lSeqLen, 0);
}

TEST(NucFreqByCodonPos, CountsAtTheThreePositions) {
    std::string report;
    NucFreqByCodonPos({"AUGNNN", "GGGCCC"}, {"s1", "seq2"}, 2, true, report);
    // The name column is as wide as the longest name, "seq2", plus one blank.
    const std::string margin(5, ' ');
    EXPECT_EQ(report,
              margin + "           CodPos1                  CodPos2                  CodPos3\r\n" + margin +
                  " ------------------------ ------------------------ ------------------------\r\n" + margin +
                  "      A     C     G     U      A     C     G     U      A     C     G     U\r\n"
                  "s1         1     0     0     0      0     0     0     1      0     0     1     0\r\n"
                  "seq2       0     1     1     0      0     1     1     0      0     1     1     0\r\n");
}

TEST(NucFreqByCodonPos, IncompleteCodonsAtBothEnds) {
    // Own frame 2 (stops counted in frames 1 and 3): site 0 is position 3, the
    // last two sites are positions 1 and 2.
    std::string report;
    NucFreqByCodonPos({"UAAGCCGAUAGU"}, {"x"}, 1, false, report);
    const std::string row = report.substr(report.rfind("x "));
    // The sequence reads U, AAG, CCG, AUA, GU. Position 1 holds A, C, A and G; position 2 holds A,
    // C, U and U; position 3 holds the leading U, then G, G and A. That is four bases for each
    // position, and all 12 sites are used.
    EXPECT_EQ(row, "x       2     1     1     0      1     1     0     2      1     0     2     1\r\n");
}

TEST(NucFreqByCodonPos, AlignedStopsWarnAndNamesAreNotCut) {
    const std::string longName(80, 'n');
    std::string report;
    // The first sequence opens with the stop UAA in frame 1 and the second has none, so only the
    // first is listed, under its zero-based index.
    NucFreqByCodonPos({"UAAAUAACUAGCCCC", "AUGAAAGGGCCCUUU"}, {longName, "b"}, 2, true, report);
    // The warning ends at the first blank line; the 4 added takes in both CRLF pairs. The
    // 80-letter name must appear whole.
    EXPECT_EQ(report.substr(0, report.find("\r\n\r\n") + 4),
              "Warning!!! Sequences with embedded stop codons:\r\n0 " + longName + "\r\n\r\n");

    // Unaligned data never warn.
    NucFreqByCodonPos({"UAAAUAACUAGCCCC", "AUGAAAGGGCCCUUU"}, {longName, "b"}, 2, false, report);
    EXPECT_EQ(report.find("Warning"), std::string::npos);
}

}  // namespace
}  // namespace korvi::sequence
