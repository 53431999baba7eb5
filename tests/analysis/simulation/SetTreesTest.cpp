// Trees of many data sets with their consensus, and the file of their
// distance matrices: the report's layout, and one R run (ape, phangorn)
// with PHYLIP neighbor checking the trees, the consensus and the file.

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <sstream>

#include "analysis/simulation/EvolverCalls.h"
#include "analysis/simulation/SetTrees.h"
#include "foundation/FileUtil.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "SimTestSupport.h"

namespace korvi::analysis::simulation {
namespace {

using testing::RunIn;

// The oracle run hands this count to neighbor and to the R script, and the expected number of
// answers is computed from it.
constexpr int kSets = 6;
// Must equal the number of names in kNames and of leaves in the tree of SimulatedSets, whose
// output is cut into blocks of this many lines.
constexpr int kSeqs = 8;
// Be(ta carries a parenthesis, which is structure in a Newick tree. Tree reports must therefore
// write it Be_ta, while the distance file keeps it as it stands.
const std::vector<std::string> kNames{"Alpha", "Be(ta", "Gamma", "Delta", "Epsilon", "Zeta", "Eta", "Theta"};

// kSets simulated nucleotide sets on one 8-leaf tree, as the program holds
// them (U for T).
seqio::MultSetData SimulatedSets(int length) {
    // A fixed seed, so that whatever draws from the shared generator repeats from run to run.
    Random::global().seed(99);
    StateFreq f{};
    f[0] = 0.3, f[1] = 0.2, f[2] = 0.2, f[3] = 0.3;
    const std::string tree = "(((1:0.05,2:0.1):0.04,(3:0.2,4:0.05):0.03):0.05,((5:0.1,6:0.1):0.02,(7:0.3,8:0.04):0.05));";
    std::string out, error;
    EXPECT_TRUE(ESimulateBaseSets(BaseControlText(kSeqs, length, kSets, -1, tree, BaseModel::HKY85, 4, 0.5, 4, f, 12345),
                                  out, error))
        << error;
    // Done on the whole text before it is cut up, so every set gets the program's U. The oracle
    // test turns U back into T for ape.
    for (char& c : out)
        if (c == 'T') c = 'U';
    const std::vector<std::string> lines = SplitAt(TrimWhiteSpace(out), "\n");
    seqio::MultSetData data;
    for (int s = 0; s < kSets; ++s) data.vSeqSet.emplace_back(std::vector<std::string>(lines.begin() + s * kSeqs, lines.begin() + (s + 1) * kSeqs));
    data.sSeqName = kNames;
    data.lNumSeqPerSet = kSeqs;
    data.lSetSeqLen.assign(kSets, length);
    data.lNumSet = kSets;
    data.bAligned = data.bIsNuc = true;
    return data;
}

// The index picks the distance and the name is what the report prints, so callers must pass a
// matching pair. Alpha is 0 unless given.
GenDistOpt Nuc(std::int16_t index, const char* name, double alpha = 0) { return {index, alpha, 0.5, name}; }

// The outgroup is an index from 0, so 2 is Gamma, the name the layout test expects. The FastME
// settings are filled in for every method; tests that need others overwrite them afterwards.
TreeBuildOpt Method(tree::DistTreeMethod m) {
    TreeBuildOpt o;
    o.iMethod = static_cast<short>(m);
    o.lOutgroup = 2;
    o.tFastME = {1, 1, 1};
    return o;
}

// The text between "Trees:" and the consensus heading: one tree per line.
std::string TreeLines(const std::string& report) {
    // The 8 steps over "Trees:" (6 characters) and its CR LF (2). Each tree ends in a bare LF, so
    // searching for the double CR LF before "Majority" leaves the last tree's LF in the result.
    const std::size_t from = report.find("Trees:" + kCrLf) + 8;
    return report.substr(from, report.find(kCrLf + kCrLf + "Majority") - from);
}

std::string Consensus(const std::string& report) {
    const std::size_t heading = report.find("Majority-rule consensus tree from");
    // The search starts at the heading, because blank lines and semicolons also occur before it.
    // The 4 steps over CR LF CR LF, and the + 1 below keeps the closing semicolon, without which
    // the text is no complete Newick tree.
    const std::size_t from = report.find(kCrLf + kCrLf, heading) + 4;
    return report.substr(from, report.find(';', from) + 1 - from);
}

TEST(SetTrees, ReportLayoutAndRefusals) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const seqio::MultSetData data = SimulatedSets(300);
    std::string out, error;
    ASSERT_TRUE(BuildSetTrees(Method(tree::DistTreeMethod::NJ), Nuc(3, "K80", 0.5), tree::DistInputKind::Nucleotide,
                              {}, data, out, error, nullptr, false, nullptr))
        << error;
    // With 0 as its start, rfind can match only at the very beginning, so a result of 0 means that
    // the report opens with this text.
    EXPECT_EQ(out.rfind("Phylogenetics with KORVI\r\n\r\nI. Distance options:\r\nGenetic distance: K80\r\n\r\n"
                        "  Shape parameter alpha: 0.5\r\n\r\n\r\nII.",
                        0),
              0u);
    EXPECT_NE(out.find("II. Tree options: \r\nOutgroup: Gamma\r\nInput order randomized: No\r\n\r\n\r\nTrees:\r\n"),
              std::string::npos);
    EXPECT_EQ(SplitAt(TreeLines(out), "\n").size(), kSets + 1u);  // the LF after the last tree
    EXPECT_NE(TreeLines(out).find("Be_ta"), std::string::npos);
    EXPECT_EQ(TreeLines(out).find("xzxz"), std::string::npos);
    EXPECT_NE(out.find("Majority-rule consensus tree from 6 data sets.\r\n\r\n("), std::string::npos);
    // 52 is the length of the expected ending: the semicolon, CR LF, and the 49 characters of the
    // note. Nothing may follow the note.
    EXPECT_EQ(out.substr(out.size() - 52), ";\r\n(The values next to nodes are percentage values.)");
    // Six data trees and a consensus were computed, yet the host is handed a single tree entry.
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 2);

