#pragma once
// The options of a simulated shotgun sequencing of a genome: the length of
// the sequence, the genomic copies sheared, the clones, the mean fragment
// length, and the base frequencies of a random sequence when none is given.
// The window only checks and returns the choices.

#include <QDialog>

#include <vector>

class QGroupBox;
class QLineEdit;

namespace korvi::analysis::simulation {

class FreqGrid;

class frmSeqLabSimulation : public QDialog {
    Q_OBJECT
public:
    explicit frmSeqLabSimulation(QWidget* parent = nullptr);

    // lSeqLen 0: no sequence given, so the frequencies of A, C, G, T are
    // asked for and come back in dblFreqArray. True when OK passed its
    // checks; false: nothing changed.
    static bool GenLabSimulationParam(long& lSeqLen, long& lNumGenome, long& lNumClone, long& lMeanFragmentLen,
                                      std::vector<double>& dblFreqArray, QWidget* parent = nullptr);

    void cmdDone_Click();

private:
    long lSeqLen_ = 10000;
    long lNumGenome_ = 50;
    long lNumClone_ = 100;
    long lMeanFragmentLen_ = 500;
    bool bEditFreq_ = true;
    std::vector<double> dblNucFreq_ = std::vector<double>(4, 0.25);
    bool bAccepted_ = false;

    QLineEdit* txtSeqLen_;
    QLineEdit* txtNumGenome_;
    QLineEdit* txtNumClone_;
    QLineEdit* txtMeanFragLen_;
    QGroupBox* frFreq_;
    FreqGrid* lstFreq_;
};

}  // namespace korvi::analysis::simulation
