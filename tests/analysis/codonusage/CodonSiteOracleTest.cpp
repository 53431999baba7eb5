// Codon counts, composition by codon site, di-codon tests, GC by stop codon,
// stop codons and site entropy against independent tools in one run: EMBOSS
// compseq and cusp (codon counts of 200 E. coli genes), seqkit (GC), one R
// script (the di-codon contingency table, the analysis of variance of GC by
// stop codon, Shannon entropies) and Biopython (stop codons of every code).

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "analysis/codonusage/CodSeqUtil.h"
#include "analysis/codonusage/EcoliGenes.h"
#include "analysis/codonusage/mGPR.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "stats/MeanTests.h"
#include "support/CommandOutput.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

// Di-codon counts from the codons of each gene, the contingency statistics
// with 3969 degrees of freedom; GC by the last codon and its analysis of
// variance; the entropy (20 amino acids) of every column of an alignment.
constexpr const char* kSiteOracleR = R"R(
args <- commandArgs(TRUE)
lines <- readLines(args[1])
starts <- grep("^>", lines)
ends <- c(starts[-1] - 1, length(lines))
genes <- mapply(function(a, b) paste(lines[(a + 1):b], collapse = ""), starts, ends)
codons <- apply(expand.grid(c("A", "C", "G", "U"), c("A", "C", "G", "U"), c("A", "C", "G", "U"))[, 3:1], 1,
                paste, collapse = "")
F <- matrix(0, 64, 64)
for (g in genes) {
  n <- nchar(g) %/% 3
  x <- match(substring(g, seq(1, 3 * n - 2, 3), seq(3, 3 * n, 3)), codons)
  for (k in seq_len(n - 1)) F[x[k], x[k + 1]] <- F[x[k], x[k + 1]] + 1
}
E <- outer(rowSums(F), colSums(F)) / sum(F)
k <- E > 0
X2 <- sum(((F - E)^2 / E)[k])
G <- 2 * sum((F * log(F / E))[k & F > 0])
C <- sqrt(X2 / (X2 + sum(F))) / sqrt(63 / 64)
cat("dicodon", format(c(X2, G, C, pchisq(X2, 3969, lower.tail = FALSE), pchisq(G, 3969, lower.tail = FALSE)),
                      digits = 17), "\n")
gc <- sapply(genes, function(g) { b <- strsplit(g, "")[[1]]; mean(b == "C" | b == "G") })
stop <- substring(genes, nchar(genes) - 2)
a <- summary(aov(gc ~ factor(stop)))[[1]]
cat("anova", format(c(a[1, "Sum Sq"], a[2, "Sum Sq"], a[1, "F value"], a[1, "Pr(>F)"]), digits = 17), "\n")
aln <- readLines(args[2])
for (j in seq_len(nchar(aln[1]))) {
  x <- substring(aln, j, j)
  x <- x[x != "-"]
  p <- table(x) / length(x)
  cat("entropy", j, format(-sum(p * log2(p)), digits = 17), "\n")
}
)R";

// Prints one line per published code: its number, then its stop codons in U and in alphabetical
// order, such as "1 UAA UAG UGA". The sorting matters because the test compares joined texts, and
// alphabetical order of A, C, G, U is also the codon index order.
constexpr const char* kStopsPython = R"PY(
from Bio.Data import CodonTable
for n, table in sorted(CodonTable.unambiguous_rna_by_id.items()):
    print(n, " ".join(sorted(table.stop_codons)))
)PY";

// Returns what follows `word` and one space on the lines that open with them, in order of
// appearance. The space is part of the match, so a longer label with the same start is not taken.
// If R fails, the list is empty, which the size checks of the callers report.
std::vector<std::string> LinesStarting(const std::string& text, const std::string& word) {
    std::vector<std::string> found;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(word + " ", 0) == 0) found.push_back(line.substr(word.size() + 1));
    return found;
}

