// The mutation tool (tools/mutants) draws its slips from the lines a range of
// commits adds, never from a comment, a string or a preprocessor line, each
// edit being the one its kind says; the same seed draws the same slips in the
// same order, a smaller count the first of them, and --only those of the
// numbers given. On a toy project it credits a catch to the test that sees
// the slip alone, never to a test that fails without it, be it in bursts, nor
// to one that fails with it once and never again; a test that fails with the
// slip in some runs only (a race) catches it and stays free for the next
// slip; a timeout is repeated as any failure, and every round keeps its logs;
// a read past an array is caught under the sanitizers, and all of this on a
// project built through a compiler cache. It judges a header that many
// batches read, ends its run at the time limit, killing the slip's tests,
// and then says how few of the slips asked it judged.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/CommandOutput.h"
#include "support/Installed.h"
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

// The rule that credits a catch, worked out for a test that fails one run in
// three at random (with the slip or without): it credits such a test less
// than one time in a thousand, with one run to fail first or with the runs a
// threaded slip's tests have, enough that a race showing one run in four
// shows in them but one time in a thousand (0.75^25 < 0.001 < 0.75^24).
TEST_F(MutantsTool, ATestFailingOneRunInThreeAtRandomIsCreditedLessThanOneTimeInAThousand) {
    const std::string printed = test::CommandOutput("'" + root_.path() + "/tools/mutants' --list --count 1 --base " +
                                                    base_ + " --seed 5");
    static const std::regex said(
        R"(a threaded slip's tests run up to (\d+) times until one fails .*; a test failing one run in three at random )"
        R"(is credited (\d+) times in a million \((\d+) with (\d+) runs to fail first\))");
    std::smatch found;
    ASSERT_TRUE(std::regex_search(printed, found, said)) << printed;
    EXPECT_EQ(found[1], "25");
    EXPECT_EQ(found[4], "25");
    for (const int chance : {std::stoi(found[2]), std::stoi(found[3])}) {
        EXPECT_GT(chance, 0) << "a test that fails by chance can always fail on the right runs";
        EXPECT_LT(chance, 1000);
    }
}

// A toy project the tool runs on as on this one: a range adding Spare(), which
// no test can tell from its slips, Checked(), which one test sees whole, and
// Positive() in a header that more batches read than any cap would allow;
// beside the tests that see them, a pair of tests that fail by their order, a
// test that fails on its first run only, and one that hangs when asked to.
constexpr const char* kToyCMake = R"(cmake_minimum_required(VERSION 3.16)
project(toy CXX)
set(CMAKE_CXX_STANDARD 20)
find_package(GTest REQUIRED)
file(GLOB parts src/toy/Part*.cpp)
add_library(toy_core STATIC src/toy/Toy.cpp ${parts})
target_include_directories(toy_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
add_executable(test_toy tests/toy/ToyTest.cpp)
target_link_libraries(test_toy toy_core GTest::gtest GTest::gtest_main pthread)
target_compile_definitions(test_toy PRIVATE FIRST_RUN_MARK="${CMAKE_BINARY_DIR}/first-run-mark")
# The tool asks this program which window each entry of the option sweep belongs to.
add_executable(test_app_ui_sweep tests/sweep/Census.cpp)
target_link_libraries(test_app_ui_sweep GTest::gtest GTest::gtest_main pthread)
set_target_properties(test_toy test_app_ui_sweep PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
)";

constexpr const char* kToyHeaderBase = "#pragma once\nnamespace toy {\nint Twice(int a);\n}\n";
constexpr const char* kToyHeaderHead = R"(#pragma once
namespace toy {
int Twice(int a);
int Spare(int a);
int Checked(int a);
inline bool Positive(int a) { return a > 0; }
}
)";
const std::string kPositiveLine = "toy/Toy.h:6";

constexpr const char* kToySourceBase = "#include \"toy/Toy.h\"\nnamespace toy {\nint Twice(int a) { return 2 * a; }\n}\n";
constexpr const char* kToySourceHead = R"(#include "toy/Toy.h"
namespace toy {
int Twice(int a) { return 2 * a; }
int Spare(int a) {
    int kept = a;
    if (a < 3) kept = 7;
    return kept - kept;
}
int Checked(int a) {
    if (a > 10) return a - 10;
    return a;
}
}
)";
const std::string kSpareLine = "toy/Toy.cpp:6";
const std::string kCheckedLine = "toy/Toy.cpp:10";

constexpr const char* kToyTests = R"(#include <gtest/gtest.h>
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include "toy/Toy.h"

// Each fails when the other ran before it in the same process; both reach
// Checked(), as the tests below do, but see nothing of it.
static bool ranA = false, ranB = false;
TEST(Pair, A) { ranA = toy::Checked(0) == 0; EXPECT_FALSE(ranB); }
TEST(Pair, B) { ranB = toy::Checked(0) == 0; EXPECT_FALSE(ranA); }

// The run that makes the mark, which no other run can share, is the first.
TEST(Flaky, FailsOnItsFirstRunOnly) {
    toy::Checked(0);
    std::FILE* mark = std::fopen(FIRST_RUN_MARK, "wx");
    if (mark) std::fclose(mark);
    EXPECT_EQ(mark, nullptr);
}

