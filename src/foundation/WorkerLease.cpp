#include "foundation/WorkerLease.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include "foundation/RaiseError.h"

namespace korvi {

namespace {

constexpr std::int32_t kNoLimit = std::numeric_limits<std::int32_t>::max();

std::atomic<std::int32_t> leaseForTest{0};

// The last unusable value said on standard error: a user who sets one is
// told once, not at every run of a loop.
std::mutex unusedMutex;
std::optional<std::string> unusedSaid;

void SayUnused(const std::string& value) {
    const std::lock_guard lock(unusedMutex);
    if (unusedSaid == value) return;
    unusedSaid = value;
    const std::string line = "korvi: KORVI_THREADS=\"" + value +
                             "\" is not a whole number above 0, so it is not used: the program takes every core it "
                             "may run on.\n";
    std::fputs(line.c_str(), stderr);
}

std::int32_t AskedThreads() {
    const char* asked = std::getenv("KORVI_THREADS");
    if (!asked) return kNoLimit;
    if (const std::optional<std::int32_t> threads = ThreadsWritten(asked)) return *threads;
    SayUnused(asked);
    return kNoLimit;
}

// The cores of the process's main thread, whichever thread asks: taskset
// gives every thread the same, and a worker kept from an earlier run keeps
// the mask it was started with.
std::int32_t AffinityCores() {
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(getpid(), sizeof allowed, &allowed) != 0) return kNoLimit;
    return std::max(1, CPU_COUNT(&allowed));
}

std::string FileText(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::int32_t Least(std::int32_t quota, std::int32_t found) {
    if (found == 0) return quota;
    return quota == 0 ? found : std::min(quota, found);
}

// The groups from `relative` up to the hierarchy's root, each asked for its
// quota; the least is kept.
std::int32_t LeastQuotaUpwards(const std::filesystem::path& mount, std::filesystem::path relative,
                               const std::function<std::int32_t(const std::filesystem::path&)>& quotaOf) {
    std::int32_t least = 0;
    for (;;) {
        least = Least(least, quotaOf(mount / relative));
        if (relative.empty()) return least;
        relative = relative.parent_path();
    }
}

std::int32_t VersionTwoQuota(const std::filesystem::path& group) {
    std::error_code ignored;
    return std::filesystem::exists(group / "cpu.max", ignored) ? QuotaCores(FileText(group / "cpu.max")) : 0;
}

std::int32_t VersionOneQuota(const std::filesystem::path& group) {
    std::int64_t quota = 0, period = 0;
    std::istringstream(FileText(group / "cpu.cfs_quota_us")) >> quota;
    std::istringstream(FileText(group / "cpu.cfs_period_us")) >> period;
    return QuotaCores(quota, period);
}

bool HasCpuController(std::string_view controllers) {
    for (std::size_t start = 0; start <= controllers.size();) {
        const std::size_t end = std::min(controllers.find(',', start), controllers.size());
        if (controllers.substr(start, end - start) == "cpu") return true;
        start = end + 1;
    }
    return false;
}

std::int32_t ThisProcessQuota() {
    static const std::int32_t quota = GroupQuotaCores("/sys/fs/cgroup", FileText("/proc/self/cgroup"));
    return quota;
}

// Threads at work on parts (the callers that take parts included), over
// every run in the process.
std::mutex leaseMutex;
std::int32_t threadsTaken = 0;
std::int32_t threadsPeak = 0;
thread_local bool threadAtWork = false;

void Take(std::int32_t threads) {
    const std::lock_guard lock(leaseMutex);
    threadsTaken += threads;
    threadsPeak = std::max(threadsPeak, threadsTaken);
}

void Give(std::int32_t threads) {
    const std::lock_guard lock(leaseMutex);
    threadsTaken -= threads;
}

// The workers a run may start beside the calling thread, taken at once;
// `lease` is the lease they were taken from.
std::size_t TakeWorkers(std::size_t wanted, bool callerWorks, bool callerTaken, std::int32_t& lease) {
    const std::lock_guard lock(leaseMutex);
    lease = LeasedThreads();
    const std::int32_t free = lease - threadsTaken - (callerTaken ? 1 : 0);
    const std::size_t least = callerWorks || wanted == 0 ? 0 : 1;
    const std::size_t workers = std::clamp(static_cast<std::size_t>(std::max(free, 0)), least, std::max(least, wanted));
    threadsTaken += static_cast<std::int32_t>(workers) + (callerTaken ? 1 : 0);
    threadsPeak = std::max(threadsPeak, threadsTaken);
    return workers;
}

}  // namespace

std::int32_t QuotaCores(std::int64_t quota, std::int64_t period) {
    if (quota <= 0 || period <= 0) return 0;
    return static_cast<std::int32_t>(std::min<std::int64_t>((quota + period - 1) / period, kNoLimit));
}

std::int32_t QuotaCores(std::string_view cpuMax) {
    std::istringstream fields{std::string(cpuMax)};
    std::string quota;
    std::int64_t period = 0;
    if (!(fields >> quota >> period) || quota == "max") return 0;
    std::int64_t microseconds = 0;
    const auto [end, error] = std::from_chars(quota.data(), quota.data() + quota.size(), microseconds);
    return error == std::errc{} && end == quota.data() + quota.size() ? QuotaCores(microseconds, period) : 0;
}

std::int32_t GroupQuotaCores(const std::filesystem::path& root, std::string_view membership) {
    std::int32_t least = 0;
    std::istringstream lines{std::string(membership)};
    for (std::string line; std::getline(lines, line);) {
        const std::size_t first = line.find(':'), second = line.find(':', first + 1);
        if (first == std::string::npos || second == std::string::npos) continue;
        const std::string controllers = line.substr(first + 1, second - first - 1);
        if (line.find("..") != std::string::npos) continue;
        const std::filesystem::path relative = std::filesystem::path(line.substr(second + 1)).relative_path();
        if (line.compare(0, first, "0") == 0 && controllers.empty())
            least = Least(least, LeastQuotaUpwards(root, relative, VersionTwoQuota));
        else if (HasCpuController(controllers))
            for (const std::filesystem::path& mount : {root / controllers, root / "cpu"})
                least = Least(least, LeastQuotaUpwards(mount, relative, VersionOneQuota));
    }
    return least;
}

std::optional<std::int32_t> ThreadsWritten(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return std::nullopt;
    text = text.substr(first, text.find_last_not_of(kBlanks) + 1 - first);
    if (text.starts_with('+')) text.remove_prefix(1);
    std::int32_t threads = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), threads);
    if (error != std::errc{} || end != text.data() + text.size() || threads <= 0) return std::nullopt;
    return threads;
}

