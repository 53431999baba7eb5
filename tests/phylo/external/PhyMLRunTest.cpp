// PhyML runs: the command line of the window's choices, its checks, the time
// stamp of the kept files, and a run against PhyML run by hand.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "foundation/DOSOutput.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "phylo/external/PhyMLRun.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::phylo::external {
namespace {

using Strings = std::vector<std::string>;
namespace fs = std::filesystem;

// Six named sequences of 150 sites, as the header line announces; the header and the rows must
// change together. The number of sequences also fixes a later result, since an unrooted tree of
// six tips that forks in two at every node has 6 - 3 = 3 inner branches, the 3 support labels
// counted in the last test. "Zeta" is the outgroup there.
const std::string kData =
    "6 150\n"
    "Alpha      TTCCCCCATGCAATTCGGAATCCTGTCCGTAATGTAGACGAAATAGAAGAGCGTTTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTAATCAGAGATAAGCCAGGCCTCTCCGCCCCCTTACAAAAGCAGTTGCACCTAACCACG\n"
    "Beta       CTCCCCCATGCAATTCGGAATCCTGTCCGTAACGAAGGCGAAATAGAAGAGCGTCTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTATTCAGAAATAAGCCAGGGCTCTCCACCCCCTTATAAAAGCAGGTGCACCTAACCACG\n"
    "Gamma      TTTCCTAATGCAATTCAAAATCATATTCGTAATGTGGCCGAAATAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATTCAGGAGCTAACCTGAGGTAGGCCAGGTCTCTCAGCCCCCTTATAAAAGCTGTTGCACCCAGCCAAG\n"
    "Delta      TTTCCTAATGCAATTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTGAGGTAGGCCAGGTCTCGCAGCACCCTTATAAAAGCTGCTGCACCCAGCTAAA\n"
    "Epsilon    TTTCTTAATGCAACTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATGTTTTTGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTGGGGTAGGCCAGGTCTAGCAGCACCCTTATGAAAGCTGCTGTACCCAGCTAAG\n"
    "Zeta       ATTCCTCATGCAATTCAAAATCATGTCTGTAGTGTAGTCGAAATACTAAACTATTCTACGGTGGATGCCGAATTCCTCCTTATTCAGCATCTAACCTGAGGTATAACAGGCCTCTACGCATCCTTATAAAACTTGTTGCACCTAGTCAAG\n";

// Builds the command line with fixed file names and the seed 9, so the expected lists can name
// "d.phy", "t.txt" and "9" literally. `trees` stands for the number of user trees at hand. A
// refusal fails the test but does not stop it, and `focus` is printed with the failure.
Strings Arguments(const PhyMLOptions& o, std::size_t trees = 0) {
    Strings args;
    std::string focus;
    EXPECT_TRUE(PhyMLArguments(o, 9, "d.phy", "t.txt", trees, args, focus)) << focus;
    return args;
}

TEST(PhyMLCommandLine, WorkedExamples) {
    // These words close the command line in each example; the 9 is the seed that Arguments passes.
    const Strings tail = {"--r_seed", "9", "--no_memory_check", "--quiet"};
    auto with = [&](Strings head) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    // The typical run: HKY85 with its ratio estimated; "-m" before "-t", as PhyML 3.3 wants.
    EXPECT_EQ(Arguments(PhyMLOptions{}),
              with({"-i", "d.phy", "-d", "nt", "-m", "HKY85", "-t", "e", "-f", "e", "-c", "1", "-s", "BEST", "-o", "tlr"}));
    // Several data sets add "-n" straight after the data file. JC69 has no transition/transversion
    // ratio, so "-t" is absent although the options still ask for its estimate.
    PhyMLOptions sets;
    sets.sets = 3;
    sets.model = 0;
    EXPECT_EQ(Arguments(sets), with({"-i", "d.phy", "-n", "3", "-d", "nt", "-m", "JC69", "-f", "e", "-c", "1", "-s",
                                     "BEST", "-o", "tlr"}));
    // The model number counts within the list for the data type: 1 is WAG for proteins here, while
    // 5 is TN93 for DNA below. No "-t" appears for proteins. Gamma rates bring "-a" and the typed
    // number of categories, where the runs without gamma say "-c 1".
    PhyMLOptions aa;
    aa.protein = true;
    aa.model = 1;
    aa.gamma = true;
    aa.numCat = "5";
    aa.bootstrap = true;
    aa.numResample = "2";
    aa.optimization = 3;
    aa.printSiteLnL = true;
    EXPECT_EQ(Arguments(aa), (Strings{"-i", "d.phy", "-b", "2", "-d", "aa", "-m", "WAG", "-f", "e", "-a", "e", "-c",
                                      "5", "-s", "BEST", "-o", "l", "--print_site_lnl", "--r_seed", "9",
                                      "--no_memory_check", "--quiet"}));
    // Typed values take the place of the "e" that asks for an estimate, and their text is passed
    // on unchanged. The user tree's "-u" stands where "-s BEST" would. The categories were not set
    // here, so "-c 4" shows the default, which counts only once gamma is on.
    PhyMLOptions user;
    user.userTree = true;
    user.model = 5;
    user.estimateT = false;
    user.t = "3.5";
    user.gamma = true;
    user.estimateAlpha = false;
    user.alpha = "0.25";
    EXPECT_EQ(Arguments(user, 1), with({"-i", "d.phy", "-d", "nt", "-m", "TN93", "-t", "3.5", "-f", "e", "-a", "0.25",
                                        "-c", "4", "-u", "t.txt", "-o", "tlr"}));
}

// These refusals come back as false after one message box, unlike the raised errors of the next
// test. Some boxes only inform, others ask a question whose answer No ends the attempt.
TEST(PhyMLCommandLine, BadValuesAreRefusedOrQuestioned) {
    struct Case {
        const char* what;
        PhyMLOptions options;
        std::size_t trees;
        // Empty for a box that only informs; the loop then scripts OK for it.
        std::optional<MsgResult> answer;
        const char* message;
    };
    auto with = [](auto change) {
        PhyMLOptions o;
        change(o);
        return o;
    };
    // 0.3 lies inside the accepted range of 0.05 to 100, so it is questioned and not refused
    // outright. The second case asks for a user tree while `trees` is 0.
    const std::vector<Case> cases = {
        {"ratio 0.3, No", with([](PhyMLOptions& o) { o.estimateT = false, o.t = "0.3"; }), 0, MsgResult::No,
         "Are you sure that you want to set 'Transition/transversion ratio' to 0.3 (which is unusually small)?"},
        {"no tree file", with([](PhyMLOptions& o) { o.userTree = true; }), 0, {},
         "Please open a user tree file, or choose 'Search for best tree'."},
    };
    for (const Case& c : cases) {
        // A new host for each case, so the count of messages below covers this case alone. The
        // answer must be queued before the call that opens the box.
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(c.answer.value_or(MsgResult::OK));
        Strings args;
        std::string focus;
        EXPECT_FALSE(PhyMLArguments(c.options, 1, "d", "t", c.trees, args, focus)) << c.what;
        // Stops the test unless there is exactly one message, since the next line reads the first.
        ASSERT_EQ(ui.messages.size(), 1u) << c.what;
        EXPECT_EQ(ui.messages[0].text, c.message) << c.what;
    }
    // Two sets and three trees are refused; three and three are asked about.
    test::ScriptedHost ui;
    test::UseHost use(ui);
    // The answers are used in order: OK closes the refusal of two sets with three trees, and No
    // declines the question about three sets with three trees.
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::No);
    PhyMLOptions paired;
    paired.userTree = true;
    paired.sets = 2;
    Strings args;
    std::string focus;
    EXPECT_FALSE(PhyMLArguments(paired, 1, "d", "t", 3, args, focus));
    // The 36 characters end right after "tree", so the rest of the sentence is not pinned here.
    // The total in the next check is 2 sets times 3 trees, 6 evaluations.
    EXPECT_EQ(ui.messages[0].text.substr(0, 36), "You have 2 data sets and 3 user tree");
    EXPECT_NE(ui.messages[0].text.find("totaling 6 evaluation."), std::string::npos);
    paired.sets = 3;
    // With equal counts, tree k goes with data set k. The call still returns false, but now
    // because the question was answered No. Its text is the second message, as both calls share
    // one host.
    EXPECT_FALSE(PhyMLArguments(paired, 1, "d", "t", 3, args, focus));
    EXPECT_NE(ui.messages[1].text.find("user tree2 will be evaluated by data set 2"), std::string::npos);
}

