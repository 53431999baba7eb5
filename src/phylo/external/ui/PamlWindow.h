#pragma once
// The PAML program windows share one frame: the console pane, the working
// files, the options of their program, and Run, Load and Save. Each window
// (frmBASEML, frmCodonML, frmAAML, frmPAMP) is this frame for its module. A
// window writes the sequences into a private working folder when it opens,
// runs its program there and hands back the program's output file, or the
// failure report when the run did not go through.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "phylo/external/PamlCtl.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace korvi::tree {
class PrivateFolder;
}

namespace korvi::phylo::external {

class ConsolePane;

// The controls of a parameter that is either estimated from a start value or
// fixed: "Estimate <what>" with its labelled start box, "Fix <what>" (on
// fixRow) with its box.
struct EstimateOrFix {
    QRadioButton* estimate = nullptr;
    QRadioButton* fix = nullptr;
    QLabel* initialLabel = nullptr;
    QLineEdit* initial = nullptr;
    QLineEdit* fixed = nullptr;
};

class PamlWindow : public QDialog {
    Q_OBJECT
public:
    ~PamlWindow() override;

    // Writes the sequences, shows the window modally and, once it has closed,
    // hands back the returned text: true when a run went through.
    bool Initialize(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    std::int32_t lNumSeq, std::int32_t lSeqLen, const std::string& sPAMLDir, std::string& sReturnStr);

    // The settings as the controls hold them, and the controls set from settings.
    PamlOptions options() const;
    void setOptions(const PamlOptions& options);
    const PamlWorkFiles& workFiles() const { return files_; }

    // ---- event handlers (also run when code changes the control).
    void cboRunmode_Click();
    void optEstimateAlpha_Click();
    void optFixAlpha_Click();
    void optEstimateKappa_Click();
    void optFixKappa_Click();
    void optEstimateOmega_Click();
    void optFixOmega_Click();
    void cboModel_Change();
    void cmdBrowseTreeFile_Click();
    void cmdDone_Click();
    void cmdSaveCtlFile_Click();
    void cmdLoadCtlFile_Click();

protected:
    PamlWindow(PamlModule module, QWidget* parent);

private:
    void BuildControls();
    QGroupBox* BuildFileFrame();
    QGroupBox* BuildOutputFrame();
    QGroupBox* BuildRunFrame();
    QGroupBox* BuildGammaFrame();
    QGroupBox* BuildKappaFrame();
    QGroupBox* BuildOmegaFrame();
    QGroupBox* BuildMiscFrame();
    QComboBox* AddList(QGridLayout* grid, int row, const char* name, const char* caption,
                       const std::vector<std::string>& entries);
    void Form_Load();
    void ShowAncestralBox(bool treeModes);
    bool TreeChecked();
    void WriteControlFile();
    PamlWorkFiles FilesForRun() const;
    // Runs the program; false when the user stopped it.
    bool RunProgram();

    PamlModule module_;
    std::unique_ptr<tree::PrivateFolder> folder_;
    PamlWorkFiles files_;
    std::string pamlFolder_;
    std::int32_t numSeq_ = 0;  // the sequences', for pamp's tree file
    bool ran_ = false;
    std::string returned_;
    DOSOutput objDOS_;

    ConsolePane* txtScreen_ = nullptr;
    QLabel* txtSeqFile_ = nullptr;
    QLabel* txtOutFile_ = nullptr;
    QLabel* lblTreeFile_ = nullptr;
    QLabel* txtTreeFile_ = nullptr;
    QPushButton* cmdBrowseTreeFile_ = nullptr;
    QComboBox* cboNoisy_ = nullptr;
    QRadioButton* optConciseOutput_ = nullptr;
    QRadioButton* optDetailedOutput_ = nullptr;
    QComboBox* cboRunmode_ = nullptr;
    QComboBox* cboModel_ = nullptr;
    QComboBox* cboMgene_ = nullptr;
    QComboBox* cboClock_ = nullptr;
    QComboBox* cboNHomo_ = nullptr;
    QComboBox* cboSeqtype_ = nullptr;
    QComboBox* cboCodonFreq_ = nullptr;
    QComboBox* cboAADist_ = nullptr;
    QComboBox* cboNSsites_ = nullptr;
    QComboBox* cboIcode_ = nullptr;
    QComboBox* cboAARatefile_ = nullptr;
    QCheckBox* chkMissingData_ = nullptr;
    EstimateOrFix alpha_, kappa_, omega_;
    QLabel* lblncatG_ = nullptr;
    QLineEdit* txtncatG_ = nullptr;
    QCheckBox* chkMAlpha_ = nullptr;
    QButtonGroup* omegaChoice_ = nullptr;
    QRadioButton* optMethodOneByOne_ = nullptr;
    QRadioButton* optMethodSimul_ = nullptr;
    QCheckBox* chkGetSE_ = nullptr;
    QCheckBox* chkGetAnc_ = nullptr;
    QPushButton* cmdDone_ = nullptr;
    QLabel* lblStatus_ = nullptr;
};

}  // namespace korvi::phylo::external
