// evolver's mc.paml read from its file in large blocks: every layout of the
// letters reads as the sequences, T as U when asked, and every byte that is
// no letter is named, wherever it stands in a block of ten.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "analysis/simulation/EvolverCalls.h"
#include "support/TempFolder.h"

namespace korvi::analysis::simulation {
namespace {

// The sequence written as evolver writes it: blocks of ten letters, each
// followed by a blank.
std::string InBlocks(const std::string& seq) {
    std::string line;
    for (std::size_t i = 0; i < seq.size(); i += 10) line += seq.substr(i, 10) + " ";
    return line;
}

std::string RandomLetters(std::size_t length, unsigned seed) {
    static const char kLetters[] = "ACGTacgtTTNRYKMSWHBDVnU";
    std::mt19937 rng(seed);
    std::string s(length, 'A');
    for (char& c : s) c = kLetters[rng() % (sizeof kLetters - 1)];
    return s;
}

std::string AsRNA(std::string s) {
    for (char& c : s)
        if (c == 'T') c = 'U';
    return s;
}

// Reads the text through a file, as the runs do.
bool ReadThroughFile(const std::string& text, std::int32_t nSeq, std::int32_t nSite, std::int32_t nSet,
                     std::vector<std::string>& out, std::string& why, bool asRNA) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "mc.paml", text);
    return ReadMcPamlFile(folder / "mc.paml", nSeq, nSite, nSet, out, why, asRNA);
}

TEST(McPamlBlocks, EveryLayoutReadsAsTheSequences) {
    const std::string a = RandomLetters(47, 1), b = RandomLetters(47, 2);
    const struct {
        const char* layout;
        std::string s1, s2;
    } cases[] = {
        {"evolver's blocks", InBlocks(a), InBlocks(b)},
        {"no blank after the last block", InBlocks(a).substr(0, 51), InBlocks(b).substr(0, 51)},
        {"one run", a, b},
        {"blocks of other sizes and tabs", a.substr(0, 5) + " " + a.substr(5, 20) + "\t" + a.substr(25),
         b.substr(0, 1) + "  " + b.substr(1, 9) + " " + b.substr(10, 11) + " " + b.substr(21)},
        {"a blank inside a block of ten", a.substr(0, 4) + " " + a.substr(4, 5) + " " + a.substr(9), InBlocks(b)},
    };
    for (const auto& c : cases) {
        const std::string text = "\n\n2 47\n\nS1          " + c.s1 + "\nS2          " + c.s2 + "\n";
        for (const bool asRNA : {false, true}) {
            std::vector<std::string> out;
            std::string why;
            ASSERT_TRUE(ReadThroughFile(text, 2, 47, 1, out, why, asRNA)) << c.layout << ": " << why;
            const std::vector<std::string> want = asRNA ? std::vector{AsRNA(a), AsRNA(b)} : std::vector{a, b};
            EXPECT_EQ(out, want) << c.layout;
        }
    }
}

// Lines much longer than a block of the reader, and lines cut by the ends of
// its blocks at every kind of place.
TEST(McPamlBlocks, LinesLongerThanABlockAndCutByItsEnd) {
    const std::int32_t nSeq = 5, nSite = 1'234'567;
    std::vector<std::string> seqs;
    std::string text = "\n\n5 1234567\n\n";
    for (int s = 0; s < nSeq; ++s) {
        seqs.push_back(RandomLetters(static_cast<std::size_t>(nSite), 10 + static_cast<unsigned>(s)));
        text += "S" + std::to_string(s + 1) + std::string(static_cast<std::size_t>(s), ' ') + "    " + InBlocks(seqs.back()) + "\n";
    }
    std::vector<std::string> out;
    std::string why;
    ASSERT_TRUE(ReadThroughFile(text, nSeq, nSite, 1, out, why, true)) << why;
    ASSERT_EQ(out.size(), seqs.size());
    for (int s = 0; s < nSeq; ++s) EXPECT_TRUE(out[s] == AsRNA(seqs[s])) << "S" << s + 1;
    // The last line without its line end, and a line one letter short.
    ASSERT_TRUE(ReadThroughFile(text.substr(0, text.size() - 1), nSeq, nSite, 1, out, why, false)) << why;
    EXPECT_TRUE(out.back() == seqs.back());
    std::string shortLine = text;
    shortLine.erase(shortLine.rfind(' ') - 1, 1);
    EXPECT_FALSE(ReadThroughFile(shortLine, nSeq, nSite, 1, out, why, false));
    EXPECT_EQ(why, "sequence S5 of data set 1 has 1234566 letters instead of 1234567 (line 9 of mc.paml)");
}

