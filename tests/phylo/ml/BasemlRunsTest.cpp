// Trees evaluated and models fitted by baseml, read back and checked against
// baseml run by hand on the same files, and against phangorn.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "phylo/ml/BasemlRuns.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "support/NumericText.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/BASEMLDLL.h"

namespace korvi::phylo::ml {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

// PAML's primate data (5 sequences, 895 sites) under placeholder names.
struct Primates {
    std::vector<std::string> seq;
    std::vector<std::string> names{"xzxz0", "xzxz1", "xzxz2", "xzxz3", "xzxz4"};
    std::int32_t count = 5;
    std::int32_t length = 0;
    Primates() {
        const seqio::SeqRecords records = seqio::ReadPAML(GetFileText("/usr/lib/paml/data/brown.nuc"));
        seq = records.sSeq;
        length = records.lSeqLen;
    }
};

// The 15 unrooted trees of five tips: (a,b),c,(d,e).
std::vector<std::string> AllFiveTipTrees() {
    std::vector<std::string> trees;
    for (int c = 0; c < 5; ++c) {
        std::vector<int> rest;
        for (int i = 0; i < 5; ++i)
            if (i != c) rest.push_back(i);
        for (int partner = 1; partner < 4; ++partner) {
            std::vector<int> other;
            for (int k = 1; k < 4; ++k)
                if (k != partner) other.push_back(rest[k]);
            auto tip = [](int i) { return "xzxz" + std::to_string(i); };
            trees.push_back("((" + tip(rest[0]) + "," + tip(rest[partner]) + ")," + tip(c) + ",(" + tip(other[0]) + "," +
                            tip(other[1]) + "));");
        }
    }
    return trees;
}

std::string Joined(const std::vector<std::string>& trees, std::size_t n, const char* separator) {
    std::string text;
    for (std::size_t i = 0; i < n; ++i) text += (i ? separator : "") + trees[i];
    return text;
}

// baseml run by hand on the same sequences, trees and settings.
struct HandRun {
    std::vector<double> lnL;           // as baseml prints each tree's
    std::vector<std::string> trees;    // the trees with branch lengths, as printed
    std::string output;
    std::string rst;                   // the ancestral reconstruction, when asked for
};

HandRun RunByHand(const Primates& data, const std::string& trees, std::size_t nTree, const tree::BasemlCtl& ctl) {
    test::TempFolder folder;
    seqio::WritePAMLSeq(folder / "xzSeq", data.seq, data.names, data.count, data.length);
    WriteWholeFile(folder / "xzTree", "5 " + std::to_string(nTree) + "\n" + trees + "\n");
    WriteWholeFile(folder / "hand.ctl", tree::BasemlCtlText(ctl));
    const std::string command = "cd " + folder.path() + " && /usr/lib/paml/bin/baseml hand.ctl < /dev/null > /dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);
    HandRun run;
    run.output = ReadWholeFile(folder / ctl.outfile);
    run.rst = ReadWholeFile(folder / "rst");
    std::istringstream lines(run.output);
    const std::regex lnL(R"(^lnL\(ntime:\s*\d+\s+np:\s*\d+\):\s*(\S+))");
    std::smatch found;
    for (std::string line; std::getline(lines, line);) {
        if (std::regex_search(line, found, lnL)) run.lnL.push_back(std::stod(found[1]));
        if (line.rfind("(", 0) == 0 && line.find(": ") != std::string::npos) run.trees.push_back(line);
    }
    return run;
}

tree::BasemlCtl CtlOf(const BasemlTreeOpt& opt) {
    tree::BasemlCtl ctl;
    ctl.model = opt.iModel;
    ctl.kappa = opt.dKappa;
    ctl.fix_alpha = opt.bFixAlpha;
    ctl.alpha = opt.dAlpha;
    ctl.clock = opt.bClock;
    ctl.method = opt.bClock ? 0 : 1;
    ctl.fix_blength = opt.bUseBranch ? 2 : 1;
    return ctl;
}

TEST(BasemlOnTrees, EveryTreeIsReadAsBasemlFitsIt) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const Primates data;
    const std::vector<std::string> all = AllFiveTipTrees();
    struct Case {
        std::size_t trees;
        BasemlTreeOpt opt;
        std::vector<std::string> given;
    };
    BasemlTreeOpt hkyGamma;
    hkyGamma.iModel = 4;
    hkyGamma.bFixAlpha = false;
    hkyGamma.dAlpha = 0.5;
    BasemlTreeOpt gtr;
    gtr.iModel = 7;
    BasemlTreeOpt jc;
    BasemlTreeOpt clock;
    clock.iModel = 3;
    clock.bClock = true;
    const std::vector<std::string> rooted{"(((xzxz0,xzxz1),xzxz2),(xzxz3,xzxz4));", "((xzxz0,xzxz1),(xzxz2,(xzxz3,xzxz4)));"};
    // Lengths given and kept: no branch is estimated.
    BasemlTreeOpt hkyGiven;
    hkyGiven.iModel = 4;
    hkyGiven.bUseBranch = true;
    BasemlTreeOpt jcGiven;
    jcGiven.bUseBranch = true;
    const std::vector<std::string> lengths{"((xzxz0:0.02,xzxz1:0.03):0.01,xzxz2:0.05,(xzxz3:0.1,xzxz4:0.2):0.04);",
                                           "((xzxz0:0.02,xzxz2:0.03):0.01,xzxz1:0.05,(xzxz3:0.1,xzxz4:0.2):0.04);"};
    for (const Case& c : {Case{15, hkyGamma, all}, Case{2, gtr, all}, Case{1, jc, all}, Case{2, clock, rooted},
                          Case{2, hkyGiven, lengths}, Case{1, jcGiven, lengths}}) {
        SCOPED_TRACE(std::to_string(c.trees) + " trees, model " + std::to_string(c.opt.iModel));
        std::string trees = Joined(c.given, c.trees, "\r\n");
        std::vector<std::string> names = data.names;
        BasemlTreeFit fit;
        fit.sParamText = "kept";
        ASSERT_TRUE(RunBasemlOnTrees(data.seq, names, data.count, data.length, static_cast<std::int32_t>(c.trees),
                                     trees, c.opt, fit));
        tree::BasemlCtl ctl = CtlOf(c.opt);
        ctl.outfile = "hand.out";
        const HandRun hand = RunByHand(data, Joined(c.given, c.trees, "\n"), c.trees, ctl);

        ASSERT_EQ(hand.lnL.size(), c.trees);
        ASSERT_EQ(fit.dLnL.size(), c.trees);
        std::size_t best = 0;
        for (std::size_t t = 0; t < c.trees; ++t) {
            EXPECT_NEAR(fit.dLnL[t], hand.lnL[t], 2e-5) << "tree " << t;
            if (hand.lnL[t] > hand.lnL[best] + 1e-5) best = t;
        }
        EXPECT_EQ(fit.lBestTree, static_cast<std::int32_t>(best));
        EXPECT_TRUE(test::SameTextUpToDigits(Joined(hand.trees, hand.trees.size(), "\r\n"), trees));
        EXPECT_EQ(fit.dSiteLnL.size(), c.trees * static_cast<std::size_t>(fit.lNumPattern));
        double sites = 0;
        for (double n : fit.dPatternCount) sites += n;
        EXPECT_EQ(sites, data.length);

        const std::size_t comparisons = hand.output.find("Tree comparisons");
        if (c.trees > 1) {
            // The RELL proportions are drawn at random.
            EXPECT_TRUE(test::SameTextUpToDigits(hand.output.substr(comparisons),
                                                 fit.sParamText.substr(fit.sParamText.find("Tree comparisons")), 0.05));
        } else {
            EXPECT_EQ(comparisons, std::string::npos);
        }
        if (c.opt.iModel == 0) EXPECT_EQ(fit.sParamText, "kept");  // JC69 has no parameters to list
        else EXPECT_EQ(fit.sParamText.rfind("List of parameters\r\n", 0), 0u);
        if (!c.opt.bFixAlpha) {
            EXPECT_NE(fit.sParamText.find("     Alpha"), std::string::npos);
            EXPECT_GT(fit.dAlpha, 0.01);
            EXPECT_NE(fit.dAlpha, 0.5);
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(BasemlOnTrees, AncestralRowsReplaceTheBuffer) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const Primates data;
    auto& buffer = sequence::tSeq();
    const sequence::SeqBuffer saved = buffer;
    buffer.sSeq = data.seq;
    buffer.sSeqName = {"Human", "Chimpanzee", "Gorilla", "Orangutan", "Gibbon"};
    buffer.lNumSeq = data.count;
    buffer.lSeqLen = data.length;

    std::string trees = "((xzxz0,xzxz1),xzxz2,(xzxz3,xzxz4));";
    std::vector<std::string> names = data.names;
    BasemlTreeOpt opt;
    opt.iModel = 4;
    opt.bGetAnc = true;
    BasemlTreeFit fit;
    ASSERT_TRUE(RunBasemlOnTrees(data.seq, names, data.count, data.length, 1, trees, opt, fit));
    EXPECT_EQ(trees, "((xzxz0,xzxz1),xzxz2,(xzxz3,xzxz4));");
    EXPECT_TRUE(fit.dLnL.empty());
    ASSERT_EQ(buffer.lNumSeq, 8);
    ASSERT_EQ(buffer.sSeqName.size(), 8u);
    EXPECT_EQ(buffer.sSeqName[0], "Human");
    EXPECT_EQ(buffer.sSeqName[5], names[5]);
    EXPECT_EQ(buffer.sSeq[0].size(), static_cast<std::size_t>(data.length));
    EXPECT_EQ(buffer.sSeq[5].find('T'), std::string::npos);

    tree::BasemlCtl ctl = CtlOf(opt);
    ctl.RateAncestor = 1;
    ctl.outfile = "hand.out";
    HandRun hand = RunByHand(data, trees, 1, ctl);
    std::vector<std::string> rows, rowNames;
    std::int32_t count = 0, length = 0;
    sequence::ReadPAMLRst(hand.rst, rows, rowNames, count, length);
    EXPECT_EQ(buffer.sSeq, rows);
    EXPECT_EQ(names, rowNames);
    buffer = saved;
}

TEST(BasemlOnTrees, TreesThatDoNotMatchTheSequencesFailWithTheReason) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const Primates data;
    std::string trees = "((xzxz0,xzxz1),xzxz2,(xzxz3,nobody));";
    std::vector<std::string> names = data.names;
    BasemlTreeFit fit;
    fit.sParamText = "kept";
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(RunBasemlOnTrees(data.seq, names, data.count, data.length, 1, trees, BasemlTreeOpt{}, fit));
    EXPECT_EQ(trees, "((xzxz0,xzxz1),xzxz2,(xzxz3,nobody));");
    EXPECT_EQ(fit.sParamText, "kept");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("baseml failed"), std::string::npos) << ui.messages[0].text;
}

