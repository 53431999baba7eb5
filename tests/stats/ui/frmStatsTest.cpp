// The statistics window: its start, the choice of protocol and its panels,
// a run of every procedure on a data file, the refusals that keep the
// user's data, the nonlinear panel, and the text editing and save commands.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <memory>
#include <string>

#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "stats/ui/frmStats.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::stats {
namespace {

// Exercises the statistics window from outside, through its lists, fields, buttons and actions. A
// test picks a category and protocol, supplies data by typing or through Browse, clicks Run and
// reads the result from the same text box that holds typed data. Because that box is both input
// and output, and a choice of protocol may rewrite it, typed data go in after the choice. A
// scripted host stands in for dialogs: replies are queued before the action that asks for them,
// and messages, charts, trees and busy calls are recorded for checking.
template <class T>
T* Find(QWidget& window, const char* name) {
    T* control = window.findChild<T*>(name);
    EXPECT_NE(control, nullptr) << name;
    return control;
}

// Each test starts with a new, visible window and an empty record in the host. The pointer box
// belongs to the window and is valid only as long as the window is.
class StatsWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStats>();
        window->show();
        box = Find<QTextEdit>(*window, "RichTextBox1");
    }

    // Chooses an entry of a list as the user would, which fires its event.
    void Choose(const char* combo, const char* entry) {
        QComboBox* list = Find<QComboBox>(*window, combo);
        const int index = list->findText(entry);
        // A failure here ends only Choose, not the test that called it.
        ASSERT_GE(index, 0) << entry;
        list->setCurrentIndex(index);
        // Setting the index from code does not send activated, so it is sent by hand. It goes out
        // even when the entry was already current, which lets a test choose the same protocol
        // twice.
        emit list->activated(index);
    }
    void Click(const char* button) { QTest::mouseClick(Find<QPushButton>(*window, button), Qt::LeftButton); }
    void Trigger(const char* action) { window->findChild<QAction*>(action)->trigger(); }
    void Type(const char* field, const std::string& text) {
        Find<QLineEdit>(*window, field)->setText(toQString(text));
    }
    std::string Box() const { return fromQString(box->toPlainText()); }
    std::string DataFile() const { return fromQString(Find<QLineEdit>(*window, "txtDataFile")->text()); }
    // isHidden reports the state set on the control itself. isVisible would also be false when
    // only a parent is not shown.
    bool Shown(const char* name) { return !Find<QWidget>(*window, name)->isHidden(); }

    // Chooses the file through Browse.
    void Browse(const std::string& name, const std::string& content) {
        const std::string path = folder / name;
        test::WriteWholeFile(path, content);
        // The path is queued as the reply to the file dialog that the click opens.
        ui.answerFile(path);
        Click("cmdBrowse");
        ASSERT_EQ(DataFile(), path);
    }

    // The order matters at the end of a test: the window is destroyed before the temporary folder
    // and the host it uses.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    std::unique_ptr<frmStats> window;
    QTextEdit* box = nullptr;
};

TEST_F(StatsWindow, StartsWithRegressionAndTheYXLayout) {
    EXPECT_EQ(window->windowTitle(), "KORVI stats");
    EXPECT_EQ(Find<QComboBox>(*window, "cboMajor")->currentText(), "Regression");
    EXPECT_EQ(Find<QComboBox>(*window, "cboMinor")->currentText(), "Simple regression");
    EXPECT_EQ(Box().substr(0, 11), "Y  X\nY1 X1\n");
    // The panels that belong to other protocols must be hidden from the start.
    for (const char* frame : {"frNLIN", "frLoess", "frPCA"}) EXPECT_FALSE(Shown(frame)) << frame;
    EXPECT_TRUE(Shown("frStepwiseP"));
    Choose("cboMinor", "Lowess regression");
    EXPECT_TRUE(Shown("frLoess"));
    // Choosing a category is enough to change the panels; no entry of cboMinor has to be picked.
    Choose("cboMajor", "Multivariate (exploratory)");
    EXPECT_FALSE(Shown("frLoess"));
    EXPECT_TRUE(Shown("frPCA"));
    EXPECT_EQ(Box().substr(0, 18), "X1  X2  X3 ...  Xn");
    Choose("cboMajor", "ANOVA");
    EXPECT_EQ(Box().substr(0, 18), "X1  X2  X3 ...  Xn");  // no layout of its own: the text stays
}

