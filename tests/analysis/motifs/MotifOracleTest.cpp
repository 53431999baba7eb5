// The motif scan against EMBOSS fuzzpro and the poly-X runs against GNU grep,
// on random proteins and nucleotides.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "analysis/motifs/Motif.h"
#include "foundation/Host.h"
#include "foundation/PatternSearch.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

struct ScanBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

const std::string kResidues = "ARNDCQEGHILKMFPSTWYV";

// A random motif and the same in fuzzpro's syntax.
std::pair<std::string, std::string> RandomMotif(std::mt19937& rng, bool anchored) {
    std::uniform_int_distribution<int> residue(0, 19), kind(0, 9), size(1, 3), count(3, 6);
    std::string motif, prosite;
    const int elements = count(rng);
    for (int e = 0; e < elements; ++e) {
        std::string ours, theirs;
        const int k = kind(rng);
        if (k < 2) {
            ours = theirs = "x";
        } else if (k < 4) {
            std::string list;
            for (int s = size(rng); s > 0; --s) list += kResidues[residue(rng)];
            ours = (k == 2 ? "[" : "{") + list + (k == 2 ? "]" : "}");
            theirs = ours;
        } else {
            ours = theirs = std::string(1, kResidues[residue(rng) % 6]);  // few letters: more hits
        }
        motif += ours;
        prosite += (e ? "-" : "") + theirs;
    }
    if (anchored) return {"<" + motif, "<" + prosite};
    return {motif, prosite};
}

// Start positions fuzzpro reports, per sequence name.
std::map<std::string, std::set<std::int32_t>> FuzzproStarts(const std::string& folder, const std::string& pattern) {
    const std::string command = "cd '" + folder + "' && fuzzpro -sequence p.fa -pattern '" + pattern +
                                "' -outfile hits.txt -rformat excel -auto > f.log 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << pattern;
    std::ifstream in(folder + "/hits.txt");
    std::map<std::string, std::set<std::int32_t>> starts;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string name;
        std::int32_t start = 0;
        if (fields >> name >> start) starts[name].insert(start);
    }
    return starts;
}

TEST(MotifOracle, ScansAgreeWithFuzzproAndGrep) {
    std::mt19937 rng(74);
    std::uniform_int_distribution<int> residue(0, 19), length(50, 300);
    std::vector<std::string> proteins, names;
    test::TempFolder folder;
    const std::string dir = folder.path();
    {
        std::ofstream fa(dir + "/p.fa");
        for (int i = 0; i < 200; ++i) {
            std::string p;
            for (int k = length(rng); k > 0; --k) p += kResidues[residue(rng) % (k % 3 ? 8 : 20)];
            proteins.push_back(p);
            names.push_back("p" + std::to_string(i));
            fa << '>' << names.back() << '\n' << p << '\n';
        }
    }
    int compared = 0;
    for (int m = 0; m < 30; ++m) {
        const auto [motif, prosite] = RandomMotif(rng, m % 6 == 5);
        const auto theirs = FuzzproStarts(dir, prosite);
        if (motif[0] == '<') {
            std::vector<bool> has;
            std::int32_t found = 0, len = 0;
            FindMotifs(proteins, 200, motif, has, found, len);
            for (int i = 0; i < 200; ++i) {
                const auto it = theirs.find(names[i]);
                EXPECT_EQ(has[i], it != theirs.end() && it->second.count(1) > 0) << motif << " " << names[i];
            }
            continue;
        }
        std::vector<std::int32_t> hits;
        std::vector<std::vector<std::int32_t>> positions;
        std::int32_t total = 0, len = 0;
        ReportMotifs(proteins, 200, motif, hits, positions, total, len, 100000);
        const MotifPattern pattern = TranslateMotif(motif, false);
        for (int i = 0; i < 200; ++i) {
            // fuzzpro's starts that the left-to-right scan of the anchor reaches.
            std::set<std::int32_t> reachable;
            if (pattern.anchor.empty()) {
                for (std::size_t p = 0; p < proteins[i].size(); ++p) reachable.insert(static_cast<std::int32_t>(p) + 1);
            } else {
                for (std::size_t at = proteins[i].find(pattern.anchor); at != std::string::npos;
                     at = proteins[i].find(pattern.anchor, at + pattern.anchor.size()))
                    reachable.insert(static_cast<std::int32_t>(at) - pattern.anchorOffset + 1);
            }
            std::vector<std::int32_t> expected;
            if (const auto it = theirs.find(names[i]); it != theirs.end())
                for (const std::int32_t s : it->second)
                    if (reachable.count(s)) expected.push_back(s);
            EXPECT_EQ(positions[i], expected) << motif << " (" << prosite << ") in " << names[i];
            compared += static_cast<int>(expected.size());
        }
    }
    EXPECT_GT(compared, 100);

    // Exact runs of six A against grep's look-around pattern.
    std::vector<std::string> nucs, nucNames;
    std::uniform_int_distribution<int> base(0, 3);
    std::ofstream lines(dir + "/n.txt");
    for (int i = 0; i < 20; ++i) {
        std::string s;
        for (int k = 0; k < 2000; ++k) s += base(rng) < 2 ? 'A' : "CGU"[base(rng) % 3];
        nucs.push_back(s);
        nucNames.push_back("n" + std::to_string(i));
        lines << s << '\n';
    }
    lines.close();
    ASSERT_EQ(std::system(("cd '" + dir + "' && grep -nobP '(?<!A)A{6}(?!A)' n.txt > g.txt").c_str()), 0);
    std::map<int, std::vector<long>> grepStarts;
    std::ifstream g(dir + "/g.txt");
    for (std::string line; std::getline(g, line);) {
        const int lineNo = std::stoi(line.substr(0, line.find(':')));
        const long offset = std::stol(line.substr(line.find(':') + 1));
        grepStarts[lineNo - 1].push_back(offset - (lineNo - 1) * 2001L);  // both 0-based
    }
    ScanBar bar;
    const std::string report = FindExactRuns(nucs, nucNames, 20, 'A', 6, 6, bar);
    std::istringstream rows(report);
    int checked = 0;
    for (std::string row; std::getline(rows, row);) {
        if (row.size() < 50 || row[0] != 'n') continue;
        const int i = std::stoi(row.substr(1, row.find(' ') - 1));
        std::vector<long> ours;
        std::istringstream positions(row.substr(50));
        for (std::string p; std::getline(positions, p, ',');) ours.push_back(std::stol(p));
        EXPECT_EQ(ours, grepStarts[i]) << row;
        ++checked;
    }
    EXPECT_EQ(checked, static_cast<int>(grepStarts.size()));
}

}  // namespace
}  // namespace korvi::motifs
