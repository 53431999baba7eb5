// The alignment evaluation: site entropies and gap counts on hand-made
// columns, the library input's layout, and a whole evaluation compared with R
// (entropies and their moments) and PHYLIP dnaml (log-likelihood and tree
// length of the same tree).

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "align/eval/mEvalAlign.h"
#include "numeric/PrintUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

using Strings = std::vector<std::string>;

// Columns written as rows: each string is one site across the sequences.
Strings FromColumns(const Strings& columns) {
    // The first column fixes the number of sequences, so the list must not be empty and no later
    // column may be longer, or seqs[s] would run past the end. {"ACGU"} gives four sequences of
    // one letter each.
    Strings seqs(columns.front().size());
    for (const std::string& c : columns)
        for (std::size_t s = 0; s < c.size(); ++s) seqs[s] += c[s];
    return seqs;
}

// Entropies are in bits: four equally frequent letters give log2 4 = 2, two give 1. N carries no
// weight, so NNAAAA is 0 like AAAA, and a column of nothing but N is 0 too. A column of eight gaps
// is not 0 but 3, while AT-? gives the 1 bit that A and T alone would.
TEST(EvalAlign, EntropyOfColumns) {
    struct Case {
        std::string column;
        double entropy;
    } cases[] = {
        {"AAAA", 0.0}, {"ACGU", 2.0}, {"AACC", 1.0}, {"--------", 3.0}, {"NNAAAA", 0.0}, {"AT-?", 1.0},
        {"NNNN", 0.0},
    };
    for (const Case& c : cases) {
        const Strings seqs = FromColumns({c.column});
        // Each case is an alignment of one site, so the result must hold one entropy; at(0) throws
        // if it is empty instead of reading nothing.
        EXPECT_NEAR(SiteEntropies(seqs, static_cast<std::int32_t>(seqs.size()), 1).at(0), c.entropy, 1e-12)
            << c.column;
    }
}

