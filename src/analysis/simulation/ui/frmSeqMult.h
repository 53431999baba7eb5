#pragma once
// The window of a batch of data sets of equal size (the multi-set record):
// one genetic distance and one tree-building method for every set, then the
// consensus of the trees, or the distance matrices alone in one file.

#include <QDialog>

#include <string>

#include "tree/build/DistOptRecords.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::analysis::simulation {

class frmSeqMult : public QDialog {
    Q_OBJECT
public:
    explicit frmSeqMult(std::int16_t Nuc0AA1Cod2, QWidget* parent = nullptr);

    // Shows the window on tMultSet for data of that kind (0 nucleotide, 1
    // amino acid, 2 codon). After Cancel or the close box: false, outcome
    // Cancel, sOut and sError as they were. Otherwise the report and the
    // error text, and true exactly for outcome Done.
    static bool RunSeqMult(std::int16_t Nuc0AA1Cod2, tree::Done0Cancel1Error2& Done0Cancel1Error2, std::string& sOut,
                           std::string& sError, QWidget* parent = nullptr);

    void cboNucAADis_Click();
    void chkBranchSwap_Click();
    void optMethod_Click();
    void chkJumble_Click();
    void cboInitialTree_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

private:
    void Form_Load();
    void ForgetUserTrees();
    void EnableNumJumble();
    std::string ChosenDistance() const;
    std::string MatrixFilePath() const;

    std::int16_t iDataKind_;
    tree::Done0Cancel1Error2 iOutcome_ = tree::Done0Cancel1Error2::Cancel;
    std::string sReport_;
    std::string sErrText_;
    tree::UserTreeList userTrees_;

    QGroupBox* frNucAADis_;
    QComboBox* cboNucAADis_;
    QCheckBox* chkEstimateK_;
    QLineEdit* txtAlpha_;
    QGroupBox* frCodDis_;
    QComboBox* cboCodDis_;
    QLineEdit* txtKsKaWt_;
    QRadioButton* optMethodNJ_;
    QRadioButton* optMethodFastME_;
    QRadioButton* optMethodFitch_;
    QRadioButton* optMethodUPGMA_;
    QCheckBox* chkOutDisOnly_;
    QGroupBox* frFastME_;
    QComboBox* cboInitialTree_;
    QCheckBox* chkBranchSwap_;
    QComboBox* cboTreeEval_;
    QGroupBox* frNonFastMeOpt_;
    QCheckBox* chkJumble_;
    QLabel* lblNumJumble_;
    QLineEdit* txtNumJumble_;
    QCheckBox* chkGlobal_;
    QLabel* lblOutGr_;
    QComboBox* cboOG_;
    QProgressBar* ProgressBar1_;
    QProgressBar* ProgressBar2_;
};

}  // namespace korvi::analysis::simulation
