#pragma once
// CPU seconds (user and system) of this process, every thread counted, and
// of the child processes it has waited for: on a machine shared with other
// work, CPU time moves less with the load than wall time.

#include <fstream>
#include <sys/resource.h>

namespace korvi::bench {

inline double CpuSecondsOf(int who) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

inline double SelfCpuSeconds() { return CpuSecondsOf(RUSAGE_SELF); }
inline double ChildrenCpuSeconds() { return CpuSecondsOf(RUSAGE_CHILDREN); }

// The machine's load average over the last minute (-1 where it cannot be read):
// what CPU seconds measured beside other work should be read against.
inline double LoadAverage() {
    double load = -1.0;
    std::ifstream("/proc/loadavg") >> load;
    return load;
}

}  // namespace korvi::bench
