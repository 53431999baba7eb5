// The mutation tool (tools/mutants) draws its slips from the lines a range of
// commits adds, never from a comment, a string or a preprocessor line, each
// edit being the one its kind says; the same seed draws the same slips in the
// same order, a smaller count the first of them, and --only those of the
// numbers given.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

// The lines the base commit holds: the range adds its lines in place of the
// second; no slip may touch the first and the last, which stay.
constexpr const char* kUntouched = "int Untouched(int a, int b) { return a < b ? a + 1 : b - 1; }";
constexpr const char* kRemoved = "int Removed(int a) { return a > 0; }";
constexpr const char* kLast = "int Last(int a) { return a > 1 ? 2 : 0; }";

// The lines the range adds after it.
const std::vector<std::string> kAdded = {
    "#include <mutex>",
    "#define LIMIT 3",
    "#if LIMIT > 1",
    "#endif",
    "namespace fixture {",
    "class Counter {",
    "public:",
    "    explicit Counter(int start = 1) : count_(start) {}",
    "    Counter(const Counter&) = delete;",
    "    bool Step(int limit, bool done, char c);",
    "private:",
    "    int count_ = 0;",
    "    std::mutex mutex_;",
    "};",
    "bool Counter::Step(int limit, bool done, char c) {",
    "    const std::lock_guard<std::mutex> hold(mutex_);",
    "    // if (count_ < limit && done) return count_ == 2;",
    "    /* while (limit >= 1)",
    "       return true; */",
    "    const char* said = \"count_ != limit || 1 < 2\";",
    "    const char* raw = R\"(x\" && \"y)\";",
    "    if (c == '\"') count_ += 2;",
    "    count_ += 1'000;",
    "    if (const bool over = count_ > limit) return over;",
    "    done = done && (limit || count_);",
    "    done = done && count_ && limit;",
    "    if (count_ < limit && !done) return true;",
    "    count_ += 2;",
    "    return count_ >= limit;",
    "}",
    "}  // namespace fixture",
};

// Each line's slips, as "kind: the line with the slip in place".
const std::map<std::string, std::set<std::string>> kSlipsOfLine = {
    {"    explicit Counter(int start = 1) : count_(start) {}",
     {"constant:     explicit Counter(int start = 2) : count_(start) {}",
      "constant:     explicit Counter(int start = 0) : count_(start) {}"}},
    {"    int count_ = 0;", {"constant:     int count_ = 1;"}},
    {"    const std::lock_guard<std::mutex> hold(mutex_);", {"lock removed:     {}"}},
    {"    if (count_ < limit && !done) return true;",
     {"boundary:     if (count_ <= limit && !done) return true;",
      "relational:     if (count_ > limit && !done) return true;",
      "logical:     if (count_ < limit || !done) return true;",
      "negated condition:     if (!(count_ < limit && !done)) return true;",
      "return flipped:     if (count_ < limit && !done) return false;", "statement removed:     {}"}},
    {"    if (c == '\"') count_ += 2;",
     {"relational:     if (c != '\"') count_ += 2;", "negated condition:     if (!(c == '\"')) count_ += 2;",
      "constant:     if (c == '\"') count_ += 3;", "constant:     if (c == '\"') count_ += 1;",
      "statement removed:     {}"}},
    {"    count_ += 1'000;", {"statement removed:     {}"}},
    {"    if (const bool over = count_ > limit) return over;",
     {"boundary:     if (const bool over = count_ >= limit) return over;",
      "relational:     if (const bool over = count_ < limit) return over;", "statement removed:     {}"}},
    {"    done = done && (limit || count_);",
     {"logical:     done = done || (limit || count_);", "logical:     done = done && (limit && count_);",
      "statement removed:     {}"}},
    {"    done = done && count_ && limit;", {"statement removed:     {}"}},
    {"    count_ += 2;",
     {"constant:     count_ += 3;", "constant:     count_ += 1;", "statement removed:     {}"}},
    {"    return count_ >= limit;",
     {"boundary:     return count_ > limit;", "relational:     return count_ <= limit;",
      "return flipped:     return !(count_ >= limit);"}},
};

struct Drawn {
    std::string where;  // file:line:column
    std::string kind, before, after;
};

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);) parts.push_back(part);
    return parts;
}

