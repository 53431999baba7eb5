#include "support/QtApp.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <memory>

#include "foundation/ProgramLocale.h"
#include "foundation/ui/WinAPI.h"
#include "support/ui/KeptWindowStates.h"

namespace korvi::test {

namespace {

std::unique_ptr<QApplication>& App() {
    static std::unique_ptr<QApplication> app;
    return app;
}

// The application must go while Qt's own globals still exist. A mouse event
// (QTest's or a hand-made one) makes Qt create its primary pointing device as
// a child of the application, and that device unregisters itself from a
// global device list on deletion. The list is created with the device, after
// the application, so as a static the application would outlive it and crash
// at exit. Deleting it when the tests have run, inside main, avoids that.
class QtAppEnvironment : public ::testing::Environment {
public:
    void TearDown() override { App().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kQtAppEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtAppEnvironment);

class ForgetAfterEachTest : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override { ForgetKeptWindowStates(); }
};

[[maybe_unused]] const bool kForgetsAfterEachTest = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ForgetAfterEachTest);
    return true;
}();

}  // namespace

QApplication& EnsureQApplication() {
    static int argc = 1;
    static char name[] = "korvi-tests";
    static char* argv[] = {name, nullptr};
    if (!App()) {
        App() = std::make_unique<QApplication>(argc, argv);
        // as the program does once its application exists
        UseProgramLocale();
        KeepWindowsOnScreen();
    }
    return *App();
}

}  // namespace korvi::test
