// The index of translation elongation: reading .ITE files, the codon weights
// of the four grouping methods, the index and its report, and an R script of
// the weights and the geometric mean on 200 genes.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "analysis/codonusage/mGPR.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"
#include "support/Installed.h"
#include "support/LocaleSwitch.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::codonusage {
namespace {

const std::string kShipped = std::string(KORVI_SOURCE_DIR) + "/data/codon/Ecoli.ITE";

// Position of a codon, spelled in U, in the index order of the weight arrays. An unknown text
// gives 64, one past their end, so callers must pass one of the 64 codons.
int CodonAt(const std::string& codon) {
    const auto& t = sequence::CodonTexts();
    return static_cast<int>(std::find(t.begin(), t.end(), codon) - t.begin());
}

// An .ITE text under the standard code: every codon 10/10 unless given;
// `code` may move a codon to another amino acid.
std::string ITEText(const std::map<std::string, std::pair<double, double>>& counts, int headerLines = 2,
                    std::map<std::string, char> code = {}) {
    // The first "#" line carries the species name, and any further one is a column title.
    std::string text = "#Test species";
    for (int h = 1; h < headerLines; ++h) text += "\n#AA Codon N_HEG  N_LEG";
    // Counts down to 0 with an unsigned index: the test comes before the decrement, so the body
    // sees 63 to 0.
    for (std::size_t x = 64; x-- > 0;) {  // any order will do
        const std::string& c = sequence::CodonTexts()[x];
        const auto moved = code.find(c);
        const char aa = moved != code.end() ? moved->second : sequence::tGenCode().AAByCodon[x];
        const auto n = counts.find(c);
        const auto [heg, leg] = n != counts.end() ? n->second : std::pair<double, double>{10, 10};
        // to_string writes six decimals, so the default row ends in "10.000000 10.000000". The
        // broken files further down are made by replacing exactly this text.
        text += "\n" + std::string(1, aa) + "\t" + c + "  " + std::to_string(heg) + " " + std::to_string(leg);
    }
    return text + "\n";
}

// What one read delivers, by codon index. `used` tells whether the group of a codon could be
// weighed, which is not the same as a positive weight: a codon can be used and weigh 0.
struct ITEWeightsRead {
    std::array<double, 64> w{};
    std::array<bool, 64> used{};
    bool capped = false;
    std::string name;
};

// Sends a text through a real file, since the reader takes a path. The folder lives until the
// function returns, by which time the results are held in `r`.
ITEWeightsRead ReadText(const std::string& text, int method) {
    test::TempFolder dir;
    test::WriteWholeFile(dir / "t.ITE", text);
    ITEWeightsRead r;
    ReadITEWeights(dir / "t.ITE", r.w, r.name, method, r.used, &r.capped);
    return r;
}

const std::map<std::string, std::pair<double, double>> kAla{
    {"GCA", {1038, 100}}, {"GCC", {680, 200}}, {"GCG", {549, 230}}, {"GCU", {300, 300}}};

TEST(ReadITEWeights, PairsGroupsAndMethods) {
    const ITEWeightsRead m0 = ReadText(ITEText(kAla), 0);
    EXPECT_EQ(m0.name, "Test species");
    EXPECT_DOUBLE_EQ(m0.w[CodonAt("GCA")], 1);
    // A weight is the codon's ratio of highly to lowly expressed share, over the largest ratio in
    // its group. The group totals cancel: GCA has 1038 / 100 = 10.38 and GCG 549 / 230 = 2.387, so
    // GCG weighs 2.387 / 10.38 = 0.22996.
    EXPECT_NEAR(m0.w[CodonAt("GCG")], 0.22996, 5e-6);
    EXPECT_DOUBLE_EQ(m0.w[CodonAt("GCC")], 1);  // pair (GCC, GCU)
    // The ratios are 300 / 300 = 1 for GCU and 680 / 200 = 3.4 for GCC, which gives 0.294. Judged
    // against GCA it would be far lower, so this line shows that the pairs are kept apart.
    EXPECT_NEAR(m0.w[CodonAt("GCU")], (300.0 / 980 / (300.0 / 500)) / (680.0 / 980 / (200.0 / 500)), 1e-12);
    // Methods 1 and 2 keep the box whole: GCA has the largest ratio.
    for (int method : {1, 2}) {
        // GCG keeps the value 0.22996 in the whole box, because GCA leads the pair as well as the
        // box.
        const ITEWeightsRead m = ReadText(ITEText(kAla), method);
        const double H = 1038 + 680 + 549 + 300, L = 830;
        EXPECT_NEAR(m.w[CodonAt("GCG")], (549 / H) / (230 / L) / ((1038 / H) / (100 / L)), 1e-12) << method;
    }
    // One or two "#" lines read alike; stops, Met and Trp never enter.
    const ITEWeightsRead one = ReadText(ITEText(kAla, 1), 0);
    EXPECT_EQ(one.w, m0.w);
    // Met and Trp have one codon each and thus no choice to weigh.
    for (const char* codon : {"AUG", "UGG", "UAA", "UAG", "UGA"}) EXPECT_FALSE(m0.used[CodonAt(codon)]) << codon;
    // Method 3: no C- or U-ending codon.
    const ITEWeightsRead m3 = ReadText(ITEText(kAla), 3);
    // Codons ending in C or U lose their mark in method 3; GCA shows that the others keep it.
    for (std::size_t x = 0; x < 64; ++x) {
        const char last = sequence::CodonTexts()[x][2];
        if (last == 'C' || last == 'U') { EXPECT_FALSE(m3.used[x]) << x; }
    }
    EXPECT_TRUE(m3.used[CodonAt("GCA")]);
    EXPECT_FALSE(m0.capped);
}

TEST(ReadITEWeights, SixCodonFamiliesAndTheLastFamily) {
    // Method 1: Ser as the pair AGY and the box UCN; Leu as the box CUN and the
    // pair UUR. The ratios tell which codons were weighed together.
    const ITEWeightsRead m = ReadText(ITEText({{"AGC", {20, 10}}, {"UCA", {40, 10}}, {"CUA", {30, 10}}, {"UUA", {5, 10}}}), 1);
    // Codons not listed have the ratio 10 / 10 = 1. AGC has 2 and leads its pair; in one group
    // with UCA, whose ratio is 4, it would weigh 0.5.
    EXPECT_DOUBLE_EQ(m.w[CodonAt("AGC")], 1);
    EXPECT_DOUBLE_EQ(m.w[CodonAt("AGU")], 0.5);
    EXPECT_DOUBLE_EQ(m.w[CodonAt("UCG")], 0.25);
    EXPECT_DOUBLE_EQ(m.w[CodonAt("CUC")], 1.0 / 3);
    // UUG (1) leads UUA (0.5) in the pair. With the box, where CUA has 3, it would weigh 1/3.
    EXPECT_DOUBLE_EQ(m.w[CodonAt("UUG")], 1);
    EXPECT_DOUBLE_EQ(m.w[CodonAt("UUA")], 0.5);
    // A three-codon Tyr (UAA read as Tyr) is the last family: weighed as a
    // whole family under method 1, not as its last two codons.
    const ITEWeightsRead tyr = ReadText(ITEText({{"UAA", {40, 10}}, {"UAC", {10, 10}}}, 2, {{"UAA", 'Y'}}), 1);
    EXPECT_TRUE(tyr.used[CodonAt("UAA")]);
    EXPECT_DOUBLE_EQ(tyr.w[CodonAt("UAA")], 1);
    EXPECT_DOUBLE_EQ(tyr.w[CodonAt("UAC")], 0.25);
}

TEST(ReadITEWeights, ZeroCountsAndBadFiles) {
    // No lowly expressed GCA: weight 1 by the cap, the others by the largest
    // bounded ratio; an empty side leaves the pair out.
    const ITEWeightsRead capped = ReadText(ITEText({{"GCA", {50, 0}}, {"GCC", {0, 0}}, {"GCU", {0, 7}}}), 1);
    EXPECT_TRUE(capped.capped);
    EXPECT_DOUBLE_EQ(capped.w[CodonAt("GCA")], 1);
    EXPECT_DOUBLE_EQ(capped.w[CodonAt("GCG")], 1);
    EXPECT_DOUBLE_EQ(capped.w[CodonAt("GCC")], 0);  // in neither set
    EXPECT_DOUBLE_EQ(capped.w[CodonAt("GCU")], 0);
    EXPECT_TRUE(capped.used[CodonAt("GCU")]);
    // The highly expressed counts of the pair add up to 0, so no shares can be formed and both
    // codons stay out.
    const ITEWeightsRead empty = ReadText(ITEText({{"GAA", {0, 3}}, {"GAG", {0, 9}}}), 0);
    EXPECT_FALSE(empty.used[CodonAt("GAA")]);

    test::TempFolder dir;
    ITEWeightsRead r;
    // A file that is not there raises error 53, while a file with a faulty table is refused with
    // 13.
    EXPECT_TRUE_ERROR(ReadITEWeights(dir / "none.ITE", r.w, r.name, 0, r.used), 53);
    const std::string good = ITEText({});
    // The four faults: a table cut in half, a word where a count belongs, a row whose fields are
    // gone, and AAC renamed so that AAA occurs twice and AAC not at all.
    const std::map<std::string, std::string> bad{
        {"short", good.substr(0, good.size() / 2)},
        {"word", ReplaceAll(good, "10.000000 10.000000\n", "ten 10\n")},
        {"blank", ReplaceAll(good, "\tAAA  10.000000 10.000000", "AAA")},
        {"twice", ReplaceAll(good, "\tAAC", "\tAAA")}};
    for (const auto& [name, text] : bad) {
        test::WriteWholeFile(dir / name, text);
        const auto path = dir / name;
        EXPECT_REFUSAL(ReadITEWeights(path, r.w, r.name, 0, r.used), 13) << name;
    }
}

// The tables are chosen by their extension in either case, also under a
// locale whose "i" and "I" are no case pair.
TEST(ListITEFiles, ShippedAndOwnTablesUnderATurkishLocale) {
    test::LocaleSwitch turkish(test::kTurkishLocale);
    // Without the locale the test would pass without having tried the case rule, so it must be in
    // force.
    ASSERT_TRUE(turkish.Taken());
    std::vector<std::string> names, files;
    ListITEFiles(std::string(KORVI_SOURCE_DIR) + "/data/codon", names, files);
    EXPECT_EQ(names, std::vector<std::string>{"Escherichia coli"});
    EXPECT_EQ(files, std::vector<std::string>{"Ecoli.ITE"});

    test::TempFolder dir;
    test::WriteWholeFile(dir / "upper.ITE", "#Capital letters\n");
    test::WriteWholeFile(dir / "lower.ite", "#Small letters\n");
    test::WriteWholeFile(dir / "ite", "#No extension\n");
    test::WriteWholeFile(dir / "notes.txt", "#Not a table\n");
    ListITEFiles(dir.path(), names, files);
    // Names and files run in parallel, entry by entry. The order follows the species names: by
    // file name "lower.ite" would come first. The file called "ite" has no extension and is left
    // out.
    EXPECT_EQ(names, (std::vector<std::string>{"Capital letters", "Small letters"}));
    EXPECT_EQ(files, (std::vector<std::string>{"upper.ITE", "lower.ite"}));
}

TEST(ComputeITE, KeptSequencesAndTheReport) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::array<double, 64> w{};
    std::array<bool, 64> used{};
    // Set by hand rather than read from a file, so that the expected values can be worked out on
    // paper. GAG weighs a quarter of GAA.
    used[CodonAt("GAA")] = used[CodonAt("GAG")] = used[CodonAt("GCA")] = true;
    w[CodonAt("GAA")] = 1;
    w[CodonAt("GAG")] = 0.25;  // GCA weighs 0: left out
    std::vector<std::string> seqs{"AUGGAAGAG", "GAA", "GCAGCAAUGUGG", "GAGGAGGCA"}, names{"s1", "short", "none", "s4"};
    long n = 4;
    ITERun run;
    run.sRefName = "Test";
    run.sFile = "/x/t.ITE";
    run.sMethod = ITEMethodTexts()[1];
    // The length limit is inclusive: "s1" and "s4" have exactly 9 letters and stay, "short" has 3
    // and goes.
    run.lMinLen = 9;
    run.bExclude1stCodon = true;
    std::vector<double> ITE;
    std::string out;
    ComputeITE(seqs, names, n, run, w, used, out, ITE, host().progress());
    // Sequences that are too short are removed from `seqs` and `names` in place and `n` is lowered
    // to match, so results are indexed by the sequences that remain, not by the original list.
    ASSERT_EQ(n, 3);
    EXPECT_EQ(names, (std::vector<std::string>{"s1", "none", "s4"}));
    // Geometric mean of the weights 1 and 0.25: the square root of 0.25.
    EXPECT_NEAR(ITE[0], 0.5, 1e-12);   // GAA and GAG after the first codon
    EXPECT_EQ(ITE[1], 0);              // only GCA, Met and Trp
    EXPECT_NEAR(ITE[2], 0.25, 1e-12);  // GAG alone
    EXPECT_EQ(out.rfind("Outpt of I_TE (Index of Translation Efficiency) according to", 0), 0u);
    EXPECT_NE(out.find("Minimum sequence length: 9\r\nOption: Break 8-fold and 6-fold families into 2\r\n"
                       "First codon excluded.\r\n\r\nSeqN    SeqLen       ITE\r\n"),
              std::string::npos);
    // The printed length leaves out the excluded first codon: 9 - 3 = 6.
    EXPECT_NE(out.find("s1" + std::string(11, ' ') + "6   0.50000\r\n"), std::string::npos);
    // The sequence without usable codons enters the mean as 0: (0.5 + 0 + 0.25) / 3 = 0.25.
    EXPECT_NE(out.find("Mean             0.25000\r\n"), std::string::npos);
    // That sequence is also named below the table, so its 0 can be told from a computed index.
    EXPECT_NE(out.find("computing ITE:\r\nnone\r\n\r\nXia, X. 2015."), std::string::npos);

