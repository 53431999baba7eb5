/*
 * Adds up the processor time of a process and its descendants from /proc, and waits for a child
 * while judging by those sums whether it is stuck. On each look WaitForChild asks waitpid first,
 * then ProcessTreeCpu, which takes a snapshot of the readable processes, walks it down from the
 * root and has AThreadRunnable look at the root's threads. From look to look it carries the
 * previous total, the count of idle looks and the pause.
 */
#include "support/ProcessTree.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/MachinePace.h"

namespace korvi::test {

namespace {

struct ProcessTimes {
    long parent = 0;
    bool runnable = false;  // running, or ready to run when given a processor
    double own = 0;         // its user and system time, all its threads
    double waited = 0;      // that of the children it has waited for
};

// The fields of a /proc stat line after the name in brackets, which may hold
// spaces: the state first.
std::optional<std::string> FieldsAfterName(const std::filesystem::path& stat) {
    std::ifstream in(stat);
    std::string line;
    if (!std::getline(in, line)) return std::nullopt;
    // The last bracket is sought, since the name may itself hold one: "7 (a) b) S 1" yields "S 1".
    const std::size_t close = line.rfind(')');
    if (close == std::string::npos || close + 2 > line.size()) return std::nullopt;
    return line.substr(close + 2);
}

std::optional<ProcessTimes> ReadProcessTimes(const std::filesystem::path& stat) {
    const std::optional<std::string> line = FieldsAfterName(stat);
    if (!line) return std::nullopt;
    std::istringstream fields(*line);
    std::string state;
    ProcessTimes times;
    fields >> state >> times.parent;
    times.runnable = state == "R";
    std::string skip;
    // The parent was field 4. Fields 5 to 13 are passed over, so the four read next are 14 to 17:
    // user and system time, then the same two for children waited for, in clock ticks.
    for (int field = 5; field < 14; ++field) fields >> skip;
    long ticks[4] = {};
    for (long& t : ticks) fields >> t;
    if (!fields) return std::nullopt;
    const double tick = static_cast<double>(sysconf(_SC_CLK_TCK));
    times.own = static_cast<double>(ticks[0] + ticks[1]) / tick;
    times.waited = static_cast<double>(ticks[2] + ticks[3]) / tick;
    return times;
}

// Whether a thread of the process runs or waits for a processor: the
// process's own state is only that of its first thread.
bool AThreadRunnable(pid_t process) {
    std::error_code error;
    const std::filesystem::path tasks = "/proc/" + std::to_string(process) + "/task";
    for (const auto& entry : std::filesystem::directory_iterator(tasks, error))
        if (RunsOrWaitsToRun(entry.path() / "stat").value_or(false)) return true;
    return false;
}

}  // namespace

std::optional<bool> RunsOrWaitsToRun(const std::filesystem::path& stat) {
    const std::optional<std::string> fields = FieldsAfterName(stat);
    if (!fields) return std::nullopt;
    return fields->starts_with("R");
}

ProcessorTime ProcessTreeCpu(pid_t root) {
    std::map<long, ProcessTimes> all;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (const auto times = ReadProcessTimes(entry.path() / "stat")) all[std::stol(name)] = *times;
    }
    std::vector<long> family{root};
    ProcessorTime time;
    // The list grows while it is walked, children being added behind their parent, so it is read
    // by index: push_back may move the elements.
    for (std::size_t i = 0; i < family.size(); ++i) {
        if (const auto member = all.find(family[i]); member != all.end()) {
            (family[i] == root ? time.own : time.outside) += member->second.own;
            // What a reaped child used is found here, in its parent's figures, so the total keeps
            // it after the child has left /proc.
            time.outside += member->second.waited;
            if (family[i] != root && member->second.runnable) time.outsideRunnable = true;
        }
        for (const auto& [pid, times] : all)
            if (times.parent == family[i]) family.push_back(pid);
    }
    time.ownRunnable = AThreadRunnable(root);
    return time;
}

int WaitForChild(pid_t child, const ChildPatience& patience) {
    constexpr auto kLongestLook = std::chrono::milliseconds(100);
    const double busyLimit = patience.busySeconds * MachinePace();
    auto look = std::chrono::milliseconds(1);
    // Below any total, so the first look counts as progress.
    double usedBefore = -1;
    for (int idleLooks = 0;;) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child) return status;
        if (ended < 0) {
            ADD_FAILURE() << "no child " << child << " to wait for";
            return status;
        }
        const ProcessorTime time = ProcessTreeCpu(child);
        const double used = time.own + time.outside;
        // Any one sign of work resets the count. Growth of the total catches work begun and
        // finished between two looks, which the states at the moment of looking would miss.
        idleLooks = time.ownRunnable || time.outsideRunnable || used > usedBefore ? 0 : idleLooks + 1;
        usedBefore = used;
        if (idleLooks >= patience.idleLooks || used > busyLimit) {
            ADD_FAILURE() << "the child was killed: "
                          << (used > busyLimit ? "it used " + std::to_string(used) + " s of processor time"
                                               : "it did nothing for " + std::to_string(patience.idleLooks) + " looks");
            kill(child, SIGKILL);
            // Reaps the killed child, which would otherwise stay a zombie, and fills in the status
            // to return.
            waitpid(child, &status, 0);
            return status;
        }
        std::this_thread::sleep_for(look);
        // The pauses run 1, 2, 4 up to 64 ms, then 100, so a short child is noticed quickly and a
        // long one costs fewer scans of /proc.
        look = std::min(look * 2, kLongestLook);
    }
}

}  // namespace korvi::test