// A typed value is one number of the range PhyML takes (it holds the ratio
// within 0.05..100 and alpha within 0.01..1000 in silence), or it is
// refused naming the box and what was typed: never rounded, never read from
// its leading digits.
TEST(PhyMLCommandLine, TypedValuesOutsideTheirRangeAreRefusedByName) {
    // `set` types a text into one box and also switches on the option that brings the box into
    // play. A plain function pointer is enough because the lambdas below capture nothing.
    struct Case {
        void (*set)(PhyMLOptions&, const char*);
        const char* typed;
        const char* refusal;
    };
    // Clearing `estimateT` matters: while it is set, the command line carries "-t e" and not the
    // typed ratio.
    const auto ratio = [](PhyMLOptions& o, const char* typed) { o.estimateT = false, o.t = typed; };
    const auto alpha = [](PhyMLOptions& o, const char* typed) { o.gamma = true, o.estimateAlpha = false, o.alpha = typed; };
    const auto categories = [](PhyMLOptions& o, const char* typed) { o.gamma = true, o.numCat = typed; };
    const auto samples = [](PhyMLOptions& o, const char* typed) { o.bootstrap = true, o.numResample = typed; };
    // The ratio and alpha boxes have two wordings, one for text that is no number and one for a
    // number out of range. The two whole-number boxes use a single wording for both. The inputs
    // sit where a lenient reader would go wrong: "0,5" must not become 0, "4.6" must not become 5,
    // and "3abc" must not become 3.
    const std::vector<Case> cases = {
        {ratio, "x", "The box \"Transition/transversion ratio\" holds \"x\", which is not a number."},
        {ratio, "0.04", "The box \"Transition/transversion ratio\" holds \"0.04\", which is not a number from 0.05 to 100."},
        {ratio, "100.5", "The box \"Transition/transversion ratio\" holds \"100.5\", which is not a number from 0.05 to 100."},
        {alpha, "0,5", "The box \"Alpha parameter\" holds \"0,5\", which is not a number."},
        {alpha, "0.009", "The box \"Alpha parameter\" holds \"0.009\", which is not a number from 0.01 to 1000."},
        {alpha, "2000", "The box \"Alpha parameter\" holds \"2000\", which is not a number from 0.01 to 1000."},
        {categories, "1.4", "The box \"Number of categories\" holds \"1.4\", which is not a whole number from 2 to 2147483647."},
        {categories, "4.6", "The box \"Number of categories\" holds \"4.6\", which is not a whole number from 2 to 2147483647."},
        {samples, "1", "The box \"Num. samples\" holds \"1\", which is not a whole number from 2 to 2147483647."},
        {samples, "3abc", "The box \"Num. samples\" holds \"3abc\", which is not a whole number from 2 to 2147483647."},
    };
    for (const Case& c : cases) {
        PhyMLOptions o;
        c.set(o, c.typed);
        Strings args;
        std::string focus;
        // The call is made twice because the first checks the kind of error and the second catches
        // it again to compare its whole text.
        EXPECT_REFUSAL(PhyMLArguments(o, 1, "d", "t", 0, args, focus)) << c.typed;
        EXPECT_EQ(test::Raised([&] { PhyMLArguments(o, 1, "d", "t", 0, args, focus); }).description, c.refusal);
    }
    // The ends of the ranges are taken as typed.
    PhyMLOptions ends;
    // Both setters work on the same options, so one command line shows both upper limits, written
    // "100" and "1000" just as typed.
    ratio(ends, "100");
    alpha(ends, "1000");
    EXPECT_EQ(Arguments(ends), (Strings{"-i", "d.phy", "-d", "nt", "-m", "HKY85", "-t", "100", "-f", "e", "-a", "1000",
                                        "-c", "4", "-s", "BEST", "-o", "tlr", "--r_seed", "9", "--no_memory_check",
                                        "--quiet"}));
}

