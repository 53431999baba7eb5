// The sequence utilities against independent programs on the same data: R for
// site entropies, expected entropies, correlations and the root of the charge
// model; EMBOSS compseq, revseq and pepstats; seqkit; Biopython; and the
// reconstruction reports written by PAML's baseml and pamp.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "foundation/StrUtil.h"
#include "sequence/AAAlphabet.h"
#include "sequence/AASeqUtil.h"
#include "sequence/ExpectedEntropy.h"
#include "sequence/ProteinCost.h"
#include "sequence/ProteinIE.h"
#include "sequence/ReverseComplement.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/SequenceTestSupport.h"
#include "sequence/SiteFreq.h"
#include "support/TempFolder.h"

namespace korvi::sequence {
namespace {

using testing::RecordingProgress;
using testing::RunOracle;

// The numbers of a text, in order.
std::vector<double> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> values;
    // Reading stops at the first token that is not a number, such as an NA from R, so a failed
    // value shortens the result; hence the size checks in the tests.
    for (double v; in >> v;) values.push_back(v);
    return values;
}

// Runs an R script in the folder and returns the numbers it wrote to `result`.
std::vector<double> RunR(const test::TempFolder& folder, const std::string& script, const std::string& result) {
    test::WriteWholeFile(folder / "oracle.R", script);
    // The folder is the working directory, so the script can name its input and result files
    // without a path.
    RunOracle({"/usr/bin/Rscript", "oracle.R"}, folder.path());
    return Numbers(test::ReadWholeFile(folder / result));
}

// One text per line.
std::string Lines(const std::vector<std::string>& rows) {
    std::string text;
    for (const auto& row : rows) text += row + "\n";
    return text;
}

std::string RandomText(std::mt19937& rng, const std::string& letters, std::size_t length) {
    // The range is closed, so letters must not be empty: size() - 1 would wrap around. A letter
    // listed twice is drawn twice as often.
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string s(length, ' ');
    for (char& c : s) c = letters[pick(rng)];
    return s;
}

// count random texts, text i of firstLength + step * i letters.
std::vector<std::string> RandomTexts(unsigned seed, const std::string& letters, int count, int firstLength, int step) {
    std::mt19937 rng(seed);
    std::vector<std::string> texts;
    // One generator runs through all the texts, so a seed repeats the whole set. With 400 and 50,
    // six texts have 400, 450 and so on up to 650 letters.
    for (int i = 0; i < count; ++i) texts.push_back(RandomText(rng, letters, firstLength + step * i));
    return texts;
}

std::string Fasta(const std::vector<std::string>& seqs) {
    std::string text;
    // The records keep the order of seqs, which lets the tests match a tool's results to its input
    // by index.
    for (std::size_t i = 0; i < seqs.size(); ++i) text += ">s" + std::to_string(i) + "\n" + seqs[i] + "\n";
    return text;
}

// FASTA records in file order, lines joined.
std::vector<std::string> ReadFastaSequences(const std::string& text) {
    std::vector<std::string> seqs;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (line.empty()) continue;
        // A header opens an empty record and the lines after it are appended, which undoes the
        // wrapping of long sequences. Lines before the first header have no record to go to and
        // are dropped.
        if (line[0] == '>')
            seqs.emplace_back();
        else if (!seqs.empty())
            seqs.back() += line;
    }
    return seqs;
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values other than EOF, which a plain char can hold, hence
    // the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string TToU(std::string s) {
    // Lower-case t is left alone, so text of mixed case has to go through Upper first.
    std::replace(s.begin(), s.end(), 'T', 'U');
    return s;
}

