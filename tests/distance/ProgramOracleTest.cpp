// Tajima-Nei distances against EMBOSS distmat, and a matrix file read here
// against PHYLIP neighbor: the neighbour-joining tree of what this reader
// read has the splits of neighbor's tree of the same file.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

#include "DistanceTestSupport.h"
#include "distance/PairLoop.h"
#include "distance/mGenDistMatText.h"
#include "distance/mGenDistNuc.h"
#include "support/TempFolder.h"
#include "tree/build/MyNJ.h"

namespace korvi::distance {
namespace {

// Builds random related sequences and checks the distance code against two installed programs. One
// test writes the sequences as FASTA, reads distmat's printed table back and compares it cell by
// cell with TN84DistMatrix. The other turns JC69 distances into one matrix text, gives it both to
// neighbor and to GetMatFromFileStr, and compares the two trees as sets of splits, so that child
// order, the place of the root and branch lengths do not matter.
std::vector<std::string> Alignment(std::mt19937& rng, int count, int length) {
    static const char bases[] = "AGCU";
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> unit(0, 1);
    std::string root;
    for (int k = 0; k < length; ++k) root += bases[base(rng)];
    std::vector<std::string> seqs;
    for (int s = 0; s < count; ++s) {
        std::string seq = root;
        // A hit site is redrawn from all four bases and keeps its base one time in four, so the
        // expected change is three quarters of the rate: 0.18 for s = 5 changes about 13.5% of the
        // sites.
        const double rate = 0.03 + 0.03 * s;
        for (char& c : seq)
            if (unit(rng) < rate) c = bases[base(rng)];
        seqs.push_back(seq);
    }
    return seqs;
}

TEST(ProgramOracle, TajimaNeiEqualsDistmat) {
    std::mt19937 rng(84);
    for (int round = 0; round < 5; ++round) {
        const auto seqs = Alignment(rng, 6, 400);
        test::TempFolder folder;
        {
            std::ofstream fa(folder / "a.fa");
            for (std::size_t s = 0; s < seqs.size(); ++s) {
                std::string dna = seqs[s];
                std::replace(dna.begin(), dna.end(), 'U', 'T');
                fa << ">s" << s << "\n" << dna << "\n";
            }
        }
        testing::RunProgram({"/usr/bin/distmat", "-sequence", folder / "a.fa", "-nucmethod", "4", "-outfile",
                             folder / "d.txt", "-auto"});
        std::istringstream in(test::ReadWholeFile(folder / "d.txt"));
        std::string line;
        std::vector<std::vector<double>> rows;
        while (std::getline(in, line)) {
            std::istringstream fields(line);
            std::vector<double> values;
            std::string token;
            // Numbers are read up to the sequence name that ends a row. Tokens without a point are
            // dropped, so a heading of column numbers yields no values and no row.
            while (fields >> token && (std::isdigit(static_cast<unsigned char>(token[0])) || token[0] == '-'))
                if (token.find('.') != std::string::npos) values.push_back(std::stod(token));
            if (fields && !values.empty() && token[0] == 's') rows.push_back(values);
        }
        ASSERT_EQ(rows.size(), seqs.size());
        const auto ours = TN84DistMatrix(seqs, 6, 400);
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t c = 1; c < rows[r].size(); ++c) {
                // Entry 0 is the diagonal and is skipped. For r = 1 and c = 2 the pair is (3, 1),
                // larger index first.
                const std::size_t j = r, i = r + c;  // row r lists columns r..n-1
                EXPECT_NEAR(ours[PackedIndex(i, j)] * 100, rows[r][c], 0.005 + 1e-9) << i << "," << j;
            }
    }
}

// The splits of a Newick tree, each as the set of names on the side without `anchor`.
std::set<std::set<std::string>> Splits(const std::string& newick, const std::string& anchor) {
    std::vector<std::set<std::string>> open;
    std::set<std::string> all;
    std::vector<std::set<std::string>> clades;
    std::string name;
    bool inLength = false;
    const auto flush = [&] {
        if (!name.empty()) {
            all.insert(name);
            // A name joins every clade still open, so an outer clade also holds the names nested
            // deeper in it.
            for (auto& o : open) o.insert(name);
        }
        name.clear();
    };
    for (char c : newick) {
        if (c == '(') {
            open.emplace_back();
        } else if (c == ',' || c == ')' || c == ';') {
            // The flush comes before the pop, or the last name inside the parentheses would be
            // missing from its own clade.
            flush();
            inLength = false;
            if (c == ')') {
                clades.push_back(open.back());
                open.pop_back();
            }
        } else if (c == ':') {
            flush();
            inLength = true;
        } else if (!inLength && !std::isspace(static_cast<unsigned char>(c))) {
            name += c;
        }
    }
    std::set<std::set<std::string>> splits;
    for (auto clade : clades) {
        // A clade and its complement are the same split of an unrooted tree, so the side with the
        // anchor is swapped: of a, b, c, d with anchor a, {a, b} becomes {c, d}.
        if (clade.count(anchor)) {
            std::set<std::string> other;
            for (const auto& n : all)
                if (!clade.count(n)) other.insert(n);
            clade = other;
        }
        if (clade.size() >= 2 && clade.size() + 2 <= all.size()) splits.insert(clade);
    }
    return splits;
}

TEST(ProgramOracle, MatrixReadHereGivesNeighborsTree) {
    std::mt19937 rng(1994);
    const auto seqs = Alignment(rng, 9, 600);
    const auto d = JC69DistMatrix(seqs, 9, 600);
    std::ostringstream file;
    file << "    9\n";
    for (int i = 0; i < 9; ++i) {
        std::string name = "taxon" + std::to_string(i);
        // PHYLIP names fill ten columns: taxon0 has six characters and gets four spaces.
        file << name << std::string(10 - name.size(), ' ');
        for (int j = 0; j < i; ++j) file << " " << std::to_string(d[PackedIndex(i, j)]);
        file << "\n";
    }
    test::TempFolder folder;
    std::ofstream(folder / "infile") << file.str();
    // neighbor reads infile and writes outtree in its working directory. L chooses the
    // lower-triangular layout written above, and Y accepts the menu.
    testing::RunProgram({"/bin/sh", "-c", "printf 'L\\nY\\n' | /usr/lib/phylip/bin/neighbor"}, folder.path());
    const std::string theirs = test::ReadWholeFile(folder / "outtree");
    ASSERT_FALSE(theirs.empty());

    std::vector<numeric::DistMatrix> matrices;
    std::int32_t count = 0, otus = 0;
    std::vector<std::string> names;
    std::string error;
    ASSERT_TRUE(GetMatFromFileStr(file.str(), matrices, count, otus, names, error)) << error;
    std::string ours;
    double length = 0;
    tree::BuildNJTree(matrices[0], 0, false, ours, length);
    const auto theirSplits = Splits(theirs, "taxon0");
    EXPECT_EQ(Splits(ours, "taxon0"), theirSplits) << ours << "\n" << theirs;
    // A fully resolved unrooted tree of 9 tips has 9 - 3 = 6 inner branches, so this also shows
    // that the comparison was not between two empty sets.
    EXPECT_EQ(theirSplits.size(), 6u);
}

}  // namespace
}  // namespace korvi::distance
