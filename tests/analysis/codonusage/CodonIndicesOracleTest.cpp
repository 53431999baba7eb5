// RSCU, codon counts, reference weights and CAI on 200 genes drawn from the
// E. coli codon usage of emboss-data, against independent tools in one run:
// EMBOSS cusp (counts), R seqinr (RSCU, CAI), an R script of the split of
// six-codon families and of the weights, and EMBOSS cai and codonw (CAI of
// real genes from the same weights).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/CutRecord.h"
#include "analysis/codonusage/EcoliGenes.h"
#include "foundation/Host.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "support/Installed.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

namespace fs = std::filesystem;

const std::string& kGenes = test::kEcoliGeneFile;
const std::string kCut = "/usr/share/EMBOSS/data/CODONS/Eecoli.cut";

// Per gene: seqinr's RSCU of every codon (NA left out), the RSCU of the
// six-codon families split by first base, and seqinr's CAI with our w.
// Then w of the cut table, written from the weights' definition.
constexpr const char* kOracleR = R"R(
suppressMessages(library(seqinr))
args <- commandArgs(TRUE)
genes <- read.fasta(args[1])
w <- scan(args[2], quiet = TRUE)
cut <- read.table(args[3], comment.char = "#", col.names = c("codon", "aa", "fraction", "freq", "n"))
codons <- words()
for (g in seq_along(genes)) {
  s <- genes[[g]]
  s[s == "u"] <- "t"
  r <- uco(s, index = "rscu")
  for (k in names(r)) if (!is.na(r[[k]])) cat("rscu", g, k, format(r[[k]], digits = 17), "\n")
  eff <- uco(s, index = "eff")
  aa <- translate(s2c(c2s(codons)))
  for (a in c("L", "S", "R")) {
    fam <- codons[aa == a]
    for (first in unique(substr(fam, 1, 1))) {
      sub <- fam[substr(fam, 1, 1) == first]
      total <- sum(eff[sub])
      for (k in sub) cat("split", g, k, if (total == 0) 0 else format(length(sub) * eff[[k]] / total, digits = 17), "\n")
    }
  }
  cat("cai", g, format(cai(s, w = w), digits = 17), "\n")
}
cut$n <- cut$n + 1
cut$group <- ifelse(table(cut$aa)[cut$aa] == 6, paste(cut$aa, substr(cut$codon, 1, 1)), cut$aa)
for (i in seq_len(nrow(cut))) {
  if (cut$aa[i] %in% c("*", "M", "W")) next
  cat("w", tolower(cut$codon[i]), format(cut$n[i] / max(cut$n[cut$group == cut$group[i]]), digits = 17), "\n")
}
)R";

int IndexOfLower(std::string codon) {
    for (char& c : codon) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (c == 'T') c = 'U';
    }
    const auto& texts = sequence::CodonTexts();
    return static_cast<int>(std::find(texts.begin(), texts.end(), codon) - texts.begin());
}

// codonw's yeast genes, each cut to the codons of the synonymous families of
// the standard code, in their order.
test::EcoliGenes SynonymousCodonsOfYeastGenes() {
    const auto& code = sequence::tGenCode().AAByCodon;
    test::EcoliGenes genes = test::ReadYeastGenes();
    for (std::string& gene : genes.seqs) {
        std::string kept;
        for (std::size_t at = 0; at + 3 <= gene.size(); at += 3) {
            const int k = sequence::CodonIndex(gene[at], gene[at + 1], gene[at + 2]);
            if (k >= 0 && code[k] != '*' && std::count(code.begin(), code.end(), code[k]) > 1)
                kept += gene.substr(at, 3);
        }
        gene = kept;
    }
    return genes;
}

// An EMBOSS codon usage table whose counts are w in millionths: EMBOSS cai's
// weight of a codon, its count over the largest of its amino acid, is then w
// (each split six-codon family has a codon of w = 1 in both of its parts).
std::string EmbossCutOfWeights(const CodonValues& w) {
    const auto& code = sequence::tGenCode().AAByCodon;
    std::array<double, 64> number{};
    std::map<char, double> perAA;
    double total = 0;
    for (std::size_t k = 0; k < 64; ++k) {
        number[k] = w[k] > 0 ? std::round(w[k] * 1e6) : 1e6;
        perAA[code[k]] += number[k];
        total += number[k];
    }
    std::ostringstream cut;
    cut << "#Codon AA Fraction Frequency Number\n";
    for (std::size_t k = 0; k < 64; ++k) {
        std::string codon = sequence::CodonTexts()[k];
        std::replace(codon.begin(), codon.end(), 'U', 'T');
        cut << codon << " " << code[k] << " " << number[k] / perAA[code[k]] << " " << 1000 * number[k] / total
            << " " << static_cast<long>(number[k]) << "\n";
    }
    return cut.str();
}

