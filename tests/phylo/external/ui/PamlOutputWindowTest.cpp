// The PAML window shows no baseml output that cannot be read: the run ends
// in the error box naming baseml and its output file, and nothing comes back;
// Run can be pressed again.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>

#include "foundation/HostRequests.h"
#include "phylo/external/ui/PamlWindow.h"
#include "phylo/external/ui/frmBASEML.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/Installed.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/ui/WindowDriving.h"

namespace korvi::phylo::external {
namespace {

TEST(PamlOutputWindow, BasemlOutputReplacedByGarbageEndsInTheErrorBoxAndNothingComesBack) {
    ASSERT_TRUE(test::Installed("/usr/lib/paml/bin/baseml", "paml"));
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const test::SpoiledProgram baseml(
        "baseml", "/usr/lib/paml/bin/baseml",
        "out=$(sed -n 's/^ *outfile *= *//p' \"$1\" | tr -d '\\r')\n" +
            test::SpoilCommand(test::Spoil::ReplacedByGarbage, "\"$out\""));
    const seqio::SeqRecords all = seqio::ReadFASTAFile(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas");
    const std::vector<std::string> seqs(all.sSeq.begin(), all.sSeq.begin() + 6),
        names(all.sSeqName.begin(), all.sSeqName.begin() + 6);
    ui.answerMessage(MsgResult::Abort);
    std::string returned;
    test::WhenShown<PamlWindow>([&](PamlWindow& window) {
        // HKY85: baseml's default F84 stops on these sequences with a negative kappa.
        test::Control<QComboBox>(window, "cboModel")->setCurrentIndex(4);
        test::Click(window, "cmdDone");
        EXPECT_TRUE(test::Control<QPushButton>(window, "cmdDone")->isEnabled());
        window.reject();
    });
    EXPECT_FALSE(frmBASEML::InitializeBASEML(seqs, names, 6, all.lSeqLen, baseml.folder() + "/", returned));
    EXPECT_EQ(returned, "");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("The output of baseml cannot be read or is incomplete"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("baseml.out"), std::string::npos) << ui.messages[0].text;
}

}  // namespace
}  // namespace korvi::phylo::external