TEST(PhyMLKeptFiles, TimeStampAndNames) {
    // The fields follow the C library's counting: years from 1900 and months from 0, so 11 is
    // December. The minute 5 and the second 9 have one digit to show that the stamp pads them to
    // "05" and "09".
    std::tm when{};
    when.tm_year = 2026 - 1900;
    when.tm_mon = 11;
    when.tm_mday = 10;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_sec = 9;
    EXPECT_EQ(PhyMLTimeStamp(when), "Dec_10_2026_14_05_09");
    // The stamp follows the data file's name with no separator, hence "gene.fasDec_10" in the
    // expected names.
    const std::string base = "/data/gene.fas" + PhyMLTimeStamp(when) + "_phyml";
    // The first flag stands for the two bootstrap files, the second for the site likelihoods, and
    // the text for the outgroup, which is empty when the trees are not to be rerooted.
    const PhyMLKept kept = PhyMLKeptNames(base, {true, true, ""});
    EXPECT_EQ(kept.tree, "/data/gene.fasDec_10_2026_14_05_09_phyml_tree.txt");
    EXPECT_EQ(kept.stats, "/data/gene.fasDec_10_2026_14_05_09_phyml_stats.txt");
    EXPECT_EQ(kept.bootTrees, "/data/gene.fasDec_10_2026_14_05_09_phyml_boot_tree.txt");
    EXPECT_EQ(kept.bootStats, "/data/gene.fasDec_10_2026_14_05_09_phyml_boot_stats.txt");
    EXPECT_EQ(kept.siteLnL, "/data/gene.fasDec_10_2026_14_05_09_phyml_lk.txt");
    // The box names every kept file and counts them.
    const std::string ending = kCrLf + kCrLf + "The output will also be shown in the display.";
    // The statistics file is listed before the tree file, and the report of a run keeps the same
    // order.
    const std::string two = "1. " + kept.stats + kCrLf + "2. " + kept.tree;
    const std::string boot = kCrLf + "3. " + kept.bootTrees + kCrLf + "4. " + kept.bootStats;
    // The numbers run on without gaps: the site likelihood file is third without a bootstrap and
    // fifth with one, and the count in words changes with it.
    const struct {
        PhyMLProducts products;
        std::string said;
    } boxes[] = {
        {{}, "The output has been saved to two files:" + kCrLf + two + ending},
        {{true, false, ""}, "The output has been saved to four files:" + kCrLf + two + boot + ending},
        {{false, true, ""}, "The output has been saved to three files:" + kCrLf + two + kCrLf + "3. " + kept.siteLnL +
                                ending},
        {{true, true, ""},
         "The output has been saved to five files:" + kCrLf + two + boot + kCrLf + "5. " + kept.siteLnL + ending},
    };
    for (const auto& box : boxes) EXPECT_EQ(PhyMLSavedMessage(PhyMLKeptNames(base, box.products)), box.said);
}

