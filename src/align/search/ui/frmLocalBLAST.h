#pragma once
// The BLAST window: one of three jobs with the BLAST+ programs — make a
// local database from a FASTA file, describe a database, or search a FASTA
// file of queries against a database. The job's result text goes to the
// main display.

#include <QDialog>

#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::align {

class frmLocalBLAST : public QDialog {
    Q_OBJECT
public:
    explicit frmLocalBLAST(QWidget* parent = nullptr);

    // Shows a fresh window modally. True when a job left a result text, which
    // goes to sOut; false after Cancel, a cancelled database choice, a search
    // without hits or a failed search (the user has been told), sOut untouched.
    static bool DoLocalBlast(std::string& sOut, QWidget* parent = nullptr);

    void cboBlastJob_Click();
    void optNuc_Click();
    void optAA_Click();
    void cmdBrowseFasFile_Click();
    void cmdBrowseLocalDB_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    void runJob();

    QComboBox* cboBlastJob_;
    QGroupBox* frOption_;
    QLineEdit* txtFasFile_;
    QLabel* lblBlastDbName_;
    QLineEdit* txtBlastDbName_;
    QLabel* lblLocalDB_;
    QLineEdit* txtLocalDB_;
    QRadioButton* optNuc_;
    QRadioButton* optAA_;
    QLabel* lblEval_;
    QLineEdit* txtEval_;
    QLabel* lblWordSize_;
    QLineEdit* txtWordSize_;
    QCheckBox* chkUngapped_;
    QLabel* lblStrand_;
    QComboBox* cboStrand_;
    std::string result_;
};

}  // namespace korvi::align
