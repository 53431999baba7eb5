#pragma once
// Windows keep choices and data for their next showing for as long as the
// program runs. In a test program that would hand one test's choices to the
// next, so that a test passes or fails by the order the tests run in: after
// every test of a window-test program (see QtApp.cpp), the kept states go
// back to what a freshly started program has.

namespace korvi::test {

void ForgetKeptWindowStates();

}  // namespace korvi::test
