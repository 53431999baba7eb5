// Distances from pairwise alignments: the triplet-gap shifts on their worked
// examples, and the drivers with EMBOSS needle as the affine-gap aligner.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "DistanceTestSupport.h"
#include "distance/mGenDist.h"
#include "distance/mGenDistAligned.h"
#include "distance/mGenDistNuc.h"
#include "foundation/WorkerLease.h"
#include "support/Leases.h"
#include "support/TempFolder.h"

namespace korvi::distance {
namespace {

// In the second case the gap first faces GUU and the residues GUU face CCC, three mismatches;
// moving GU to the left of the gap pairs it with GU and leaves one, U against C. In the third, CU
// moves to the right and meets the CU of the other sequence. In the first and the last two the gap
// already stands right, or at an end, and stays.
TEST(AdjustTripletGaps, WorkedExamples) {
    struct Case {
        const char *seq1, *seq2, *after;
    };
    for (const Case& c : {Case{"AAACCC---GGGUUU", "AAACCCAAAGGGUUU", "AAACCC---GGGUUU"},
                          Case{"AAACAG---GUUAAA", "AAACAGGUUCCCAAA", "AAACAGGU---UAAA"},
                          Case{"AAAGCU---UUUCCC", "AAAGAUGCUUUUCCC", "AAAG---CUUUUCCC"},
                          Case{"---AAACCC", "GGGAAACCC", "---AAACCC"},
                          Case{"AAACCC---", "AAACCCGGG", "AAACCC---"}}) {
        std::string s = c.seq1;
        AdjustTripletGaps(s, c.seq2, static_cast<std::int32_t>(s.size()));
        EXPECT_EQ(s, c.after) << c.seq1;
        // A shift may move gaps but not add or drop them. The second range takes its length from
        // s, so it relies on the shift keeping the length.
        EXPECT_EQ(std::count(s.begin(), s.end(), '-'), std::count(c.seq1, c.seq1 + s.size(), '-'));
    }
}

// The affine aligner of these tests: EMBOSS needle on the decoded pair,
// end gaps scored, its alignment and score coded back.
PairAligner NeedleAligner(const std::string& alphabet, bool protein) {
    // The alphabet is captured by value because the returned aligner outlives the call that made
    // it. Sequences arrive as indexes into that alphabet and are overwritten by their aligned
    // rows, in which gap marks a gap.
    return [alphabet, protein](std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b, std::int32_t& alnLen,
                               std::int32_t& score, std::uint8_t gap, std::int32_t) {
        test::TempFolder folder;
        const auto write = [&](const std::string& name, const std::vector<std::uint8_t>& s) {
            std::string text;
            for (std::uint8_t c : s) text += alphabet[c];
            std::ofstream(folder / (name + ".fa")) << ">" << name << "\n" << text << "\n";
        };
        write("a", a);
        write("b", b);
        std::vector<std::string> args{"/usr/bin/needle", "-asequence", folder / "a.fa", "-bsequence", folder / "b.fa",
                                      "-gapopen", "10", "-gapextend", "0.5", "-endweight", "Y", "-auto"};
        if (protein) args.push_back("-sprotein1");
        // Two runs of the same alignment: the fasta output has the full rows but no score, and the
        // default report has the score in its header.
        auto fasta = args, plain = args;
        fasta.insert(fasta.end(), {"-aformat", "fasta", "-outfile", folder / "aln.fa"});
        plain.insert(plain.end(), {"-outfile", folder / "aln.txt"});
        testing::RunProgram(fasta);
        testing::RunProgram(plain);
        std::istringstream in(test::ReadWholeFile(folder / "aln.fa"));
        std::string line, rows[2];
        // Starts at -1 so that the first header opens row 0. Sequence lines are joined until the
        // next header, since needle wraps long rows.
        int row = -1;
        while (std::getline(in, line))
            if (!line.empty() && line[0] == '>')
                ++row;
            else if (row >= 0 && row < 2)
                rows[row] += line;
        const auto code = [&](const std::string& s) {
            std::vector<std::uint8_t> out;
            // The gap code is the caller's and no index of the alphabet. A letter outside the
            // alphabet would come out as 255, because find returns npos and the cast keeps its low
            // byte.
            for (char c : s) out.push_back(c == '-' ? gap : static_cast<std::uint8_t>(alphabet.find(c)));
            return out;
        };
        a = code(rows[0]);
        b = code(rows[1]);
        alnLen = static_cast<std::int32_t>(a.size());
        const std::string report = test::ReadWholeFile(folder / "aln.txt");
        const auto at = report.find("# Score:");
        // The 8 skips "# Score:" itself and stod skips the blanks after it. Half points from the
        // gap extension of 0.5 are rounded, so 87.5 becomes 88.
        score = static_cast<std::int32_t>(std::lround(std::stod(report.substr(at + 8))));
    };
}

TEST(AlignedDistances, NucleotidesAlignedByNeedleGiveTheTN93OfTheirAlignment) {
    const std::string code = "ACGURYMWSKDHVBN";
    const std::vector<std::string> seqs{"ACGUACGGUACGUUAGCAUGCAUGCCAGU", "ACGACGGUUACGUAGCAUGCUUGCCAGU",
                                        "ACGUACGGUACGAUAGCAUCAUGCCAGUU"};
    const auto d = PhyPANucDistMatrix(seqs, 3, code, 0, false, NeedleAligner(code, false));
    ASSERT_EQ(d.size(), 3u);
    // The first pair as needle aligns it, counted and measured directly.
    std::vector<std::uint8_t> a, b;
    // The later sequence goes in first. Where several alignments score the same, needle's choice
    // can depend on the order, and the comparison below allows only rounding in the last digits.
    for (char c : seqs[1]) a.push_back(static_cast<std::uint8_t>(code.find(c)));
    for (char c : seqs[0]) b.push_back(static_cast<std::uint8_t>(code.find(c)));
    std::int32_t len = 0, score = 0;
    NeedleAligner(code, false)(a, b, len, score, '-', 0);
    std::string A, B;
    for (int k = 0; k < len; ++k) {
        // The gap is tested before the lookup: '-' is 45 as a number, far past the 15 letters of
        // the code, so it can't be mistaken for a residue but must not be used as an index.
        A += a[k] == '-' ? '-' : code[a[k]];
        B += b[k] == '-' ? '-' : code[b[k]];
    }
    const auto direct = TN93DistMatrix({B, A}, 2, len, 0);
    EXPECT_DOUBLE_EQ(d[0], direct[0]);
    for (double x : d) EXPECT_TRUE(x > 0 && x < 1);
}

// The pairs are aligned on the lease's workers, no more at once than it
// allows (the aligner counts them), with the same distances on one thread
// as on many.
TEST(AlignedDistances, PairsAreAlignedWithinTheLeaseWithTheSameDistances) {
    const std::string code = "ACGURYMWSKDHVBN";
    std::mt19937 rng(7);
    const auto seqs = testing::DriftFromRoot(rng, 30, 200, 0.05, 0.3, 0.6, {0.3, 0.2, 0.2, 0.3});
    // The aligner is made once, before any counter exists, so it reaches the current counter
    // through this pointer, which distances sets ahead of each run.
    test::ThreadsInParts* inAligner = nullptr;
    const PairAligner asTheyStand = [&inAligner](std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b,
                                                 std::int32_t& length, std::int32_t& score, std::uint8_t, std::int32_t) {
        inAligner->enter();
        // No gaps are put in and the shorter length is used, so the result depends on the
        // sequences alone and a difference between runs can only come from how the pairs were
        // shared out.
        length = static_cast<std::int32_t>(std::min(a.size(), b.size()));
        score = 0;
        inAligner->leave();
    };
    const auto distances = [&](test::ThreadsInParts& counted) {
        inAligner = &counted;
        return PhyPANucDistMatrix(seqs, 30, code, 0, false, asTheyStand);
    };
    std::vector<double> alone;
    {
        // The single-thread run gives the reference distances. Its block ends the lease before the
        // loop below takes others.
        const test::LeaseOf lease(1);
        test::ThreadsInParts counted;
        alone = distances(counted);
        EXPECT_EQ(counted.most(), 1);
    }
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        test::ThreadsInParts counted;
        // The peak is kept outside this test's objects, so it is cleared here to make the reading
        // below belong to this lease alone.
        ResetThreadsAtWorkPeak();
        // Compared for exact equality: each pair must land in its own place whichever worker
        // finishes first.
        EXPECT_EQ(distances(counted), alone);
        EXPECT_LE(counted.most(), way.most);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

TEST(AlignedDistances, CodonModeShiftsGapTripletsAndKeepsTheCallersSequences) {
    // An aligner that puts one codon gap in the shorter sequence after its
    // second codon, as a codon aligner would.
    const PairAligner codonAligner = [](std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b,
                                        std::int32_t& len, std::int32_t& score, std::uint8_t gap, std::int32_t) {
        // Each element is a whole codon here, so one inserted gap stands for three sites. The 12
        // letters give 4 codons and the 16 give 5 with one letter over; the gap makes
        // AAACAG---GUUAAA, which the triplet shift then turns into AAACAGGU---UAAA.
        auto& shorter = a.size() < b.size() ? a : b;
        if (a.size() != b.size()) shorter.insert(shorter.begin() + 2, gap);
        len = static_cast<std::int32_t>(a.size());
        score = 0;
    };
    const std::vector<std::string> seqs{"AAACAGGUUAAA", "AAACAGGUUCCCAAAG"};
    const auto before = seqs;
    const auto d = PhyPANucDistMatrix(seqs, 2, "ACGURYMWSKDHVBN", 0, true, codonAligner);
    // The second sequence has 16 letters, which is no multiple of three; the call must leave that
    // last G in the caller's copy even though only 15 columns are measured.
    EXPECT_EQ(seqs, before);
    // After the shift AAACAGGU---UAAA against AAACAGGUUCCCAAA: one difference in 12 sites.
    const auto expected = TN93DistMatrix({"AAACAGGUUCCCAAA", "AAACAGGU---UAAA"}, 2, 15, 0);
    EXPECT_DOUBLE_EQ(d[0], expected[0]);
}

TEST(AlignedDistances, AminoAcidsWithTheScoreRegression) {
    const std::string code = "ARNDCQEGHILKMFPSTWYVBZX*";
    const std::vector<std::string> seqs{"MKTAYIAKQRQISFVKSHFSRQ", "MKTAYLAKQRQISFVKSHFSRQ", "MKSAYIAKQRNISFVKAHFSRQ",
                                        "MKTAYIAKQRQISFVKSHF", "MRTGYIAKQRQLSFVKSHWSRE"};
    // The packed result runs by rows below the diagonal, (1,0), (2,0), (2,1), (3,0), so entry 3 is
    // the fourth sequence against the first, of which it is the first 19 residues.
    const auto four = PhyPAAADistMatrix({seqs.begin(), seqs.begin() + 4}, 4, code, 0, NeedleAligner(code, true));
    EXPECT_NEAR(four[0], 1.0 / 22, 1e-12);  // one difference in 22 columns, no adjustment below five sequences
    EXPECT_NEAR(four[3], 0.0, 1e-12);       // a prefix: no column with a residue in both differs
    // Five sequences are enough for the score regression to act, and they give 5 * 4 / 2 = 10
    // pairs.
    const auto five = PhyPAAADistMatrix(seqs, 5, code, 1, NeedleAligner(code, true));
    ASSERT_EQ(five.size(), 10u);
    for (double x : five) EXPECT_TRUE(std::isfinite(x) && x >= 0 && x < 1);
    // Scores without spread (an anchored aligner writes none): no adjustment.
    const PairAligner noScore = [&](std::vector<std::uint8_t>& a, std::vector<std::uint8_t>& b, std::int32_t& len,
                                    std::int32_t& score, std::uint8_t gap, std::int32_t k) {
        // The alignment stays needle's and only the score is wiped, so anchored and plain differ
        // in nothing but the scores. The first pair then falls back to the bare 1/22.
        NeedleAligner(code, true)(a, b, len, score, gap, k);
        score = 0;
    };
    const auto anchored = PhyPAAADistMatrix(seqs, 5, code, 0, noScore);
    const auto plain = PhyPAAADistMatrix(seqs, 5, code, 0, NeedleAligner(code, true));
    EXPECT_NEAR(anchored[0], 1.0 / 22, 1e-12);
    EXPECT_NE(plain[0], anchored[0]);
}

}  // namespace
}  // namespace korvi::distance
