/*
 * Lets the user edit two folders of the settings record through two text boxes. Form_Load fills
 * the boxes from the record, the Browse buttons change only the boxes, and Done copies both back
 * and saves. The boxes hold the working values in between, so Cancel has nothing to undo.
 */
#include "foundation/ui/frmOption.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi {

using named::Button;

frmOption::frmOption(QWidget* parent) : QDialog(parent) {
    setObjectName("frmOption");
    setWindowTitle("Setup options");

    auto* frame = new QGroupBox(this);
    frame->setObjectName("FrOpt");
    auto* grid = new QGridLayout(frame);
    auto* lblOutDir = new QLabel("Default output directory:", frame);
    lblOutDir->setObjectName("lblOutDir");
    txtDefaultSaveDir_ = new QLineEdit(frame);
    txtDefaultSaveDir_->setObjectName("txtDefaultSaveDir");
    txtDefaultSaveDir_->setMinimumWidth(240);
    auto* cmdBrowseOut = Button("cmdBrowseOut", "Browse", frame);
    auto* lblSaveDir = new QLabel("Default data input directory:", frame);
    lblSaveDir->setObjectName("lblSaveDir");
    txtDefaultOpenDir_ = new QLineEdit(frame);
    txtDefaultOpenDir_->setObjectName("txtDefaultOpenDir");
    auto* cmdBrowseIn = Button("cmdBrowseIn", "Browse", frame);
    grid->addWidget(lblOutDir, 0, 0);
    grid->addWidget(txtDefaultSaveDir_, 0, 1);
    grid->addWidget(cmdBrowseOut, 0, 2);
    grid->addWidget(lblSaveDir, 1, 0);
    grid->addWidget(txtDefaultOpenDir_, 1, 1);
    grid->addWidget(cmdBrowseIn, 1, 2);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdDone = Button("cmdDone", "Done", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdDone);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frame);
    layout->addLayout(buttons);

    connect(cmdBrowseIn, &QPushButton::clicked, this, &frmOption::cmdBrowseIn_Click);
    connect(cmdBrowseOut, &QPushButton::clicked, this, &frmOption::cmdBrowseOut_Click);
    connect(cmdDone, &QPushButton::clicked, this, &frmOption::cmdDone_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmOption::cmdCancel_Click);

    // Loading comes last because Form_Load writes into the text boxes built above.
    GuardCommand([this] { Form_Load(); });
}

// A stored folder that does not exist is replaced by the home folder in the box only. The record
// changes when Done is clicked, and then receives the home folder unless the user entered another.
void frmOption::Form_Load() {
    const std::string& save = oIni().DefaultSaveDir();
    txtDefaultSaveDir_->setText(toQString(FolderExists(save) ? save : HomeFolder()));
    const std::string& open = oIni().DefaultOpenDir();
    txtDefaultOpenDir_->setText(toQString(FolderExists(open) ? open : HomeFolder()));
}

// The chooser starts at the typed folder when it exists, else at the stored one.
void frmOption::browseInto(QLineEdit* box, bool inputFolder) {
    GuardCommand([&] {
        // The box is read at each click, so a path edited by hand counts before it is stored.
        std::string typed = fromQString(box->text());
        std::string stored = inputFolder ? oIni().DefaultOpenDir() : oIni().DefaultSaveDir();
        auto chosen = host().browseFolder("Select data directory", FolderExists(typed) ? typed : stored);
        // No choice, or an empty one, leaves the typed text alone.
        if (chosen && !chosen->empty()) box->setText(toQString(*chosen));
    });
}

// The flag must match the box, as it selects the stored folder used when the typed one does not
// exist.
void frmOption::cmdBrowseIn_Click() { browseInto(txtDefaultOpenDir_, true); }

void frmOption::cmdBrowseOut_Click() { browseInto(txtDefaultSaveDir_, false); }

void frmOption::cmdDone_Click() {
    GuardCommand([this] {
        // The typed folders are stored without a check that they exist; Form_Load makes that check
        // when the window is next built.
        oIni().setDefaultOpenDir(fromQString(txtDefaultOpenDir_->text()));
        oIni().setDefaultSaveDir(fromQString(txtDefaultSaveDir_->text()));
        // Folders that cannot be kept still serve this session; the user has
        // been told so, once.
        oIni().Save();
        // Closing comes after Save(), so an exception from the lines above skips it.
        accept();
    });
}

void frmOption::cmdCancel_Click() { reject(); }

}  // namespace korvi