// Reads numbers until the text ends or a field is not a number. A value that R prints as NA
// therefore shortens the vector, and the size checks on the dicodon and anova lines stop the test
// before an index runs past the end.
std::vector<double> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// Codon counts from a compseq or cusp table: a codon (in T) and its count in
// column `column` of each row.
std::array<double, 64> CodonColumn(const std::string& text, int column) {
    // Codons that the table does not list keep the count 0.
    std::array<double, 64> counts{};
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::vector<std::string> f;
        for (std::string x; fields >> x;) f.push_back(x);
        // Titles, comments and summary rows are passed over: a row needs a first field of three
        // characters and enough fields to reach `column`, which keeps the index below in range.
        // Column 4, for example, needs at least five fields.
        if (f.size() <= static_cast<std::size_t>(column) || f[0].size() != 3 || f[0][0] == '#') continue;
        std::string codon = f[0];
        for (char& c : codon)
            if (c == 'T') c = 'U';
        // The index is defined on RNA letters, hence the change of T to U just above. A
        // three-letter word that is no codon gives a negative index and is dropped.
        const int x = sequence::CodonIndex(codon[0], codon[1], codon[2]);
        if (x >= 0) counts[static_cast<std::size_t>(x)] = std::stod(f[static_cast<std::size_t>(column)]);
    }
    return counts;
}