TEST(BasemlOnTrees, OddSequencesEitherFitOrFailWithTheReason) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    struct Case {
        const char* what;
        std::vector<std::string> seq;
        bool fits;
    };
    const std::vector<Case> cases{
        {"one site pattern", {"AAAAAAAA", "AAAAAAAA", "AAAAAAAA", "AAAAAAAA"}, true},
        {"ambiguity codes", {"ACGTRYACGT", "ACGTNNACGA", "ACGAACACGT", "ACCTACAGGT"}, true},
        {"all gaps", {"--------", "--------", "--------", "--------"}, false},
    };
    for (const Case& c : cases) {
        std::vector<std::string> names{"xzxz0", "xzxz1", "xzxz2", "xzxz3"};
        std::string trees = "((xzxz0,xzxz1),(xzxz2,xzxz3));";
        BasemlTreeFit fit;
        if (!c.fits) ui.answerMessage(MsgResult::OK);
        const bool fitted = RunBasemlOnTrees(c.seq, names, 4, static_cast<std::int32_t>(c.seq[0].size()), 1, trees,
                                             BasemlTreeOpt{}, fit);
        EXPECT_EQ(fitted, c.fits) << c.what;
        if (fitted) { EXPECT_LT(fit.dLnL[0], 0) << c.what; }
    }
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("baseml"), std::string::npos) << ui.messages[0].text;
}

