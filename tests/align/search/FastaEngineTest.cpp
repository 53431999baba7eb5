// The k-tuple engine: the worked pair of the search window at K = 1 and 2,
// its report layout, the table line, word indices, skipped targets, letters
// outside the alphabet, the refusals; and the count of every diagonal on
// random pairs against a direct count and EMBOSS wordmatch's matches.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "align/search/FASTA2Seq.h"
#include "foundation/DOSOutput.h"
#include "foundation/HostRequests.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

// With 0-based positions the query holds A at 0, 6, 9, 12, 13 and 15. The expected tables below
// are worked out by hand from these two strings, so changing a letter invalidates the literal
// rows, sizes and E values.
const std::string kQuery = "ACCGCGATGACGAATA", kTarget = "GAATACGACTGACGATGGA";

// Splits at each CR LF and drops the terminator. Blank lines are kept as empty strings, which the
// index-based checks below depend on. Text after the last CR LF is not returned but fails the
// expectation, and empty text gives no lines and passes.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    EXPECT_EQ(start, text.size()) << "the text ends with CR LF";
    return lines;
}

// The scripted host records the messages the engine shows and supplies queued answers to them. It
// is declared before the object that takes it by reference, because members are built in
// declaration order and destroyed in reverse.
class FastaEngine : public ::testing::Test {
protected:
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

// A shift is target position minus query position. At shift 2 the letters agree at query positions
// 0 and 7 to 12; at shift -5 they agree at 5, 6, 9 to 12 and 14. Both diagonals therefore count 7
// and are listed in ascending order of shift.
TEST_F(FastaEngine, WorkedPairAtWordLengthOne) {
    const std::string q = EncodeForWordSearch(kQuery, true), t = EncodeForWordSearch(kTarget, true);
    std::string out;
    std::int32_t n = -1;
    std::vector<std::int32_t> shifts, counts;
    ASSERT_TRUE(FastaSearch(q, t, 16, 19, true, 1, 0.01, out, n, shifts, counts));
    EXPECT_EQ(n, 2);
    EXPECT_EQ(shifts, (std::vector<std::int32_t>{-5, 2}));
    EXPECT_EQ(counts, (std::vector<std::int32_t>{7, 7}));
    // The value is (16 - 7) x (19 - 7) / 4^7 = 108 / 16384. It is below the critical 0.01, which
    // is why both diagonals qualify.
    EXPECT_DOUBLE_EQ(FastaEValue(7, 16, 19), 0.006591796875);
    EXPECT_TRUE(ui.messages.empty());

    EXPECT_EQ(out.size(), 2162u);
    const auto lines = Lines(out);
    ASSERT_EQ(lines.size(), 64u);
    EXPECT_EQ(lines[0], "Part I. Hash table of query (the 1st column is 0, 1, 2, 3 for A, C, G, U)");
    // Each row is the word's index followed by the 0-based query positions where it occurs, in
    // left-justified cells of 10 characters. Trailing blanks count, so they must stay in the
    // literals.
    EXPECT_EQ(lines[1], "0         0         6         9         12        13        15        ");
    // C occurs at 1, 2, 4 and 10, and G at 3, 5, 8 and 11. Four positions plus the index make five
    // cells, hence 50 characters.
    EXPECT_EQ(lines[2].size(), 50u);
    EXPECT_EQ(lines[3].size(), 50u);
    EXPECT_EQ(lines[4], "3         7         14        ");
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(lines[6], "");
    EXPECT_EQ(lines[7], "Part II. Target seq. table");
    // Part II has one row per target position, listing the shift to each query occurrence of the
    // word there. Target position 0 is G, and the query's G at 3, 5, 8 and 11 gives 0 - 3 = -3,
    // then -5, -8 and -11.
    EXPECT_EQ(lines[8], "0         -3        -5        -8        -11       ");
    EXPECT_EQ(lines[9], "1         1         -5        -8        -11       -12       -14       ");
    EXPECT_EQ(lines[28], "");
    EXPECT_EQ(lines[29], "Part III. Frequency table");
    EXPECT_EQ(lines[30], "-15       0         ");
    // Part III has a row for every possible shift, from -15 (last query letter on first target
    // letter) to 18 (first query letter on last target letter). That is 16 + 19 - 1 = 34 rows of
    // two cells, including shifts with count 0.
    for (std::size_t k = 30; k < 64; ++k) EXPECT_EQ(lines[k].size(), 20u);
    // The table starts at shift -15, so shift s is found at row s + 15 and -5 is row 10.
    EXPECT_EQ(lines[30 + 10], "-5        7         ");
    EXPECT_EQ(lines[63], "18        1         ");
}

TEST_F(FastaEngine, NoQualifyingDiagonalTellsTheBestE) {
    const std::string q = EncodeForWordSearch(kQuery, true), t = EncodeForWordSearch(kTarget, true);
    // Each of the two failing searches below shows one message, so two answers are queued in
    // advance.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    std::string out = "as it was";
    std::int32_t n = -1;
    std::vector<std::int32_t> shifts, counts;
    EXPECT_FALSE(FastaSearch(q, t, 16, 19, true, 2, 0.01, out, n, shifts, counts));
    // A search without a qualifying diagonal leaves the caller's report text as it was but still
    // sets the diagonal count to 0.
    EXPECT_EQ(out, "as it was");
    EXPECT_EQ(n, 0);
    ASSERT_EQ(ui.messages.size(), 1u);
    // At K = 2 the best diagonal is shift 2, whose run TGACGA of six letters gives five words. The
    // isolated A match at query position 0 gives none. E is then (16 - 5) x (19 - 5) / 4^5 = 154 /
    // 1024 = 0.1504.
    EXPECT_EQ(ui.messages[0].text,
              "No match meets the critical E value ( = 0.0100). The best E (for the best match) is 0.1504");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);
    // No shared word: the best E is LQ x LT.
    EXPECT_FALSE(FastaSearch(EncodeForWordSearch("AAAAAAAAAAAAAAAA", true), EncodeForWordSearch("CCCCCCCCCCCCCCCCCCC", true),
                             16, 19, true, 1, 0.01, out, n, shifts, counts));
    // With no matched word the formula becomes 16 x 19 / 4^0 = 304.
    EXPECT_NE(ui.messages.back().text.find("is 304.0000"), std::string::npos);
}