class MutantsTool : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directories(root_ / "tools");
        fs::create_directories(root_ / "src/fixture");
        fs::copy_file(std::string(KORVI_SOURCE_DIR) + "/tools/mutants", root_ / "tools/mutants");
        Commit(std::string(kUntouched) + "\n" + kRemoved + "\n" + kLast + "\n", "git init -q && ");
        base_ = Split(test::CommandOutput("cd '" + root_.path() + "' && git rev-parse HEAD"), '\n').at(0);
        std::string text = std::string(kUntouched) + "\n";
        for (const std::string& line : kAdded) text += line + "\n";
        Commit(text + kLast + "\n", "");
    }

    void Commit(const std::string& text, const std::string& first) {
        test::WriteWholeFile(root_ / "src/fixture/Fixture.cpp", text);
        test::CommandOutput("cd '" + root_.path() + "' && " + first +
                            "git add -A && git -c user.name=t -c user.email=t@t commit -qm fixture");
    }

    std::vector<Drawn> Listed(int seed, int count, const std::string& only = "") {
        const std::string printed =
            test::CommandOutput("'" + root_.path() + "/tools/mutants' --list --base " + base_ + " --seed " +
                                std::to_string(seed) + " --count " + std::to_string(count) +
                                (only.empty() ? "" : " --only " + only));
        std::vector<Drawn> drawn;
        for (const std::string& line : Split(printed, '\n')) {
            const std::vector<std::string> fields = Split(line, '\t');
            if (fields.size() == 5) drawn.push_back({fields[1], fields[2], fields[3], fields[4]});
        }
        return drawn;
    }

    test::TempFolder root_;
    std::string base_;
};

TEST_F(MutantsTool, DrawsEachSlipOfItsTableFromTheAddedCodeAndNothingElse) {
    std::map<std::string, std::set<std::string>> found;
    for (const Drawn& slip : Listed(5, 1000)) {
        const std::vector<std::string> where = Split(slip.where, ':');
        ASSERT_EQ(where.size(), 3u) << slip.where;
        EXPECT_EQ(where[0], "src/fixture/Fixture.cpp");
        const int line = std::stoi(where[1]);
        ASSERT_TRUE(line >= 2 && line <= static_cast<int>(kAdded.size()) + 1)
            << "a slip in a line the range did not add: " << slip.where << " " << slip.before;
        const std::string& text = kAdded.at(static_cast<std::size_t>(line - 2));
        const auto column = static_cast<std::size_t>(std::stoi(where[2]) - 1);
        ASSERT_EQ(text.substr(column, slip.before.size()), slip.before) << slip.where;
        found[text].insert(slip.kind + ": " + text.substr(0, column) + slip.after +
                           text.substr(column + slip.before.size()));
    }
    EXPECT_EQ(found, kSlipsOfLine);
}

// The lines of the first round of a draw: one slip from each line before a
// second from any.
std::vector<std::string> FirstRound(const std::vector<Drawn>& drawn) {
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < kSlipsOfLine.size() && k < drawn.size(); ++k)
        lines.push_back(Split(drawn[k].where, ':').at(1));
    return lines;
}

std::vector<std::string> Named(const std::vector<Drawn>& drawn) {
    std::vector<std::string> names;
    for (const Drawn& slip : drawn) names.push_back(slip.where + " " + slip.kind + " " + slip.after);
    return names;
}

TEST_F(MutantsTool, TheSameSeedDrawsTheSameSlipsInTheSameOrderSpreadOverTheLines) {
    const std::vector<Drawn> drawn = Listed(5, 1000);
    const std::vector<std::string> all = Named(drawn);
    EXPECT_EQ(Named(Listed(5, 1000)), all);
    EXPECT_EQ(Named(Listed(5, 4)), std::vector<std::string>(all.begin(), all.begin() + 4));
    ASSERT_GT(all.size(), 7u);
    EXPECT_EQ(Named(Listed(5, 1, "7,1,7")), (std::vector<std::string>{all[0], all[6]}));
    EXPECT_EQ(Named(Listed(5, 1000, std::to_string(all.size()))), std::vector<std::string>{all.back()});
    const std::vector<Drawn> otherDraw = Listed(6, 1000);
    const std::vector<std::string> other = Named(otherDraw);
    EXPECT_EQ(std::multiset<std::string>(other.begin(), other.end()), std::multiset<std::string>(all.begin(), all.end()));
    const std::vector<std::string> lines = FirstRound(drawn);
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.end()).size(), kSlipsOfLine.size());
    EXPECT_NE(FirstRound(otherDraw), lines) << "another seed takes the lines in another order";
}

}  // namespace
}  // namespace korvi
