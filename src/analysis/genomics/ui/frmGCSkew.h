#pragma once
// The options of the nucleotide skew and Z-curve commands: which sequence,
// which skew pair, the window and step sizes and how windows are placed, or,
// in the reduced Z-curve mode, only the sequence and where a circular genome
// starts. The window answers the options of an accepted opening and nothing
// after Cancel or the close box.

#include <QDialog>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace korvi::analysis::genomics {

struct GCSkewOptions {
    std::int32_t lWinSize = 0;
    std::int32_t lStepSize = 0;
    std::uint8_t WinSize012 = 0;  // 0 fixed, 1 optimised by the first skew, 2 by the second
    std::uint8_t GC0TC1 = 0;      // 0 GC & AT, 1 TC & AG
    bool bGraphicOut = true;
    std::int32_t lSeqInd = 0;
    bool bCircular = false;
    bool bChooseCP = false;
    bool bMidWinForX = true;
    std::int32_t CP1234 = 3;  // 4: positions 1 and 2 together
};

struct ZCurveOptions {
    bool bGraphicOut = true;
    std::int32_t lSeqInd = 0;
    bool bCircular = false;
    std::int32_t lStart = 1;
};

class frmGCSkew : public QDialog {
    Q_OBJECT
public:
    enum class Mode { Skew, ZCurve };

    frmGCSkew(Mode mode, std::int32_t lSeqLen, const std::vector<std::string>& sSeqName, bool allowCDS,
              QWidget* parent = nullptr);

    // A buffer of more than 10 sequences named like extracted CDSs (a "|" in
    // the first name) is first asked whether it holds CDSs; only then are the
    // codon-position options offered.
    static std::optional<GCSkewOptions> GetGCSkewOpt(std::int32_t lSeqLen, std::int32_t lNumSeq,
                                                     const std::vector<std::string>& sSeqName,
                                                     QWidget* parent = nullptr);
    static std::optional<ZCurveOptions> GetZCurveOpt(std::int32_t lSeqLen, std::int32_t lNumSeq,
                                                     const std::vector<std::string>& sSeqName,
                                                     QWidget* parent = nullptr);

    void cboSkewType_Click();
    void chkCircular_Click();
    void chkChooseCP_Click();
    void cmdGo_Click();

    const std::optional<GCSkewOptions>& skewOptions() const { return skew_; }
    const std::optional<ZCurveOptions>& zCurveOptions() const { return zCurve_; }

private:
    void SetSizesFromLength();

    Mode mode_;
    std::int32_t lSeqLen_;
    std::int32_t lNumSeq_;
    QComboBox* cboSkewType_;
    QListWidget* lstSeq_;
    QCheckBox* chkGraphOut_;
    QCheckBox* chkCircular_;
    QLabel* lblStart_;
    QLineEdit* txtStart_;
    QLabel* lblWinSize_;
    QLineEdit* txtWinSize_;
    QLabel* lblStepSize_;
    QLineEdit* txtStepSize_;
    QGroupBox* frWinsize_;
    QRadioButton* optWinSizeFixed_;
    QRadioButton* optOptimalWinsizeGC_;
    QRadioButton* optOptimalWinsizeAT_;
    QGroupBox* frXaxis_;
    QRadioButton* optMidWin_;
    QCheckBox* chkChooseCP_;
    QGroupBox* frCodonPos_;
    std::vector<QRadioButton*> optCP_;
    std::optional<GCSkewOptions> skew_;
    std::optional<ZCurveOptions> zCurve_;
};

}  // namespace korvi::analysis::genomics
