#pragma once
// "Pairwise codon comparison": the user chooses sequence pairs and presses
// "Run"; the window makes the report of its report code (1 codon by codon,
// 2 summary by difference pattern, 3 matrices, 4 single-step nonsynonymous
// substitutions, 5 Li (1993) details, optionally by sliding window) and
// hands it back, with the plots and the save offer of its code.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ui/TwoListChooser.h"

class QCheckBox;
class QGroupBox;
class QLineEdit;
class QProgressBar;
class QPushButton;

namespace korvi::analysis::substpattern {

class frmCodDiff : public QDialog {
    Q_OBJECT
public:
    frmCodDiff(bool bIsRSTorMP, int reportCode, QWidget* parent = nullptr);

    // Shows the window modally on the buffer. True with the report in sOut
    // after a run; false with sError after "Cancel", the close box or a run
    // that failed.
    static bool DoCodDiff(std::string& sOut, bool bIsRSTorMP, int AllDiff1Summary2Mat3OneStep4LiKaKs5,
                          std::string& sError, QWidget* parent = nullptr);

private:
    // The sliding window, in sites; none is all sites at once.
    struct CodonWindow {
        std::int32_t width = 0;
        std::int32_t step = 0;
    };

    void cmdDone_Click();
    CodonWindow ReadWindowNumbers() const;
    void RunReport(const std::vector<std::string>& labels);

    int code_;
    bool bDone_ = false;
    std::string sReport_, sErrText_;
    // What is shown after the window has closed.
    int dissimilarityIndex_ = 0;
    CodonWindow window_;
    std::vector<double> plotX_, plotY_;
    std::vector<std::vector<double>> plotSeries_;
    std::vector<std::string> plotLegends_;

    SeqChooser chooser_;
    QCheckBox* chkSlideWindow_;
    QGroupBox* frSlideWindow_;
    QLineEdit* txtWindowWidth_;
    QLineEdit* txtStepLength_;
    QProgressBar* ProgressBar1_;
    QPushButton* cmdDone_;
};

}  // namespace korvi::analysis::substpattern
