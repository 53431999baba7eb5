#pragma once
// "External alignment program": the options of a MAFFT or MUSCLE run on the
// sequences in memory or on every data set of a multi-set file, and the
// multi-set alignment through clustalw.

#include <QDialog>

#include <cstdint>
#include <string>

#include "align/external/ExternalAlign.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::align {

class frmExternalAlign : public QDialog {
    Q_OBJECT
public:
    frmExternalAlign(std::uint8_t Nuc0AA1Cod2, ExternalProgram program, bool bMult, QWidget* parent = nullptr);

    // Aligns the buffer (bMult false) or every set of the multi-set record
    // (bMult true; CLUSTAL only then) with the program. True when the
    // alignment was carried out and stored; false when the user cancelled
    // (sErr empty), no program was found, or the run failed (sErr holds why;
    // nothing in memory changed). For the buffer the window's own choice says
    // whether codon data go through their translations; for the record
    // bCodSeqAlignAsCod does.
    static bool ExternalAlignProg(std::uint8_t Nuc0AA1Cod2, ExternalProgram program, std::string& sErr, bool bMult,
                                  bool bCodSeqAlignAsCod, QWidget* parent = nullptr);

    // The program chosen in the file dialog, kept until the program ends.
    static std::string& executablePath();

    void cboStrategy_Click();
    void cmdRun_Click();
    void cmdCancel_Click();

private:
    bool AlignWithBuiltInClustal(bool asCodons);
    ExternalAlignJob job() const;
    void runBuffer();
    void runSets();

    std::uint8_t kind_;
    ExternalProgram program_;
    bool bMult_;
    bool bCodSeqAlignAsCod_ = false;
    bool accepted_ = false;
    std::string error_;

    QCheckBox* chkInputOrder_;
    QRadioButton* optNucAA_;
    QRadioButton* optCodon_;
    QLabel* lblMaxIterate_;
    QLineEdit* txtMaxIterate_;
    QComboBox* cboStrategy_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::align
