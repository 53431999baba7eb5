/*
 * Runs the property profile commands as a user would: a test fills the shared sequence buffer,
 * arranges what is done in the options dialog, runs the command and then reads the shared graph
 * window and the messages shown. The dialog's part is handed to WhenShown before the command
 * starts, because the checks after the command rely on the dialog having closed. The last test
 * calls the dialog's own parameter function instead, to see its outputs directly. The buffer and
 * the property services are shared state, so the fixture saves them and puts them back.
 */
#include "app/commands/GraphicsCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <functional>

#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "stats/charts/ui/frmGraphics.h"
#include "stats/charts/ui/frmPropPlot.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using stats::charts::frmPropPlot;
using stats::charts::GraphWindow;

// Goes through a simulated mouse click, not a direct call, so a disabled OK button would not
// respond.
void ClickOK(frmPropPlot& window) { QTest::mouseClick(window.findChild<QPushButton*>("cmdOK"), Qt::LeftButton); }

// Replaces only the amino acid profile with a stub; the dinucleotide command runs on whatever
// service was already set.
class GraphicsCommandsTest : public ::testing::Test {
protected:
    GraphicsCommandsTest() {
        GraphWindow().setShowsWindow(false);
        // The copies must be taken before Fill and the stub below overwrite the shared objects;
        // the destructor restores from them.
        saved_ = sequence::tSeq();
        servicesSaved_ = PropertyServices();
        // A scale with the value of each letter's position in the alphabet.
        PropertyServices().aaProfile = [](const std::vector<std::string>& seqs, std::int32_t L, std::int32_t n,
                                          std::int32_t, numeric::Matrix& out, std::vector<std::int32_t>& sites) {
            sites.clear();
            for (std::int32_t j = 0; j < L; ++j) sites.push_back(j + 1);
            // A gives 0 - 5 = -5, F gives 0 and L gives 11 - 5 = 6, so the profile holds values of
            // both signs.
            for (std::int32_t i = 0; i < n; ++i)
                for (std::int32_t j = 0; j < L && j < static_cast<std::int32_t>(seqs[i].size()); ++j)
                    out(j, i) = seqs[i][j] - 'A' - 5;
        };
    }
    ~GraphicsCommandsTest() override {
        sequence::tSeq() = saved_;
        PropertyServices() = servicesSaved_;
    }
    // Clears the whole buffer first, so nothing from an earlier call stays. The three sequences
    // are ten letters long whatever the arguments, so the aligned flag alone decides how the
    // dialog treats them.
    void Fill(const std::string& type, bool aligned) {
        sequence::SeqBuffer& b = sequence::tSeq();
        b = {};
        b.sSeq = {"ACDEFGHIKL", "LKIHGFEDCA", "AAAAAAAAAA"};
        b.sSeqName = {"one", "two", "three"};
        b.lNumSeq = 3;
        b.lSeqLen = 10;
        b.bAligned = aligned;
        b.sSeqType = type;
    }
    // Members are built in this order: the application has to exist before the frmStart widget,
    // and the scripted host is in use before that window is made.
    QApplication& app = test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use{ui};
    frmStart window;
    sequence::SeqBuffer saved_;
    GraphicsPropertyServices servicesSaved_;
};

