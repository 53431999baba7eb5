// "Detecting recombination" with the scripted Host and the window driven by
// its controls: the data kinds and their defaults, the refused entries,
// Simplot and BootScan with their graphs, Compatibility with and without the
// saved matrix, Cancel, and the buffer left as it was.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <random>

#include "analysis/comparative/ui/frmViralRecomb.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/RecombCommands.h"
#include "foundation/HostRequests.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace recomb_commands {

using analysis::comparative::frmViralRecomb;
using test::Click;
using test::Control;
using test::WhenShown;

class RecombDisplay : public AnalysisDisplay {
public:
    void setText(const std::string& t) override { text = t; }
    void showSeqBuffer(const std::string& note) override { text = "<buffer view>" + note; }
    std::string text = "before";
};

class PhylRecomb : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        Load("NonProtein", "ACGU", 4, 900);
    }
    void TearDown() override {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    static void Load(const std::string& type, const std::string& letters, int n, int L) {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        std::string code;
        GetGenCode(1, tGenCode(), code);
        std::mt19937 rng(8);
        std::string root;
        for (int s = 0; s < L; ++s) root += letters[rng() % letters.size()];
        SeqBuffer& b = tSeq();
        for (int i = 0; i < n; ++i) {
            std::string s = root;
            for (char& c : s)
                if (static_cast<int>(rng() % 10) < 1 + i) c = letters[rng() % letters.size()];
            if (type == "Standard")  // no stop codons
                for (std::size_t k = 0; k + 2 < s.size(); k += 3)
                    if (s[k] == 'U' && (s[k + 1] == 'A' || s[k + 1] == 'G')) s[k] = 'C';
            b.sSeq.push_back(s);
            b.sSeqName.push_back("v" + std::to_string(i + 1));
        }
        b.lNumSeq = n;
        b.lSeqLen = L;
        b.bAligned = true;
        b.sSeqType = type;
        b.bIsRNA = true;
        b.iReadingFrame = 1;
    }
    void Run() { RunAnalysisCommand(display, nullptr, PhylRecomb_Click); }

    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    RecombDisplay display;
};

TEST_F(PhylRecomb, BinaryAndUnalignedDataAreRefused) {
    sequence::tSeq().sSeqType = "Binary";
    ui.answerMessage(MsgResult::OK);
    Run();
    EXPECT_EQ(ui.messages.at(0).text,
              "This function is for nucleotide, amino acid or codon sequences, not for binary data.");
    sequence::tSeq().bAligned = false;
    ui.answerMessage(MsgResult::OK);
    Run();
    EXPECT_EQ(ui.messages.at(1).text, "The sequences are not aligned. Operation aborted.");
    EXPECT_EQ(display.text, "before");
}

TEST_F(PhylRecomb, SimplotDrawsOneLinePerSequenceAndLeavesTheBuffer) {
    const sequence::SeqBuffer before = sequence::tSeq();
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) {
        EXPECT_EQ(Control<QComboBox>(w, "cboDistance")->currentText(), "TN93");
        EXPECT_TRUE(Control<QLineEdit>(w, "txtAlphaW")->isVisibleTo(&w));
        Control<QComboBox>(w, "cboQuery")->setCurrentIndex(0);
        Control<QLineEdit>(w, "txtWinSize")->setText("300");
        Click(w, "cmdRun");
    });
    Run();
    ASSERT_EQ(ui.charts.size(), 1u);
    const ChartShowRequest& chart = ui.charts[0];
    EXPECT_EQ(chart.graphType, 6);
    EXPECT_EQ(chart.xName, "Window Start");
    EXPECT_EQ(chart.yName, "TN93");
    EXPECT_EQ(chart.x.size(), 13u);  // (900 - 300 + 50) \ 50
    // The first sequence was the query: the last one moved into its place.
    EXPECT_EQ(chart.seriesNames, (std::vector<std::string>{"v4", "v2", "v3"}));
    EXPECT_NE(display.text.find("Query sequence: v1"), std::string::npos);
    EXPECT_EQ(sequence::tSeq(), before);
}

TEST_F(PhylRecomb, RefusedEntriesKeepTheWindowOpen) {
    const std::vector<std::string> typed{"0,2", "nan", "0x1A", "1.5abc", "1 000", "-inf"};
    const std::vector<const char*> boxes{"txtWinSize", "txtStepSize", "txtAlphaW"};
    for (std::size_t i = 0; i < 3 + typed.size() * boxes.size(); ++i) ui.answerMessage(MsgResult::OK);
    WhenShown<frmViralRecomb>([&](frmViralRecomb& w) {
        // Each box is read whole: the text is refused, quoted.
        for (const char* box : boxes) {
            const QString kept = Control<QLineEdit>(w, box)->text();
            for (const std::string& text : typed) {
                Control<QLineEdit>(w, box)->setText(QString::fromStdString(text));
                Click(w, "cmdRun");
                EXPECT_NE(ui.messages.back().text.find("\" holds \"" + text + "\""), std::string::npos)
                    << ui.messages.back().text;
            }
            Control<QLineEdit>(w, box)->setText(kept);
        }
        ui.messages.clear();
        Control<QLineEdit>(w, "txtWinSize")->setText("0");
        Click(w, "cmdRun");
        Control<QLineEdit>(w, "txtWinSize")->setText("300");
        Control<QLineEdit>(w, "txtStepSize")->setText("x");
        Click(w, "cmdRun");
        Control<QLineEdit>(w, "txtStepSize")->setText("50");
        Control<QLineEdit>(w, "txtAlphaW")->setText("-1");
        Click(w, "cmdRun");
        EXPECT_TRUE(w.isVisible());
        Click(w, "cmdCancel");
    });
    Run();
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].text, "Please specify window size, which is typically in hundreds");
    EXPECT_EQ(ui.messages[1].text,
              "The box \"Step length\" holds \"x\", which is not a whole number from 0 to 2147483647.");
    EXPECT_EQ(ui.messages[2].text, "The alpha value should not be negative.");
    EXPECT_EQ(display.text, "before");
}

