// The effective number of codons: code constants, worked sequences, the
// report layout, and a cross-check with codonw on the yeast genes that the
// codonw package ships.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "analysis/codonusage/EcoliGenes.h"
#include "analysis/codonusage/mGPR.h"
#include "sequence/GenCode.h"
#include "support/Installed.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

using sequence::GenCodeTable;

GenCodeTable CodeNumber(int id) {
    GenCodeTable code;
    std::string shortName;
    sequence::GetGenCode(static_cast<std::int16_t>(id), code, shortName);
    return code;
}

// Every sense codon of the code `times` times, or only the first codon of
// every run (`firstOnly`), in codon-index order.
std::string CodonsOf(const NcCodeLayout& layout, int times, bool firstOnly) {
    std::string seq;
    for (const NcFamily& family : layout.families)
        for (int j = 0; j < (firstOnly ? 1 : family.k); ++j)
            for (int t = 0; t < times; ++t) seq += sequence::CodonTexts()[family.codons[j]];
    return seq;
}

TEST(NcCodeLayout, ConstantsOfBuiltInCodes) {
    struct Case {
        int id;  // built-in code number
        int K2, K3, K4, S;
    };
    // Standard, Yeast Mitochondrial (Thr in two 4-codon families), Flatworm
    // Mitochondrial (UAA for Tyr); Alternative Yeast Nuclear and Chlorophycean
    // Mitochondrial split their runs of 5 and 7 by first letter.
    const Case cases[] = {{1, 12, 1, 8, 2}, {3, 15, 0, 8, 0}, {12, 8, 3, 9, 2}, {10, 12, 2, 7, 3}, {14, 11, 2, 8, 2}};
    for (const Case& c : cases) {
        const NcCodeLayout layout = GetNcCodeLayout(CodeNumber(c.id));
        EXPECT_EQ(layout.K2, c.K2) << c.id;
        EXPECT_EQ(layout.K3, c.K3) << c.id;
        EXPECT_EQ(layout.K4, c.K4) << c.id;
        EXPECT_EQ(layout.S, c.S) << c.id;
        EXPECT_EQ(layout.N, c.S + c.K2 + c.K3 + c.K4);
        EXPECT_EQ(layout.S + 2 * layout.K2 + 3 * layout.K3 + 4 * layout.K4, layout.d) << c.id;
    }
}

TEST(NcCodeLayout, SixCodonRunsSplitByBox) {
    const NcCodeLayout layout = GetNcCodeLayout(CodeNumber(1));
    std::vector<std::string> families;
    for (const NcFamily& f : layout.families) {
        std::string text;
        for (int j = 0; j < f.k; ++j) text += sequence::CodonTexts()[f.codons[j]] + " ";
        families.push_back(text);
    }
    for (const char* expected : {"CUA CUC CUG CUU ", "UUA UUG ", "AGA AGG ", "CGA CGC CGG CGU ", "AGC AGU ",
                                 "UCA UCC UCG UCU "})
        EXPECT_NE(std::find(families.begin(), families.end(), expected), families.end()) << expected;
}

TEST(NcOfSequence, WorkedSequences) {
    const NcCodeLayout standard = GetNcCodeLayout(CodeNumber(1));
    const NcOptions classical{0, false, false};
    // Equal use of synonymous codons: 61 with either estimator.
    for (const NcOptions& o : {classical, NcOptions{1, true, true}}) {
        const NcSeqResult r = NcOfSequence(CodonsOf(standard, 3, false), standard, o);
        ASSERT_TRUE(r.Nc);
        EXPECT_NEAR(*r.Nc, 61, 1e-9);
        EXPECT_EQ(r.familiesIn[2], 12);
        EXPECT_EQ(r.familiesIn[3], 1);
        EXPECT_EQ(r.familiesIn[4], 8);
    }
    // One codon per amino acid: 23.
    const NcSeqResult one = NcOfSequence(CodonsOf(standard, 5, true), standard, classical);
    ASSERT_TRUE(one.Nc);
    EXPECT_NEAR(*one.Nc, 23, 1e-9);
    // A family needs more codons than it has members: two of a 2-codon
    // family stay out at pseudocount 0, one enters at pseudocount 1.
    EXPECT_FALSE(NcOfSequence("GAAGAA", standard, classical).Nc);
    const NcSeqResult lone = NcOfSequence("GAA", standard, NcOptions{1, true, true});
    EXPECT_EQ(lone.familiesIn[2], 1);
    // Only 2-codon families, used equally: N + (d - N)(1/F2 - 1) = 61.
    const NcSeqResult twos = NcOfSequence("GAAGAGGAAGAGGAAGAG", standard, classical);
    ASSERT_TRUE(twos.Nc);
    EXPECT_NEAR(*twos.Nc, 61, 1e-9);
    // Third positions half A, half G: F_R = 1/2, so ExpNc = S + K2 / F_R = 26.
    ASSERT_TRUE(twos.ExpNc);
    EXPECT_NEAR(*twos.ExpNc, 26, 1e-9);
}

