#pragma once
// The parameters of the ZRT multiple alignment: constant-cost insertion,
// gap penalties, a substitution matrix or match and mismatch scores, and
// whether the input order is kept.

#include <QDialog>

#include "align/zrt/mZRT.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace korvi::align {

class frmZRTAlnParam : public QDialog {
    Q_OBJECT
public:
    frmZRTAlnParam(bool bIsDNA, bool bPairwise, QWidget* parent = nullptr);

    // Shows a fresh window modally with the defaults of the data kind. True
    // after "Go" with the accepted values; after Cancel or the close box
    // false, and nothing is set. bPairwise hides "Keep original sequence
    // order" (which then stays false).
    static bool GetAlnParam(bool bIsDNA, std::int32_t& lMinLenForConstPenalty, std::int32_t& lGapOpen,
                            std::int32_t& lGapExtend, std::int32_t& lMatch, std::int32_t& lMismatch,
                            bool& bUseSubMat, std::int32_t& lSubMatInd, bool bPairwise, bool& bKeepOriginalOrder,
                            QWidget* parent = nullptr);

    void chkSubMat_Click();
    void cmdHelp_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

private:
    ZrtDefaultTexts defaults_;
    QLineEdit* txtMinLenForConstPenalty_;
    QLineEdit* txtGapOpen_;
    QLineEdit* txtGapExtend_;
    QLineEdit* txtMatch_;
    QLineEdit* txtMisMatch_;
    QLabel* lblMatch_;
    QLabel* lblMisMatch_;
    QCheckBox* chkSubMat_;
    QComboBox* cboSubMat_;
    QCheckBox* chkKeepOriginalOrder_;
    bool accepted_ = false;
    ZrtParam chosen_;
};

}  // namespace korvi::align