TEST(Hang, WhenAsked) {
    toy::Checked(0);
    if (const char* mark = std::getenv("TOY_HANG")) {
        std::ofstream(mark) << getpid() << std::endl;
        for (;;) pause();
    }
}

TEST(Toy, CheckedMatchesItsTable) {
    for (int a = -5; a <= 30; ++a) EXPECT_EQ(toy::Checked(a), a > 10 ? a - 10 : a) << a;
}

TEST(Toy, PositiveMatchesItsTable) {
    for (int a = -2; a <= 2; ++a) EXPECT_EQ(toy::Positive(a), a > 0) << a;
}
)";

constexpr const char* kToyCensus = R"(#include <cstdio>
#include <gtest/gtest.h>
TEST(OptionSweepCensus, EveryControlOfAWindowNotSweptIsListedWithItsReason) {
    std::printf("frmToy: every control changed, by the sweep of ToyEntry\n");
}
)";

// More batches read the header than the cap the tool once had (12).
constexpr int kParts = 13;

// One slip's verdict, as the tool printed it.
struct Verdict {
    std::string where;  // file:line under src/
    std::string edit;   // its kind and edit, as "kind] before  ->  after"
    // The tests (as "program: test", separated by ", ") after "caught by",
    // after "flaky, not counted:", and of those that failed too seldom.
    std::string caught, flaky, seldom;
    std::vector<std::string> catches;  // each catch with what the tool says of its runs
    std::string text;
};

std::string Between(const std::string& text, const std::string& from, const std::string& to) {
    const std::size_t start = text.find(from);
    if (start == std::string::npos) return "";
    const std::size_t end = text.find(to, start + from.size());
    return text.substr(start + from.size(), end == std::string::npos ? std::string::npos : end - start - from.size());
}

// Files by their paths in a toy project.
using Files = std::map<std::string, std::string>;

// A toy project in a git repository of two commits, the first of the files
// of `base`, the second changing them to those of `head`, and built with
// the CMake options given.
class ToyProject {
public:
    ToyProject(const Files& base, const Files& head, const std::string& options = "") {
        Write(base);
        fs::create_directories(fs::path(root_.path()) / "tools");
        fs::copy_file(std::string(KORVI_SOURCE_DIR) + "/tools/mutants", fs::path(root_.path()) / "tools/mutants");
        Shell("git init -q && git add -A && git -c user.name=t -c user.email=t@t commit -qm base");
        base_ = Split(Shell("git rev-parse HEAD"), '\n').at(0);
        Write(head);
        Shell("git add -A && git -c user.name=t -c user.email=t@t commit -qm head");
        Shell("cmake -S . -B build -G Ninja " + options + " >/dev/null && ninja -C build -j 2 >/dev/null");
    }

    std::string Shell(const std::string& command) const {
        return test::CommandOutput("cd '" + root_.path() + "' && " + command);
    }

    // What the tool printed on the range, its exit status on the last line.
    std::string Mutants(const std::string& options, const std::string& environment = "") const {
        return Shell(environment + " tools/mutants --base " + base_ + " --seed 12 " + options +
                     " 2>&1; echo \"exit status $?\"");
    }

    fs::path Path(const std::string& name) const { return fs::path(root_.path()) / name; }

private:
    void Write(const Files& files) {
        for (const auto& [name, text] : files) {
            fs::create_directories(Path(name).parent_path());
            test::WriteWholeFile(Path(name), text);
        }
    }

    test::TempFolder root_;
    std::string base_;
};

::testing::AssertionResult ToyToolsInstalled() {
    for (const auto& [file, package] : std::map<std::string, std::string>{
             {"cmake", "cmake"}, {"ninja", "ninja-build"}, {"/usr/include/gtest/gtest.h", "libgtest-dev"}})
        if (::testing::AssertionResult found = test::Installed(file, package); !found) return found;
    return ::testing::AssertionSuccess();
}

// The text split at the separator where it stands outside brackets.
std::vector<std::string> SplitOutsideBrackets(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts(1);
    int depth = 0;
    for (std::size_t k = 0; k < text.size(); ++k) {
        depth += (text[k] == '(') - (text[k] == ')');
        if (depth == 0 && text.compare(k, separator.size(), separator) == 0) {
            parts.emplace_back();
            k += separator.size() - 1;
        } else {
            parts.back() += text[k];
        }
    }
    return parts;
}

// The tests of a verdict's list, without what is said of each in brackets.
std::string TestsOf(const std::vector<std::string>& entries) {
    std::string names;
    for (const std::string& entry : entries)
        names += (names.empty() ? "" : ", ") + entry.substr(0, entry.find(" ("));
    return names;
}

