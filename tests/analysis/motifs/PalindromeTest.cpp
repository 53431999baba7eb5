/*
 * Checks the search for palindromes in RNA and the distances between sequences built on it. The
 * search is tested on small worked strings and then against a brute-force count over a random
 * sequence. PalindromeTree is run with its table, with resampling and with input it must refuse,
 * and ProfileDistance is compared with R's dist. The resampling draws on the global random
 * generator, which the test seeds first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "analysis/motifs/Palindrome.h"
#include "foundation/Host.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

using Texts = std::vector<std::string>;

struct PalinBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

TEST(Palindrome, WorkedExamples) {
    EXPECT_EQ(FindPalindromes("GAAUUC", 6, 5, 15), Texts{"GAAUUC"});
    EXPECT_EQ(FindPalindromes("GAATTC", 6, 5, 15), Texts{});  // T never pairs
    // The middle letter of an odd palindrome needs no partner, so N may stand there.
    EXPECT_EQ(FindPalindromes("GAANUUC", 7, 5, 15), (Texts{"AANUU", "GAANUUC"}));
    // A perfect palindrome of 10 (and of 11) without others inside, lengths 5 to 8.
    const std::string ten = "NNNNN" + std::string("CAGAUAUCUG") + "NNNNN";
    EXPECT_EQ(FindPalindromes(ten, 20, 5, 8), (Texts{"GAUAUC", "AGAUAUCU"}));
    const std::string eleven = "NNNNN" + std::string("CAGAAAUUCUG") + "NNNNN";
    // A palindrome grows by one pair, two letters, while it is shorter than the maximum. At 7,
    // below 8, it still grows to 9, so odd lengths can pass the limit by one; the full 11 is not
    // reached.
    EXPECT_EQ(FindPalindromes(eleven, 21, 5, 8), (Texts{"AAAUU", "GAAAUUC", "AGAAAUUCU"}));
    EXPECT_EQ(FindStemLoops("GAAUUC", 6, 2, 8, 15), Texts{"GAAUUC"});
}

TEST(Palindrome, EveryRecordedWindowPairsAndEveryPalindromeIsFoundOnce) {
    std::mt19937 rng(170);
    std::uniform_int_distribution<int> base(0, 3);
    std::string s;
    for (int k = 0; k < 3000; ++k) s += "ACGU"[base(rng)];
    const auto N = static_cast<std::int32_t>(s.size());
    const auto found = FindPalindromes(s, N, 5, 9);
    // Brute force: every window of 5 to 10 letters that pairs, counted by text.
    const auto pairs = [](char a, char b) {
        return (a == 'A' && b == 'U') || (a == 'U' && b == 'A') || (a == 'C' && b == 'G') || (a == 'G' && b == 'C');
    };
    std::map<std::string, int> expected, ours;
    for (int L = 5; L <= 10; ++L)
        for (int st = 0; st + L <= N; ++st) {
            bool ok = true;
            // Half of an odd length rounds down: for L = 5, letters 0 and 4 and letters 1 and 3
            // are compared, and letter 2 is left free.
            for (int j = 0; j < L / 2 && ok; ++j) ok = pairs(s[st + j], s[st + L - 1 - j]);
            // Odd windows grow to 9, even ones to 10 (MaxPalinLen 9 stops even seeds at 10).
            if (ok) ++expected[s.substr(st, L)];
        }
    for (const auto& t : found) ++ours[t];
    // Comparing counts per text catches a missing window, a false one and one recorded twice,
    // whatever the order of the findings.
    EXPECT_EQ(ours, expected);
}

TEST(Palindrome, ProfilesAndDistances) {
    PalinBar bar;
    PalindromeOptions o;
    std::string table = "kept";
    const auto same = PalindromeTree({"GAAUUCAGGCCUGA", "GAAUUCAGGCCUGA"}, 2, o, bar, table);
    EXPECT_EQ(same.cols(), 1u);
    EXPECT_EQ(same(0, 0), 0.0);
    // Without bOut the caller's table is left alone.
    EXPECT_EQ(table, "kept");

    o.bOut = true;
    o.MinStemLen = 2;
    PalindromeTree({"GAAUUC", "CCCCCC"}, 2, o, bar, table);
    EXPECT_EQ(table, "Palindrome          S1    S2\r\nGAAUUC               2     0\r\n");

    // The options carry over from step to step: MinStemLen stays 2 until it is raised to 3 below.
    o.bOut = false;
    o.NumResample = 5;
    o.bBoot = false;
    Random::global().seed(3);
    const auto jack = PalindromeTree({"GAAUUCAGGCCUGAAUAUUCGAUC", "GGAUCCAAAAUUUUCCGCGGAUUA", "GAAUUCUUUUAGCUA"}, 3, o,
                                     bar, table);
    EXPECT_EQ(jack.cols(), 6u);  // the full-data matrix, then the replicates

    // C pairs only with G of the same sequence, so neither sequence has anything to find, and the
    // run is refused.
    EXPECT_TRUE(test::RaisesRunError([&] { PalindromeTree({"CCCC", "GGGG"}, 2, o, bar, table); }, test::ErrorKind::Refusal, 5));
    o.MinStemLen = 3;
    // The pair that gave a table with MinStemLen = 2 is refused with 3.
    EXPECT_TRUE(test::RaisesRunError([&] { PalindromeTree({"GAAUUC", "CCCCCC"}, 2, o, bar, table); }, test::ErrorKind::Refusal, 5));
    // A long run of AU: many findings, no room to run out of.
    std::string au;
    for (int k = 0; k < 10000; ++k) au += "AU";
    o.NumResample = 1;
    EXPECT_EQ(PalindromeTree({au, au.substr(0, 5000)}, 2, o, bar, table).rows(), 1u);
}

TEST(Palindrome, DistancesAgreeWithR) {
    std::mt19937 rng(28);
    std::normal_distribution<double> value(0, 2);
    const int n = 6, m = 17;
    numeric::Matrix P(n, m);
    test::TempFolder folder;
    std::ofstream out(folder / "p.txt");
    // Seventeen significant digits carry a double through text unchanged, so R works on the same
    // values.
    out.precision(17);
    for (int i = 0; i < n; ++i)
        for (int l = 0; l < m; ++l) {
            P(i, l) = value(rng);
            out << P(i, l) << (l + 1 < m ? ' ' : '\n');
        }
    // R reads this file next, so it must be flushed and closed first.
    out.close();
    test::WriteWholeFile(folder / "d.R",
                         "P <- as.matrix(read.table('p.txt')); m <- ncol(P)\n"
                         "a <- as.matrix(dist(P, 'manhattan'))/m; e <- as.matrix(dist(P))/m\n"
                         "for (j in 2:nrow(P)) for (k in 1:(j-1)) cat(sprintf('%.17g %.17g\\n', a[j,k], e[j,k]))\n");
    const std::string dir = folder.path();
    // The script names p.txt without a folder, so the shell has to change into the folder first.
    ASSERT_EQ(std::system(("cd '" + dir + "' && /usr/bin/Rscript d.R > d.out 2> d.log").c_str()), 0);
    // One row per pair, 6 * 5 / 2 = 15, and one column per distance code tried. Rows must follow
    // R's loop: (2,1), (3,1), (3,2) and so on.
    numeric::Matrix D(n * (n - 1) / 2, 3);
    ProfileDistance(P, n, m, 0, D, 0);
    ProfileDistance(P, n, m, 1, D, 1);
    // Code 7 is neither of the two distances; its column is expected to be 0.
    ProfileDistance(P, n, m, 7, D, 2);
    std::ifstream in(dir + "/d.out");
    for (std::size_t p = 0; p < D.rows(); ++p) {
        double abs = 0, sq = 0;
        in >> abs >> sq;
        EXPECT_NEAR(D(p, 0), abs, 1e-12);
        // The Euclidean distance is divided by m = 17 after the square root, as in the R script,
        // not by the root of m.
        EXPECT_NEAR(D(p, 1), sq, 1e-12);
        EXPECT_EQ(D(p, 2), 0.0);
    }
}

}  // namespace
}  // namespace korvi::motifs
