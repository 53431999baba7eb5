// The Qt file dialogs behind the Host: a save dialog adds the filter's
// extension to a name typed without one, and a file whose name holds a double
// quote can be chosen in the open dialogs.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "foundation/ui/QtHost.h"
#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "foundation/HostRequests.h"

using namespace korvi;

namespace {

// Runs `act` on the file dialog once it is up.
void WhenDialogShows(std::function<void(QFileDialog&)> act) {
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        act(*dialog);
    });
}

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
    WhenDialogShows([](QFileDialog& dialog) { TypeAndAccept(dialog, "report"); });
    EXPECT_EQ(qtHost.saveFile(request), folder / "report.txt");
    WhenDialogShows([](QFileDialog& dialog) { TypeAndAccept(dialog, "report.out"); });
    EXPECT_EQ(qtHost.saveFile(request), folder / "report.out");
}

TEST_F(QtFileDialogs, AFileNameWithADoubleQuoteCanBeOpened) {
    const std::string quoted = folder / "face \"01\".txt";
    test::WriteWholeFile(quoted, "x");
    test::WriteWholeFile(folder / "face02.txt", "x");
    const FileDialogRequest request{"Open", "FILES (*.txt *.dat)", 1, folder.path(), "", true};
    WhenDialogShows([](QFileDialog& dialog) { TypeAndAccept(dialog, "face \"01\".txt"); });
    EXPECT_EQ(qtHost.openFiles(request), std::vector<std::string>{quoted});
    WhenDialogShows([](QFileDialog& dialog) { TypeAndAccept(dialog, "face \"01\".txt"); });
    EXPECT_EQ(qtHost.openFile(request), quoted);
}

}  // namespace
