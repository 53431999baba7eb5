#include "phylo/ml/TrialCrew.h"

#include <algorithm>
#include <chrono>
#include <system_error>

#include "foundation/WorkerLease.h"

namespace korvi::phylo {

namespace {

std::mutex leaseMutex;
std::int32_t coresLeased = 0;

std::atomic<std::int32_t> threadsWorking{0}, threadsPeak{0};
thread_local bool threadCounted = false;

}  // namespace

void WorkingThreads::Add(std::int32_t threads) {
    threads_ += threads;
    const std::int32_t now = threadsWorking.fetch_add(threads) + threads;
    std::int32_t peak = threadsPeak.load();
    while (now > peak && !threadsPeak.compare_exchange_weak(peak, now)) {
    }
}

WorkingThreads::~WorkingThreads() { threadsWorking -= threads_; }

std::int32_t WorkingThreads::Peak() { return threadsPeak.load(); }

void WorkingThreads::ResetPeak() { threadsPeak = threadsWorking.load(); }

ThisThreadWorks::ThisThreadWorks(bool countedByStarter) : wasCounted_(threadCounted) {
    if (!threadCounted && !countedByStarter) count_.Add(1);
    threadCounted = true;
}

ThisThreadWorks::~ThisThreadWorks() { threadCounted = wasCounted_; }

std::int32_t UsableCores() {
    return LeasedThreads();
}

CoreLease::CoreLease(std::int32_t wanted) {
    const std::lock_guard lock(leaseMutex);
    cores_ = std::clamp(UsableCores() - coresLeased, 1, std::max(1, wanted));
    coresLeased += cores_;
}

CoreLease::~CoreLease() {
    const std::lock_guard lock(leaseMutex);
    coresLeased -= cores_;
}

TrialCrew::TrialCrew(const LikelihoodTree& like, std::int32_t members) {
    trees_.reserve(static_cast<std::size_t>(members));
    threads_.reserve(static_cast<std::size_t>(members));
    trees_.push_back(like.NewAlike());
    for (std::int32_t m = 1; m < members; ++m) {
        trees_.push_back(like.NewAlike());
        try {
            threads_.emplace_back(&TrialCrew::Serve, this, std::ref(*trees_.back()));
        } catch (const std::system_error&) {
            trees_.pop_back();
            break;
        }
        working_.Add(1);
    }
}

TrialCrew::~TrialCrew() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
    }
    wake_.notify_all();
    for (std::thread& t : threads_) t.join();
}

void TrialCrew::Serve(LikelihoodTree& tree) {
    std::uint64_t served = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return quit_ || round_ != served; });
            if (quit_) return;
            served = round_;
            // The work was all taken before this member came.
            if (!open_) continue;
            ++busy_;
        }
        Run(tree, *job_);
        const std::lock_guard lock(mutex_);
        if (--busy_ == 0) done_.notify_one();
    }
}

void TrialCrew::Run(LikelihoodTree& tree, const Job& job) {
    try {
        tree.Borrow(*source_);
        job(tree);
    } catch (...) {
        const std::lock_guard lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        // The others' trials are of no use now.
        stopping_ = true;
    }
}

bool TrialCrew::RunOnAll(const LikelihoodTree& source, const Job& job, const std::function<bool()>& stopAsked,
                         const Job& own) {
    {
        const std::lock_guard lock(mutex_);
        job_ = &job;
        source_ = &source;
        open_ = true;
        failure_ = nullptr;
        stopping_ = false;
        ++round_;
    }
    wake_.notify_all();
    Run(ownTree(), own ? own : job);
    {
        // The members that have not come would find nothing left to do.
        const std::lock_guard lock(mutex_);
        open_ = false;
    }
    const bool finished = AwaitOthers(stopAsked);
    if (finished && failure_) std::rethrow_exception(failure_);
    return finished;
}

bool TrialCrew::AwaitOthers(const std::function<bool()>& stopAsked) {
    bool stopped = false;
    std::unique_lock lock(mutex_);
    while (!done_.wait_for(lock, std::chrono::milliseconds(25), [&] { return busy_ == 0; })) {
        if (stopped) continue;
        lock.unlock();
        stopped = stopAsked();
        lock.lock();
        if (stopped) stopping_ = true;
    }
    return !stopped;
}

}  // namespace korvi::phylo