TEST(BasemlReaders, TakeTheFirstOfEqualTreesAndRefuseMissingParts) {
    const std::string lnf =
        "     2      3      2\n\n 1\n\n"
        "     1      2    -1.5   0.2    0.1  AAC\n"
        "     2      1    -2.0   0.1    0.1  ACG\n\n 2\n\n"
        "     1      2    -1.5   0.2    0.1  AAC\n"
        "     2      1    -2.0   0.1    0.1  ACG\n";
    BasemlTreeFit fit;
    ReadBasemlLnf(lnf, 2, fit);
    EXPECT_EQ(fit.lNumPattern, 2);
    EXPECT_EQ(fit.dLnL, (std::vector<double>{-5.0, -5.0}));
    EXPECT_EQ(fit.lBestTree, 0);
    EXPECT_EQ(fit.sPattern, (std::vector<std::string>{"AAC", "ACG"}));

    EXPECT_TRUE(test::RaisesRunError([&] { ReadBasemlLnf(lnf.substr(0, lnf.size() - 30), 2, fit); }, test::ErrorKind::TrueError, 62));
    EXPECT_TRUE(test::RaisesRunError([&] { ReadBasemlLnf(lnf, 1, fit); }, test::ErrorKind::TrueError, 62));  // a tree beyond those given
    EXPECT_TRUE(test::RaisesRunError([&] { ReadBasemlLnf("", 1, fit); }, test::ErrorKind::TrueError, 62));
    EXPECT_TRUE(test::RaisesRunError([&] { ReadBasemlTrees("no trees here", 1, true, fit); }, test::ErrorKind::TrueError, 62));
    // Counts beyond any run's are refused, not wrapped into 32 bits.
    for (const char* counts : {"ntime: 1100000000000  np: 7", "ntime: 3  np: 1e300", "ntime: -4  np: 7"}) {
        const std::string out = std::string("\nTREE #  1\nlnL(") + counts +
                                "):   -100.000000      +0.000000\n(1, 2, 3);\n  0.1 0.2 0.3 0.4 0.5 0.6 0.7\n";
        EXPECT_TRUE(test::RaisesRunError([&] { ReadBasemlTrees(out, 2, true, fit); }, test::ErrorKind::TrueError, 62)) << counts;
    }
    EXPECT_TRUE(test::RaisesRunError([&] { ReadEightModelFits("lnL(ntime:  7  np: 13):  -2618.6 +0.0\n"); }, test::ErrorKind::TrueError, 62));
}

