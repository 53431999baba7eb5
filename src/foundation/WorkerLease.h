#pragma once
// One lease of the user's cores for all the program's parallel work: every
// loop spread over threads and every set of outside programs run at once
// takes its workers from it, so that a user who gives the program two cores
// (KORVI_THREADS, taskset, a container's quota) finds it busy on two. Work
// of many parts is queued to the lease's workers, never one thread per part.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>

namespace korvi {

// The threads the program's work may keep busy at once: KORVI_THREADS when it
// is a whole number above 0, never more than the cores this process may run
// on (its affinity mask) nor its control group's CPU quota; at least 1. A
// value of KORVI_THREADS that is no such number is not used, and standard
// error says so once, however often the lease is read while it stays.
std::int32_t LeasedThreads();

// KORVI_THREADS as users write it: a whole number above 0, blanks around it
// and a leading '+' taken; none for anything else.
std::optional<std::int32_t> ThreadsWritten(std::string_view text);

// A count that stands for the whole lease, whatever the cores and the
// variable say, so that a test of threads at work side by side has them on
// a machine of one core too; none: the machine's lease again.
void SetLeaseForTest(std::optional<std::int32_t> threads);

// The whole cores (rounded up) a control group's CPU quota allows: cgroup v2
// "cpu.max" text ("150000 100000"), or v1's quota and period in
// microseconds; 0 when there is no quota ("max", a quota of -1).
std::int32_t QuotaCores(std::string_view cpuMax);
std::int32_t QuotaCores(std::int64_t quota, std::int64_t period);

// The least quota of the control groups this process belongs to and their
// parents, the groups named by `membership` (the text of /proc/self/cgroup)
// under the hierarchy mounted at `root` (/sys/fs/cgroup); 0 when none has one.
std::int32_t GroupQuotaCores(const std::filesystem::path& root, std::string_view membership);

// A part of a run: its index in [0, count), and whether the calling thread
// runs it (the only one that may talk to the Host: progress, Stop).
using PartWork = std::function<void(std::size_t part, bool onCaller)>;

class LeasedWorkers {
public:
    // Sets workers on the parts, which they take in index order, each part
    // once: no more than `most`, the parts, and what the lease leaves free
    // (the threads at work in other runs counted). With `callerWorks` the
    // calling thread is one of them (see help()); otherwise at least one is
    // set on. Workers are threads kept from earlier runs, or new ones. When
    // the system will not start a thread, the parts already taken end, their
    // workers are waited for, and a refusal says so.
    LeasedWorkers(std::size_t count, PartWork work, bool callerWorks, std::size_t most = kAsMany);
    // Hands out no more parts and waits for the workers.
    ~LeasedWorkers();
    LeasedWorkers(const LeasedWorkers&) = delete;
    LeasedWorkers& operator=(const LeasedWorkers&) = delete;

    // The calling thread takes parts until none is left.
    void help();
    // Waits for every part taken (taking the parts itself when no worker
    // could be leased) and throws the first error a part threw; after one,
    // no further part was handed out.
    void finish();
    // The workers beside the calling thread.
    std::size_t threads() const { return workers_; }

    static constexpr std::size_t kAsMany = std::numeric_limits<std::size_t>::max();

private:
    struct Queue;
    class Pool;
    // Waits until every worker has ended its parts.
    void join();

    std::unique_ptr<Queue> queue_;
    std::size_t workers_ = 0;
};

// The calling thread counted at work for as long as this lives, unless it
// is already (a worker, or a caller taking parts): a long run that starts
// runs of parts now and then, such as a search, counts once, whether its
// runs of parts are going or not.
class ThreadAtWork {
public:
    ThreadAtWork();
    ~ThreadAtWork();
    ThreadAtWork(const ThreadAtWork&) = delete;
    ThreadAtWork& operator=(const ThreadAtWork&) = delete;

private:
    bool counted_;
};

// Runs the parts on the lease's workers, the calling thread among them, and
// returns once all have ended; the first error a part threw is thrown here.
void RunParts(std::size_t count, const PartWork& work, std::size_t most = LeasedWorkers::kAsMany);

// The most threads at work on parts at once since ResetThreadsAtWorkPeak:
// what shows that the runs keep within the lease.
std::int32_t ThreadsAtWorkPeak();
void ResetThreadsAtWorkPeak();

}  // namespace korvi
