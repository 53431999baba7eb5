#pragma once
// "Amino acid substitution pattern": the user chooses pairs of aligned
// protein sequences and presses "Run"; the window counts their amino-acid
// substitutions, shows the index of substitution propensity against
// Miyata's distance, offers the report for saving and writes it into the
// display the caller hands in.

#include <QDialog>

#include <functional>
#include <string>

#include "analysis/substpattern/AADiff.h"
#include "foundation/ui/TwoListChooser.h"

class QCheckBox;

namespace korvi::analysis::substpattern {

class frmAADiff : public QDialog {
    Q_OBJECT
public:
    // Receives the report: the caller's display.
    using DisplaySink = std::function<void(const std::string&)>;

    explicit frmAADiff(QWidget* parent = nullptr);

    // Shows the window modally on the buffer; after a run the chart, the save
    // offer and then the report into `rtf`. Closing the window runs nothing.
    static void ShowAADiff(const DisplaySink& rtf, QWidget* parent = nullptr);

private:
    void cmdDone_Click();

    bool bDone_ = false;
    AADiffResult result_;
    SeqChooser chooser_;
    QCheckBox* chkPooledOnly_;
    QCheckBox* chkMatOut_;
};

}  // namespace korvi::analysis::substpattern