TEST(NcOfSequence, UndefinedValuesAreEmpty) {
    const NcCodeLayout standard = GetNcCodeLayout(CodeNumber(1));
    const NcOptions defaults;
    EXPECT_FALSE(NcOfSequence("", standard, defaults).Nc);
    // Pseudocount above 1 lets families in without a single codon, but there
    // is no composition to expect anything from.
    const NcSeqResult empty = NcOfSequence("", standard, NcOptions{2, true, true});
    ASSERT_TRUE(empty.Nc);
    EXPECT_NEAR(*empty.Nc, 61, 1e-9);
    EXPECT_FALSE(empty.ExpNc);
    // Letters other than A, C, G, U are not codons.
    EXPECT_FALSE(NcOfSequence("gaagaagaagaaGATGATGATGAT", standard, NcOptions{0, false, false}).Nc);
}

TEST(NcOfSequence, PurineWeightIsWhole) {
    // Pseudocount 0.25, four GAA: n = 4.5 enters the weight as 4, so the
    // two-class expectation is K2 W2 / (Rw F_R + Yw F_Y) = 12 * 5 / (4 * 1 + 1 * F_Y).
    const NcCodeLayout standard = GetNcCodeLayout(CodeNumber(1));
    const NcSeqResult r = NcOfSequence("GAAGAAGAAGAAGAUGAUGAUGAC", standard, NcOptions{0.25, true, true});
    ASSERT_TRUE(r.ExpNc);
    EXPECT_EQ(r.familiesIn[2], 2);
    const double FY = (1.0 + 9.0) / 16.0;  // xC = 1/8, xU = 3/8 of the codons
    // Glu (n 4.5, Rw 4) and Asp (n 4.5): W2 = 9, Yw = 5.
    EXPECT_NEAR(*r.ExpNc, 2 + 12 * 9 / (4 * 1.0 + 5 * FY), 1e-9);
}

std::string Report(const std::vector<std::string>& seqs, const std::vector<std::string>& names, bool detailed,
                   double pseudo = 1) {
    test::ScriptedHost ui;
    std::string out;
    ComputeNc(seqs, names, static_cast<long>(seqs.size()), detailed, pseudo, true, true, out, ui.progress());
    return out;
}

TEST(ComputeNc, ReportLayout) {
    const std::string seq399(399, 'A'), seq400(400, 'A');
    EXPECT_NE(Report({seq399, seq400}, {"a", "b"}, false).find("Please note: short"), std::string::npos);
    const std::string full = Report({seq400}, {"abc"}, false, 0.25);
    EXPECT_EQ(full.find("Please note"), std::string::npos);
    EXPECT_NE(full.find("Pseudocount added to codon counts: 0.25\r\n"), std::string::npos);
    EXPECT_NE(full.find("\r\nSeq    SeqLen       N2*      N3*      N4*       Nc     ExpNc\r\n" +
                        std::string(60, '-') + "\r\n"),
              std::string::npos);
    EXPECT_NE(full.find("STD" + std::string(10, ' ') + std::string(30, ' ') + "0.00000\r\n"), std::string::npos);
    const std::string longName = Report({seq400}, {"Sequence_12"}, false);
    EXPECT_NE(longName.find("\r\nSeqName        SeqLen"), std::string::npos);
    EXPECT_NE(longName.find("Pseudocount added to codon counts: 1.00\r\n"), std::string::npos);
    const std::string detailed = Report({"GAAGAG"}, {"x"}, true);
    EXPECT_NE(detailed.find("Output for sequence: x\r\nAA   Codon    Count      Freq\r\n" + std::string(33, '=')),
              std::string::npos);
    EXPECT_NE(detailed.find("   E  GAA       2.0     0.500\r\n"), std::string::npos);
    EXPECT_NE(detailed.find("   M  AUG       1.0     0.000\r\n"), std::string::npos);
    // Only Met and Trp: no family, so no Nc; it stays out of Mean and STD.
    const std::string none = Report({"AUGUGGAUG", "GAAGAG"}, {"mw", "e"}, false);
    EXPECT_NE(none.find("mw         9        0        0        0       n/a       n/a\r\n"), std::string::npos);
    EXPECT_NE(none.find("STD" + std::string(9, ' ') + std::string(30, ' ') + "0.00000\r\n"), std::string::npos);
    EXPECT_NE(none.find("\r\nn/a - no codon family"), std::string::npos);
}

// Wright's sum over the standard code's classes, written in R from the
// formula with the six-codon amino acids split by codon box: the classical F
// raised to 1/k, unweighted class means, pseudocount 0.
constexpr const char* kWrightR = R"R(
args <- commandArgs(TRUE)
lines <- readLines(args[1])
seqs <- lines[!startsWith(lines, ">")]
fam <- list(c("UUU","UUC"),c("UAU","UAC"),c("CAU","CAC"),c("CAA","CAG"),c("AAU","AAC"),c("AAA","AAG"),
  c("GAU","GAC"),c("GAA","GAG"),c("UGU","UGC"),c("UUA","UUG"),c("AGC","AGU"),c("AGA","AGG"),
  c("AUU","AUC","AUA"),
  paste0("CU",c("A","C","G","U")),paste0("UC",c("A","C","G","U")),paste0("CG",c("A","C","G","U")),
  paste0("GU",c("A","C","G","U")),paste0("CC",c("A","C","G","U")),paste0("AC",c("A","C","G","U")),
  paste0("GC",c("A","C","G","U")),paste0("GG",c("A","C","G","U")))