    ASSERT_TRUE(BuildSetTrees(Method(tree::DistTreeMethod::FastME), Nuc(8, "LogDet"), tree::DistInputKind::Nucleotide,
                              {}, data, out, error, nullptr, false, nullptr));
    EXPECT_NE(out.find("LogDet\r\n(Please read 'KORVI team. 2003."), std::string::npos);
    EXPECT_NE(out.find("programs.)\r\n\r\n\r\n\r\nII."), std::string::npos);
    EXPECT_NE(out.find("Initial tree generation: GME.\r\nTree swapping: Balanced.\r\n"), std::string::npos);
    // The search is case-sensitive, so the leaf name Alpha in the trees does not match. With alpha
    // at 0 the report must leave out its shape parameter line.
    EXPECT_EQ(out.find("alpha"), std::string::npos);

    TreeBuildOpt fitch = Method(tree::DistTreeMethod::Fitch);
    // These settings show up in the report as input order randomized 3 times and global
    // optimization switched on.
    fitch.tFitch = {true, 3, true, false};
    ASSERT_TRUE(BuildSetTrees(fitch, Nuc(10, "MLCompositeF84"), tree::DistInputKind::Nucleotide, {}, data, out, error,
                              nullptr, false, nullptr));
    EXPECT_NE(out.find("Input order randomized: Yes. Randomized for 3 times.\r\nGlobal optimization: Yes.\r\n"),
              std::string::npos);

    // FastME from the user's tree: the tree reaches FastME on the placeholders.
    TreeBuildOpt user = Method(tree::DistTreeMethod::FastME);
    // 0 chooses the user's tree as the start, where the settings from Method gave GME. The tree
    // list is then required: the same options with an empty list are refused below.
    user.tFastME.lInitialTree = 0;
    // The tree must use the name as reports write it, Be_ta, since the parenthesis of Be(ta would
    // break the Newick text.
    tree::UserTreeList userTree{{"(((Alpha,Be_ta),(Gamma,Delta)),((Epsilon,Zeta),(Eta,Theta)));"}, 1};
    ASSERT_TRUE(BuildSetTrees(user, Nuc(2, "JC69"), tree::DistInputKind::Nucleotide, userTree, data, out, error,
                              nullptr, false, nullptr))
        << error;
    EXPECT_NE(out.find("Initial tree generation: user tree."), std::string::npos);
    EXPECT_FALSE(BuildSetTrees(user, Nuc(2, "JC69"), tree::DistInputKind::Nucleotide, {}, data, out, error, nullptr,
                               false, nullptr));

