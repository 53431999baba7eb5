#pragma once
// "Options for Distance Methods": the one door to distance-based tree
// building. A public method copies the caller's data into the window's state,
// shows the window modally, and hands back the outcome with the report, the
// error text or the tree. The state outlives each show (it belongs to the
// process, see State()); the controls are rebuilt for every show.

#include <QDialog>

#include <memory>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"
#include "tree/build/DistOptRecords.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

class frmDistOpt : public QDialog {
    Q_OBJECT
public:
    // Builds the controls and runs the setup for the current state.
    explicit frmDistOpt(QWidget* parent = nullptr);
    ~frmDistOpt() override;

    // The state every use of the window shares.
    static DistOptState& State();

    // ---- public methods: each returns true exactly when the outcome is Done.
    // Cancel and the close box give Cancel and leave every text output as
    // the caller passed it.

    // MatArray: one distance matrix, or one per resampled data set, all over
    // the same names; none, or matrices over different names, raise error 5.
    static bool RunDistMat(std::vector<numeric::DistMatrix> MatArray, Done0Cancel1Error2& Done0Cancel1Error2,
                           bool bGetTreeOnly, std::string& sOut, std::string& sError, std::string& sNHTree,
                           QWidget* parent = nullptr);
    static bool RunDistAligned(short Nuc0AA1Cod2, Done0Cancel1Error2& Done0Cancel1Error2, bool bGetTreeOnly,
                               const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                               int lNumOTU, int lSeqLen, std::string& sOut, std::string& sError,
                               std::string& sNHTree, QWidget* parent = nullptr);
    static bool RunDistUnaligned(short Nuc0AA1Cod2, int GapOpen, int GapExtend, const std::string& sCode,
                                 int CodeLen, const numeric::Matrix& SubMat, Done0Cancel1Error2& Done0Cancel1Error2,
                                 bool bGetTreeOnly, const std::vector<std::string>& sSeq,
                                 const std::vector<std::string>& sSeqName, int lNumOTU, std::string& sOut,
                                 std::string& sError, std::string& sNHTree,
                                 std::shared_ptr<const align::BlastAnchors> anchors,
                                 QWidget* parent = nullptr);
    static bool RunDistStructure(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                 int lNumOTU, Done0Cancel1Error2& Done0Cancel1Error2, bool bGetTreeOnly,
                                 std::string& sOut, std::string& sError, std::string& sNHTree,
                                 QWidget* parent = nullptr);
    static bool RunDistAlignMult(short Nuc0AA1Cod2, Done0Cancel1Error2& Done0Cancel1Error2, bool bGetTreeOnly,
                                 std::string& sOut, std::string& sError, std::string& NHTreeMult,
                                 QWidget* parent = nullptr);
    static bool RunDistUnalignMult(short Nuc0AA1Cod2, int GapOpen, int GapExtend, const std::string& sCode,
                                   int CodeLen, const numeric::Matrix& SubMat, Done0Cancel1Error2& Done0Cancel1Error2,
                                   bool bGetTreeOnly, std::string& sOut, std::string& sError, std::string& NHTreeMult,
                                   QWidget* parent = nullptr);
    // A FastME tree from aligned sequences without showing the window.
    static bool GetQuickTree(bool bNuc, Done0Cancel1Error2& Done0Cancel1Error2, const std::vector<std::string>& sSeq,
                             const std::vector<std::string>& sSeqName, int lNumOTU, int lSeqLen, std::string& sError,
                             std::string& sNHTree, ProgressSink* ProgressBar1, double& F84TTR);
    // A FastME tree (BME start, swapping, balanced lengths) from one matrix;
    // touches neither the window's state nor sError.
    static bool GetQuickTreeDistMat(const numeric::DistMatrix& DistMatCol, std::string& sError,
                                    std::string& sNHTree);

    // ---- event handlers (also fired when code changes the control).
    void optMethodNJ_Click();
    void optMethodFastME_Click();
    void optMethodFitch_Click();
    void optMethodUPGMA_Click();
    void chkBranchSwap_Click();
    void cboInitialTree_Click();
    void cboNucAADis_Click();
    void chkResample_Click();
    void chkJumble_Click();
    void ChkFitchUserTree_Click();
    void optBootstrap_Click();
    void optJackknife_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

    // The records the last press of Run built.
    const TreeMethodOpt& treeMethodOpt() const { return treeMethodOpt_; }
    const DistModelOpt& distModelOpt() const { return distModelOpt_; }
    const ResampleOpt& resampleOpt() const { return resampleOpt_; }

    void done(int result) override;
    void reject() override;

private:

    void BuildControls();
    void Form_Load();
    void Form_QueryUnload();
    void ShowMethodFrames(DistTreeMethod method);
    void EnableNumJumble();
    void FillTreeEval();
    void SelectGME();
    void EraseUserTrees();
    bool ResampleCheck(bool jackknife);
    bool ReadRunOptions();
    std::vector<std::string> OutgroupNames() const;

    // Shows a fresh window for the state the caller has set and hands back
    // what the use left, as every Run... method does.
    static bool ShowAndHandBack(Done0Cancel1Error2& outcome, std::string& sOut, std::string& sError,
                                std::string& sNHTree, QWidget* parent);

    bool bFormReady_ = false;
    TreeMethodOpt treeMethodOpt_;
    DistModelOpt distModelOpt_;
    ResampleOpt resampleOpt_;

    QGroupBox* frMethod_;
    QRadioButton* optMethodNJ_;
    QRadioButton* optMethodFastME_;
    QRadioButton* optMethodFitch_;
    QRadioButton* optMethodUPGMA_;
    QLabel* lblOutGr_;
    QComboBox* cboOG_;
    QCheckBox* chkOutDist_;
    QGroupBox* frFastME_;
    QComboBox* cboInitialTree_;
    QCheckBox* chkBranchSwap_;
    QComboBox* cboTreeEval_;
    QGroupBox* frNonFastMeOpt_;
    QCheckBox* chkJumble_;
    QLabel* lblNumJumble_;
    QLineEdit* txtNumJumble_;
    QCheckBox* chkGlobal_;
    QCheckBox* ChkFitchUserTree_;
    QGroupBox* frNucAADis_;
    QComboBox* cboNucAADis_;
    QLabel* lblAlpha_;
    QLineEdit* txtAlpha_;
    QCheckBox* chkSuperMatrix_;
    QGroupBox* frCodDis_;
    QComboBox* cboCodDis_;
    QLineEdit* txtKsKaWt_;
    QGroupBox* frFoldDis_;
    QCheckBox* chkGUPair_;
    QCheckBox* chkGUClosing_;
    QCheckBox* chkLonelyPair_;
    QLineEdit* txtT_;
    QCheckBox* chkResample_;
    QCheckBox* chkOutTreeLen_;
    QGroupBox* frResample_;
    QRadioButton* optBootstrap_;
    QRadioButton* optJackknife_;
    QLineEdit* txtNumSet_;
    QCheckBox* chkOutDis_;
    QPushButton* cmdDone_;
    QPushButton* cmdCancel_;
    QProgressBar* ProgressBar1_;
    QProgressBar* ProgressBar2_;
    std::unique_ptr<ProgressSink> progressSink_;
    std::unique_ptr<ProgressSink> setSink_;  // the data sets of several-set input
};

// The distance-model lists in their fixed order (the index is the model code).
const std::vector<std::string>& NucleotideDistanceList();
const std::vector<std::string>& AminoAcidDistanceList();
const std::vector<std::string>& CodonDistanceList();

}  // namespace korvi::tree
