#pragma once
// The memory of this process as the kernel counts it.

#include <fstream>
#include <string>

namespace korvi::bench {

// A /proc/self/status figure in bytes (VmRSS now, VmHWM the peak).
inline double StatusBytes(const std::string& key) {
    std::ifstream status("/proc/self/status");
    std::string word;
    while (status >> word)
        if (word == key + ":") {
            double kilobytes = 0;
            status >> kilobytes;
            return kilobytes * 1024;
        }
    return 0;
}

}  // namespace korvi::bench
