#include "align/pairwise/mBlastAnchoredPairwiseAlign.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "align/pairwise/PairwiseTestSupport.h"
#include "foundation/WorkerLease.h"
#include "support/Installed.h"
#include "support/Leases.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

// The byte value of '-' lies far above the letter codes 0 to 3, so a gap can't be taken for a
// residue.
constexpr std::uint8_t kAnchorGap = '-';
// A letter's position is its code: A 0, C 1, G 2, U 3. Test sequences must be written with U,
// since find() has no position for T.
const std::string kACGT = "ACGU";

using testing::PlusFiveMinusFour;
CodedSeq Coded(const std::string& s) { return testing::Coded(s, kACGT); }
std::string Letters(const CodedSeq& s) { return testing::Letters(s, kACGT); }

// Builds a gapless row of twelve fields. Positions count from 1 and ends are inclusive, so Hit(2,
// 0, 10, 41, 31) covers 41 to 50 of the query and 31 to 40 of the subject.
std::string Hit(int q, int s, int len, int qs, int ss) {
    return "S" + std::to_string(q) + ",S" + std::to_string(s) + ",100.000," + std::to_string(len) + ",0,0," +
           std::to_string(qs) + "," + std::to_string(qs + len - 1) + "," + std::to_string(ss) + "," +
           std::to_string(ss + len - 1) + ",1e-30,99.0";
}

// BLAST+'s whole output of a search holding the rows, under one query.
std::string Output(const std::vector<std::string>& rows) {
    // The header's hit count is taken from the rows, so a case that adds a bad row fails for that
    // row and not for a wrong count.
    std::string text = "# BLASTN 2.12.0+\n# Query: S0\n# " + std::to_string(rows.size()) + " hits found\n";
    for (const std::string& row : rows) text += row + "\n";
    return text + "# BLAST processed 1 queries\n";
}

// One core stays free from four upwards, so 3 and 4 both give 3 threads. A count of 0 must still
// give one thread.
TEST(BlastAnchors, ThreadsLeaveOneCoreFreeAboveThree) {
    EXPECT_EQ(BlastThreadCount(1), 1);
    EXPECT_EQ(BlastThreadCount(2), 2);
    EXPECT_EQ(BlastThreadCount(3), 3);
    EXPECT_EQ(BlastThreadCount(4), 3);
    EXPECT_EQ(BlastThreadCount(8), 7);
    EXPECT_EQ(BlastThreadCount(0), 1);
}