// The outgroup's neighbour becomes the root, the outgroup its first child; a
// support label stays with its branch as the path to the old root turns.
TEST(PhyMLKeptFiles, TreesRootedAtTheOutgroup) {
    // The neighbour of c is the node that joins c and d, so that node becomes the root. The old
    // root, left with a and b, hangs below it as the third child, and the branch between the two
    // keeps its label 0.9 and length 5 although it now points the other way.
    EXPECT_EQ(RootPhyMLTrees("(a:1,b:2,(c:3,d:4)0.9:5);\n", "c"), "(c:3,d:4,(a:1,b:2)0.9:5);\n");
    // Each line is a tree of its own. In the first, b already hangs from the root, so only the
    // order of the children changes. In the second, the old root keeps a and d and moves below the
    // node of b and c. The length 0.00000001 must come through as written, neither rounded nor put
    // in exponent form.
    EXPECT_EQ(RootPhyMLTrees("(a:1,b:2,c:3);\n(a:0.25,(b:1,c:2)1:0.5,d:0.00000001);\n", "b"),
              "(b:2,c:3,a:1);\n(b:1,c:2,(a:0.25,d:0.00000001)1:0.5);\n");
    // PhyML's output without the outgroup, or not a tree, is PhyML's fault.
    EXPECT_TRUE_ERROR(RootPhyMLTrees("(a:1,b:2,c:3);\n", "z"), 62);
    // The outgroup a is present here, so it is the missing closing bracket that must raise the
    // error.
    EXPECT_TRUE_ERROR(RootPhyMLTrees("(a:1,(b:2,c:3);\n", "a"), 62);
}

