// The Qt file dialogs behind the Host: a save dialog adds the filter's
// extension to a name typed without one, a file whose name holds a double
// quote can be chosen in the open dialogs, every open dialog offers every
// file besides the filters it was asked for, and every dialog opens in a
// folder of the user's, never in the process's working folder.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>

#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "foundation/DialogFolder.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtHost.h"
#include "foundation/ui/QtText.h"
#include "support/QtApp.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
#include "support/ui/MenuRun.h"
#include "support/ui/WindowDriving.h"
#include "foundation/HostRequests.h"

using namespace korvi;

namespace {

// Types the name and presses the dialog's accept button.
void TypeAndAccept(QFileDialog& dialog, const QString& name) {
    dialog.findChild<QLineEdit*>("fileNameEdit")->setText(name);
    auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
    QPushButton* accept = buttons->button(dialog.acceptMode() == QFileDialog::AcceptSave ? QDialogButtonBox::Save
                                                                                           : QDialogButtonBox::Open);
    EXPECT_TRUE(accept->isEnabled()) << name.toStdString();
    accept->click();
    if (dialog.isVisible()) dialog.reject();  // the test must go on
}

class QtFileDialogs : public ::testing::Test {
protected:
    QApplication& app = test::EnsureQApplication();
    QtHost qtHost;
    test::TempFolder folder;
};

TEST_F(QtFileDialogs, ASavedNameWithoutExtensionGetsTheFiltersOne) {
    const FileDialogRequest request{"Save", "FILES (*.txt *.out)", 1, folder.path(), "", true};
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) { TypeAndAccept(dialog, "report"); });
    EXPECT_EQ(qtHost.saveFile(request), folder / "report.txt");
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) { TypeAndAccept(dialog, "report.out"); });
    EXPECT_EQ(qtHost.saveFile(request), folder / "report.out");
}

TEST_F(QtFileDialogs, AFileNameWithADoubleQuoteCanBeOpened) {
    const std::string quoted = folder / "face \"01\".txt";
    test::WriteWholeFile(quoted, "x");
    test::WriteWholeFile(folder / "face02.txt", "x");
    const FileDialogRequest request{"Open", "FILES (*.txt *.dat)", 1, folder.path(), "", true};
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) { TypeAndAccept(dialog, "face \"01\".txt"); });
    EXPECT_EQ(qtHost.openFiles(request), std::vector<std::string>{quoted});
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) { TypeAndAccept(dialog, "face \"01\".txt"); });
    EXPECT_EQ(qtHost.openFile(request), quoted);
}

// Each open dialog lists the request's filters in their order, with the
// request's own chosen, and then "All files (*)" unless a filter of the
// request lists every file already; under it a file of any name is picked,
// and a caller that reads the filter it was left at keeps its own.
TEST_F(QtFileDialogs, EveryOpenDialogOffersAllFilesAfterItsOwnFilters) {
    test::WriteWholeFile(folder / "lm01.csv", "x");
    test::WriteWholeFile(folder / "treefile", "x");
    const struct {
        std::string filter;
        int index;
        QStringList offered;
    } cases[] = {
        {"FILES (*.txt *.dat)", 1, {"FILES (*.txt *.dat)", "All files (*)"}},
        {"Tree files (*.DND);;All files (*)", 1, {"Tree files (*.DND)", "All files (*)"}},
        {"A (*.a);;All Files (*);;B (*.b)", 3, {"A (*.a)", "All Files (*)", "B (*.b)"}},
        {"* Files (*.*)", 1, {"* Files (*.*)", "All files (*)"}},
        {"Files (*.)", 1, {"Files (*.)", "All files (*)"}},
        {"Pearson/FASTA (*.FAS *.fa);;Unknown (*)", 2, {"Pearson/FASTA (*.FAS *.fa)", "Unknown (*)"}},
        {"", 1, {"All files (*)"}},
    };
    for (const auto& c : cases) {
        for (const bool several : {false, true}) {
            SCOPED_TRACE(c.filter + (several ? " (several files)" : " (one file)"));
            int chosenFilter = 0;
            FileDialogRequest request{"Open", c.filter, c.index, folder.path(), "", true};
            request.chosenFilterIndex = &chosenFilter;
            QStringList offered;
            QString selected;
            test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
                offered = dialog.nameFilters();
                selected = dialog.selectedNameFilter();
                dialog.selectNameFilter(offered.back());
                TypeAndAccept(dialog, "lm01.csv");
            });
            const std::vector<std::string> picked =
                several ? qtHost.openFiles(request) : std::vector<std::string>{qtHost.openFile(request).value_or("")};
            EXPECT_EQ(offered, c.offered);
            EXPECT_EQ(selected, c.offered.value(c.index - 1));
            EXPECT_EQ(picked, std::vector<std::string>{folder / "lm01.csv"});
            const bool pickedAnOwnFilter = toQString(c.filter).split(";;").contains(c.offered.back());
            if (!several) {
                EXPECT_EQ(chosenFilter, pickedAnOwnFilter ? c.offered.size() : 0);
            }
        }
    }
    // A save dialog offers what it was asked to: the filter decides the extension.
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) {
        EXPECT_EQ(dialog.nameFilters(), QStringList{"FILES (*.txt *.out)"});
        dialog.reject();
    });
    qtHost.saveFile({"Save", "FILES (*.txt *.out)", 1, folder.path(), "", true});
}

