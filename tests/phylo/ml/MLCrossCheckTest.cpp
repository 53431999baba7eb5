// The likelihood tree library against phangorn, PHYLIP dnaml and fastDNAml
// on alignments simulated under F84 (4 to 50 taxa, 200 to 2000 sites): the
// likelihood of the true tree with fitted lengths, the per-site
// likelihoods, and the best trees of searches under varied options.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include "phylo/ml/DNAMLInput.h"
#include "phylo/ml/DllWithDialog.h"
#include "phylo/ml/F84Tree.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

struct OracleSet {
    std::int32_t n = 0, length = 0;
    std::string ratio;
    std::array<double, 4> freq{};
    std::vector<std::string> names, seqs;
    std::string trueTree;
    double pml = 0, fastU = 0, dnamlU = 0;
    std::vector<double> siteLnL;
    std::string searchLetters;  // empty: no search checked
    std::vector<double> fastBest;
    std::vector<std::string> fastTrees;
    double dnamlBest = 0;
    double jumbledBest = NAN;
};

std::vector<OracleSet> RunOracle() {
    test::TempFolder folder;
    const std::string out = folder / "oracle.txt";
    const std::string command = std::string("/usr/bin/python3 ") + KORVI_SOURCE_DIR +
                                "/tests/phylo/ml/ml_oracle.py " + out;
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(out);
    std::vector<OracleSet> sets;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tag;
        words >> tag;
        if (tag == "SET") {
            OracleSet s;
            words >> s.n >> s.length >> s.ratio >> s.freq[0] >> s.freq[1] >> s.freq[2] >> s.freq[3];
            for (std::int32_t j = 0; j < s.n; ++j) {
                std::getline(in, line);
                std::istringstream row(line);
                std::string name, seq;
                row >> name >> seq;
                s.names.push_back(name);
                s.seqs.push_back(seq);
            }
            std::getline(in, s.trueTree);
            sets.push_back(std::move(s));
        } else if (tag == "PML") {
            words >> sets.back().pml;
        } else if (tag == "SITES") {
            double v;
            while (words >> v) sets.back().siteLnL.push_back(v);
        } else if (tag == "FAST_U") {
            words >> sets.back().fastU;
        } else if (tag == "DNAML_U") {
            words >> sets.back().dnamlU;
        } else if (tag == "SEARCH") {
            words >> sets.back().searchLetters;
            double v;
            while (words >> v) sets.back().fastBest.push_back(v);
        } else if (tag == "FASTTREE") {
            std::string t;
            words >> t;
            sets.back().fastTrees.push_back(t);
        } else if (tag == "DNAML") {
            words >> sets.back().dnamlBest;
        } else if (tag == "JUMBLED") {
            words >> sets.back().jumbledBest;
        }
    }
    return sets;
}

struct CallOutput {
    std::int32_t result = -1;
    std::vector<std::string> trees;
    std::vector<double> lnL, siteLnL;
    std::vector<std::int32_t> weights, sitePattern;
    std::int32_t numPat = 0;
};

CallOutput Call(const OracleSet& s, const std::string& header, const std::string& tail, std::int32_t numTrees) {
    const std::string input = header + BuildSeqBlock(s.seqs, s.names, s.length, s.n, 10) + tail;
    CallOutput out;
    std::string treeBuf(static_cast<std::size_t>(numTrees) * 40 * static_cast<std::size_t>(s.n), ' ');
    std::string outBuf(64000, ' ');
    std::int32_t treeLen = 0, outLen = 0;
    out.lnL.resize(2 * static_cast<std::size_t>(numTrees));
    out.siteLnL.resize(static_cast<std::size_t>(numTrees * s.length));
    out.weights.resize(static_cast<std::size_t>(s.length));
    out.sitePattern.resize(static_cast<std::size_t>(s.length));
    out.result = DNAMLDLL(input, treeBuf, treeLen, numTrees, 0, out.lnL, 1, outBuf, outLen, out.siteLnL, out.weights,
                          out.numPat, out.sitePattern);
    EXPECT_EQ(out.result, 0) << outBuf.substr(0, static_cast<std::size_t>(outLen));
    std::istringstream lines(treeBuf.substr(0, static_cast<std::size_t>(treeLen)));
    std::string t;
    while (std::getline(lines, t)) out.trees.push_back(t);
    return out;
}

DNAMLWindowState State(const OracleSet& s) {
    DNAMLWindowState w;
    w.txtUserTTR = s.ratio;
    w.dblFreq = s.freq;
    return w;
}

