#pragma once
// What a user who starts a program pays: the whole process, start-up, first
// run in fresh memory, output and exit included. A benchmark runs its own
// work as this program started again with an option of its own, in turn
// with the peer's command, and sets the CPU seconds and peak memory of the
// two processes side by side.

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "AlternatingPeer.h"
#include "MissingPeer.h"

namespace korvi::bench {

struct ProcessCost {
    double cpuSeconds = 0;  // user and system, every thread and every child waited for
    double peakMB = 0;      // the largest resident size of the process or of one of its children
    std::string printed;    // its standard output
};

inline std::string SelfPath() { return std::filesystem::read_symlink("/proc/self/exe").string(); }

// Runs `argv` in `folder` and waits for it; nothing when it fails.
inline std::optional<ProcessCost> CostOfProcess(const std::vector<std::string>& argv, const std::string& folder) {
    const std::string outFile = folder + "/.printed";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    rusage usage{};
    if (spawned != 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6; };
    std::ostringstream printed;
    printed << std::ifstream(outFile).rdbuf();
    std::filesystem::remove(outFile);
    return ProcessCost{seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss / 1024.0, printed.str()};
}

// The number after "key " at the start of a line of `printed`; -1 when none.
inline double PrintedNumber(const std::string& printed, const std::string& key) {
    std::istringstream lines(printed);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(key + " ", 0) == 0) return std::stod(line.substr(key.size() + 1));
    return -1;
}

struct SideBySide {
    std::vector<ProcessCost> ours, peer;
    double ratio() const { return MedianOf(cpu(ours)) / MedianOf(cpu(peer)); }
    static std::vector<double> cpu(const std::vector<ProcessCost>& runs) {
        std::vector<double> v;
        for (const auto& r : runs) v.push_back(r.cpuSeconds);
        return v;
    }
    static double peak(const std::vector<ProcessCost>& runs) {
        double most = 0;
        for (const auto& r : runs) most = std::max(most, r.peakMB);
        return most;
    }
    // Prints the CPU seconds and peak memory of each side and the ratio of the
    // medians, against `target` when there is one (above 0); `firstRunKey`
    // names what our process prints as the CPU of its first run alone.
    void print(const std::string& what, const std::string& peerName, const std::string& firstRunKey,
               double target) const {
        const auto least = [](std::vector<double> v) { return *std::min_element(v.begin(), v.end()); };
        std::vector<double> first;
        for (const auto& r : ours) first.push_back(PrintedNumber(r.printed, firstRunKey));
        std::printf("%s, whole processes in turn, %zu rounds\n", what.c_str(), ours.size());
        std::printf("  %-22s CPU least %7.3f s  median %7.3f s  peak %7.1f MB  (first run alone: median %.3f s)\n",
                    "korvi", least(cpu(ours)), MedianOf(cpu(ours)), peak(ours), MedianOf(first));
        std::printf("  %-22s CPU least %7.3f s  median %7.3f s  peak %7.1f MB\n", peerName.c_str(), least(cpu(peer)),
                    MedianOf(cpu(peer)), peak(peer));
        std::printf("  ratio of the medians %.3f", ratio());
        if (target > 0) std::printf(" (target at most %.2f)", target);
        std::printf("\n\n");
    }
};

// Our command and the peer's in turn, the side going first changing every
// round. A peer that fails ends the benchmark naming its Debian package; a
// run of ours that fails ends it too.
inline SideBySide WholeProcessesInTurn(const std::vector<std::string>& ours, const std::vector<std::string>& peer,
                                       const std::string& folder, const std::string& peerName,
                                       const std::string& peerPackage, int rounds) {
    SideBySide result;
    for (int round = 0; round < rounds; ++round)
        for (int side = 0; side < 2; ++side) {
            if ((side + round) % 2 == 0) {
                const auto cost = CostOfProcess(ours, folder);
                if (!cost) {
                    std::fprintf(stderr, "korvi's own run failed\n");
                    std::exit(EXIT_FAILURE);
                }
                result.ours.push_back(*cost);
            } else {
                const auto cost = CostOfProcess(peer, folder);
                if (!cost) PeerDidNotRun(peerName, peerPackage);
                result.peer.push_back(*cost);
            }
        }
    return result;
}

}  // namespace korvi::bench
