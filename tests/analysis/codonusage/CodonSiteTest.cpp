// Composition by codon site, di-codon pairs, the two codon-site tables and GC
// content by stop codon: worked examples, the codons these counts leave out
// and the statistics that have no value.

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/mGPR.h"
#include "foundation/Host.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/StandardCodeTest.h"

namespace korvi::analysis::codonusage {
namespace {

// The index is 16 * first + 4 * second + third base, with A, C, G, U as 0 to 3: AUG = 0 + 12 + 2 =
// 14, GCU = 32 + 4 + 3 = 39. The results serve as array subscripts and column positions, so the
// text must be three of these letters.
int Codon(const char* text) { return sequence::CodonIndex(text[0], text[1], text[2]); }
// Same order as the pair counts: AU = 4 * 0 + 3 = 3, GC = 4 * 2 + 1 = 9.
int Dinuc(const char* text) { return 4 * sequence::BaseCode(text[0]) + sequence::BaseCode(text[1]); }

// The outputs of one counting call. In `pairs`, set 0 holds sites (1,2), set 1 sites (2,3) and set
// 2 the third base of a codon with the first base of the next.
struct SiteCounts {
    CodonSiteCodonCounts codons{};
    CodonSiteBaseCounts s1{}, s2{}, s3{};
    CodonSitePairCounts pairs{};
};

SiteCounts Count(const std::string& seq) {
    SiteCounts c;
    c.pairs[0][0] = 99;  // every output starts from 0
    CountCodonSiteFreq(seq, static_cast<long>(seq.size()), c.codons, c.s1, c.s2, c.s3, c.pairs);
    return c;
}

// The search covers the whole report, so a part that spans "\r\n" also fixes which lines follow
// each other.
bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CodonSiteFreq, CountsCodonsSitesAndSitePairs) {
    const SiteCounts c = Count("AUGGCCA");  // the trailing A is no codon
    EXPECT_EQ(c.codons[Codon("AUG")], 1);
    EXPECT_EQ(c.codons[Codon("GCC")], 1);
    // The order is A, C, G, U: the first bases are A of AUG and G of GCC.
    EXPECT_EQ(c.s1, (CodonSiteBaseCounts{1, 0, 1, 0}));
    EXPECT_EQ(c.s2, (CodonSiteBaseCounts{0, 1, 0, 1}));
    EXPECT_EQ(c.s3, (CodonSiteBaseCounts{0, 1, 1, 0}));
    EXPECT_EQ(c.pairs[0][Dinuc("AU")] + c.pairs[0][Dinuc("GC")], 2);
    EXPECT_EQ(c.pairs[1][Dinuc("UG")] + c.pairs[1][Dinuc("CC")], 2);
    // The G that ends AUG meets the G that starts GCC. The C that ends GCC gives no pair with the
    // trailing A, because that A belongs to no whole codon.
    EXPECT_EQ(c.pairs[2][Dinuc("GG")], 1);
    long all31 = 0;
    for (auto k : c.pairs[2]) all31 += k;
    EXPECT_EQ(all31, 1);
}

TEST(CodonSiteFreq, CodonsWithOtherLettersAreLeftOut) {
    // AUG, then ANC (not counted; its A still pairs with G across the codons),
    // then GCU (no (3,1) pair after a codon that was not counted), then TAA.
    const SiteCounts c = Count("AUGANCGCUTAA");
    EXPECT_EQ(c.codons[Codon("AUG")] + c.codons[Codon("GCU")], 2);
    long codons = 0;
    for (auto k : c.codons) codons += k;
    EXPECT_EQ(codons, 2);
    // The A of ANC is missing here although it takes part in a pair across codons: site counts
    // come from counted codons alone.
    EXPECT_EQ(c.s1, (CodonSiteBaseCounts{1, 0, 1, 0}));
    EXPECT_EQ(c.pairs[2][Dinuc("GA")], 1);
    long all31 = 0;
    for (auto k : c.pairs[2]) all31 += k;
    EXPECT_EQ(all31, 1);  // GCU -> T: T is no base; ANC -> G: ANC not counted
    EXPECT_EQ(Count("augGCC").codons[Codon("GCC")], 1);
    // An empty sequence has no codon and leaves all counts at 0.
    EXPECT_EQ(Count("").codons, CodonSiteCodonCounts{});
}

TEST(CodonSiteFreq, ReportOfOneSequenceAndPooled) {
    // The report lists codons by amino acid while this array is in codon order. The comparisons
    // with `before` make sure that the caller's array comes back unsorted; otherwise the later
    // calls in this test would label codons with the wrong letters.
    std::array<char, 64> letters = sequence::tGenCode().AAByCodon;
    const std::array<char, 64> before = letters;
    std::string out;
    NucFreqByCodonSite({"AUGGCC"}, {"s1"}, 1, letters, out, false);
    EXPECT_EQ(letters, before);
    EXPECT_TRUE(Has(out, "Output for sequence: s1\r\nCodon frequencies:\r\n\r\nAA1  Codon   Number     Prop\r\n"));
    EXPECT_TRUE(Has(out, "  A    GCC        1    0.500\r\n"));
    EXPECT_TRUE(Has(out, "  M    AUG        1    0.500\r\n"));
    EXPECT_TRUE(Has(out, "Sum               2    1.000\r\n"));
    EXPECT_TRUE(Has(out, "   1    Freq.       1       0       1       0         2\r\n"
                         "        Prop.   0.500   0.000   0.500   0.000     1.000\r\n"));
    // GG: m(G) m(G) / M, with m = (1/2, 1/2, 1/2, 1/2) for (1,2), (0, 1, 1/2, 1/2)
    // for (2,3) and (1/2, 1/2, 1, 0) for (3,1), M = 2.
    EXPECT_TRUE(Has(out, "   GG        0      0.1        0      0.1        1      0.5        1\r\n"));
    EXPECT_FALSE(Has(out, "Pooled output:"));
    EXPECT_TRUE(Has(out, "fewer by n if you have n sequences.\r\n"));
    // A stop sorts first, the rest by letter.
    EXPECT_TRUE(Has(out, "===\r\n  *    U"));

    // Cleared so that the check for a missing "Pooled output:" sees the text of this call alone.
    out.clear();
    // The last argument selects the listing per sequence. With a single sequence no pooled part
    // follows, since it would repeat the same numbers.
    NucFreqByCodonSite({"AUGGCC"}, {"s1"}, 1, letters, out, true);
    EXPECT_TRUE(Has(out, "Output from sequence: s1\r\n"));
    EXPECT_FALSE(Has(out, "Pooled output:"));

    // Counted codons, not length / 3, make the proportions: ANN is left out.
    out.clear();
    // "AUGANN" has 6 / 3 = 2 codons by length but one that is counted, so AUG has the proportion 1
    // / 1 = 1.000 and not 0.500.
    NucFreqByCodonSite({"AUGANN", "GCC"}, {"a", "b"}, 2, letters, out, true);
    EXPECT_TRUE(Has(out, "Output from sequence: a\r\n"));
    EXPECT_TRUE(Has(out, "Output from sequence: b\r\n"));
    EXPECT_TRUE(Has(out, "Pooled output:\r\n"));
    EXPECT_TRUE(Has(out, "  M    AUG        1    1.000\r\n"));
    EXPECT_EQ(letters, before);

    // A table over no codon shows zeros, not a division by zero.
    out.clear();
    NucFreqByCodonSite({"NNN"}, {"n"}, 1, letters, out, false);
    EXPECT_TRUE(Has(out, "Sum               0    0.000\r\n"));
    EXPECT_TRUE(Has(out, "   AA        0      0.0"));
}

TEST(DiCodons, PairsOfNeighbouringCleanCodons) {
    // A pair needs two whole neighbouring codons in A, C, G, U. Sequence 1 gives AUG-GCU and
    // GCU-UAA, sequence 3 gives AUG-GCU and drops its last A. Sequence 2 has one whole codon, and
    // N, T and small letters spoil the other three.
    const numeric::Matrix F =
        CountDiCodons({"AUGGCUUAA", "AUGGC", "AUGGCUA", "AUGNCUUAA", "ATGGCU", "augGCU"}, 6, silentHost().progress());
    EXPECT_EQ(F(Codon("AUG"), Codon("GCU")), 2);  // sequences 1 and 3
    EXPECT_EQ(F(Codon("GCU"), Codon("UAA")), 1);  // NCU of sequence 4 breaks both its pairs
    double all = 0;
    for (std::size_t i = 0; i < 64; ++i)
        for (std::size_t j = 0; j < 64; ++j) all += F(i, j);
    // The total shows that no further cell was filled.
    EXPECT_EQ(all, 3);
}

TEST(DiCodons, ColumnOrderMatricesAndTests) {
    std::string out;
    // With both switches off the report is a list of all 64 * 64 pairs, without the matrices and
    // the tests.
    DiCodonFreq({"AUGGCUUAA", "GCUGCUAUG"}, 2, false, false, out, silentHost().progress());
    EXPECT_EQ(out.substr(0, 32 + 4 * 32), "CodPair          N        ExpN\r\n"
                                          "AAA-AAA          0         0.0\r\n"
                                          "AAA-AAC          0         0.0\r\n"
                                          "AAA-AAG          0         0.0\r\n"
                                          "AAA-AAU          0         0.0\r\n");
    // Rows: AUG 1, GCU 3; columns: GCU 2, UAA 1, AUG 1; N = 4.
    EXPECT_TRUE(Has(out, "AUG-GCU          1         0.5\r\n"));
    // Expected counts are row total times column total over N: 3 * 2 / 4 = 1.5 here and 1 * 2 / 4
    // = 0.5 for AUG-GCU.
    EXPECT_TRUE(Has(out, "GCU-GCU          1         1.5\r\n"));
    EXPECT_TRUE(Has(out, "UUU-UUU          0         0.0\r\n\r\n\r\n"));
    // One title line and 4096 rows of 32 characters, then two empty lines of two characters:
    // 131108 in all.
    EXPECT_EQ(out.size(), 32 + 4096 * 32 + 4u);

    // `out` is not cleared first: the function replaces the text, as the check of the first 34
    // characters requires.
    DiCodonFreq({"AUGGCUUAA", "GCUGCUAUG"}, 2, true, true, out, silentHost().progress());
    EXPECT_EQ(out.substr(0, 34), "1. Observed di-codon frequencies\r\n");
    EXPECT_TRUE(Has(out, "\r\n           AAA       AAC"));
    EXPECT_TRUE(Has(out, "\r\nUUU           0.0"));
    EXPECT_TRUE(Has(out, "Significance test:\r\nStatistic                      Value     DF      Prob.\r\n" +
                             std::string(54, '-') + "\r\nChi-square"));
    EXPECT_TRUE(Has(out, "   3969"));
    // The degrees of freedom are taken from the full 64 by 64 table, 63 * 63 = 3969, although
    // nearly all rows are empty here. A table of 63 codons would give 62 * 62 = 3844.
    EXPECT_FALSE(Has(out, "3844"));
    EXPECT_TRUE(Has(out, "\r\nConting. coef. C"));

    // One whole codon has no neighbour and N spoils both codons of the other sequence, so the
    // table is empty and the test has nothing to divide by.
    DiCodonFreq({"AUGAA", "NNNNNN"}, 2, false, true, out, silentHost().progress());
    EXPECT_TRUE(Has(out, "no di-codon pair"));
}

using CodonSiteTables = test::StandardCodeTest;

TEST_F(CodonSiteTables, TwoSegmentsFollowTheHelpForNAndMinusOne) {
    // Codons: AUG GCU GCC UAA; a short one and one with N in codon 3.
    const std::vector<std::string> seqs{"AUGGCUGCCUAA", "AUGGC", "AUGGCUNCCUGA"};
    std::string out;
    // Each segment is a first site and a number of codons: 1, 1 is site 1 alone. A number of -1
    // runs to the second last codon and 0 to the last.
    CodFreq2Seg(seqs, 3, 1, 1, 3, -1, false, out);  // the window's defaults
    EXPECT_EQ(out.substr(0, 150), "Codon frequency for two segments:\r\nSegment 1: Codon sites 1 to 1\r\n"
                                  "Segment 2: Codon sites 3 to the second last codon\r\n" +
                                      std::string(31, '=') + "\r\n");
    // Three sequences start with AUG but the count is 2: "AUGGC" ends before site 3, where segment
    // 2 begins, and enters neither segment.
    EXPECT_TRUE(Has(out, "Met AUG           2           0\r\n"));
    EXPECT_TRUE(Has(out, "Ala GCC           0           1\r\n"));  // NCC not counted
    EXPECT_TRUE(Has(out, "end UAA           0           0\r\n"));
    // 117 characters of title lines, then 4 lines and 64 codon rows of 33 characters each, so
    // codons with count 0 are listed too.
    EXPECT_EQ(out.size(), 117 + 4 * 33 + 64 * 33u);

    CodFreq2Seg(seqs, 3, 1, 1, 3, 0, true, out);
    EXPECT_TRUE(Has(out, "Segment 2: Codon sites 3 to the last codon\r\n"));
    EXPECT_TRUE(Has(out, "end UAA           0           1\r\n"));
    EXPECT_TRUE(Has(out, "end UGA           0           1\r\n"));

    CodFreq2Seg(seqs, 3, 2, 1, 2, 2, false, out);
    // Start 2 and number 2 give the sites 2 to 3; the two segments overlap at site 2, so GCU is
    // counted in both.
    EXPECT_TRUE(Has(out, "Segment 2: Codon sites 2 to 3\r\n"));
    EXPECT_TRUE(Has(out, "Ala GCU           2           2\r\n"));
    EXPECT_TRUE(Has(out, "Ala GCC           0           1\r\n"));
}

TEST_F(CodonSiteTables, SitePairsWithTheSameSiteLieOnTheDiagonal) {
    const std::vector<std::string> seqs{"AUGGCU", "AUGGCC", "AUG", "ANGGCU"};
    std::string out;
    // With the same site on both axes a codon can meet itself alone. GCU counts 2, from the first
    // and the last sequence: the unclean first codon ANG does not matter for site 2. "AUG" has no
    // site 2 and adds nothing.
    CodAssociation2Site(seqs, 4, 2, 2, out);
    EXPECT_EQ(out.substr(0, 51), "Codon association between sites 2 and 2.\r\n\r\n    AA ");
    EXPECT_TRUE(Has(out, "\r\n    AA      Lys     Asn"));
    EXPECT_TRUE(Has(out, "\r\n    Cod     AAA     AAC"));
    const std::size_t gcu = out.find("\r\nAla GCU") + 2;
    // A row is 7 characters of label, 64 columns of 8 and a total of 10: 7 + 512 + 10 = 529. The
    // columns are in index order, so the GCU column starts at 7 + 8 * 39 = 319.
    const std::string row = out.substr(gcu, 529);
    EXPECT_EQ(row.substr(7 + 8 * Codon("GCU"), 8), "       2");
    EXPECT_EQ(row.substr(7 + 512), "         2");

    CodAssociation2Site(seqs, 4, 1, 2, out);
    const std::size_t aug = out.find("\r\nMet AUG") + 2;
    EXPECT_EQ(out.substr(aug + 7 + 512, 10), "         2");  // ANG is not counted
}

class GCByStop : public test::StandardCodeTest {
protected:
    // Builds a buffer with the names g1, g2, ... and returns the report under the code that the
    // shared table holds at that moment.
    static std::string Run(std::vector<std::string> seqs, long minLen = 1) {
        sequence::SeqBuffer b;
        // The names are made before the sequences are moved into the buffer, because `seqs` may be
        // empty afterwards.
        for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("g" + std::to_string(i + 1));
        b.sSeq = std::move(seqs);
        b.lNumSeq = static_cast<std::int32_t>(b.sSeq.size());
        std::string out;
        GCByStopCodon(b, out, minLen, silentHost().progress());
        return out;
    }
};

TEST_F(GCByStop, GeneRowsGroupsAndAnalysisOfVariance) {
    // Six genes are used, two per stop codon. "AUGGCCUA" has an incomplete codon. "AUGGCC" has no
    // stop, and neither small letters nor TAA count as one. That makes 6 + 1 + 3 = 10.
    const std::string out = Run({"AUGGCCGGCUAA", "AUGGCCUAG", "AUGAAAUGA", "AUGCCCUAA", "AUGUUUGCCUAG", "AUGCGAUGA",
                                 "AUGGCC", "AUGGCCUA", "auggccuaa", "AUGGCCTAA"});
    EXPECT_EQ(out.substr(0, 21 + 81 + 81),
              "Part I: Raw output.\r\nGene Name             lSeqLen        A        C        G        T      %GC  End\r\n" +
                  std::string(79, '=') + "\r\n");
    // The GC share is a fraction despite the column title: (3 + 4) / 12 = 0.58333. U is counted
    // under T.
    EXPECT_TRUE(Has(out, "g1                         12        3        3        4        2  0.58333  UAA\r\n"));
    EXPECT_FALSE(Has(out, "\r\ng9 "));
    EXPECT_TRUE(Has(out, "Total number of sequences: 10\r\n"
                         "Number of sequences containing incomplete codon: 1\r\n"
                         "Number of sequences not ending with a stop codon: 3\r\n"
                         "Number of sequences used in the operation: 6\r\n"));
    EXPECT_TRUE(Has(out, "Part II: Descriptive statistics.\r\n"
                         "Stop Codon      N    Mean %GC     STD %GC    Skewness    Kurtosis\r\nUAA             2"));
    EXPECT_TRUE(Has(out, "\r\nUAG             2"));
    EXPECT_TRUE(Has(out, "\r\nUGA             2"));
    EXPECT_TRUE(Has(out, "Part III: ANOVA Output.\r\nAnalysis of variance: GC by stop codon\r\n"));
    // Three groups give 3 - 1 = 2 degrees of freedom for the model, and six genes leave 6 - 3 = 3
    // for the error.
    EXPECT_TRUE(Has(out, "\r\n Model    2"));
    EXPECT_TRUE(Has(out, "\r\n Error    3"));
    EXPECT_TRUE(Has(out, "\r\n Total    5"));
    // The report ends with this line: 11 characters of label, 5 of value and the line end make 18.
    EXPECT_EQ(out.substr(out.size() - 18, 11), "R-Square = ");

    // The minimum length is exclusive: a gene of exactly that length is left out and counted nowhere.
    const std::string longer = Run({"AUGGCCGGCUAA", "AUGUAA"}, 6);
    EXPECT_TRUE(Has(longer, "Number of sequences used in the operation: 1\r\n"));
    EXPECT_TRUE(Has(longer, "Number of sequences not ending with a stop codon: 0\r\n"));
}

TEST_F(GCByStop, StatisticsWithoutValueSaySo) {
    // The second sequence contains UAG but has 7 letters, so it counts as incomplete and does not
    // end with a stop.
    EXPECT_EQ(Run({"AUGGCC", "AUGUAGC"}), "There is no sequence ending with a stop codon.\r\n");

    // One used gene: no variance, groups without genes, no analysis of variance.
    const std::string one = Run({"AUGGCCGGCUAA"});
    EXPECT_TRUE(Has(one, "\r\nVar" + std::string(33, ' ') + "n/a      n/a      n/a      n/a      n/a\r\n"));
    EXPECT_TRUE(Has(one, "\r\nUAA             1       0.583       0.000\r\n"));
    EXPECT_TRUE(Has(one, "\r\nUAG             0         n/a         n/a\r\n"));
    EXPECT_TRUE(Has(one, "Part III: ANOVA Output.\r\nNo used sequence ends with UAG"));
    EXPECT_FALSE(Has(one, "R-Square"));

    // Three genes in a group: no skewness or kurtosis; one gene per group: no error term.
    const std::string three =
        Run({"AUGUAA", "AUGGCCUAA", "AUGGCUAAGUAA", "AUGUAG", "AUGCCCUAG", "AUGUGA", "AUGGGGUGA"});
    // GC 1/6, 4/9 and 4/12: mean 0.315, SD 0.140.
    EXPECT_TRUE(Has(three, "\r\nUAA             3       0.315       0.140        NULL        NULL\r\n"));
    // Seven genes in three groups: 7 - 3 = 4.
    EXPECT_TRUE(Has(three, "\r\n Error    4"));
    EXPECT_TRUE(Has(Run({"AUGUAA", "AUGCCCUAG", "AUGGGGUGA"}), "no degree of freedom"));

    // Under the vertebrate mitochondrial code four groups in index order.
    std::string name;
    // Changing the shared table changes the groups of the report. Here AGA and AGG are stops and
    // UGA is not.
    sequence::GetGenCode(2, sequence::tGenCode(), name);
    const std::string mito = Run({"AUGAGA", "AUGCCCAGA", "AUGAGG", "AUGCCCAGG", "AUGUAA",
                                  "AUGGGGUAA", "AUGUAG", "AUGCCCUAG"});
    const std::size_t aga = mito.find("\r\nAGA "), agg = mito.find("\r\nAGG "), uaa = mito.find("\r\nUAA "),
                      uag = mito.find("\r\nUAG ");
    // npos is the largest value, so the chain of comparisons together with the last check proves
    // that all four rows were found.
    EXPECT_TRUE(aga < agg && agg < uaa && uaa < uag && uag != std::string::npos);
    EXPECT_TRUE(Has(mito, "\r\n Model    3"));

    // A code with a single stop codon has no second group.
    sequence::GetGenCode(6, sequence::tGenCode(), name);
    std::int32_t n = 0;
    std::vector<std::string> stops;
    sequence::GetStopCodonStrings(n, stops);
    // The next line builds its genes from stops[0], so the test depends on this code having one
    // stop.
    ASSERT_EQ(n, 1);
    EXPECT_TRUE(Has(Run({"AUG" + stops[0], "AUGC" + stops[0]}), "single stop codon"));
}

}  // namespace
}  // namespace korvi::analysis::codonusage