std::vector<Verdict> Verdicts(const std::string& printed) {
    std::vector<Verdict> verdicts;
    const std::vector<std::string> lines = Split(printed, '\n');
    for (std::size_t k = 0; k + 1 < lines.size(); ++k) {
        const std::string where = Between(lines[k], " src/", " [");
        if (lines[k].rfind("#", 0) != 0 || where.empty()) continue;
        Verdict verdict;
        verdict.where = where;
        verdict.edit = lines[k].substr(lines[k].find(" [") + 2);
        verdict.text = lines[k + 1];
        // The parts of the line, the time the slip took cut off its end.
        for (const std::string& part : SplitOutsideBrackets(lines[k + 1].substr(0, lines[k + 1].rfind(" (")), "; ")) {
            const auto listed = [&part](const std::string& label) {
                return part.find(label) == std::string::npos
                           ? std::vector<std::string>()
                           : SplitOutsideBrackets(part.substr(part.find(label) + label.size()), ", ");
            };
            if (part.rfind("    caught", 0) == 0) verdict.catches = listed(" by ");
            if (part.rfind("failed but flaky", 0) == 0) verdict.flaky = TestsOf(listed("not counted: "));
            if (part.rfind("failed with the slip too seldom", 0) == 0) verdict.seldom = TestsOf(listed("not counted: "));
        }
        verdict.caught = TestsOf(verdict.catches);
        verdicts.push_back(verdict);
    }
    return verdicts;
}

class MutantsToolVerdicts : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ToyToolsInstalled());
        Files base = {{"CMakeLists.txt", kToyCMake},
                      {".gitignore", "build/\n"},
                      {"tests/toy/ToyTest.cpp", kToyTests},
                      {"tests/sweep/Census.cpp", kToyCensus},
                      {"src/toy/Toy.h", kToyHeaderBase},
                      {"src/toy/Toy.cpp", kToySourceBase}};
        for (int k = 1; k <= kParts; ++k)
            base["src/toy/Part" + std::to_string(k) + ".cpp"] =
                "#include \"toy/Toy.h\"\nint Part" + std::to_string(k) + "(int a) { return toy::Twice(a); }\n";
        toy_ = new ToyProject(base, {{"src/toy/Toy.h", kToyHeaderHead}, {"src/toy/Toy.cpp", kToySourceHead}});
        // The tests' coverage is recorded on the first run, before a test hangs when asked.
        toy_->Mutants("--count 1 --jobs 2 --test-timeout 600");
    }

    static void TearDownTestSuite() { delete toy_; }

    static ToyProject* toy_;
};

ToyProject* MutantsToolVerdicts::toy_ = nullptr;

TEST_F(MutantsToolVerdicts, ACatchIsTheTestThatSeesTheSlipNeverOneThatFailsWithoutIt) {
    fs::remove(toy_->Path("build/first-run-mark"));
    const std::string printed = toy_->Mutants("--count 100 --jobs 2 --test-timeout 600");
    // The catcher of each line's slips ("" for none).
    const std::map<std::string, std::string> catcher = {{kSpareLine, ""},
                                                        {kCheckedLine, "test_toy: Toy.CheckedMatchesItsTable"},
                                                        {kPositiveLine, "test_toy: Toy.PositiveMatchesItsTable"}};
    std::map<std::string, int> slipsOfLine;
    int firstRunFailures = 0;
    for (const Verdict& verdict : Verdicts(printed)) {
        ++slipsOfLine[verdict.where];
        SCOPED_TRACE(verdict.where + verdict.text);
        ASSERT_TRUE(catcher.count(verdict.where)) << "a slip of a line the range did not add";
        EXPECT_EQ(verdict.caught, catcher.at(verdict.where));
        EXPECT_EQ(verdict.text.rfind(verdict.caught.empty() ? "    survived: no test reaches it (" : "    caught by ", 0),
                  0u);
        for (const std::string& named : Split(verdict.flaky, ','))
            EXPECT_TRUE(named.find("Pair.") != std::string::npos || named.find("Flaky.") != std::string::npos)
                << named;
        // A failure with the slip alone that does not come again proves nothing, and does not bar the test.
        for (const std::string& named : SplitOutsideBrackets(verdict.seldom, ", "))
            firstRunFailures += named == "test_toy: Flaky.FailsOnItsFirstRunOnly";
    }
    // Every slip is judged: none of the header's is passed over for its many batches.
    EXPECT_EQ(slipsOfLine, (std::map<std::string, int>{{kPositiveLine, 3}, {kSpareLine, 8}, {kCheckedLine, 8}}))
        << printed;
    EXPECT_EQ(firstRunFailures, 1) << printed;
    const std::string flaky = Between(printed, "never counted as a catch): ", "\n");
    EXPECT_NE(flaky.find("test_toy: "), std::string::npos) << printed;
    EXPECT_EQ(flaky.find("Flaky.FailsOnItsFirstRunOnly"), std::string::npos) << "it never failed clean\n" << printed;
    EXPECT_NE(flaky.find("Pair."), std::string::npos) << printed;
    EXPECT_NE(printed.find("\nmutants: 11 of 19 judged slips caught (58 % of those judged), judged 19/19 asked,"),
              std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\nexit status 1"), std::string::npos) << "survivors fail the run\n" << printed;
}

TEST_F(MutantsToolVerdicts, TheTimeLimitEndsTheRunAndTheTestsThenRunning) {
    // A slip of the source, which builds in a moment, so that its tests run
    // well before the limit.
    std::string number;
    for (const std::string& line : Split(toy_->Mutants("--list --count 100"), '\n'))
        if (number.empty() && line.find("\tsrc/" + kCheckedLine + ":") != std::string::npos)
            number = Split(line, '\t').at(0).substr(1);
    ASSERT_FALSE(number.empty());
    const fs::path mark = toy_->Path("build/hanging-test");
    fs::remove(mark);
    const std::string printed = toy_->Mutants("--only " + number + " --jobs 1 --test-timeout 3600 --time-limit 0.25",
                                        "TOY_HANG='" + mark.string() + "'");
    EXPECT_NE(printed.find("; the time limit ended the run: 1 of the 1 slips asked not judged"), std::string::npos)
        << printed;
    EXPECT_NE(printed.find("\n    not judged: the run ended while it ran"), std::string::npos) << printed;
    const std::string pid = test::ReadWholeFile(mark);
    if (!pid.empty()) {
        EXPECT_EQ(kill(std::stoi(pid), 0), -1) << "the hanging test still runs";
        EXPECT_EQ(errno, ESRCH);
    }
}

// The tests' coverage is kept beside the build and brought up to date: once
// a source changes, only the tests that reached it run again, and with no
// change none does.
TEST(MutantsToolCoverage, OnlyTheTestsThatReachedWhatChangedAreRecordedAgain) {
    ASSERT_TRUE(ToyToolsInstalled());
    const char* tests = R"(#include <gtest/gtest.h>
#include "toy/Toy.h"
TEST(Toy, Twice) { EXPECT_EQ(toy::Twice(2), 4); }
TEST(Toy, Checked) { EXPECT_EQ(toy::Checked(12), 2); }
TEST(Other, ReachesNothing) { EXPECT_TRUE(true); }
)";
    const ToyProject toy({{"CMakeLists.txt", kToyCMake},
                          {".gitignore", "build*/\n"},
                          {"tests/toy/ToyTest.cpp", tests},
                          {"tests/sweep/Census.cpp", kToyCensus},
                          {"src/toy/Toy.h", kToyHeaderHead},
                          {"src/toy/Toy.cpp", kToySourceBase}},
                         {{"src/toy/Toy.cpp", kToySourceHead}});
    const std::string recorded = "\ncoverage of test_toy: ";
    EXPECT_NE(toy.Mutants("--count 1 --jobs 2 --test-timeout 600").find(recorded + "3 of its 3 tests run alone"),
              std::string::npos);
    std::string changed = kToySourceHead;
    changed.replace(changed.find("return a;"), 9, "return a + 0;");
    test::WriteWholeFile(toy.Path("src/toy/Toy.cpp"), changed);
    toy.Shell("git -c user.name=t -c user.email=t@t commit -qam changed");
    EXPECT_NE(toy.Mutants("--count 1 --jobs 2 --test-timeout 600").find(recorded + "2 of its 3 tests run alone"),
              std::string::npos);
    EXPECT_EQ(toy.Mutants("--count 1 --jobs 2 --test-timeout 600").find(recorded), std::string::npos);
}

