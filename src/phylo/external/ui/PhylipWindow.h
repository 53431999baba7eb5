#pragma once
// The PHYLIP likelihood windows share one frame: frmPhylipDNAML runs dnaml or
// dnamlk, frmPhylipProML proml or promlk. The window gathers the options,
// runs the plan in a private folder while the console pane shows what the
// program prints, and hands back the output; the tree goes to the tree window.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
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

// The data of the PHYLIP and PhyML windows: the sequence buffer when it holds
// sequences, else every set of the multi-set record.
PhylipData ExternalProgramData(bool& protein);

class PhylipWindow : public QDialog {
    Q_OBJECT
public:
    ~PhylipWindow() override;

    PhylipOptions options() const;

    // ---- event handlers (also run when code changes the control).
    void optBestTree_Click();
    void optUserTree_Click();
    void chkJumble_Click();
    void optRate_Click();
    void optAlpha_Click();
    void optRatio_Click();
    void cmdOK_Click();

protected:
    PhylipWindow(bool protein, bool bClock, QWidget* parent);
    // Shows the window on the data; true with the output when a run completed.
    static bool Run(bool protein, bool bClock, std::string& sOut, QWidget* parent);

private:
    void BuildControls();
    void Form_Load();
    void LoadUserTreeFile();
    void ShowSearch(bool search);
    struct RunningState;
    void SetRunning(bool running);
    bool StartingTree(std::size_t set, std::string& newick, double& ratio);

    PhylipProgram program_;
    PhylipData data_;
    ShortNames shortNames_;
    std::vector<std::string> userTrees_;
    std::string programPath_;
    std::string output_;
    bool done_ = false;
    DOSOutput objDOS_;
    RateControls rate_;
    RatioControls ratio_;  // dnaml and dnamlk only
    RunColumn run_;

    QRadioButton* optBestTree_ = nullptr;
    QRadioButton* optUserTree_ = nullptr;
    QLineEdit* txtIntree_ = nullptr;
    QCheckBox* chkUseBranch_ = nullptr;
    QLabel* lblIntreeInfo_ = nullptr;
    QCheckBox* chkSpeedy_ = nullptr;
    QCheckBox* chkGlobalRearrangement_ = nullptr;
    QCheckBox* chkJumble_ = nullptr;
    QLabel* lblNumJumble_ = nullptr;
    QLineEdit* txtNumJumble_ = nullptr;
    QComboBox* cboModel_ = nullptr;
    QCheckBox* chkAncestral_ = nullptr;
    QComboBox* cboSeqName_ = nullptr;
    QLineEdit* txtNumSeq_ = nullptr;
    QLineEdit* txtNumSet_ = nullptr;
    QProgressBar* ProgressBar1_ = nullptr;
};

class frmPhylipDNAML : public PhylipWindow {
public:
    // dnaml, or dnamlk with bClock: true with the output when a run completed.
    static bool DoDNAMLexe(bool bClock, std::string& sOut, QWidget* parent = nullptr) {
        return Run(false, bClock, sOut, parent);
    }
};

class frmPhylipProML : public PhylipWindow {
public:
    // proml, or promlk with bClock.
    static bool DoProMLexe(bool bClock, std::string& sOut, QWidget* parent = nullptr) {
        return Run(true, bClock, sOut, parent);
    }
};

}  // namespace korvi::phylo::external
