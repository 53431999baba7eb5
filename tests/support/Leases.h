#pragma once
// The lease of cores set for a test: KORVI_THREADS and this thread's
// affinity mask, both restored when the object ends; a lease of a count made
// for the test, whatever the machine; and an outside program that counts the
// copies of itself at work.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <sched.h>

#include "support/ProcessTree.h"
#include "support/TempFolder.h"

namespace korvi::test {

class LeaseOf {
public:
    // KORVI_THREADS set to `threads` (unset when none) and, when `cores` is
    // given, this thread (and the threads it starts) kept to the first
    // `cores` cores it may run on now, or to all of them where there are
    // fewer: what a run keeps to holds on a machine of one core too.
    explicit LeaseOf(std::optional<std::int32_t> threads, std::optional<std::int32_t> cores = {});
    ~LeaseOf();
    LeaseOf(const LeaseOf&) = delete;
    LeaseOf& operator=(const LeaseOf&) = delete;

private:
    std::optional<std::string> savedVariable_;
    cpu_set_t savedCores_;
};

// A lease of exactly `threads`, on a machine of one core as on many: for a
// test that needs threads at work side by side (they share the cores there
// are). The lease the machine gives is back when the object ends.
class LeaseForTest {
public:
    explicit LeaseForTest(std::int32_t threads);
    ~LeaseForTest();
    LeaseForTest(const LeaseForTest&) = delete;
    LeaseForTest& operator=(const LeaseForTest&) = delete;
};

// Leases beyond one thread that a run must keep to, with the same results
// as on one: two cores given by the variable alone and by the cores alone
// (taskset), and eight by the variable.
struct LeaseWay {
    const char* name;
    std::optional<std::int32_t> threads, cores;
    int most;  // the threads the lease allows at most
};
const std::vector<LeaseWay>& LeaseWays();

// The most threads inside parts at once, as the parts themselves see it: a
// part calls enter() first and leave() last (a part inside a part on the
// same thread counts once).
class ThreadsInParts {
public:
    void enter();
    void leave();
    int most() const { return most_; }

private:
    std::atomic<int> running_{0}, most_{0};
};

// A script that runs `realProgram` with its arguments and input, and first
// notes how many copies of itself are running (itself included): the most
// at once is what a run asked of the machine.
class CountedProgram {
public:
    explicit CountedProgram(const std::string& realProgram);
    const std::string& path() const { return path_; }
    // The most copies running at once since the last call (0: none ran).
    int peak();

private:
    TempFolder folder_;
    std::string path_;
};

// Runs `body` in a child process whose address space has room for the
// stacks of `threads` more threads, `blocks` bytes and a few small blocks, no
// more; the child's exit status (0 when `body` returned true, 128 plus the
// signal when it ended by one, as a failed allocation does). Stacks are made
// larger than any the C library keeps for reuse, so that each needs room of
// its own. A child that stops working, waiting for something that never
// comes, or that loops is ended (the test fails saying which), so that a
// fault fails the test instead of hanging its program.
int InChildWithRoomForThreads(int threads, const std::function<bool()>& body, std::size_t blocks = 0,
                              ChildPatience patience = {});

}  // namespace korvi::test