// A toy project whose counter takes a lock, which a test steps from two
// threads; the list of threaded sources names that test, which the tool
// runs under the race detector in the build it configures (build-tsan/).
constexpr const char* kRaceCMake = R"(cmake_minimum_required(VERSION 3.16)
project(toy CXX)
set(CMAKE_CXX_STANDARD 20)
option(KORVI_TSAN "" OFF)
find_package(GTest REQUIRED)
if(KORVI_TSAN)
  add_compile_options(-fsanitize=thread)
  add_link_options(-fsanitize=thread)
endif()
add_library(toy_core STATIC src/toy/Counter.cpp)
target_include_directories(toy_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
if(KORVI_TSAN)
  add_executable(test_threads tests/toy/CounterTest.cpp)
  target_link_libraries(test_threads toy_core GTest::gtest GTest::gtest_main pthread)
else()
  add_executable(test_toy tests/toy/CounterTest.cpp)
  target_link_libraries(test_toy toy_core GTest::gtest GTest::gtest_main pthread)
  add_executable(test_app_ui_sweep tests/sweep/Census.cpp)
  target_link_libraries(test_app_ui_sweep GTest::gtest GTest::gtest_main pthread)
  set_target_properties(test_toy test_app_ui_sweep PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
endif()
)";

constexpr const char* kCounterHeader = R"(#pragma once
#include <mutex>
namespace toy {
class Counter {
public:
    void Step();
    int Count();
private:
    std::mutex mutex_;
    int count_ = 0;
};
}
)";

constexpr const char* kCounterBase = R"(#include "toy/Counter.h"
namespace toy {
int Counter::Count() { const std::lock_guard<std::mutex> hold(mutex_); return count_; }
void Counter::Step() {}
}
)";

constexpr const char* kCounterHead = R"(#include "toy/Counter.h"
namespace toy {
int Counter::Count() { const std::lock_guard<std::mutex> hold(mutex_); return count_; }
void Counter::Step() {
    const std::lock_guard<std::mutex> hold(mutex_);
    count_ += 1;
}
}
)";

// Sees a count that does not grow, not one that grows too fast, nor a race.
constexpr const char* kCounterTest = R"(#include <gtest/gtest.h>
#include <thread>
#include "toy/Counter.h"
TEST(Counter, TwoThreadsStepIt) {
    toy::Counter counter;
    std::thread other([&] { for (int k = 0; k < 1000; ++k) counter.Step(); });
    for (int k = 0; k < 1000; ++k) counter.Step();
    other.join();
    EXPECT_GT(counter.Count(), 0);
}
)";