// Without the line that differs between two runs: the time used.
std::string WithoutTimes(const std::string& text) {
    // Whole lines are dropped, and the kept ones get their line feed back, so both sides of a
    // comparison are treated alike.
    std::string kept;
    for (const std::string& line : SplitAt(text, "\n"))
        if (line.find("Time used") == std::string::npos) kept += line + "\n";
    return kept;
}

TEST(PhyMLRuns, ResultsEqualPhyMLRunByHandAndAreNeverWrittenOverOthers) {
    test::TempFolder folder;
    PhyMLOptions o;
    o.gamma = true;
    Strings args;
    std::string focus;
    // The fixed seed 5 makes the runs repeatable, which the exact comparisons below depend on. The
    // data and tree file names are the constants of PhyMLRun.h, so the same arguments serve the
    // run by hand.
    ASSERT_TRUE(PhyMLArguments(o, 5, kPhyMLDataFile, kPhyMLTreeFile, 0, args, focus));
    DOSOutput runner;
    // The time stamp is written out and not taken from the clock, so that both runs ask for the
    // same names and the second meets the files of the first.
    const std::string base = folder / "gene.fasDec_10_2026_14_05_09_phyml";
    // The empty products ask for no bootstrap or site files and name no outgroup, so the kept tree
    // can be compared with PhyML's own text.
    const PhyMLRunResult first = RunPhyML(PhyMLDefaultPath(), args, {}, kData, "", base, runner);
    ASSERT_TRUE(first.ran) << first.error;
    const PhyMLRunResult second = RunPhyML(PhyMLDefaultPath(), args, {}, kData, "", base, runner);
    ASSERT_TRUE(second.ran) << second.error;
    // The number goes between the base name and the ending, and the first run's files stay as they
    // were.
    EXPECT_EQ(second.kept.tree, base + "_2_tree.txt");
    EXPECT_EQ(WithoutTimes(test::ReadWholeFile(first.kept.stats)), WithoutTimes(test::ReadWholeFile(second.kept.stats)));

    // By hand: the same file and command line in a folder of its own.
    test::TempFolder hand;
    test::WriteWholeFile(hand / kPhyMLDataFile, kData);
    std::string command = "cd '" + hand.path() + "' && " + PhyMLDefaultPath();
    // Each argument is put in single quotes so that the shell hands it on unchanged.
    for (const std::string& a : args) command += " '" + a + "'";
    ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0);
    // PhyML names its results after its input file, adding "_phyml_tree.txt" and
    // "_phyml_stats.txt". The tree must match byte for byte; the statistics are compared without
    // their time lines.
    EXPECT_EQ(test::ReadWholeFile(first.kept.tree), test::ReadWholeFile(hand / (kPhyMLDataFile + "_phyml_tree.txt")));
    EXPECT_EQ(WithoutTimes(test::ReadWholeFile(first.kept.stats)),
              WithoutTimes(test::ReadWholeFile(hand / (kPhyMLDataFile + "_phyml_stats.txt"))));
    // The report gives each file's path followed by its text, statistics first.
    EXPECT_EQ(first.report, first.kept.stats + kCrLf + test::ReadWholeFile(first.kept.stats) + kCrLf + first.kept.tree +
                                kCrLf + test::ReadWholeFile(first.kept.tree));
    // Only the kept files were written beside the data.
    std::size_t files = 0;
    // Two runs with a statistics and a tree file each make 4. The loop counts folders too, so a
    // working folder left behind would show. It must come before the failing run, which uses the
    // same base name.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder.path())) ++files;
    EXPECT_EQ(files, 4u);

    // A failing run: data PhyML cannot read.
    const PhyMLRunResult bad = RunPhyML(PhyMLDefaultPath(), args, {}, "3 2\nno data\n", "", base, runner);
    EXPECT_FALSE(bad.ran);
    EXPECT_FALSE(bad.error.empty());
}

