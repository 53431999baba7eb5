// The aligner's optimal scores against two independent aligners: Biopython's
// PairwiseAligner and EMBOSS needleall, on random related pairs of
// nucleotide and protein sequences under the program's own matrices and
// several penalties. One python process answers every pair.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "align/pairwise/AffineFunc.h"
#include "align/pairwise/PairwiseAlnParam.h"
#include "foundation/DOSOutput.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

constexpr std::uint8_t kOracleGap = '-';

struct Scheme {
    std::string name;
    int kind, index, open, extend;
    std::string letters;  // the letters the pairs use, a prefix of the table's
};

std::string Mutated(const std::string& s, const std::string& letters, double rate, std::mt19937& rng) {
    std::uniform_real_distribution<double> u(0, 1);
    std::uniform_int_distribution<std::size_t> pick(0, letters.size() - 1);
    std::string out;
    for (char c : s) {
        const double r = u(rng);
        if (r < rate * 0.1) continue;  // deletion
        if (r < rate * 0.2) out += letters[pick(rng)];  // insertion before
        out += r < rate ? letters[pick(rng)] : c;
    }
    while (out.size() < 3) out += letters[pick(rng)];
    return out;
}

// A gap block at the start of one sequence followed at once by a gap in the
// other: the border rows let such an alignment pay an extension where a
// second block would pay an opening, so its score may beat the optimum.
bool StartsWithBorderCase(const CodedSeq& a, const CodedSeq& b) {
    if (a.empty() || (a[0] != kOracleGap && b[0] != kOracleGap)) return false;
    const CodedSeq& first = a[0] == kOracleGap ? a : b;
    const CodedSeq& other = a[0] == kOracleGap ? b : a;
    std::size_t k = 0;
    while (k < first.size() && first[k] == kOracleGap) ++k;
    return k < first.size() && other[k] == kOracleGap;
}

TEST(AlignOracle, OptimalScoresEqualBiopythonAndNeedle) {
    const std::vector<Scheme> schemes{
        {"IUB", 0, 0, 12, 5, "ACGU"},           {"TransitionBias2", 0, 2, 60, 10, "ACGU"},
        {"TransitionBias", 0, 1, 40, 10, "ACGU"}, {"Blosum62", 1, 7, 11, 1, "ARNDCQEGHILKMFPSTWYV"},
        {"Pam250", 1, 18, 20, 3, "ARNDCQEGHILKMFPSTWYV"}, {"Gonnet", 1, 22, 14, 2, "ARNDCQEGHILKMFPSTWYV"}};
    std::vector<AlnParam> params(schemes.size());
    for (std::size_t s = 0; s < schemes.size(); ++s)
        ASSERT_TRUE(ReadScoringScheme(schemes[s].kind, schemes[s].index, schemes[s].open, schemes[s].extend, params[s]));

    struct Task {
        std::size_t scheme;
        std::string x, y;
        std::int32_t score;
        bool border;
    };
    std::mt19937 rng(20261212);
    std::vector<Task> tasks;
    for (int k = 0; k < 300; ++k) {
        const std::size_t s = static_cast<std::size_t>(k) % schemes.size();
        const std::string& letters = schemes[s].letters;
        std::uniform_int_distribution<std::size_t> len(3, 70), pick(0, letters.size() - 1);
        std::string x;
        for (std::size_t n = len(rng); n > 0; --n) x += letters[pick(rng)];
        const double rate = (k % 10) * 0.05;  // identical pairs included
        Task t{s, x, Mutated(x, letters, rate, rng), 0, false};
        CodedSeq a, b;
        for (char c : t.x) a.push_back(static_cast<std::uint8_t>(params[s].sCode.find(c)));
        for (char c : t.y) b.push_back(static_cast<std::uint8_t>(params[s].sCode.find(c)));
        std::int32_t alnLen = 0;
        AffineAlignPair(a, b, static_cast<std::int32_t>(t.x.size()), static_cast<std::int32_t>(t.y.size()),
                        schemes[s].open, schemes[s].extend, params[s].SubMat, true, true, alnLen, t.score, kOracleGap);
        t.border = StartsWithBorderCase(a, b);
        tasks.push_back(t);
    }

    // The oracles see T for U and the table over the letters the pairs use.
    const auto emboss = [](std::string s) {
        for (char& c : s)
            if (c == 'U') c = 'T';
        return s;
    };
    std::ostringstream json;
    json << "{\"matrices\": {";
    for (std::size_t s = 0; s < schemes.size(); ++s) {
        const std::string& letters = schemes[s].letters;
        json << (s ? "," : "") << "\"" << schemes[s].name << "\": {\"letters\": \"" << emboss(letters) << "\", \"rows\": [";
        for (std::size_t i = 0; i < letters.size(); ++i) {
            json << (i ? "," : "") << "[";
            for (std::size_t j = 0; j < letters.size(); ++j)
                json << (j ? "," : "")
                     << params[s].SubMat.at(static_cast<int>(params[s].sCode.find(letters[i])),
                                            static_cast<int>(params[s].sCode.find(letters[j])));
            json << "]";
        }
        json << "]}";
    }
    json << "}, \"tasks\": [";
    for (std::size_t k = 0; k < tasks.size(); ++k) {
        const Scheme& s = schemes[tasks[k].scheme];
        json << (k ? "," : "") << "[\"" << s.name << "\"," << s.open << "," << s.extend << ",\"" << emboss(tasks[k].x)
             << "\",\"" << emboss(tasks[k].y) << "\"]";
    }
    json << "]}";
    test::TempFolder folder;
    test::WriteWholeFile(folder / "tasks.json", json.str());
    DOSOutput dos;
    std::string err, out;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/tests/align/pairwise/pairwise_oracle.py",
                                     folder / "tasks.json", folder / "scores.txt"}},
                                   err, true, out))
        << err;
    ASSERT_EQ(dos.lastRun().exitCode, 0) << out;
    std::istringstream scores(test::ReadWholeFile(folder / "scores.txt"));
    int borders = 0, needleCompared = 0;
    for (const Task& t : tasks) {
        double bio = 0;
        std::string needle;
        ASSERT_TRUE(scores >> bio >> needle);
        const std::string what = schemes[t.scheme].name + " " + t.x + " " + t.y;
        if (t.border) {
            ++borders;
            EXPECT_GE(t.score, bio) << what;
            continue;
        }
        EXPECT_EQ(t.score, bio) << what;
        if (needle != "NA") {
            ++needleCompared;
            EXPECT_EQ(t.score, std::stod(needle)) << what;
        }
    }
    EXPECT_LT(borders, 30);
    EXPECT_GT(needleCompared, 200);
}

}  // namespace
}  // namespace korvi::align
