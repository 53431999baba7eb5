#pragma once
// "Find best nuc. sub. model": the user picks one unrooted tree (a new
// distance tree, or a tree file checked in the tree editor) and whether rates
// vary over sites; "Go!" fits eight nucleotide models with baseml and writes
// the report (phylo/ml/BestNucModel.h). A fresh window for every call.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace korvi {
class ProgressSink;
}

namespace korvi::phylo {

class frmMLBestModel : public QDialog {
    Q_OBJECT
public:
    // True with the report in sOut when the fits ran to their end; false
    // otherwise, sOut untouched and sErr saying why when there is a reason
    // not yet told (empty when the window was closed without a run).
    static bool BestNucModel(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                             std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut, std::string& sErr,
                             QWidget* parent = nullptr);

    frmMLBestModel(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                   std::int32_t lNumSeq, std::int32_t lSeqLen, QWidget* parent = nullptr);
    ~frmMLBestModel() override;

    void optNewTree_Click();
    void optUserTree_Click();
    void chkVarRate_Click();
    void cmdGo_Click();

    // Sites left after the removal of unresolved sites.
    std::int32_t siteCount() const { return lSeqLen_; }
    const std::string& tree() const { return sTree_; }
    bool runDone() const { return bRunDone_; }
    const std::string& report() const { return sReport_; }

private:
    void BuildControls();
    void Form_Load();
    // The tree in placeholder form, or false after a message.
    bool TakeTree(std::string tree);

    std::vector<std::string> sSeq_, sSeqName_, sSeqTmpName_;
    std::int32_t lNumSeq_ = 0, lSeqLen_ = 0;
    std::string sTree_;
    double dKappa_ = 2.0;
    numeric::DistMatrix dDistMat_;
    double dAlphaEst_ = 0.0;
    bool bRunDone_ = false;
    std::string sReport_;

    QGroupBox* frTree_;
    QRadioButton* optNewTree_;
    QRadioButton* optUserTree_;
    QCheckBox* chkTreeLenAsInitial_;
    QCheckBox* chkVarRate_;
    QCheckBox* chkFixAlpha_;
    QLineEdit* txtAlpha_;
    QLabel* lblInfo_;
    QProgressBar* ProgressBar1_;
    QPushButton* cmdGo_;
    std::unique_ptr<ProgressSink> bar_;
};

}  // namespace korvi::phylo