// An empty reportStart matches any report, so for such a case the start is left open and the
// report only has to be non-empty.
struct RunCase {
    const char* category;
    const char* protocol;
    const char* delimiter;
    const char* dvInd;
    std::string data;
    std::string reportStart;
};

TEST_F(StatsWindow, EveryProcedureRunsOnADataFileAndKeepsTheFile) {
    const std::string xy = "y\tx\n1.2\t1\n2.9\t2\n2.1\t3\n4.8\t4\n4.1\t5\n6.3\t6\n5.9\t7\n8.2\t8\n";
    const std::string matrix = "a\tb\tc\td\n1\t2\t9\t1\n2\t4\t7\t3\n3\t5\t8\t2\n4\t9\t1\t7\n5\t9\t2\t6\n6\t7\t3\t5\n";
    // The range 1-3 reaches past the two columns of xy, and the run must still succeed. Cluster
    // analysis has to stay last, because the tree check after the loop compares with the text its
    // run leaves in the box.
    const std::vector<RunCase> cases{
        {"Two-group tests", "Mann-Whitney test", "optTab", "2",
         "GroupID\tVariableName\nMale\t0.076\nMale\t0.062\nFemale\t0.162\nFemale\t0.161\n",
         "Mann-Whitney test of two group means (two-tailed test)."},
        {"ANOVA", "One-way ANOVA", "optSpace", "1", ">a\n1 2 3\n>b\n2 3 5\n>c\n6 7 9\n", "Part I. Analysis of variance"},
        {"Correlation", "Spearman correlation", "optTab", "1-3", xy,
         "Significance of Spearman's rank-order correlation coefficient"},
        {"Regression", "Multiple regression", "optTab", "1", matrix, ""},
        {"Regression", "Stepwise regression", "optTab", "1", matrix, "Stepwise regression"},
        {"Regression", "Lowess regression", "optTab", "1-3", xy, "LOWESS output:"},
        {"Multivariate (exploratory)", "Principal component analysis", "optTab", "1-3", matrix, ""},
        {"Multivariate (exploratory)", "Cluster analysis", "optTab", "1-3", matrix, "("},
    };
    int n = 0;
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.protocol);
        Choose("cboMajor", c.category);
        Choose("cboMinor", c.protocol);
        Find<QRadioButton>(*window, c.delimiter)->setChecked(true);
        Type("txtDVInd", c.dvInd);
        // The number gives every case its own file, so the later check of DataFile cannot pass on
        // the path of an earlier case.
        Browse("data" + std::to_string(++n) + ".txt", c.data);
        Click("cmdRun");
        const std::string report = Box();
        EXPECT_FALSE(report.empty());
        EXPECT_EQ(report.substr(0, c.reportStart.size()), c.reportStart) << report;
        EXPECT_EQ(report.find("\r"), std::string::npos);
        // The report does not take the place of the data source.
        EXPECT_EQ(DataFile(), folder / ("data" + std::to_string(n) + ".txt"));
    }
    // The streamed text is evaluated only when the check fails, and then the list has at least one
    // message, so the index is valid.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages[0].text;
    // Each run calls the host twice, to turn the busy state on and then off: 16 calls for the 8
    // cases, the last one false.
    EXPECT_EQ(ui.busyCalls.size(), 2 * cases.size());
    EXPECT_FALSE(ui.busyCalls.back());
    // Over all the runs just one chart and one tree may be made; the other procedures give text
    // alone.
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].labels.at(1), "PredY");
    ASSERT_EQ(ui.trees.size(), 1u);
    // The tree handed to the host is the same text as the report in the box.
    EXPECT_EQ(ui.trees[0].newick, Box());
}

TEST_F(StatsWindow, OnlyFilesAboveTenMegabytesArePreviewed) {
    const std::string large = folder / "large.txt", limit = folder / "limit.txt";
    // 10 MB is 10 * 1024 * 1024 = 10485760 bytes. This file is one byte over, the next exactly at
    // the limit.
    test::WriteWholeFile(large, std::string(10485761, 'a'));
    test::WriteWholeFile(limit, std::string(10485760, 'b'));
    box->setPlainText("typed");
    ui.answerFile(limit);
    Click("cmdBrowse");
    // A file at the limit becomes the data source, but its content is not shown and the typed text
    // stays.
    EXPECT_EQ(Box(), "typed");
    EXPECT_EQ(DataFile(), limit);
    ui.answerFile(large);
    Click("cmdBrowse");
    // 92 characters are the 72 of the notice, with its two newlines, and the first 20 of the file.
    EXPECT_EQ(Box().substr(0, 92),
              "The file is large (10485761 bytes). Only the first 10 MB is displayed.\n\naaaaaaaaaaaaaaaaaaaa");
    // The notice plus exactly 10485760 characters: the last byte of the file is cut from the
    // display, though the file itself stays the data source.
    EXPECT_EQ(Box().size(), 72u + 10485760u);
    EXPECT_EQ(DataFile(), large);
    // A cancelled dialog changes nothing.
    ui.answerFile("");
    Click("cmdBrowse");
    EXPECT_EQ(DataFile(), large);
}