// baseml's per-site output of two trees and ten patterns.
const char* const kTwoTreeLnf =
    "     2     24     10\n\n\n 1\n\n"
    "     1      4    -1.5561008551   0.210957021650       5.0630  AAAAA\n"
    "     2      1    -4.8726439015   0.007653104462       0.1837  AAAAT\n"
    "     3      1    -4.9021406030   0.007430659941       0.1783  AATTT\n"
    "     4      6    -1.6806574054   0.186251493037       4.4700  CCCCC\n"
    "     5      1    -4.4358252546   0.011845286496       0.2843  GGGCC\n"
    "     6      5    -1.7811733249   0.168440395965       4.0426  GGGGG\n"
    "     7      1    -8.5921243246   0.000185561476       0.0045  TATTA\n"
    "     8      1    -4.8829201652   0.007574861851       0.1818  TTAAA\n"
    "     9      2    -4.4638070796   0.011518428135       0.2764  TTTAA\n"
    "    10      2    -1.9296648789   0.145196848866       3.4847  TTTTT\n\n 2\n\n"
    "     1      4    -1.6416209974   0.193665855869       4.6480  AAAAA\n"
    "     2      1    -4.9581641566   0.007025814295       0.1686  AAAAT\n"
    "     3      1    -7.3159133643   0.000664873764       0.0160  AATTT\n"
    "     4      6    -1.7759480781   0.169322842103       4.0637  CCCCC\n"
    "     5      1    -3.9697951680   0.018877299414       0.4531  GGGCC\n"
    "     6      5    -1.8687073912   0.154323012223       3.7038  GGGGG\n"
    "     7      1    -8.6896648084   0.000168316435       0.0040  TATTA\n"
    "     8      1    -6.9746297342   0.000935312618       0.0224  TTAAA\n"
    "     9      2    -3.9977769695   0.018356400403       0.4406  TTTAA\n"
    "    10      2    -2.0272233418   0.131700701762       3.1608  TTTTT\n";

// The text with the first `field` (as printed) replaced.
std::string WithField(std::string text, const std::string& field, const std::string& by) {
    return text.replace(text.find(field), field.size(), by);
}