    // Li (1993) distances of codon sets give their trees; too few sequences; no set.
    seqio::MultSetData codon = data;
    EXPECT_TRUE(BuildSetTrees(Method(tree::DistTreeMethod::NJ), {1, 0, 0.5, "Li93Ka"}, tree::DistInputKind::Codon, {},
                              codon, out, error, nullptr, false, nullptr))
        << error;
    seqio::MultSetData two = data;
    // Only the count is lowered; the record still holds eight names and sequences.
    two.lNumSeqPerSet = 2;
    EXPECT_FALSE(BuildSetTrees(Method(tree::DistTreeMethod::NJ), Nuc(3, "K80"), tree::DistInputKind::Nucleotide, {}, two,
                               out, error, nullptr, false, nullptr));
    seqio::MultSetData none = data;
    none.lNumSet = 0;
    EXPECT_FALSE(BuildSetTrees(Method(tree::DistTreeMethod::NJ), Nuc(3, "K80"), tree::DistInputKind::Nucleotide, {}, none,
                               out, error, nullptr, false, nullptr));

    // A set whose distances fail gives no tree, and the heading counts the trees built.
    seqio::MultSetData broken = data;
    // Gaps alone leave no site to compare, so this set can have no distances. The length stays
    // 300, in step with lSetSeqLen. The build must still succeed on the other five sets and say
    // that one is left out.
    for (auto& s : *broken.vSeqSet[1]) s = std::string(300, '-');
    ASSERT_TRUE(BuildSetTrees(Method(tree::DistTreeMethod::NJ), Nuc(10, "MLCompositeF84"), tree::DistInputKind::Nucleotide,
                              {}, broken, out, error, nullptr, false, nullptr))
        << error;
    EXPECT_NE(out.find("Majority-rule consensus tree from 5 data sets."), std::string::npos) << out;
    EXPECT_NE(out.find("1 of the 6 data sets gave no tree"), std::string::npos);
}

TEST(SetDistFile, BlocksPathsAndSkippedSets) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // Only the extension of the file name is replaced, so the dot in the folder run.1 is left
    // alone. A name without extension gets .dis appended, and an empty path stays empty.
    EXPECT_EQ(SetDistFilePath("/data/run.1/sim.fas"), "/data/run.1/sim.dis");
    EXPECT_EQ(SetDistFilePath("/data/sim"), "/data/sim.dis");
    EXPECT_EQ(SetDistFilePath(""), "");

    seqio::MultSetData data = SimulatedSets(200);
    // The record still holds six sets, but lNumSet decides how many are written.
    data.lNumSet = 3;
    test::TempFolder folder;
    std::string out, error;
    ASSERT_TRUE(WriteSetDistMatrices(Nuc(3, "K80"), tree::DistInputKind::Nucleotide, data, folder / "sim.dis", out, error,
                                     nullptr, nullptr, 5));
    EXPECT_EQ(out, "Distance matrices have been saved to " + folder / "sim.dis");
    const std::vector<std::string> lines = SplitAt(test::ReadWholeFile(folder / "sim.dis"), kCrLf);
    // A block takes ten lines: an empty one, the number of sequences and eight rows. Three blocks
    // make 30, and the line ends after the last row add two more pieces to the split.
    ASSERT_EQ(lines.size(), 3u * 10 + 2);  // the file ends with CR LF after the last row
    EXPECT_EQ(lines[0], "");
    EXPECT_EQ(lines[1], "8");
    EXPECT_EQ(lines[2], "Alpha     ");  // padded, as PHYLIP reads the first name
    EXPECT_EQ(lines[3].substr(0, 10), "Be(ta     ");
    // The matrix is a lower triangle: a row holds one value of 9 characters for each sequence
    // before it, after a name of 10. The second row thus has 10 + 9 characters and the eighth 10 +
    // 7 * 9 = 73.
    EXPECT_EQ(lines[3].size(), 10u + 9);
    EXPECT_EQ(lines[9].size(), 10u + 7 * 9);
    EXPECT_EQ(lines[10], "");
    EXPECT_EQ(lines[11], "8");

    // Index 1 is data set 2 in the message, which counts from 1.
    for (auto& s : *data.vSeqSet[1]) s = std::string(200, '-');
    ASSERT_TRUE(WriteSetDistMatrices(Nuc(10, "MLCompositeF84"), tree::DistInputKind::Nucleotide, data,
                                     folder / "sim.dis", out, error, nullptr, nullptr, 5));
    EXPECT_NE(out.find("The distances of data sets 2 could not be computed"), std::string::npos);
    // The second run replaces the file instead of adding to it, and the failed set leaves no block
    // behind: two blocks of ten lines and the two pieces at the end.
    EXPECT_EQ(SplitAt(test::ReadWholeFile(folder / "sim.dis"), kCrLf).size(), 2u * 10 + 2);
}

