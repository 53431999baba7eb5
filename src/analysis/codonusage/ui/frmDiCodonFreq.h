#pragma once
// The options of the di-codon table: matrices or one column of pairs, and
// whether to test the association.

#include <QDialog>

class QCheckBox;
class QRadioButton;

namespace korvi::analysis::codonusage {

class frmDiCodonFreq : public QDialog {
    Q_OBJECT
public:
    explicit frmDiCodonFreq(QWidget* parent = nullptr);

    // Shows a fresh window modally; after Run sets both choices and answers
    // true, after the close box answers false and sets nothing.
    static bool AnaDiCodFreq(bool& bMatOut, bool& bStatOut, QWidget* parent = nullptr);

    void cmdRun_Click();

private:
    QRadioButton* optMatOut_;
    QCheckBox* chkStatOut_;
    bool accepted_ = false;
    bool bMatOut_ = false;
    bool bStatOut_ = true;
};

}  // namespace korvi::analysis::codonusage