TEST(CodonSiteOracles, AgreeWithEmbossSeqkitRAndBiopython) {
    std::string name;
    // Loads code 1 into the shared table, from which the grouping by stop codon further down takes
    // its three groups.
    sequence::GetGenCode(1, sequence::tGenCode(), name);
    const test::EcoliGenes genes = test::ReadEcoliGenes();
    // A gene file that cannot be opened gives no genes, so the run ends here instead of comparing
    // empty sets.
    ASSERT_EQ(genes.seqs.size(), 200u);
    const auto n = static_cast<long>(genes.seqs.size());
    test::TempFolder dir;
    const std::string tFasta = dir / "genes_t.fa", shifted = dir / "genes_n.fa", aln = dir / "aln.txt", script = dir / "oracle.R",
                      python = dir / "stops.py";
    {
        // compseq's frame 1 starts at the second letter (0-based offset 1):
        // one letter in front puts it on the first codon.
        std::ofstream t(tFasta), n1(shifted);
        // Both streams are closed at the end of this block, so the files are complete on disk
        // before the external tools open them.
        for (std::size_t i = 0; i < genes.seqs.size(); ++i) {
            // The tools get the genes in T. The R script reads the original file instead, since
            // its codon list is spelled in U.
            t << ">" << genes.names[i] << "\n" << ReplaceAll(genes.seqs[i], "U", "T") << "\n";
            n1 << ">" << genes.names[i] << "\nN" << ReplaceAll(genes.seqs[i], "U", "T") << "\n";
        }
        std::ofstream(script) << kSiteOracleR;
        std::ofstream(python) << kStopsPython;
    }
    // A random alignment of 30 residues with gaps, for the entropies.
    std::vector<std::string> alignment(12, std::string(30, '-'));
    // A fixed seed and the raw generator output give the same alignment on every platform; the
    // standard distributions would not promise that.
    std::mt19937 rng(5);
    const std::string residues = "ACDEFGHIKLMNPQRSTVWY";
    // About one cell in five stays a gap. Column j draws from the first j % 7 + 2 residues: two
    // (A, C) in column 0, eight in column 6, two again in column 7, so the entropies differ from
    // column to column.
    for (std::string& s : alignment)
        for (std::size_t j = 0; j < s.size(); ++j)
            if (rng() % 5 != 0) s[j] = residues[rng() % (j % 7 + 2)];
    alignment[0][3] = 'K';  // no column without a residue
    {
        std::ofstream a(aln);
        for (const std::string& s : alignment) a << s << "\n";
    }

    // EMBOSS: the codons of frame 1, pooled over the genes.
    std::array<double, 64> compseq = CodonColumn(
        test::CommandOutput("compseq -sequence '" + shifted + "' -word 3 -frame 1 -outfile stdout -auto 2>/dev/null"), 1);
    // cusp starts at the first base, so it gets the unshifted genes. Its count is the fifth field
    // of a row (index 4), where compseq has it in the second.
    std::array<double, 64> cusp = CodonColumn(test::CommandOutput("cusp -sequence '" + tFasta + "' -outfile stdout -auto 2>/dev/null"), 4);
    // The counting function starts its outputs from 0 for each gene, so the totals over the genes
    // are summed in separate pooled arrays.
    CodonSiteCodonCounts codons{}, pooled{};
    CodonSiteBaseCounts s1{}, s2{}, s3{}, p1{}, p2{}, p3{};
    CodonSitePairCounts pairs{}, pooledPairs{};
    for (const std::string& g : genes.seqs) {
        CountCodonSiteFreq(g, static_cast<long>(g.size()), codons, s1, s2, s3, pairs);
        for (std::size_t c = 0; c < 64; ++c) pooled[c] += codons[c];
        for (std::size_t x = 0; x < 4; ++x) {
            p1[x] += s1[x];
            p2[x] += s2[x];
            p3[x] += s3[x];
        }
        // The third set, pairs across neighbouring codons, is left out because it cannot be
        // derived from codon counts alone.
        for (std::size_t k = 0; k < 16; ++k) {
            pooledPairs[0][k] += pairs[0][k];
            pooledPairs[1][k] += pairs[1][k];
        }
    }
    std::array<double, 4> site1{}, site2{}, site3{};
    std::array<double, 16> d12{}, d23{};
    // A codon index is 16 * first + 4 * second + third base, with A, C, G, U as 0 to 3. AUG is 14:
    // 14 / 16 = 0 (A), (14 / 4) % 4 = 3 (U), 14 % 4 = 2 (G); 14 / 4 = 3 is the pair AU and 14 % 16
    // = 14 the pair UG.
    for (std::size_t c = 0; c < 64; ++c) {
        EXPECT_EQ(static_cast<double>(pooled[c]), compseq[c]) << sequence::CodonTexts()[c];
        EXPECT_EQ(static_cast<double>(pooled[c]), cusp[c]) << sequence::CodonTexts()[c];
        site1[c / 16] += compseq[c];
        site2[(c / 4) % 4] += compseq[c];
        site3[c % 4] += compseq[c];
        d12[c / 4] += compseq[c];
        d23[c % 16] += compseq[c];
    }
    for (std::size_t x = 0; x < 4; ++x) {
        EXPECT_EQ(static_cast<double>(p1[x]), site1[x]);
        EXPECT_EQ(static_cast<double>(p2[x]), site2[x]);
        EXPECT_EQ(static_cast<double>(p3[x]), site3[x]);
    }
    for (std::size_t k = 0; k < 16; ++k) {
        EXPECT_EQ(static_cast<double>(pooledPairs[0][k]), d12[k]);
        EXPECT_EQ(static_cast<double>(pooledPairs[1][k]), d23[k]);
    }

    // R: the di-codon tests, the analysis of variance and the entropies.
    const std::string r = test::CommandOutput("Rscript '" + script + "' '" + test::kEcoliGeneFile + "' '" + aln + "' 2>/dev/null");
    const std::vector<std::string> dicodon = LinesStarting(r, "dicodon");
    // R's error output is discarded, so a script that broke off shows up as a missing line; the
    // text it did print goes into the message.
    ASSERT_EQ(dicodon.size(), 1u) << r;
    const std::vector<double> rd = Numbers(dicodon[0]);
    ASSERT_EQ(rd.size(), 5u);
    numeric::ContingencyResult ct;
    numeric::ContingencyTest(CountDiCodons(genes.seqs, n, silentHost().progress()), 64, 64, ct);
    // The two statistics grow with the number of pairs, so their tolerance is relative; the
    // coefficient and the probabilities lie between 0 and 1 and take an absolute one.
    EXPECT_NEAR(ct.chiSquare, rd[0], 1e-8 * rd[0]);
    EXPECT_NEAR(ct.g, rd[1], 1e-8 * rd[1]);
    EXPECT_NEAR(ct.association, rd[2], 1e-8);
    EXPECT_NEAR(ct.pChiSquare, rd[3], 1e-8);
    EXPECT_NEAR(ct.pG, rd[4], 1e-8);
    std::string report;
    DiCodonFreq(genes.seqs, n, false, true, report, silentHost().progress());
    // The expected text is built from R's value, which ties the printed line, not just the
    // computed number, to the outside result. The degrees of freedom are 63 * 63.
    EXPECT_NE(report.find("Chi-square" + FormatNumFixed(rd[0], 26, 2) + "   3969"), std::string::npos);

    sequence::SeqBuffer buffer;
    buffer.sSeq = genes.seqs;
    buffer.sSeqName = genes.names;
    buffer.lNumSeq = static_cast<std::int32_t>(n);
    const GCStopTally tally = TallyGCByStopCodon(buffer, 1, silentHost().progress());
    // R groups by the last three letters, whatever they are. The two analyses agree in their
    // groups only if all genes were used here.
    ASSERT_EQ(tally.used, n);
    std::vector<int> sizes;
    for (const auto& group : tally.groups) sizes.push_back(static_cast<int>(group.size()));
    stats::OneWayANOVAResult anova;
    stats::OneWayANOVA(tally.groups, 3, sizes, anova);
    const std::vector<std::string> ra = LinesStarting(r, "anova");
    ASSERT_EQ(ra.size(), 1u);
    const std::vector<double> rv = Numbers(ra[0]);
    ASSERT_EQ(rv.size(), 4u);
    EXPECT_NEAR(anova.ssBetween, rv[0], 1e-8);
    EXPECT_NEAR(anova.ssWithin, rv[1], 1e-8);
    EXPECT_NEAR(anova.F, rv[2], 1e-8);
    EXPECT_NEAR(anova.P, rv[3], 1e-8);
    GCByStopCodon(buffer, report, 1, silentHost().progress());
    EXPECT_NE(report.find(" Model    2" + FormatNumFixed(rv[0], 13, 3)), std::string::npos);

    std::vector<double> H(30), N(30);
    long sites = 30;
    ComputeSiteEntropy(alignment, 12, sites, false, true, 0, H, N);
    const std::vector<std::string> re = LinesStarting(r, "entropy");
    ASSERT_EQ(re.size(), 30u);
    for (const std::string& line : re) {
        const std::vector<double> v = Numbers(line);
        // R numbers the columns from 1.
        EXPECT_NEAR(H[static_cast<std::size_t>(v[0]) - 1], v[1], 1e-12) << "site " << v[0];
    }

    // seqkit: the GC percentage of every gene, to its two decimals.
    std::istringstream gcTable(test::CommandOutput("seqkit fx2tab -n -g '" + tFasta + "'"));
    std::string line;
    for (long i = 0; std::getline(gcTable, line); ++i) {
        // A buffer of one gene makes the tally hold a single GC value, which can then be matched
        // to one row of seqkit's table by position.
        sequence::SeqBuffer one;
        one.sSeq = {genes.seqs[static_cast<std::size_t>(i)]};
        one.sSeqName = {"g"};
        one.lNumSeq = 1;
        const GCStopTally t = TallyGCByStopCodon(one, 1, silentHost().progress());
        // If the gene lands in no group, -1 remains and the comparison fails with -100 percent.
        double gc = -1;
        for (const auto& group : t.groups)
            if (!group.empty()) gc = group[0];
        const double percent = std::stod(line.substr(line.rfind('\t') + 1));
        // Two decimals allow an error of half a unit in the last place, 0.005; the small addition
        // covers binary rounding at an exact half.
        EXPECT_NEAR(100 * gc, percent, 0.005 + 1e-9) << genes.names[static_cast<std::size_t>(i)];
    }

    // Biopython: the stop codons of every published code, in index order.
    std::map<int, std::string> bio;
    // The number before the first space becomes the key and the rest of the line the value, so "1
    // UAA UAG UGA" is stored under 1.
    std::istringstream stops(test::CommandOutput("/usr/bin/python3 '" + python + "'"));
    while (std::getline(stops, line)) bio[std::stoi(line)] = line.substr(line.find(' ') + 1);
    int compared = 0;
    for (std::int16_t id = 1; id <= sequence::kNumGenCodes; ++id) {
        sequence::GenCodeTable code;
        // Filled into a local table, so the shared one is not replaced while the loop runs through
        // the codes.
        sequence::GetGenCode(id, code, name);
        const std::int32_t table = sequence::PublishedTableID(code);
        // A code without a published number has no counterpart in Biopython.
        if (table == 0) continue;
        std::int32_t numStop = 0;
        std::vector<std::string> texts;
        sequence::GetStopCodonStrings(numStop, texts, code);
        std::string joined;
        for (const std::string& t : texts) joined += (joined.empty() ? "" : " ") + t;
        // at() throws for a number that Biopython did not list, so a missing table fails the test
        // instead of comparing with an empty text.
        EXPECT_EQ(joined, bio.at(table)) << "table " << table;
        ++compared;
    }
    // Guards against a loop that skips nearly all codes and passes without comparing much.
    EXPECT_GE(compared, 16);
}

}  // namespace
}  // namespace korvi::analysis::codonusage