TEST_F(GraphicsCommandsTest, AminoAcidProfileOfTheChosenSequences) {
    Fill("AA", true);
    test::WhenShown<frmPropPlot>([](frmPropPlot& options) {
        auto* list = options.findChild<QListWidget*>("lstOTU");
        EXPECT_TRUE(list->item(0)->isSelected());
        list->item(2)->setSelected(true);
        EXPECT_EQ(options.findChild<QComboBox*>("cboProperty")->currentText(), "HydrophobicityKyte82");
        EXPECT_EQ(options.findChild<QComboBox*>("cboArima")->currentText(), "4");
        // A window of one leaves the values unaveraged, so the graph can be compared with the
        // stub's own numbers.
        options.findChild<QComboBox*>("cboArima")->setCurrentText("1");
        ClickOK(options);
    });
    GraphAAProp_Click(window);
    const auto& data = GraphWindow().data();
    ASSERT_EQ(data.series(), 2);
    EXPECT_EQ(data.points(), 10);
    // Row 0 was chosen from the start because the sequences are aligned, and row 2 was added, so
    // the middle sequence is left out.
    EXPECT_EQ(data.seriesNames, (std::vector<std::string>{"one", "three"}));
    EXPECT_EQ(data.xName, "Sequence Numbering");
    EXPECT_EQ(data.zName, "HydrophobicityKyte82");
    EXPECT_EQ(data.z(0, 0), -5);  // A
    EXPECT_EQ(data.z(9, 0), 'L' - 'A' - 5);
    EXPECT_LT(GraphWindow().settings().yMin, 0);  // Kyte-Doolittle values may be negative
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(GraphicsCommandsTest, TheWindowSizeIsOneWholeNumberOrRefused) {
    Fill("AA", true);
    const char* const typed[] = {"4abc", "2.5", "0,5", "0"};
    // Answers are queued ahead, one for each refused text, since the messages come up while the
    // dialog is being driven.
    for (std::size_t k = 0; k < std::size(typed); ++k) ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmPropPlot>([&typed](frmPropPlot& options) {
        for (const char* size : typed) {
            options.findChild<QComboBox*>("cboArima")->setCurrentText(size);
            ClickOK(options);
            EXPECT_TRUE(options.isVisible()) << size;
        }
        // A valid size at last lets OK close the dialog; without it the command would not go on to
        // draw.
        options.findChild<QComboBox*>("cboArima")->setCurrentText("1");
        ClickOK(options);
    });
    GraphAAProp_Click(window);
    EXPECT_EQ(GraphWindow().data().points(), 10);
    // One message per refused text, and none for the final "1".
    ASSERT_EQ(ui.messages.size(), std::size(typed));
    for (std::size_t k = 0; k < std::size(typed); ++k)
        EXPECT_EQ(ui.messages[k].text, std::string("The box \"Window size of moving average\" holds \"") + typed[k] +
                                           "\", which is not a whole number from 1 to 1000000.");
}

TEST_F(GraphicsCommandsTest, WrongTypeShowsTheBufferAndSaysWhy) {
    // No dialog step is arranged here: the type check must stop the command before the options
    // come up.
    Fill("NonProtein", true);
    ui.answerMessage(MsgResult::OK);
    GraphAAProp_Click(window);
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("is not amino acid sequences"), std::string::npos);
    EXPECT_NE(window.RichTextBox1()->toPlainText().indexOf("ACDEFGHIKL"), -1);

    Fill("AA", true);
    ui.answerMessage(MsgResult::OK);
    GraphDinucProp_Click(window);
    // Takes the last message because the list still holds the one from the first half.
    EXPECT_EQ(ui.messages.back().text,
              "The currently registered sequence type is amino acid sequences. Operation aborted.");
}

TEST_F(GraphicsCommandsTest, CancelAndMissingTablesChangeNothing) {
    Fill("AA", false);
    test::WhenShown<frmPropPlot>([](frmPropPlot& options) {
        // Unaligned sequences: none chosen at first, and OK waits for one.
        auto* list = options.findChild<QListWidget*>("lstOTU");
        EXPECT_TRUE(list->selectedItems().isEmpty());
        EXPECT_FALSE(options.findChild<QPushButton*>("cmdOK")->isEnabled());
        QTest::mouseClick(options.findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    });
    GraphAAProp_Click(window);
    EXPECT_TRUE(ui.messages.empty());

    Fill("NonProtein", true);
    test::WhenShown<frmPropPlot>([](frmPropPlot& options) {
        EXPECT_EQ(options.findChild<QComboBox*>("cboProperty")->count(), 3);
        EXPECT_EQ(options.findChild<QComboBox*>("cboProperty")->currentText(), "Stacking Energy");
        // Nothing is picked by hand: the aligned buffer has its first sequence chosen already, so
        // OK works at once.
        ClickOK(options);
    });
    GraphDinucProp_Click(window);
    EXPECT_TRUE(ui.messages.empty());
    const auto& data = GraphWindow().data();
    EXPECT_EQ(data.zName, "Stacking Energy");
    EXPECT_EQ(data.points(), 9);  // one value per step of two bases
}

TEST_F(GraphicsCommandsTest, UnalignedBufferKeepsOneSequenceChosen) {
    Fill("AA", false);
    // Odd starting values show whether the call wrote to an output or left it alone.
    std::vector<std::int32_t> chosen{99};
    std::int32_t what = -5, windowSize = 0, count = 0;
    std::string name = "unchanged";
    test::WhenShown<frmPropPlot>([](frmPropPlot& options) {
        auto* list = options.findChild<QListWidget*>("lstOTU");
        // A list view takes its mouse events on the viewport, and visualItemRect is given in
        // viewport coordinates, so the click is sent there.
        auto click = [&](int row) {
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
        };
        click(1);
        click(2);
        // With unaligned sequences the second click replaces the first choice instead of adding to
        // it.
        EXPECT_FALSE(list->item(1)->isSelected());
        EXPECT_TRUE(list->item(2)->isSelected());
        options.findChild<QComboBox*>("cboProperty")->setCurrentText("MolecularWeight");
        ClickOK(options);
    });
    ASSERT_TRUE(frmPropPlot::GetAAPropPlotParam(chosen, what, windowSize, count, name));
    EXPECT_EQ(chosen, (std::vector<std::int32_t>{2}));
    EXPECT_EQ(what, 10);
    // The size was not touched in the dialog, so this is its preset of 4.
    EXPECT_EQ(windowSize, 4);
    EXPECT_EQ(name, "MolecularWeight");
    test::WhenShown<frmPropPlot>([](frmPropPlot& options) { options.close(); });
    EXPECT_FALSE(frmPropPlot::GetAAPropPlotParam(chosen, what, windowSize, count, name));
    EXPECT_EQ(what, 10);  // the close box leaves the outputs as they were
}

}  // namespace
}  // namespace korvi::app