TEST_F(PhylRecomb, CodonDefaultsAndTheNucleotideSwitch) {
    Load("Standard", "ACGU", 4, 900);
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) {
        EXPECT_EQ(Control<QLineEdit>(w, "txtWinSize")->text(), "600");
        EXPECT_EQ(Control<QLineEdit>(w, "txtStepSize")->text(), "60");
        EXPECT_EQ(Control<QComboBox>(w, "cboDistance")->currentText(), "Li93Ka");
        EXPECT_EQ(Control<QLabel>(w, "lblAlphaW")->text(), "Weight");
        EXPECT_EQ(Control<QLineEdit>(w, "txtAlphaW")->text(), "0.5");
        Control<QLineEdit>(w, "txtWinSize")->setText("500");
        Click(w, "cmdRun");  // not a multiple of 3
        EXPECT_TRUE(w.isVisible());
        Control<QLineEdit>(w, "txtWinSize")->setText("501");
        Control<QComboBox>(w, "cboMethod")->setCurrentText("BootScan");
        Control<QLineEdit>(w, "txtNumSet")->setText("10");
        Click(w, "cmdRun");
    });
    Run();
    EXPECT_EQ(ui.messages.at(0).text, "You should specify window size as multiples of 3 in order to make efficient "
                                      "use of data for codon-based analysis.");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].yName, "Li93Ka");
    for (std::size_t i = 0; i < ui.charts[0].x.size(); ++i) {
        double sum = 0;
        for (const auto& s : ui.charts[0].series) sum += s.at(i);
        EXPECT_DOUBLE_EQ(sum, 100);
    }
    EXPECT_NE(display.text.find("bootstrapped 10 times."), std::string::npos);
    // The nucleotide switch: TN93, the alpha box back at 0, window and step kept.
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) {
        Click(w, "chkNucBased");
        EXPECT_EQ(Control<QComboBox>(w, "cboDistance")->currentText(), "TN93");
        EXPECT_EQ(Control<QLineEdit>(w, "txtAlphaW")->text(), "0");
        EXPECT_EQ(Control<QLineEdit>(w, "txtWinSize")->text(), "600");
        Click(w, "cmdCancel");
    });
    Run();
}

TEST_F(PhylRecomb, AminoAcidsScanWithTheirOwnDistances) {
    Load("AA", "ARNDCQEGHILKMFPSTWYV", 3, 400);
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) {
        EXPECT_EQ(Control<QComboBox>(w, "cboDistance")->count(), 5);
        EXPECT_EQ(Control<QComboBox>(w, "cboDistance")->currentText(), "PoissonP");
        EXPECT_FALSE(Control<QCheckBox>(w, "chkNucBased")->isVisibleTo(&w));
        EXPECT_FALSE(Control<QLineEdit>(w, "txtAlphaW")->isVisibleTo(&w));
        Control<QLineEdit>(w, "txtWinSize")->setText("200");
        Control<QComboBox>(w, "cboQuery")->setCurrentIndex(2);  // the last: the order stays
        Click(w, "cmdRun");
    });
    Run();
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].seriesNames, (std::vector<std::string>{"v1", "v2"}));
    EXPECT_EQ(ui.charts[0].yName, "PoissonP");
    // A second showing cancelled after a finished run: nothing new.
    display.text = "before";
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) { Click(w, "cmdCancel"); });
    Run();
    EXPECT_EQ(display.text, "before");
}

TEST_F(PhylRecomb, CompatibilityWithAndWithoutTheSavedMatrix) {
    const std::string target = folder.path() + "/matrix.rtf";
    ui.answerFile(target);
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) {
        Control<QComboBox>(w, "cboMethod")->setCurrentText("Compatibility");
        EXPECT_FALSE(Control<QWidget>(w, "frOption")->isEnabled());
        Click(w, "chkSaveCompMat");
        Click(w, "cmdRun");
    });
    Run();
    EXPECT_NE(display.text.find("Block  StartI  StartJ   Width  Height  N_incomp         p"), std::string::npos);
    EXPECT_EQ(ui.fileDialogs.at(0).request.title, "Save compatibility matrix");
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(ui.messages.at(0).text.rfind("Compatibility matrix has been saved to file: " + target, 0), 0u);
    // A cancelled save dialog: no file, the table all the same.
    std::filesystem::remove(target);
    ui.answerFile("");
    display.text = "before";
    WhenShown<frmViralRecomb>([](frmViralRecomb& w) {
        Control<QComboBox>(w, "cboMethod")->setCurrentText("Compatibility");
        Click(w, "chkSaveCompMat");
        Click(w, "cmdRun");
    });
    Run();
    EXPECT_NE(display.text.find("N_incomp"), std::string::npos);
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

}  // namespace recomb_commands
}  // namespace korvi::app
