// Stop while a tree is built from a distance matrix: every method leaves at
// its next step, the window hands back Cancel, and the caller's report and
// tree are left alone.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "tree/build/ui/DistOptTestSupport.h"
#include "foundation/HostRequests.h"

namespace korvi::tree {
namespace {

using testing::Find;
using testing::FiveTaxa;
using testing::WhenDistOptShows;

TEST(DistCancel, EveryMethodStopsAndHandsBackCancel) {
    test::EnsureQApplication();
    for (const char* method : {"optMethodNJ", "optMethodFastME", "optMethodFitch", "optMethodUPGMA"}) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.requestCancelAfter(0);
        WhenDistOptShows([&](frmDistOpt& window) {
            Find<QRadioButton>(window, method)->click();
            Find<QPushButton>(window, "cmdDone")->click();
        });
        Done0Cancel1Error2 outcome = Done0Cancel1Error2::Done;
        std::string sOut = "caller's report", sError = "caller's error", sTree = "caller's tree";
        EXPECT_FALSE(frmDistOpt::RunDistMat({FiveTaxa()}, outcome, false, sOut, sError, sTree)) << method;
        EXPECT_EQ(outcome, Done0Cancel1Error2::Cancel) << method;
        EXPECT_EQ(sOut, "caller's report") << method;
        EXPECT_EQ(sError, "caller's error") << method;
        EXPECT_TRUE(ui.trees.empty()) << method;
        EXPECT_TRUE(ui.messages.empty()) << method;
    }
}

}  // namespace
}  // namespace korvi::tree
