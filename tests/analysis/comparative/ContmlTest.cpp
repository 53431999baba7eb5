// The contml adapter against contml run by hand on the same infile and menu,
// the per-locus log-likelihoods of user trees against contml's totals, and
// the adapter's refusals.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <random>

#include "analysis/comparative/CntMLInput.h"
#include "analysis/comparative/Contml.h"
#include "foundation/Random.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::analysis::comparative {
namespace {

// Each locus leaves out one allele, so a species has (2-1) + (3-1) + (2-1) = 4 values. For Alpha
// the second locus gives 0.80 and 0.10, and the third allele holds the remaining 0.10.
const std::string kGeneFrequencies =
    "    5    3\n2 3 2\n"
    "Alpha      0.90 0.80 0.10 0.56\nBeta       0.72 0.54 0.30 0.20\nGamma      0.38 0.10 0.05 0.98\n"
    "Delta      0.42 0.40 0.43 0.97\nEpsilon    0.10 0.30 0.70 0.62\n";

// What x_contml is called with, once the text has been read and prepared.
struct AdapterInput {
    CntMLData data;
    ContMLParam param;
};

// The order matters: the text is read first, then the names, then the data are prepared. The
// parameters are stored last, because the tests read lNumLoci from them and never set it
// themselves.
AdapterInput PrepareInput(std::string text, ContMLParam param) {
    AdapterInput p;
    std::string message;
    EXPECT_TRUE(ReadCntMLText(text, p.data, message)) << message;
    ReadSpeciesNames(p.data, param.iContChar);
    PrepareCntMLData(p.data, param);
    p.param = param;
    return p;
}

// Row by row, so the value of species r in column c lands at r * cols + c.
std::vector<double> Flattened(const numeric::Matrix& m) {
    std::vector<double> v;
    for (std::size_t r = 0; r < m.rows(); ++r)
        for (std::size_t c = 0; c < m.cols(); ++c) v.push_back(m(r, c));
    return v;
}

// What contml leaves behind: its report as written, and its tree file with the line breaks taken
// out.
struct Direct {
    std::string outfile, outtree;
};

// contml by hand: the file and the answers as a user would give them.
Direct RunDirect(const std::string& infile, const std::string& intree, const std::vector<std::string>& keys) {
    test::TempFolder dir;
    test::WriteWholeFile(dir / "infile", infile);
    if (!intree.empty()) test::WriteWholeFile(dir / "intree", intree);
    // contml reads its menu answers from standard input, one to a line, which is why the keys go
    // through a file and a redirect.
    std::string typed;
    for (const std::string& key : keys) typed += key + "\n";
    test::WriteWholeFile(dir / "keys", typed);
    const std::string command = "cd '" + dir.path() + "' && /usr/lib/phylip/bin/contml < keys > screen 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0);
    std::string tree = test::ReadWholeFile(dir / "outtree");
    // contml breaks a long tree over several lines, while the adapter's tree is compared as one
    // string.
    std::erase(tree, '\n');
    return {test::ReadWholeFile(dir / "outfile"), tree};
}

// Seeding the global generator here makes the adapter draw the same contml seed that a test gets
// from ContmlSeed() after seeding with the same number. With user trees, data comes back holding
// the log-likelihood of each locus under each tree, so a caller must copy the frequencies first if
// it still needs them.
std::string RunAdapter(const AdapterInput& p, std::vector<double>& data, std::uint64_t generatorSeed) {
    Random::global().seed(generatorSeed);
    std::string output;
    const std::int16_t code = x_contml(p.param, data, p.data.names, p.data.userTrees, p.data.alleleCounts, output);
    EXPECT_EQ(code, 0) << output;
    return output;
}

TEST(Contml, AdapterTreeEqualsContmlByHand) {
    struct Case {
        std::string text;
        ContMLParam param;
    };
    // The four cases cover a jumbled search with global rearrangements and an outgroup, a plain
    // search, a table with all alleles given, and continuous characters.
    ContMLParam jumbled;
    jumbled.iJumble = 1;
    jumbled.lJumbleTimes = 3;
    jumbled.iGlobal = 1;
    jumbled.lOutgroup = 2;
    ContMLParam plain;
    ContMLParam allAlleles;
    allAlleles.iAllAlleles = 1;
    ContMLParam continuous;
    continuous.iContChar = 1;
    continuous.iJumble = 1;
    const std::string allText = "4 2\n2 2\nA          0.5 0.5 0.2 0.8\nB          0.1 0.9 0.3 0.7\n"
                                "C          0.4 0.6 0.9 0.1\nD          0.3 0.7 0.5 0.5\n";
    const std::string contText = "4 3\nAa         1.0 -2.5 3\nBb         0.5 0.2 1\nCc         2.0 1.5 -1\n"
                                 "Dd         -1 0 0.25\n";
    for (const Case& c : {Case{kGeneFrequencies, jumbled}, Case{kGeneFrequencies, plain}, Case{allText, allAlleles},
                          Case{contText, continuous}}) {
        const AdapterInput p = PrepareInput(c.text, c.param);
        // Seeded as RunAdapter will seed it again, so the hand run is given the very seed the
        // adapter uses. With another seed the jumbled runs could add the species in another order
        // and end in another tree.
        Random::global().seed(11);
        const std::uint32_t seed = ContmlSeed();
        std::vector<double> data = Flattened(p.data.matrix);
        const std::string ours = RunAdapter(p, data, 11);
        // The user's own file, raw frequencies and all, given to contml.
        const Direct direct = RunDirect(c.text, "", ContmlKeys(p.param, seed));
        // Compared as text, so branch lengths must agree to the last printed digit. The keys of
        // the hand run come from ContmlKeys itself, whose answers are checked on their own in
        // MenuAnswers.
        EXPECT_EQ(ours, direct.outtree) << c.text;
    }
}

// Joins two random entries until one is left, which gives a rooted bifurcating tree without
// lengths. The list is a copy, since it is used up.
std::string RandomTree(std::vector<std::string> tips, std::mt19937& gen) {
    while (tips.size() > 1) {
        std::uniform_int_distribution<std::size_t> pick(0, tips.size() - 1);
        const std::size_t i = pick(gen);
        std::size_t j = pick(gen);
        while (j == i) j = pick(gen);
        const std::string joined = "(" + tips[i] + "," + tips[j] + ")";
        // The larger index goes first, because erasing the smaller one would shift it. From A, B,
        // C, D with i = 2 and j = 0, the list becomes B, D, (C,A).
        tips.erase(tips.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
        tips.erase(tips.begin() + static_cast<std::ptrdiff_t>(std::min(i, j)));
        tips.push_back(joined);
    }
    return tips.front() + ";";
}

// The per-locus values of each user tree add up to contml's printed total:
// at lengths the user gives (contml's total printed to 5 decimals), and at
// the lengths contml fits, which it prints after its last adjustment of them
// and its total before (a few thousandths apart on trees with many branches
// held at 0).
TEST(Contml, PerLocusLikelihoodsAddUpToContmlTotals) {
    std::mt19937 gen(5);
    std::string eight = "8 5\n";
    std::normal_distribution<double> normal(0, 1);
    for (int s = 0; s < 8; ++s) {
        // "Sp", one digit and seven blanks make the ten characters that PHYLIP reserves for a
        // name.
        eight += "Sp" + std::to_string(s) + "       ";
        for (int c = 0; c < 5; ++c) eight += " " + std::to_string(normal(gen));
        eight += "\n";
    }
    // The numbers of kGeneFrequencies again, but read as four continuous characters instead of
    // three loci.
    const std::string fiveByFour = "5 4\nAlpha      0.9 0.8 0.1 0.56\nBeta       0.72 0.54 0.3 0.2\n"
                                   "Gamma      0.38 0.1 0.05 0.98\nDelta      0.42 0.4 0.43 0.97\n"
                                   "Epsilon    0.1 0.3 0.7 0.62\n";
    struct Set {
        std::string text;
        std::int16_t iContChar;
        int trees;
    };
    int checked = 0;
    for (const Set& set : {Set{fiveByFour, 1, 7}, Set{kGeneFrequencies, 0, 7}, Set{eight, 1, 6}}) {
        ContMLParam param;
        param.iContChar = set.iContChar;
        // Read once without trees, only to learn the species names from which the trees are built.
        // iUserTree is therefore set after this call.
        const AdapterInput probe = PrepareInput(set.text, param);
        std::string trees;
        for (int t = 0; t < set.trees; ++t) trees += RandomTree(probe.data.names, gen) + "\n";
        param.iUserTree = 1;
        // The first pass lets contml fit the lengths and has the wide tolerance; the second uses
        // the lengths given and has the narrow one.
        for (const double tolerance : {3e-3, 2e-5}) {
            const AdapterInput p = PrepareInput(set.text + std::to_string(set.trees) + "\n" + trees, param);
            std::vector<double> data = Flattened(p.data.matrix);
            Random::global().seed(3);
            const std::uint32_t seed = ContmlSeed();
            const std::string fitted = RunAdapter(p, data, 3);
            const Direct direct = RunDirect(set.text, trees, ContmlKeys(p.param, seed));
            const std::vector<double> totals = ContmlLnLikelihoods(direct.outfile);
            ASSERT_EQ(totals.size(), static_cast<std::size_t>(set.trees));
            for (int t = 0; t < set.trees; ++t) {
                // The values of tree t are together, starting at t * lNumLoci: with 5 characters,
                // tree 2 starts at 10.
                double sum = 0;
                for (int k = 0; k < p.param.lNumLoci; ++k)
                    sum += data[static_cast<std::size_t>(t * p.param.lNumLoci + k)];
                EXPECT_NEAR(sum, totals[static_cast<std::size_t>(t)], tolerance) << set.text << " tree " << t;
                ++checked;
            }
            // The fitted trees, lengths and all, are the user trees of the
            // second pass.
            trees = fitted + "\n";
            param.iUseLengths = 1;
        }
    }
    // Two passes over 7 + 7 + 6 trees, so the count shows that no set was passed over.
    EXPECT_EQ(checked, 40);
}

TEST(Contml, RestrictedLikelihoodOfAWorkedTree) {
    // Tips 0 and 1 first: V = 2, c = -2; their node (value 1, extra 0.5)
    // with tip 2: V = 2.5, c = 0.
    const std::vector<double> lnL = ContinuousLocusLnL("(xzxz0:1,xzxz1:1,xzxz2:2);", {0, 2, 1}, 3, 1);
    ASSERT_EQ(lnL.size(), 1u);
    // Each contrast adds -0.5 ln V - c²/(2V). The first gives -0.3466 - 4/4, the second -0.4581 -
    // 0, about -1.8047 together; no term in 2π is included.
    EXPECT_NEAR(lnL[0], -0.5 * std::log(2.0) - 1 - 0.5 * std::log(2.5), 1e-12);
    // A tree of two tips for three species is reported as a wrong call, not as a refusal about the
    // user's data.
    EXPECT_TRUE_ERROR(ContinuousLocusLnL("(xzxz0:1,xzxz1:1);", {0, 2, 1}, 3, 1), errnum::InvalidCall);
    // Two sisters without length: a contrast without variance, refused naming them.
    const CaughtError zero =
        test::Raised([] { ContinuousLocusLnL("(xzxz2:1,(xzxz0:0,xzxz1:0):0);", {0, 2, 1}, 3, 1, {"Aa", "Bb", "Cc"}); });
    // The two branches add up to V = 0, by which the contrast would be divided. The numbers in the
    // tip labels index the names, so tips 0 and 1 are reported as Aa and Bb.
    EXPECT_EQ(zero.number, errnum::DivisionByZero);
    EXPECT_TRUE(zero.refusal);
    EXPECT_EQ(zero.description, "Species \"Aa\" and \"Bb\" hang on sister branches of length 0 in the tree (the same "
                                "values, or user-tree lengths of 0), so the likelihood of each character cannot be "
                                "computed. Please leave one of them out or give the branches a length.");
}

TEST(Contml, MenuAnswers) {
    ContMLParam p;
    p.iContChar = 1;
    p.iJumble = 1;
    p.lJumbleTimes = 3;
    p.lOutgroup = 2;
    p.iGlobal = 1;
    // J is followed by its own answers, the seed and the number of repeats, and O by the species
    // number. A change of order would feed an answer to the wrong question.
    EXPECT_EQ(ContmlKeys(p, 7), (std::vector<std::string>{"C", "G", "J", "7", "3", "O", "2", "Y"}));
    ContMLParam u;
    u.iAllAlleles = 1;
    u.iUserTree = 1;
    u.iUseLengths = 1;
    u.iGlobal = 1;
    // With user trees G is not sent although iGlobal is set, and the seed comes after Y instead of
    // after J.
    EXPECT_EQ(ContmlKeys(u, 9), (std::vector<std::string>{"A", "U", "L", "Y", "9"}));
    // Gene frequencies go to contml raw: it takes their square roots itself.
    const AdapterInput genes = PrepareInput(kGeneFrequencies, {});
    const std::string infile = ContmlInfile(genes.param, Flattened(genes.data.matrix), genes.data.names, genes.data.alleleCounts);
    // Names fill ten characters and a blank precedes each value. The values are written anew, so
    // 0.90 becomes 0.9.
    EXPECT_EQ(infile.substr(0, infile.find("Beta")), "5 3\n2 3 2\nAlpha      0.9 0.8 0.1 0.56\n");
}

TEST(Contml, RefusalsAndNamesBack) {
    const std::string names = "4 2\nHomo_sapiens_neanderthalensis 1 2\nPan:troglodytes 0.5 1\nGorilla 2 -1\nPongo 0 0\n";
    ContMLParam continuous;
    continuous.iContChar = 1;
    const AdapterInput p = PrepareInput(names, continuous);
    std::vector<double> data = Flattened(p.data.matrix);
    const std::string tree = RunAdapter(p, data, 1);
    // The name is longer than the ten characters of a PHYLIP name, yet it must come back whole.
    // The colon looked for after it shows that nothing was cut off.
    EXPECT_NE(tree.find("Homo_sapiens_neanderthalensis:"), std::string::npos) << tree;
    EXPECT_NE(tree.find("Pan_troglodytes:"), std::string::npos) << tree;

    // Every text must still be readable by PrepareInput; the refusal has to come from x_contml, as
    // a code with a message in output.
    const auto refusal = [&](const std::string& text, ContMLParam param, const std::string& piece,
                             ContmlResult expected = ContmlResult::BadInput) {
        const AdapterInput q = PrepareInput(text, param);
        std::vector<double> values = Flattened(q.data.matrix);
        std::string output;
        EXPECT_EQ(x_contml(q.param, values, q.data.names, q.data.userTrees, q.data.alleleCounts, output),
                  static_cast<std::int16_t>(expected))
            << text;
        EXPECT_NE(output.find(piece), std::string::npos) << output;
    };
    refusal("4 1\nA 1\nA 2\nB 3\nC 4\n", continuous, "names must differ");
    // A colon in a name is returned as an underscore, so these two names would be the same in the
    // tree.
    refusal("4 1\na:b 1\na_b 2\nB 3\nC 4\n", continuous, "names must differ");
    refusal("3 1\nA 1\nB 2\nC 3\n", continuous, "at least four species");
    ContMLParam user = continuous;
    user.iUserTree = 1;
    const std::string four = "4 1\nA 1\nB 2\nC 3\nD 5\n";
    refusal(four + "1\n((A,B),(C,E));\n", user, "\"E\", which is not a species");
    refusal(four + "1\n((A,B),C);\n", user, "every species exactly once");
    refusal(four + "1\n(A,(B,C,D));\n", user, "bifurcating");

    // The path is shared by the whole process. Without putting it back, later tests would not find
    // contml.
    const std::string kept = ContmlProgramPath();
    ContmlProgramPath() = "/nonexistent/contml";
    refusal(four, continuous, "Debian package \"phylip\"", ContmlResult::NoProgram);
    ContmlProgramPath() = kept;
}

TEST(Contml, OutputReaders) {
    // Signs and exponents are read, and a value that is not a number is left out.
    EXPECT_EQ(ContmlLnLikelihoods("x\nLn Likelihood =     8.48535\n\nLn Likelihood =   -1e2\nLn Likelihood = nan"),
              (std::vector<double>{8.48535, -100}));
    // Line breaks inside a tree are dropped, and a last tree without its semicolon is not
    // returned.
    EXPECT_EQ(SplitTreeFile("(A:1,\nB:2);\r\n(C,D);\n(E"), (std::vector<std::string>{"(A:1,B:2);", "(C,D);"}));
}

}  // namespace
}  // namespace korvi::analysis::comparative