TEST(BlastAnchors, EveryHitRowCountsAndOnlyUsableHitsStay) {
    // Eight rows for sequences of 60, 60 and 80 residues, of which three become anchors. The row
    // for pair (2, 1) would cover 75 to 104 of a query of 80. The 1e80 row is a readable number,
    // so its hit is passed over without an error.
    const std::vector<std::string> rows{
        Hit(1, 0, 50, 1, 1),
        Hit(0, 1, 50, 1, 1),                       // the lower index as query: passed over
        Hit(1, 1, 60, 1, 1),                       // a sequence on itself
        Hit(2, 1, 30, 75, 61),                     // runs past the end of sequence 2
        "S2,S0,90.0,20,2,0,11,30,1,25,1e-5,30",    // gapped: lengths disagree
        "S2,S0,100,1e80,0,0,1,1e80,1,1e80,0,99",   // a count no integer holds
        Hit(2, 0, 10, 41, 31), Hit(2, 0, 20, 11, 1)};  // two hits of one pair
    BlastAnchors anchors;
    // The return value counts the rows read, not the anchors kept: 8 here.
    EXPECT_EQ(ParseBlastHits(Output(rows), "hits.csv", {60, 60, 80}, anchors), rows.size());
    ASSERT_EQ(anchors.lNumAnchorPairs, 3);
    const PairAnchors& p10 = anchors.tPairAnchors[0];
    ASSERT_EQ(p10.lNumAnchor, 1);
    // Anchors count from 0 with inclusive ends, so the row's 1 to 50 becomes 0 to 49.
    EXPECT_EQ(p10.lQStart[0], 0);
    EXPECT_EQ(p10.lSEnd[0], 49);
    const PairAnchors& p20 = anchors.tPairAnchors[1];
    ASSERT_EQ(p20.lNumAnchor, 2);  // chained in query order
    // The rows came as 41 and then 11; the chain puts them in query order as 10 and 40.
    EXPECT_EQ(p20.lQStart, (std::vector<std::int32_t>{10, 40}));
    EXPECT_EQ(p20.lSStart, (std::vector<std::int32_t>{0, 30}));
    EXPECT_EQ(anchors.tPairAnchors[2].lNumAnchor, 0);

    // Any number of hits per pair.
    std::vector<std::string> many;
    // Hits of five residues start ten apart, so none overlap and the chain has no reason to drop
    // one. The last covers 9991 to 9995, within the 10000 residues.
    for (int k = 0; k < 1000; ++k) many.push_back(Hit(1, 0, 5, 1 + 10 * k, 1 + 10 * k));
    ParseBlastHits(Output(many), "hits.csv", {10000, 10000}, anchors);
    EXPECT_EQ(anchors.tPairAnchors[0].lNumAnchor, 1000);
    // The same object still holds the 1000 anchors of the parse before, so this also shows that
    // each parse starts afresh.
    EXPECT_EQ(ParseBlastHits(Output({}), "hits.csv", {10, 10}, anchors), 0u);
    EXPECT_EQ(anchors.tPairAnchors[0].lNumAnchor, 0);
}

// No anchor is taken from an output cut short, a row of garbage, a field
// that is no number, or a hit of a sequence the search never had.
TEST(BlastAnchors, AnOutputNotReadWholeIsATrueErrorNamingBlastAndTheFile) {
    // The closing line takes 28 characters with its newline. Cutting 40 therefore also removes the
    // last 12 of the second row, which then ends at "31,40" without a newline.
    const std::string whole = Output({Hit(1, 0, 50, 1, 1), Hit(2, 0, 10, 41, 31)});
    const struct Case {
        std::string output;
        std::string says;
    } cases[] = {
        {whole.substr(0, whole.size() - 40), "last line is cut short"},
        {whole.substr(0, whole.find("# BLAST processed")), "does not end with the count of the queries processed"},
        {Output({Hit(1, 0, 50, 1, 1), "garbage line"}), "line 5 holds 1 fields, not 12"},
        {Output({Hit(1, 0, 50, 1, 1), "S1,S0,100.000,50,0,0,1,50,1,x50,1e-30,99.0"}),
         "\"x50\" where a number must stand"},
        {Output({Hit(9, 0, 5, 1, 1)}), "a hit names \"S9\", none of the sequences searched"},
        {Output({"seq1,S0,100.000,5,0,0,1,5,1,5,1e-30,99.0"}), "a hit names \"seq1\""},
    };
    for (const Case& c : cases) {
        BlastAnchors anchors;
        const CaughtError error = test::Raised([&] { ParseBlastHits(c.output, "/tmp/hits.csv", {60, 60, 80}, anchors); });
        EXPECT_TRUE(test::IsUnreadableOutput(error, "BLAST+", "/tmp/hits.csv", c.says)) << c.output;
    }
}