// A run of gaps counts one open, and each further gap in it one extension; runs touching either
// end are counted again as terminal. --AC-G-- has runs of 2, 1 and 2, so 3 opens and 1 + 0 + 1 = 2
// extensions, of which the outer two runs hold 2 and 2. A sequence of gaps alone touches both ends
// but is one run, so its terminal open is counted once.
TEST(EvalAlign, GapRunsAndTheirTerminalShare) {
    struct Case {
        std::string seq;
        GapCounts counts;
    } cases[] = {
        {"--AC-G--", {3, 2, 2, 2}},
        {"-ACG", {1, 0, 1, 0}},
        {"ACG--", {1, 1, 1, 1}},
        {"----", {1, 3, 1, 3}},
        {"ACGU", {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const GapCounts g = CountGaps({c.seq}, 1, static_cast<std::int32_t>(c.seq.size()));
        EXPECT_EQ(g.opens, c.counts.opens) << c.seq;
        EXPECT_EQ(g.extensions, c.counts.extensions) << c.seq;
        EXPECT_EQ(g.terminalOpens, c.counts.terminalOpens) << c.seq;
        EXPECT_EQ(g.terminalExtensions, c.counts.terminalExtensions) << c.seq;
    }
    // The second sequence has no gaps, so the totals are those of the first, and the NoTerm lines
    // are the differences: 3 - 2 = 1 open and 2 - 2 = 0 extensions.
    const std::string text = EvalSiteEntropyAndGaps({"--AC-G--", "AACCAGGA"}, 2, 8);
    EXPECT_NE(text.find("\r\nN_GO:        3\r\nN_GE:        2\r\nN_GO_NoTerm: 1\r\nN_GE_NoTerm: 0\r\n\r\n"),
              std::string::npos)
        << text;
    // The two sites have entropies 0 and 1, which lie evenly about their mean of 0.5, so the
    // skewness is zero. Two values are also the fewest the evaluation accepts, and a
    // bias-corrected skewness would divide by n - 2 = 0 here; the report must still print a plain
    // number.
    EXPECT_NE(EvalSiteEntropyAndGaps({"AC", "AG"}, 2, 2).find("Skewness: 0.0000\r\n"), std::string::npos);
}

TEST(EvalAlign, LibraryInputLayout) {
    // The flag decides only whether a Q stands between U and T; the counts and the second line
    // stay the same.
    EXPECT_EQ(MakeDNAMLOptionHeader(2, 60, true), "2 60 3 U T\nT 2\n");
    EXPECT_EQ(MakeDNAMLOptionHeader(2, 60, false), "2 60 3 U Q T\nT 2\n");
    const std::string fifty(50, 'A'), more = fifty + "CCCCCCCCCC";
    // A name takes ten places and one space follows, so the five letters of xzxz0 get six blanks.
    // Fifty letters fill a block: a space ends each full row and an empty line ends the block.
    EXPECT_EQ(MakeInterleavedBlock({fifty, fifty}, {"xzxz0", "xzxz1"}, 50, 2),
              "xzxz0      " + fifty + " \nxzxz1      " + fifty + " \n\n");
    // Names are cut at ten letters, so longername12 loses its 12. A row of 49 letters does not
    // fill the block and ends without the space and the empty line.
    EXPECT_EQ(MakeInterleavedBlock({fifty.substr(1)}, {"longername12"}, 49, 1), "longername " + fifty.substr(1) + "\n");
    // Sixty letters wrap into a block of fifty and one of ten; in the second, eleven blanks stand
    // where the name and its space were, so the letters stay in line.
    EXPECT_EQ(MakeInterleavedBlock({more}, {"a"}, 60, 1), "a          " + fifty + " \n\n" + std::string(11, ' ') +
                                                              "CCCCCCCCCC\n");
}

TEST(EvalAlign, RefusalsAndATreeOfOtherSequences) {
    // The result is dereferenced where a refusal is expected and tested for being empty where the
    // data are fit. Only the type AA is turned away here as not nucleotide; the second case shows
    // that one site is too few, the third that rows of unequal length are not taken for an
    // alignment.
    EXPECT_EQ(*EvalRefusal("AA", {"MK", "MK"}, 2, 2), "This function is at present for nucleotide sequences only.");
    EXPECT_EQ(*EvalRefusal("NonProtein", {"A", "C"}, 2, 1), "The alignment needs at least two sites to be evaluated.");
    EXPECT_EQ(*EvalRefusal("NonProtein", {"AC", "C"}, 2, 2), "The sequences in the buffer are not aligned.");
    EXPECT_FALSE(EvalRefusal("Standard", {"ACG", "ACU"}, 2, 3));
    test::ScriptedHost ui;
    test::UseHost use(ui);
    Strings names{"a", "b", "c"};
    // The tree also leaves out the sequence c, but the refusal looked for below is the one about
    // the unknown name zz.
    std::string tree = "(a,b,zz);";
    // A name the data do not hold is the user's tree that does not fit: a
    // refusal naming it, not the error box of a failed computation.
    const CaughtError e =
        test::Raised([&] { EvalTreeLikelihood({"ACGUACGU", "ACGUACGA", "ACGAACGU"}, names, 3, 8, tree); });
    EXPECT_TRUE(e.refusal);
    EXPECT_NE(e.description.find("The tree names \"zz\", which is not a sequence of the data."), std::string::npos)
        << e.description;
}

// Sequences evolved down the test's tree (a change at a site with the
// branch's probability), with gaps and unknown bases at the tips.
Strings EvolvedOnTree(std::mt19937& rng, std::size_t length) {
    const std::string bases = "ACGU";
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    // A site is redrawn from all four bases with probability p, so it keeps its letter in a
    // quarter of the draws: p = 0.1 changes about 7.5 percent of the sites. The sequence is taken
    // by value, so the parent stays intact for its other children.
    const auto mutate = [&](std::string x, double p) {
        for (char& c : x)
            if (u(rng) < p) c = bases[static_cast<std::size_t>(base(rng))];
        return x;
    };
    std::string root;
    for (std::size_t k = 0; k < length; ++k) root += bases[static_cast<std::size_t>(base(rng))];
    // The probabilities and the joins are those of the Newick string in the oracle test, with n4
    // descending from n3. The tips come out in the order of that test's names, so both must change
    // together.
    const std::string n1 = mutate(root, 0.05), n2 = mutate(root, 0.1), n3 = mutate(root, 0.2), n4 = mutate(n3, 0.1);
    Strings tips{mutate(n1, 0.1), mutate(n1, 0.1), mutate(n2, 0.1), mutate(n2, 0.2),
                 mutate(n3, 0.1), mutate(n4, 0.1), mutate(n4, 0.1)};
    for (std::string& x : tips)
        for (char& c : x) {
            // One draw decides both cases: below 0.03 gives a gap, from 0.03 up to 0.04 an N, so
            // about 3 and 1 percent. Letters are overwritten, not removed, so all tips keep the
            // same length and stay aligned.
            const double r = u(rng);
            if (r < 0.03) c = '-';
            else if (r < 0.04) c = 'N';
        }
    return tips;
}

// Reads the number after the first occurrence of the label; atof skips the blanks before it and
// stops at the first character that is no part of a number. A missing label records a failure and
// gives 0, so the caller can go on and print its report.
double After(const std::string& text, const std::string& label) {
    const std::size_t at = text.find(label);
    EXPECT_NE(at, std::string::npos) << label;
    return at == std::string::npos ? 0 : std::atof(text.c_str() + at + label.size());
}

TEST(EvalAlignOracle, AgreesWithRAndDnaml) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    std::mt19937 rng(1907);
    const Strings seqs = EvolvedOnTree(rng, 137);
    Strings names{"alpha", "beta", "gamma", "delta", "eps", "zeta", "eta"};
    {
        // The braces close the stream, so the whole alignment is on disk before the script reads
        // it.
        std::ofstream aln(folder / "aln.txt");
        for (std::size_t k = 0; k < seqs.size(); ++k) aln << names[k] << " " << seqs[k] << "\n";
    }
    const std::string tree =
        "((alpha:0.1,beta:0.1):0.05,(gamma:0.1,delta:0.2):0.1,(eps:0.1,(zeta:0.1,eta:0.1):0.1):0.2);";
    std::ofstream(folder / "tree.nwk") << tree << "\n";
    const std::string command = std::string("/usr/bin/python3 ") + KORVI_SOURCE_DIR +
                                "/tests/align/eval/eval_oracle.py " + folder.path();
    // The expected numbers are computed in this run, not stored, so a script that fails must stop
    // the test before its results are read.
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream results(folder / "results.txt");
    std::string key;
    std::vector<double> entropies, moments, dnaml;
    for (std::string line; std::getline(results, line);) {
        std::istringstream in(line);
        in >> key;
        // Any key other than ENTROPY and MOMENTS lands in dnaml, so the size checks further down
        // also catch a stray line.
        auto& into = key == "ENTROPY" ? entropies : key == "MOMENTS" ? moments : dnaml;
        for (double v; in >> v;) into.push_back(v);
    }
    const std::vector<double> h = SiteEntropies(seqs, 7, 137);
    ASSERT_EQ(h.size(), entropies.size());
    for (std::size_t l = 0; l < h.size(); ++l) EXPECT_NEAR(h[l], entropies[l], 1e-12) << l;
    double mean = 0, sd = 0, skew = 0, kurt = 0;
    // The oracle gives three moments; kurt only receives the fourth result and is not compared.
    numeric::DescriptiveMoments(h, 137, mean, sd, skew, kurt);
    ASSERT_EQ(moments.size(), 3u);
    EXPECT_NEAR(mean, moments[0], 1e-12);
    EXPECT_NEAR(sd, moments[1], 1e-12);
    EXPECT_NEAR(skew, moments[2], 1e-12);

    std::string treeText = tree, report;
    EvalAlignment(seqs, names, 7, 137, treeText, report);
    ASSERT_EQ(dnaml.size(), 2u);
    // The oracle's remaining line holds the log-likelihood first and the tree length second. Both
    // come out of a numerical search for the best branch lengths, hence a tolerance far wider than
    // that of the entropies.
    EXPECT_NEAR(After(report, "lnL:     "), dnaml[0], 1e-3) << report;
    EXPECT_NEAR(After(report, "TreeLen: "), dnaml[1], 1e-3) << report;
    EXPECT_NE(report.find("The input tree is:\r\n" + tree + "\r\n"), std::string::npos);
    // 5e-5 is the largest error that rounding to four decimals can make.
    EXPECT_NEAR(After(report, "Mean:     "), mean, 5e-5);
}

// A tree file of several trees (a bootstrap or search result): the first is
// evaluated, as it would be alone, and the report says so.
TEST(EvalAlign, OfSeveralTreesTheFirstIsEvaluated) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const Strings seqs{"ACGUACGUAA", "ACGUACGAAA", "ACGAACGUAC", "UCGAACGUAC"};
    const std::string first = "((a:0.1,b:0.2):0.05,c:0.1,d:0.3);";
    // The second tree joins a with c where the first joins a with b, and the later trees have no
    // branch lengths. The line ends are mixed, so the trees must be told apart whichever way a
    // line ends.
    const std::string several = first + "\n((a,c),b,d);\r\n(a,(c,d),b);\n";
    std::string alone = first, severalText = several, reportAlone, reportSeveral;
    Strings names{"a", "b", "c", "d"};
    EvalAlignment(seqs, names, 4, 10, alone, reportAlone);
    // The names are filled in anew so that both runs start from the same list, whatever the first
    // call left in it.
    names = {"a", "b", "c", "d"};
    EvalAlignment(seqs, names, 4, 10, severalText, reportSeveral);
    EXPECT_NEAR(After(reportSeveral, "lnL:     "), After(reportAlone, "lnL:     "), 1e-9) << reportSeveral;
    EXPECT_NEAR(After(reportSeveral, "TreeLen: "), After(reportAlone, "TreeLen: "), 1e-9);
    // Only the first tree may be echoed, with the note directly after it; a file of one tree must
    // not get the note.
    EXPECT_NE(reportSeveral.find("The input tree is:\r\n" + first + "\r\n\r\n"
                                 "The tree file holds 3 trees; the first one is evaluated.\r\n"),
              std::string::npos)
        << reportSeveral;
    EXPECT_EQ(reportAlone.find("trees;"), std::string::npos);
}

}  // namespace
}  // namespace korvi::align
