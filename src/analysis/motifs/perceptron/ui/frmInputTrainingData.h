#pragma once
// The choices of "Open training data": the positive FASTA file, where the
// negative group comes from (a FASTA file, reshuffling, random sequences),
// whether negatives shared with the positives go, and the sequence type.

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::motifs {

class frmInputTrainingData : public QDialog {
    Q_OBJECT
public:
    // True after "Run" with the choices set; false after "Cancel" or the
    // close box, the arguments untouched.
    static bool GetTrainDataParam(std::string& sFileYes, std::uint8_t& NegFile0Reshuffle1Random2, std::string& sFileNo,
                                  bool& bIsNuc, std::int32_t& lNumNeg, bool& bRemovePosFromNeg,
                                  QWidget* parent = nullptr);

    explicit frmInputTrainingData(QWidget* parent = nullptr);

private:
    void ShowNegativeSource();
    void Browse(QLineEdit* box);
    void cmdRun_Click();

    QLineEdit* txtPositive_;
    QLineEdit* txtNegative_;
    QPushButton* cmdBrowseNegative_;
    QRadioButton* optFileNegative_;
    QRadioButton* optReshuffleNegative_;
    QRadioButton* optRandomNegative_;
    QLabel* lblNumNeg_;
    QLineEdit* txtNumNeg_;
    QCheckBox* chkClean_;
    QRadioButton* optNuc_;

    std::string sFileYes_, sFileNo_;
    std::uint8_t source_ = 1;
    bool bIsNuc_ = true, bRemove_ = false;
    std::int32_t lNumNeg_ = 0;
};

}  // namespace korvi::motifs