// Two diagonals tie at 7 here, shifts -5 and 2, and the one-to-many search reports a single line
// per target. The expected shift 2 fixes the tie rule: the higher shift wins.
TEST_F(FastaEngine, TableLineAndTies) {
    const std::string q = EncodeForWordSearch(kQuery, true);
    const std::vector<std::string> targets{EncodeForWordSearch(kTarget, true)};
    std::string out;
    ASSERT_TRUE(FASta1toN(q, targets, "Seq1", {"Seq2"}, 16, {19}, 1, true, 1, 0.01, out, 0, 0, false));
    // Seq1 and 6 blanks, Seq2 and 7 blanks, 12 blanks and 7, 9 blanks and 2.
    EXPECT_EQ(out, "Seq1      Seq2       " + std::string(12, ' ') + "7" + std::string(9, ' ') + "2\r\n");
    std::vector<std::int32_t> best, shift;
    // This form passes no names and receives the best count and its shift through the two vectors,
    // one entry per target.
    ASSERT_TRUE(FASta1toN(q, targets, "", {}, 16, {19}, 1, true, 1, 10, out, 0, 0, true, &best, &shift));
    EXPECT_EQ(best, std::vector<std::int32_t>{7});
    EXPECT_EQ(shift, std::vector<std::int32_t>{2});
    // The critical value itself: FastaSearch leaves the diagonal out,
    // FASta1toN writes the line.
    const double E = FastaEValue(7, 16, 19);
    // Using the exact E of the best diagonal as the critical value shows how the two searches
    // differ at equality, so the value must come from the same function and not from a rounded
    // literal.
    ASSERT_TRUE(FASta1toN(q, targets, "Seq1", {"Seq2"}, 16, {19}, 1, true, 1, E, out, 0, 0, false));
    EXPECT_FALSE(out.empty());
    std::int32_t n = 0;
    std::vector<std::int32_t> s, c;
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(FastaSearch(q, targets[0], 16, 19, true, 1, E, out, n, s, c));
}