TEST(SeqUtilsOracle, SiteEntropiesEqualR) {
    std::mt19937 rng(5);
    std::vector<std::string> nuc, aa;
    for (int i = 0; i < 40; ++i) {
        nuc.push_back(RandomText(rng, "AACGGUU-N", 300));
        aa.push_back(RandomText(rng, "ARNDCQEGHILKMFPSTWYVAAL-X*", 300));
    }
    nuc[0][7] = nuc[1][7] = 'A';  // some columns of little variety
    // Site 12 is G in all the sequences, which gives an entropy of 0.
    for (auto& s : nuc) s[11] = 'G';
    test::TempFolder folder;
    test::WriteWholeFile(folder / "nuc.txt", Lines(nuc));
    test::WriteWholeFile(folder / "aa.txt", Lines(aa));
    // H drops letters outside the alphabet and divides by the number left; a column with none
    // gives 0. table lists just the letters that occur, so log2(0) does not arise. Seventeen
    // digits bring a double back unchanged.
    const std::string script =
        "H <- function(x, a) { t <- table(x[x %in% a]); if (length(t) == 0) return(0); p <- t / sum(t); "
        "-sum(p * log2(p)) }\n"
        "m <- do.call(rbind, strsplit(readLines('nuc.txt'), ''))\n"
        "writeLines(sprintf('%.17g', apply(m, 2, H, a = c('A','C','G','U'))), 'nucH.txt')\n"
        "m <- do.call(rbind, strsplit(readLines('aa.txt'), ''))\n"
        "writeLines(sprintf('%.17g', apply(m, 2, H, a = strsplit('ARNDCQEGHILKMFPSTWYV', '')[[1]])), 'aaH.txt')\n";
    const auto rNuc = RunR(folder, script, "nucH.txt");
    // The script writes both result files, so this one can be read once RunR has returned.
    const auto rAA = Numbers(test::ReadWholeFile(folder / "aaH.txt"));
    ASSERT_EQ(rNuc.size(), 300u);
    ASSERT_EQ(rAA.size(), 300u);

    // The result has five counters per site, the four bases in order and then the letters not
    // counted. G at site 2 is at 1 * 5 + 2 = 7; the fifth counter is left out of the matrix.
    const auto perSite = CountSiteLetters(nuc, 40, 300, "ACGU", 256, "test", nullptr);
    numeric::Matrix counts(300, 4);
    for (std::size_t j = 0; j < 300; ++j)
        for (int k = 0; k < 4; ++k) counts(j, k) = perSite[j * 5 + k];
    std::vector<double> H;
    std::vector<std::int32_t> sites;
    SiteEntropyNuc(counts, 300, 1, H, sites);
    numeric::Matrix freq;
    std::string report;
    RecordingProgress progress;
    SiteNucFreqFrom5End(nuc, 40, 300, freq, report, progress);
    // Title, rule, column heads and a second rule come before the sites, so site j + 1 is in
    // rows[4 + j]. Its last nine characters are the entropy, compared as text at five decimals.
    const auto rows = SplitAt(report, "\r\n");
    for (std::size_t j = 0; j < 300; ++j) {
        EXPECT_NEAR(H[j], rNuc[j], 1e-13) << "site " << j + 1;
        EXPECT_EQ(rows[4 + j].substr(rows[4 + j].size() - 9), FormatNumFixed(rNuc[j], 9, 5)) << "site " << j + 1;
    }

    numeric::Matrix aaCounts;
    CountAAPerSite(aa, 40, 300, aaCounts);
    // A window of 1 does no smoothing and a minimum of 0 amino acids drops no site, which keeps H
    // in step with R's columns.
    SiteEntropyAA(aaCounts, 300, 1, 0, H, sites, progress);
    for (std::size_t j = 0; j < 300; ++j) EXPECT_NEAR(H[j], rAA[j], 1e-13) << "site " << j + 1;
}