TEST(BlastAnchors, TheChainDropsOverlapsAndCrossings) {
    PairAnchors p;
    // Takes starts counted from 0 and extends the five vectors and the count together, because one
    // anchor is spread over the same index of each.
    const auto add = [&](int qs, int ss, int len) {
        p.lQStart.push_back(qs), p.lQEnd.push_back(qs + len - 1), p.lSStart.push_back(ss),
            p.lSEnd.push_back(ss + len - 1), p.lAnchorLen.push_back(len), ++p.lNumAnchor;
    };
    // The anchors are added out of query order, so the chain has to sort them as well as drop the
    // conflicting ones.
    add(50, 60, 10);  // kept
    add(0, 0, 20);    // kept, comes first
    // Query 15 to 24 runs into the first anchor's 0 to 19, although subject 25 to 34 is clear of
    // it. A clash in one sequence is enough.
    add(15, 25, 10);  // overlaps the first in the query
    add(70, 40, 10);  // after in the query, before in the subject
    // The anchor at 50 ends at query 59 and subject 69, so starting at 60 and 70 touches it
    // without overlap.
    add(60, 70, 5);   // right after the one at 50: adjacent, kept
    ChainAnchors(p);
    EXPECT_EQ(p.lNumAnchor, 3);
    EXPECT_EQ(p.lQStart, (std::vector<std::int32_t>{0, 50, 60}));
    EXPECT_EQ(p.lSStart, (std::vector<std::int32_t>{0, 60, 70}));
}

TEST(BlastAnchors, APairIsAlignedBetweenItsAnchors) {
    BlastAnchors anchors;
    // Pair (1, 0): identical, one hit over the whole length.
    // Pair (2, 0): a head only in the subject, two adjacent anchors in the
    // query with two subject residues between them, a tail in both.
    ParseBlastHits(Output({Hit(1, 0, 12, 1, 1), Hit(2, 0, 4, 1, 3), Hit(2, 0, 4, 5, 9)}), "hits.csv", {12, 12, 11},
                   anchors);
    const ScoreTable table = PlusFiveMinusFour();
    CodedSeq a = Coded("ACGUACGUAACC"), b = Coded("ACGUACGUAACC");
    std::int32_t len = 0, score = 0;
    // The sequences go in by reference and come back with their gaps; len and score are filled
    // too. The 0 before the gap byte picks pair (1, 0). Twelve matches at 5 give 60.
    AnchoredPairwiseAlign(a, b, 12, 12, 6, 1, table, true, true, len, score, 0, kAnchorGap, anchors);
    EXPECT_EQ(Letters(a), "ACGUACGUAACC");
    EXPECT_EQ(score, 60);

    // ACGU is anchored at query 1 and subject 3, UUGA at query 5 and subject 9. That leaves GG as
    // the head, CC between the anchors, and the tails GCA and AU to be aligned.
    const std::string subject = "GGACGUCCUUGAAU", query = "ACGUUUGAGCA";
    a = Coded(query), b = Coded(subject);
    AnchoredPairwiseAlign(a, b, 11, 14, 6, 1, table, true, true, len, score, 1, kAnchorGap, anchors);
    EXPECT_EQ(Letters(b), "GGACGUCCUUGAA-U");
    EXPECT_EQ(Letters(a), "--ACGU--UUGAGCA");
    std::int32_t opens = 0, extensions = 0, rescored = 0;
    // Scoring the finished rows from scratch shows that the reported score belongs to the
    // alignment handed back.
    ScoreAlignedPair(a, b, len, table, 6, 1, opens, extensions, rescored, kAnchorGap);
    EXPECT_EQ(score, rescored);

    // A pair without anchors is aligned in full.
    CodedSeq x = Coded("ACGUACGU"), y = Coded("ACGACGU");
    BlastAnchors none;
    ParseBlastHits(Output({}), "hits.csv", {8, 7}, none);
    AnchoredPairwiseAlign(x, y, 8, 7, 6, 1, table, true, true, len, score, 0, kAnchorGap, none);
    // Seven matches give 35, and the single gap position costs the opening penalty of 6 with no
    // extension added.
    EXPECT_EQ(score, 35 - 6);
}

// The generator is taken by reference, so each call continues its sequence and the fixed seeds
// make the runs repeatable.
std::string RandomBases(std::size_t n, std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, 3);
    std::string s;
    for (std::size_t k = 0; k < n; ++k) s += kACGT[static_cast<std::size_t>(pick(rng))];
    return s;
}

