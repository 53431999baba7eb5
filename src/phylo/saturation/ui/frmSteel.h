#pragma once
// The options of the quartet test of phylogenetic signal: the kind of data,
// the sections of the report and, above 16 sequences, random quartets or all.

#include <QDialog>

#include <cstdint>

#include "phylo/saturation/mSteel93Test.h"

class QCheckBox;
class QLineEdit;
class QRadioButton;
class QWidget;

namespace korvi::phylo {

class frmSteel : public QDialog {
    Q_OBJECT
public:
    frmSteel(std::int32_t lNumSeq, SteelData byteDatatype, QWidget* parent = nullptr);

    // Shows the window modally. True after "OK" with the outputs set (the
    // data kind as chosen; lNumResample 0 for all quartets); false after
    // "Cancel", the close box, or giving up when no section was chosen, the
    // outputs untouched.
    static bool GetSteelParam(std::int32_t lNumSeq, SteelData& byteDatatype, bool& bOutFreq,
                              std::int32_t& lNumResample, bool& bOutModelTest, bool& bOutQuartetTest, bool& bOutRank,
                              QWidget* parent = nullptr);

private:
    void cndDone_Click();

    std::int32_t lNumSeq_;
    SteelData byteDatatype_ = SteelData::Nucleotide;
    std::int32_t lNumResample_ = 0;
    QRadioButton* optDatatype_[3];
    QCheckBox* chkOutFreq_;
    QCheckBox* chkOutModelTest_;
    QCheckBox* chkOutQuartetTest_;
    QCheckBox* chkOutRank_;
    QWidget* frMoreThan16_;
    QRadioButton* optRandom_;
    QRadioButton* optExhaustive_;
    QLineEdit* txtNumResample_;
};

}  // namespace korvi::phylo
