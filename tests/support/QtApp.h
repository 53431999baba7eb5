#pragma once
// Window tests need one QApplication for the whole test program; this makes
// it on first use (run the tests with QT_QPA_PLATFORM=offscreen, as ctest does)
// and deletes it when the last test has run, and sets the locale and keeps
// the windows on the screen as the program does after making its own. After every test the windows' kept
// states are forgotten (support/ui/KeptWindowStates.h).

class QApplication;

namespace korvi::test {

QApplication& EnsureQApplication();

}  // namespace korvi::test
