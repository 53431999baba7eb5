/*
 * Sets how many threads or cores a run may use, and measures how many it did use. LeaseOf and
 * LeaseForTest make their change when built and undo it when destroyed. ThreadsInParts counts
 * threads inside this process, while CountedProgram counts processes through marker files in a
 * folder. InChildWithRoomForThreads forks, so that its address space limit never touches the test
 * program itself.
 */
#include "support/Leases.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "foundation/WorkerLease.h"
#include "support/ProcessTree.h"

namespace korvi::test {

LeaseOf::LeaseOf(std::optional<std::int32_t> threads, std::optional<std::int32_t> cores) {
    // Copied into a string, since setenv or unsetenv below may invalidate the pointer getenv gave.
    if (const char* now = std::getenv("KORVI_THREADS")) savedVariable_ = now;
    if (threads)
        setenv("KORVI_THREADS", std::to_string(*threads).c_str(), 1);
    else
        unsetenv("KORVI_THREADS");
    CPU_ZERO(&savedCores_);
    EXPECT_EQ(sched_getaffinity(0, sizeof savedCores_, &savedCores_), 0);
    if (!cores) return;
    cpu_set_t kept;
    CPU_ZERO(&kept);
    // Takes the lowest allowed cores: with 1, 3 and 5 allowed and two asked for, 1 and 3 are kept.
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < *cores; ++cpu)
        if (CPU_ISSET(cpu, &savedCores_)) {
            CPU_SET(cpu, &kept);
            ++taken;
        }
    EXPECT_EQ(sched_setaffinity(0, sizeof kept, &kept), 0);
}

// Affinity is set for the calling thread, so the object must end on the thread that made it.
LeaseOf::~LeaseOf() {
    if (savedVariable_)
        setenv("KORVI_THREADS", savedVariable_->c_str(), 1);
    else
        unsetenv("KORVI_THREADS");
    sched_setaffinity(0, sizeof savedCores_, &savedCores_);
}

LeaseForTest::LeaseForTest(std::int32_t threads) { SetLeaseForTest(threads); }

LeaseForTest::~LeaseForTest() { SetLeaseForTest(std::nullopt); }

const std::vector<LeaseWay>& LeaseWays() {
    static const std::vector<LeaseWay> ways = {{"KORVI_THREADS=2", 2, std::nullopt, 2},
                                               {"two cores", std::nullopt, 2, 2},
                                               {"KORVI_THREADS=8", 8, std::nullopt, 8}};
    return ways;
}

namespace {

// The depth belongs to the thread and not to one ThreadsInParts, so parts of two counters nested
// on a thread count only in the outer one.
thread_local int partsEntered = 0;

// The line gives the size in kB after some blanks, which stoul skips; 0 means no such line was
// found.
std::size_t AddressSpaceNow() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmSize:", 0) == 0) return std::stoul(line.substr(7)) * 1024;
    return 0;
}

}  // namespace

void ThreadsInParts::enter() {
    if (partsEntered++ > 0) return;
    const int now = ++running_;
    // A failed exchange reloads most, so the loop ends once this thread's count is stored or
    // another thread has stored one at least as high.
    int most = most_.load();
    while (now > most && !most_.compare_exchange_weak(most, now)) {
    }
    // Long enough for the other workers to be inside their parts too.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

void ThreadsInParts::leave() {
    if (--partsEntered == 0) --running_;
}

CountedProgram::CountedProgram(const std::string& realProgram) : path_(folder_ / "counted") {
    // Each running copy keeps a file named after its shell's process id here, and the number of
    // files is the number of copies.
    std::filesystem::create_directory(folder_ / "running");
    // The mark is gone before the script ends, so that a copy started once
    // another has ended never sees it.
    WriteWholeFile(path_, "#!/bin/sh\n"
                          "here='" + folder_.path() + "'\n"
                          ": > \"$here/running/$$\"\n"
                          "ls \"$here/running\" | wc -l >> \"$here/counts\"\n"
                          "'" + realProgram + "' \"$@\"\n"
                          "status=$?\n"
                          "rm -f \"$here/running/$$\"\n"
                          "exit $status\n");
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all);
}

// Call it once the copies have ended, because a count noted between the read and the removal would
// be lost.
int CountedProgram::peak() {
    std::istringstream counts(ReadWholeFile(folder_ / "counts"));
    std::filesystem::remove(folder_ / "counts");
    int most = 0;
    for (int count = 0; counts >> count;) most = std::max(most, count);
    return most;
}

int InChildWithRoomForThreads(int threads, const std::function<bool()>& body, std::size_t blocks,
                              ChildPatience patience) {
    constexpr std::size_t kStack = std::size_t{64} << 20, kSmallBlocks = std::size_t{4} << 20;
    const pid_t child = fork();
    if (child == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);  // a test program ended from outside takes its child along
        pthread_attr_t attributes;
        pthread_attr_init(&attributes);
        pthread_attr_setstacksize(&attributes, kStack);
        // Threads that body starts with default attributes take this stack size, so it must be set
        // before body runs.
        pthread_setattr_default_np(&attributes);
        // With two threads and no blocks this is the present size plus 128 MiB of stacks and 4 MiB
        // for small blocks.
        const std::size_t most =
            AddressSpaceNow() + static_cast<std::size_t>(threads) * kStack + blocks + kSmallBlocks;
        const rlimit limit{most, most};
        if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
        // _exit skips the exit handlers and the stdio buffers that the child inherited from the
        // test program.
        _exit(body() ? 0 : 1);
    }
    const int status = WaitForChild(child, patience);
    // A child ended by SIGABRT, signal 6, gives 134.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace korvi::test
