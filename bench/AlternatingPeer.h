#pragma once
// Times this program's work and a peer program's command on the same input
// in turn, so that both see the same load on the machine, and prints the
// minimum and median seconds of each and the ratio of the medians. A peer
// that fails ends the benchmark (MissingPeer.h).

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "MissingPeer.h"

namespace korvi::bench {

inline double MedianOf(std::vector<double> t) {
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

// Returns the ratio of the medians (ours over the peer's).
inline double TimeBesidePeer(const std::function<void()>& ours, const std::string& peerName,
                             const std::string& peerPackage, const std::string& peerCommand, int rounds) {
    std::vector<double> mine, theirs;
    const auto seconds = [](const std::function<void()>& run) {
        const auto start = std::chrono::steady_clock::now();
        run();
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    for (int round = 0; round < rounds; ++round) {
        mine.push_back(seconds(ours));
        theirs.push_back(seconds([&] {
            if (std::system(peerCommand.c_str()) != 0) PeerDidNotRun(peerName, peerPackage);
        }));
    }
    const double ratio = MedianOf(mine) / MedianOf(theirs);
    std::printf("%-12s min %.3f s  median %.3f s\n", "KORVI", *std::min_element(mine.begin(), mine.end()),
                MedianOf(mine));
    std::printf("%-12s min %.3f s  median %.3f s\n", peerName.c_str(), *std::min_element(theirs.begin(), theirs.end()),
                MedianOf(theirs));
    std::printf("ratio of medians %.3f\n", ratio);
    return ratio;
}

}  // namespace korvi::bench