// The query starts at position 2 of the first target, so all eight letters lie on shift 2. At K =
// 3 the same diagonal holds 8 - 3 + 1 = 6 words, since the count is of words and not of letters.
TEST_F(FastaEngine, WholeQueryInsideTargetAndSkippedTargets) {
    const std::string q = EncodeForWordSearch("ACGUUGCA", true);
    const std::vector<std::string> targets{EncodeForWordSearch("GGACGUUGCA", true), EncodeForWordSearch("ACG", true),
                                           EncodeForWordSearch("CCCC", true)};
    std::string out;
    std::vector<std::int32_t> best, shift;
    FASta1toN(q, targets, "", {}, 8, {10, 3, 4}, 3, true, 1, 10, out, 0, 0, true, &best, &shift);
    EXPECT_EQ(best[0], 8);
    EXPECT_EQ(shift[0], 2);
    // K = 3 skips a target of exactly three letters.
    FASta1toN(q, targets, "", {}, 8, {10, 3, 4}, 3, true, 3, 10, out, 0, 0, true, &best, &shift);
    EXPECT_EQ(best, (std::vector<std::int32_t>{6, 0, 0}));
    // With CriticalE 0 only targets whose best E is 0 are written.
    FASta1toN(q, targets, "q", {"in", "short", "none"}, 8, {10, 3, 4}, 3, true, 1, 0, out, 0, 0, false);
    // "ACG" holds three matched letters, so (LT - M) is 0 as well.
    EXPECT_EQ(out.substr(0, 12), "q         in");
    // The first target matches all 8 query letters, making (LQ - M) zero. CCCC matches at most one
    // letter on a diagonal, so its E is (8 - 1) x (4 - 1) / 4, above 0, and it gets no line.
    EXPECT_EQ(Lines(out).size(), 2u);
}

TEST_F(FastaEngine, LettersOutsideTheAlphabetMatchNothing) {
    // Coded as they used to be (as A), the Ns would match the As.
    const std::string q = EncodeForWordSearch("NNNNAAAA", true), t = EncodeForWordSearch("aaaannnn-", true);
    std::vector<std::int32_t> best, shift;
    std::string out;
    FASta1toN(q, {t}, "", {}, 8, {9}, 1, true, 2, 10, out, 0, 0, true, &best, &shift);
    // The four As form three overlapping words of length 2. They start at 4 in the query and at 0
    // in the target, hence shift -4; the lower-case target letters match the upper-case query.
    EXPECT_EQ(best[0], 3);
    EXPECT_EQ(shift[0], -4);
    // Amino acids: B, Z and X lie outside the 20 letters.
    const std::string aq = EncodeForWordSearch("MKBZXMK", false);
    EXPECT_EQ(static_cast<std::uint8_t>(aq[2]), kNotInAlphabet);
    FASta1toN(aq, {EncodeForWordSearch("XXMKXX", false)}, "", {}, 7, {6}, 1, false, 2, 10, out, 0, 0, true, &best,
              &shift);
    // MK occurs at 0 and 5 in the query and at 2 in the target, so shifts 2 and -3 both count one
    // word. The higher is reported.
    EXPECT_EQ(best[0], 1);
    EXPECT_EQ(shift[0], 2);
}

TEST_F(FastaEngine, HeadingsAndWordIndices) {
    std::string out;
    std::int32_t n = 0;
    std::vector<std::int32_t> s, c;
    // GAU at K = 3 is word 35; the query's only word.
    ASSERT_TRUE(FastaSearch(EncodeForWordSearch("GAU", true), EncodeForWordSearch("GAU", true), 3, 3, true, 3, 10, out,
                            n, s, c));
    auto lines = Lines(out);
    EXPECT_EQ(lines[0], "Part I. Hash table of query (the 1st column is 0, 1, 2, ..., for 3mers.)");
    // A word's index reads its letter codes as digits, first letter highest. With A, C, G, U as 0
    // to 3, GAU is 2 x 16 + 0 x 4 + 3 = 35. The added 1 skips the heading line, and the blank line
    // follows the 64 rows.
    EXPECT_EQ(lines[1 + 35], "35        0         ");
    EXPECT_EQ(lines[1 + 64], "");
    ASSERT_TRUE(FastaSearch(EncodeForWordSearch("MK", false), EncodeForWordSearch("MK", false), 2, 2, false, 2, 10, out,
                            n, s, c));
    lines = Lines(out);
    EXPECT_EQ(lines[0],
              "Part I. Hash table of query (the 1st column is 0, 1, ..., 399 for doublets of ARNDCQEGHILKMFPSTWYV)");
    // In the heading's letter order M is 12 and K is 11, so MK has index 12 x 20 + 11 = 251 out of
    // 20 x 20 = 400 rows.
    EXPECT_EQ(lines[1 + 251], "251       0         ");
    EXPECT_EQ(lines[1 + 400], "");
    // Two sequences of 100 letters: 10 matched words qualify at 0.01, 9 do not.
    EXPECT_LT(FastaEValue(10, 100, 100), 0.01);
    EXPECT_GT(FastaEValue(9, 100, 100), 0.01);
}

