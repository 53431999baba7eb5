// The sections of the CpG report: relative abundance, the flanking test,
// the target codons and the analysis of all codons, on worked examples.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "analysis/motifs/cpg/CpGSections.h"
#include "analysis/motifs/cpg/mDNAMethy.h"
#include "foundation/Host.h"
#include "sequence/GenCode.h"
#include "support/StandardCodeTest.h"

namespace korvi::motifs {
namespace {

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

using CpGSections = test::StandardCodeTest;

TEST_F(CpGSections, RelativeAbundanceOfOneAndBothStrands) {
    const std::vector<std::string> seqs{"CGCGAAUU", "AAAA"};
    const std::vector<std::string> names{"a_name_longer_than_twenty_five", "noC"};
    const std::string one = GetRelAbundance(seqs, names, 2, false);
    EXPECT_EQ(one.rfind("Relative CpG, TpG and CpA abundance and GC%\r\n\r\n" + std::string(66, '=') +
                            "\r\nSeqName                     RA(CpG)   RA(TpG)   RA(CpA)       GC%\r\n",
                        0),
              0u);
    // L 8, two CG among C 2 and G 2: 8 x 2 / 4.
    EXPECT_TRUE(Has(one, "\r\na_name_longer_than_twenty    4.0000    0.0000    0.0000    0.5000\r\n"));
    EXPECT_TRUE(Has(one, "\r\nnoC                              NA        NA        NA    0.0000\r\n"));
    EXPECT_TRUE(Has(one, "J. Virol. 68:2889-2897.\r\n"));

    const std::string both = GetRelAbundance(seqs, names, 2, true);
    EXPECT_TRUE(Has(both, "SeqName                     RA(CpG)         RA(TpG+CpA)       GC%\r\n"));
    const std::size_t row = both.find("\r\na_name") + 2;
    EXPECT_EQ(both.find("\r\n", row) - row, 25u + 10 + 20 + 10);
}

TEST_F(CpGSections, FlankingCountsFollowTheCpGRule) {
    // "CGCG": the first site has no left flank, the second no right one.
    FlankingTests t = ComputeFlanking({"CGCG"}, 1);
    EXPECT_EQ(t.leftObs, (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(t.rightObs, (std::vector<double>{0, 1, 0, 0}));
    EXPECT_EQ(t.pairObs, std::vector<double>(16, 0.0));
    EXPECT_TRUE(t.pairSkipped);

    t = ComputeFlanking({"ACGCGU", "NCGA"}, 2);
    EXPECT_EQ(t.all, (std::vector<double>{2, 3, 3, 1}));
    EXPECT_EQ(t.leftObs, (std::vector<double>{1, 0, 1, 0}));
    EXPECT_EQ(t.rightObs, (std::vector<double>{1, 1, 0, 1}));
    EXPECT_EQ(t.pairObs[4 * 0 + 1] + t.pairObs[4 * 2 + 3], 2);
    EXPECT_DOUBLE_EQ(t.leftExp[1], 2 * 3.0 / 9);
    EXPECT_FALSE(t.flankSkipped);

    std::string out;
    GetFlanking({"ACGCGU", "NCGA"}, 2, out);
    EXPECT_EQ(out.rfind("Countuency distribution of nucleotides flanking CpG\r\n"
                        "The results are pooled over all 2 sequences.\r\n",
                        0),
              0u);
    const std::size_t exp = out.find("LeftFlankExp");
    EXPECT_EQ(out.find("\r\n", exp) - exp, 96u);
    EXPECT_EQ(out.find("\r\n", out.find("AllSeq")) - out.find("AllSeq"), 74u);
    // A C G U make 2 3 3 1 of 9 bases; AC expects 2/9 x 3/9 x 2 pairs.
    EXPECT_TRUE(Has(out, "\r\nAC" + std::string(15, ' ') + "1" + std::string(10, ' ') + "0.1\r\n"));
    EXPECT_EQ(out.substr(out.rfind("\r\n") + 2, 5), "p =  ");

    GetFlanking({"CGCG"}, 1, out);
    EXPECT_FALSE(Has(out, "pooled over all"));
    EXPECT_TRUE(Has(out, "Pairs whose expected count is 0 are left out of X2.\r\nX2 = 0.000\r\np =  1.00000"));
}

TEST_F(CpGSections, TargetCodonsAndJunctions) {
    // Codons ACC GAA CAA GAC AAG: the junction C|GAA is a CpG (C GNN and C GAR),
    // C|AAG a product (C AAR); CAA is the product of CGA.
    const auto t = CountTargetCodons({"ACCGAACAAGACAAG"}, 1, silentHost().progress());
    ASSERT_TRUE(t);
    EXPECT_DOUBLE_EQ(t->N, 5);
    EXPECT_DOUBLE_EQ(t->J, 4);
    EXPECT_EQ(t->toObs[1], 1);      // CAA
    EXPECT_EQ(t->fromObs[16], 1);   // C GNN
    EXPECT_EQ(t->fromObs[17], 1);   // C GAR
    EXPECT_EQ(t->toObs[17], 1);     // C AAR
    // C GAR: J F3(C) F1(G) F2(A) F3(A+G), with F3 = C 2/5, A+G 3/5; F1(G) 2/5; F2(A) 4/5.
    EXPECT_NEAR(t->fromExp[17], 4 * 0.4 * 0.4 * 0.8 * 0.6, 1e-12);
    EXPECT_NEAR(t->fromExp[0], 5 * t->F(0, 1) * t->F(1, 2) * t->F(2, 0), 1e-12);

    std::string out;
    EXPECT_TRUE(DNAMethyNew({"CGAUGACGA"}, 1, out, silentHost().progress()));
    const std::size_t row1 = out.find("\r\n    CGA") + 2, row2 = out.find("\r\n    CGA", row1) + 2;
    EXPECT_EQ(out.substr(row1, 36), out.substr(row2, 36));  // the pair of rows shares its FromCod counts
    EXPECT_TRUE(Has(out, "    CGA         2"));
    EXPECT_TRUE(Has(out, "100.00\r\n"));
    EXPECT_FALSE(DNAMethyNew({"", ""}, 2, out, silentHost().progress()));
    EXPECT_TRUE(Has(out, "no codons"));
}

TEST_F(CpGSections, AllCodonsTrimStartAndStopAndGroupTheCodons) {
    // AUG ... UAA trimmed; UGA inside is an embedded stop; the 4-letter AUGA
    // is both a start and a stop and keeps no codon; CGT holds a T.
    const std::vector<std::string> seqs{"AUGCGAUGAGCAUAA", "CGACGUAAA", "AUGA", "CGTAAA"};
    const auto c = CountAllCodons(seqs, 4, silentHost().progress());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->T, 2);  // UAA and UGA of AUGA
    EXPECT_EQ(c->E, 1);
    EXPECT_EQ(c->N, 6);  // CGA GCA | CGA CGU AAA | AAA (CGT skipped)
    ASSERT_EQ(c->sense.size(), 61u);
    const std::vector<std::string> from{"ACG", "CCG", "CGA", "CGC", "CGG", "CGU", "GCG", "UCG"};
    for (std::size_t k = 0; k < from.size(); ++k) EXPECT_EQ(c->sense[k].label, from[k]);
    EXPECT_EQ(c->sense[8].label, "AAA");
    EXPECT_EQ(c->sense.back().label, "UUG");
    EXPECT_EQ(c->sense.back().group, 1);
    EXPECT_EQ(c->trueStops[0].label, "UAA");
    EXPECT_EQ(c->trueStops[0].obs, 1);
    EXPECT_EQ(c->trueStops[2].obs, 1);
    // Junctions, all "Other": CGA|UGA and UGA|GCA (A then U, A then G), CGA|CGU
    // and CGU|AAA (A then C, U then A); CGT|AAA is not counted, T is no base.
    EXPECT_EQ(c->junctions[3].obs, 4);
    EXPECT_EQ(c->J, 4);

    std::string out;
    EXPECT_TRUE(DNAMethyAllCod(seqs, 4, true, out, silentHost().progress()));
    EXPECT_TRUE(Has(out, "Number of true stop codons: 2\r\n"));
    EXPECT_TRUE(Has(out, "Number of embeded stop codons: 1\r\n"));
    EXPECT_TRUE(Has(out, "Codon       Obs       Exp       Res   Res/Exp  Group\r\n" + std::string(59, '=') +
                             "\r\nACG" + std::string(11, ' ') + "0"));
    EXPECT_TRUE(Has(out, "       NA     -1\r\n"));  // ACG: no C at position 2 among the counted codons
    EXPECT_TRUE(Has(out, "Codons whose expected count is 0 have no Res/Exp and are left out.\r\n\r\n"
                         "Analysis of variance:"));
    EXPECT_TRUE(Has(out, "\r\n Error   15"));  // 18 codons with an expected count
    // No U at position 1, so no stop codon is expected; no C at position 3, so no C GNN.
    EXPECT_TRUE(Has(out, "\r\nUAA           1       0.0    1.0000        NA      0\r\n"));
    EXPECT_TRUE(Has(out, "Sum           4       4.0    0.0000\r\n\r\nNo goodness-of-fit test: an expected count is 0."));

    EXPECT_FALSE(DNAMethyAllCod({"AUGUAA", "UAG"}, 2, false, out, silentHost().progress()));
    EXPECT_EQ(out, "No sensense codon in the sequence. Please check.");

    EXPECT_TRUE(StopGoFForSeqType("BacterialNuc"));
    EXPECT_TRUE(StopGoFForSeqType("AltYeastNuc"));
    EXPECT_FALSE(StopGoFForSeqType("Standard"));
    EXPECT_FALSE(StopGoFForSeqType("VertMtDNA"));
}

}  // namespace
}  // namespace korvi::motifs