    std::vector<std::string> one{"GAAGAG"}, oneName{"a"};
    // A single sequence gets the short report. The first codon counts this time, so GAA and GAG
    // again give 0.5; the standard deviation of one value is printed as 0.
    long single = 1;
    run.bExclude1stCodon = false;
    run.lMinLen = 3;
    std::string brief;
    ComputeITE(one, oneName, single, run, w, used, brief, ITE, host().progress());
    EXPECT_NE(brief.find("\r\n\r\n\r\nITE = 0.5000\r\nMean" + std::string(10, ' ') + "0.50000\r\nSTD" + std::string(11, ' ') + "0.00000\r\n"),
              std::string::npos);
}

// 26.119's weights and the geometric mean, written in R from their
// definitions, for the four methods.
constexpr const char* kITER = R"R(
args <- commandArgs(TRUE)
ite <- read.table(args[1], comment.char = "#", colClasses = c("character", "character", "numeric", "numeric"),
                  col.names = c("aa", "codon", "heg", "leg"))
lines <- readLines(args[2])
starts <- grep("^>", lines)
genes <- sapply(seq_along(starts), function(i) {
  last <- if (i < length(starts)) starts[i + 1] - 1 else length(lines)
  paste(lines[(starts[i] + 1):last], collapse = "")
})
weigh <- function(w, used, members) {
  H <- sum(ite$heg[members]); L <- sum(ite$leg[members])
  if (H == 0 || L == 0) return(list(w = w, used = used))
  r <- (ite$heg[members] / H) / (ite$leg[members] / L)
  w[members] <- r / max(r); used[members] <- TRUE
  list(w = w, used = used)
}
for (method in 0:3) {
  w <- rep(0, 64); used <- rep(FALSE, 64)
  for (a in setdiff(unique(ite$aa), "*")) {
    fam <- which(ite$aa == a)
    fam <- fam[order(sub("G$", "B", ite$codon[fam]))]
    k <- length(fam)
    groups <- list()
    if (k == 2) groups <- list(fam)
    else if (method %in% c(0, 3)) {
      if (k == 3) groups <- if (substr(ite$codon[fam[2]], 3, 3) == "G") list(fam[1:2]) else list(fam[2:3])
      else if (k %in% c(4, 6, 8)) groups <- split(fam, rep(seq_len(k / 2), each = 2))
    } else if (method == 2) {
      if (k %in% c(3, 4, 6, 8)) groups <- list(fam)
    } else {
      if (k %in% c(3, 4)) groups <- list(fam)
      else if (k == 6) groups <- if (substr(ite$codon[fam[2]], 1, 2) != substr(ite$codon[fam[3]], 1, 2))
        list(fam[1:2], fam[3:6]) else list(fam[1:4], fam[5:6])
      else if (k == 8) groups <- list(fam[1:4], fam[5:8])
    }
    for (g in groups) { x <- weigh(w, used, g); w <- x$w; used <- x$used }
  }
  if (method == 3) used[substr(ite$codon, 3, 3) %in% c("C", "U")] <- FALSE
  for (g in seq_along(genes)) {
    s <- genes[g]
    codons <- substring(s, seq(1, nchar(s) - 2, 3), seq(3, nchar(s), 3))
    n <- table(factor(codons, levels = ite$codon))
    enter <- used & w > 0
    N <- sum(n[enter])
    cat(method, g, format(if (N == 0) 0 else exp(sum(n[enter] * log(w[enter])) / N), digits = 17), "\n")
  }
}
)R";

