#pragma once
// The nucleotide-difference window: pick a genetic distance, the treatment
// of gapped and unresolved sites, and the sequence pairs (or two sets of
// sequences) to compare; "Go!" runs the comparison and the window hands the
// report back. In large mode every pair is compared and only the pooled
// output written, so no list is shown.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui/TwoListChooser.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;

namespace korvi::sequence {

class frmNucDiff : public QDialog {
    Q_OBJECT
public:
    struct Data {
        std::vector<std::string> seqs;
        std::vector<std::string> names;
        std::int32_t lSeqLen = 0;
        bool bIsDNA = true;
        std::string sSeqFile;
    };
    frmNucDiff(Data data, bool bTwoSets, bool bLarge, QWidget* parent = nullptr);

    // Shows the window modally; true with the report in sOut when a run
    // completed, false (sOut untouched) after the close box.
    static bool NucDiff(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                        std::int32_t lNumSeq, std::int32_t lSeqLen, bool bIsDNA, bool bTwoSets, std::string& sOut,
                        bool bLarge, const std::string& sSeqFile, QWidget* parent = nullptr);

    bool done() const { return bDone_; }
    const std::string& result() const { return sResult_; }

private:
    void Form_Activate();
    void cmdDone_Click();
    void FillOutgroupList();
    void AllowMatrix(bool allowed);
    void chkOutMat_Click();

    Data data_;
    bool bTwoSets_;
    bool bLarge_;
    bool bDone_ = false;
    std::string sResult_;
    QGroupBox* Frame1_;
    SeqChooser chooser_;
    QGroupBox* frDeleteOpt_;
    QRadioButton* optDelete0_;
    QRadioButton* optDelete1_;
    QComboBox* cboGenDist_;
    QCheckBox* chkPooledOnly_;
    QLabel* lblOG_;
    QComboBox* cboOG_;
    QCheckBox* chkOutMat_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::sequence