void SetLeaseForTest(std::optional<std::int32_t> threads) { leaseForTest = threads.value_or(0); }

std::int32_t LeasedThreads() {
    if (const std::int32_t forTest = leaseForTest.load(); forTest > 0) return forTest;
    const std::int32_t quota = ThisProcessQuota();
    return std::max(1, std::min({AskedThreads(), AffinityCores(), quota == 0 ? kNoLimit : quota}));
}

struct LeasedWorkers::Queue {
    Queue(std::size_t parts, PartWork partWork, bool callerWorks)
        : count(parts), work(std::move(partWork)), callerTaken(callerWorks && !threadAtWork) {}

    // Takes parts until none is left or a part has failed.
    void serve(bool onCaller) {
        while (!stop.load(std::memory_order_relaxed)) {
            const std::size_t part = next.fetch_add(1);
            if (part >= count) return;
            try {
                work(part, onCaller);
            } catch (...) {
                const std::lock_guard lock(mutex);
                if (!failure) failure = std::current_exception();
                stop = true;
            }
        }
    }
    // A worker has served the queue; the last one wakes the run's caller.
    void served() {
        Give(1);
        const std::lock_guard lock(mutex);
        if (--working == 0) ended.notify_all();
    }

    std::size_t count;
    PartWork work;
    // The calling thread's share, held until the workers have ended.
    bool callerTaken;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::condition_variable ended;
    std::size_t working = 0;
    std::exception_ptr failure;
};

// Threads kept between runs, since a fit hands the lease thousands of short
// loops, far too many to start threads for each. No more are kept idle than
// the lease allows. The pool is never destroyed, so that a thread idle at
// exit never waits on a destroyed condition; a child process made by fork
// starts with an empty pool.
class LeasedWorkers::Pool {
public:
    static Pool& instance() {
        static Pool* const pool = new Pool;
        return *pool;
    }

