#pragma once
// What the two least-squares dating windows share: the tree options, the
// distance and resampling panel, Cancel and Run, the progress bars, and the
// outcome handed back. Each window adds its own options and runs.

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "numeric/Matrix.h"
#include "phylo/clock/ClockLS.h"
#include "tree/build/DistOptRecords.h"

class QGroupBox;
class QLabel;
class QProgressBar;
class QRadioButton;
class QVBoxLayout;

namespace korvi {
class ProgressBarSink;
}

namespace korvi::phylo::clock {

class ClockDistancePanel;

class DatingWindow : public QDialog {
    Q_OBJECT
public:
    DatingWindow(ClockDataKind kind, ClockSeqData data, numeric::Matrix MatArray, QWidget* parent);
    ~DatingWindow() override;

    // Shows the window modally. True after a completed run with the report
    // in sOut (sError emptied); a cancel (Cancel or the close box, also
    // after a failed run) gives false with outcome Cancel and leaves both
    // texts alone.
    bool ShowAndCollect(tree::Done0Cancel1Error2& outcome, std::string& sOut, std::string& sError);

protected:
    // Lays out the option row (frOpt and what the window adds beside it),
    // then the panel, the buttons and the progress bars, by data kind.
    void LayOut(QWidget* besideOptions);
    // After a tree was taken: one tree per showing.
    void TreeTaken();
    // Unticks the option whose tree choice failed.
    void Untick(QRadioButton* option);
    // The window's four runs, each writing its report.
    struct Runs {
        std::function<void(std::string&)> oneMatrix, severalMatrices;
        std::function<void(const DistChoice&, std::string&)> oneDataSet;
        std::function<void(const DistChoice&, const ResampleChoice&, std::string&)> resampled;
    };
    // Runs the run of the data: one or several matrices, one data set or
    // resampled data sets (after the panel's checks). A run that raises
    // leaves the window open; a finished one closes it with its report.
    void RunByData(const Runs& runs);

    virtual void ChooseTree(bool fromFile) = 0;
    virtual void cmdDone_Click() = 0;

    ClockDataKind kind_;
    ClockSeqData data_;
    numeric::Matrix MatArray_;
    QGroupBox* frOpt_;
    QVBoxLayout* optLayout_;
    QRadioButton* optNewTree_;
    QRadioButton* optUserTree_;
    ClockDistancePanel* panel_;
    QProgressBar* ProgressBar1_;
    QProgressBar* ProgressBar2_;
    QLabel* lblNumber_;
    std::unique_ptr<ProgressBarSink> progress_;
    tree::Done0Cancel1Error2 outcome_ = tree::Done0Cancel1Error2::Cancel;
    std::string sOut_;
};

}  // namespace korvi::phylo::clock
