// The 5' UTR analysis: the probe matches in every leader, the report
// sections, the triplet table and the checks of the option entries.

#include <gtest/gtest.h>

#include "foundation/StrUtil.h"
#include "sequence/UTR5.h"
#include "SequenceTestSupport.h"

namespace korvi::sequence {
namespace {

using namespace testing;

// The tests give hits as 0-based offsets into these 13 letters, U being 0 and the last C 12.
const std::string kProbe = "UAAGGAGGUGAUC";  // reverse complement of the default rRNA end

// Builds the report line of one leader. W is the longest name plus one: 3 for L1, 6 for twice. A
// leader without hits ends after its count, so the other columns are added for n > 0 alone. v
// holds the starts in the probe, p those in the leader, and d = leader length - p + v for each
// hit.
std::string LeaderLine(const std::string& name, int W, int n, const std::string& v = "", const std::string& p = "",
                       const std::string& d = "", const std::string& strings = "") {
    std::string line = PadFixed(name, W, true) + PadFixed(std::to_string(n), 9, false);
    if (n > 0) line += PadFixed(v, 26, false) + PadFixed(p, 30, false) + PadFixed(d, 30, false) + " " + strings;
    return line + "\r\n";
}

// The index is the site or distance itself, counted from 0, and entries with a count of 0 get a
// line as well.
std::string CountLines(const std::vector<int>& counts) {
    std::string text;
    for (std::size_t k = 0; k < counts.size(); ++k)
        text += PadFixed(std::to_string(k), 4, true) + PadFixed(std::to_string(counts[k]), 10, false) + "\r\n";
    return text;
}

// The checked access makes a wrong index fail the test instead of writing outside the vector.
std::vector<int> OneAt(std::size_t size, std::size_t at) {
    std::vector<int> counts(size, 0);
    counts.at(at) = 1;
    return counts;
}

// One hit per leader is enough to show every section of the aligned report.
TEST(MatchRRNA3End, AlignedReportSectionBySection) {
    // GAG is at 4 in the probe and at 0 and 2 in GAGAG. The two places overlap, so the first alone
    // counts, at distance 5 - 0 + 4 = 9. Length 4 is tried too, but neither GAGA nor AGAG is in
    // the probe.
    RecordingProgress progress;
    const std::string report =
        MatchRRNA3EndAligned({"GAGAG", "CCCCC"}, {"L1", "L2"}, 2, 5, kProbe, 3, 4, progress);
    std::string expected = "Seq NumMatch               rRNAMatchAt                   mRNAMatchAt                  "
                           "rRNAEndToAUG MatchStr\r\n" +
                           LeaderLine("L1", 3, 1, "4", "0", "9", "GAG") + LeaderLine("L2", 3, 0) +
                           "\r\n\r\nSite constraints on the 3'-end of ssu RNA\r\n\r\nSite Nuc       N\r\n";
    // The sites are numbered from 1 here, so the hit on offsets 4 to 6 shows up as sites 5 to 7.
    // It is the leader's one hit and gives each of them the full 1.0.
    for (int k = 0; k < 13; ++k)
        expected += PadFixed(std::to_string(k + 1), 4, false) + "  " + kProbe[k] +
                    ((k >= 4 && k <= 6) ? "     1.0" : "     0.0") + "\r\n";
    // The tables cover each place a match of the minimum length 3 can start: 13 - 3 + 1 = 11 in
    // the probe and 5 - 3 + 1 = 3 in the leader. Distances run from 0 to 5 + 10 = 15, which makes
    // 16 lines.
    expected += "If a substring in rRNA matches mRNA N times, each get 1/N\r\n"
                "\r\nFrequencies of matched rRNA sites\r\n\r\nSite Frequency\r\n" +
                CountLines(OneAt(11, 4)) +
                "\r\n\r\nFrequencies of matched mRNA sites\r\n\r\nSite Frequency\r\n" + CountLines(OneAt(3, 0)) +
                "\r\n\r\nFrequencies of distance between rRNA 3'-end to AUG\r\n\r\nDist Frequency\r\n" +
                CountLines(OneAt(16, 9)) +
                "\r\n\r\nFrequencies of matched strings\r\nMatched         Count\r\n"
                "GAG                 1\r\n";
    EXPECT_EQ(report, expected);
}

TEST(MatchRRNA3End, LongestMatchesFirstAndRepeatsWithoutOverlap) {
    RecordingProgress progress;
    // AAGGAGGU twice: two hits at length 8, the string listed twice but counted once.
    const std::string report = MatchRRNA3EndAligned({"AAGGAGGUCCAAGGAGGU", "CCCCCCCCCCCCCCCCCC"}, {"twice", "none"},
                                                    2, 18, kProbe, 4, 12, progress);
    // Both hits start at 1 in the probe. In the leader of 18 letters they start at 0 and 10, so
    // the distances are 18 - 0 + 1 = 19 and 18 - 10 + 1 = 9.
    EXPECT_NE(report.find(LeaderLine("twice", 6, 2, "1,1", "0,10", "19,9", "AAGGAGGU,AAGGAGGU")), std::string::npos);
    EXPECT_NE(report.find(LeaderLine("none", 6, 0)), std::string::npos);
    EXPECT_NE(report.find("\r\nAAGGAGGU            1\r\n"), std::string::npos);
    // No shorter string was searched for the leader that had hits at length 8.
    EXPECT_EQ(report.find("\r\nAAGG "), std::string::npos);
}

TEST(MatchRRNA3End, TAndUAreDifferentLetters) {
    RecordingProgress progress;
    // The T does not pair with the U at offset 8 of the probe, so the match ends one letter early,
    // at seven.
    const std::string report = MatchRRNA3EndAligned({"AAGGAGGT"}, {"t"}, 1, 8, kProbe, 4, 12, progress);
    EXPECT_NE(report.find(LeaderLine("t", 2, 1, "1", "0", "9", "AAGGAGG")), std::string::npos);
}

TEST(MatchRRNA3End, EachHitSharesItsSites) {
    RecordingProgress progress;
    // UAAG (probe 0..3) and GAUC (probe 9..12) in one leader: N = 2, each site gets 1/2.
    const std::string report = MatchRRNA3EndAligned({"UAAGCGAUC"}, {"two"}, 1, 9, kProbe, 4, 4, progress);
    // The leader has 9 letters: UAAG gives 9 - 0 + 0 = 9 and GAUC gives 9 - 5 + 9 = 13.
    EXPECT_NE(report.find(LeaderLine("two", 4, 2, "0,9", "0,5", "9,13", "UAAG,GAUC")), std::string::npos);
    // Sites 1 and 13 are each covered by one of the two hits and get 0.5. Site 5 lies between them
    // and gets nothing.
    EXPECT_NE(report.find("   1  U     0.5\r\n"), std::string::npos);
    EXPECT_NE(report.find("   5  G     0.0\r\n"), std::string::npos);
    EXPECT_NE(report.find("  13  C     0.5\r\n"), std::string::npos);
}

// More hits than the 15 slots the report was once built for: nothing is lost or cut.
TEST(MatchRRNA3End, ManyHitsAreKeptWhole) {
    RecordingProgress progress;
    std::string leader;
    // GAUCC repeated 20 times gives 100 letters with GAUC at 0, 5, 10 and so on up to 95.
    for (int k = 0; k < 20; ++k) leader += "GAUCC";
    const std::string report = MatchRRNA3EndAligned({leader}, {"many"}, 1, 100, kProbe, 4, 4, progress);
    std::string starts;
    for (int k = 0; k < 20; ++k) starts += (k ? "," : "") + std::to_string(5 * k);
    EXPECT_NE(report.find("       20"), std::string::npos);
    // The joined starts take 57 characters, more than the 30 of their column. They must still
    // appear whole, with a space on either side to part them from their neighbours.
    EXPECT_NE(report.find(" " + starts + " "), std::string::npos);
}

// Lengths the dialog never passes: nothing is searched below length 1.
TEST(MatchRRNA3End, LengthsBelowOneFindNothingThere) {
    RecordingProgress progress;
    std::string report;
    // Each letter of the leader pairs with each equal letter of the probe, which holds 3 U, 4 A
    // and 5 G. UAAG therefore gives 3 + 4 + 4 + 5 = 16 hits at length 1.
    ASSERT_NO_THROW(report = MatchRRNA3EndAligned({"UAAG"}, {"x"}, 1, 4, kProbe, -2, 1, progress));
    EXPECT_NE(report.find("\r\nx        16 "), std::string::npos);  // every single-letter hit of the probe
}

TEST(MatchRRNA3End, UnalignedLeadersKeepTheirOwnLengths) {
    RecordingProgress progress;
    // The distance uses the leader's own length, so the hit in the second leader gives 7 - 2 + 4 =
    // 9, the same as 5 - 0 + 4 in the first.
    const std::string report =
        MatchRRNA3EndUnaligned({"GAGAG", "CCGAGCC"}, {"a", "b"}, 2, {5, 7}, kProbe, 3, 3, progress);
    EXPECT_NE(report.find(LeaderLine("a", 2, 1, "4", "0", "9", "GAG")), std::string::npos);
    EXPECT_NE(report.find(LeaderLine("b", 2, 1, "4", "2", "9", "GAG")), std::string::npos);
    // The tables of leader sites and of distances belong to the aligned report and must be absent
    // here. The strings are still counted over both leaders.
    EXPECT_EQ(report.find("mRNA sites"), std::string::npos);
    EXPECT_EQ(report.find("distance"), std::string::npos);
    EXPECT_NE(report.find("\r\nGAG                 2\r\n"), std::string::npos);
}

TEST(GetUTRTripletOE, ObservedAndExpectedTriplets) {
    const std::string text = GetUTRTripletOE({"AUGAUGC", "CCCAUGA"}, 2, 7);
    EXPECT_EQ(text.substr(0, text.find("\r\n") + 2),
              "Triplet   Frame1   Frame2   Frame3    Frame1    Frame2    Frame3  Expected\r\n");
    // AUG: 3 of 4 frame-1 triplets; expected (4/14)(3/14)(3/14) from the pooled bases A4 C4 G3 U3.
    EXPECT_NE(text.find("\r\nAUG            3        0        0   0.75000   0.00000   0.00000   0.01312\r\n"),
              std::string::npos);
    // Frame 2 reads UGA UGC in the first sequence and CCA UGA in the second, so UGA is 2 of 4. It
    // has the same three bases as AUG and thus the same expected value.
    EXPECT_NE(text.find("\r\nUGA            0        2        0   0.00000   0.50000   0.00000   0.01312\r\n"),
              std::string::npos);
    // Both the sequence numbers and the places of AUG count from 0, and an AUG is listed whatever
    // its frame.
    EXPECT_NE(text.find("\r\n\r\nID      AUGat\r\n0      0 3\r\n1      3\r\n"), std::string::npos);
    // The line ends are those of the heading, the 64 triplets, two blank lines, the heading of the
    // AUG list and one line for each sequence.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 64 + 2 + 1 + 2);
}

TEST(GetUTRTripletOE, NothingToDivideByIsShownAsNA) {
    // Two letters hold no triplet in any frame, so the observed shares have no divisor. The
    // expected share still exists: A is half of the bases, and 0.5^3 = 0.125.
    const std::string text = GetUTRTripletOE({"AC"}, 1, 2);
    EXPECT_NE(text.find("\r\nAAA            0        0        0        NA        NA        NA   0.12500\r\n"),
              std::string::npos);
}

TEST(Analyze5UTR, AlignedAndUnalignedBuffers) {
    RecordingProgress progress;
    SeqBuffer buffer;
    buffer.sSeq = {"AUGAUGC", "CCCAUGA"};
    buffer.sSeqName = {"x", "y"};
    buffer.lNumSeq = 2;
    buffer.lSeqLen = 7;
    buffer.bAligned = true;
    buffer.sSeqType = "NonProtein";
    UTRParam param;
    param.bTripletOE = true;
    const SeqBuffer before = buffer;

    // The parameters keep their defaults apart from the triplet switch. The comparison below thus
    // also pins the default probe and the match lengths 4 to 12.
    const std::string aligned = Analyze5UTR(buffer, param, progress);
    const std::string match = MatchRRNA3EndAligned(buffer.sSeq, buffer.sSeqName, 2, 7, kProbe, 4, 12, progress);
    EXPECT_EQ(aligned, match + "\r\n\r\n" + GetUTRTripletOE(buffer.sSeq, 2, 7));

    // The triplet switch stays on, yet the unaligned report must leave the table out. The two
    // added letters make the lengths really differ.
    buffer.bAligned = false;
    buffer.sSeq[1] += "GG";
    const std::string unaligned = Analyze5UTR(buffer, param, progress);
    EXPECT_EQ(unaligned.find("Triplet"), std::string::npos);
    EXPECT_EQ(buffer.sSeq[0], before.sSeq[0]);
}

TEST(Check5UTRParam, EntriesInTheDialogsOrder) {
    using Field = UTRParamProblem::Field;
    // An empty field stands for entries that are accepted. Otherwise it names the box at fault,
    // which is checked along with the message.
    struct Case {
        const char *minText, *maxText, *rRNA;
        std::optional<Field> field;
        const char* message;
    };
    // The limits are tried from both sides. A maximum of 13 equals the length of the rRNA and
    // passes, while 14 is too long for it. The 20-letter rRNA lets 15 get past that check, so the
    // fixed limit of 14 answers instead. The spaces around GAUCA do not count, which leaves 5
    // letters, too few.
    const Case cases[] = {
        {"4", "12", "GAUCACCUCCUUA", std::nullopt, ""},
        {"2", "12", "GAUCACCUCCUUA", Field::MinMatch, "The minimum match length should be 3 or longer"},
        {"abc", "12", "GAUCACCUCCUUA", Field::MinMatch,
         "The box \"Min. match length\" holds \"abc\", which is not a whole number."},
        {"1.5abc", "12", "GAUCACCUCCUUA", Field::MinMatch,
         "The box \"Min. match length\" holds \"1.5abc\", which is not a whole number."},
        {"4", "12", " GAUCA ", Field::RRNA,
         "The 3'-end of the ssu rRNA should be at least 6 nt for the result to make any sense."},
        {"4", "13", "GAUCACCUCCUUA", std::nullopt, ""},
        {"4", "14", "GAUCACCUCCUUA", Field::MaxMatch,
         "The maximum match length should not be longer than the length of the 3'-end of rRNA"},
        {"4", "15", "GAUCACCUCCUUAGAUCACC", Field::MaxMatch,
         "The maximum match length should be no more than 14 because empirical results from diverse array of "
         "species suggests that the observed match length does not exceed 10."},
        {"6", "5", "GAUCACCUCCUUA", Field::MaxMatch,
         "The maximum match length should not be shorter than the minimum match length."},
        {"4", "x", "GAUCACCUCCUUA", Field::MaxMatch, "The box \"Max. match length\" holds \"x\", which is not a whole number."},
        {"4", "12", "GAUCNCCUCCUUA", Field::RRNA,
         "The 3'-end of the ssu rRNA should hold only the bases A, C, G and U."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.minText) + " " + c.maxText + " " + c.rRNA);
        UTRParam param;
        // A value no accepted entry could give, so that a refused entry that was stored all the
        // same would show.
        param.lMinMatchL = -1;
        const auto problem = Check5UTRParam(c.minText, c.maxText, c.rRNA, param);
        ASSERT_EQ(problem.has_value(), c.field.has_value());
        if (problem) {
            EXPECT_EQ(problem->field, *c.field);
            EXPECT_EQ(problem->message, c.message);
            EXPECT_EQ(param.lMinMatchL, -1);  // nothing taken over
        }
    }
    UTRParam param;
    // Spaces around the entries are dropped, and lower-case bases are accepted and stored as
    // typed.
    ASSERT_FALSE(Check5UTRParam(" 5 ", "10", "  gaucaccuccuua  ", param));
    EXPECT_EQ(param.lMinMatchL, 5);
    EXPECT_EQ(param.lMaxMatchL, 10);
    EXPECT_EQ(param.sRRNA, "gaucaccuccuua");
}

}  // namespace
}  // namespace korvi::sequence
