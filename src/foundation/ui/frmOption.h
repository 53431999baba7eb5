#pragma once
// The Options window: the default output folder and the default data input
// folder of the settings record. Confirming stores both and writes the record.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace korvi {

class frmOption : public QDialog {
    Q_OBJECT
public:
    explicit frmOption(QWidget* parent = nullptr);

    void cmdBrowseIn_Click();
    void cmdBrowseOut_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    void browseInto(QLineEdit* box, bool inputFolder);

    QLineEdit* txtDefaultSaveDir_;
    QLineEdit* txtDefaultOpenDir_;
};

}  // namespace korvi