    // Hands the queue to an idle thread, or to a new one; std::system_error
    // when the system will not start it. The lease is read by the run's
    // caller, never by a worker: the environment it reads is not safe to
    // read beside a thread that changes it.
    void assign(Queue& queue, std::int32_t lease) {
        {
            const std::lock_guard lock(mutex_);
            keepIdle_ = static_cast<std::size_t>(lease);
            if (idle_ > pending_.size()) {
                pending_.push_back(&queue);
                wake_->notify_one();
                return;
            }
        }
        std::thread([this, first = &queue] { work(first); }).detach();
    }

private:
    Pool() {
        pthread_atfork(
            [] {
                Pool::instance().mutex_.lock();
                leaseMutex.lock();
            },
            [] {
                leaseMutex.unlock();
                Pool::instance().mutex_.unlock();
            },
            [] {
                leaseMutex.unlock();
                Pool& pool = Pool::instance();
                pool.idle_ = 0;
                pool.pending_.clear();
                // The parent's idle threads still count as its waiters:
                // the child waits on a condition of its own (the old one
                // cannot be destroyed while it counts them).
                static_cast<void>(pool.wake_.release());
                pool.wake_ = std::make_unique<std::condition_variable>();
                pool.mutex_.unlock();
            });
    }

    void work(Queue* queue) {
        for (;;) {
            threadAtWork = true;
            queue->serve(false);
            threadAtWork = false;
            queue->served();
            std::unique_lock lock(mutex_);
            if (idle_ >= keepIdle_) return;
            ++idle_;
            wake_->wait(lock, [this] { return !pending_.empty(); });
            --idle_;
            queue = pending_.front();
            pending_.pop_front();
        }
    }

    std::mutex mutex_;
    std::unique_ptr<std::condition_variable> wake_ = std::make_unique<std::condition_variable>();
    std::deque<Queue*> pending_;
    std::size_t idle_ = 0;
    // The most threads kept idle: the lease of the latest run.
    std::size_t keepIdle_ = 0;
};

LeasedWorkers::LeasedWorkers(std::size_t count, PartWork work, bool callerWorks, std::size_t most)
    : queue_(std::make_unique<Queue>(count, std::move(work), callerWorks)) {
    const std::size_t wanted = std::min(most, count) - (callerWorks && std::min(most, count) > 0 ? 1 : 0);
    std::int32_t lease = 1;
    const std::size_t workers = TakeWorkers(wanted, callerWorks, queue_->callerTaken, lease);
    for (; workers_ < workers; ++workers_) {
        {
            const std::lock_guard lock(queue_->mutex);
            ++queue_->working;
        }
        try {
            Pool::instance().assign(*queue_, lease);
        } catch (const std::system_error& error) {
            {
                const std::lock_guard lock(queue_->mutex);
                --queue_->working;
            }
            Give(static_cast<std::int32_t>(workers - workers_));
            queue_->stop = true;
            join();
            Refuse(errnum::OutOfMemory, "LeasedWorkers",
                   std::string("The system would not start another thread for this run (") + error.what() +
                       "), so the run was stopped. Close other programs or set KORVI_THREADS to fewer threads, "
                       "then run it again.");
        }
    }
}

LeasedWorkers::~LeasedWorkers() {
    queue_->stop = true;
    join();
}

void LeasedWorkers::help() {
    const bool wasAtWork = threadAtWork;
    if (!wasAtWork && !queue_->callerTaken) Take(1);
    threadAtWork = true;
    queue_->serve(true);
    threadAtWork = wasAtWork;
    if (!wasAtWork && !queue_->callerTaken) Give(1);
}

void LeasedWorkers::join() {
    {
        std::unique_lock lock(queue_->mutex);
        queue_->ended.wait(lock, [this] { return queue_->working == 0; });
    }
    if (queue_->callerTaken) {
        queue_->callerTaken = false;
        Give(1);
    }
}

void LeasedWorkers::finish() {
    if (workers_ == 0) help();
    join();
    if (queue_->failure) std::rethrow_exception(queue_->failure);
}

ThreadAtWork::ThreadAtWork() : counted_(!threadAtWork) {
    if (!counted_) return;
    Take(1);
    threadAtWork = true;
}

ThreadAtWork::~ThreadAtWork() {
    if (!counted_) return;
    threadAtWork = false;
    Give(1);
}

void RunParts(std::size_t count, const PartWork& work, std::size_t most) {
    LeasedWorkers workers(count, work, true, most);
    workers.help();
    workers.finish();
}

std::int32_t ThreadsAtWorkPeak() {
    const std::lock_guard lock(leaseMutex);
    return threadsPeak;
}

void ResetThreadsAtWorkPeak() {
    const std::lock_guard lock(leaseMutex);
    threadsPeak = threadsTaken;
}

}  // namespace korvi
