// The composition counts and reports against independent tools in one run:
// R's ape (base.freq; dist.dna with pairwise deletion for differences,
// transitions and transversions; dist.dna with variances per pair for the
// distances of the two-set report), R's chisq.test and lm for the tests of
// the frequency reports, and EMBOSS compseq (word counts) and distmat
// (Tajima-Nei). Sequences are simulated with a fixed seed and handed to the
// tools with T where this program writes U.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/composition/AAFreqReport.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"
#include "sequence/composition/NucFreqReport.h"
#include "sequence/composition/reports/TwoSetComparison.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using distance::testing::RunProgram;

// Works on its own copy, so the caller keeps the sequence with U for this program's functions.
std::string ToDNA(std::string s) {
    for (char& c : s)
        if (c == 'U') c = 'T';
    return s;
}

// Sequences drifting from a root of uneven composition, transitions favoured;
// with `gaps`, each sequence gets a few gap runs of its own.
std::vector<std::string> Simulate(std::mt19937& rng, int count, int length, bool gaps) {
    // The order matters: A and G are 0 and 1, C and U are 2 and 3, so flipping the lowest bit of
    // an index gives the transition partner.
    static const std::string bases = "AGCU";
    std::uniform_real_distribution<double> unit(0, 1), rateOf(0.02, 0.35);
    std::array<double, 4> weight{};
    // The floor of 0.3 keeps each base likely enough to occur.
    for (double& w : weight) w = 0.3 + unit(rng);
    std::discrete_distribution<int> baseOf(weight.begin(), weight.end());
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[baseOf(rng)];
    std::vector<std::string> seqs;
    for (int i = 0; i < count; ++i) {
        std::string s = root;
        // Each sequence draws its own rate, so the pairs range from close to distant.
        const double rate = rateOf(rng);
        for (char& c : s)
            if (unit(rng) < rate) {
                const int b = static_cast<int>(bases.find(c));
                // The new letter always differs from the old: neither b ^ 1 nor b + 2 or b + 3
                // modulo 4 can equal b. The rate is therefore the real share of changed sites.
                c = unit(rng) < 0.6 ? bases[b ^ 1] : bases[(b + 2 + (unit(rng) < 0.5)) % 4];
            }
        if (gaps)
            for (int run = 0; run < 3; ++run) {
                // A run starts at length - 11 at the latest and has at most 8 letters, so it ends
                // inside the sequence. This needs a length of at least 10. Gaps replace letters
                // and insert none, which keeps the sequences aligned, and runs may overlap.
                const int at = static_cast<int>(unit(rng) * (length - 10)), len = 1 + static_cast<int>(unit(rng) * 8);
                for (int k = at; k < at + len; ++k) s[static_cast<std::size_t>(k)] = '-';
            }
        seqs.push_back(s);
    }
    return seqs;
}

// Draws letters with weights picked anew for each protein, so the proteins differ in composition
// and the heterogeneity test has something to find.
std::string RandomProtein(std::mt19937& rng, int length) {
    std::array<double, 20> weight{};
    std::uniform_real_distribution<double> unit(0.2, 1.5);
    for (double& w : weight) w = unit(rng);
    std::discrete_distribution<int> pick(weight.begin(), weight.end());
    std::string s;
    for (int k = 0; k < length; ++k) s += "ARNDCQEGHILKMFPSTWYV"[pick(rng)];
    return s;
}

// The sequences are called s1, s2 and so on, the same names that Names gives to the reports. The
// lookups by name below rely on that.
void WriteFasta(const std::string& path, const std::vector<std::string>& seqs, bool dna) {
    std::ofstream out(path);
    for (std::size_t i = 0; i < seqs.size(); ++i) out << ">s" << i + 1 << "\n" << (dna ? ToDNA(seqs[i]) : seqs[i]) << "\n";
}

std::vector<std::string> Names(std::size_t n) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i < n; ++i) names.push_back("s" + std::to_string(i + 1));
    return names;
}