// Arguments are the folder, the number of sets and the answer file; the set, tree and neighbor
// files must exist before it runs. Tree lines give a tag, the set, the Robinson-Foulds distance
// and the largest patristic difference; clade lines give "ape" or "ours", the clade and its
// percentage. A clade is named by the side of its split without the alphabetically first tip, so
// rooting does not matter: {Alpha, Be_ta} becomes Delta,Epsilon,Eta,Gamma,Theta,Zeta. The commas
// without blanks keep it one field for the reader below.
const char* const kOracle = R"(
suppressMessages({library(ape); library(phangorn)})
args <- commandArgs(TRUE); dir <- args[1]; N <- as.integer(args[2])
models <- c(P="raw", JC69="JC69", K80="K80", F84="F84", TN93="TN93", LogDet="logdet")
out <- c()
cmp <- function(a, b) {
  ca <- cophenetic(a); cb <- cophenetic(b)[rownames(ca), colnames(ca)]
  c(RF.dist(unroot(a), unroot(b)), max(abs(ca - cb)))
}
sets <- lapply(1:N, function(i) read.dna(file.path(dir, paste0("set", i, ".fas")), format="fasta"))
for (m in names(models)) {
  ours <- read.tree(file.path(dir, paste0("ours_", m, ".tre")))
  for (i in 1:N) { r <- cmp(ours[[i]], nj(dist.dna(sets[[i]], model=models[[m]])))
                   out <- c(out, sprintf("%s %d %g %g", m, i, r[1], r[2])) }
}
ours <- read.tree(file.path(dir, "ours_UPGMA.tre"))
for (i in 1:N) { r <- cmp(ours[[i]], upgma(dist.dna(sets[[i]], model="K80")))
                 out <- c(out, sprintf("UPGMA %d %g %g", i, r[1], r[2])) }
nb <- read.tree(file.path(dir, "outtree")); ours <- read.tree(file.path(dir, "ours_K80.tre"))
for (i in 1:N) { r <- cmp(ours[[i]], nb[[i]]); out <- c(out, sprintf("neighbor %d %g %g", i, r[1], r[2])) }
all <- sort(ours[[1]]$tip.label); n <- length(all)
key <- function(tips) { s <- sort(tips); if (all[1] %in% s) s <- sort(setdiff(all, s)); paste(s, collapse=",") }
clades <- function(tr, values, tag) {
  for (nd in (n+2):(n+tr$Nnode)) { tips <- tr$tip.label[Descendants(tr, nd, "tips")[[1]]]
    if (length(tips) >= 2 && length(tips) <= n - 2) out <<- c(out, sprintf("%s %s %s", tag, key(tips), values[nd-n])) }
}
cons <- consensus(ours, p=0.5)
clades(cons, sprintf("%.4f", 100 * prop.clades(cons, ours) / N), "ape")
mine <- read.tree(file.path(dir, "ours_consensus.tre"))
clades(mine, mine$node.label, "ours")
writeLines(out, args[3])
)";