// codonw's file of CAI weights: one w a line, its codons in the order TTT,
// TCT, TAT, TGT, TTC, ... (first base, third base, second base; T, C, A, G).
std::string CodonwWeightsFile(const CodonValues& w) {
    const std::string bases = "UCAG";
    std::ostringstream file;
    file.precision(10);
    for (char first : bases)
        for (char third : bases)
            for (char second : bases)
                file << w[static_cast<std::size_t>(sequence::CodonIndex(first, second, third))] << "\n";
    return file.str();
}

TEST(CodonIndicesOracles, AgreeWithCuspSeqinrAndTheWeightsDefinition) {
    ASSERT_TRUE(test::Installed(kCut, "emboss-data"));
    ASSERT_TRUE(test::Installed("cusp", "emboss"));
    ASSERT_TRUE(test::InstalledR({"seqinr"}));
    test::ScriptedHost ui;
    test::UseHost use{ui};
    const test::EcoliGenes genes = test::ReadEcoliGenes();
    ASSERT_EQ(genes.seqs.size(), 200u);
    const auto n = static_cast<long>(genes.seqs.size());

    // Our w: the shipped E. coli record.
    const std::string bin = std::string(KORVI_SOURCE_DIR) + "/data/EmbossCut.Bin";
    std::vector<std::string> species;
    long count = 0;
    GetSpName(species, count, bin, false);
    const long at = std::find(species.begin(), species.end(), "Eecoli              ") - species.begin();
    ASSERT_LT(at, count);
    const CutRecord record = ReadCutRecord(at + 1, bin);
    std::array<double, 64> refCounts{};
    for (std::size_t i = 0; i < 64; ++i) refCounts[i] = record.counts[i];
    CodonValues w{}, w2{};
    ComputeRefWeights(record.codons, refCounts, record.letters, w, w2);

    test::TempFolder dir;
    {
        std::ofstream weights(dir / "w.txt");
        weights.precision(17);
        for (double v : w) weights << v << "\n";
        std::ofstream t(dir / "genes_t.fas");
        for (std::size_t i = 0; i < genes.seqs.size(); ++i) {
            std::string s = genes.seqs[i];
            std::replace(s.begin(), s.end(), 'U', 'T');
            t << ">" << genes.names[i] << "\n" << s << "\n";
        }
        std::ofstream script(dir / "oracle.R");
        script << kOracleR;
    }
    const std::string run = "Rscript '" + (dir / "oracle.R") + "' '" + kGenes + "' '" + (dir / "w.txt") + "' '" +
                            kCut + "' > '" + (dir / "r.txt") + "' 2>/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);

    // Our values.
    std::vector<CodonValues> rscu(genes.seqs.size());
    for (std::size_t g = 0; g < genes.seqs.size(); ++g) {
        CodonNames names = sequence::CodonTexts();
        CodonLetters letters{};
        std::copy(sequence::tGenCode().AAByCodon.begin(), sequence::tGenCode().AAByCodon.end(), letters.begin());
        CodonValues x{}, sorted{};
        sequence::AddCodonCounts(genes.seqs[g], x, false);
        std::string unused;
        ComputeRSCU(names, x, letters, sorted, false, unused);
        for (std::size_t k = 0; k < 64; ++k) rscu[g][static_cast<std::size_t>(IndexOfLower(names[k]))] = sorted[k];
    }
    std::vector<double> CAI;
    std::string report;
    ReportCAI(genes.seqs, genes.names, n, w, false, report, CAI, host().progress());

    std::ifstream r(dir / "r.txt");
    std::string line;
    int compared = 0, split = 0, cais = 0, weights = 0;
    while (std::getline(r, line)) {
        std::istringstream fields(line);
        std::string kind;
        fields >> kind;
        if (kind == "w") {
            std::string codon;
            double value = 0;
            fields >> codon >> value;
            EXPECT_NEAR(w[static_cast<std::size_t>(IndexOfLower(codon))], value, 1e-12) << codon;
            ++weights;
            continue;
        }
        std::size_t g = 0;
        fields >> g;
        --g;
        if (kind == "cai") {
            double value = 0;
            fields >> value;
            EXPECT_NEAR(CAI[g], value, 1e-9) << g;
            ++cais;
            continue;
        }
        std::string codon;
        double value = 0;
        fields >> codon >> value;
        const auto k = static_cast<std::size_t>(IndexOfLower(codon));
        const char aa = sequence::tGenCode().AAByCodon[k];
        const bool six = aa == 'L' || aa == 'S' || aa == 'R';
        if (kind == "split") {
            EXPECT_NEAR(rscu[g][k], value, 1e-9) << g << " " << codon;
            ++split;
        } else if (!six) {
            EXPECT_NEAR(rscu[g][k], value, 1e-9) << g << " " << codon;
            ++compared;
        }
    }
    EXPECT_GT(compared, 200 * 40);
    EXPECT_EQ(split, 200 * 18);
    EXPECT_EQ(cais, 200);
    EXPECT_EQ(weights, 59);

    // Pooled counts: EMBOSS cusp's Number column.
    ASSERT_EQ(std::system(("cusp -sequence '" + (dir / "genes_t.fas") + "' -outfile '" + (dir / "c.cusp") +
                           "' >/dev/null 2>&1")
                              .c_str()),
              0);
    std::array<double, 64> pooled{};
    for (const std::string& s : genes.seqs) sequence::AddCodonCounts(s, pooled, true);
    std::ifstream cusp(dir / "c.cusp");
    int rows = 0;
    while (std::getline(cusp, line)) {
        std::istringstream fields(line);
        std::string codon, aa;
        double fraction = 0, frequency = 0, number = 0;
        if (line.empty() || line[0] == '#' || !(fields >> codon >> aa >> fraction >> frequency >> number)) continue;
        EXPECT_EQ(pooled[static_cast<std::size_t>(IndexOfLower(codon))], number) << codon;
        ++rows;
    }
    EXPECT_EQ(rows, 64);

    // EMBOSS cai and codonw are handed our w of the yeast table, and compute
    // the CAI of the real yeast genes that codonw ships: the geometric mean of
    // the same w over the same codons is the same number, to the three
    // decimals they print. EMBOSS cai counts every codon (stops and the
    // one-codon families too), ours and codonw only the synonymous ones, so
    // the genes go to all three without the others.
    ASSERT_TRUE(test::Installed("cai", "emboss"));
    ASSERT_TRUE(test::Installed("codonw", "codonw"));
    ASSERT_TRUE(test::Installed(test::kYeastGeneFile, "codonw"));
    const long yeastAt = std::find(species.begin(), species.end(), "Eyeast              ") - species.begin();
    ASSERT_LT(yeastAt, count);
    const CutRecord yeastRecord = ReadCutRecord(yeastAt + 1, bin);
    for (std::size_t i = 0; i < 64; ++i) refCounts[i] = yeastRecord.counts[i];
    CodonValues yeastW{};
    ComputeRefWeights(yeastRecord.codons, refCounts, yeastRecord.letters, yeastW, w2);
    const test::EcoliGenes yeast = SynonymousCodonsOfYeastGenes();
    ASSERT_GT(yeast.seqs.size(), 100u);
    {
        std::ofstream fasta(dir / "yeast.fas");
        for (std::size_t i = 0; i < yeast.seqs.size(); ++i) {
            std::string s = yeast.seqs[i];
            std::replace(s.begin(), s.end(), 'U', 'T');
            fasta << ">" << yeast.names[i] << "\n" << s << "\n";
        }
        std::ofstream(dir / "yeast.cut") << EmbossCutOfWeights(yeastW);
        std::ofstream(dir / "yeast.w") << CodonwWeightsFile(yeastW);
    }
    ASSERT_EQ(std::system(("cai -seqall '" + (dir / "yeast.fas") + "' -cfile '" + (dir / "yeast.cut") +
                           "' -outfile '" + (dir / "e.cai") + "' -auto >/dev/null 2>&1")
                              .c_str()),
              0);
    ASSERT_EQ(std::system(("cd '" + dir.path() +
                           "' && codonw yeast.fas -cai -cai_file yeast.w -nomenu -silent >/dev/null 2>&1")
                              .c_str()),
              0);
    std::vector<double> ours, emboss, codonw;
    std::string unused;
    ReportCAI(yeast.seqs, yeast.names, static_cast<long>(yeast.seqs.size()), yeastW, false, unused, ours,
              host().progress());
    std::ifstream e(dir / "e.cai");
    while (std::getline(e, line)) emboss.push_back(std::stod(line.substr(line.rfind(' ') + 1)));
    std::ifstream c(dir / "yeast.out");
    std::getline(c, line);
    while (std::getline(c, line)) codonw.push_back(std::stod(line.substr(line.find('\t') + 1)));
    ASSERT_EQ(emboss.size(), ours.size());
    ASSERT_EQ(codonw.size(), ours.size());
    for (std::size_t i = 0; i < ours.size(); ++i) {
        EXPECT_NEAR(ours[i], emboss[i], 5.01e-4) << yeast.names[i];
        EXPECT_NEAR(ours[i], codonw[i], 5.01e-4) << yeast.names[i];
    }
}

}  // namespace
}  // namespace korvi::analysis::codonusage
