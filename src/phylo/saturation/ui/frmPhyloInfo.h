#pragma once
// The options of the phylogenetic-information measure: the distance, the
// resampling and the number of data sets.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "tree/build/DistOptRecords.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::phylo {

class frmPhyloInfo : public QDialog {
    Q_OBJECT
public:
    // Nuc0AA1Cod2: the kind of the sequences. True only when a run finished
    // (outcome Done, report in sOut); Cancel or the close box give outcome
    // Cancel and leave sOut and sError; an error the user let pass gives
    // outcome Error with its text in sError.
    static bool RunPhyloInfo(std::int16_t Nuc0AA1Cod2, tree::Done0Cancel1Error2& outcome,
                             const std::vector<std::string>& sSeqName, const std::vector<std::string>& sSeq,
                             std::int32_t lNumSeq, std::int32_t lSeqLen, std::string& sOut, std::string& sError,
                             QWidget* parent = nullptr);

private:
    frmPhyloInfo(std::int16_t Nuc0AA1Cod2, const std::vector<std::string>& sSeq, std::int32_t lNumSeq,
                 std::int32_t lSeqLen, QWidget* parent);
    void cboNucAADis_Click();
    void cmdDone_Click();
    double ChosenAlpha() const;
    std::int32_t ChosenNumSet() const;

    std::int16_t kind_;
    const std::vector<std::string>& seqs_;
    std::int32_t lNumSeq_, lSeqLen_;
    tree::Done0Cancel1Error2 status_ = tree::Done0Cancel1Error2::Cancel;
    std::string sOut_, sError_;
    QComboBox* cboNucAADis_;
    QComboBox* cboCodDis_;
    QLabel* lblAlpha_;
    QLineEdit* txtAlpha_;
    QLineEdit* txtKsKaWt_;
    QRadioButton* optBootstrap_;
    QLineEdit* txtNumSet_;
};

}  // namespace korvi::phylo