TEST_F(StatsWindow, NonlinearFitFromTheStartValuesOfThePanel) {
    Choose("cboMinor", "Nonlinear regression");
    // The repeat is deliberate: the list of models must still have 7 entries, so a second choice
    // may not append them again.
    Choose("cboMinor", "Nonlinear regression");
    QComboBox* models = Find<QComboBox>(*window, "cboFunction");
    EXPECT_EQ(models->count(), 7);
    EXPECT_EQ(models->currentText(), "Sigmoidal 5");
    // Sigmoidal 5 has four start values, all 0 until they are set.
    EXPECT_EQ(window->NLINParam(), std::vector<double>(4, 0.0));
    Choose("cboFunction", "Sigmoidal 4");
    ASSERT_EQ(Find<QComboBox>(*window, "cboInitialVal")->count(), 3);
    for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{{"A", "4"}, {"B", "0.5"}, {"C", "4"}}) {
        Choose("cboInitialVal", name);
        Type("txtInitialVal", value);
        // cmdSet stores the typed value under the name currently chosen in cboInitialVal.
        Click("cmdSet");
    }
    EXPECT_EQ(window->NLINParam(), (std::vector<double>{4, 0.5, 4}));
    std::string data = "y\tx\n";
    // The points lie on y = 5 / (1 + exp(-(x - 4))) for x from 0 to 7.5 in steps of 0.5; at x = 4,
    // y is 2.5. The fit should therefore bring A from its start of 4 to 5. std::to_string keeps
    // six decimals, so the points are slightly rounded and the result is compared with a
    // tolerance.
    for (int i = 0; i < 16; ++i) data += std::to_string(5 / (1 + std::exp(-(0.5 * i - 4)))) + "\t" + std::to_string(0.5 * i) + "\n";
    box->setPlainText(toQString(data));
    Click("cmdRun");
    EXPECT_EQ(Box().substr(0, 10), "y = 5.0000");
    // The fitted values are the next start values.
    Choose("cboInitialVal", "A");
    EXPECT_NEAR(window->NLINParam()[0], 5, 1e-3);
    EXPECT_EQ(fromQString(Find<QLineEdit>(*window, "txtInitialVal")->text()), PlainNumberText(window->NLINParam()[0]));
    // A start value is read whole: a word, trailing letters or a decimal
    // comma is refused naming it, and the value set before stays.
    const std::vector<double> kept = window->NLINParam();
    for (const char* typed : {"five", "5x", "0,5"}) {
        Type("txtInitialVal", typed);
        ui.answerMessage(MsgResult::OK);
        Click("cmdSet");
        EXPECT_EQ(ui.messages.back().text,
                  "The box \"Initial value\" holds \"" + std::string(typed) + "\", which is not a number.");
        EXPECT_EQ(window->NLINParam(), kept) << typed;
    }
    Choose("cboFunction", "Sigmoidal 4");
    EXPECT_EQ(window->NLINParam(), std::vector<double>(3, 0.0));  // a new choice starts again from 0
    // No start values are set for this model, and the fit is expected to fail.
    Choose("cboFunction", "Sigmoidal 1");
    // The earlier run put its report in the box, so the data have to be supplied again.
    box->setPlainText(toQString(data));
    Click("cmdRun");
    // This failure is written into the box in place of the data. A refusal shows a message and
    // leaves the box alone.
    EXPECT_EQ(Box(), "Error in NLINFreq.");
}

