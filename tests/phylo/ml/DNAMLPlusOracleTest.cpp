// The model-based likelihood runs against hand runs of baseml on a real set
// (Brown et al.'s five primate mitochondrial sequences, 895 sites): every
// model of the list with and without gamma rates and with the clock (where
// the unrooted tree must come out in the best of its three rootings), the
// reconstructed ancestral sequences against baseml's rst, and HKY85 against
// phangorn's optim.pml. One run of the oracle script answers them all.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "phylo/ml/DNAMLPlusRun.h"
#include "sequence/SeqBuffer.h"
#include "support/Installed.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

const char kTree[] = "((xzxz0,xzxz1),xzxz2,(xzxz3,xzxz4));";
const char kNamedTree[] = "((Human,Chimpanzee),Gorilla,(Orangutan,Gibbon));";
// The three rootings of kNamedTree's three-way split, and the second one in
// placeholder form as a rooted user tree.
const std::array<const char*, 3> kNamedRootings{"(((Human,Chimpanzee),Gorilla),(Orangutan,Gibbon));",
                                                "((Human,Chimpanzee),(Gorilla,(Orangutan,Gibbon)));",
                                                "(((Human,Chimpanzee),(Orangutan,Gibbon)),Gorilla);"};
const char kRootedTree[] = "((xzxz0,xzxz1),(xzxz2,(xzxz3,xzxz4)));";
const char kRootsChosen[] = "rooted in turn on the three branches";

