#pragma once
// The scoring scheme of pairwise alignment: gap-open and gap-extension
// penalties and a substitution matrix from the lists of the data kind.

#include <QDialog>

#include "align/pairwise/PairwiseAlnParam.h"
#include "numeric/Matrix.h"

class QComboBox;
class QLineEdit;

namespace korvi::align {

class frmPairwiseAlnParam : public QDialog {
    Q_OBJECT
public:
    explicit frmPairwiseAlnParam(int Nuc0AA1Cod2, QWidget* parent = nullptr);

    // Shows a fresh window modally for Nuc0AA1Cod2 (0 nucleotide, 1 amino
    // acid, 2 codon). True after "Go" with the penalties, the residue string
    // and its length, the square score table (64 x 64 over codon indices for
    // codons, while sCode stays the amino-acid letters) and the matrix name;
    // after Cancel or the close box false, and nothing is set.
    static bool GetAlnParam(int Nuc0AA1Cod2, std::int32_t& lGapOpen, std::int32_t& lGapExtend, std::string& sCode,
                            std::int32_t& CodeLen, numeric::Matrix& SubMat, std::string& sScoreMatName,
                            QWidget* parent = nullptr);

    void cboSubMat_Click();
    void cmdDone_Click();
    void cmdCancel_Click();
    void cmdHelp_Click();

private:
    int kind_;
    QLineEdit* txtGapOpen_;
    QLineEdit* txtGapExtend_;
    QComboBox* cboSubMat_;
    bool accepted_ = false;
    AlnParam chosen_;
};

}  // namespace korvi::align