TEST(ComputeITE, EqualsAnRScriptOfTheWeightsForAllMethods) {
    ASSERT_TRUE(test::InstalledR({}));
    test::ScriptedHost ui;
    test::UseHost use{ui};
    const std::string genes = std::string(KORVI_TEST_DATA) + "/codonusage/ecoli200.fas";
    std::vector<std::string> seqs, names;
    std::ifstream in(genes);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        // A title line opens a new sequence and the lines after it are appended to that one, so a
        // title has to come before the first sequence line.
        if (line[0] == '>') {
            names.push_back(line.substr(1));
            seqs.emplace_back();
        } else {
            seqs.back() += line;
        }
    }
    test::TempFolder dir;
    test::WriteWholeFile(dir / "ite.R", kITER);
    // The script gets the same table and gene file as the code under test. Its messages are
    // discarded, so the exit status is what reveals a failed run.
    ASSERT_EQ(std::system(("Rscript '" + (dir / "ite.R") + "' '" + kShipped + "' '" + genes + "' > '" + (dir / "r.txt") +
                           "' 2>/dev/null")
                              .c_str()),
              0);
    std::array<std::vector<double>, 4> ours;
    for (int method = 0; method < 4; ++method) {
        ITERun run;
        std::array<double, 64> w{};
        std::array<bool, 64> used{};
        ReadITEWeights(kShipped, w, run.sRefName, method, used);
        // Fresh copies for each method, because the call may remove sequences and names from its
        // arguments. Without them a removal under one method would shift the gene numbers of the
        // next.
        std::vector<std::string> s = seqs, nm = names;
        long n = static_cast<long>(s.size());
        std::string out;
        ComputeITE(s, nm, n, run, w, used, out, ours[static_cast<std::size_t>(method)], host().progress());
        EXPECT_EQ(run.sRefName, "Escherichia coli");
    }
    std::ifstream r(dir / "r.txt");
    int compared = 0;
    while (std::getline(r, line)) {
        // A line of R holds the method, the gene number from 1 and the index, hence g - 1 below.
        std::istringstream fields(line);
        int method = 0;
        std::size_t g = 0;
        double value = 0;
        fields >> method >> g >> value;
        EXPECT_NEAR(ours[static_cast<std::size_t>(method)][g - 1], value, 1e-10) << method << " " << g;
        ++compared;
    }
    // 4 methods times 200 genes. Without this check an empty or shortened R output would pass.
    EXPECT_EQ(compared, 800);
}

}  // namespace
}  // namespace korvi::analysis::codonusage
