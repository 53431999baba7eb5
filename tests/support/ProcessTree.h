#pragma once
// What a process and the programs it started have done, read from /proc, and
// a wait for a child process bounded by its work: for the tests' judges of a
// hang, which call a run stuck only when neither it nor its programs use a
// processor or wait for one, and a loop only by the processor time it used.

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace korvi::test {

// Processor time in seconds: of the process (all its threads), and of the
// programs it started (with theirs, running or ended); and whether one of its
// threads, or one of those programs, is at work now: running, or waiting for
// a processor that a loaded machine has not given it since the last look.
struct ProcessorTime {
    double own = 0;
    double outside = 0;
    bool ownRunnable = false;
    bool outsideRunnable = false;
};
ProcessorTime ProcessTreeCpu(pid_t root);

// Whether the process or thread of a /proc stat file runs or waits for a
// processor; none when the file cannot be read (it has ended).
std::optional<bool> RunsOrWaitsToRun(const std::filesystem::path& stat);

// When a wait for a child gives up on it.
struct ChildPatience {
    int idleLooks = 300;      // looks in a row (0.1 s apart at most) at which neither it nor its programs worked
    double busySeconds = 60;  // its processor time and its programs', on the machine the bound was set on
};

// The child's wait status once it ends. A child that, with the programs it
// started, neither runs nor waits for a processor over the patience's idle
// looks in a row waits for something that never comes, and one that has used
// more than its busy seconds of processor time at this machine's pace loops:
// either is killed, and the test fails saying which. A loaded machine slows
// the child down but makes it neither idle nor busier.
int WaitForChild(pid_t child, const ChildPatience& patience = {});

}  // namespace korvi::test