TEST(BlastAnchors, BlastPlusAnchorsLongPairsWithoutBeatingTheFullAlignment) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::mt19937 rng(43);
    const std::string base = RandomBases(1500, rng);
    std::string near = base, far = base, shifted = base.substr(0, 700) + RandomBases(30, rng) + base.substr(700);
    // Changes ten positions, 0 to 1350 in steps of 150. A becomes C and the other letters become
    // A, so each one really differs.
    for (std::size_t k = 0; k < near.size(); k += 150) near[k] = near[k] == 'A' ? 'C' : 'A';
    std::uniform_real_distribution<double> u(0, 1);
    // About 12 percent of the letters are drawn anew. One draw in four gives the old letter back,
    // so roughly 9 percent end up different.
    for (char& c : far)
        if (u(rng) < 0.12) c = kACGT[static_cast<std::size_t>(u(rng) * 4)];
    const std::vector<std::string> seqs{base, base, near, far, shifted};
    const std::vector<std::string> names{"a b", "gi|1|x", "c", "d", "e"};  // names never reach BLAST+
    BlastAnchors anchors;
    ASSERT_TRUE(BlastAllPairs(0, seqs, names, 5, anchors));
    ASSERT_EQ(anchors.lNumAnchorPairs, 10);
    const ScoreTable table = PlusFiveMinusFour();
    // k advances with the inner loop and so follows the numbering of the pairs; (4, 3) is the
    // tenth, at index 9.
    for (std::size_t i = 1, k = 0; i < seqs.size(); ++i)
        for (std::size_t j = 0; j < i; ++j, ++k) {
            EXPECT_GT(anchors.tPairAnchors[k].lNumAnchor, 0) << i << "," << j;
            // Both aligners write gaps into their arguments, so the full alignment needs its own
            // copies.
            CodedSeq a = Coded(seqs[i]), b = Coded(seqs[j]), fa = a, fb = b;
            std::int32_t len = 0, anchored = 0, full = 0;
            AnchoredPairwiseAlign(a, b, static_cast<std::int32_t>(seqs[i].size()),
                                  static_cast<std::int32_t>(seqs[j].size()), 10, 1, table, true, true, len, anchored,
                                  static_cast<std::int32_t>(k), kAnchorGap, anchors);
            AffineAlignPair(fa, fb, static_cast<std::int32_t>(seqs[i].size()), static_cast<std::int32_t>(seqs[j].size()),
                            10, 1, table, true, true, len, full, kAnchorGap);
            // Anchors restrict the paths an alignment may take, so it can at best equal the full
            // one. The scattered and shifted sequences may lose score and are only held to this
            // bound.
            EXPECT_LE(anchored, full) << i << "," << j;
            if (i <= 2) { EXPECT_EQ(anchored, full) << i << "," << j; }  // identical and near-identical pairs
        }
    EXPECT_TRUE(ui.messages.empty());

    // Amino acids go through blastp.
    const std::vector<std::string> proteins{"MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQFEVV",
                                            "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQAPILSRVGDGTQDNLSGAEKAVQVKVKALPDAQFEVV",
                                            "MKTAYIAKQRQISFVKSHFSRQLEERLGLIEVQ"};
    ASSERT_TRUE(BlastAllPairs(1, proteins, {"p", "q", "r"}, 3, anchors));
    EXPECT_GT(anchors.tPairAnchors[0].lNumAnchor, 0);
}

