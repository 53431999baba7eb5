// Every source that starts threads, runs a caller's code on several threads
// or shares data between threads is listed in tests/ThreadedSources.txt with
// the tests that run its threads, which tools/test-tsan.sh runs under the
// race detector, in one program built on the sources their files' includes
// reach. The census reads src/ for the ways of doing so and fails on a
// source that is not listed, on a listed one that does none of it any more,
// on a listed test missing from its file, and on a listed test file that does
// not bring its source into that program.
// Not members: thread_local data (each thread's own), std::call_once (the
// standard library's one-time guard, with nothing of ours to race), the
// core count of std::thread and the current thread of QThread.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/SourceCensus.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot(KORVI_SOURCE_DIR);

// The threads of the standard library and of Qt, what threads share, and
// the project's own loops that run a caller's code on several threads.
const std::vector<std::string> kThreadWords = {
    "std::thread", "std::jthread", "std::async", "QThread", "QtConcurrent", "pthread_create",
    "std::atomic", "std::mutex", "std::shared_mutex", "std::recursive_mutex", "std::timed_mutex",
    "condition_variable", "std::latch", "std::barrier", "std::counting_semaphore", "std::binary_semaphore",
    "QMutex", "QAtomic", "QReadWriteLock", "QSemaphore", "QWaitCondition",
    "ForChunks(", "SumChunks(", "RunParts(", "LeasedWorkers",
};
const std::regex kNoMember(R"(^#include|std::thread::|QThread::)");

// Each member with one of its lines, as the census found it; a header's
// lines count for the source beside it, as the race detector's program
// takes a header's source along.
std::map<std::string, std::string> ThreadedSources() {
    std::map<std::string, std::string> members;
    for (const auto& [line, places] : test::SourceLines(kThreadWords, kNoMember)) {
        const std::string file = line.substr(0, line.find(": "));
        members.emplace(test::UnitOf(file), places.front() + ": " + line.substr(file.size() + 2));
    }
    return members;
}

// A listed source: the test file that runs its threads, and those tests.
struct Listed {
    std::string file;
    std::vector<std::string> tests;
};

// The list: each source (src/...) followed by its test file and the tests
// in it, "#" starting a comment.
std::map<std::string, std::vector<Listed>> ListedSources() {
    std::ifstream in(kRoot / "tests/ThreadedSources.txt");
    EXPECT_TRUE(in) << "tests/ThreadedSources.txt cannot be read";
    std::map<std::string, std::vector<Listed>> listed;
    Listed* entry = nullptr;
    bool afterSource = false;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line.substr(0, line.find('#')));
        for (std::string word; words >> word;) {
            if (word.rfind("src/", 0) == 0) entry = &listed[word].emplace_back();
            else if (entry && afterSource) entry->file = word;
            else if (entry) entry->tests.push_back(word);
            afterSource = word.rfind("src/", 0) == 0;
        }
    }
    return listed;
}

// The files a test file brings into the race detector's program, as its
// build takes them: #include "..." lines found under src/, tests/ or beside
// the including file, each header with the source beside it.
std::set<std::string> Reached(const std::string& root) {
    std::set<std::string> seen;
    std::vector<std::string> todo{root};
    const std::regex include(R"re(^#include "([^"]+)")re");
    while (!todo.empty()) {
        const std::string file = todo.back();
        todo.pop_back();
        if (!seen.insert(file).second) continue;
        std::ifstream in(kRoot / file);
        std::smatch found;
        for (std::string line; std::getline(in, line);) {
            if (!std::regex_search(line, found, include)) continue;
            for (const fs::path& base : {fs::path("src"), fs::path("tests"), fs::path(file).parent_path()}) {
                const fs::path header = (base / found[1].str()).lexically_normal();
                if (!fs::exists(kRoot / header)) continue;
                todo.push_back(header.string());
                const fs::path source = fs::path(header).replace_extension(".cpp");
                if (header.extension() == ".h" && fs::exists(kRoot / source)) todo.push_back(source.string());
            }
        }
    }
    return seen;
}

TEST(ThreadedSources, EveryOneIsListedWithTestsThatRunItUnderTheRaceDetector) {
    const std::map<std::string, std::string> members = ThreadedSources();
    const std::map<std::string, std::vector<Listed>> listed = ListedSources();
    for (const auto& [source, line] : members)
        EXPECT_TRUE(listed.count(source))
            << source << " starts threads or shares data between them (" << line
            << "): list it in tests/ThreadedSources.txt with the tests that run its threads";
    for (const auto& [source, entries] : listed) {
        EXPECT_TRUE(members.count(source)) << source << " neither starts threads nor shares data between them "
                                           << "any more: its entry in tests/ThreadedSources.txt goes";
        for (const Listed& entry : entries) {
            EXPECT_TRUE(Reached(entry.file).count(source))
                << entry.file << " does not bring " << source << " into the race detector's program"
                << (fs::exists(kRoot / entry.file) ? "" : " (there is no such file)");
            EXPECT_FALSE(entry.tests.empty()) << source << " is listed without a test";
            for (const std::string& test : entry.tests)
                EXPECT_TRUE(test::FileDefinesTest(entry.file, test)) << entry.file << " holds no test " << test;
        }
    }
}

}  // namespace
}  // namespace korvi
