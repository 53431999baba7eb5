// RSCU, codon counts, reference weights and CAI on 200 genes drawn from the
// E. coli codon usage of emboss-data, against independent tools in one run:
// EMBOSS cusp (counts), R seqinr (RSCU, CAI), an R script of the split of
// six-codon families and of the weights, and as a sanity check EMBOSS cai and
// codonw (which use no pseudocount) on real genes.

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

double Correlation(const std::vector<double>& x, const std::vector<double>& y) {
    const auto n = static_cast<double>(x.size());
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        sx += x[i];
        sy += y[i];
        sxx += x[i] * x[i];
        syy += y[i] * y[i];
        sxy += x[i] * y[i];
    }
    return (n * sxy - sx * sy) / std::sqrt((n * sxx - sx * sx) * (n * syy - sy * sy));
}

bool Have(const char* program) { return std::system((std::string("command -v ") + program + " >/dev/null").c_str()) == 0; }

TEST(CodonIndicesOracles, AgreeWithCuspSeqinrAndTheWeightsDefinition) {
    if (!fs::exists(kCut) || !Have("Rscript") || !Have("cusp") ||
        std::system("Rscript -e 'library(seqinr)' >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "emboss, R or seqinr is missing";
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

    // EMBOSS cai: no pseudocount, no split. Genes drawn from one usage differ
    // by noise only, so the indices are set side by side on the real yeast
    // genes that codonw ships, whose CAI spreads, against the yeast table.
    // codonw's CAI (its built-in E. coli reference; -cai offers no other
    // without its menus) is only reported.
    const std::string yeast = "/usr/share/doc/codonw/examples/input.dat";
    if (Have("cai") && Have("codonw") && fs::exists(yeast)) {
        fs::copy_file(yeast, dir / "yeast.fas");
        std::system(("cai -seqall '" + (dir / "yeast.fas") + "' -cfile Eyeast.cut -outfile '" + (dir / "e.cai") +
                     "' >/dev/null 2>&1")
                        .c_str());
        std::system(("cd '" + dir.path() + "' && codonw yeast.fas -cai -nomenu -silent >/dev/null 2>&1").c_str());
        test::EcoliGenes real;
        std::ifstream in(yeast);
        while (std::getline(in, line)) {
            if (line.empty()) continue;
            if (line[0] == '>') {
                real.names.push_back(line.substr(1, line.find(' ') - 1));
                real.seqs.emplace_back();
                continue;
            }
            for (char c : line)
                if (std::isalpha(static_cast<unsigned char>(c)))
                    real.seqs.back() += c == 'T' ? 'U' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        const long yeastAt =
            std::find(species.begin(), species.end(), "Eyeast              ") - species.begin();
        ASSERT_LT(yeastAt, count);
        const CutRecord yeastRecord = ReadCutRecord(yeastAt + 1, bin);
        for (std::size_t i = 0; i < 64; ++i) refCounts[i] = yeastRecord.counts[i];
        CodonValues yeastW{};
        ComputeRefWeights(yeastRecord.codons, refCounts, yeastRecord.letters, yeastW, w2);
        std::vector<double> ours, emboss, codonw;
        std::string unused;
        ReportCAI(real.seqs, real.names, static_cast<long>(real.seqs.size()), yeastW, false, unused, ours,
                  host().progress());
        std::ifstream e(dir / "e.cai");
        while (std::getline(e, line)) emboss.push_back(std::stod(line.substr(line.rfind(' ') + 1)));
        std::ifstream c(dir / "yeast.out");
        std::getline(c, line);
        while (std::getline(c, line)) {
            std::istringstream fields(line.substr(25));
            double value = 0;
            fields >> value;
            codonw.push_back(value);
        }
        ASSERT_EQ(emboss.size(), ours.size());
        ASSERT_EQ(codonw.size(), ours.size());
        std::cout << "CAI correlation on " << ours.size() << " yeast genes with EMBOSS cai " << Correlation(ours, emboss)
                  << ", with codonw " << Correlation(ours, codonw) << "\n";
        EXPECT_GT(Correlation(ours, emboss), 0.95);
    }
}

}  // namespace
}  // namespace korvi::analysis::codonusage