// BLAST+'s own threads come from the lease of cores (the argument it is
// given), and the anchors are the same on one thread as on many.
TEST(BlastAnchors, BlastPlusTakesItsThreadsFromTheLeaseWithTheSameAnchors) {
    ASSERT_TRUE(test::Installed("blastn", "ncbi-blast+"));
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::mt19937 rng(11);
    const std::string base = RandomBases(900, rng);
    std::string near = base;
    for (std::size_t k = 0; k < near.size(); k += 90) near[k] = near[k] == 'A' ? 'C' : 'A';
    const std::vector<std::string> seqs{base, near, base.substr(200), near.substr(0, 600)};
    const test::TempFolder folder;
    const std::string asked = folder / "asked";
    const test::SpoiledProgram blastn("blastn", "/usr/bin/blastn", "echo \" $@ \" > '" + asked + "'");
    const test::FirstOnPath first(blastn.folder());
    // Flattens the anchors of all pairs into plain vectors in a fixed order, so that == compares
    // every coordinate of two searches.
    const auto search = [&] {
        BlastAnchors anchors;
        EXPECT_TRUE(BlastAllPairs(0, seqs, {"a", "b", "c", "d"}, 4, anchors));
        std::vector<std::vector<std::int32_t>> found;
        for (const PairAnchors& pair : anchors.tPairAnchors)
            for (const auto* field : {&pair.lAnchorLen, &pair.lQStart, &pair.lQEnd, &pair.lSStart, &pair.lSEnd})
                found.push_back(*field);
        return found;
    };
    // Called on the spot, so the lease of one thread ends before the loop takes its own.
    const auto alone = [&] {
        const test::LeaseOf lease(1);
        return search();
    }();
    // Has to be read before the next search replaces the recorded arguments.
    EXPECT_NE(test::ReadWholeFile(asked).find(" -num_threads 1 "), std::string::npos);
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        EXPECT_EQ(search(), alone);
        const std::string arguments = test::ReadWholeFile(asked);
        const std::size_t at = arguments.find(" -num_threads ");
        ASSERT_NE(at, std::string::npos) << arguments;
        // The searched text is 14 characters long, so the number starts there, and stoi stops at
        // the space after it.
        const int threads = std::stoi(arguments.substr(at + 14));
        // Evaluated while the lease is still held, because LeasedThreads() is asked for the
        // current one.
        EXPECT_EQ(threads, BlastThreadCount(static_cast<unsigned>(LeasedThreads())));
        EXPECT_LE(threads, way.most);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(BlastAnchors, ASearchWhoseOutputIsCutOrGarbledGivesNoAnchors) {
    ASSERT_TRUE(test::Installed("blastn", "ncbi-blast+"));
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::mt19937 rng(7);
    const std::string base = RandomBases(600, rng);
    const std::vector<std::string> seqs{base, base, base.substr(100)};
    for (const test::Spoil spoil : test::kEverySpoil) {
        // The spoiling acts on the file named after -out, which is where the search has its hits
        // written.
        const test::SpoiledProgram blastn("blastn", "/usr/bin/blastn", test::SpoilFileAfterOption(spoil, "-out"));
        const test::FirstOnPath first(blastn.folder());
        BlastAnchors anchors;
        const CaughtError error = test::Raised([&] { BlastAllPairs(0, seqs, {"a", "b", "c"}, 3, anchors); });
        // The empty text asks for no particular wording, as each kind of damage may be reported
        // differently.
        EXPECT_TRUE(test::IsUnreadableOutput(error, "BLAST+", "hits.csv", "")) << static_cast<int>(spoil);
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(BlastAnchors, MissingBlastPlusIsNamedAndNothingIsLeft) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    ui.answerMessage(MsgResult::OK);
    test::TempFolder nowhere;
    // The value is copied because setenv may invalidate the pointer from getenv, and a null
    // pointer must not reach std::string.
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", nowhere.path().c_str(), 1);
    BlastAnchors anchors;
    const bool found = BlastAllPairs(0, {"ACGUACGUAC", "ACGUACGUAC"}, {"a", "b"}, 2, anchors);
    // PATH is restored before the first check, so a failing assertion can't leave later tests
    // without their programs.
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(found);
    // Must stop the test on failure, since the next line reads the first message.
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& text = ui.messages[0].text;
    EXPECT_EQ(text.substr(0, 29), "Error in creating BlastDB\r\n\r\n");
    EXPECT_NE(text.find("ncbi-blast+"), std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 18), "\r\n\r\nWill quit now.");
}

}  // namespace
}  // namespace korvi::align