TEST(MutantsToolRaces, ASlipOfAThreadedSourceThatNoTestSeesRunsUnderTheRaceDetector) {
    ASSERT_TRUE(ToyToolsInstalled());
    ASSERT_TRUE(test::Installed("/usr/lib/x86_64-linux-gnu/libtsan.so.2", "libtsan2"));
    const ToyProject toy(
        {{"CMakeLists.txt", kRaceCMake},
         {".gitignore", "build/\nbuild-tsan/\n"},
         {"tests/ThreadedSources.txt", "# source  test file  tests\nsrc/toy/Counter.cpp  tests/toy/CounterTest.cpp\n"
                                       "    Counter.TwoThreadsStepIt\n"},
         {"tests/toy/CounterTest.cpp", kCounterTest},
         {"tests/sweep/Census.cpp", kToyCensus},
         {"src/toy/Counter.h", kCounterHeader},
         {"src/toy/Counter.cpp", kCounterBase}},
        {{"src/toy/Counter.cpp", kCounterHead}});
    const std::string printed = toy.Mutants("--count 100 --jobs 2 --test-timeout 600");
    // Each slip's edit, with its catcher ("" for none).
    std::map<std::string, std::string> caught;
    for (const Verdict& verdict : Verdicts(printed)) caught[verdict.edit] = verdict.caught;
    const std::map<std::string, std::string> expected = {
        {"lock removed] const std::lock_guard<std::mutex> hold(mutex_);  ->  {}",
         "build-tsan/test_threads: Counter.TwoThreadsStepIt"},
        {"statement removed] count_ += 1;  ->  {}", "test_toy: Counter.TwoThreadsStepIt"},
        {"constant] count_ += 1;  ->  count_ += 0;", "test_toy: Counter.TwoThreadsStepIt"},
        {"constant] count_ += 1;  ->  count_ += 2;", ""}};
    EXPECT_EQ(caught, expected) << printed;
}

// A toy project whose test programs tell the runs of a test apart by counts
// kept in files (in the folder TOY_COUNTS names), so that what fails now and
// then does so on the same runs each time. In the range: Handed(), which
// starts a job and waits for it, the job being done before it is waited for
// except on its runs 1, 5, 9, ... (a race that shows in half the runs with
// the wait taken out, never with it); CopyTable(), which copies a table of
// four; Halvings(), a loop that a slip can make endless; and Spare(), which
// only a test that fails on the runs TOY_BURST names reaches.
constexpr const char* kJudgingCMake = R"(cmake_minimum_required(VERSION 3.16)
project(toy CXX)
set(CMAKE_CXX_STANDARD 20)
option(KORVI_SANITIZE "" OFF)
find_package(GTest REQUIRED)
if(KORVI_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
add_library(toy_core STATIC src/toy/Job.cpp src/toy/Table.cpp src/toy/Steps.cpp)
target_include_directories(toy_core PUBLIC ${CMAKE_SOURCE_DIR}/src)
add_executable(test_toy tests/toy/ToyTest.cpp tests/toy/StepsTest.cpp)
target_link_libraries(test_toy toy_core GTest::gtest GTest::gtest_main pthread)
add_executable(test_app_ui_sweep tests/sweep/Census.cpp)
target_link_libraries(test_app_ui_sweep GTest::gtest GTest::gtest_main pthread)
set_target_properties(test_toy test_app_ui_sweep PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
)";

constexpr const char* kJudgingHeader = R"(#pragma once
namespace toy {
int NextOf(const char* count);
int Handed(int a);
void CopyTable(int* out);
int Halvings(int a);
int Spare(int a);
}
)";

constexpr const char* kJobBase = R"(#include <cstdlib>
#include <fstream>
#include <string>
#include "toy/Toy.h"
namespace toy {
int NextOf(const char* count) {
    const char* folder = std::getenv("TOY_COUNTS");
    if (!folder) return 0;
    const std::string file = std::string(folder) + "/" + count;
    int last = 0;
    std::ifstream(file) >> last;
    std::ofstream(file) << last + 1;
    return last + 1;
}
namespace {
class Job {
public:
    explicit Job(int a) : a_(a) {}
    void Start() { if (NextOf("worker") % 4 != 1) result_ = 2 * a_; }
    void Wait() { result_ = 2 * a_; }
    int Result() const { return result_; }
private:
    int a_, result_ = 0;
};
}
}
)";

constexpr const char* kJobAdded = R"(namespace toy {
int Handed(int a) {
    Job job(a + 1);
    job.Start();
    job.Wait();
    return job.Result();
}
}
)";

constexpr const char* kTableBase = R"(#include "toy/Toy.h"
namespace toy {
namespace {
const int kTable[4] = {1, 2, 3, 4};
}
}
)";

constexpr const char* kTableAdded = R"(namespace toy {
void CopyTable(int* out) {
    for (int i = 0; i < 4; ++i) out[i] = kTable[i];
}
}
)";

