// Site-wise operations: site filters and recodings.

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "sequence/SequenceTestSupport.h"
#include "sequence/SiteWiseOps.h"
#include "support/ScriptedHost.h"

namespace korvi::sequence {
namespace {

using testing::RunErrorNumber;
using Seqs = std::vector<std::string>;

// Both filters work in place on the sequences and the length, so each call here gets its input set
// up anew. The kept sites close up: of ACGU and ACCU the third column alone differs, which leaves
// one site for the first filter and three for the second.
TEST(SiteFilters, PolymorphicAndMonomorphicSites) {
    Seqs seqs = {"ACGU", "ACCU"};
    std::int32_t length = 4;
    KeepPolymorphicSites(seqs, 2, length);
    EXPECT_EQ(seqs, (Seqs{"G", "C"}));
    EXPECT_EQ(length, 1);
    seqs = {"ACGU", "ACCU"};
    length = 4;
    KeepMonomorphicSites(seqs, 2, length);
    EXPECT_EQ(seqs, (Seqs{"ACU", "ACU"}));
    EXPECT_EQ(length, 3);
    seqs = {"AAA", "AA-", "AAN"};  // a gap or an N is a state of its own
    length = 3;
    KeepPolymorphicSites(seqs, 3, length);
    EXPECT_EQ(seqs, (Seqs{"A", "-", "N"}));

    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The answer has to be waiting before the call, because the filter puts up its message while
    // it runs. With a single sequence there is nothing to compare, and the sequence and the length
    // stay as they were.
    ui.answerMessage(MsgResult::OK);
    seqs = {"ACGU"};
    length = 4;
    KeepPolymorphicSites(seqs, 1, length);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "At least two sequences are needed to show any polymorphic sites.");
    EXPECT_EQ(seqs, Seqs{"ACGU"});
    EXPECT_EQ(length, 4);
    // The host keeps adding to the same list of messages, so the second filter's text is at index
    // 1.
    ui.answerMessage(MsgResult::OK);
    KeepMonomorphicSites(seqs, 1, length);
    EXPECT_EQ(ui.messages[1].text, "At least two sequences are needed to show any monomorphic sites.");

