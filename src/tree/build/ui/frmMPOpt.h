#pragma once
// "Options for Maximum Parsimony Method": the front of parsimony tree
// building for nucleotide sequences. The entry points copy the caller's data
// into the window's state, show the window modally and hand back the report
// of the run that "Go!" started; the runs themselves are plain code.

#include <QDialog>

#include <memory>
#include <string>

#include "tree/build/MPRuns.h"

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

// What outlives one showing of the window.
struct MPOptState {
    MPSequences tSeqIn;            // the sequences, most divergent pair first
    bool bMultSetInput = false;    // the input is the program's multi-set record
    std::string sDataFile;         // the data file, beside which the all-trees file goes
    std::string sUserTreeFile;
    std::int32_t lNumUserTree = 0;
    MPRunState run;
};

class frmMPOpt : public QDialog {
    Q_OBJECT
public:
    // Builds the controls for the current state (what every showing loads).
    explicit frmMPOpt(QWidget* parent = nullptr);
    ~frmMPOpt() override;

    static MPOptState& State();

    // The loaded sequences (copied; the caller puts the most divergent pair
    // first): true when a run left its report. With bTreeOnly the window is not shown
    // and sTree receives the trees of a plain search.
    static bool DoMPTree(const MPSequences& tSeq, const std::string& sDataFile, std::string& sOut,
                         bool& bHasMultTree, bool bTreeOnly, std::string& sTree, QWidget* parent = nullptr);
    // The data sets of the multi-set record (read, not copied): no
    // resampling, no user trees.
    static bool DoMPTreeMult(std::string& sOut, bool& bHasMultTree, QWidget* parent = nullptr);

    // ---- event handlers (also fired when code changes the control).
    void chkJumble_Click();
    void chkResample_Click();
    void chkUsertree_Click();
    void optUserTree_Click(int index);
    void cmdDone_Click();

private:
    void BuildControls();
    void Form_Load();
    // Unchecks "User Tree" (its handler runs) and clears the tree choice.
    void DropUserTree();
    void DropResampling();
    std::int16_t BoxValue16(const QLineEdit* box, const std::string& caption) const;

    static bool ShowAndHandBack(std::string& sOut, bool& bHasMultTree, QWidget* parent);

    bool userTreesChosen_ = false;
    QLabel* lblOutGr_;
    QComboBox* cboOG_;
    QCheckBox* chkJumble_;
    QLabel* lblNumJumble_;
    QLineEdit* txtNumJumble_;
    QCheckBox* chkResample_;
    QGroupBox* frResample_;
    QRadioButton* optResample_[2];
    QLabel* lblNumSet_;
    QLineEdit* txtNumSet_;
    QCheckBox* chkUserTree_;
    QGroupBox* frUserTree_;
    QRadioButton* optUserTree_[2];
    QPushButton* cmdDone_;
    QProgressBar* ProgressBar1_;
    QLabel* lblNumber_;
    std::unique_ptr<ProgressSink> progressSink_;
};

}  // namespace korvi::tree