// Writes the sequences as an R character vector, to be pasted into the script.
std::string Quoted(const std::vector<std::string>& seqs, bool dna) {
    std::string list;
    for (const auto& s : seqs) list += (list.empty() ? "\"" : ",\"") + (dna ? ToDNA(s) : s) + "\"";
    return "c(" + list + ")";
}

// The numbers at the end of the report line that starts with `label`
// (searched from `from`).
std::vector<double> NumbersAfter(const std::string& report, const std::string& label, std::size_t from = 0) {
    // The label must follow a line end, so the same words inside a line, or on the very first
    // line, are not found. A missing label gives an empty result, which the callers turn into a
    // failure by checking the size or by using at().
    const std::size_t at = report.find("\r\n" + label, from);
    if (at == std::string::npos) return {};
    const std::size_t end = report.find("\r\n", at + 2);
    std::istringstream fields(report.substr(at + 2 + label.size(), end - at - 2 - label.size()));
    std::vector<double> values;
    for (std::string token; fields >> token;) {
        // Words between the numbers make stod throw and are passed over. Positions in the result
        // therefore count numbers, not columns.
        try {
            values.push_back(std::stod(token));
        } catch (...) {
        }
    }
    return values;
}

// One R script is put together for all comparisons, run once, and its output stored in a map by
// tag. The sections after that compute the same values with this program and look up their
// counterparts. The sequences must stay unchanged between writing the files and comparing.
TEST(CompositionOracle, CountsTestsAndDistancesAgreeWithRAndEmboss) {
    test::TempFolder folder;
    // One generator feeds all the simulations in turn, so adding or moving a draw changes the data
    // of those that follow.
    std::mt19937 rng(20261212);
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // R prints 7 digits by default, too few for the comparison of base frequencies to 1e-12.
    std::string script = "suppressMessages(library(ape))\noptions(digits=15)\n";

    // Differences, transitions and transversions with pairwise deletion; base frequencies.
    std::vector<std::vector<std::string>> gapped;
    for (int a = 0; a < 3; ++a) {
        // Three alignments of 20 sequences, with 150, 250 and 350 sites.
        gapped.push_back(Simulate(rng, 20, 150 + 100 * a, true));
        const std::string file = folder / ("g" + std::to_string(a) + ".fa");
        WriteFasta(file, gapped.back(), true);
        script += "x <- as.matrix(read.dna('" + file + "', format='fasta'))\n";
        script += "cat('bf" + std::to_string(a) + "', base.freq(x), '\\n')\n";
        // Each output line holds the model with the file number, the two 1-based sequence numbers
        // and the value, such as N0 2 1 followed by the count. Just the lower triangle is printed,
        // with i > j.
        for (const char* model : {"N", "TS", "TV"})
            script += "d <- as.matrix(dist.dna(x, model='" + std::string(model) +
                      "', pairwise.deletion=TRUE)); for (i in 2:20) for (j in 1:(i-1)) cat('" + model +
                      std::to_string(a) + "', i, j, d[i,j], '\\n')\n";
    }
    // Distances with variances, each pair on its own (two-row subsets); ape
    // gives no variance for the raw proportion, whose binomial variance is
    // written out.
    const std::vector<std::string> clean = Simulate(rng, 20, 400, false);
    WriteFasta(folder / "clean.fa", clean, true);
    script += "y <- as.matrix(read.dna('" + folder / "clean.fa" + "', format='fasta'))\n";
    // The first ten sequences are paired with the last ten, as in the two sets compared below.
    // Handing dist.dna two rows at a time matters for F84 and TN93, whose base frequencies are
    // taken from the matrix they are given.
    script += "for (a in 1:10) for (b in 11:20) for (m in c('raw','JC69','K80','F84','TN93')) { "
              "d <- dist.dna(y[c(a,b),], model=m, variance=TRUE); "
              "v <- if (m == 'raw') d[1]*(1-d[1])/ncol(y) else attr(d,'variance'); cat(m, a, b, d[1], v, '\\n') }\n";
    // Heterogeneity of base and amino-acid composition; the codon regression.
    std::vector<std::string> nuc;
    // Each call draws a root of its own, so the five sequences differ in composition as well as in
    // length, from 80 to 240.
    for (int i = 0; i < 5; ++i) nuc.push_back(Simulate(rng, 1, 80 + 40 * i, false)[0]);
    std::vector<std::string> prot;
    for (int i = 0; i < 3; ++i) prot.push_back(RandomProtein(rng, 300 + 50 * i));
    // Prints chi-square, its probability, the likelihood ratio G, its probability and Cramer's V,
    // in the order checkHet reads them. Empty cells are left out of G because 0 * log(0) is not a
    // number in R.
    script += "het <- function(tag, m) { r <- chisq.test(m, correct=FALSE); E <- r$expected; k <- m > 0; "
              "G <- 2*sum(m[k]*log(m[k]/E[k])); df <- r$parameter; "
              "cat(tag, r$statistic, r$p.value, G, pchisq(G, df, lower.tail=FALSE), "
              "sqrt(r$statistic/(sum(m)*(min(dim(m))-1))), '\\n') }\n";
    // The fixed levels give a letter that does not occur a count of 0 instead of no column. sapply
    // puts the sequences in columns, so the table is turned to have one row for each.
    script += "counts <- function(s, lv) t(sapply(s, function(q) table(factor(strsplit(q,'')[[1]], levels=lv))))\n";
    script += "het('nuc', counts(" + Quoted(nuc, true) + ", c('A','C','G','T')))\n";
    script += "aa <- strsplit('ARNDCQEGHILKMFPSTWYV','')[[1]]\n";
    script += "ca <- counts(" + Quoted(prot, false) + ", aa)\nhet('aa', ca)\n";
    // x lists the codons for each amino acid in the order of the letters in aa, and y the counts
    // pooled over the proteins. The output is intercept, slope, standard error of the slope, the
    // correlation with the sign of the slope, t, and the one-tailed probability with 20 - 2 = 18
    // degrees of freedom.
    script += "x <- c(4,6,2,2,2,2,2,4,2,3,6,2,1,2,4,6,4,1,2,4); y <- colSums(ca); f <- summary(lm(y ~ x)); "
              "b <- f$coefficients; t <- b[2,3]; cat('lm', b[1,1], b[2,1], b[2,2], sign(b[2,1])*sqrt(f$r.squared), t, "
              "pt(-abs(t), 18), '\\n')\n";
    const std::string scriptFile = folder / "oracle.R";
    // The unnamed stream is closed at the end of this statement, so the script is complete on disk
    // before Rscript opens it.
    std::ofstream(scriptFile) << script;
    std::map<std::string, std::vector<double>> r;
    std::istringstream lines(RunProgram({"/usr/bin/Rscript", scriptFile}));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::string tag;
        fields >> tag;
        std::vector<double> values;
        for (double v; fields >> v;) values.push_back(v);
        // These tags occur once and keep the whole line. The other lines describe a pair, and
        // their two sequence numbers become part of the key.
        if (tag.rfind("bf", 0) == 0 || tag == "nuc" || tag == "aa" || tag == "lm") {
            r[tag] = values;
        } else if (values.size() >= 3) {
            std::ostringstream key;
            // The numbers were read as doubles, but the stream prints 2.0 as 2, so the key is N0 2
            // 1 and matches the ones built with to_string from integers below.
            key << tag << ' ' << values[0] << ' ' << values[1];
            r[key.str()] = {values.begin() + 2, values.end()};
        }
    }

    // Pairwise differences and base frequencies.
    int checked = 0;
    for (int a = 0; a < 3; ++a) {
        const auto& seqs = gapped[static_cast<std::size_t>(a)];
        const auto length = static_cast<std::int32_t>(seqs[0].size());
        std::array<double, 4> f{};
        ASSERT_TRUE(GetBaseFreqAmbig(seqs, 20, {length}, f, BaseOrder::ACGU));
        // A tag missing from R's output gives an empty vector here, and at() then throws, so the
        // test cannot pass for want of data.
        for (int b = 0; b < 4; ++b) EXPECT_NEAR(f[b], r["bf" + std::to_string(a)].at(b), 1e-12);
        const AmbigBaseProb ambig = GetAmbigBaseProb({0.25, 0.25, 0.25, 0.25});
        for (int i = 2; i <= 20; ++i)
            for (int j = 1; j < i; ++j) {
                PairCounts S{}, N{};
                std::int32_t L = length;
                GetPairFreq(seqs[j - 1], seqs[i - 1], S, N, L, ambig);
                // The indices follow the order A, G, C, U: 1 with 0 and 3 with 2 are the
                // transitions, the other four cells the transversions. The lower triangle holds a
                // difference whichever of the two sequences has which base, since these sums must
                // equal ape's totals.
                const double ts = S[1][0] + S[3][2], tv = S[2][0] + S[3][0] + S[2][1] + S[3][1];
                const std::string pair = " " + std::to_string(i) + " " + std::to_string(j);
                // The counts are whole numbers, so they are compared exactly.
                EXPECT_EQ(ts + tv, r.at("N" + std::to_string(a) + pair).at(0)) << a << pair;
                EXPECT_EQ(ts, r.at("TS" + std::to_string(a) + pair).at(0)) << a << pair;
                EXPECT_EQ(tv, r.at("TV" + std::to_string(a) + pair).at(0)) << a << pair;
                ++checked;
            }
    }
    // 20 * 19 / 2 = 190 pairs in each of the three alignments. This guards against loops that end
    // early.
    EXPECT_EQ(checked, 570);

    // The two-set report per model: D (5 decimals) and the standard deviation.
    const std::vector<std::pair<NucDiffDist, std::string>> models{{NucDiffDist::P, "raw"},
                                                                  {NucDiffDist::JC69, "JC69"},
                                                                  {NucDiffDist::K80, "K80"},
                                                                  {NucDiffDist::F84, "F84"},
                                                                  {NucDiffDist::TN93, "TN93"},
                                                                  {NucDiffDist::TN84, "TN84"}};
    distance::testing::RunProgram({"/usr/bin/distmat", "-sequence", folder / "clean.fa", "-nucmethod", "4",
                                   "-outfile", folder / "tn84.txt", "-auto"});
    std::map<std::pair<int, int>, double> tn84;
    {
        std::ifstream in(folder / "tn84.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::vector<std::string> tokens;
            for (std::string t; fields >> t;) tokens.push_back(t);
            // Rows of the matrix end with a name such as s3 and its number. Headings and other
            // lines fail this test and are skipped.
            if (tokens.size() < 3 || tokens[tokens.size() - 2][0] != 's') continue;
            // Row i holds the distances to sequences i, i + 1, ..., then its name and number.
            const int row = std::stoi(tokens.back());
            // The last two tokens are the name and the number, hence k + 2. In row 3 the token at
            // k = 2 is the distance to sequence 5. distmat gives distances per 100 sites, so they
            // are divided by 100.
            for (std::size_t k = 0; k + 2 < tokens.size(); ++k)
                tn84[{row, row + static_cast<int>(k)}] = std::stod(tokens[k]) / 100;
        }
    }
    for (const auto& [code, model] : models) {
        TwoSetInput in;
        in.data.seqs = clean;
        in.data.names = Names(20);
        in.data.lSeqLen = 400;
        in.data.dist = code;
        in.data.bSiteWise = false;
        // The sets take 0-based indices, while the names in the report and R's keys count from 1:
        // index 10 is s11.
        for (int i = 0; i < 10; ++i) {
            in.set1.push_back(i);
            in.set2.push_back(i + 10);
        }
        testing::RecordingProgress progress;
        const std::string report = CompareTwoSets(in, progress);
        for (int a = 1; a <= 10; ++a)
            for (int b = 11; b <= 20; ++b) {
                const std::string pair = "s" + std::to_string(a) + " vs. s" + std::to_string(b);
                const std::vector<double> ours = NumbersAfter(report, pair + "  ");
                ASSERT_GE(ours.size(), 2u) << pair;
                if (code == NucDiffDist::TN84) {
                    // distmat's two decimals per 100 sites may be off by 0.005 / 100 = 5e-5 and
                    // the report's fifth decimal by 5e-6, together just below the tolerance.
                    EXPECT_NEAR(ours[1], tn84.at({a, b}), 6e-5) << pair;
                    continue;
                }
                const std::vector<double>& ape = r.at(model + " " + std::to_string(a) + " " + std::to_string(b));
                EXPECT_NEAR(ours[1], ape[0], 6e-6) << model << " " << pair;
                // ape gives a variance and the report a standard deviation, hence the root. The
                // comparison goes by the order of the enum and checks the deviation for the models
                // up to K80.
                if (code <= NucDiffDist::K80) { EXPECT_NEAR(ours[2], std::sqrt(ape[1]), 6e-6) << model << " " << pair; }
            }
    }

    // The chosen-pair report's distance matrix (6 decimals) for the same pairs.
    std::vector<std::string> labels;
    // A label holds both sequence numbers, counted from 1 and padded to two digits, as in 01..11.
    for (int a = 1; a <= 10; ++a)
        for (int b = 11; b <= 20; ++b) labels.push_back((a < 10 ? "0" : "") + std::to_string(a) + ".." + std::to_string(b));
    for (const auto& [code, model] : models) {
        // R was not asked for this model, so the lookup below would find no key.
        if (code == NucDiffDist::TN84) continue;
        NucDiffInput in;
        in.seqs = clean;
        in.names = Names(20);
        in.lSeqLen = 400;
        in.dist = code;
        in.bSiteWise = false;
        in.bPooledOnly = true;
        in.bOutMat = true;
        ui.answerMessage(MsgResult::No);
        testing::RecordingProgress progress;
        const std::string report = CompareChosenPairs(in, labels, progress);
        // Lines starting with the same sequence name may come earlier in the report, so the rows
        // are looked for from this heading on.
        const std::size_t matrix = report.find("Genetic distances:");
        ASSERT_NE(matrix, std::string::npos);
        for (int b = 11; b <= 20; ++b) {
            const std::vector<double> row = NumbersAfter(report, "s" + std::to_string(b) + " ", matrix);
            // The matrix is a lower triangle without its diagonal: the row of s11 has 10 numbers,
            // that of s20 has 19. The first ten of each belong to the chosen pairs and are
            // compared.
            ASSERT_EQ(row.size(), static_cast<std::size_t>(b - 1)) << model << " s" << b;
            for (int a = 1; a <= 10; ++a)
                EXPECT_NEAR(row[a - 1], r.at(model + " " + std::to_string(a) + " " + std::to_string(b))[0], 5.1e-7)
                    << model << " " << a << " " << b;
        }
    }

    // Word counts of the frequency tables against compseq (pooled over the sequences).
    WriteFasta(folder / "nuc.fa", nuc, true);
    const auto tables = CountNucDinucAmbig(nuc, Names(nuc.size()), false, true);
    // Single bases first, then pairs of neighbours.
    for (int word : {1, 2}) {
        const std::string out = folder / ("cs" + std::to_string(word) + ".txt");
        RunProgram({"/usr/bin/compseq", "-sequence", folder / "nuc.fa", "-word", std::to_string(word), "-outfile", out,
                    "-auto"});
        std::ifstream in(out);
        const std::string letters = "ACGT";
        for (std::string line; std::getline(in, line);) {
            std::istringstream fields(line);
            std::string w;
            double count = 0;
            // Keeps the lines that start with a word of the right length made of A, C, G and T,
            // which passes over headings, remarks and the line for other words.
            if (!(fields >> w >> count) || static_cast<int>(w.size()) != word || w.find_first_not_of(letters) != std::string::npos)
                continue;
            double ours = 0;
            // Pairs are stored by 4 * first + second in the order A, C, G, U. GT, for instance, is
            // at 4 * 2 + 3 = 11. compseq's T lands on the place of U because both are fourth.
            for (std::size_t i = 0; i < nuc.size(); ++i)
                ours += word == 1 ? tables.nucCount[i][letters.find(w[0])]
                                  : tables.dinucCount[i][4 * letters.find(w[0]) + letters.find(w[1])];
            EXPECT_EQ(ours, count) << w;
        }
    }

    // Heterogeneity among the sequences and the codon regression, as printed.
    ui.answerFile("");
    NucFreqOptions o;
    o.bDiffNuc = true;
    testing::RecordingProgress progress;
    const std::string nucReport = NucDinucFreqReport(Names(nuc.size()), nuc, o, progress);
    // A failed ASSERT leaves just this lambda, so the checks after the call still run.
    const auto checkHet = [](const std::string& report, const std::vector<double>& R) {
        const std::vector<double> x2 = NumbersAfter(report, "Chi-square"), g = NumbersAfter(report, "Likelihood ratio chi-square"),
                                  v = NumbersAfter(report, "Cramer's V");
        // The three numbers are the statistic, its degrees of freedom and the probability. The
        // middle one has no counterpart in R's line, so 0 and 2 are compared.
        ASSERT_EQ(x2.size(), 3u);
        // The tolerances follow the printed digits: two decimals for the statistics, four for the
        // probabilities and Cramer's V, each with a little room beyond half a unit.
        EXPECT_NEAR(x2[0], R[0], 0.006);
        EXPECT_NEAR(x2[2], R[1], 6e-5);
        EXPECT_NEAR(g[0], R[2], 0.006);
        EXPECT_NEAR(g[2], R[3], 6e-5);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_NEAR(v[0], R[4], 6e-5);
    };
    checkHet(nucReport, r.at("nuc"));
    ui.answerMessage(MsgResult::No);
    AAFreqInput aa;
    aa.seqs = prot;
    aa.names = Names(prot.size());
    aa.chosen = {0, 1, 2};
    // The same numbers in the same order as x in the R script. The two lists must be changed
    // together, or the regressions no longer describe the same points.
    aa.codonsPerAA = {4, 6, 2, 2, 2, 2, 2, 4, 2, 3, 6, 2, 1, 2, 4, 6, 4, 1, 2, 4};
    const std::string aaReport = AAFreqReport(aa, progress);
    checkHet(aaReport, r.at("aa"));
    // The regression to compare is the one over the pooled counts, so the labels are searched from
    // this heading on.
    const std::size_t pooled = aaReport.find("Pooled output for all sequences.");
    const std::vector<double>& lm = r.at("lm");
    EXPECT_NEAR(NumbersAfter(aaReport, "Intercept", pooled).at(0), lm[0], 6e-5);
    EXPECT_NEAR(NumbersAfter(aaReport, "Slope", pooled).at(0), lm[1], 6e-5);
    EXPECT_NEAR(NumbersAfter(aaReport, "SigmaB", pooled).at(0), lm[2], 6e-5);
    EXPECT_NEAR(NumbersAfter(aaReport, "Pearson R", pooled).at(0), lm[3], 6e-5);
    EXPECT_NEAR(NumbersAfter(aaReport, "T:", pooled).at(0), lm[4], 6e-5);
    EXPECT_NEAR(NumbersAfter(aaReport, "Prob:", pooled).at(0), lm[5], 6e-5);
}

}  // namespace
}  // namespace korvi::sequence
