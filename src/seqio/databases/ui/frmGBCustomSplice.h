#pragma once
// "Custom extraction of GenBank sequences": the user types lines of an output
// name and a location and presses "Splice" to cut the pieces out of the LOCUS
// sequences; "Done" hands the accumulated pieces back.

#include <QDialog>

#include <string>
#include <vector>

#include "sequence/SeqBuffer.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;

namespace korvi::seqio {

class frmGBCustomSplice : public QDialog {
    Q_OBJECT
public:
    explicit frmGBCustomSplice(const sequence::SeqBuffer& loci, QWidget* parent = nullptr);

    // Shows the window modally over the LOCUS sequences in `loci`. With
    // "Done" after at least one splice, `loci` is replaced by the spliced
    // pieces (lSeqLen the longest) and the result is true; otherwise `loci`
    // stays as it was.
    static bool CustomSplicing(sequence::SeqBuffer& loci, QWidget* parent = nullptr);

    const std::vector<std::string>& spliced() const { return sSpliced_; }
    const std::vector<std::string>& splicedNames() const { return sSplicedName_; }
    bool done() const { return bDone_; }

private:
    void chkEachSpecToEachLocus_Click();
    void chkExclusion_Click();
    void cmdSplice_Click();
    void cmdDone_Click();

    const sequence::SeqBuffer& loci_;
    std::vector<std::string> sSpliced_;
    std::vector<std::string> sSplicedName_;
    bool bDone_ = false;
    QListWidget* lstLOCUS_;
    QListWidget* lstLocusSeqLen_;
    QPlainTextEdit* txtSpec_;
    QCheckBox* chkEachSpecToEachLocus_;
    QCheckBox* chkExclusion_;
    QLabel* Image1_[2];
};

}  // namespace korvi::seqio
