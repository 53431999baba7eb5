// Every fast road of the program is listed in tests/FastRoads.txt with its
// plain partner and the tests that check the two agree. The census reads
// src/ for the marks of such roads and fails on a source with a mark that is
// not listed, on a listed source that is gone, on an entry without a road
// and partner (or the reason it is none) or without a test, and on a listed
// test missing from its file. Marks in comments and in quoted text do not
// count: a message about the memory cache is no cache.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/SourceCensus.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot(KORVI_SOURCE_DIR);

// The marks of a fast road: a constant named for the size of its pieces, a
// loop that cuts work into parts for the lease's workers, a bit set in a
// 64-bit word, and a cache.
const std::vector<std::pair<std::string, std::regex>>& Marks() {
    static const std::vector<std::pair<std::string, std::regex>> marks = {
        {"a piece size", std::regex(R"(\bk\w*(Piece|Block|Chunk|Batch|Tile|Stripe)\w*\s*=)")},
        {"work in parts", std::regex(R"(\b(ForChunks|SumChunks|RunParts)\s*\()")},
        {"64-bit packing", std::regex(R"(uint64_t\s*[{(]\s*1\s*[})]\s*<<|\b1ull\s*<<)")},
        {"a cache", std::regex(R"(\w*[Cc]ache\w*)")},
    };
    return marks;
}

// The line's code: without its comment and with quoted text emptied.
std::string CodeOf(const std::string& line) {
    static const std::regex quoted(R"re("([^"\\]|\\.)*"|'([^'\\]|\\.)*')re");
    const std::string code = std::regex_replace(line, quoted, "\"\"");
    const std::size_t comment = code.find("//");
    return comment == std::string::npos ? code : code.substr(0, comment);
}

// Each source with a mark, with the first such line found; a header's marks
// count for the source beside it.
std::map<std::string, std::string> MarkedSources() {
    std::map<std::string, std::string> found;
    // Words without which no mark can stand: most lines are passed over before the slow patterns.
    static const std::vector<std::string> kHints = {"Piece", "Block", "Chunk", "Batch", "Tile", "Stripe",
                                                    "RunParts", "<<", "ache"};
    test::ForEachSourceLine([&](const std::string& file, int number, const std::string& line) {
        if (std::none_of(kHints.begin(), kHints.end(),
                         [&line](const std::string& hint) { return line.find(hint) != std::string::npos; }))
            return;
        const std::string code = CodeOf(line);
        if (code.find("#include") != std::string::npos) return;
        for (const auto& [mark, pattern] : Marks())
            if (std::regex_search(code, pattern))
                found.emplace(test::UnitOf("src/" + file), mark + " at line " + std::to_string(number) + ": " + line);
    });
    return found;
}

struct Entry {
    std::string fast, plain, notARoad;
    std::vector<std::pair<std::string, std::string>> tests;  // file and test
};

// The list: each source (src/...) followed by its "fast:", "plain:" and
// "test:" lines or a "not a road:" line; a line that starts with neither
// goes on the one before; "#" starts a comment.
std::map<std::string, Entry> ListedRoads() {
    std::ifstream in(kRoot / "tests/FastRoads.txt");
    EXPECT_TRUE(in) << "tests/FastRoads.txt cannot be read";
    std::map<std::string, Entry> listed;
    Entry* entry = nullptr;
    std::string field, testFile;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string word;
        if (!(words >> word)) continue;
        if (word.rfind("src/", 0) == 0) {
            entry = &listed[word];
            field.clear();
            continue;
        }
        if (!entry) continue;
        if (word == "fast:" || word == "plain:" || word == "test:") {
            field = word;
            if (field == "test:") words >> testFile;
        } else if (word == "not") {
            field = "not";
            std::getline(words, word, ':');
        } else {
            words.seekg(0);
        }
        std::string rest;
        std::getline(words >> std::ws, rest);
        if (field == "fast:") entry->fast += rest;
        else if (field == "plain:") entry->plain += rest;
        else if (field == "not") entry->notARoad += rest;
        else if (field == "test:") {
            std::istringstream names(rest);
            for (std::string name; names >> name;) entry->tests.emplace_back(testFile, name);
        }
    }
    return listed;
}

TEST(FastRoads, EveryOneIsListedWithItsPlainPartnerAndTheTestsThatCheckTheyAgree) {
    const std::map<std::string, std::string> marked = MarkedSources();
    const std::map<std::string, Entry> listed = ListedRoads();
    ASSERT_GT(marked.size(), 10u) << "the census no longer finds the roads it knows";
    for (const auto& [source, line] : marked)
        EXPECT_TRUE(listed.count(source))
            << source << " has the mark of a fast road (" << line
            << "): list it in tests/FastRoads.txt with its plain partner and a test that checks the two agree at "
               "sizes across its boundaries, or say why it is no road";
    for (const auto& [source, entry] : listed) {
        SCOPED_TRACE(source);
        EXPECT_TRUE(fs::exists(kRoot / source)) << "there is no such source: its entry goes";
        if (!entry.notARoad.empty()) {
            EXPECT_TRUE(entry.fast.empty() && entry.tests.empty()) << "an entry is a road or says why it is none";
            continue;
        }
        EXPECT_FALSE(entry.fast.empty()) << "the road is not said";
        EXPECT_FALSE(entry.plain.empty()) << "the plain partner is not said";
        EXPECT_FALSE(entry.tests.empty()) << "no test checks the road against its partner";
        for (const auto& [file, test] : entry.tests)
            EXPECT_TRUE(test::FileDefinesTest(file, test)) << file << " holds no test " << test;
    }
}

}  // namespace
}  // namespace korvi