TEST(SeqUtilsOracle, ExpectedEntropyEqualsREnumeration) {
    test::TempFolder folder;
    // E adds up the entropy of every split of n letters among four bases, weighted by its
    // multinomial probability; n = 40 has 43 * 42 * 41 / 6 = 12341 splits. H leaves out zero
    // counts, whose logarithm is infinite, and q covers a base of frequency 0.
    const std::string script =
        "H <- function(k) { k <- k[k > 0]; n <- sum(k); (n * log2(n) - sum(k * log2(k))) / n }\n"
        "E <- function(n, p) { s <- 0; for (a in 0:n) for (b in 0:(n - a)) for (c in 0:(n - a - b)) {"
        " k <- c(a, b, c, n - a - b - c); s <- s + dmultinom(k, prob = p) * H(k) }; s }\n"
        "p <- c(0.1, 0.2, 0.3, 0.4); q <- c(0.5, 0, 0.25, 0.25)\n"
        "writeLines(sprintf('%.17g', c(sapply(2:12, E, p = p), sapply(c(3, 20, 40), E, p = q))), 'e.txt')\n";
    const auto r = RunR(folder, script, "e.txt");
    // Eleven values for n from 2 to 12 and three for q; ours has to be filled in the same order.
    ASSERT_EQ(r.size(), 14u);
    std::vector<double> ours;
    double h;
    for (int n = 2; n <= 12; ++n) {
        ExpectedSiteEntropy(n, {0.1, 0.2, 0.3, 0.4}, h);
        ours.push_back(h);
    }
    for (int n : {3, 20, 40}) {
        ExpectedSiteEntropy(n, {0.5, 0, 0.25, 0.25}, h);
        ours.push_back(h);
    }
    // The margin is absolute up to 1 bit and relative above it. Four bases reach at most 2 bits,
    // so it stays within 2e-13.
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(ours[i], r[i], 1e-13 * std::max(1.0, r[i])) << i;
}

// compseq's table of observed counts: word -> count.
std::map<std::string, double> CompseqCounts(const test::TempFolder& folder, int word) {
    const std::string out = folder / ("w" + std::to_string(word) + ".txt");
    RunOracle({"/usr/bin/compseq", "-sequence", folder / "p.fa", "-word", std::to_string(word), "-outfile", out, "-auto"});
    std::map<std::string, double> counts;
    std::istringstream in(test::ReadWholeFile(out));
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        std::string w;
        double c;
        // A row counts when it starts with a word of the right length and a number. For words of
        // one letter a comment line such as "# 5" would pass that test, hence the look at the
        // first character.
        if (fields >> w >> c && static_cast<int>(w.size()) == word && w[0] != '#') counts[w] = c;
    }
    return counts;
}

TEST(SeqUtilsOracle, ResidueAndDipeptideCountsEqualCompseq) {
    const auto proteins = RandomTexts(9, "ARNDCQEGHILKMFPSTWYVX*", 6, 400, 50);
    test::TempFolder folder;
    test::WriteWholeFile(folder / "p.fa", Fasta(proteins));
    const auto singles = CompseqCounts(folder, 1);
    const auto pairs = CompseqCounts(folder, 2);

    const auto table = BuildAAIndexTable();
    // The counts start at zero because CountAAAndDipeptides adds to them; after the loop they hold
    // the sum over the six proteins, as compseq's table does.
    std::array<double, 22> ourSingles{};
    std::array<std::array<double, 21>, 21> ourPairs{};
    for (const auto& p : proteins) CountAAAndDipeptides(p, ourSingles, ourPairs, table, true);
    for (int a = 0; a < 20; ++a) {
        const std::string x(1, kAAIndexOrder[a]);
        // The counts are whole numbers that doubles hold exactly, so they are compared for
        // equality. at() throws if compseq listed no such word, instead of passing it off as zero.
        EXPECT_EQ(ourSingles[a], singles.at(x)) << x;
        for (int b = 0; b < 20; ++b) {
            const std::string xy = x + kAAIndexOrder[b];
            EXPECT_EQ(ourPairs[a][b], pairs.at(xy)) << xy;
        }
    }
}

TEST(SeqUtilsOracle, ReverseComplementEqualsRevseqAndSeqkit) {
    const auto seqs = RandomTexts(3, "ACGTacgtN", 20, 1, 37);
    test::TempFolder folder;
    test::WriteWholeFile(folder / "x.fa", Fasta(seqs));
    RunOracle({"/usr/bin/revseq", "-sequence", folder / "x.fa", "-outseq", folder / "rc.fa", "-auto"});
    const auto revseq = ReadFastaSequences(test::ReadWholeFile(folder / "rc.fa"));
    // -r reverses and -p complements; -t dna fixes the alphabet instead of leaving it to be
    // guessed from the data.
    RunOracle({"/usr/bin/seqkit", "seq", "-r", "-p", "-t", "dna", folder / "x.fa", "-o", folder / "sk.fa"});
    const auto seqkit = ReadFastaSequences(test::ReadWholeFile(folder / "sk.fa"));
    ASSERT_EQ(revseq.size(), seqs.size());
    ASSERT_EQ(seqkit.size(), seqs.size());
    for (std::size_t i = 0; i < seqs.size(); ++i) {
        const std::string ours = ReverseComplementStr(seqs[i]);
        // Ours comes out as upper-case RNA: aCN gives NGU. The tools write DNA, so their text is
        // raised to upper case first and then T becomes U.
        EXPECT_EQ(ours, TToU(Upper(revseq[i]))) << seqs[i];
        EXPECT_EQ(ours, TToU(Upper(seqkit[i]))) << seqs[i];
    }
}