// The working folder of a program started from a desktop menu (`/`) for
// the while of a test, and the last folder chosen in a dialog forgotten.
class StartedFromTheDesktopMenu {
public:
    StartedFromTheDesktopMenu() : before_(std::filesystem::current_path()) {
        std::filesystem::current_path("/");
        NoteDialogChoice("");
    }
    ~StartedFromTheDesktopMenu() {
        NoteDialogChoice("");
        std::filesystem::current_path(before_);
    }
    StartedFromTheDesktopMenu(const StartedFromTheDesktopMenu&) = delete;
    StartedFromTheDesktopMenu& operator=(const StartedFromTheDesktopMenu&) = delete;

private:
    std::filesystem::path before_;
};

// The folder the next file dialog opened in, once `open` has shown it.
template <class Open>
std::string OpenedIn(Open open) {
    std::string shown;
    test::WhenModal<QFileDialog>([&](QFileDialog& dialog) {
        shown = fromQString(dialog.directory().absolutePath());
        dialog.reject();
    });
    open();
    return shown;
}

// With `/` as the working folder, a dialog opens in the folder asked for, or,
// asked for none or for one that is gone, in the folder last chosen in a
// dialog, else in the user's default folder for opening or saving, else at
// home: the open, save and folder dialogs alike. A save dialog never opens
// among the program's own files.
TEST_F(QtFileDialogs, EveryDialogOpensInAFolderOfTheUsersNeverTheWorkingFolder) {
    test::TempFolder settingsFolder, home, opening, saving;
    test::OwnSettings settings(settingsFolder);
    StartedFromTheDesktopMenu desktop;
    oIni().setDefaultOpenDir(opening.path());
    oIni().setDefaultSaveDir(saving.path());
    const std::string gone = folder / "gone";
    const auto openAt = [&](const std::string& asked) {
        return OpenedIn([&] { qtHost.openFile({"Open", "FILES (*.txt)", 1, asked, "", true}); });
    };
    const auto openSeveralAt = [&](const std::string& asked) {
        return OpenedIn([&] { qtHost.openFiles({"Open", "FILES (*.txt)", 1, asked, "", true}); });
    };
    const auto saveAt = [&](const std::string& asked) {
        return OpenedIn([&] { qtHost.saveFile({"Save", "FILES (*.txt)", 1, asked, "", true}); });
    };
    const auto browseAt = [&](const std::string& asked) { return OpenedIn([&] { qtHost.browseFolder("Folder", asked); }); };
    const struct {
        const char* what;
        std::function<std::string(const std::string&)> show;
        std::string defaultFolder;
    } dialogs[] = {{"open", openAt, opening.path()},
                   {"open several", openSeveralAt, opening.path()},
                   {"save", saveAt, saving.path()},
                   {"folder", browseAt, opening.path()}};
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(d.show(folder.path()), folder.path());
        EXPECT_EQ(d.show(""), d.defaultFolder);
        EXPECT_EQ(d.show(gone), d.defaultFolder);
    }

    // A file chosen: the dialogs that ask for no folder open beside it.
    test::WriteWholeFile(folder / "chosen.txt", "x");
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) { TypeAndAccept(dialog, "chosen.txt"); });
    ASSERT_EQ(qtHost.openFile({"Open", "FILES (*.txt)", 1, folder.path(), "", true}), folder / "chosen.txt");
    for (const auto& d : dialogs) {
        SCOPED_TRACE(std::string(d.what) + " after a choice");
        EXPECT_EQ(d.show(""), folder.path());
        EXPECT_EQ(d.show(opening.path()), opening.path());
    }

    // A sample chosen: open dialogs open among the samples, save dialogs
    // pass over the program's own folder, even when asked for it.
    test::WhenModal<QFileDialog>([](QFileDialog& dialog) { TypeAndAccept(dialog, "face01.txt"); });
    ASSERT_EQ(qtHost.openFile({"Open", "FILES (*.txt)", 1, SamplesFolder(), "", true}), SamplesFolder() + "/face01.txt");
    EXPECT_EQ(openAt(""), SamplesFolder());
    EXPECT_EQ(saveAt(""), saving.path());
    EXPECT_EQ(saveAt(SamplesFolder()), saving.path());

    // Nothing chosen, no default folder left: home.
    NoteDialogChoice("");
    oIni().setDefaultOpenDir(gone);
    oIni().setDefaultSaveDir(gone);
    const char* oldHome = std::getenv("HOME");
    const std::string keptHome = oldHome ? oldHome : "";
    setenv("HOME", home.path().c_str(), 1);
    for (const auto& d : dialogs) EXPECT_EQ(d.show(""), home.path()) << d.what;
    oldHome ? setenv("HOME", keptHome.c_str(), 1) : unsetenv("HOME");
}

// No code asks a dialog (or anything else) to start in the working folder:
// the program does not read it.
TEST(FileDialogCensus, NoCodeReadsTheWorkingFolder) {
    const auto read = test::SourceLines({"current_path(", "currentPath(", "getcwd(", "QDir::current()"},
                                        std::regex("^#include"));
    for (const auto& [line, places] : read) ADD_FAILURE() << places.front() << ": " << line;
}

// Every file dialog the program shows is the Host's, whose open dialogs offer
// every file: no code beside it makes a dialog of its own.
TEST(FileDialogCensus, EveryFileDialogIsTheHosts) {
    const auto made = test::SourceLines({"QFileDialog", "getOpenFileName", "getSaveFileName"},
                                        std::regex("^#include"));
    for (const auto& [line, places] : made)
        EXPECT_TRUE(line.starts_with("src/foundation/ui/QtHost.")) << places.front() << ": " << line;
    EXPECT_FALSE(made.empty()) << "the census found not even the Host's dialogs";
}

}  // namespace
