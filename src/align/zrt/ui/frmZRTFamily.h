#pragma once
// The parameter windows of the ZRT program family, each built from its table
// (align/zrt/ZrtFamilyParam.h). Every method shows a fresh window modally
// and returns true after "Go" with the accepted values; after Cancel or the
// close box false, and nothing is set. bIsDNA selects the nucleotide matrix
// list (two entries, no stop-code box) or the amino-acid one.

#include <QDialog>

#include <map>

#include "align/zrt/ZrtFamilyParam.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QRadioButton;

namespace korvi::align {

class frmZRTFamily : public QDialog {
    Q_OBJECT
public:
    frmZRTFamily(const ZrtWindowSpec& spec, bool bIsDNA, QWidget* parent = nullptr);
    // Shows the window of `spec`; true with `values` after "Go".
    static bool Show(const ZrtWindowSpec& spec, bool bIsDNA, ZrtFamilyValues& values, QWidget* parent);

    void cboSubMat_Click();
    void cmdDone_Click();
    void cmdCancel_Click();

private:
    const ZrtWindowSpec& spec_;
    std::map<std::string, QLineEdit*> boxes_;
    QRadioButton* optMismatch_ = nullptr;
    QRadioButton* optSubMat_ = nullptr;
    QComboBox* cboSubMat_ = nullptr;
    QCheckBox* chkHasStop_ = nullptr;
    QLineEdit* txtLinearInequality_ = nullptr;
    bool accepted_ = false;
    ZrtFamilyValues values_;
};

struct frmZRTCDA {
    static bool GetCDAParam(bool bIsDNA, std::int32_t& lGapOpen, std::int32_t& lMisMat, std::int32_t& lMatch,
                            std::int32_t& lExtend, std::int32_t& lContext, bool& bUseSubMat, std::int32_t& SubMatInd,
                            bool& bHasStop, QWidget* parent = nullptr);
};
struct frmZRTDPS {
    static bool GetDPSParam(std::int32_t& lGapLen, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                            std::int32_t& lAnti, std::int32_t& lChain, std::int32_t& lDistance,
                            std::int32_t& lFinCutoff, std::int32_t& lIniCutoff, std::int32_t& lWordSize,
                            bool& bUseSubMat, std::int32_t& lMismatch, std::int32_t& AASubMatInd,
                            QWidget* parent = nullptr);
};
struct frmZRTGAP {
    static bool GetGAPParam(bool bIsDNA, std::int32_t& lMismatch, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                            bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop, QWidget* parent = nullptr);
};
struct frmZRTGTA {
    static bool GetGTAParam(bool bIsDNA, std::int32_t& lMismatch, std::int32_t& lGapOpen, std::int32_t& lGapExtend,
                            bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop, QWidget* parent = nullptr);
};
struct frmZRTSIM {
    static bool GetSIMParam(bool bIsDNA, std::int32_t& lAlgnNum, std::int32_t& lMisMat, std::int32_t& lGapOpen,
                            std::int32_t& lGapExtend, bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop,
                            QWidget* parent = nullptr);
};
struct frmZRTLAPNAP {
    static bool GetLAPParam(std::int32_t& lMinLenCGP, std::int32_t& lMisMat, std::int32_t& lGapOpen,
                            std::int32_t& lGapExtend, bool& bUseSubMat, std::int32_t& lSubMatInd, bool& bHasStop,
                            QWidget* parent = nullptr);
};
struct frmZRTLCP {
    static bool GetLCPParam(std::int32_t& lMinLen, std::string& sLinearInequality, QWidget* parent = nullptr);
};

}  // namespace korvi::align
