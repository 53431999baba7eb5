// User trees evaluated on the user's distances through the distance window:
// a tree that fits the distances exactly leaves Bartlett's test of the
// trees' variances undefined, and three sequences leave FastME's fit of a
// tree no residual degree of freedom. The user's data cause both: a
// refusal saying so, not the error box.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>

#include <fstream>

#include "foundation/ErrHandler.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/ui/DistOptTestSupport.h"

namespace korvi::tree {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace dist_refusal_kinds_test {

TEST(DistUserTreeFit, AnExactFitIsRefusedNamingTheTreeForBartlettsTest) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    // Distances of ((A,B),C,(D,E)) with every branch 1: the first tree fits exactly.
    const std::vector<std::string> names = testing::FiveNames();
    const numeric::DistMatrix exact(names, {2, 3, 3, 4, 4, 3, 4, 4, 3, 2});
    testing::SetInput(DistInputKind::Matrix, names);
    const std::string trees = folder / "user.nhm";
    std::ofstream(trees) << testing::ThreeUserTrees();
    ui.answerFile(trees);
    ui.answerMessage(MsgResult::OK);
    testing::WhenDistOptShows([](frmDistOpt& window) {
        testing::Find<QRadioButton>(window, "optMethodFitch")->click();
        testing::Find<QCheckBox>(window, "ChkFitchUserTree")->click();
        testing::Find<QPushButton>(window, "cmdDone")->click();
    });
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Done;
    std::string sOut, sError, sTree;
    GuardCommand([&] { frmDistOpt::RunDistMat({exact}, outcome, false, sOut, sError, sTree); });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].text.rfind("Tree 1 has a variance of 0 with 7 degrees of freedom: Bartlett's test of "
                                        "equal variances needs a variance above 0",
                                        0),
              0u)
        << ui.messages[0].text;
}

TEST(DistUserTreeFit, ThreeSequencesAreRefusedForFastMEWithoutSwapping) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    const std::string trees = folder / "user.nhm";
    std::ofstream(trees) << "(A,B,C);\n(A,C,B);\n";
    ui.answerFile(trees);
    ui.answerMessage(MsgResult::OK);
    testing::WhenDistOptShows([](frmDistOpt& window) {
        testing::Find<QComboBox>(window, "cboInitialTree")->setCurrentIndex(0);  // user trees
        testing::Find<QCheckBox>(window, "chkBranchSwap")->click();               // no swapping
        testing::Find<QPushButton>(window, "cmdDone")->click();
    });
    Done0Cancel1Error2 outcome = Done0Cancel1Error2::Done;
    std::string sOut, sError, sTree;
    GuardCommand([&] {
        frmDistOpt::RunDistAligned(0, outcome, false, {"AAGGCCUUAAGGCCUUAAGG", "AAGGCCUAAAGGCAUUACGG",
                                                       "UAGGCAUAAAGCCAUUUCGC"},
                                   {"A", "B", "C"}, 3, 20, sOut, sError, sTree);
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK) << ui.messages[0].text;
    EXPECT_EQ(ui.messages[0].text.rfind("3 OTUs leave FastME's fit of a user tree no residual degree of freedom", 0),
              0u)
        << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("at least four sequences"), std::string::npos) << ui.messages[0].text;
}

}  // namespace dist_refusal_kinds_test
}  // namespace korvi::tree