// "Print site lnL" keeps PhyML's site likelihoods and shows them; the trees
// come rooted at the outgroup chosen: ape's root() of PhyML's own tree, the
// support labels moving with their branches, is the same tree.
TEST(PhyMLRuns, SiteLikelihoodsAreKeptAndTreesRootedAtTheOutgroup) {
    ASSERT_TRUE(test::InstalledR({"ape"}));
    PhyMLOptions o;
    // The bootstrap supplies the support labels that the check in R follows through the rerooting;
    // three samples keep the run short.
    o.bootstrap = true;
    o.numResample = "3";
    o.printSiteLnL = true;
    Strings args;
    std::string focus;
    ASSERT_TRUE(PhyMLArguments(o, 5, kPhyMLDataFile, kPhyMLTreeFile, 0, args, focus));
    test::TempFolder folder;
    DOSOutput runner;
    // The products must agree with the options behind `args`: the arguments make PhyML write the
    // bootstrap and site files, and the two flags have them kept.
    const PhyMLRunResult run =
        RunPhyML(PhyMLDefaultPath(), args, {true, true, "Zeta"}, kData, "", folder / "gene_phyml", runner);
    ASSERT_TRUE(run.ran) << run.error;
    test::TempFolder hand;
    test::WriteWholeFile(hand / kPhyMLDataFile, kData);
    // The same arguments and seed give PhyML's own tree, not yet rooted at Zeta, as the starting
    // point for ape.
    std::string command = "cd '" + hand.path() + "' && " + PhyMLDefaultPath();
    for (const std::string& a : args) command += " '" + a + "'";
    ASSERT_EQ(std::system((command + " > /dev/null 2>&1").c_str()), 0);

    // The heading "P(D|M)" is looked for first, so that the equality below cannot be met by two
    // empty texts.
    const std::string siteLnL = test::ReadWholeFile(hand / (kPhyMLDataFile + "_phyml_lk.txt"));
    EXPECT_NE(siteLnL.find("P(D|M)"), std::string::npos);
    EXPECT_EQ(test::ReadWholeFile(run.kept.siteLnL), siteLnL);
    EXPECT_TRUE(run.report.ends_with(run.kept.siteLnL + kCrLf + siteLnL)) << run.report.substr(0, 300);

    const std::string rooted = test::ReadWholeFile(run.kept.tree);
    // With the position 0, rfind succeeds only at the very start, so this checks that Zeta is the
    // root's first child.
    EXPECT_EQ(rooted.rfind("(Zeta:", 0), 0u) << rooted;
    // `a` is PhyML's tree rooted by ape, and `b` is the kept tree. The function `labels` writes
    // each clade as its sorted tip names joined to its support label, and drops the first entry,
    // the root, which holds all the tips. Comparing these as sets ignores the order of the nodes
    // but catches a label that ended up on the wrong branch.
    test::WriteWholeFile(folder / "check.R",
                         "library(ape)\n"
                         "a <- root(read.tree(commandArgs(TRUE)[1]), 'Zeta', edgelabel = TRUE)\n"
                         "b <- read.tree(commandArgs(TRUE)[2])\n"
                         "labels <- function(t) {\n"
                         "  clades <- sapply(prop.part(t), function(p) paste(sort(t$tip.label[p]), collapse = ','))\n"
                         "  paste(clades, t$node.label, sep = '=')[-1]\n"
                         "}\n"
                         "cat(isTRUE(all.equal(a, b)), setequal(labels(a), labels(b)), length(labels(b)), '\\n')\n");
    // The two file arguments must stay in this order, PhyML's tree and then the kept one. The
    // space before the line end comes from cat, which puts one between its items.
    EXPECT_EQ(test::CommandOutput("Rscript --vanilla '" + (folder / "check.R") + "' '" +
                                  (hand / (kPhyMLDataFile + "_phyml_tree.txt")) + "' '" + run.kept.tree + "'"),
              "TRUE TRUE 3 \n");
    // The bootstrap trees are rooted there too.
    for (const std::string& tree : SplitAt(TrimWhiteSpace(test::ReadWholeFile(run.kept.bootTrees)), "\n"))
        EXPECT_EQ(tree.rfind("(Zeta:", 0), 0u) << tree;
}

}  // namespace
}  // namespace korvi::phylo::external