TEST(SeqUtilsOracle, AdaptationIndexEqualsRCor) {
    const auto proteins = RandomTexts(21, "ACDEFGHIKLMNPQRSTVWYAAALLLKKE-*", 8, 150, 40);
    std::vector<std::string> names;
    for (int i = 0; i < 8; ++i) names.push_back("p" + std::to_string(i));
    std::mt19937 rng(22);
    std::array<double, 20> reference;
    std::uniform_real_distribution<double> value(0.1, 9.0);
    for (double& v : reference) v = value(rng);
    test::TempFolder folder;
    std::string table;
    for (const auto& p : proteins) {
        // The columns follow kAAAlphabetical, and the reference values must stand in the same
        // order. Gaps and stop signs get no column.
        for (char c : std::string(kAAAlphabetical)) table += std::to_string(std::count(p.begin(), p.end(), c)) + " ";
        table += "\n";
    }
    test::WriteWholeFile(folder / "counts.txt", table);
    std::ostringstream refText;
    refText.precision(17);
    for (double v : reference) refText << v << "\n";
    const std::string ref = refText.str();
    test::WriteWholeFile(folder / "ref.txt", ref);
    const auto r = RunR(folder,
                        "m <- as.matrix(read.table('counts.txt')); w <- scan('ref.txt', quiet = TRUE)\n"
                        "writeLines(sprintf('%.17g', apply(m, 1, function(x) cor(x, w))), 'r.txt')\n",
                        "r.txt");
    ASSERT_EQ(r.size(), proteins.size());
    // The reference as R read it, so both sides see the same numbers.
    std::array<double, 20> written;
    const auto parsed = Numbers(ref);
    // ref has one line for each of the twenty values, so the copy fills the array exactly.
    std::copy(parsed.begin(), parsed.end(), written.begin());
    std::vector<double> aaai;
    std::string report;
    RecordingProgress progress;
    // A correlation does not change when the counts are scaled, so R's raw counts serve whether
    // the index works on counts or on proportions.
    ComputeAAAI(proteins, names, 8, written, false, report, aaai, progress);
    for (std::size_t i = 0; i < r.size(); ++i) EXPECT_NEAR(aaai[i], r[i], 1e-13) << names[i];
}

TEST(SeqUtilsOracle, MassesWithinATenthPercentOfBiopythonAndPepstats) {
    // The letters are the twenty standard residues alone, because Biopython raises an error for
    // the mass of an unknown one.
    const auto proteins = RandomTexts(17, "ACDEFGHIKLMNPQRSTVWY", 10, 20, 60);
    test::TempFolder folder;
    test::WriteWholeFile(folder / "p.fa", Fasta(proteins));
    const auto biopython = Numbers(RunOracle({"/usr/bin/python3", "-c",
                                        "import sys\nfrom Bio import SeqIO\nfrom Bio.SeqUtils import molecular_weight\n"
                                        "for r in SeqIO.parse(sys.argv[1], 'fasta'): print(molecular_weight(r.seq, "
                                        "'protein'))\n",
                                        folder / "p.fa"}));
    RunOracle({"/usr/bin/pepstats", "-sequence", folder / "p.fa", "-outfile", folder / "ps.txt", "-auto"});
    std::vector<double> pepstats;
    std::istringstream in(test::ReadWholeFile(folder / "ps.txt"));
    // The label is 19 characters long, and stod stops after the number, so further text on the
    // line does not matter.
    for (std::string line; std::getline(in, line);)
        if (line.rfind("Molecular weight = ", 0) == 0) pepstats.push_back(std::stod(line.substr(19)));
    RecordingProgress progress;
    const auto ours = ComputePeptideMasses(proteins, 10, progress);
    ASSERT_EQ(biopython.size(), 10u);
    ASSERT_EQ(pepstats.size(), 10u);
    for (std::size_t i = 0; i < 10; ++i) {
        EXPECT_NEAR(ours[i], biopython[i], 1e-3 * biopython[i]) << i;
        EXPECT_NEAR(ours[i], pepstats[i], 1e-3 * pepstats[i]) << i;
    }
}

