/*
 * Drives the options dialog through its named child widgets and compares what it shows with the
 * settings record, in memory and on disk. The fixture points XDG_CONFIG_HOME at a temporary folder
 * and stores an input and an output folder before each test, so a dialog built afterwards starts
 * from known values. Folder pickers and message boxes are answered by a scripted host, whose
 * answers must be queued before the click that asks for them.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "foundation/FileUtil.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "foundation/ui/frmOption.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

using namespace korvi;

namespace {

// The settings record lives in a folder of the test's own.
class frmOptionTest : public ::testing::Test {
protected:
    // The open record is closed before the variable changes, so that the next oIni() call works
    // from the temporary folder.
    void SetUp() override {
        test::EnsureQApplication();
        CloseIni();
        const char* old = std::getenv("XDG_CONFIG_HOME");
        // The text is copied because setenv may invalidate the pointer getenv returned. An unset
        // variable is kept as nullopt, apart from one set to an empty string, so TearDown can
        // restore either state.
        savedConfig_ = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", config.path().c_str(), 1);
        std::filesystem::create_directories(input.path());
        oIni().setDefaultOpenDir(input.path());
        oIni().setDefaultSaveDir(output.path());
        oIni().WriteIni();
    }
    void TearDown() override {
        CloseIni();
        if (savedConfig_) setenv("XDG_CONFIG_HOME", savedConfig_->c_str(), 1);
        else unsetenv("XDG_CONFIG_HOME");
    }

    std::string iniBytes() { return test::ReadWholeFile(oIni().path()); }
    // findChild matches the widget's object name and returns null when there is no such child, so
    // renaming a box in the dialog breaks these tests.
    QLineEdit* box(frmOption& dialog, const char* name) { return dialog.findChild<QLineEdit*>(name); }

    test::TempFolder config, input, output, other;
    test::ScriptedHost host;
    // Declared after host, and therefore destroyed before it: the scripted host outlives its
    // registration.
    test::UseHost use{host};

private:
    std::optional<std::string> savedConfig_;
};


TEST_F(frmOptionTest, ShowsTheStoredFoldersAndStoresTypedOnes) {
    frmOption dialog;
    EXPECT_EQ(dialog.windowTitle(), "Setup options");
    EXPECT_EQ(box(dialog, "txtDefaultOpenDir")->text().toStdString(), input.path());
    EXPECT_EQ(box(dialog, "txtDefaultSaveDir")->text().toStdString(), output.path());

    const std::string missing = other.path() + "/not/there";
    box(dialog, "txtDefaultOpenDir")->setText(QString::fromStdString(other.path()));
    box(dialog, "txtDefaultSaveDir")->setText(QString::fromStdString(missing));
    // click() runs the button's handler before it returns, so the result can be read without an
    // event loop.
    dialog.findChild<QPushButton*>("cmdDone")->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(oIni().DefaultOpenDir(), other.path());
    EXPECT_EQ(oIni().DefaultSaveDir(), missing);  // stored as typed

    // Written to the file: a fresh read finds the input folder.
    CloseIni();
    EXPECT_EQ(oIni().DefaultOpenDir(), other.path());
}

TEST_F(frmOptionTest, CancelWritesNothing) {
    const std::string before = iniBytes();
    {
        // The dialog is destroyed at the end of this block, so the checks below also cover
        // anything its destructor might write.
        frmOption dialog;
        box(dialog, "txtDefaultOpenDir")->setText(QString::fromStdString(other.path()));
        dialog.findChild<QPushButton*>("cmdCancel")->click();
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    EXPECT_EQ(oIni().DefaultOpenDir(), input.path());
    EXPECT_EQ(iniBytes(), before);
}

TEST_F(frmOptionTest, MissingFolderShowsTheHomeFolder) {
    // The record is changed in memory without WriteIni, and before the dialog is built, because
    // the boxes are filled from it on construction.
    oIni().setDefaultSaveDir(other.path() + "/gone");
    frmOption dialog;
    EXPECT_EQ(box(dialog, "txtDefaultSaveDir")->text().toStdString(), HomeFolder());
}

TEST_F(frmOptionTest, BrowseStartsAtTypedFolderOrStoredOne) {
    frmOption dialog;
    // Answers are used in the order queued: the input button gets the first and the output button
    // the empty one, which leaves its box as it was.
    host.answerFolder(other.path());
    host.answerFolder("");  // cancelled
    box(dialog, "txtDefaultOpenDir")->setText("/no/such/folder");
    dialog.findChild<QPushButton*>("cmdBrowseIn")->click();
    dialog.findChild<QPushButton*>("cmdBrowseOut")->click();
    ASSERT_EQ(host.folders.size(), 2u);
    EXPECT_EQ(host.folders[0].title, "Select data directory");
    EXPECT_EQ(host.folders[0].startFolder, input.path());   // typed text is no folder
    EXPECT_EQ(host.folders[1].startFolder, output.path());  // typed text is the folder
    EXPECT_EQ(box(dialog, "txtDefaultOpenDir")->text().toStdString(), other.path());
    EXPECT_EQ(box(dialog, "txtDefaultSaveDir")->text().toStdString(), output.path());
}

// A read-only settings folder, planned: the tests may run as root.
TEST_F(frmOptionTest, DoneWhereTheSettingsCannotBeKeptSaysSoOnceNamingTheFile) {
    // A single answer is queued for two failing saves, since the second is expected to stay
    // silent.
    host.answerMessage(MsgResult::OK);
    {
        // Creating the settings file fails with EACCES as long as this object lives, which covers
        // both dialogs.
        PlannedFileFault readOnly({FileStep::Create, EACCES, 0, oIni().path()});
        // The two values differ from what is stored at each turn: the first replaces the input
        // folder, the second puts it back. Both runs therefore have a change to save.
        for (const std::string& typed : {other.path(), input.path()}) {
            frmOption dialog;
            box(dialog, "txtDefaultOpenDir")->setText(QString::fromStdString(typed));
            dialog.findChild<QPushButton*>("cmdDone")->click();
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(oIni().DefaultOpenDir(), typed);  // for this session
        }
    }
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].title, "Settings not kept");
    EXPECT_EQ(host.messages[0].icon, MsgIcon::Exclamation);
    EXPECT_NE(host.messages[0].text.find("The settings file " + oIni().path() + " cannot be written"),
              std::string::npos)
        << host.messages[0].text;
}

}  // namespace
