// The index of translation elongation driven through the main window and
// its options window with the scripted Host.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <functional>

#include "analysis/codonusage/ui/frmITE.h"
#include "app/frmStart.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "analysis/codonusage/ui/CodonCommandFixture.h"

namespace korvi::analysis::codonusage {
namespace {

// Lays down what to do in the options window before the command opens it: look at it or fill it
// in, then press a button. The lambda copies both arguments because it runs after this function
// has returned; press is a bare pointer, so it must be a string that lives on, such as a literal.
void WhenShown(std::function<void(frmITE&)> look, const char* press) {
    test::WhenModal<frmITE>([look, press](frmITE& w) {
        look(w);
        // The look function may have closed the window itself, and then there is nothing left to
        // press.
        if (w.isVisible()) w.findChild<QPushButton*>(press)->click();
        // A choice the window refuses keeps it open, and its command would
        // wait for ever.
        if (w.isVisible()) ADD_FAILURE() << "the window stayed open after " << press;
    });
}

class ITECommand : public test::CodonCommandTest {
protected:
    void SetUp() override {
        CodonCommandTest::SetUp();
        SetBuffer(5);
    }
    // Fills the buffer anew with n genes, so a second call replaces the first set instead of
    // adding to it. Each gene is AUG and 20 leucine codons, 63 letters in all.
    void SetBuffer(int n) {
        sequence::SeqBuffer& b = sequence::tSeq();
        b = {};
        for (int i = 0; i < n; ++i) {
            std::string s = "AUG";
            // The first i % 9 codons are CUG and the rest UUA, so gene1 has no CUG and gene5 has
            // four. The mixture repeats after nine genes: gene10 is like gene1.
            for (int k = 0; k < 20; ++k) s += k < i % 9 ? "CUG" : "UUA";
            b.sSeq.push_back(s);
            b.sSeqName.push_back("gene" + std::to_string(i + 1));
        }
        b.lNumSeq = n;
        b.sSeqType = "Protein";
    }
};

TEST_F(ITECommand, ShippedFileWithDefaultsThenCancel) {
    ui.answerMessage(MsgResult::No);  // no saving
    WhenShown(
        [](frmITE& w) {
            EXPECT_EQ(w.findChild<QComboBox*>("cboMethod")->currentText(), "Break 8-fold and 6-fold families into 2");
            EXPECT_EQ(w.findChild<QComboBox*>("cboSpecies")->currentText(), "Escherichia coli");
        },
        "cmdOK");
    window->runCommand("AnaCodonUsageITE");
    EXPECT_TRUE(Shows("Reference set from: Escherichia coli"));
    // The length is the full 63 letters, so by default the first codon counts.
    EXPECT_TRUE(Shows("gene1        63"));
    EXPECT_EQ(sequence::tSeq().sSeq[0].size(), 63u);

    // No answer is queued, as a cancelled window leads to no question; the display must still hold
    // the first run's report.
    WhenShown([](frmITE&) {}, "cmdCancel");
    window->runCommand("AnaCodonUsageITE");
    EXPECT_TRUE(Shows("Reference set from: Escherichia coli"));
}

TEST_F(ITECommand, UserFileRefusalsAndTheHistogram) {
    test::TempFolder dir;
    std::string text = "#My set\n";
    // Writes one line for each of the 64 codons with two counts that run in opposite directions: 1
    // and 65 for the first codon, 64 and 2 for the last. No count is zero.
    for (std::size_t x = 0; x < 64; ++x)
        text += std::string(1, sequence::tGenCode().AAByCodon[x]) + " " + sequence::CodonTexts()[x] + " " +
                std::to_string(x + 1) + " " + std::to_string(65 - x) + "\n";
    test::WriteWholeFile(dir / "mine.ITE", text);
    // With 21 genes the command offers a histogram, which the run on five genes above did not.
    SetBuffer(21);
    for (int k = 0; k < 4; ++k) ui.answerMessage(MsgResult::OK);  // the four refusals
    ui.answerMessage(MsgResult::Yes);                            // the histogram
    ui.answerMessage(MsgResult::No);                             // no saving
    WhenShown(
        [&](frmITE& w) {
            w.findChild<QRadioButton*>("optUser")->click();
            auto* ok = w.findChild<QPushButton*>("cmdOK");
            // Each of these clicks is refused for a different reason and leaves the window open,
            // so the order here is the order of messages 0 to 3 below.
            ok->click();  // no path
            w.findChild<QLineEdit*>("txtCodUsageFile")->setText(QString::fromStdString(dir / "absent.ITE"));
            ok->click();
            w.findChild<QLineEdit*>("txtCodUsageFile")->setText(QString::fromStdString(dir / "mine.ITE"));
            w.findChild<QLineEdit*>("txtMinLen")->setText("two");
            ok->click();
            // One below the smallest length allowed; the 3 set afterwards is the boundary itself
            // and is accepted.
            w.findChild<QLineEdit*>("txtMinLen")->setText("2");
            ok->click();
            EXPECT_TRUE(w.isVisible());
            w.findChild<QLineEdit*>("txtMinLen")->setText("3");
            w.findChild<QCheckBox*>("chkExclude1stCodon")->click();
        },
        "cmdOK");
    window->runCommand("AnaCodonUsageITE");
    // Four refusals, the histogram question and the question about saving.
    ASSERT_EQ(ui.messages.size(), 6u);
    EXPECT_EQ(ui.messages[0].text, "You need to supply an .ITE file");
    EXPECT_EQ(ui.messages[1].text, "File: " + (dir / "absent.ITE") + " is not found");
    EXPECT_EQ(ui.messages[2].text,
              "The box \"Minimum seq. len.\" holds \"two\", which is not a whole number from 3 to 2147483647.");
    EXPECT_EQ(ui.messages[3].text,
              "The box \"Minimum seq. len.\" holds \"2\", which is not a whole number from 3 to 2147483647.");
    EXPECT_EQ(ui.messages[4].text, "Do you wish to have a histogram of the ITE values?");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "ITE");
    EXPECT_TRUE(Shows("Reference set from: My set"));
    EXPECT_TRUE(Shows("First codon excluded."));
    // The 63 letters less the three of the excluded first codon.
    EXPECT_TRUE(Shows("gene21        60"));

    // Nothing long enough: said, and the display stays.
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    // Far above the 63 letters of the longest gene, so no sequence is left to compute.
    WhenShown([](frmITE& w) { w.findChild<QLineEdit*>("txtMinLen")->setText("1000"); }, "cmdOK");
    window->runCommand("AnaCodonUsageITE");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "No sequence reaches the minimum length.");
    EXPECT_TRUE(Shows("Reference set from: My set"));
}

}  // namespace
}  // namespace korvi::analysis::codonusage
