#pragma once
// How fast this machine runs the tests' code, measured rather than guessed:
// the few bounds that must stay in processor or wall time scale by it, so that
// a slow machine, or a sanitized build, is given the time its pace needs.

namespace korvi::test {

// How many times slower than a plain build this build runs its code: a
// sanitized build, or one unoptimised and counting its lines for coverage, is
// judged hung only after the work a plain one would have done in the same time.
#if defined(KORVI_SANITIZED_BUILD) || defined(KORVI_COVERAGE_BUILD)
inline constexpr double kBuildSlowness = 5;
#else
inline constexpr double kBuildSlowness = 1;
#endif

// How many times longer than on the machine the bounds were set on this one
// takes a fixed single-thread workload, in processor time: the least of a few
// tries, so that other work on the machine hardly moves it. Measured once per
// process; never below 1, so that no bound gets tighter than it was set.
double MachinePace();

// The pace measured afresh, the least of a few tries: for a measure taken
// beside a run, so that a load that came or went since the process started
// (a core's clock lowered, a sibling thread on the same core) weighs alike
// on the run and on the pace it is judged by.
double PaceNow();

// The pace of a machine that takes `seconds` for what took the reference
// machine `referenceSeconds`: never below 1.
double PaceOf(double seconds, double referenceSeconds);

}  // namespace korvi::test
