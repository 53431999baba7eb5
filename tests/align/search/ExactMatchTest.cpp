// Exact motif matching and the motif counts: expansion order, the worked
// report line, flanks, overlaps, repeated set letters, the dialog's refusals,
// the motif-count lines; and every expanded pattern's hits against Python's
// re.finditer on random cases.

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>

#include "align/search/mNucAAExactMatch.h"
#include "foundation/DOSOutput.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

std::vector<std::string> Expanded(const std::string& motif) {
    std::vector<std::string> patterns;
    std::int32_t n = 0, len = 0;
    ExpandMotifSets(motif, static_cast<std::int32_t>(motif.size()), patterns, n, len);
    EXPECT_EQ(n, static_cast<std::int32_t>(patterns.size()));
    for (const auto& p : patterns) EXPECT_EQ(static_cast<std::int32_t>(p.size()), len);
    return patterns;
}

std::string Search(const std::vector<std::string>& seqs, const std::string& motif, int flank, int minLen,
                   std::vector<std::int32_t>* counts = nullptr) {
    std::vector<std::string> names;
    for (std::size_t k = 0; k < seqs.size(); ++k) names.push_back("s" + std::to_string(k + 1));
    std::vector<std::int32_t> matchCount;
    std::string out;
    SearchExactMotif(seqs, names, static_cast<std::int32_t>(seqs.size()), motif, flank, minLen, matchCount, out);
    if (counts) *counts = matchCount;
    return out;
}

TEST(ExactMatch, ExpansionOrder) {
    EXPECT_EQ(Expanded("{AG}{CA}"), (std::vector<std::string>{"AC", "GC", "AA", "GA"}));
    EXPECT_EQ(Expanded("QPQ{RK}K"), (std::vector<std::string>{"QPQRK", "QPQKK"}));
    EXPECT_EQ(Expanded("A{CG"), std::vector<std::string>{"ACG"});
    EXPECT_EQ(Expanded("{KK}"), (std::vector<std::string>{"K", "K"}));
    EXPECT_EQ(Expanded("A}C"), std::vector<std::string>{"A}C"});
    EXPECT_EQ(Expanded("{A{C}G"), (std::vector<std::string>{"AG", "{G", "CG"}));
    std::vector<std::string> p;
    std::int32_t n = 0, len = 0;
    EXPECT_REFUSAL(ExpandMotifSets("A{}C", 4, p, n, len), errnum::InvalidCall);
    EXPECT_REFUSAL(ExpandMotifSets("{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}{ACGU}", 66, p, n, len),
                     errnum::Overflow);
}

TEST(ExactMatch, WorkedLineFlanksAndCounts) {
    std::vector<std::int32_t> counts;
    EXPECT_EQ(Search({"AUGGUACUAACAU"}, "UACUAAC", 2, 0, &counts), "s1      13         4 GGUACUAACAU\r\n");
    ASSERT_EQ(counts.size(), 13u);
    EXPECT_EQ(counts[4], 1);
    // No overlap within a pattern; patterns found independently, RK first.
    EXPECT_EQ(Search({"GGGG"}, "GG", 0, 0), "s1       4         0 GG         2 GG\r\n");
    EXPECT_EQ(Search({"RKKK"}, "{RK}K", 0, 0), "s1       4         0 RK         1 KK\r\n");
    // Flanks that run past an end: the occurrence alone, right-justified.
    const std::string fiveBlanks(5, ' ');
    EXPECT_EQ(Search({"ACCCGU"}, "CC", 2, 0), "s1       6         1" + fiveBlanks + "CC\r\n");
    EXPECT_EQ(Search({"AACCGGU"}, "GG", 2, 0), "s1       7         4" + fiveBlanks + "GG\r\n");
    // Repeated set letters list and count an occurrence twice.
    EXPECT_EQ(Search({"AKA"}, "{KK}", 0, 0, &counts), "s1       3         1 K         1 K\r\n");
    EXPECT_EQ(counts[1], 2);
    // Too short for the minimum: name and length only; names padded to the longest.
    std::vector<std::int32_t> many;
    EXPECT_EQ(Search({std::string(299, 'A')}, "AA", 0, 300, &many), "s1     299\r\n");
    EXPECT_EQ(many.size(), 299u);
    EXPECT_EQ(Search({"AAAA", "CAACCC", "AA"}, "AA", 0, 5, &many), "s1       4\r\ns2       6         1 AA\r\ns3       2\r\n");
    EXPECT_EQ(many, (std::vector<std::int32_t>{0, 1, 0, 0, 0, 0}));
    // Sets in motifs longer than 64 positions take the position-by-position scan.
    for (const std::size_t run : {std::size_t{10}, std::size_t{70}}) {
        const std::string A(run, 'A'), seq = A + "C" + A + "G";
        const std::string line = Search({seq}, A + "{GC}", 0, 0, &many);
        EXPECT_LT(line.find(A + "G"), line.find(A + "C")) << run;  // the pattern of G comes first
        EXPECT_EQ(many[0] + many[run + 1], 2) << run;
    }
    std::vector<std::int32_t> c;
    std::string out;
    EXPECT_REFUSAL(SearchExactMotif({"A"}, {"a"}, 1, "", 0, 0, c, out), errnum::InvalidCall);
    EXPECT_REFUSAL(SearchExactMotif({"A"}, {"a"}, 1, "A", -1, 0, c, out), errnum::InvalidCall);
}

