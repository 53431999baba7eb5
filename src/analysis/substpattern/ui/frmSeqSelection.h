#pragma once
// "Choose sequences for analysis": the user moves sequence pairs (or single
// sequences) from the left list to the right one with a click and accepts
// with "OK"; the caller gets the buffer indices of the choice.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/substpattern/CodDiff.h"
#include "foundation/ui/TwoListChooser.h"

namespace korvi::analysis::substpattern {

class frmSeqSelection : public QDialog {
    Q_OBJECT
public:
    frmSeqSelection(const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bSeqPair,
                    QWidget* parent = nullptr);

    // Shows the window modally. True with the choice after "OK"; false after
    // "Cancel" or the close box, `choice` untouched. Pair mode needs two
    // sequences (error 9 otherwise). The pair labels of the buffer are left
    // empty afterwards.
    static bool GetSeqInd(const std::vector<std::string>& sSeqName, std::int32_t lNumSeq, bool bSeqPair,
                          SeqIndChoice& choice, QWidget* parent = nullptr);

    bool done() const { return bDone_; }
    const SeqIndChoice& choice() const { return choice_; }

private:
    void cmdDone_Click();

    bool bSeqPair_;
    std::int32_t lNumSeq_;
    bool bDone_ = false;
    SeqIndChoice choice_;
    SeqChooser chooser_;
};

}  // namespace korvi::analysis::substpattern