K <- c(`2`=12, `3`=1, `4`=8)
for (s in seqs) {
  cod <- substring(s, seq(1, nchar(s) - 2, 3), seq(3, nchar(s), 3))
  Fs <- list(`2`=c(), `3`=c(), `4`=c())
  for (f in fam) {
    x <- sapply(f, function(c) sum(cod == c)); n <- sum(x); k <- length(f)
    if (n > k) Fs[[as.character(k)]] <- c(Fs[[as.character(k)]], max((n * sum((x / n)^2) - 1) / (n - 1), 1 / k))
  }
  if (all(lengths(Fs) > 0)) cat(sprintf("%.15g\n", 2 + sum(sapply(names(K), function(k) K[[k]] / mean(Fs[[k]])))))
  else cat("NA\n")
}
)R";

TEST(ComputeNc, EqualsWrightsSumInR) {
    ASSERT_TRUE(test::InstalledR({}));
    ASSERT_TRUE(test::Installed(test::kYeastGeneFile, "codonw"));
    const std::vector<std::string> seqs = test::ReadYeastGenes().seqs;
    test::TempFolder dir;
    std::string fasta;
    for (std::size_t i = 0; i < seqs.size(); ++i) fasta += ">g" + std::to_string(i) + "\n" + seqs[i] + "\n";
    test::WriteWholeFile(dir / "g.fa", fasta);
    test::WriteWholeFile(dir / "w.R", kWrightR);
    const std::string command = "Rscript '" + (dir / "w.R") + "' '" + (dir / "g.fa") + "' > '" + (dir / "r.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream values(test::ReadWholeFile(dir / "r.txt"));
    const NcCodeLayout standard = GetNcCodeLayout(CodeNumber(1));
    std::string value;
    int compared = 0;
    for (std::size_t i = 0; i < seqs.size() && std::getline(values, value); ++i) {
        if (value == "NA") continue;
        const NcSeqResult r = NcOfSequence(seqs[i], standard, NcOptions{0, false, false});
        ASSERT_TRUE(r.Nc);
        EXPECT_NEAR(*r.Nc, std::stod(value), 1e-9) << i;
        ++compared;
    }
    EXPECT_GT(compared, 90);
}

// codonw's Nc (classical F, unweighted, every family present) and ours with
// pseudocount 0 and the classical options: the same on equal usage, close on
// real genes (codonw keeps six-codon amino acids whole).
TEST(ComputeNc, AgreesWithCodonw) {
    ASSERT_TRUE(test::Installed("codonw", "codonw"));
    ASSERT_TRUE(test::Installed(test::kYeastGeneFile, "codonw"));
    const NcCodeLayout standard = GetNcCodeLayout(CodeNumber(1));
    std::vector<std::string> seqs{CodonsOf(standard, 3, false)};
    for (std::string& gene : test::ReadYeastGenes().seqs) seqs.push_back(std::move(gene));
    ASSERT_GT(seqs.size(), 100u);
    test::TempFolder dir;
    std::string fasta;
    for (std::size_t i = 0; i < seqs.size(); ++i) fasta += ">g" + std::to_string(i) + "\n" + seqs[i] + "\n";
    test::WriteWholeFile(dir / "g.fa", fasta);
    const std::string command = "cd '" + dir.path() + "' && codonw g.fa -enc -nomenu -silent >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::istringstream table(test::ReadWholeFile(dir / "g.out"));
    std::string line;
    std::getline(table, line);
    std::vector<double> ours, theirs;
    for (std::size_t i = 0; std::getline(table, line) && i < seqs.size(); ++i) {
        const std::string value = line.substr(line.find('\t') + 1);
        const NcSeqResult r = NcOfSequence(seqs[i], standard, NcOptions{0, false, false});
        if (i == 0) {
            EXPECT_NEAR(std::stod(value), 61.0, 1e-9);
            EXPECT_NEAR(*r.Nc, 61.0, 1e-9);
        }
        if (value[0] == '*' || !r.Nc) continue;
        theirs.push_back(std::stod(value));
        ours.push_back(*r.Nc);
    }
    ASSERT_GT(ours.size(), 100u);
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) mx += ours[i], my += theirs[i];
    mx /= ours.size();
    my /= ours.size();
    double sxy = 0, sxx = 0, syy = 0;
    for (std::size_t i = 0; i < ours.size(); ++i) {
        sxy += (ours[i] - mx) * (theirs[i] - my);
        sxx += (ours[i] - mx) * (ours[i] - mx);
        syy += (theirs[i] - my) * (theirs[i] - my);
    }
    EXPECT_GT(sxy / std::sqrt(sxx * syy), 0.9);
}

}  // namespace
}  // namespace korvi::analysis::codonusage