TEST_F(StatsWindow, RefusalsKeepTheTypedData) {
    // The delimiter check: the data lack tabs.
    const std::string typed = "y,x\n1,2\n3,4\n";
    // The protocol is still Simple regression, which has no procedure, yet the message is about
    // the tabs: the delimiter is checked first.
    box->setPlainText(toQString(typed));
    ui.answerMessage(MsgResult::OK);
    Click("cmdRun");
    EXPECT_EQ(ui.messages.back().text, "The data is not tab-delimited");
    EXPECT_EQ(Box(), typed);
    // A protocol without a procedure says so.
    box->setPlainText("y\tx\n1\t2\n");
    ui.answerMessage(MsgResult::OK);
    Click("cmdRun");
    EXPECT_EQ(ui.messages.back().text, "\"Simple regression\" is not implemented.");
    EXPECT_EQ(Box(), "y\tx\n1\t2\n");
    // Text in a number column is named, and the data stay.
    Choose("cboMinor", "Lowess regression");
    const std::string bad = "y\tx\n1\t1\n2\tnone\n3\t3\n";
    box->setPlainText(toQString(bad));
    ui.answerMessage(MsgResult::OK);
    Click("cmdRun");
    // Rows are counted without the header line, so "none", on the third line of the text, is at
    // row 2; the column is given by its header.
    EXPECT_EQ(ui.messages.back().text, "The cell at row 2, column x (\"none\") is not a number.");
    EXPECT_EQ(Box(), bad);
}

// Each number box is read whole: what is not one number of its range is
// refused quoting it, nothing runs and the data stay.
TEST_F(StatsWindow, TypedNumbersAreReadWhole) {
    const std::string xy = "y\tx\n1.2\t1\n2.9\t2\n2.1\t3\n4.8\t4\n4.1\t5\n6.3\t6\n5.9\t7\n8.2\t8\n";
    const std::string matrix = "a\tb\tc\td\n1\t2\t9\t1\n2\t4\t7\t3\n3\t5\t8\t2\n4\t9\t1\t7\n5\t9\t2\t6\n6\t7\t3\t5\n";
    // The sound member is an unusual but valid spelling that the same field must accept after all
    // the bad ones.
    struct NumberBox {
        const char *category, *protocol, *field, *caption, *sound;
        std::string data;
        const char* dvInd;
    };
    // The spellings cover leading blanks, blanks inside an index range, a sign and an exponent:
    // "+.5e-1" is 0.05 and "+.2e1" is 2.
    const std::vector<NumberBox> boxes{
        {"Regression", "Lowess regression", "txtF", "Smoothing (F)", "0.2", xy, "1-3"},
        {"Regression", "Lowess regression", "txtNumStep", "Num. step", " 7", xy, "1-3"},
        {"Regression", "Lowess regression", "txtDVInd", "Indices of DV", " 1 - 3", xy, "1-3"},
        {"Regression", "Stepwise regression", "txtInP", "Inclusion P", "+.5e-1", matrix, "1"},
        {"Regression", "Stepwise regression", "txtOutP", "Exclusion P", "0.2", matrix, "1"},
        {"Multivariate (exploratory)", "Principal component analysis", "txtNumPC", "Number of PC", "+.2e1", matrix,
         "1-3"},
    };
    for (const NumberBox& b : boxes) {
        SCOPED_TRACE(b.field);
        Choose("cboMajor", b.category);
        Choose("cboMinor", b.protocol);
        Type("txtDVInd", b.dvInd);
        // Read after the indices are set, so that for txtDVInd itself the valid range is what gets
        // restored.
        const std::string original = fromQString(Find<QLineEdit>(*window, b.field)->text());
        // Several of these start with a valid number, so a reader that stops at the first odd
        // character would take "0,2" as 0 and "1 000" as 1.
        for (const std::string typed : {"0,2", "nan", "0x1A", "1.5abc", "1 000", "-inf"}) {
            box->setPlainText(toQString(b.data));
            Type(b.field, typed);
            ui.answerMessage(MsgResult::OK);
            Click("cmdRun");
            const std::string said = ui.messages.back().text;
            EXPECT_NE(said.find("\"" + std::string(b.caption) + "\" holds \"" + typed + "\""), std::string::npos) << said;
            EXPECT_EQ(Box(), b.data);
        }
        Type(b.field, b.sound);
        // No reply is queued, since a valid entry should run without a message.
        Click("cmdRun");
        // The report has replaced the data, which shows that the procedure really ran.
        EXPECT_NE(Box(), b.data);
        // Several entries share the Lowess or the stepwise panel, so the field is put back for the
        // next one; otherwise two fields could be off at once.
        Type(b.field, original);
    }
}

