#pragma once
// Threads that each hold their own copy of a likelihood tree, so that trials
// which start from the same tree run side by side; and the share of the
// machine's cores that each search running at once may take.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "phylo/ml/F84Tree.h"

namespace korvi::phylo {

// The threads the program's lease allows (foundation/WorkerLease.h).
std::int32_t UsableCores();

// Cores taken by a search for as long as it runs. Searches that run at once
// (the replicates of a resampling, one per core) share the machine: each
// takes what the others left free, and at least one.
class CoreLease {
public:
    // `wanted`: at least one.
    explicit CoreLease(std::int32_t wanted);
    ~CoreLease();
    CoreLease(const CoreLease&) = delete;
    CoreLease& operator=(const CoreLease&) = delete;
    std::int32_t cores() const { return cores_; }

private:
    std::int32_t cores_;
};

// Threads at work on likelihood searches in this process, each counted
// once, by the thread that starts it, until it has ended: a search's own
// thread, its crew's threads and the threads a resampling runs its searches
// on. The most at once shows whether the searches keep within their leases.
class WorkingThreads {
public:
    explicit WorkingThreads(std::int32_t threads = 0) { Add(threads); }
    ~WorkingThreads();
    WorkingThreads(const WorkingThreads&) = delete;
    WorkingThreads& operator=(const WorkingThreads&) = delete;
    void Add(std::int32_t threads);

    // The most counted at once since ResetPeak.
    static std::int32_t Peak();
    static void ResetPeak();

private:
    std::int32_t threads_ = 0;
};

// The calling thread at work on a search while this lives: counted unless
// it is already, by an enclosing one or (countedByStarter) by the
// WorkingThreads of the thread that started it.
class ThisThreadWorks {
public:
    explicit ThisThreadWorks(bool countedByStarter = false);
    ~ThisThreadWorks();
    ThisThreadWorks(const ThisThreadWorks&) = delete;
    ThisThreadWorks& operator=(const ThisThreadWorks&) = delete;

private:
    bool wasCounted_;
    WorkingThreads count_;
};

class TrialCrew {
public:
    using Job = std::function<void(LikelihoodTree&)>;

    // Up to `members` members, each with a tree over the data and model of
    // `like`: the thread that runs the crew and threads of its own; fewer
    // when the system gives no more threads.
    TrialCrew(const LikelihoodTree& like, std::int32_t members);
    ~TrialCrew();
    TrialCrew(const TrialCrew&) = delete;
    TrialCrew& operator=(const TrialCrew&) = delete;

    std::int32_t size() const { return static_cast<std::int32_t>(trees_.size()); }

    // Runs `job` once on every member that comes before this thread's own
    // part has ended (the jobs share out their work as they go, and this
    // thread's part ends once none is left to take), each member's tree a
    // copy of `source` when its job starts (borrowing its partial
    // likelihoods: `source` must not change until the call returns), and
    // returns once they have ended; an exception out of a job is thrown
    // here. This thread is a member: it runs `own` instead of `job` when
    // given. Once this thread's own part is done, `stopAsked` is asked on
    // it every few hundredths of a second; once it answers true,
    // stopping() turns true for the jobs, which end their trials early,
    // and the call returns false when they have.
    bool RunOnAll(const LikelihoodTree& source, const Job& job, const std::function<bool()>& stopAsked,
                  const Job& own = nullptr);
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
    // The tree of this thread's part, as its last job left it.
    LikelihoodTree& ownTree() { return *trees_.front(); }

private:
    void Serve(LikelihoodTree& tree);
    void Run(LikelihoodTree& tree, const Job& job);
    // Waits for the members that came, asking `stopAsked` meanwhile; false
    // when it answered true.
    bool AwaitOthers(const std::function<bool()>& stopAsked);

    // The first for this thread, the others for threads_ in turn.
    std::vector<std::unique_ptr<LikelihoodTree>> trees_;
    std::vector<std::thread> threads_;
    WorkingThreads working_;
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    // The work of the current round, valid while members are busy.
    const Job* job_ = nullptr;
    const LikelihoodTree* source_ = nullptr;
    std::uint64_t round_ = 0;
    // Members at work on the round; while it is open, a member that comes
    // sets to work.
    std::int32_t busy_ = 0;
    bool open_ = false;
    bool quit_ = false;
    std::atomic<bool> stopping_{false};
    std::exception_ptr failure_;
};

}  // namespace korvi::phylo