TEST(McPamlBlocks, AByteThatIsNoLetterIsNamedWhereverItStands) {
    const std::string seq = RandomLetters(40, 3);
    const struct {
        std::string odd;
        const char* shown;
    } bytes[] = {
        {"@", "\"@\""}, {"[", "\"[\""}, {"`", "\"`\""}, {"{", "\"{\""}, {"*", "\"*\""}, {"7", "\"7\""},
        {"\x7f", "the byte with code 127"}, {"\xc3", "the byte with code 195"}, {std::string(1, '\0'), "the byte with code 0"},
    };
    for (const auto& b : bytes)
        for (const std::size_t at : {0, 7, 8, 9, 25, 39}) {
            std::string bad = seq;
            bad.replace(at, 1, b.odd);
            const std::string text = "2 40\nS1   " + InBlocks(seq) + "\nS2   " + InBlocks(bad) + "\n";
            std::vector<std::string> out{"kept"};
            std::string why;
            EXPECT_FALSE(ReadThroughFile(text, 2, 40, 1, out, why, true)) << b.shown << " at " << at;
            EXPECT_EQ(why, std::string("sequence S2 of data set 1 holds ") + b.shown +
                               ", which is not a letter (line 3 of mc.paml)") << "at " << at;
            EXPECT_EQ(out, std::vector<std::string>{"kept"});
        }
}

// Small texts of one to three sets, read from the file in blocks of one
// byte up to more than the file (the file's size less one, exact and plus
// one among them), give what the whole text read at once gives: the same
// sequences, or the same reason for a text spoiled by a letter short, a
// stray byte or a lost line end.
TEST(McPamlBlocks, EveryBlockSizeReadsAsTheWholeText) {
    std::mt19937 rng(1 << 20);
    for (int round = 0; round < 60; ++round) {
        const auto nSet = static_cast<std::int32_t>(1 + rng() % 3), nSeq = static_cast<std::int32_t>(1 + rng() % 4),
                   nSite = static_cast<std::int32_t>(1 + rng() % 35);
        std::string text = std::to_string(nSeq) + " " + std::to_string(nSite) + "\n";
        for (std::int32_t set = 0; set < nSet; ++set) {
            text += "\n";
            for (std::int32_t s = 1; s <= nSeq; ++s)
                text += "S" + std::to_string(s) + "   " + InBlocks(RandomLetters(static_cast<std::size_t>(nSite), rng())) + "\n";
        }
        const std::size_t at = rng() % text.size();
        switch (round % 4) {
            case 1: text.pop_back(); break;                                          // no final line end
            case 2: if (text[at] != '\n') text.erase(at, 1); break;                 // a byte short
            case 3: text.insert(at, 1, "\n*@A"[rng() % 4]); break;                  // a stray byte
            default: break;
        }
        std::vector<std::string> whole;
        std::string wholeWhy;
        const bool wholeRead = ReadMcPaml(text, nSeq, nSite, nSet, whole, wholeWhy, true);
        const std::size_t blockSizes[] = {1, 2, 3, 9, 10, 11, text.size() - 1, text.size(), text.size() + 1,
                                          1 + rng() % text.size()};
        test::TempFolder folder;
        test::WriteWholeFile(folder / "mc.paml", text);
        for (const std::size_t blockBytes : blockSizes) {
            std::vector<std::string> out;
            std::string why;
            EXPECT_EQ(ReadMcPamlFile(folder / "mc.paml", nSeq, nSite, nSet, out, why, true, blockBytes), wholeRead)
                << "round " << round << ", blocks of " << blockBytes;
            EXPECT_EQ(out, whole) << "round " << round << ", blocks of " << blockBytes;
            EXPECT_EQ(why, wholeWhy) << "round " << round << ", blocks of " << blockBytes;
        }
    }
}

}  // namespace
}  // namespace korvi::analysis::simulation
