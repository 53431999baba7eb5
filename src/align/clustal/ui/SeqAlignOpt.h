#pragma once
// "Choose Alignment Options": the choices of a Clustal alignment. Opened by
// DoClustal it aligns the sequences handed over when "Go!" is pressed; opened
// by GetAlignOption it only hands back the argument list for a caller that
// runs clustalw itself, once per data set.

#include <QDialog>

#include <cstdint>
#include <string>
#include <vector>

#include "align/clustal/ClustalDLL.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QRadioButton;

namespace korvi::align {

class SeqAlignOpt : public QDialog {
    Q_OBJECT
public:
    SeqAlignOpt(bool bIsAA, bool bOptionsOnly, QWidget* parent = nullptr);

    // Aligns sequences 0 .. lNumSeq - 1. True when the alignment was read
    // back: the arrays then hold the aligned sequences and their names in the
    // output order, lSeqLen its length and bAligned true. False after Cancel
    // or a failed run (its message shown), every argument unchanged.
    static bool DoClustal(std::vector<std::string>& sSeq, std::vector<std::string>& sName, std::int32_t lNumSeq,
                          std::int32_t& lSeqLen, bool& bAligned, bool bIsAA, QWidget* parent = nullptr);

    // The argument list for these two files (pieces: one element per
    // argument; sOpt: the pieces joined by blanks), the user tree's file and
    // whether gaps are to be removed first. The output order is always the
    // input order. A user tree is written beside the input file with its
    // names replaced by the caller's placeholders: `names` are the sequence
    // names that the caller writes as "S" + index. False after Cancel, the
    // outputs untouched.
    static bool GetAlignOption(bool bIsAA, std::vector<std::string>& pieces, std::string& sOpt,
                               const std::string& sInputFasFile, const std::string& sAlnFile,
                               std::string& sGuideTreeFile, bool& bDelGap, const std::vector<std::string>& names,
                               QWidget* parent = nullptr);

    void chkUsertree_Click();
    void cmdHelp_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

    ClustalChoices choices() const;

private:
    QLineEdit* boxOf(ClustalBox box) const;
    void runAlignment();
    void storeOptions();

    bool bIsAA_;
    bool bOptionsOnly_;
    bool bDone_ = false;
    std::string sUserTreeText_;
    // Dialog mode.
    ClustalRequest request_;
    ClustalResult result_;
    // Option-only mode.
    std::string input_, output_, guideTree_;
    std::vector<std::string> names_;
    std::vector<std::string> pieces_;
    bool bDelGap_ = false;

    std::vector<QLineEdit*> txtPair_;
    std::vector<QLineEdit*> txtMult_;
    QComboBox* cboPair_;
    QComboBox* cboMult_;
    QRadioButton* optSpeed0_;
    QRadioButton* optSpeed1_;
    QCheckBox* chkDelGap_;
    QCheckBox* chkKeepOrder_;
    QCheckBox* chkUsertree_;
    QLabel* lblUserTree_;
    QLabel* lblInfo_;
    QProgressBar* ProgressBar1_;
};

}  // namespace korvi::align
