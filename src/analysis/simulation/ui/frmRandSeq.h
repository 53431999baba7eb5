#pragma once
// The options of random nucleotide or amino-acid sequences: how many, how
// long, which residue frequencies, and whether they join the loaded ones.
// The window only checks and returns the choices.

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLineEdit;
class QRadioButton;

namespace korvi::analysis::simulation {

class FreqGrid;

class frmRandSeq : public QDialog {
    Q_OBJECT
public:
    explicit frmRandSeq(QWidget* parent = nullptr);

    // lNumSeq 0: nothing loaded. True when Generate passed its checks; then
    // every argument holds the choice (dblFreq 4 values A, C, G, T or 20 in
    // the order A R N D C Q E G H I L K M F P S T W Y V). False: nothing changed.
    static bool GetRndSeqParam(long& lNumSeq, bool& bSeqLenSameAsInput, long& lSeqLen, bool& bIsNucSeq,
                               std::vector<double>& dblFreq, bool& bAddToExisting, QWidget* parent = nullptr);

    void optSeqType_Click(int index);
    void optFreq_Click(int index);
    void optSameAsInput_Click();
    void cmdGo_Click();

private:
    void Form_Load();
    void FillFreqList();

    long lNumInputSeq_ = 0;
    long lNumSeq_ = 10;
    long lSeqLen_ = 1000;
    bool bIsNucSeq_ = true;
    bool bEqualFreq_ = true;
    int byteInputKind_ = 3;
    bool bNoInputData_ = true;
    std::vector<double> dblNucFreq_ = std::vector<double>(4, 0.25);
    std::vector<double> dblAAFreq_ = std::vector<double>(20, 0.05);
    bool bSeqLenSameAsInput_ = false;
    bool bAddToExisting_ = false;
    bool bAccepted_ = false;

    QRadioButton* optSeqType0_;
    QRadioButton* optSeqType1_;
    QLineEdit* txtNumSeq_;
    QRadioButton* optSameAsInput_;
    QRadioButton* optSameLen_;
    QLineEdit* txtSeqLen_;
    QRadioButton* optFreq0_;
    QRadioButton* optFreq1_;
    QCheckBox* chkAdd_;
    FreqGrid* lstFreq_;
};

}  // namespace korvi::analysis::simulation
