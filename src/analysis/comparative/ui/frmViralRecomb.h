#pragma once
// "Detecting viral recombination and mapping recombination sites": Simplot,
// BootScan or blocks of incompatible sites on copies of the buffer's
// sequences; the scans are drawn as lines, the compatibility matrix can be
// saved as RTF.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::analysis::comparative {

class frmViralRecomb : public QDialog {
    Q_OBJECT
public:
    frmViralRecomb(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName, std::int32_t lNumSeq,
                   std::int32_t lSeqLen, int Nuc0AA1Cod2, QWidget* parent = nullptr);

    // Shows the window modally; true with the report after a finished run,
    // false (sOut untouched) after Cancel or the close box.
    static bool DoViralRecomb(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                              std::int32_t lNumSeq, std::int32_t lSeqLen, int Nuc0AA1Cod2, std::string& sOut,
                              QWidget* parent = nullptr);

private:
    void FillOptionLists();
    void MethodClick();
    void DistanceClick();
    void cmdRun_Click();
    void RunScan();
    void RunCompatibility();
    // A refused entry: the message, the focus on the box, the window stays.
    bool Refuse(const std::string& message, QLineEdit* box);

    std::vector<std::string> seqs_, names_;
    std::int32_t n_, L_;
    int kind_;
    const int dataKind_;
    bool bDone_ = false;
    std::string report_;

    QComboBox* cboMethod_;
    QGroupBox* frOption_;
    QLineEdit* txtWinSize_;
    QLineEdit* txtStepSize_;
    QCheckBox* chkNucBased_;
    QComboBox* cboDistance_;
    QLabel* lblAlphaW_;
    QLineEdit* txtAlphaW_;
    QComboBox* cboQuery_;
    QGroupBox* frResample_;
    QRadioButton* optBootstrap_;
    QRadioButton* optJackknife_;
    QLineEdit* txtNumSet_;
    QCheckBox* chkSaveCompMat_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::analysis::comparative