TEST(SeqUtilsOracle, IsoelectricPointNearTheRootOfTheChargeModel) {
    // R, K, H, D and E are listed twice, which doubles their share and makes charged side chains
    // frequent.
    std::vector<std::string> proteins = RandomTexts(13, "ACDEFGHIKLMNPQRSTVWYRKHDE", 20, 30, 25);
    // G has no charged side chain, so just the chain ends count and the root lies midway between
    // their pK values, (8.56 + 3.56) / 2 = 6.06. The runs of D, K and R push it far to either
    // side.
    for (const char* p : {"G", "DDDDD", "KKKKK", "RRRRRRRRRRRRRRRRRRRRRRRRR", "HHHHCCCY"}) proteins.push_back(p);
    test::TempFolder folder;
    std::string table;
    for (const auto& p : proteins) {
        // The column order must match the pK and sign vectors in the script: R, K and H positive,
        // then Y, C, E and D negative.
        for (char c : std::string("RKHYCED")) table += std::to_string(std::count(p.begin(), p.end(), c)) + " ";
        table += "\n";
    }
    test::WriteWholeFile(folder / "g.txt", table);
    // The charge model with the pK table, solved for a charge of zero by R's
    // own root finder over the continuous pH.
    const auto roots = RunR(
        folder,
        "pk <- c(12.50, 10.79, 6.50, 10.95, 8.30, 4.25, 3.91); s <- c(1, 1, 1, -1, -1, -1, -1)\n"
        "q <- function(ph, n) { h <- 10^-ph; f <- h / (10^-pk + h); pos <- s > 0\n"
        "  sum(n[pos] * f[pos]) - sum(n[!pos] * (1 - f[!pos])) + h / (10^-8.56 + h) - (1 - h / (10^-3.56 + h)) }\n"
        "m <- as.matrix(read.table('g.txt'))\n"
        "writeLines(sprintf('%.10f', apply(m, 1, function(n) uniroot(q, c(-2, 16), n = n, tol = 1e-12)$root)), "
        "'pi.txt')\n",
        "pi.txt");
    // uniroot stops with an error unless the charge changes sign between pH -2 and 16. It does
    // here: at -2 the basic groups are charged and the acidic ones are not, and at 16 it is the
    // reverse.
    ASSERT_EQ(roots.size(), proteins.size());
    RecordingProgress progress;
    const auto points = IsoelectricPointArray(proteins, static_cast<std::int32_t>(proteins.size()), progress);
    for (std::size_t i = 0; i < roots.size(); ++i) EXPECT_NEAR(points[i], roots[i], 0.2) << proteins[i];
}

// A small alignment and tree, and the reports PAML writes on them.
class PamlReports : public ::testing::Test {
protected:
    // Each test gets its own fixture object and so a new folder; the fixed seed gives both tests
    // the same data.
    void SetUp() override {
        std::mt19937 rng(1);
        const std::string ancestor = RandomText(rng, "ACGT", 60);
        std::string phylip = " " + std::to_string(kNames.size()) + " 60\n";
        for (std::size_t i = 0; i < kNames.size(); ++i) {
            std::string s = ancestor;
            // Human gets 4 draws and Macaque 4 + 3 * 5 = 19. A draw may hit a site again or pick
            // the letter already there, so these are upper limits on the changes.
            for (std::size_t k = 0; k < 4 + 3 * i; ++k) s[rng() % 60] = "ACGT"[rng() % 4];
            input.push_back(s);
            // PAML wants at least two blanks after a name; the longest names here have 7 letters,
            // which leaves 5.
            phylip += kNames[i] + std::string(12 - kNames[i].size(), ' ') + s + "\n";
        }
        test::WriteWholeFile(folder / "seq.txt", phylip);
        // Three branches meet at the outermost node, so the tree is unrooted, with four inner
        // nodes. Its names must match those in seq.txt.
        test::WriteWholeFile(folder / "tree.txt", " 6 1\n((Human,Chimp),Gorilla,(Orang,(Gibbon,Macaque)));\n");
    }

