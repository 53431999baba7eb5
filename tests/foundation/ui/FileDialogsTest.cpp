// The Qt file dialogs behind the Host: a save dialog adds the filter's
// extension to a name typed without one, a file whose name holds a double
// quote can be chosen in the open dialogs, and every open dialog offers every
// file besides the filters it was asked for.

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

#include "foundation/ui/QtHost.h"
#include "foundation/ui/QtText.h"
#include "support/QtApp.h"
#include "support/SourceCensus.h"
#include "support/TempFolder.h"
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
