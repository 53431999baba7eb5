#pragma once
// The options of the site-specific amino-acid frequencies: the length
// filter, and either counting in equal segments (relative position) or at
// the first and last sites (absolute position).

#include <QDialog>

#include <cstddef>
#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::sequence {

struct SiteSpecFreqParam {
    std::int32_t lMinLen = 200;
    std::int32_t lMaxLen = 3000;
    bool bAbs = false;
    bool bPooled = true;
    std::int32_t lNumSite5 = 100;
    std::int32_t lNumSite3 = 100;
    bool bFrom5 = true;
    std::int32_t lNumSeg = 5;
};

class frmSiteSpecFreq : public QDialog {
    Q_OBJECT
public:
    explicit frmSiteSpecFreq(QWidget* parent = nullptr);

    // Shows the window modally. On OK true with the lengths and the chosen
    // group of options written (the other group untouched); after Cancel or
    // the close box false, nothing written.
    static bool GetSiteSpecFreqParam(std::int32_t& lMinLen, std::int32_t& lMaxLen, bool& bAbs, bool& bPooled,
                                     std::int32_t& lNumSite5, std::int32_t& lNumSite3, bool& bFrom5,
                                     std::int32_t& lNumSeg, QWidget* parent = nullptr);

    const SiteSpecFreqParam& param() const { return param_; }

private:
    void Form_Activate();
    void cmdDone_Click();
    void cmdHelp_Click();
    void ShowFrames();

    SiteSpecFreqParam param_;
    std::size_t longest_ = 0;  // the buffer's longest sequence
    QRadioButton* optRel_;
    QRadioButton* optAbs_;
    QGroupBox* frOptRel_;
    QGroupBox* frOptAbs_;
    QLineEdit* txtNumSeg_;
    QRadioButton* optFrom5_;
    QRadioButton* optFrom3_;
    QLineEdit* txtNumSite5_;
    QLineEdit* txtNumSite3_;
    QCheckBox* chkPooled_;
    QLabel* lblShortest_;
    QLineEdit* txtMinLen_;
    QLineEdit* txtMaxLen_;
};

}  // namespace korvi::sequence