    void RunPaml(const std::string& program, const std::string& control) {
        test::WriteWholeFile(folder / (program + ".ctl"), control);
        // The run takes place in the folder because the control file names its files without a
        // path and baseml writes rst to the working directory.
        RunOracle({"/usr/lib/paml/bin/" + program, program + ".ctl"}, folder.path());
    }

    const std::vector<std::string> kNames = {"Human", "Chimp", "Gorilla", "Orang", "Gibbon", "Macaque"};
    test::TempFolder folder;
    std::vector<std::string> input;
};

TEST_F(PamlReports, MarginalReconstructionOfBaseml) {
    // RateAncestor = 1 makes baseml reconstruct the ancestral sequences and write them to rst.
    RunPaml("baseml",
            "seqfile = seq.txt\ntreefile = tree.txt\noutfile = out.txt\nnoisy = 0\nverbose = 0\nrunmode = 0\n"
            "model = 4\nMgene = 0\nfix_kappa = 0\nkappa = 2\nfix_alpha = 1\nalpha = 0\nMalpha = 0\nncatG = 5\n"
            "clock = 0\nnhomo = 0\ngetSE = 0\nRateAncestor = 1\nSmall_Diff = 1e-6\ncleandata = 0\nmethod = 0\n");
    std::string text = test::ReadWholeFile(folder / "rst");
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    ReadPAMLRst(text, seqs, names, count, length);
    ASSERT_EQ(count, 10);  // six tips and four ancestral nodes
    EXPECT_EQ(length, 60);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        EXPECT_EQ(names[i], kNames[i]);
        // ReadPAMLRst returns U for T, while input holds the DNA written to seq.txt.
        EXPECT_EQ(seqs[i], TToU(input[i]));
    }
    for (int k = 6; k < 10; ++k) {
        // The inner nodes are numbered after the six tips, so index 6 is node 7.
        EXPECT_EQ(names[k], "node #" + std::to_string(k + 1));
        EXPECT_EQ(seqs[k].size(), 60u);
    }
    // An unrooted binary tree of n tips has 2n - 3 branches, which is 9 for six.
    ASSERT_EQ(lNumPair(), 9);  // the branches of the unrooted tree
    EXPECT_EQ(sPairLabel()[0], "7..8");
    for (const auto& label : sPairLabel()) EXPECT_NE(label.find(".."), std::string::npos);
}

TEST_F(PamlReports, ParsimonyReconstructionOfPamp) {
    RunPaml("pamp", "seqfile = seq.txt\ntreefile = tree.txt\noutfile = out.txt\nseqtype = 0\nncatG = 8\nnhomo = 0\n");
    // The reconstruction of pamp is read from its main output file, not from rst.
    std::string text = test::ReadWholeFile(folder / "out.txt");
    std::vector<std::string> seqs, names;
    std::int32_t count = 0, length = 0;
    ReadRstMP(text, seqs, names, count, length);
    ASSERT_EQ(count, 10);
    EXPECT_EQ(length, 60);
    for (std::size_t i = 0; i < kNames.size(); ++i) {
        // Unlike ReadPAMLRst, ReadRstMP leaves a blank after a tip's name and keeps T, so the
        // input is compared unchanged.
        EXPECT_EQ(names[i], kNames[i] + " ");
        EXPECT_EQ(seqs[i], input[i]);
    }
    EXPECT_EQ(names[6], "node#7");
    EXPECT_EQ(lNumPair(), 9);
}

}  // namespace
}  // namespace korvi::sequence
