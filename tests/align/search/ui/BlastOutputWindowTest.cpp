// A local BLAST search from the menu whose hit table blastn left cut short or
// garbled shows the error box naming BLAST+ and the file; the display keeps
// its text and the window stays for another try.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>

#include "align/search/LocalBlast.h"
#include "app/frmStart.h"
#include "foundation/HostRequests.h"
#include "support/Installed.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::align {
namespace {

// Drives a local BLAST search through the main window while a spoiled blastn stands first on the
// path and damages the file it writes. The database is made beforehand, then the modal window is
// filled in by a handler, and the outcome is read from the display and the scripted host's
// messages.
TEST(BlastOutputWindow, AHitTableCutInItsLastRowIsAnErrorAndNothingIsShown) {
    ASSERT_TRUE(test::Installed("blastn", "ncbi-blast+"));
    // Qt needs an application object before the first widget, so this comes before window.
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use{ui};
    app::frmStart window;
    test::TempFolder dir;
    ASSERT_EQ(CreateBlastDB(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas", true, "woodmouse", dir.path())
                  .substr(0, 14),
              "BLAST database");
    test::WriteWholeFile(dir / "query.fas",
                         ">q1\nTAGGAGTCTGCCTAATAATCCAAATCCTCACAGGCTTATTCCTAGCAATAGACTACACATCAGACACAATAACAG\n");
    const test::SpoiledProgram blastn("blastn", "/usr/bin/blastn",
                                      test::SpoilFileAfterOption(test::Spoil::CutInLastLine, "-out"));
    // The path change lasts as long as this object, so it must outlive the runCommand call.
    const test::FirstOnPath first(blastn.folder());
    const std::string before = window.RichTextBox1()->toPlainText().toStdString();

    // File answers are used in order: the query for the first Browse click, the database for the
    // second.
    ui.answerFile(dir / "query.fas");
    ui.answerFile(dir / "woodmouse.nin");
    ui.answerMessage(MsgResult::Abort);
    bool stayed = false;
    // Registered before runCommand, which does not return until the modal window closes.
    test::WhenModal([&](QWidget& w) {
        w.findChild<QComboBox*>("cboBlastJob")->setCurrentIndex(2);
        w.findChild<QPushButton*>("cmdBrowseFasFile")->click();
        w.findChild<QPushButton*>("cmdBrowseLocalDB")->click();
        w.findChild<QPushButton*>("cmdOK")->click();
        // Read before Cancel closes the window.
        stayed = w.isVisible();
        w.findChild<QPushButton*>("cmdCancel")->click();
    });
    window.runCommand("AlignBLAST");
    EXPECT_TRUE(stayed);
    EXPECT_EQ(window.RichTextBox1()->toPlainText().toStdString(), before);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("The output of BLAST+ cannot be read or is incomplete"), std::string::npos)
        << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("hits.csv"), std::string::npos) << ui.messages[0].text;
}

}  // namespace
}  // namespace korvi::align
