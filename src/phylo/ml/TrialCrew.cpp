#include "phylo/ml/TrialCrew.h"

#include "foundation/WorkerLease.h"

namespace korvi::phylo {

namespace {

// How often the thread that runs a round asks whether to stop: the same
// with any number of workers and however busy the machine.
constexpr std::chrono::milliseconds kLookEvery{20};

}  // namespace

std::int32_t UsableCores() { return LeasedThreads(); }

TrialCrew::TrialCrew(const LikelihoodTree& like, std::int32_t members) {
    for (std::int32_t m = 0; m < members; ++m) trees_.push_back(like.NewAlike());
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
    const std::lock_guard lock(mutex_);
    if (++jobsEnded_ == size()) ended_.notify_all();
}

bool TrialCrew::RunOnAll(const LikelihoodTree& source, const Job& job, const std::function<bool()>& stopAsked) {
    source_ = &source;
    stopAsked_ = &stopAsked;
    caller_ = std::this_thread::get_id();
    lastLook_ = std::chrono::steady_clock::now();
    stopSeen_ = false;
    jobsEnded_ = 0;
    failure_ = nullptr;
    stopping_ = false;
    const auto size = static_cast<std::size_t>(trees_.size());
    LeasedWorkers workers(size, [&](std::size_t member, bool) { Run(*trees_[member], job); }, true, size);
    workers.help();
    AwaitOthers();
    if (stopSeen_) return false;
    if (failure_) std::rethrow_exception(failure_);
    return true;
}

void TrialCrew::Ask() {
    lastLook_ = std::chrono::steady_clock::now();
    if (!(*stopAsked_)()) return;
    stopSeen_ = true;
    stopping_ = true;
}

void TrialCrew::look() {
    if (std::this_thread::get_id() != caller_ || stopSeen_) return;
    if (std::chrono::steady_clock::now() - lastLook_ >= kLookEvery) Ask();
}

void TrialCrew::AwaitOthers() {
    std::unique_lock lock(mutex_);
    while (!ended_.wait_for(lock, kLookEvery, [&] { return jobsEnded_ == size(); })) {
        if (stopSeen_) continue;
        lock.unlock();
        Ask();
        lock.lock();
    }
}

}  // namespace korvi::phylo
