#include "align/pairwise/AffineFunc.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "align/pairwise/PairwiseTestSupport.h"
#include "support/RunErrorChecks.h"

namespace korvi::align {
namespace {

constexpr std::uint8_t kGap = '-';
const std::string kBases = "ACGT";

ScoreTable MatchMismatch() { return testing::PlusFiveMinusFour(); }
CodedSeq Code(const std::string& s) { return testing::Coded(s, kBases); }
std::string Text(const CodedSeq& s) { return testing::Letters(s, kBases); }

struct Aligned {
    std::string a, b;
    std::int32_t len = -1, score = -1;
};

Aligned Align(const std::string& x, const std::string& y, int open, int extend, bool endGaps = true,
              bool getAln = true) {
    CodedSeq a = Code(x), b = Code(y);
    Aligned r;
    AffineAlignPair(a, b, static_cast<std::int32_t>(x.size()), static_cast<std::int32_t>(y.size()), open, extend,
                    MatchMismatch(), endGaps, getAln, r.len, r.score, kGap);
    r.a = Text(a);
    r.b = Text(b);
    return r;
}

TEST(AffineAlignPair, IdenticalSequencesAlignWithoutGaps) {
    const Aligned r = Align("ACGTTGCA", "ACGTTGCA", 10, 1);
    EXPECT_EQ(r.a, "ACGTTGCA");
    EXPECT_EQ(r.b, "ACGTTGCA");
    EXPECT_EQ(r.len, 8);
    EXPECT_EQ(r.score, 40);
}

TEST(AffineAlignPair, AGapBlockCostsOneOpeningAndItsExtensions) {
    const Aligned r = Align("ACGTAAAGGCCT", "ACGTGGCCT", 6, 1);
    EXPECT_EQ(r.score, 9 * 5 - 6 - 2);
    EXPECT_EQ(r.len, 12);
    EXPECT_EQ(std::count(r.b.begin(), r.b.end(), '-'), 3);
}

TEST(AffineAlignPair, ShortSequencesTakeTheFixedLayouts) {
    // One residue against four: the first column only when it scores strictly
    // better there than at the last; the score pays one block of three gaps.
    Aligned r = Align("A", "ACCT", 6, 1);
    EXPECT_EQ(r.a, "A---");
    EXPECT_EQ(r.score, 5 - 6 - 2);
    r = Align("T", "ACCT", 6, 1);
    EXPECT_EQ(r.a, "---T");
    r = Align("G", "ACCT", 6, 1);  // a tie takes the last column
    EXPECT_EQ(r.a, "---G");
    EXPECT_EQ(r.score, -4 - 6 - 2);
    // Two residues against five scoring alike everywhere: first and last.
    r = Align("GG", "ACACA", 6, 1);
    EXPECT_EQ(r.a, "G---G");
    EXPECT_EQ(r.b, "ACACA");
    EXPECT_EQ(r.score, -8 - 6 - 2);
    // Start and end layouts, and the short sequence second.
    EXPECT_EQ(Align("ACTTT", "AC", 6, 1).b, "AC---");
    EXPECT_EQ(Align("ACTTTGG", "GG", 6, 1).b, "-----GG");
    // Two against one and two against two.
    r = Align("AC", "C", 6, 1);
    EXPECT_EQ(r.b, "-C");
    EXPECT_EQ(r.score, 5 - 6);
    r = Align("AC", "AG", 6, 1);
    EXPECT_EQ(r.len, 2);
    EXPECT_EQ(r.score, 5 - 4);
    // The layout is made even when only the score is asked for.
    EXPECT_EQ(Align("A", "ACCT", 6, 1, true, false).a, "A---");
}

TEST(AffineAlignPair, ScoreOnlyLeavesTheSequencesAlone) {
    const Aligned r = Align("ACGTAAAGGCCT", "ACGTGGCCT", 6, 1, true, false);
    EXPECT_EQ(r.a, "ACGTAAAGGCCT");
    EXPECT_EQ(r.b, "ACGTGGCCT");
    EXPECT_EQ(r.len, -1);
    EXPECT_EQ(r.score, 9 * 5 - 6 - 2);
}

TEST(AffineAlignPair, LeadingEndGapsAreFreeOnlyWhenAsked) {
    // The first sequence equal to the end of the second: a free leading block.
    Aligned r = Align("GGCCT", "ACGTGGCCT", 6, 1, false);
    EXPECT_EQ(r.a, "----GGCCT");
    EXPECT_EQ(r.score, 25);
    // Equal to the beginning: the trailing block pays all the same.
    r = Align("ACGTG", "ACGTGGCCT", 6, 1, false);
    EXPECT_EQ(r.a, "ACGTG----");
    EXPECT_EQ(r.score, 25 - 6 - 3);
    EXPECT_EQ(Align("GGCCT", "ACGTGGCCT", 6, 1, true).score, 25 - 6 - 3);
}

TEST(AffineAlignPair, EmptySequencesGiveTheOtherAgainstGaps) {
    Aligned r = Align("", "ACGT", 6, 1);
    EXPECT_EQ(r.a, "----");
    EXPECT_EQ(r.b, "ACGT");
    EXPECT_EQ(r.score, -6 - 3);
    r = Align("ACGTA", "", 6, 1);
    EXPECT_EQ(r.b, "-----");
    EXPECT_EQ(r.score, -6 - 4);
    r = Align("", "", 6, 1);
    EXPECT_EQ(r.len, 0);
    EXPECT_EQ(r.score, 0);
    r = Align("AC", "", 6, 1);
    EXPECT_EQ(r.b, "--");
}

TEST(AffineAlignPair, BadCodesAndHugeScoresRaise) {
    CodedSeq a{0, 1, 7}, b{0, 1, 2};
    std::int32_t len = 0, score = 0;
    EXPECT_TRUE_ERROR(AffineAlignPair(a, b, 3, 3, 1, 1, MatchMismatch(), true, true, len, score, kGap), 9);
    ScoreTable huge(4);
    for (int k = 0; k < 4; ++k) huge.at(k, k) = 1'000'000'000;
    CodedSeq x(5, 0), y(5, 0);
    EXPECT_TRUE_ERROR(AffineAlignPair(x, y, 5, 5, 1, 1, huge, true, true, len, score, kGap), 6);
}

TEST(AffineAlignPair, GapPenaltiesThatTakeTheScoreBelow32BitsAreRefused) {
    // The boxes take penalties up to the largest 32-bit number: against an
    // empty sequence, on the fixed layouts and on the full table alike.
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    const struct {
        const char *x, *y;
        std::int32_t withoutExtension;  // one opening and the matches
    } pairs[] = {{"", "ACGT", -kMost}, {"A", "ACGT", 5 - kMost}, {"ACGTACGTAA", "ACGT", 20 - kMost}};
    for (const auto& p : pairs) {
        EXPECT_REFUSAL(Align(p.x, p.y, kMost, kMost), errnum::Overflow) << p.x;
        EXPECT_EQ(Align(p.x, p.y, kMost, 0).score, p.withoutExtension) << p.x;
    }
}

TEST(MergeTrailingGaps, TheLoneLastResidueMovesBack) {
    struct Case {
        const char *a, *b, *mergedA, *mergedB;
    };
    for (const Case& c : {Case{"TA-", "T-G", "TA", "TG"}, Case{"TCG-", "T--A", "TCG", "TA-"},
                          Case{"T-G", "TA-", "TG", "TA"}, Case{"-AC-", "--GT", "-AC-", "--GT"},
                          Case{"A-", "-G", "A-", "-G"}}) {
        CodedSeq a = Code(c.a), b = Code(c.b);
        MergeTrailingGaps(a, b, kGap);
        EXPECT_EQ(Text(a), c.mergedA) << c.a << " " << c.b;
        EXPECT_EQ(Text(b), c.mergedB) << c.a << " " << c.b;
    }
}

TEST(ScoreAlignedPair, CountsBlocksAndAddsToTheCounters) {
    const CodedSeq a = Code("AC--GT"), b = Code("ACTTGT");
    std::int32_t opens = 0, extensions = 0, score = 0;
    ScoreAlignedPair(a, b, 6, MatchMismatch(), 6, 1, opens, extensions, score, kGap);
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(extensions, 1);
    EXPECT_EQ(score, 20 - 6 - 1);
    ScoreAlignedPair(a, b, 6, MatchMismatch(), 6, 1, opens, extensions, score, kGap);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(score, 20 - 12 - 2);
    // A block followed at once by a gap in the other sequence: two blocks,
    // and the column that ends the first is not read as a residue pair.
    opens = extensions = 0;
    ScoreAlignedPair(Code("A-GT"), Code("AC-T"), 4, MatchMismatch(), 6, 1, opens, extensions, score, kGap);
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(extensions, 0);
    EXPECT_EQ(score, 10 - 12);
    // Two openings at the largest penalty the boxes take: refused, not raised.
    opens = extensions = 0;
    EXPECT_REFUSAL(ScoreAlignedPair(Code("A-GT"), Code("AC-T"), 4, MatchMismatch(),
                                    std::numeric_limits<std::int32_t>::max(), 1, opens, extensions, score, kGap),
                   errnum::Overflow);
}

}  // namespace
}  // namespace korvi::align