TEST(ExactMatch, DialogRefusals) {
    EXPECT_EQ(ExactMotifProblem("A B"), "Valid characters are a-z, A-Z, { and }, but you have entered   at position 2");
    EXPECT_EQ(ExactMotifProblem("QPQ{RK}7"),
              "Valid characters are a-z, A-Z, { and }, but you have entered 7 at position 8");
    EXPECT_NE(ExactMotifProblem(""), "");
    EXPECT_NE(ExactMotifProblem("A{}C"), "");
    EXPECT_EQ(ExactMotifProblem("A{{}C"), "");  // the set holds "{"
    EXPECT_EQ(ExactMotifProblem("uacuaac"), "");
    EXPECT_EQ(ExactMotifProblem("A{CG"), "");
    EXPECT_EQ(ExactMotifProblem("{{"), "The motif holds no letter to search.");
    EXPECT_NE(ExactMatchHelpText(true).find("QPQ{RK}{RK}{KR}K"), std::string::npos);
    EXPECT_NE(ExactMatchHelpText(false).find("{CU}U{AG}A{CU}"), std::string::npos);
}

TEST(ExactMatch, MotifLocationLines) {
    const std::string report =
        MotifLocationReport("AUGAUGAAAA", {"start", "longname", "aa", "low"}, {"ATG", "CCC", "AA", "aug"}, "/d/g.fas");
    // The name column is the longest name plus one; the count takes 10.
    const std::string count2 = std::string(9, ' ') + "2";
    EXPECT_EQ(report, "Matching motifs against the genomic sequence in /d/g.fas\r\n\r\n"
                      "start    " + count2 + " 0 3\r\n"
                      "longname \r\n"
                      "aa       " + count2 + " 6 8\r\n"
                      "low      \r\n");
}

// ---- Python re.finditer ------------------------------------------------------

std::string RandomText(std::mt19937& rng, const std::string& letters, int minLen, int maxLen) {
    std::uniform_int_distribution<int> len(minLen, maxLen), pick(0, static_cast<int>(letters.size()) - 1);
    std::string s(static_cast<std::size_t>(len(rng)), ' ');
    for (char& c : s) c = letters[static_cast<std::size_t>(pick(rng))];
    return s;
}

// A motif of 1 to 4 positions, each a letter or a set of 1 to 3 letters
// (now and then a stray brace), as the dialog accepts it.
std::string RandomMotif(std::mt19937& rng, const std::string& letters);

std::string RandomMotifOnce(std::mt19937& rng, const std::string& letters) {
    std::uniform_int_distribution<int> positions(1, 4), kind(0, 9), setSize(1, 3), pick(0, static_cast<int>(letters.size()) - 1);
    std::string m;
    for (int p = positions(rng); p > 0; --p) {
        const int k = kind(rng);
        if (k < 6) {
            m += letters[static_cast<std::size_t>(pick(rng))];
        } else if (k < 9) {
            m += '{';
            for (int s = setSize(rng); s > 0; --s) m += letters[static_cast<std::size_t>(pick(rng))];
            m += '}';
        } else {
            m += '{';
        }
    }
    return m;
}

std::string RandomMotif(std::mt19937& rng, const std::string& letters) {
    for (;;)
        if (std::string m = RandomMotifOnce(rng, letters); ExactMotifProblem(m).empty()) return m;
}

std::vector<std::string> Tokens(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> t;
    for (std::string w; in >> w;) t.push_back(w);
    return t;
}

