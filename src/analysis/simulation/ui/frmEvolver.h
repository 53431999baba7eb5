#pragma once
// The simulation window: nucleotide, amino-acid or codon sequences evolving
// along a tree, simulated by evolver. One data set comes back to the caller;
// several sets go to the multi-set record and are analysed there.

#include <QDialog>

#include <string>
#include <vector>

#include "analysis/simulation/SimuInput.h"
#include "sequence/GenCode.h"

class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QRadioButton;
class QStackedWidget;
class QTabBar;

namespace korvi::analysis::simulation {

class frmEvolver : public QDialog {
    Q_OBJECT
public:
    explicit frmEvolver(QWidget* parent = nullptr);

    // Every argument in and out. lInOutSeqType: 1 nucleotide, 2 amino acid,
    // 3 codon (0 out when no sequences came in). True after a successful
    // simulation: with lNumSet 1 the sequences, names ("S1", ... when none
    // came in), count, length (whole codons for codon data) and type of the
    // simulated set; with more sets the report in sOut, the sets in tMultSet.
    // codonCode, when given, receives the genetic code a codon set evolved
    // under; the program's own code is left as it was.
    static bool GetSimuSeq(std::int32_t& lInOutSeqType, std::int32_t& lInOutNumSeq, std::int32_t& lInOutSeqLen,
                           std::vector<std::string>& sSeq, std::vector<std::string>& sName, std::int32_t& lNumSet,
                           std::string& sOut, QWidget* parent = nullptr,
                           sequence::GenCodeTable* codonCode = nullptr);

    // Forgets what the window kept from earlier showings (its tree, data and
    // choices), as when the program starts.
    static void ForgetKeptState();

    void TabStrip1_Click(int index);
    void cboModel_Click();
    void cboGenCode_Click();
    void optTree_Click(int Index);
    void cmdDone_Click();

private:
    void Form_Load();
    void WriteFreqText(SimuType type);
    // Takes the tree for the run; false after telling why it cannot be used
    // (`file`, when given, is where the tree was read).
    bool UseTree(const std::string& tree, const std::string& file = "");
    // The model's typed values of a run type, each read whole or refused
    // naming its box.
    struct ModelValues {
        double treeLen = 0, kappa = 0, alpha = 0, omega = 0;
        std::int32_t numCat = 0;
    };
    ModelValues ReadModelValues(SimuType type) const;
    AAModel AAModelChosen() const;
    AAMatrix AAMatrixChosen() const;
    sequence::GenCodeTable GenCodeChosen() const;
    bool SimulateOneSet(SimuType type, const ModelValues& values);
    bool SimulateManySets(SimuType type, const ModelValues& values);
    bool RunSimulation(SimuType type, const ModelValues& values);

    QTabBar* TabStrip1_;
    QStackedWidget* frames_;
    QComboBox* cboModel0_;
    QComboBox* cboModel1_;
    QCheckBox* chkSubMat_;
    QComboBox* cboSubMat_;
    QComboBox* cboGenCode_;
    QLabel* lblGenCodeInfo_;
    QLineEdit* txtKappa0_;
    QLineEdit* txtAlpha0_;
    QLineEdit* txtNumCat0_;
    QLineEdit* txtAlpha1_;
    QLineEdit* txtNumCat1_;
    QLineEdit* txtOmega_;
    QLineEdit* txtKappa1_;
    QRadioButton* optTree0_;
    QRadioButton* optTree1_;
    QLineEdit* txtTreeLen_;
    QLineEdit* txtNumSeq_;
    QLineEdit* txtSeqLen_;
    QLineEdit* txtNumSet_;
    QPlainTextEdit* txtFreq_;
};

}  // namespace korvi::analysis::simulation
