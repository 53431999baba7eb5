#pragma once
// The "Process GenBank File" window: what to extract from an indexed GenBank
// file, with the widths, the "Between" switch and the naming choices. The
// options for which the file holds no features are disabled.

#include <QDialog>

#include <map>
#include <string>

#include "seqio/databases/GBChoice.h"
#include "seqio/databases/GBIndex.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLineEdit;
class QRadioButton;

namespace korvi::seqio {

class frmReadGBHuge : public QDialog {
    Q_OBJECT
public:
    explicit frmReadGBHuge(const GBIndex& flags, QWidget* parent = nullptr);

    // Shows the window modally; true with the choice on OK, false on Cancel
    // or the close box (the choice is then untouched).
    static bool GetWhat2X(const GBIndex& flags, GBChoice& choice, QWidget* parent = nullptr);

    const GBChoice& choice() const { return choice_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QRadioButton* addOption(const char* name, const char* caption, int row, bool indented, bool enabled);
    void Option_Click(const std::string& name);
    void cmdDone_Click();
    void cmdCancel_Click();
    std::string selectedOption() const;

    GBChoice choice_;
    bool accepted_ = false;
    QGridLayout* grid_;
    std::map<std::string, QRadioButton*> options_;
    std::map<std::string, int> rows_;
    QCheckBox* chkComplete_;
    QCheckBox* chkLocation_;
    QCheckBox* chkBetween_;
    QLineEdit* txtNumNuc_;
    QGroupBox* frSeqName_;
    std::map<std::string, QRadioButton*> idOptions_;
    QComboBox* cboAddToSeqName_;
};

}  // namespace korvi::seqio