// The oracle's answer line of each case, in order.
std::vector<std::string> PythonAnswers(const std::vector<std::string>& kinds, const std::vector<std::string>& motifs,
                                       const std::vector<std::string>& seqs) {
    test::TempFolder dir;
    {
        std::ofstream cases(dir / "cases.txt");
        for (std::size_t k = 0; k < kinds.size(); ++k) cases << kinds[k] << '\t' << motifs[k] << '\t' << seqs[k] << '\n';
    }
    DOSOutput dos;
    std::string err, out;
    EXPECT_TRUE(dos.ExecuteCommand({{"/usr/bin/python3", std::string(KORVI_SOURCE_DIR) + "/tests/align/search/exact_oracle.py",
                                     dir / "cases.txt"}},
                                   err, true, out))
        << err;
    EXPECT_EQ(dos.lastRun().exitCode, 0) << out;
    std::istringstream answers(out);
    std::vector<std::string> lines;
    for (std::string line; std::getline(answers, line);) lines.push_back(line);
    EXPECT_EQ(lines.size(), kinds.size());
    lines.resize(kinds.size());
    return lines;
}

// Flank 0: the report lists "position pattern" after name and length.
std::vector<std::string> SetHits(const std::string& seq, const std::string& motif) {
    auto got = Tokens(Search({seq}, motif, 0, 0));
    got.erase(got.begin(), got.begin() + 2);
    return got;
}

TEST(ExactMatchOracle, EveryPatternsHitsEqualPythonFinditer) {
    std::mt19937 rng(2024);
    std::vector<std::string> kinds, motifs, seqs;
    for (int k = 0; k < 1000; ++k) {
        const std::string letters = k % 2 ? "ACGU" : "RKQP";
        kinds.push_back("set");
        motifs.push_back(RandomMotif(rng, letters));
        seqs.push_back(RandomText(rng, letters, 0, 60));
    }
    for (int k = 0; k < 1000; ++k) {
        kinds.push_back("literal");
        motifs.push_back(RandomText(rng, "ACGT", 1, 3));
        seqs.push_back(RandomText(rng, "ACGU", 0, 80));
    }
    const std::vector<std::string> expected = PythonAnswers(kinds, motifs, seqs);
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        if (kinds[k] == "set") {
            EXPECT_EQ(SetHits(seqs[k], motifs[k]), Tokens(expected[k])) << motifs[k] << " in " << seqs[k];
        } else {
            auto got = Tokens(MotifLocationReport(seqs[k], {"m"}, {motifs[k]}, "g").substr(std::string("Matching motifs against the genomic sequence in g\r\n\r\n").size()));
            got.erase(got.begin());  // the name
            if (!got.empty()) got.erase(got.begin());  // the count
            EXPECT_EQ(got, Tokens(expected[k])) << motifs[k] << " in " << seqs[k];
        }
    }
}

// A motif of `positions` positions repeating a short word of A and C, one
// or two of them a set, and a text of runs of the word with a few letters
// changed: the patterns overlap themselves and each other all along.
std::pair<std::string, std::string> RepetitiveCase(std::mt19937& rng, std::size_t positions) {
    const std::string word = RandomText(rng, "AC", 1, 3);
    std::vector<std::string> slots;
    for (std::size_t k = 0; k < positions; ++k) slots.emplace_back(1, word[k % word.size()]);
    const std::size_t sets = 1 + rng() % 2;
    for (std::size_t s = 0; s < sets; ++s) slots[rng() % positions] = "{" + RandomText(rng, "ACG", 2, 2) + "}";
    std::string motif;
    for (const std::string& slot : slots) motif += slot;
    std::string text;
    while (text.size() < 4 * positions) {
        for (std::size_t k = rng() % (2 * positions); k > 0; --k) text += word[text.size() % word.size()];
        text += RandomText(rng, "ACG", 0, 2);
    }
    return {motif, text};
}

// Patterns of a word's length less one, exact and plus one (the patterns'
// positions then cannot all be bits of one word), and of two words and more.
TEST(ExactMatchOracle, PatternsAroundTheLengthOfAWordHitAsPythonFinditerDoes) {
    std::mt19937 rng(64);
    std::vector<std::string> kinds, motifs, seqs;
    for (const std::size_t positions : {std::size_t{63}, std::size_t{64}, std::size_t{65}, std::size_t{130}})
        for (int k = 0; k < 40; ++k) {
            const auto [motif, text] = RepetitiveCase(rng, positions);
            kinds.push_back("set");
            motifs.push_back(motif);
            seqs.push_back(text);
        }
    const std::vector<std::string> expected = PythonAnswers(kinds, motifs, seqs);
    std::size_t hits = 0;
    for (std::size_t k = 0; k < kinds.size(); ++k) {
        const std::vector<std::string> got = SetHits(seqs[k], motifs[k]);
        EXPECT_EQ(got, Tokens(expected[k])) << motifs[k] << " in " << seqs[k];
        hits += got.size() / 2;
    }
    EXPECT_GT(hits, kinds.size());  // the cases are not won by finding nothing
}

}  // namespace
}  // namespace korvi::align