constexpr const char* kStepsAdded = R"(namespace toy {
int Halvings(int a) {
    int n = 0;
    while (a > 1) {
        a /= 2;
        ++n;
    }
    return n;
}
int Spare(int a) { return a < 3 ? 7 : a; }
}
)";

constexpr const char* kJudgingTests = R"(#include <gtest/gtest.h>
#include <cstdlib>
#include <set>
#include <sstream>
#include "toy/Toy.h"
TEST(Job, HandedDoublesTheNext) { EXPECT_EQ(toy::Handed(3), 8); }
TEST(Table, CopiesEachEntry) {
    int out[5] = {};
    toy::CopyTable(out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(out[i], i + 1) << i;
}
// Fails on the runs TOY_BURST names, as "1,5,6/9" for those of every nine;
// it reaches Spare() and sees nothing of it.
TEST(Burst, FailsOnTheRunsTold) {
    EXPECT_GE(toy::Spare(5), 0);
    const char* told = std::getenv("TOY_BURST");
    if (!told) return;
    std::istringstream in(told);
    std::set<int> failing;
    int run = 0, period = 0;
    for (char separator = ','; separator == ',' && in >> run >> separator;) failing.insert(run);
    in >> period;
    EXPECT_EQ(failing.count((toy::NextOf("burst") - 1) % period + 1), 0u);
}
)";

// The test says that it is working while it works, so that a slip making
// Halvings() endless keeps it printing: the timeout must end a test that
// never falls silent.
constexpr const char* kStepsTests = R"(#include <gtest/gtest.h>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include "toy/Toy.h"
TEST(Steps, HalvingsMatchTheirTable) {
    std::atomic<bool> done{false};
    std::thread talker([&done] {
        while (!done) {
            std::printf("halving\n");
            std::fflush(stdout);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    for (int a = 0; a <= 64; ++a) {
        int expected = 0;
        while ((2 << expected) <= a) ++expected;
        EXPECT_EQ(toy::Halvings(a), expected) << a;
    }
    done = true;
    talker.join();
}
)";

class MutantsToolJudging : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(ToyToolsInstalled());
        ASSERT_TRUE(test::Installed("ccache", "ccache"));
        // Compiled through a cache whose base folder is the project's, as the
        // project's build is: the build then records the files each object
        // read relative to the build folder.
        const std::string cache = "env;CCACHE_DIR=$PWD/build/ccache;CCACHE_BASEDIR=$PWD;ccache";
        toy_ = new ToyProject({{"CMakeLists.txt", kJudgingCMake},
                               {".gitignore", "build*/\ncounts/\n"},
                               {"tests/toy/ToyTest.cpp", kJudgingTests},
                               {"tests/toy/StepsTest.cpp", kStepsTests},
                               {"tests/sweep/Census.cpp", kToyCensus},
                               {"src/toy/Toy.h", kJudgingHeader},
                               {"src/toy/Job.cpp", kJobBase},
                               {"src/toy/Table.cpp", kTableBase},
                               {"src/toy/Steps.cpp", "#include \"toy/Toy.h\"\n"}},
                              {{"src/toy/Job.cpp", std::string(kJobBase) + kJobAdded},
                               {"src/toy/Table.cpp", std::string(kTableBase) + kTableAdded},
                               {"src/toy/Steps.cpp", std::string("#include \"toy/Toy.h\"\n") + kStepsAdded}},
                              "\"-DCMAKE_CXX_COMPILER_LAUNCHER=" + cache + "\"");
        // The tests' coverage is recorded on the first run, before the counts
        // of the tests' runs start.
        toy_->Mutants("--only " + Numbered("Job.cpp", "constant", "1", "2") + " --jobs 2 --test-timeout 600");
    }

    static void TearDownTestSuite() { delete toy_; }

    // The number in the draw of the slip of the file with that kind and
    // edit; "" when none is drawn.
    static std::string Numbered(const std::string& file, const std::string& kind, const std::string& before,
                                const std::string& after) {
        for (const std::string& line : Split(toy_->Mutants("--list --count 100"), '\n')) {
            const std::vector<std::string> fields = Split(line, '\t');
            if (fields.size() == 5 && fields[1].rfind("src/toy/" + file + ":", 0) == 0 && fields[2] == kind &&
                fields[3] == before && fields[4] == after)
                return fields[0].substr(1);
        }
        return "";
    }

    // The tool on the slips of the numbers given, one job, the counts of
    // the runs starting again from nothing.
    static std::string Judged(const std::string& numbers, const std::string& options,
                              const std::string& environment = "") {
        fs::remove_all(toy_->Path("counts"));
        fs::create_directories(toy_->Path("counts"));
        return toy_->Mutants("--only " + numbers + " --jobs 1 " + options,
                             "TOY_COUNTS='" + toy_->Path("counts").string() + "' " + environment);
    }

    static Verdict VerdictOf(const std::string& printed, const std::string& number) {
        for (const Verdict& verdict : Verdicts(printed))
            if (printed.find("\n#" + number + " src/" + verdict.where + " [" + verdict.edit) != std::string::npos)
                return verdict;
        ADD_FAILURE() << "no verdict on #" << number << "\n" << printed;
        return {};
    }

    static ToyProject* toy_;
};

