#pragma once
// The options of the site-specific amino-acid entropy: grouped or 20 amino
// acids, and all sites or only those a chosen sequence holds.

#include <QDialog>

#include <string>
#include <vector>

class QComboBox;
class QRadioButton;

namespace korvi::analysis::codonusage {

class frmAAEntropy : public QDialog {
    Q_OBJECT
public:
    explicit frmAAEntropy(const std::vector<std::string>& sName, QWidget* parent = nullptr);

    // Shows a fresh window modally. After OK computes the entropy and residue
    // count of every site (ComputeSiteEntropy) with the chosen options and
    // answers true; after Cancel or the close box answers false and writes
    // nothing.
    static bool GetAAEntropy(const std::vector<std::string>& sSeq, const std::vector<std::string>& sName,
                             long lNumSeq, long& lSeqLen, std::vector<double>& Entropy,
                             std::vector<double>& NumAAPerSite, bool& bAllSite, bool& bGroupedAA,
                             long& ChosenSeqInd, QWidget* parent = nullptr);

    void cmdHelp_Click();
    void cmdOK_Click();
    void cmdCancel_Click();

private:
    QRadioButton* optGrouped_;
    QRadioButton* optAllSites_;
    QComboBox* cboSeqInd_;
    bool accepted_ = false;
    bool bAllSite_ = true;
    bool bGroupedAA_ = true;
    long ChosenSeqInd_ = 0;
};

}  // namespace korvi::analysis::codonusage
