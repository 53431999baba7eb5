// The likelihood search runs against independent programs, in one run of
// the oracle script: the ratio estimate against R's optimize over phangorn's
// F84 likelihood, bootstrap replicates against fastDNAml searching the same
// replicates, the consensus against PHYLIP consense, every set of a
// multi-set run and the four-group protein search against fastDNAml, and user
// trees against fastDNAml and dnaml.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "foundation/Host.h"
#include "foundation/Random.h"
#include "phylo/ml/DNAMLRun.h"
#include "sequence/composition/NucFreq.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/Resample.h"
#include "tree/model/Phylogeny.h"

namespace korvi::phylo {
namespace {

struct Set {
    std::vector<std::string> names, seqs;
};

Set ReadSet(const std::string& path, bool nucleotides = true) {
    Set s;
    std::ifstream in(path);
    std::string name, seq;
    while (in >> name >> seq) {
        s.names.push_back(name);
        for (char& c : seq)
            if (nucleotides && c == 'T') c = 'U';
        s.seqs.push_back(seq);
    }
    // Rows in placeholder order, as the runs number the sequences.
    Set sorted = s;
    for (std::size_t i = 0; i < s.names.size(); ++i) {
        const auto k = static_cast<std::size_t>(std::stoi(s.names[i].substr(4)));
        sorted.names[k] = s.names[i];
        sorted.seqs[k] = s.seqs[i];
    }
    return sorted;
}

std::vector<std::string> TextLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

std::map<std::string, std::vector<double>> Results(const std::string& folder) {
    std::map<std::string, std::vector<double>> values;
    for (const char* file : {"results.txt", "results_r.txt"})
        for (const std::string& line : TextLines(folder + "/" + file)) {
            std::istringstream words(line);
            std::string key, word;
            words >> key;
            if (key == "FAST") {
                words >> word;
                key += "_" + word;
            }
            for (double v; words >> v;) values[key].push_back(v);
        }
    return values;
}

void Python(const std::string& verb, const std::string& folder) {
    const std::string command = std::string("/usr/bin/python3 ") + KORVI_SOURCE_DIR +
                                "/tests/phylo/ml/dnaml_run_oracle.py " + verb + " " + folder;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

std::int32_t Len(const Set& s) { return static_cast<std::int32_t>(s.seqs[0].size()); }
std::int32_t Num(const Set& s) { return static_cast<std::int32_t>(s.seqs.size()); }

std::string TreeOnly(const std::string& trees) { return trees.substr(0, trees.find(';') + 1); }

TEST(DNAMLRunOracles, AgreeWithIndependentPrograms) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    Python("simulate", folder.path());
    const Set nuc = ReadSet(folder / "nuc.txt");
    const std::vector<std::string> userTrees = TextLines(folder / "user.tre");
    ASSERT_EQ(Num(nuc), 14);

    // The ratio on the true tree.
    std::string trueTree = userTrees[0];
    double ratio = 0.0;
    const double minusLnL = EstimateTTR(ratio, nuc.seqs, 14, Len(nuc), true, nullptr, 100, 0.000001, trueTree);

    // Twenty bootstrap replicates, searched here and written for fastDNAml.
    DNAMLWindowState w;
    w.txtUserTTR = "3";
    Random random(77);
    std::ofstream ours(folder / "ours_reps.tre");
    std::vector<double> repLnL;
    for (int r = 0; r < 20; ++r) {
        std::vector<std::string> seqs;
        tree::CopyColumns(nuc.seqs, 14, tree::BootstrapColumns(Len(nuc), false, random), seqs);
        const std::string input =
            BuildShortHeader(w, DNAMLWindow::Search, 14, Len(nuc), 0, false) + BuildSeqBlock(seqs, nuc.names, Len(nuc), 14, 10);
        test::WriteWholeFile(folder / ("rep" + std::to_string(r) + ".in"), input);
        const MLCallResult call = CallMLLibrary(input, 1, MLTreeLen(14), Len(nuc), false);
        repLnL.push_back(call.treeLnL[0]);
        std::string tree = call.trees;
        tree::RemoveBranchLen(tree);
        ours << TreeOnly(tree) << "\n";
    }
    ours.close();
    // The resampled run's consensus and its raw trees.
    MLDataSet data{nuc.seqs, nuc.names, 14, Len(nuc)};
    const ResampledMLResult resampled =
        RunResampledML(data, nuc.names, 0, 30, ResampledMLOptions{}, w, nullptr, nullptr, random);
    ASSERT_EQ(resampled.made, 30);
    test::WriteWholeFile(folder / "ours_raw.tre", resampled.sRawTrees);
    test::WriteWholeFile(folder / "ours_cons.tre", resampled.sConsTree + "\n");

    // A multi-set run with the user's ratio.
    MLDataSets sets;
    sets.lNumSeqPerSet = 10;
    for (int k = 1; k <= 3; ++k) {
        const Set s = ReadSet(folder / ("mset" + std::to_string(k) + ".txt"));
        sets.names = s.names;
        sets.sets.push_back(s.seqs);
        sets.lengths.push_back(Len(s));
        test::WriteWholeFile(folder / ("mset" + std::to_string(k) + ".in"),
                             BuildShortHeader(w, DNAMLWindow::Search, 10, Len(s), 0, false) +
                                 BuildSeqBlock(s.seqs, s.names, Len(s), 10, 10));
    }
    const MultSetMLResult mult = RunMultSetML(sets, sets.names, 0, false, false, w, nullptr, nullptr);

    // User trees, with the grid's frequencies.
    DNAMLOptState state;
    PrepareDNAMLData(state, nuc.seqs, nuc.names, 14, Len(nuc), false);
    state.w.bUserTree = true;
    state.w.txtUserTTR = "3";
    // Rounded as the grid shows them, summing to 1 exactly.
    for (std::size_t i = 0; i < 3; ++i) state.w.dblFreq[i] = std::round(state.dblFreqAll[i] * 1e5) / 1e5;
    state.w.dblFreq[3] = 1.0 - state.w.dblFreq[0] - state.w.dblFreq[1] - state.w.dblFreq[2];
    std::string trees;
    for (const std::string& t : userTrees) trees += t + "\n";
    const std::string userInput = BuildOptionHeader(state.w, 14, Len(nuc), true, 0, false, 1, true) +
                                  BuildSeqBlock(nuc.seqs, state.tSeqCopy.sSeqName, Len(nuc), 14, 10) + "3\n" + trees;
    test::WriteWholeFile(folder / "user.in", userInput);
    const MLCallResult user = CallMLLibrary(userInput, 3, MLTreeLen(14), Len(nuc), false);
    std::string dnamlInput = "3";
    for (const double f : state.w.dblFreq) dnamlInput += " " + std::to_string(f);
    dnamlInput += "\n";
    for (int i = 0; i < 14; ++i) dnamlInput += nuc.names[i] + " " + nuc.seqs[i] + "\n";
    for (std::string t : userTrees) dnamlInput += t + "\n";
    test::WriteWholeFile(folder / "user_dnaml.txt", dnamlInput);

    // The four-group protein search.
    const Set aa = ReadSet(folder / "aa.txt", false);
    DNAMLOptState prot;
    PrepareDNAMLData(prot, aa.seqs, aa.names, 10, Len(aa), true);
    DNAMLWindowState pw;
    pw.txtUserTTR = "1.5";
    pw.dblFreq = prot.dblFreqAll;
    for (std::size_t i = 0; i < 3; ++i) pw.dblFreq[i] = std::round(pw.dblFreq[i] * 1e5) / 1e5;
    pw.dblFreq[3] = 1.0 - pw.dblFreq[0] - pw.dblFreq[1] - pw.dblFreq[2];
    const std::string aaInput = BuildOptionHeader(pw, 10, Len(aa), true, 0, false, 1, true) +
                                BuildSeqBlock(prot.tSeqCopy.sSeq, prot.tSeqCopy.sSeqName, Len(aa), 10, 10);
    test::WriteWholeFile(folder / "aa.in", aaInput);
    const double aaLnL = CallMLLibrary(aaInput, 1, MLTreeLen(10), Len(aa), false).treeLnL[0];

    Python("check", folder.path());
    auto results = Results(folder.path());

    ASSERT_EQ(results["R_TTR"].size(), 2u);
    EXPECT_NEAR(ratio, results["R_TTR"][0], 1e-3 * results["R_TTR"][0]);
    EXPECT_NEAR(-minusLnL, results["R_TTR"][1], 1e-3);

    // A replicate agrees when both find one topology, or two topologies of
    // one likelihood (they differ by a branch of length 0).
    const auto& same = results["SAME_REPS"];
    const auto& fastReps = results["FAST_REPS"];
    ASSERT_EQ(same.size(), 20u);
    ASSERT_EQ(fastReps.size(), 20u);
    int agree = 0;
    for (std::size_t r = 0; r < 20; ++r) {
        agree += same[r] == 1 || std::fabs(repLnL[r] - fastReps[r]) <= 1e-3;
        EXPECT_GE(repLnL[r], fastReps[r] - 0.01) << r;
    }
    EXPECT_GE(agree, 19);
    EXPECT_EQ(results["SAME_CONS"], std::vector<double>{1});

    for (int k = 0; k < 3; ++k) {
        const auto& fast = results["FAST_mset" + std::to_string(k + 1)];
        ASSERT_EQ(fast.size(), 1u);
        // The library's local search can stop on a neighbouring tree a few
        // tenths below fastDNAml's on some sets (seen: 0.07 and 0.29).
        EXPECT_GE(mult.dblSetLnL[static_cast<std::size_t>(k)], fast[0] - 0.5) << k;
    }
    ASSERT_EQ(results["FAST_aa"].size(), 1u);
    EXPECT_GE(aaLnL, results["FAST_aa"][0] - 0.01);

    // fastDNAml lists the user trees in input order; the library ranks them
    // first, then gives the input order.
    const auto& fastUser = results["FAST_USER"];
    const auto& dnamlUser = results["DNAML_USER"];
    ASSERT_EQ(fastUser.size(), 3u);
    ASSERT_EQ(dnamlUser.size(), 3u);
    for (std::size_t k = 0; k < 3; ++k) {
        EXPECT_NEAR(user.treeLnL[3 + k], fastUser[k], 1e-3) << k;
        // dnaml stops fitting the lengths of trees far from the data early.
        EXPECT_GE(user.treeLnL[3 + k], dnamlUser[k] - 1e-3) << k;
    }
    std::vector<double> ranked = fastUser;
    std::sort(ranked.rbegin(), ranked.rend());
    for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(user.treeLnL[k], ranked[k], 1e-3) << k;
}

}  // namespace
}  // namespace korvi::phylo
