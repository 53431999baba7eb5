#pragma once
// A test that computes for long without ending (a loop that never ends) fails
// naming itself, judged by the processor time the test program used since
// the test started, at this machine's pace: a slow or loaded machine makes a
// test take longer but uses no more of a processor's time for it. The
// programs the test starts are not counted: their work is theirs to bound.

namespace korvi::test {

// The processor time, of every thread of the test program, that one test may
// use on the machine the bound was set on: the longest plain tests compute a
// few minutes on a few threads; a loop stops the program after this instead
// of after the test runner's last resort of a day.
inline constexpr double kBusyTestSeconds = 900;

// From now on, for every test of the program: a test that uses more than
// kBusyTestSeconds of processor time (times this machine's pace and this
// build's slowness) ends the program, saying which test and what it used.
// KORVI_TEST_BUSY_SECONDS, when set, takes the place of kBusyTestSeconds.
void LimitEachTestsProcessorTime();

}  // namespace korvi::test
