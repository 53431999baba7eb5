#pragma once
// The options of random protein-coding sequences: how many, how long, which
// codon frequencies (equal, from the three codon sites, or the codons' own),
// and whether they join the loaded ones. The window only checks and returns
// the choices.

#include <QDialog>

#include <array>
#include <string>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace korvi::analysis::simulation {

class FreqGrid;

class frmRandCodSeq : public QDialog {
    Q_OBJECT
public:
    explicit frmRandCodSeq(QWidget* parent = nullptr);

    // SortedCodon: the 64 codons of the current code, stop codons "---".
    // True when Generate passed its checks; CodFreq takes the grid's values
    // only with option 2. False: nothing changed.
    static bool GetRndCodSeqParam(long& lNumSeq, bool& bSeqLenSameAsInput, long& lSeqLen,
                                  const std::array<std::string, 64>& SortedCodon, std::array<double, 64>& CodFreq,
                                  long lNumSense, std::uint8_t& EqualFreq0CPSite1Codon2, bool& bAddToExisting,
                                  QWidget* parent = nullptr);

    void optFreq_Click(int index);
    void cmdGo_Click();

private:
    void Form_Load();
    void FillCodFreqList(bool bEqual);

    long lNumSeq_ = 10;
    long lSeqLen_ = 999;
    std::array<std::string, 64> sCodon_;
    std::array<double, 64> dblCodFreq_{};
    double dblEqualFreq_ = 0;
    std::uint8_t byteFreqOption_ = 0;
    bool bNoInputData_ = true;
    bool bSeqLenSameAsInput_ = false;
    bool bAddToExisting_ = false;
    bool bAccepted_ = false;

    QLineEdit* txtNumSeq_;
    QRadioButton* optSameAsInput_;
    QRadioButton* optSameLen_;
    QLineEdit* txtSeqLen_;
    QRadioButton* optFreq_[3];
    QCheckBox* chkAdd_;
    FreqGrid* lstFreq_;
};

}  // namespace korvi::analysis::simulation