// Every tree equals ape's nj(dist.dna(model = ...)) and phangorn's upgma
// (topology, and patristic distances to the 5 decimals the trees are
// written with); PHYLIP neighbor reads the ".dis" file and gives the same
// trees; the consensus clades and percentages are ape's consensus(p = 0.5).
TEST(SetTrees, OracleChecksWithApePhangornAndNeighbor) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const seqio::MultSetData data = SimulatedSets(800);
    test::TempFolder folder;
    for (int s = 0; s < kSets; ++s) {
        std::string fasta;
        for (int i = 0; i < kSeqs; ++i) {
            std::string seq = (*data.vSeqSet[s])[i];
            for (char& c : seq)
                if (c == 'U') c = 'T';
            // The name must be the one in the tree reports, because the script looks up rows and
            // columns of its distance matrices by tip name.
            fasta += ">" + std::string(i == 1 ? "Be_ta" : kNames[i]) + "\n" + seq + "\n";
        }
        // Numbered from 1, as the script's loop counts the sets.
        test::WriteWholeFile(folder / ("set" + std::to_string(s + 1) + ".fas"), fasta);
    }
    // The names must match those in the script's models vector, which uses them to find the ours_
    // files.
    const std::pair<std::int16_t, const char*> models[] = {{0, "P"},   {2, "JC69"}, {3, "K80"},
                                                           {5, "F84"}, {6, "TN93"}, {8, "LogDet"}};
    std::string out, error;
    for (const auto& [index, name] : models) {
        ASSERT_TRUE(BuildSetTrees(Method(tree::DistTreeMethod::NJ), Nuc(index, name), tree::DistInputKind::Nucleotide,
                                  {}, data, out, error, nullptr, false, nullptr))
            << name << ": " << error;
        test::WriteWholeFile(folder / ("ours_" + std::string(name) + ".tre"), TreeLines(out));
        // K80 is the model whose trees the script passes to ape's consensus, so this program's
        // consensus must come from the same run.
        if (std::string(name) == "K80") {
            // The consensus with its percentages as node labels, as R reads them.
            const std::string labelled =
                std::regex_replace(Consensus(out), std::regex(R"(\):\[([^\]]*)\]0\.1)"), ")$1:0.1");
            test::WriteWholeFile(folder / "ours_consensus.tre", labelled);
        }
    }
    ASSERT_TRUE(BuildSetTrees(Method(tree::DistTreeMethod::UPGMA), Nuc(3, "K80"), tree::DistInputKind::Nucleotide, {},
                              data, out, error, nullptr, false, nullptr));
    test::WriteWholeFile(folder / "ours_UPGMA.tre", TreeLines(out));

    seqio::MultSetData plainNames = data;
    // neighbor copies names into its Newick output, where a parenthesis would break the tree. The
    // plain name also matches the tips of the trees it is compared with.
    plainNames.sSeqName[1] = "Be_ta";
    ASSERT_TRUE(WriteSetDistMatrices(Nuc(3, "K80"), tree::DistInputKind::Nucleotide, plainNames, folder / "infile", out,
                                     error, nullptr, nullptr, 5));
    // The answers go to neighbor's menu in order: L for a lower-triangular matrix, M for several
    // data sets, their number, an odd random seed, and Y to start. It reads "infile" and writes
    // "outtree" in the current folder. The folder must be fresh, since an output file already
    // there would bring up a question that takes one of these answers.
    RunIn(folder.path(), "printf 'L\\nM\\n" + std::to_string(kSets) + "\\n5\\nY\\n' | /usr/lib/phylip/bin/neighbor >/dev/null 2>&1");

    test::WriteWholeFile(folder / "check.R", kOracle);
    // The folder is "." because RunIn has already changed into it. Merging the error stream puts
    // R's messages into the text of a failed test.
    RunIn(folder.path(), "Rscript --vanilla check.R . " + std::to_string(kSets) + " answer.txt 2>&1");
    std::istringstream answer(test::ReadWholeFile(folder / "answer.txt"));
    std::map<std::string, std::string> ape, ours;
    int compared = 0;
    for (std::string line; std::getline(answer, line);) {
        std::istringstream fields(line);
        std::string what, a, b;
        // For a tree line a is the set and b the topology distance, with the patristic difference
        // still to be read; for a clade line a is the clade and b its percentage.
        fields >> what >> a >> b;
        if (what == "ape") ape[a] = b;
        else if (what == "ours") ours[a] = b;
        else {
            ++compared;
            EXPECT_EQ(a.empty() ? "" : b, "0") << line;  // same topology
            double diff = 0;
            fields >> diff;
            // The pairwise F84, TN93 and LogDet of this program are other
            // variants than ape's (their distances differ in the 4th
            // digit): only their topologies are compared.
            if (what != "F84" && what != "TN93" && what != "LogDet") {
                // neighbor starts from the distances as rounded in the file, so its trees may
                // differ a little more than those R computes from the sequences.
                EXPECT_LT(diff, what == "neighbor" ? 1e-4 : 3e-5) << line;
            }
        }
    }
    // Six models, UPGMA and neighbor give 8 answers for each set, 48 in all. Without this count an
    // empty answer file would pass the loop above.
    EXPECT_EQ(compared, 8 * kSets) << "Rscript with ape and phangorn must answer for every tree";
    ASSERT_FALSE(ape.empty());
    for (const auto& [clade, percent] : ape) {
        ASSERT_TRUE(ours.count(clade)) << clade;
        EXPECT_NEAR(std::stod(ours[clade]), std::stod(percent), 0.1) << clade;
    }
    // The reverse check covers only clades above 50 percent, as ape's consensus at p = 0.5 need
    // not hold the others. A clade in 3 of the 6 sets has exactly 50 and is not checked.
    for (const auto& [clade, percent] : ours)
        if (std::stod(percent) > 50) { EXPECT_TRUE(ape.count(clade)) << clade; }
}

}  // namespace
}  // namespace korvi::analysis::simulation
