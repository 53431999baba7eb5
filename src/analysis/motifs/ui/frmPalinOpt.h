#pragma once
// The options of the palindrome distances: the lengths of palindromes and
// stem-loops, the distance between profiles, resampling and the table.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korvi::motifs {

class frmPalinOpt : public QDialog {
    Q_OBJECT
public:
    // True after OK with the values set (NumResample 1 when no resampling
    // was chosen); false after Cancel or the close box, the arguments
    // untouched.
    static bool GetParam(std::int32_t& MinPalinLen, std::int32_t& MaxPalinLen, std::int32_t& MinStemLen,
                         std::int32_t& MaxLoopLen, std::int32_t& MeanAbs0MeanSqr1, std::int32_t& NumResample,
                         bool& bBoot, bool& bOut, QWidget* parent = nullptr);

private:
    explicit frmPalinOpt(QWidget* parent);
    void cmdOK_Click();

    std::int32_t MinPalinLen_ = 5, MaxPalinLen_ = 15, MinStemLen_ = 5, MaxLoopLen_ = 7, MeanAbs0MeanSqr1_ = 0,
                 NumResample_ = 0;
    bool bBoot_ = true, bOut_ = false;
    QLineEdit* txtMinPalinLen_;
    QLineEdit* txtMaxPalinLen_;
    QLineEdit* txtMinStemLen_;
    QLineEdit* txtMaxLoopLen_;
    QComboBox* cboDist_;
    QCheckBox* chkResample_;
    QLineEdit* txtNumResample_;
    QRadioButton* optBoot_;
    QCheckBox* chkOut_;
};

}  // namespace korvi::motifs