TEST_F(FastaEngine, Refusals) {
    std::string out;
    std::int32_t n = 0;
    std::vector<std::int32_t> s, c;
    const std::string q = EncodeForWordSearch("ACGU", true);
    // The word count must fit a 32-bit index: 4^15 and 20^7 do, while 4^16 and 20^8 do not, so K =
    // 16 for nucleotides and K = 8 for amino acids overflow.
    EXPECT_REFUSAL(FastaSearch(q, q, 4, 4, true, 0, 1, out, n, s, c), errnum::InvalidCall);
    EXPECT_REFUSAL(FastaSearch(q, q, 4, 4, true, 16, 1, out, n, s, c), errnum::Overflow);
    EXPECT_REFUSAL(FastaSearch(q, q, 4, 4, false, 8, 1, out, n, s, c), errnum::Overflow);
    // A word longer than the query, an empty target, and an empty target list are refused as
    // subscript errors.
    EXPECT_REFUSAL(FastaSearch(q, q, 4, 4, true, 5, 1, out, n, s, c), errnum::SubscriptOutOfRange);
    EXPECT_REFUSAL(FastaSearch(q, "", 4, 0, true, 1, 1, out, n, s, c), errnum::SubscriptOutOfRange);
    EXPECT_REFUSAL(FASta1toN(q, {}, "", {}, 4, {}, 0, true, 1, 1, out, 0, 0, true), errnum::SubscriptOutOfRange);
    EXPECT_REFUSAL(FASta1toN(q, {""}, "", {}, 4, {0}, 1, true, 1, 1, out, 0, 0, true), errnum::SubscriptOutOfRange);
    // A query of 15 nucleotides at K = 15 is indexed without a table of 4^15 lists.
    const std::string longWord = EncodeForWordSearch("ACGUACGUACGUACG", true);
    std::vector<std::int32_t> best, shift;
    // Fifteen letters hold a single word of length 15, so no diagonal can count more than 1,
    // although the target contains the word twice.
    FASta1toN(longWord, {longWord + longWord}, "", {}, 15, {30}, 1, true, 15, 1, out, 0, 0, true, &best, &shift);
    EXPECT_EQ(best[0], 1);
}

// ---- EMBOSS wordmatch ------------------------------------------------------

std::string RandomSeq(std::mt19937& rng, const std::string& letters, int minLen, int maxLen) {
    std::uniform_int_distribution<int> len(minLen, maxLen), letter(0, static_cast<int>(letters.size()) - 1);
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s) c = letters[static_cast<std::size_t>(letter(rng))];
    return s;
}

// Words per diagonal and target from wordmatch's maximal matches: each of
// length r gives r - K + 1 words on its diagonal.
std::vector<std::map<int, int>> WordmatchCounts(const test::TempFolder& dir, int K, std::size_t nTargets) {
    DOSOutput dos;
    std::string err, out;
    EXPECT_TRUE(dos.ExecuteCommand({{"wordmatch", "-asequence", dir / "q.fa", "-bsequence", dir / "t.fa", "-wordsize",
                                     std::to_string(K), "-outfile", dir / "matches.txt", "-nodumpfeat", "-auto"},
                                    dir.path()},
                                   err, true, out))
        << err;
    // The matches go to a file of their own: wordmatch's warnings may cut into its printed lines.
    out = test::ReadWholeFile(dir / "matches.txt");
    std::vector<std::map<int, int>> counts(nTargets);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream f(line);
        int len = 0;
        std::string qName, qStrand, qRange, tName, tStrand, tRange;
        // Lines that do not hold all seven fields, or whose first name is not q, are skipped, so
        // headings and other text do no harm.
        if (!(f >> len >> qName >> qStrand >> qRange >> tName >> tStrand >> tRange) || qName != "q") continue;
        // std::stoi stops at the first character that is not a digit, so it takes the start of a
        // range. Dropping the leading t from the target name leaves its index, which ties this
        // parser to the names the test writes.
        const int qs = std::stoi(qRange), ts = std::stoi(tRange), t = std::stoi(tName.substr(1));
        // Both starts count from the same base, so their difference is the engine's shift. Several
        // matches can lie on one diagonal and are added up: lengths 5 and 3 at K = 2 give 4 + 2 =
        // 6 words.
        counts[static_cast<std::size_t>(t)][ts - qs] += len - K + 1;
    }
    return counts;
}