ToyProject* MutantsToolJudging::toy_ = nullptr;

// The runs of a catch, as the tool says them ("failed 4 of 7 runs with the
// slip, 0 of 6 clean"); -1 for what it does not say.
struct Runs {
    int failed = -1, slipped = -1, cleanFailed = -1, clean = -1;
};

Runs RunsOf(const std::string& catchText) {
    static const std::regex said(R"(failed (\d+) of (\d+) runs with the slip, (\d+) of (\d+) clean\))");
    std::smatch found;
    if (!std::regex_search(catchText, found, said)) return {};
    return {std::stoi(found[1]), std::stoi(found[2]), std::stoi(found[3]), std::stoi(found[4])};
}

TEST_F(MutantsToolJudging, ATestThatFailsWithTheSlipInSomeRunsAndNeverCleanCatchesItAndStaysFreeForTheNext) {
    const std::string race = Numbered("Job.cpp", "statement removed", "job.Wait();", "{}");
    const std::string always = Numbered("Job.cpp", "constant", "1", "0");
    ASSERT_FALSE(race.empty());
    ASSERT_FALSE(always.empty());
    // The tool takes them in the order of their numbers: the race first.
    ASSERT_LT(std::stoi(race), std::stoi(always)) << "the seed no longer judges the race first";
    const std::string printed = Judged(race + "," + always, "--test-timeout 600");
    for (const std::string& number : {race, always}) {
        const Verdict verdict = VerdictOf(printed, number);
        SCOPED_TRACE(verdict.text);
        EXPECT_EQ(verdict.caught, "test_toy: Job.HandedDoublesTheNext");
        EXPECT_EQ(verdict.flaky, "");
        ASSERT_EQ(verdict.catches.size(), 1u);
        const Runs runs = RunsOf(verdict.catches[0]);
        EXPECT_GE(runs.failed, 2);
        EXPECT_EQ(runs.cleanFailed, 0);
        if (number == race)
            EXPECT_LT(runs.failed, runs.slipped) << "the race shows in some of the runs only";
        else
            EXPECT_EQ(runs.failed, runs.slipped);
    }
    EXPECT_EQ(printed.find("\nflaky"), std::string::npos) << printed;
    EXPECT_NE(printed.find("\nexit status 0"), std::string::npos) << printed;
}

// Each round's logs, by the folder under the slip's.
std::map<std::string, std::vector<std::string>> RoundLogs(const fs::path& slipLogs) {
    std::map<std::string, std::vector<std::string>> rounds;
    for (const auto& round : fs::directory_iterator(slipLogs))
        if (round.is_directory())
            for (const auto& log : fs::directory_iterator(round.path()))
                rounds[round.path().filename().string()].push_back(log.path().filename().string());
    for (auto& [round, logs] : rounds) std::sort(logs.begin(), logs.end());
    return rounds;
}

TEST_F(MutantsToolJudging, ATestFailingWithoutTheSlipInBurstsOrSpreadIsFlakyNeverACatch) {
    const std::string spare = Numbered("Steps.cpp", "boundary", "<", "<=");
    ASSERT_FALSE(spare.empty());
    for (const char* pattern : {"1,5,6/9", "1,4,7/9"}) {
        SCOPED_TRACE(pattern);
        const std::string printed = Judged(spare, "--test-timeout 600", std::string("TOY_BURST=") + pattern);
        const Verdict verdict = VerdictOf(printed, spare);
        EXPECT_EQ(verdict.text.rfind("    survived", 0), 0u) << printed;
        EXPECT_EQ(verdict.caught, "");
        EXPECT_EQ(verdict.flaky, "test_toy: Burst.FailsOnTheRunsTold") << printed;
        EXPECT_EQ(Between(printed, "never counted as a catch): ", "\n"), "test_toy: Burst.FailsOnTheRunsTold");
        // The tests that reach the slip's line, then the same under the
        // sanitizers, each with the logs of its runs; no other test runs.
        const std::map<std::string, std::vector<std::string>> rounds =
            RoundLogs(toy_->Path("build/mutants/logs/slip" + spare));
        EXPECT_EQ(rounds.size(), 2u) << printed;
        EXPECT_EQ(rounds.count("round1") + rounds.count("sanitizer1"), 2u) << printed;
        const std::string first =
            test::ReadWholeFile(toy_->Path("build/mutants/logs/slip" + spare + "/round1/test_toy.slipped1.log"));
        EXPECT_NE(first.find("[  FAILED  ] Burst.FailsOnTheRunsTold"), std::string::npos) << first;
        EXPECT_EQ(first.find("Steps.HalvingsMatchTheirTable"), std::string::npos) << first;
        EXPECT_EQ(first.find("Job.HandedDoublesTheNext"), std::string::npos) << first;
    }
}

