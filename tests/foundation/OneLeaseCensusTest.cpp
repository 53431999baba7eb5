// Every thread the program starts comes from the one lease of cores: the
// sources are read for the hardware's core count (which ignores the affinity
// mask and a container's quota) and for the places that start threads, so
// that a new one fails the day it is written.

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>
#include <string>

#include "support/SourceCensus.h"

namespace korvi {
namespace {

// The files that start threads of their own, with how they keep to the lease.
const std::map<std::string, std::string>& ThreadStarters() {
    static const std::map<std::string, std::string> files = {
        {"foundation/WorkerLease.cpp", "the lease's workers"},
        {"foundation/LargeMemory.h", "a reserve's pages faulted in ahead, only when the lease has two threads"},
        {"foundation/LargeMemory.cpp", "a reserve's pages faulted in ahead, only when the lease has two threads"},
    };
    return files;
}

TEST(OneLease, NothingReadsTheHardwaresCoreCount) {
    const int read = test::ForEachSourceLine([](const std::string& file, int number, const std::string& line) {
        EXPECT_EQ(test::WithoutComment(line).find("hardware_concurrency"), std::string::npos)
            << file << ":" << number << " reads the hardware's core count; ask LeasedThreads() (foundation/WorkerLease.h)";
    });
    EXPECT_GT(read, 100) << "the sources were not found";
}

TEST(OneLease, ThreadsAreStartedOnlyWhereTheLeaseIsKept) {
    static const std::regex starts(R"(std::(j?thread|async)\b|pthread_create|QThread\s*\(|QtConcurrent)");
    std::set<std::string> starters;
    test::ForEachSourceLine([&](const std::string& file, int number, const std::string& line) {
        const std::string code = test::WithoutComment(line);
        if (code.find("thread") == std::string::npos && code.find("async") == std::string::npos &&
            code.find("Concurrent") == std::string::npos)
            return;
        std::string text = code;
        // Asking about threads starts none.
        for (const char* asking : {"std::this_thread", "std::thread::id"})
            for (std::size_t at; (at = text.find(asking)) != std::string::npos;) text.erase(at, std::string(asking).size());
        if (!std::regex_search(text, starts)) return;
        starters.insert(file);
        EXPECT_TRUE(ThreadStarters().contains(file))
            << file << ":" << number << " starts threads outside the lease; run its parts with RunParts or "
            << "LeasedWorkers (foundation/WorkerLease.h)";
    });
    for (const auto& [file, why] : ThreadStarters())
        EXPECT_TRUE(starters.contains(file)) << file << " is listed (" << why << ") but starts no thread now";
}

}  // namespace
}  // namespace korvi
