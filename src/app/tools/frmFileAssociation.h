#pragma once
// Registers the program with the desktop for one typed extension or for every
// sequence-file extension it reads.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::app {

class frmFileAssociation : public QDialog {
    Q_OBJECT
public:
    explicit frmFileAssociation(QWidget* parent = nullptr);

    void cmdOK_Click();

    QRadioButton* optRegisterAll;
    QRadioButton* optInputFileExtension;
    QLineEdit* txtFileExtension;
    QLabel* lblInstruction;
    QPushButton* cmdOK;
};

// The instruction text of the window.
QString FileAssociationInstructions();

}  // namespace korvi::app