void Oracle(const std::string& verb, const std::string& folder) {
    const std::string command = std::string("/usr/bin/python3 ") + KORVI_SOURCE_DIR +
                                "/tests/phylo/ml/dnaml_plus_oracle.py " + verb + " " + folder;
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

void Write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::vector<double> Numbers(const std::string& text) {
    std::istringstream in(text);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    return v;
}

// The report's lnL (the "Sum" row) and its parameter row.
std::vector<double> ReportedFit(const std::string& report) {
    const std::size_t sum = report.find("\nSum");
    const std::size_t params = report.find("List of parameters");
    if (sum == std::string::npos) return {};
    std::vector<double> fit{Numbers(report.substr(sum + 4, report.find('\n', sum + 1) - sum - 4))[0]};
    if (params != std::string::npos) {
        const std::size_t row = report.find("\n   1", params);
        const std::vector<double> values = Numbers(report.substr(row + 1, report.find('\n', row + 1) - row - 1));
        fit.insert(fit.end(), values.begin() + 1, values.end());
    }
    return fit;
}

std::string WithT(std::string s) {
    for (char& c : s)
        if (c == 'U') c = 'T';
    return s;
}

// The set's copy with the one user tree to evaluate.
DNAMLPlusState OnTheTree(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                         const std::string& tree = kTree) {
    DNAMLPlusState s;
    PrepareDNAMLPlusData(s, seqs, names, 5, static_cast<std::int32_t>(seqs[0].size()), true);
    s.iRunMode = 1;
    s.sUserTree = tree + "\r\n";
    s.lNumUserTree = 1;
    return s;
}

DNAMLPlusChoice ObservedFrequencies(const DNAMLPlusState& s) {
    DNAMLPlusChoice choice;
    for (std::size_t i = 0; i < 3; ++i) choice.freqCells[i] = std::to_string(s.dblFreqAll[i]);
    choice.freqCells[3] = std::to_string(1.0 - s.dblFreqAll[0] - s.dblFreqAll[1] - s.dblFreqAll[2]);
    return choice;
}

struct Case {
    std::string key;
    std::int32_t position;  // in the model list
    bool gamma, clock;
    bool rooted = false;  // the user tree is kRootedTree instead of kTree
};

TEST(DNAMLPlusOracle, AgreesWithBasemlAndPhangorn) {
    ASSERT_TRUE(test::Installed("/usr/lib/paml/data/brown.nuc", "paml"));
    ASSERT_TRUE(test::InstalledR({"phangorn"}));
    test::TempFolder dir;
    Oracle("data", dir.path());
    std::vector<std::string> names, seqs;
    {
        std::ifstream in(dir.path() + "/data.txt");
        for (std::string name, seq; in >> name >> seq;) {
            names.push_back(name);
            for (char& c : seq)
                if (c == 'T') c = 'U';
            seqs.push_back(seq);
        }
    }
    ASSERT_EQ(seqs.size(), 5u);
    const auto L = static_cast<std::int32_t>(seqs[0].size());

    std::vector<Case> cases;
    for (std::int32_t m = 0; m < 7; ++m)
        for (const bool gamma : {false, true})
            for (const bool clock : {false, true})
                if (!(gamma && clock)) cases.push_back({"m" + std::to_string(m) + (gamma ? "g" : "") + (clock ? "c" : ""), m, gamma, clock});
    cases.push_back({"m4cR", 4, false, true, true});

    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::map<std::string, std::vector<double>> ours;
    std::string lines;
    for (const Case& c : cases) {
        DNAMLPlusState s = OnTheTree(seqs, names, c.rooted ? kRootedTree : kTree);
        DNAMLPlusChoice choice = ObservedFrequencies(s);
        choice.modelIndex = c.position;
        choice.bVarRate = c.gamma;
        choice.bFixAlpha = false;
        choice.txtAlpha = "0.5";
        choice.bClock = c.clock;
        choice.outgroupName = "Human";
        ASSERT_EQ(RunDNAMLPlus(s, choice, nullptr), DNAMLRunEnd::Done) << c.key;
        ours[c.key] = ReportedFit(s.sReport);
        std::string unwrapped = s.sReport;
        for (std::size_t at; (at = unwrapped.find("\r\n")) != std::string::npos;) unwrapped.replace(at, 2, " ");
        EXPECT_EQ(unwrapped.find(kRootsChosen) != std::string::npos, c.clock && !c.rooted) << c.key;
        // Under the clock baseml is run by hand on each rooting of the tree.
        std::vector<std::pair<std::string, std::string>> runs{{c.key, kNamedTree}};
        if (c.rooted) runs = {{c.key, kNamedRootings[1]}};
        else if (c.clock)
            runs = {{c.key + "r0", kNamedRootings[0]}, {c.key + "r1", kNamedRootings[1]}, {c.key + "r2", kNamedRootings[2]}};
        for (const auto& [key, tree] : runs) {
            Write(dir.path() + "/" + key + ".tre", tree + "\n");
            std::ostringstream line;
            line << key << ' ' << SubModelNumber(c.position) << ' ' << (c.clock ? 1 : 0) << ' ' << (c.gamma ? 0 : 1)
                 << ' ' << (c.gamma ? "0.5" : "0") << ' ' << s.w.dKappa << " 0\n";
            lines += line.str();
        }
    }

    // The reconstruction under HKY85 refills the buffer.
    sequence::SeqBuffer& b = sequence::tSeq();
    b = sequence::SeqBuffer{};
    b.sSeq = seqs;
    b.sSeqName = names;
    b.lNumSeq = 5;
    b.lSeqLen = L;
    b.bAligned = true;
    {
        DNAMLPlusState s = OnTheTree(seqs, names);
        DNAMLPlusChoice choice = ObservedFrequencies(s);
        choice.modelIndex = 4;
        choice.bGetAnc = true;
        choice.outgroupName = "Human";
        ASSERT_EQ(RunDNAMLPlus(s, choice, nullptr), DNAMLRunEnd::Done);
        Write(dir.path() + "/anc.tre", std::string(kNamedTree) + "\n");
        std::ostringstream line;
        line << "anc 4 0 1 0 " << s.w.dKappa << " 1\n";
        lines += line.str();
    }
    Write(dir.path() + "/cases.txt", lines);
    Write(dir.path() + "/pml.tre", std::string(kNamedTree) + "\n");
    Oracle("check", dir.path());

    std::map<std::string, std::vector<double>> theirs;
    {
        std::ifstream in(dir.path() + "/results.txt");
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string key;
            words >> key;
            for (double v; words >> v;) theirs[key].push_back(v);
        }
    }
    // An unrooted tree under the clock is answered by its best rooting.
    for (const Case& c : cases) {
        if (!c.clock || c.rooted) continue;
        std::string best = c.key + "r0";
        for (const char* r : {"r1", "r2"})
            if (theirs[c.key + r].at(0) > theirs[best].at(0)) best = c.key + r;
        theirs[c.key] = theirs[best];
    }
    for (const Case& c : cases) {
        const std::vector<double>& a = ours[c.key];
        const std::vector<double>& e = theirs[c.key];
        ASSERT_EQ(a.size(), e.size()) << c.key;
        EXPECT_NEAR(a[0], e[0], 1e-3) << c.key;
        for (std::size_t k = 1; k < a.size(); ++k) EXPECT_NEAR(a[k], e[k], 1e-4 * std::max(1.0, std::fabs(e[k]))) << c.key;
    }

    // phangorn's optimum of HKY85 on the same tree: baseml stops about 0.5
    // short of it on this set, so the tolerance is that of the fit, not of
    // the arithmetic.
    ASSERT_EQ(theirs["PML"].size(), 2u);
    EXPECT_NEAR(ours["m4"][0], theirs["PML"][0], 1.0);
    EXPECT_NEAR(ours["m4"][1], theirs["PML"][1], 0.02 * theirs["PML"][1]);

    // The reconstructed rows equal baseml's.
    std::map<std::string, std::string> rebuilt;
    for (std::int32_t i = 0; i < b.lNumSeq; ++i)
        if (b.sSeqName[static_cast<std::size_t>(i)].rfind("node #", 0) == 0)
            rebuilt[b.sSeqName[static_cast<std::size_t>(i)]] = WithT(b.sSeq[static_cast<std::size_t>(i)]);
    std::ifstream anc(dir.path() + "/anc.anc");
    std::size_t compared = 0;
    for (std::string node, number, seq; anc >> node >> number >> seq; ++compared)
        EXPECT_EQ(rebuilt[node + " " + number], WithT(seq)) << node << number;
    EXPECT_EQ(compared, 3u);
    EXPECT_EQ(rebuilt.size(), 3u);
    b = sequence::SeqBuffer{};
}

}  // namespace
}  // namespace korvi::phylo