    // The length is still 4 while the second row has two letters. The error comes before anything
    // is written back, so both rows keep their text.
    seqs = {"ACGU", "AC"};  // not aligned
    EXPECT_EQ(RunErrorNumber([&] { KeepPolymorphicSites(seqs, 2, length); }), 9);
    EXPECT_EQ(seqs, (Seqs{"ACGU", "AC"}));
}

TEST(SiteFilters, GapsAndUnresolvedSites) {
    Seqs seqs = {"A-C-", "A-G-", "AUG-"};
    std::int32_t length = 4;
    // The fourth column is a gap in each row and goes. The second has a U in the last row, so it
    // survives this call and falls to the next one, which drops a column for a single gap.
    EXPECT_TRUE(DeleteAllGapSites(seqs, length, 3));
    EXPECT_EQ(seqs, (Seqs{"A-C", "A-G", "AUG"}));
    // This call depends on the length of 3 that the call before left behind.
    DeleteGappedSites(seqs, length, 3);
    EXPECT_EQ(seqs, (Seqs{"AC", "AG", "AG"}));
    EXPECT_EQ(length, 2);

    struct Case {
        bool strict;
        Seqs expected;
    };
    // With the flag off, the columns R/C and T/U stay and those with a gap, ? or N go. With it on,
    // R and T count as unresolved too, which leaves the first column alone.
    for (const Case& c : {Case{false, {"ART", "ACU"}}, Case{true, {"A", "A"}}}) {
        Seqs s = {"ART-N", "ACU?G"};
        length = 5;
        DeleteUnresolvedNucSites(s, length, 2, true, c.strict);
        EXPECT_EQ(s, c.expected) << c.strict;
        EXPECT_EQ(length, static_cast<std::int32_t>(c.expected[0].size()));
    }
    for (bool strict : {false, true}) {
        // With the fourth argument false each row is filtered by itself, so the rows may end at
        // different lengths. The length becomes 4, the size of the longer result.
        Seqs s = {"AC-GU", "A?C"};
        length = 5;
        DeleteUnresolvedNucSites(s, length, 2, false, strict);
        EXPECT_EQ(s, (Seqs{"ACGU", "AC"}));
        EXPECT_EQ(length, 4);
    }
    // A filter that removes each column leaves the rows in place as empty strings; the number of
    // sequences does not change.
    seqs = {"--", "--"};
    length = 2;
    DeleteGappedSites(seqs, length, 2);
    EXPECT_EQ(seqs, (Seqs{"", ""}));
    EXPECT_EQ(length, 0);
}

TEST(SiteFilters, SegmentDeletions) {
    Seqs seqs = {"ACGU", "UGCA"};
    std::int32_t length = 4;
    // Positions count from 1 and both ends are included: 1 to 3 of ACGU leaves U.
    DeleteMiddleSites(1, 3, seqs, 2, length);
    EXPECT_EQ(seqs, (Seqs{"U", "A"}));
    EXPECT_EQ(length, 1);
    seqs = {"ACGU", "UGCA"};
    length = 4;
    DeleteMiddleSites(2, 3, seqs, 2, length);
    EXPECT_EQ(seqs, (Seqs{"AU", "UA"}));
    // The first argument is the first site to go, not a number of sites: from site 2 on, AU
    // becomes A, and from site 1 on nothing is left.
    DeleteThreePrimeSites(2, seqs, length, 2);
    EXPECT_EQ(seqs, (Seqs{"A", "U"}));
    DeleteThreePrimeSites(1, seqs, length, 2);
    EXPECT_EQ(seqs, (Seqs{"", ""}));
    EXPECT_EQ(length, 0);

    seqs = {"ACGU"};
    length = 4;
    // A start behind the end, an end past the length and a start of 0 are all refused with the
    // same error, before the sequence or its length is touched.
    EXPECT_EQ(RunErrorNumber([&] { DeleteMiddleSites(3, 2, seqs, 1, length); }), 5);
    EXPECT_EQ(RunErrorNumber([&] { DeleteMiddleSites(2, 5, seqs, 1, length); }), 5);
    EXPECT_EQ(RunErrorNumber([&] { DeleteThreePrimeSites(0, seqs, length, 1); }), 5);
    EXPECT_EQ(seqs, Seqs{"ACGU"});
    EXPECT_EQ(length, 4);
}

TEST(Recodings, DotsTAndUnresolvedCodes) {
    Seqs seqs = {".CGU", "A..U"};
    DotsToFirstSeq(seqs, 2, {4, 4});
    EXPECT_EQ(seqs, (Seqs{".CGU", "ACGU"}));  // a dot of the first sequence stays
    seqs = {"ACGU", "A..U"};
    DotsToFirstSeqStr(seqs, 2, 4);
    EXPECT_EQ(seqs, (Seqs{"ACGU", "ACGU"}));
    // The first dot could be filled with the C of the first sequence, but the second has no letter
    // above it. The row must stay whole, not half filled.
    seqs = {"AC", "A..U"};
    EXPECT_EQ(RunErrorNumber([&] { DotsToFirstSeq(seqs, 2, {2, 4}); }), 9);
    EXPECT_EQ(seqs[1], "A..U");

    seqs = {"A.T.", "TT"};
    DotsToGaps(seqs, 2, {4, 1});
    ReplaceTWithU(seqs, 2, {4, 1});
    EXPECT_EQ(seqs, (Seqs{"A-U-", "UT"}));  // only the first lengths[i] bytes are read

    // A gap does not count as unresolved, whereas ? and N do.
    EXPECT_FALSE(HasUnresolvedNuc({"ACGU-", "AC"}, 2, {5, 2}));
    EXPECT_TRUE(HasUnresolvedNuc({"ACGU-", "A?"}, 2, {5, 2}));
    EXPECT_TRUE(HasUnresolvedNuc({"ACGUN"}, 1, {5}));

    seqs = {"NRTa-*X"};
    Seqs copy = seqs;
    UnresolvedToMissing(seqs, 1, {7});
    EXPECT_EQ(seqs[0], "??\?\?-??");
    // This recoding is narrower: N, * and X change, while R, T and the lower-case a stay.
    NXStarToMissing(copy, 1, {7});
    EXPECT_EQ(copy[0], "?RTa-??");
    EXPECT_EQ(RunErrorNumber([&] { NXStarToMissing(copy, 1, {8}); }), 9);
}

// Sites are read in blocks of 256 for every row at once: at lengths on both
// sides of a block's end, and random lengths over several blocks, the kept
// sites are those a plain look at each column keeps, in order.
TEST(SiteFilters, KeptSitesAreThoseOfAPlainColumnByColumnLookAtLengthsAcrossBlocks) {
    std::mt19937 rng(256);
    std::vector<std::int32_t> lengths{1, 255, 256, 257, 511, 512, 513};
    for (int k = 0; k < 4; ++k) lengths.push_back(1 + static_cast<std::int32_t>(rng() % 1500));
    for (const std::int32_t length : lengths) {
        SCOPED_TRACE(std::to_string(length) + " sites");
        // A letter is its column's own with chance 4/5 + 1/5 * 1/5 = 0.84, so about 0.84^3 = 59%
        // of the columns agree in all three rows.
        Seqs seqs(3);
        // Mostly constant columns, so that both kinds of site are many.
        for (std::size_t i = 0; i < seqs.size(); ++i)
            for (std::int32_t k = 0; k < length; ++k) seqs[i] += rng() % 5 ? "ACGU"[k % 4] : "ACGU-"[rng() % 5];
        // At length 1 one of these two sets stays empty, which also covers a filter that keeps
        // nothing.
        Seqs polymorphic(seqs.size()), monomorphic(seqs.size());
        for (std::int32_t k = 0; k < length; ++k) {
            const bool same = seqs[0][k] == seqs[1][k] && seqs[1][k] == seqs[2][k];
            for (std::size_t i = 0; i < seqs.size(); ++i) (same ? monomorphic : polymorphic)[i] += seqs[i][k];
        }
        Seqs kept = seqs;
        std::int32_t keptLength = length;
        KeepPolymorphicSites(kept, 3, keptLength);
        EXPECT_EQ(kept, polymorphic);
        EXPECT_EQ(keptLength, static_cast<std::int32_t>(polymorphic[0].size()));
        kept = seqs;
        keptLength = length;
        KeepMonomorphicSites(kept, 3, keptLength);
        EXPECT_EQ(kept, monomorphic);
        EXPECT_EQ(keptLength, static_cast<std::int32_t>(monomorphic[0].size()));
    }
}

}  // namespace
}  // namespace korvi::sequence