TEST_F(StatsWindow, CutCopyPasteAndCopyToExcel) {
    box->setPlainText("alpha   beta  gamma");
    box->selectAll();
    Trigger("EditCopy");
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha   beta  gamma");
    Trigger("EditCopy2Excel");
    // Each run of blanks becomes one tab, whether it is three blanks long or two, so every word
    // lands in its own cell.
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha\tbeta\tgamma");
    // textCursor returns a copy; moving it has no effect on the box until setTextCursor hands it
    // back.
    QTextCursor cursor = box->textCursor();
    cursor.setPosition(0);
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    box->setTextCursor(cursor);
    Trigger("EditCut");
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha");
    EXPECT_EQ(Box(), "   beta  gamma");
    cursor = box->textCursor();
    // Moves to the end so that the paste lands after "gamma" and not where the text was cut.
    cursor.movePosition(QTextCursor::End);
    box->setTextCursor(cursor);
    Trigger("EditPaste");
    EXPECT_EQ(Box(), "   beta  gammaalpha");
    Trigger("EditSelectAll");
    EXPECT_EQ(box->textCursor().selectedText(), "   beta  gammaalpha");
    Trigger("EditUndo");
    // Undo takes back the paste alone: the earlier cut stays, and selecting text in between does
    // not count as an edit.
    EXPECT_EQ(Box(), "   beta  gamma");
}

TEST_F(StatsWindow, SaveOffersTheTypeOfTheSelection) {
    box->setPlainText("((a,b),c);");
    box->selectAll();
    const std::string tree = folder / "tree.dnd";
    ui.answerFile(tree);
    ui.answerMessage(MsgResult::OK);
    Trigger("FileSave");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Save file in text format");
    // The selected text is a tree in parentheses, so the file dialog must offer the tree type.
    EXPECT_NE(ui.fileDialogs[0].request.filter.find("*.dnd"), std::string::npos);
    // A saved selection gets a line end added, whereas the whole buffer saved below ends without
    // one. In both, line ends are written as "\r\n".
    EXPECT_EQ(test::ReadWholeFile(tree), "((a,b),c);\r\n");
    EXPECT_EQ(ui.messages.back().text, "Selected text has been saved to " + tree + " in text format.");
    // Nothing selected: the whole buffer.
    box->setPlainText("line 1\nline 2");
    const std::string whole = folder / "whole.txt";
    ui.answerFile(whole);
    ui.answerMessage(MsgResult::OK);
    Trigger("FileSave");
    EXPECT_EQ(test::ReadWholeFile(whole), "line 1\r\nline 2");
    EXPECT_EQ(ui.messages.back().text, "Buffer has been saved to " + whole + " in text format.");
}

TEST_F(StatsWindow, FindAllAndTheIndexHelp) {
    box->setPlainText("one two one three one");
    // Find asks for the text first and then reports the count, so one input and one message are
    // queued.
    ui.answerInput("one");
    ui.answerMessage(MsgResult::OK);
    Trigger("EditFindAll");
    EXPECT_EQ(ui.messages.back().text, "3 occurrences of one found.");
    // An empty search string gets a message of its own instead of a count.
    ui.answerInput("");
    ui.answerMessage(MsgResult::OK);
    Trigger("EditFindAll");
    EXPECT_EQ(ui.messages.back().text, "You specified an empty search string.");
    ui.answerMessage(MsgResult::OK);
    Click("cmdHelpDVInd");
    EXPECT_EQ(ui.messages.back().title, "Help");
    EXPECT_EQ(ui.messages.back().text.substr(0, 38), "1. For data shown below, input 1-3\r\n\r\n");
}

TEST(ShowStatsWindow, OneWindowServesEveryCall) {
    test::EnsureQApplication();
    ShowStatsWindow();
    ShowStatsWindow();
    int shown = 0;
    frmStats* window = nullptr;
    // Looks through all top-level widgets and counts only visible statistics windows, so hidden
    // ones left by other tests do not disturb the result.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* stats = qobject_cast<frmStats*>(w); stats && stats->isVisible()) {
            ++shown;
            window = stats;
        }
    EXPECT_EQ(shown, 1);
    ASSERT_NE(window, nullptr);
    // No fixture owns this window, so the test closes it and lets Qt handle the pending events
    // before it ends.
    window->close();
    QApplication::processEvents();
}

}  // namespace
}  // namespace korvi::stats