TEST(FastaEngineOracle, DiagonalCountsHoldEveryWordmatchMatch) {
    // The fixed seed repeats the same cases on every run, so a failure can be reproduced.
    std::mt19937 rng(4711);
    test::TempFolder dir;
    int compared = 0, wordmatchWords = 0;
    for (const bool nuc : {true, false}) {
        const std::string letters = nuc ? "ACGT" : kAAWordAlphabet;
        for (int query = 0; query < 20; ++query) {
            const std::string q = RandomSeq(rng, letters, 20, nuc ? 120 : 300);
            std::vector<std::string> targets;
            // The temporary stream is destroyed at the end of the statement, which closes the file
            // before wordmatch reads it. The target file below gets its own block for the same
            // reason.
            std::ofstream(dir / "q.fa") << ">q\n" << q << "\n";
            {
                std::ofstream tf(dir / "t.fa");
                for (int t = 0; t < 10; ++t) {
                    targets.push_back(RandomSeq(rng, letters, 20, nuc ? 150 : 300));
                    tf << ">t" << t << "\n" << targets.back() << "\n";
                }
            }
            for (int K = 1; K <= (nuc ? 4 : 2); ++K) {
                // Every pair of equal words, counted directly.
                std::vector<std::map<int, int>> expected(targets.size());
                for (std::size_t t = 0; t < targets.size(); ++t)
                    for (std::size_t i = 0; i + K <= q.size(); ++i)
                        for (std::size_t j = 0; j + K <= targets[t].size(); ++j)
                            if (q.compare(i, K, targets[t], j, K) == 0)
                                ++expected[t][static_cast<int>(j) - static_cast<int>(i)];
                // wordmatch (K >= 2) keeps only matches that overlap no other, so
                // each diagonal holds at least its words.
                const std::vector<std::map<int, int>> listed =
                    K >= 2 ? WordmatchCounts(dir, K, targets.size()) : std::vector<std::map<int, int>>(targets.size());
                const std::string qc = EncodeForWordSearch(q, nuc);
                for (std::size_t t = 0; t < targets.size(); ++t) {
                    const std::string tc = EncodeForWordSearch(targets[t], nuc);
                    std::string out;
                    std::int32_t n = 0;
                    std::vector<std::int32_t> shifts, counts;
                    // A huge critical value lists every diagonal.
                    ASSERT_TRUE(FastaSearch(qc, tc, static_cast<std::int32_t>(q.size()),
                                            static_cast<std::int32_t>(tc.size()), nuc, static_cast<std::int16_t>(K),
                                            1e300, out, n, shifts, counts));
                    // The huge critical value also lets through diagonals with count 0. They are
                    // dropped here because the direct count holds an entry only where a word
                    // matched.
                    std::map<int, int> got;
                    for (std::int32_t k = 0; k < n; ++k)
                        if (counts[static_cast<std::size_t>(k)] > 0) got[shifts[static_cast<std::size_t>(k)]] = counts[static_cast<std::size_t>(k)];
                    EXPECT_EQ(got, expected[t]) << "K " << K << " query " << q << " target " << targets[t];
                    for (const auto& [shift, words] : listed[t]) EXPECT_GE(got[shift], words) << "K " << K << " shift " << shift;
                    // This adds the number of listed diagonals, not of words, so the final lower
                    // bound is on diagonals.
                    wordmatchWords += static_cast<int>(listed[t].size());
                    // FASta1toN's best diagonal: the largest count, the highest shift among ties.
                    std::vector<std::int32_t> best, shift;
                    FASta1toN(qc, {tc}, "", {}, static_cast<std::int32_t>(q.size()),
                              {static_cast<std::int32_t>(tc.size())}, 1, nuc, static_cast<std::int16_t>(K), 1, out, 0,
                              0, true, &best, &shift);
                    // The map is walked in ascending shift, so >= lets a later equal count replace
                    // an earlier one and leaves the highest shift among ties.
                    int maxCount = 0, maxShift = 0;
                    for (const auto& [s, m] : expected[t])
                        if (m >= maxCount) maxCount = m, maxShift = s;
                    if (!(K >= 2 && static_cast<int>(tc.size()) <= K)) {
                        EXPECT_EQ(best[0], maxCount);
                        if (maxCount > 0) {
                            EXPECT_EQ(shift[0], maxShift);
                        }
                    }
                    ++compared;
                }
            }
        }
    }
    // Each alphabet has 20 queries of 10 targets, run at four word lengths for nucleotides and two
    // for amino acids.
    EXPECT_EQ(compared, 200 * 4 + 200 * 2);
    EXPECT_GT(wordmatchWords, 1000);  // wordmatch did run and list matches
}

}  // namespace
}  // namespace korvi::align
