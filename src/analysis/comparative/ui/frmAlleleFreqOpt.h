#pragma once
// How an allele-frequency file is analysed: distances between populations
// (one of four, optionally with resampled matrices) followed by a tree, a
// clock test or a dating; or the likelihood trees of continuous characters.

#include <QDialog>
#include <cstdint>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::analysis::comparative {

class frmAlleleFreqOpt : public QDialog {
    Q_OBJECT
public:
    explicit frmAlleleFreqOpt(std::int32_t NumLoci, QWidget* parent = nullptr);

    // True after "Run", with the choices in the outputs; false after Cancel
    // or the close box (the outputs are then left alone).
    static bool GetAlleleFreqParam(bool& bDistance, std::int16_t& CavalliSforza0Nei1Reinolds2Dsmm3,
                                   std::int32_t& lNumResample, std::int16_t& Boot1Jack2, std::int32_t NumLoci,
                                   std::uint8_t& WhatToDo, QWidget* parent = nullptr);

    void optMethod_Click(int index);
    void chkResample_Click();
    void cmdDone_Click();

private:
    static constexpr std::int32_t kMostDataSets = 100000;
    // The box of the number of data sets, read whole, refused outside 1..kMostDataSets.
    std::int32_t NumberOfDataSets() const;

    std::int32_t NumLoci_;
    bool done_ = false;
    QRadioButton* optWhatToDo_[3];
    QRadioButton* optMethod_[2];
    QGroupBox* frDistOpt_;
    QComboBox* cboGenDist_;
    QCheckBox* chkResample_;
    QRadioButton* optBootStrap_;
    QRadioButton* optJackKnife_;
    QLabel* lblNumofDatasets_;
    QLineEdit* txtNumofDatasets_;
    QPushButton* cmdDone_;
};

}  // namespace korvi::analysis::comparative
