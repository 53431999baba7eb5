// A simulation larger than the machine holds is refused in its window before
// evolver starts, naming its size and the limit; the window stays open.

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "analysis/simulation/ui/frmEvolver.h"
#include "foundation/HostRequests.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::simulation {
namespace {

using test::Control;

// Each number fits a 32-bit integer by itself, so it is their product that has to be caught:
// 1000000000 sets × 4 sequences × 2000000000 sites is 8 × 10^18 characters, and the 8.8 EB in the
// message lies above one byte for each site.
TEST(SimulationSizeWindow, BillionsOfLongSetsAreRefusedBeforeEvolverStarts) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    test::WriteWholeFile(folder / "four.nhm", "(A:0.1,B:0.2,(C:0.3,D:0.4):0.05);\n");
    // Queued in the order of use: the tree file for the click on `optTree0`, then OK for the
    // refusal that Done raises.
    ui.answerFile(folder / "four.nhm");
    ui.answerMessage(MsgResult::OK);
    bool stayed = false;
    test::WhenShown<frmEvolver>([&](frmEvolver& w) {
        test::Click(w, "optTree0");
        Control<QLineEdit>(w, "txtNumSet")->setText("1000000000");
        Control<QLineEdit>(w, "txtSeqLen")->setText("2000000000");
        Control<QPushButton>(w, "cmdDone")->click();
        // Read inside the driver, between Done and Cancel, because once the call has returned the
        // window is closed and can no longer show whether the refusal had left it open.
        stayed = w.isVisible();
        Control<QPushButton>(w, "cmdCancel")->click();
    });
    std::int32_t type = 1, n = 0, len = 0, sets = 0;
    std::vector<std::string> seqs, names;
    std::string out = "kept";
    EXPECT_FALSE(frmEvolver::GetSimuSeq(type, n, len, seqs, names, sets, out));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(out, "kept");
    ASSERT_EQ(ui.messages.size(), 1u);
    const std::string& said = ui.messages[0].text;
    EXPECT_NE(said.find("1000000000 data sets of 4 sequences of 2000000000 sites would write about 8.8 EB"),
              std::string::npos)
        << said;
    EXPECT_NE(said.find("free in the temporary folder"), std::string::npos) << said;
}

}  // namespace
}  // namespace korvi::analysis::simulation
