// Codon classifications of the codon comparison reports and the expected
// single-step pattern against Biopython (translation and code tables): ten
// random coding alignments with stops, gaps and unresolved codons under
// three genetic codes, and every code the two programs share. One Python run.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "analysis/substpattern/CodDiff.h"
#include "analysis/substpattern/ExpSub.h"
#include "sequence/GenCode.h"
#include "sequence/SequenceTestSupport.h"
#include "support/TempFolder.h"

namespace korvi::analysis::substpattern {
namespace {

using Strings = std::vector<std::string>;

std::string RandomCodon(std::mt19937& rng) {
    static const char bases[] = "ACGU";
    const unsigned roll = rng() % 40;
    if (roll == 0) return "---";
    if (roll == 1) return "ANG";
    return {bases[rng() % 4], bases[rng() % 4], bases[rng() % 4]};
}

// Sequences drift from one ancestor, codon by codon: mostly single changes,
// some whole new codons, so that every class occurs.
Strings RandomAlignment(std::mt19937& rng, int n, int codons) {
    Strings seqs(static_cast<std::size_t>(n));
    static const char bases[] = "ACGU";
    for (int c = 0; c < codons; ++c) {
        const std::string ancestor = RandomCodon(rng);
        for (std::string& s : seqs) {
            std::string codon = ancestor;
            const unsigned roll = rng() % 10;
            if (roll < 3 && codon != "---") codon[rng() % 3] = bases[rng() % 4];
            if (roll == 3) codon = RandomCodon(rng);
            s += codon;
        }
    }
    seqs.back() += "A";  // a trailing site that is no whole codon
    for (std::size_t i = 0; i + 1 < seqs.size(); ++i) seqs[i] += "G";
    return seqs;
}

// The code id of the program whose table carries the NCBI number.
std::map<int, std::int16_t> IdsByTable() {
    std::map<int, std::int16_t> ids;
    for (std::int16_t id = 1; id <= sequence::kNumGenCodes; ++id) {
        sequence::GenCodeTable code;
        std::string name;
        sequence::GetGenCode(id, code, name);
        if (const int t = sequence::PublishedTableID(code); t > 0) ids.emplace(t, id);
    }
    return ids;
}

TEST(CodDiffOracle, ClassificationsAndExpectedCountsEqualBiopython) {
    std::mt19937 rng(20240613);
    std::vector<Strings> alignments;
    for (int a = 0; a < 10; ++a) alignments.push_back(RandomAlignment(rng, 4 + a % 3, 150));
    const int tables[] = {1, 2, 5};
    test::TempFolder folder;
    const std::string input = folder.path() + "/alignments.txt";
    {
        std::ofstream out(input);
        for (int t : tables) out << "T " << t << "\n";
        for (const Strings& seqs : alignments) {
            out << ">\n";
            for (const std::string& s : seqs) out << s << "\n";
        }
    }
    const std::string output = sequence::testing::RunOracle(
        {"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/tests/analysis/substpattern/coddiff_oracle.py", input});
    const auto ids = IdsByTable();
    int pairsChecked = 0, codesChecked = 0;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string kind;
        in >> kind;
        if (kind == "P") {
            int a = 0, t = 0, i = 0, j = 0;
            in >> a >> t >> i >> j;
            std::array<std::int32_t, 12> want{};
            for (auto& v : want) in >> v;
            sequence::testing::WithCode code(ids.at(t));
            const Strings& seqs = alignments.at(static_cast<std::size_t>(a));
            const std::int32_t nCodon = static_cast<std::int32_t>(seqs[0].size()) / 3;
            const auto classes = CountCodonDiffClasses(seqs[i], seqs[j], nCodon);
            const auto entries = OneStepEntries(seqs[i], seqs[j], nCodon);
            const OneStepSummary s = CodPairDiff1NS(entries, static_cast<std::int32_t>(entries.size()), 0);
            std::array<std::int32_t, 12> got{};
            for (int k = 0; k < 6; ++k) got[k] = classes[k];
            for (int p = 0; p < 3; ++p)
                for (int c = 0; c < 2; ++c) got[6 + 2 * p + c] = s.N123sv[p][c];
            EXPECT_EQ(got, want) << line;
            ++pairsChecked;
        } else if (kind == "E") {
            int t = 0;
            in >> t;
            std::array<double, 6> want{};
            for (auto& v : want) in >> v;
            const auto id = ids.find(t);
            if (id == ids.end()) continue;  // a table the program does not carry
            sequence::testing::WithCode code(id->second);
            sequence::SeqBuffer empty;
            const ExpSubResult r = GetExpSubPatter(empty, {0, false, false, 1});
            std::array<double, 6> got{};
            for (int p = 0; p < 3; ++p)
                for (int c = 0; c < 2; ++c) got[2 * p + c] = r.F[p][c];
            EXPECT_EQ(got, want) << "table " << t;
            ++codesChecked;
        }
    }
    EXPECT_EQ(pairsChecked, 3 * (4 * 6 + 3 * 10 + 3 * 15));
    EXPECT_GE(codesChecked, 10);
}

}  // namespace
}  // namespace korvi::analysis::substpattern
