// Data the user gives the statistics window that no procedure can take end
// in a plain box saying why (a refusal), never in the error box: the window
// is the road on which the data reach each check.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>

#include <memory>
#include <string>

#include "foundation/ui/QtText.h"
#include "stats/ui/frmStats.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi::stats {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace stats_refusal_kinds_test {

// Drives the statistics window through its own controls with data that cannot be computed on, and
// checks the message box that follows. A case sets the lists and fields, puts its text in the data
// box and clicks Run; the scripted host answers the box and records it. The answer is queued
// before the click, because the click itself brings the box up. Each case must give exactly one
// message with the expected buttons and sentence, and must leave the data box as it was.
struct BadData {
    const char* what;
    const char* category;
    const char* protocol;
    const char* dvInd;
    std::string data;
    test::ErrorKind kind;
    std::string sentence;
};

// Every line ends in a newline, the last one too: Rows("y\tx", {"1\t5"}) gives "y\tx\n1\t5\n".
std::string Rows(const std::string& header, const std::vector<std::string>& rows) {
    std::string text = header + "\n";
    for (const std::string& row : rows) text += row + "\n";
    return text;
}

std::vector<BadData> BadDataCases() {
    using test::ErrorKind;
    // The large values are finite themselves, but a double ends near 1.8e308, so the square of
    // 1e200 overflows. The first line of the tabbed data is a header and does not count as a case:
    // two rows after it are the "2 cases" of the stepwise message.
    return {
        {"Spearman of a constant variable", "Correlation", "Spearman correlation", "1-2",
         Rows("y\tx", {"1\t5", "1\t6", "1\t7", "1\t8"}), ErrorKind::Refusal,
         "One of the two variables has the same value in every case: the rank correlation is not defined."},
        {"t-test of values whose squares overflow", "ANOVA", "One-way ANOVA", "1",
         ">x\n1e200 2e200 3e200\n>y\n1 2 3\n", ErrorKind::Refusal,
         "The values are too large for the t-test: their squares are beyond the range of a double."},
        {"analysis of variance of values whose squares overflow", "ANOVA", "One-way ANOVA", "1",
         ">x\n1e200 2e200\n>y\n1 2\n>z\n3 4\n", ErrorKind::Refusal,
         "The values are too large for the analysis of variance: their squares are beyond the range of a double."},
        {"stepwise regression of two cases", "Regression", "Stepwise regression", "1",
         Rows("y\tx", {"1\t5", "2\t7"}), ErrorKind::Refusal,
         "Stepwise regression needs at least one predictor, at least 3 cases and more cases than predictors; the "
         "data hold 2 cases and 1 predictors."},
        {"lowess of one point", "Regression", "Lowess regression", "1", Rows("y\tx", {"1\t5"}), ErrorKind::Refusal,
         "Lowess by local linear regression needs at least 2 points; the data hold 1."},
        {"principal components of values whose squares overflow", "Multivariate (exploratory)",
         "Principal component analysis", "1-2", Rows("a\tb", {"1e300\t5", "2e300\t6", "3e300\t8"}),
         ErrorKind::Refusal, "The data's values are too large: the matrix made from them is beyond the range of a double."},
    };
}

// Each test gets a new window, but the cases looped over inside one test share it, so every case
// sets all the controls it depends on.
class StatsBadData : public ::testing::Test {
protected:
    // Qt needs its application object before the first widget is built.
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStats>();
        window->show();
    }
    // Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function
    // that returns one.
    template <class T>
    T* Find(const char* name) {
        T* control = window->findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    void Choose(const char* combo, const char* entry) {
        QComboBox* list = Find<QComboBox>(combo);
        const int index = list->findText(entry);
        // A failed ASSERT leaves only Choose; the calling test goes on.
        ASSERT_GE(index, 0) << entry;
        list->setCurrentIndex(index);
        // Qt sends activated only when a user picks an entry, so setting the index from code has
        // to be followed by the signal.
        emit list->activated(index);
    }
    std::string Box() { return fromQString(Find<QTextEdit>("RichTextBox1")->toPlainText()); }

    // Members are destroyed in reverse order: the window goes first and the host it talks to last.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStats> window;
};