void CheckTrueTrees(const std::vector<OracleSet>& sets) {
    for (const auto& s : sets) {
        SCOPED_TRACE("set of " + std::to_string(s.n) + " x " + std::to_string(s.length));
        auto w = State(s);
        w.bUserTree = true;
        const auto got = Call(s, BuildOptionHeader(w, s.n, s.length, true, 0, false, 1, true), "1\n" + s.trueTree + "\n", 1);
        ASSERT_EQ(got.trees.size(), 1u);
        EXPECT_NEAR(got.lnL[0], s.fastU, 1e-3);
        EXPECT_NEAR(got.lnL[0], s.pml, 1e-3);
        // dnaml ends its branch-length rounds early on some sets: its value
        // is never above ours, and close to it.
        EXPECT_GT(got.lnL[0], s.dnamlU - 1e-3);
        EXPECT_NEAR(got.lnL[0], s.dnamlU, 1e-2);
        EXPECT_DOUBLE_EQ(got.lnL[1], got.lnL[0]);  // input order of the one tree
        double sum = 0.0;
        for (std::int32_t p = 0; p < got.numPat; ++p)
            sum += got.weights[static_cast<std::size_t>(p)] * got.siteLnL[static_cast<std::size_t>(p)];
        EXPECT_NEAR(sum, got.lnL[0], 1e-6);
        ASSERT_EQ(s.siteLnL.size(), static_cast<std::size_t>(s.length));
        double worst = 0.0;
        for (std::size_t site = 0; site < s.siteLnL.size(); ++site) {
            const auto pattern = static_cast<std::size_t>(got.sitePattern[site] - 1);
            worst = std::max(worst, std::abs(got.siteLnL[pattern] - s.siteLnL[site]));
        }
        EXPECT_LT(worst, 1e-4);
    }
}

// The split sets of the trees, to find one program's tree among another's.
std::string Key(const OracleSet& s, const std::string& newick) {
    const SitePatterns data = CompressSites(s.seqs);
    const F84Model model(s.freq, std::stod(s.ratio));
    LikelihoodTree tree(data, model);
    std::unordered_map<std::string, std::int32_t> tipOf;
    for (std::int32_t j = 0; j < s.n; ++j) tipOf[s.names[static_cast<std::size_t>(j)]] = j;
    std::string error;
    EXPECT_TRUE(tree.BuildFromNewick(newick, tipOf, false, false, error)) << error;
    return tree.TopologyKey();
}

void CheckSearches(const std::vector<OracleSet>& sets) {
    int searched = 0;
    for (const auto& s : sets) {
        if (s.searchLetters.empty()) continue;
        ++searched;
        SCOPED_TRACE("set of " + std::to_string(s.n) + " x " + std::to_string(s.length) + ", options " +
                     s.searchLetters);
        auto w = State(s);
        const bool keep3 = s.searchLetters.find('K') != std::string::npos;
        w.bGlobal = s.searchLetters.find('G') != std::string::npos;
        w.lNumCrossGlobal = s.n;
        w.lNumCrossLocal = 1;
        const bool quick = s.searchLetters.find('Q') == std::string::npos;
        const std::int16_t keep = keep3 ? 3 : 1;
        const auto got = Call(s, BuildOptionHeader(w, s.n, s.length, quick, 0, false, keep, true), "", keep);
        ASSERT_FALSE(got.trees.empty());
        EXPECT_GT(got.lnL[0], s.fastBest.front() - 0.01);
        EXPECT_GT(got.lnL[0], s.dnamlBest - 0.01);
        for (std::size_t k = 1; k < got.trees.size(); ++k) EXPECT_LE(got.lnL[k], got.lnL[k - 1]);
        if (keep3) {
            EXPECT_EQ(got.trees.size(), 3u);
            std::map<std::string, double> ours;
            for (std::size_t k = 0; k < got.trees.size(); ++k) ours[Key(s, got.trees[k])] = got.lnL[k];
            for (std::size_t k = 0; k < s.fastTrees.size() && k < s.fastBest.size(); ++k) {
                const auto hit = ours.find(Key(s, s.fastTrees[k]));
                if (hit != ours.end()) { EXPECT_NEAR(hit->second, s.fastBest[k], 1e-3); }
            }
        }
        if (!std::isnan(s.jumbledBest)) {
            double best = -INFINITY;
            for (const std::int32_t seed : {11, 23, 37, 41, 53}) {
                w.lJumbleSeed = seed;
                best = std::max(best, Call(s, BuildOptionHeader(w, s.n, s.length, quick, 0, true, 1, true), "", 1).lnL[0]);
            }
            EXPECT_GT(best, s.jumbledBest - 0.01);
        }
    }
    EXPECT_GE(searched, 10);
}

// One run of the peers serves both checks: they take most of a minute.
TEST(MLCrossCheck, TrueTreesAndSearchesAgreeWithPhangornDnamlAndFastDNAml) {
    const auto sets = RunOracle();
    ASSERT_EQ(sets.size(), 20u);
    CheckTrueTrees(sets);
    CheckSearches(sets);
}

}  // namespace
}  // namespace korvi::phylo
