#pragma once
// The PhyML window: PhyML's options on one data set or on every set of the
// multi-set record, the run with its output in the console pane, and the
// result files kept beside the data with a time stamp.

#include <QDialog>

#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "phylo/external/PhyMLRun.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/ui/ProgramWindowParts.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace korvi::phylo::external {

class ConsolePane;

class frmPhyML : public QDialog {
    Q_OBJECT
public:
    // True with the report when a run completed; false when PhyML is missing
    // or the window was closed without a run.
    static bool DoPhyMLexe(std::string& sOut, QWidget* parent = nullptr);

    PhyMLOptions options() const;

    // ---- event handlers (also run when code changes the control).
    void cboModel_Click();
    void chkBootstrap_Click();
    void optUserTree_Click();
    void cmdOK_Click();

private:
    explicit frmPhyML(QWidget* parent);
    void BuildControls();
    void Form_Load();
    void LoadUserTreeFile();
    void ShowFrames();
    std::string KeptBase() const;
    PhyMLProducts Products(const PhyMLOptions& options) const;

    PhylipData data_;
    bool protein_ = false;
    std::vector<std::string> treeNames_;
    std::vector<std::string> userTrees_;
    std::string programPath_;
    std::string report_;
    bool done_ = false;
    DOSOutput objDOS_;
    RateControls rate_;
    RatioControls ratio_;
    RunColumn run_;

    QLabel* lblNumSet_ = nullptr;
    QLabel* lblNumSeq_ = nullptr;
    QComboBox* cboModel_ = nullptr;
    QComboBox* cboOptimization_ = nullptr;
    QRadioButton* optBestTree_ = nullptr;
    QComboBox* cboSearch_ = nullptr;
    QRadioButton* optUserTree_ = nullptr;
    QLineEdit* txtIntree_ = nullptr;
    QLabel* lblIntreeInfo_ = nullptr;
    QCheckBox* chkBootstrap_ = nullptr;
    QLabel* lblNumResample_ = nullptr;
    QLineEdit* txtNumResample_ = nullptr;
    QCheckBox* chkPrintSiteL_ = nullptr;
    QComboBox* cboSeqName_ = nullptr;
};

}  // namespace korvi::phylo::external