TEST_F(MutantsToolJudging, ATestThatRunsPastTheTimeoutIsRunAgainAsAnyFailureAndEachRunKeepsItsLog) {
    const std::string endless = Numbered("Steps.cpp", "negated condition", "(a > 1)", "(!(a > 1))");
    ASSERT_FALSE(endless.empty());
    // The clean test ends at once, the slipped one never: the timeout
    // leaves the clean one a margin no machine needs. The run's own limit,
    // far beyond what the judging takes, ends it should the timeout miss a
    // test that prints on.
    const std::string printed = Judged(endless, "--test-timeout 10 --time-limit 15");
    const Verdict verdict = VerdictOf(printed, endless);
    EXPECT_EQ(verdict.caught, "test_toy: Steps.HalvingsMatchTheirTable") << printed;
    ASSERT_EQ(verdict.catches.size(), 1u);
    EXPECT_NE(verdict.catches[0].find("(timed out; "), std::string::npos) << verdict.catches[0];
    const Runs runs = RunsOf(verdict.catches[0]);
    EXPECT_GE(runs.failed, 2);
    EXPECT_EQ(runs.failed, runs.slipped);
    EXPECT_EQ(runs.cleanFailed, 0);
    const std::vector<std::string> logs = RoundLogs(toy_->Path("build/mutants/logs/slip" + endless))["round1"];
    int slippedLogs = 0, cleanLogs = 0;
    for (const std::string& name : logs) {
        const std::string log = test::ReadWholeFile(toy_->Path("build/mutants/logs/slip" + endless + "/round1/" + name));
        SCOPED_TRACE(name + "\n" + log);
        EXPECT_NE(log.find("[ RUN      ] Steps.HalvingsMatchTheirTable"), std::string::npos);
        const bool passed = log.find("[       OK ] Steps.HalvingsMatchTheirTable") != std::string::npos;
        if (name.find(".slipped") != std::string::npos) {
            ++slippedLogs;
            EXPECT_FALSE(passed);
            EXPECT_NE(log.find("halving\nhalving\nhalving\n"), std::string::npos) << "it printed until it was ended";
        } else {
            ++cleanLogs;
            EXPECT_TRUE(passed);
        }
    }
    EXPECT_EQ(slippedLogs, runs.slipped);
    EXPECT_EQ(cleanLogs, runs.clean);
    EXPECT_NE(printed.find("judged 1/1 asked"), std::string::npos) << printed;
    EXPECT_NE(printed.find("; 1 caught by a timeout alone;"), std::string::npos) << printed;
}

TEST_F(MutantsToolJudging, AReadPastAnArrayThatChangesNoOutputIsCaughtUnderTheSanitizers) {
    ASSERT_TRUE(test::Installed("/usr/lib/x86_64-linux-gnu/libasan.so.8", "libasan8"));
    ASSERT_TRUE(test::Installed("/usr/lib/x86_64-linux-gnu/libubsan.so.1", "libubsan1"));
    const std::string pastTheEnd = Numbered("Table.cpp", "boundary", "<", "<=");
    ASSERT_FALSE(pastTheEnd.empty());
    // A folder of the sanitizers' name built without them (another tool's
    // tree) is refused, not taken for theirs; without it, the tool makes its own.
    fs::remove_all(toy_->Path("build-asan"));
    toy_->Shell("cmake -S . -B build-asan -G Ninja >/dev/null");
    EXPECT_NE(Judged(pastTheEnd, "--test-timeout 600").find("build-asan was configured without -DKORVI_SANITIZE=ON"),
              std::string::npos);
    fs::remove_all(toy_->Path("build-asan"));
    const std::string printed = Judged(pastTheEnd, "--test-timeout 600");
    const Verdict verdict = VerdictOf(printed, pastTheEnd);
    EXPECT_EQ(verdict.caught, "build-asan/test_toy: Table.CopiesEachEntry") << printed;
    const fs::path logs = toy_->Path("build/mutants/logs/slip" + pastTheEnd);
    EXPECT_NE(test::ReadWholeFile(logs / "round1/test_toy.slipped1.log").find("[       OK ] Table.CopiesEachEntry"),
              std::string::npos)
        << "the plain program does not see it";
    EXPECT_NE(test::ReadWholeFile(logs / "sanitizer1/test_toy.slipped1.log").find("index 4 out of bounds"),
              std::string::npos);
}

TEST_F(MutantsToolJudging, ARunCutShortByItsTimeLimitSaysHowFewOfTheSlipsAskedItJudged) {
    const std::string quick = Numbered("Job.cpp", "constant", "1", "2");
    const std::string endless = Numbered("Steps.cpp", "negated condition", "(a > 1)", "(!(a > 1))");
    ASSERT_FALSE(quick.empty());
    ASSERT_FALSE(endless.empty());
    // The endless slip's test is not timed out before the run's end, so that
    // it is never judged, whatever the machine's pace; the other may be.
    const std::string printed = Judged(quick + "," + endless, "--test-timeout 3600 --time-limit 0.25");
    const std::string last = Between(printed, "\nmutants: ", "\n");
    const std::string judged = Between(last, "), judged ", "/2 asked");
    ASSERT_TRUE(judged == "0" || judged == "1") << last;
    EXPECT_NE(last.find("; the time limit ended the run: " + std::to_string(2 - std::stoi(judged)) +
                        " of the 2 slips asked not judged"),
              std::string::npos)
        << last;
    EXPECT_NE(printed.find("\nexit status 1"), std::string::npos) << "a run that judged a part is no pass\n" << printed;
}

}  // namespace
}  // namespace korvi
