// Counting substitutions along pairs, their class tables, the fit reports
// and the invariant-site estimate on small hand-made alignments.

#include "phylo/saturation/SubstDistr.h"

#include <gtest/gtest.h>

#include "foundation/LineBreak.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/StandardCodeTest.h"

namespace korvi::phylo {
namespace {

using Sites = std::vector<std::int32_t>;

// The Sum row of a goodness-of-fit table over this many windows.
std::string SumRow(int windows) {
    const std::string n = std::to_string(windows);
    return "Sum " + std::string(14 - n.size(), ' ') + n;
}

// The pair list and the buffer's type as a command leaves them, put back afterwards.
class SubstCounting : public test::StandardCodeTest {
protected:
    void SetUp() override {
        StandardCodeTest::SetUp();
        savedPairs_ = sequence::sPairLabel();
        savedType_ = sequence::tSeq().sSeqType;
    }
    void TearDown() override {
        sequence::sPairLabel() = savedPairs_;
        sequence::tSeq().sSeqType = savedType_;
        StandardCodeTest::TearDown();
    }

private:
    std::vector<std::string> savedPairs_;
    std::string savedType_;
};

struct CodonCase {
    const char* a;  // codon of sequence 1
    const char* b;  // codon of sequence 2
    const char* syn;     // codon positions whose synonymous list gets the codon ("13": 1 and 3)
    const char* nonsyn;  // likewise for the nonsynonymous lists
};

// Under the Standard code; each case is one codon of a two-sequence alignment.
constexpr CodonCase kCodonCases[] = {
    {"UUU", "UUC", "3", ""},      // Phe-Phe at the third position
    {"UUU", "CUU", "", "1"},      // Phe-Leu at the first
    {"UUA", "UCA", "", "2"},      // Leu-Ser at the second
    {"CUU", "UUA", "13", ""},     // Leu-Leu at the first and third
    {"AAA", "AGG", "", "23"},     // Lys-Arg at the second and third
    {"AAA", "GCC", "", "123"},    // Lys-Ala at all three
    {"CGA", "AGA", "1", ""},      // Arg-Arg at the first
    {"UAA", "UAC", "", ""},       // a stop: skipped
    {"NUU", "UUU", "", ""},       // an N: skipped, though a base differs elsewhere
    {"A-A", "AAA", "", ""},       // a gap
    {"AA?", "AAC", "", ""},       // an unknown base
    {"GGG", "GGG", "", ""},       // no change
};

TEST_F(SubstCounting, CodonChangesFillTheListsOfTheirChangedPositions) {
    std::string a, b;
    for (const CodonCase& c : kCodonCases) {
        a += c.a;
        b += c.b;
    }
    const std::int32_t len = static_cast<std::int32_t>(a.size());
    // The pair counted twice (both orders) lists each codon twice.
    const CodonSubstSites lists = GetCodonSubstSites({a, b}, len, {"1..2", "2..1"});
    for (int k = 0; k < 3; ++k) {
        Sites syn, nonsyn;
        for (int pass = 0; pass < 2; ++pass)
            for (std::int32_t j = 1; j <= static_cast<std::int32_t>(std::size(kCodonCases)); ++j) {
                const char position = static_cast<char>('1' + k);
                if (std::string(kCodonCases[j - 1].syn).find(position) != std::string::npos) syn.push_back(j);
                if (std::string(kCodonCases[j - 1].nonsyn).find(position) != std::string::npos) nonsyn.push_back(j);
            }
        EXPECT_EQ(lists.syn[k], syn) << "synonymous, position " << k + 1;
        EXPECT_EQ(lists.nonsyn[k], nonsyn) << "nonsynonymous, position " << k + 1;
    }
}

TEST_F(SubstCounting, SynonymousChangeAtTheSecondPositionGoesToTheSecondList) {
    // UAG and UUG both code for Leu in the Chlorophycean mitochondrial code.
    std::int16_t id = 1;
    while (sequence::GenCodeShortName(id) != "ChlorophMT") ++id;
    std::string name;
    sequence::GetGenCode(id, sequence::tGenCode(), name);
    const CodonSubstSites lists = GetCodonSubstSites({"GGGUAG", "GGGUUG"}, 6, {"1..2"});
    EXPECT_EQ(lists.syn[1], Sites{2});
    EXPECT_TRUE(lists.syn[2].empty());
    EXPECT_TRUE(lists.nonsyn[1].empty());
}

TEST_F(SubstCounting, NucleotidesCountEveryDifferenceAminoAcidsOnlyStandardResidues) {
    const std::vector<std::string> nuc = {"ACGUN-A", "ACGAAAA", "UCGUNCA"};
    // Site 0 differs on two of the three pairs, so it is listed twice.
    EXPECT_EQ(GetNucSubstSites(nuc, 3, 7, {"1..2", "1..3", "02..03"}),
              (Sites{3, 4, 5, 0, 5, 0, 3, 4, 5}));
    const std::vector<std::string> aa = {"ARNX*-W", "AKDBQ-Y"};
    EXPECT_EQ(GetAASubstSites(aa, 7, {"1..2"}), (Sites{1, 2, 6}));
    EXPECT_EQ(SubstCountsPerSite({3, 4, 5, 0, 5, 0, 3, 4, 5}, 7), (Sites{2, 0, 0, 2, 2, 3, 0}));
}

TEST_F(SubstCounting, TransitionsAndTransversionsPerSiteAlongBranches) {
    const std::vector<std::string> seqs = {"AGCUAN", "GACAUA", "GGCUTA"};
    std::vector<std::int32_t> ns, nv;
    CountSiteTsTvAlongPairs(seqs, 3, 6, {"1..2", "2..3"}, ns, nv);
    EXPECT_EQ(ns, (Sites{1, 2, 0, 0, 0, 0}));  // A-G, G-A, A-G
    EXPECT_EQ(nv, (Sites{0, 0, 0, 2, 1, 0}));  // U-A, A-U; U against T is no change
}

TEST_F(SubstCounting, BadPairLabelsAndShortSequencesAreNamed) {
    const std::vector<std::string> seqs = {"ACGU", "ACGA"};
    for (const char* label : {"1..3", "x..2", "12", "0..1", "1.."}) {
        const CaughtError e = test::Raised([&] { GetNucSubstSites(seqs, 2, 4, {label}); });
        EXPECT_EQ(e.number, errnum::SubscriptOutOfRange) << label;
        EXPECT_TRUE(e.refusal) << label;
        EXPECT_NE(e.description.find(label), std::string::npos) << e.description;
    }
    const CaughtError e = test::Raised([&] { GetCodonSubstSites({"ACGU", "ACG"}, 4, {"1..2"}); });
    EXPECT_EQ(e.number, errnum::SubscriptOutOfRange);
    EXPECT_TRUE(e.refusal);
    EXPECT_NE(e.description.find("shorter than the alignment"), std::string::npos);
}

TEST_F(SubstCounting, ClassTablesReachTheLargestCount) {
    EXPECT_EQ(SubstClassTable({0, 0, 2, 1, 2}, 5), (Sites{2, 1, 2}));
    EXPECT_EQ(SubstClassTable({0, 0, 2, 1, 2, 9}, 5), (Sites{2, 1, 2}));  // only the first five sites
    Sites many(40, 0);
    many[7] = 31;
    many[8] = 30;
    const Sites table = SubstClassTable(many, 40);
    ASSERT_EQ(table.size(), 32u);
    EXPECT_EQ(table[0], 38);
    EXPECT_EQ(table[30], 1);
    EXPECT_EQ(table[31], 1);
    EXPECT_TRUE_ERROR(SubstClassTable({0, -1, 2}, 3), errnum::SubscriptOutOfRange);
    EXPECT_TRUE_ERROR(SubstClassTable({0, 1}, 3), errnum::SubscriptOutOfRange);
}

TEST_F(SubstCounting, InvariantEstimateFromPairsEqualsThatFromPerSiteCounts) {
    // Sequence 1 against 33 others: site 5 differs on all 33 branches, more
    // than a table of classes 0..30 could hold; the rest vary.
    const int n = 34, len = 60;
    std::vector<std::string> seqs(n, std::string(len, 'A'));
    std::vector<std::string> labels;
    for (int k = 1; k < n; ++k) {
        labels.push_back("1.." + std::to_string(k + 1));
        seqs[k][5] = 'G';
        for (int s = 10; s < len; ++s)
            if ((s * 7 + k * 3) % (s % 5 + 2) == 0) seqs[k][s] = "CGU"[(s + k) % 3];
    }
    sequence::sPairLabel() = labels;
    sequence::tSeq().sSeqType = "NonProtein";
    const Sites perSite = SubstCountsPerSite(GetNucSubstSites(seqs, n, len, labels), len);
    EXPECT_EQ(perSite[5], 33);
    for (const auto model :
         {numeric::Poisson0NegBin1KORVIDecide2::Poisson, numeric::Poisson0NegBin1KORVIDecide2::Decide}) {
        double fromPairs = -1, fromCounts = -2;
        std::string pairsReport, countsReport;
        const bool a = GetPinv(seqs, n, len, 1e-5, fromPairs, model, pairsReport);
        const bool b = GetPinv2(1e-5, fromCounts, model, perSite, len, countsReport);
        EXPECT_EQ(a, b);
        EXPECT_EQ(fromPairs, fromCounts);
        EXPECT_EQ(pairsReport, countsReport);
        EXPECT_NE(pairsReport.find("Estimating the proportion of invariant sites by iteration."), std::string::npos);
    }
}

TEST_F(SubstCounting, AminoAcidBufferCountsOnlyStandardResidues) {
    // "B" against "D" would be a difference in nucleotide counting.
    const std::vector<std::string> seqs = {"ARNDAAAA", "ARBBCAAA", "KRNDACAA"};
    sequence::sPairLabel() = {"1..2", "1..3"};
    sequence::tSeq().sSeqType = "AA";
    double viaPairs = -1, viaCounts = -2;
    std::string r1, r2;
    GetPinv(seqs, 3, 8, 1e-5, viaPairs, numeric::Poisson0NegBin1KORVIDecide2::Poisson, r1);
    GetPinv2(1e-5, viaCounts, numeric::Poisson0NegBin1KORVIDecide2::Poisson, {1, 0, 0, 0, 1, 1, 0, 0}, 8, r2);
    EXPECT_EQ(r1, r2);
    EXPECT_EQ(viaPairs, viaCounts);
}

TEST_F(SubstCounting, NoSubstitutionGivesNoEstimate) {
    const std::vector<std::string> seqs = {"ACGU", "ACGU"};
    sequence::sPairLabel() = {"1..2"};
    sequence::tSeq().sSeqType = "NonProtein";
    double pinv = 0.5;
    std::string out;
    EXPECT_FALSE(GetPinv(seqs, 2, 4, 1e-5, pinv, numeric::Poisson0NegBin1KORVIDecide2::Poisson, out));
    EXPECT_EQ(pinv, 0.5);
    EXPECT_EQ(out, "No site has a substitution, so there is no proportion of invariant sites to estimate." + kCrLf);
}

TEST(SubstDistrReport, HeadNamesDistributionDataFileAndDate) {
    EXPECT_EQ(FitReportHeader(true, DistrType::NegBinomial, "/d/x.rst", "Sunday, December 13, 2026"),
              "Fitting negative binomial distribution to observed substitutions \r\n"
              "along the amino acid sequences.\r\nInput file: /d/x.rst\r\n"
              "Date: Sunday, December 13, 2026\r\n\r\n");
    EXPECT_EQ(FitReportHeader(false, DistrType::Binomial, "", "d"),
              "Fitting binomial distribution to observed substitutions \r\nalong the nucleotide sequences.\r\n"
              "Input file: \r\nDate: d\r\n\r\n");
}

class SubstDistrRuns : public SubstCounting {};

TEST_F(SubstDistrRuns, CodonRunFitsEachPositionOnCodonSites) {
    // Ten codons; the nonsynonymous changes sit at codon positions 1 and 3.
    const std::vector<std::string> seqs = {"AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA", "CAAAAUAAAGAAAAAAAAAACAAAAAAAAAAA",
                                           "CAAAAGAAAGAAAAAAAAAAUAAAAAAAAAAA"};
    DistrRunOptions options;
    options.pairLabels = {"1..2", "2..3"};
    options.sSeqFile = "f.fas";
    options.date = "today";
    std::vector<std::string> captions;
    const std::string report =
        CodBased(seqs, 32, true, options, [&](const std::string& c) { captions.push_back(c); });
    EXPECT_EQ(captions, (std::vector<std::string>{"Collecting substitution data......", "Fitting distribution......"}));
    EXPECT_EQ(report.rfind(FitReportHeader(false, DistrType::Poisson, "f.fas", "today") + kCrLf +
                               "For codon position 1:" + kCrLf,
                           0),
              0u);
    const std::size_t p1 = report.find("For codon position 1:\r\n"), p2 = report.find("For codon position 2:\r\n"),
                      p3 = report.find("For codon position 3:\r\n");
    ASSERT_LT(p1, p2);
    ASSERT_LT(p2, p3);
    // Position 2 has no change: said in words instead of a failed fit.
    EXPECT_NE(report.substr(p2, p3 - p2).find("No substitution was found"), std::string::npos);
    // Ten codon sites: the table's rows sum to 10.
    EXPECT_NE(report.substr(p1, p2 - p1).find(SumRow(10)), std::string::npos) << report;
    const std::string all = CodBased(seqs, 32, false, options);
    // Without the line break of its own: the fit's text starts with one.
    EXPECT_NE(all.find("For codon position 3:\r\n====="), std::string::npos) << all;
}

TEST_F(SubstDistrRuns, NucleotideAndAminoAcidRunsReportOnAllSites) {
    const std::vector<std::string> seqs = {"AAAAAAAAAAAAAAAAAAAA", "AAAAGAAAAAAAUAAAAAAA", "AAAAGAAAACAAUAAAAAAA"};
    DistrRunOptions options;
    options.pairLabels = {"1..2", "2..3", "1..3"};
    options.type = DistrType::Binomial;
    const std::string nuc = NucBased(seqs, 3, 20, options);
    EXPECT_NE(nuc.find("along the nucleotide sequences."), std::string::npos);
    EXPECT_NE(nuc.find(SumRow(20)), std::string::npos) << nuc;
    EXPECT_NE(nuc.find("Window size = 1"), std::string::npos);
    options.winSize = 2;
    const std::string aa = AABased(seqs, 20, options);
    EXPECT_NE(aa.find("along the amino acid sequences."), std::string::npos);
    EXPECT_NE(aa.find(SumRow(10)), std::string::npos) << aa;  // ten windows of two sites
    EXPECT_NE(aa.find("Window size = 2"), std::string::npos);
}

}  // namespace
}  // namespace korvi::phylo
