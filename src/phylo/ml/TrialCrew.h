#pragma once
// Copies of a likelihood tree, one for each member of a crew, so that trials
// which start from the same tree run side by side on the lease's workers
// (foundation/WorkerLease.h), which count every thread at work once.

#include <atomic>
#include <chrono>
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

class TrialCrew {
public:
    using Job = std::function<void(LikelihoodTree&)>;

    // `members` members, each with a tree over the data and model of `like`.
    TrialCrew(const LikelihoodTree& like, std::int32_t members);
    TrialCrew(const TrialCrew&) = delete;
    TrialCrew& operator=(const TrialCrew&) = delete;

    std::int32_t size() const { return static_cast<std::int32_t>(trees_.size()); }

    // Runs `job` once for every member, on the lease's workers that are
    // free (this thread among them), each member's tree a copy of `source`
    // when its job starts (borrowing its partial likelihoods: `source` must
    // not change until the call returns); the jobs share out their work as
    // they go, so a job that starts late may find none left. Returns once
    // all have ended; an exception out of a job is thrown here. `stopAsked`
    // is asked on this thread alone, every few hundredths of a second while
    // the round runs (in its own jobs at look(), and while it waits for the
    // workers), and never again once it has answered true: then stopping()
    // turns true for the jobs, which end their trials early, and the call
    // returns false once they have.
    bool RunOnAll(const LikelihoodTree& source, const Job& job, const std::function<bool()>& stopAsked);
    bool stopping() const { return stopping_.load(std::memory_order_relaxed); }
    // Called by the jobs between their trials: on the thread that runs the
    // round, asks `stopAsked` once the last look is old enough.
    void look();

private:
    void Run(LikelihoodTree& tree, const Job& job);
    void Ask();
    // Waits for every member's job to end, asking `stopAsked` meanwhile.
    void AwaitOthers();

    std::vector<std::unique_ptr<LikelihoodTree>> trees_;
    std::mutex mutex_;
    std::condition_variable ended_;
    // Of the current round.
    const LikelihoodTree* source_ = nullptr;
    const std::function<bool()>* stopAsked_ = nullptr;
    std::thread::id caller_;
    std::chrono::steady_clock::time_point lastLook_;
    bool stopSeen_ = false;
    std::int32_t jobsEnded_ = 0;
    std::atomic<bool> stopping_{false};
    std::exception_ptr failure_;
};

}  // namespace korvi::phylo