TEST_F(StatsBadData, DataNoProcedureCanTakeAreRefusedInAPlainBoxKeepingTheData) {
    for (const BadData& c : BadDataCases()) {
        SCOPED_TRACE(c.what);
        // The category comes first, since the protocol has to be among the entries that cboMinor
        // holds when it is looked up.
        Choose("cboMajor", c.category);
        Choose("cboMinor", c.protocol);
        // Data in groups headed by ">" are separated by spaces, the tables with a header row by
        // tabs.
        Find<QRadioButton>(c.data[0] == '>' ? "optSpace" : "optTab")->setChecked(true);
        Find<QLineEdit>("txtDVInd")->setText(c.dvInd);
        // The data go in after the lists are set, because choosing a category or protocol can
        // write a sample layout into this box.
        Find<QTextEdit>("RichTextBox1")->setPlainText(toQString(c.data));
        // Dropping the messages of earlier cases makes the count below belong to this case alone.
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        QTest::mouseClick(Find<QPushButton>("cmdRun"), Qt::LeftButton);
        // ASSERT, because the next line indexes the list.
        ASSERT_EQ(ui.messages.size(), 1u);
        const MessageBoxRequest& box = ui.messages[0];
        // A refusal offers only OK; the error box would offer Abort, Retry and Ignore.
        EXPECT_EQ(box.buttons, c.kind == test::ErrorKind::Refusal ? MsgButtons::OK : MsgButtons::AbortRetryIgnore)
            << box.text;
        EXPECT_NE(box.text.find(c.sentence), std::string::npos) << box.text;
        EXPECT_EQ(Box(), c.data);
    }
}

// The nonlinear fit's model evaluated where the user's x values or starting
// values leave it without a value.
TEST_F(StatsBadData, ALogisticModelWithoutAValueIsRefusedNamingTheX) {
    // The first model gets start values and must pass x = 1e300, which comes first in the data,
    // before failing at -1e300. The second keeps the start values it has when chosen, and its
    // sentence stops before the number, so the test does not fix which x is named.
    const struct {
        const char* model;
        std::vector<std::pair<const char*, const char*>> starts;
        std::string data;
        std::string sentence;
    } cases[] = {
        {"Sigmoidal 4", {{"A", "4"}, {"B", "0.5"}, {"C", "4"}}, Rows("y\tx", {"5\t1e300", "6\t-1e300", "7\t3", "8\t4"}),
         "The logistic model is beyond the range of a double at x = -1E+300: please rescale the x values"},
        {"Sigmoidal 5", {}, Rows("y\tx", {"5\t1e300", "6\t-1e300", "7\t3", "8\t4", "9\t5"}),
         "The logistic model divides by zero at x = "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        // The category is not set, as a new window already starts in Regression.
        Choose("cboMinor", "Nonlinear regression");
        Choose("cboFunction", c.model);
        // The name picked in cboInitialVal decides which start value cmdSet stores, so each value
        // needs the full round of choose, type and click.
        for (const auto& [name, value] : c.starts) {
            Choose("cboInitialVal", name);
            Find<QLineEdit>("txtInitialVal")->setText(value);
            QTest::mouseClick(Find<QPushButton>("cmdSet"), Qt::LeftButton);
        }
        Find<QRadioButton>("optTab")->setChecked(true);
        Find<QLineEdit>("txtDVInd")->setText("1");
        Find<QTextEdit>("RichTextBox1")->setPlainText(toQString(c.data));
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        QTest::mouseClick(Find<QPushButton>("cmdRun"), Qt::LeftButton);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find(c.sentence), std::string::npos) << ui.messages[0].text;
        EXPECT_EQ(Box(), c.data);
    }
}

}  // namespace stats_refusal_kinds_test
}  // namespace korvi::stats
