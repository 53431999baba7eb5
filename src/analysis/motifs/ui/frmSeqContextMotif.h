#pragma once
// The extraction of sequence contexts: around the non-initiating AUGs of
// sequences that begin with AUG, or around every occurrence of a typed
// motif, written to two FASTA files with a report.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::motifs {

class frmSeqContextMotif : public QDialog {
    Q_OBJECT
public:
    frmSeqContextMotif(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                       std::int32_t lNumSeq, const std::string& sSavePath, bool bIsCDS, bool bIsAA,
                       QWidget* parent = nullptr);

    // Shows a fresh window modally over the sequences (copied). True after a
    // run, with its report in sOut; false after Cancel or the close box,
    // sOut untouched. sSavePath gets a final "/" when it lacks one.
    static bool SeqContextMotif(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                                std::int32_t lNumSeq, std::string& sSavePath, bool bIsCDS, std::string& sOut,
                                bool bIsAA = false, QWidget* parent = nullptr);

    void optAUG_Click();
    void optMotif_Click();
    void cmdBrowsePositive_Click();
    void cmdBrowseNegative_Click();
    void cmdRun_Click();
    void cmdCancel_Click();

private:
    void setFileNames(bool augMode);
    void browse(QLineEdit* box);

    std::vector<std::string> sSeq_, sName_;
    std::int32_t lNumSeq_;
    std::string sSavePath_;
    bool bIsAA_;
    QRadioButton* optAUG_;
    QRadioButton* optMotif_;
    QLabel* lblMotif_;
    QLineEdit* txtMotif_;
    QCheckBox* chkSkipFirst_;
    QLineEdit* txtNumFlankingLeft_;
    QLineEdit* txtNumFlankingRight_;
    QLineEdit* txtFileName1_;
    QLineEdit* txtFileName2_;
    QProgressBar* ProgressBar1_;
    bool accepted_ = false;
    std::string report_;
};

}  // namespace korvi::motifs