// A value that is not one finite number is no value: the output is refused
// as unreadable, naming the file and the line, and never read as 0 (which
// once made the second tree the best).
TEST(BasemlReaders, ANumberThatIsNotOneFiniteNumberMakesTheOutputUnreadable) {
    BasemlTreeFit fit;
    ReadBasemlLnf(kTwoTreeLnf, 2, fit);
    EXPECT_NEAR(fit.dLnL[0], -65.687, 5e-4);
    EXPECT_NEAR(fit.dLnL[1], -70.524, 5e-4);
    EXPECT_EQ(fit.lBestTree, 0);

    const std::string alphaOut =
        "\nTREE #  1\nlnL(ntime:  3  np:  4):   -100.000000      +0.000000\n(1, 2, 3);\n  0.1 0.2 0.3 0.45\n"
        "\n\n\n\n\n(1: 0.1, 2: 0.2, 3: 0.3);\n";
    struct Case {
        std::string output;  // "lnf", "xzOut" or "fits"
        std::string field, by;
        long line;
    };
    const std::vector<Case> cases{
        {"lnf", "-1.6416209974", "nan", 19},     {"lnf", "-1.7759480781", "-inf", 22},
        {"lnf", "-1.8687073912", "0x1A", 24},    {"lnf", "-4.9581641566", "-4.9x", 20},
        {"lnf", "-1.6416209974", "-1,64", 19},   {"lnf", "     1      4 ", "     1      4x ", 6},
        {"lnf", "\n 2\n", "\n 2.5x\n", 17},      {"lnf", "     24     10", "     24     1e400", 1},
        {"xzOut", "0.45", "nan", 5},             {"xzOut", "np:  4", "np:  4x", 3},
        {"fits", "-2618.6", "inf", 2},           {"fits", "-2618.6", "0x1A", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.output + ": " + c.by);
        fit = BasemlTreeFit{};
        fit.dAlpha = 0.5;
        std::function<void()> read;
        if (c.output == "lnf")
            read = [&] { ReadBasemlLnf(WithField(kTwoTreeLnf, c.field, c.by), 2, fit); };
        else if (c.output == "xzOut")
            read = [&] { ReadBasemlTrees(WithField(alphaOut, c.field, c.by), 1, false, fit); };
        else
            read = [&] { ReadEightModelFits(WithField("\nlnL(ntime:  7  np: 13):  -2618.6 +0.0\n", c.field, c.by)); };
        EXPECT_TRUE_ERROR(read(), 62);
        const CaughtError e = test::Raised(read);
        const std::string file = c.output == "fits" ? "xzOut" : c.output;
        EXPECT_EQ(e.context, "File: " + file + ", line " + std::to_string(c.line)) << e.description;
    }
    ReadBasemlTrees(alphaOut, 1, false, fit);
    EXPECT_EQ(fit.dAlpha, 0.45);
}

// Writes the primates as FASTA and the tree for R.
std::string RunPhangorn(const Primates& data, const std::string& tree) {
    test::TempFolder folder;
    std::string fasta;
    for (int i = 0; i < data.count; ++i) fasta += ">" + data.names[i] + "\n" + data.seq[i] + "\n";
    WriteWholeFile(folder / "seq.fa", fasta);
    WriteWholeFile(folder / "tree.nwk", tree + "\n");
    WriteWholeFile(folder / "fit.R", R"(suppressMessages(library(phangorn))
dat <- read.phyDat("seq.fa", format = "fasta", type = "DNA")
tree <- read.tree("tree.nwk")
tree$edge.length <- rep(0.1, nrow(tree$edge))
empirical <- baseFreq(dat)
for (m in c("JC", "K80", "F81", "HKY", "TrN", "GTR")) {
  bf <- if (m %in% c("JC", "K80")) rep(0.25, 4) else empirical
  # Passing the model itself would free the base frequencies: give its rate classes instead.
  choice <- phangorn:::subsChoice(m)
  fit <- optim.pml(pml(tree, dat, bf = bf), optEdge = TRUE, optQ = choice$optQ, subs = choice$subs,
                   optBf = FALSE, optNni = FALSE, control = pml.control(trace = 0))
  cat(m, sprintf("%.6f", fit$logLik), "\n")
}
)");
    const std::string command = "cd " + folder.path() + " && Rscript --vanilla fit.R > out.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << ReadWholeFile(folder / "out.txt");
    return ReadWholeFile(folder / "out.txt");
}

TEST(BasemlEightModels, LogLikelihoodsAgreeWithPhangorn) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const Primates data;
    const std::string tree = "((xzxz0,xzxz1),xzxz2,(xzxz3,xzxz4));";
    EightModelFits fits;
    ASSERT_TRUE(RunBasemlEightModels(data.seq, data.names, data.count, data.length, tree, EightModelOpt{}, fits));
    for (const auto& text : fits.freqText) EXPECT_FALSE(text.empty());
    EXPECT_EQ(fits.paramText[0].size(), 50u);  // five GTR rates
    EXPECT_EQ(fits.paramText[1].size(), 20u);  // two TN93 kappas
    EXPECT_EQ(fits.paramText[3].size(), 10u);
    EXPECT_TRUE(fits.paramText[7].empty());

    std::istringstream phangorn(RunPhangorn(data, tree));
    const std::map<std::string, std::pair<std::size_t, double>> peers{
        {"GTR", {0, 1.0}}, {"TrN", {1, 1.0}}, {"HKY", {3, 1.0}}, {"F81", {5, 0.05}}, {"K80", {6, 0.05}}, {"JC", {7, 0.05}}};
    int compared = 0;
    std::string model;
    double lnL = 0;
    while (phangorn >> model >> lnL) {
        const auto& [index, tolerance] = peers.at(model);
        EXPECT_NEAR(fits.lnL[index], lnL, tolerance) << model;
        ++compared;
    }
    EXPECT_EQ(compared, 6);
}

}  // namespace
}  // namespace korvi::phylo::ml
