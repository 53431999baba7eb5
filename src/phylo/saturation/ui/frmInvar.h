#pragma once
// The options of the estimate of the proportion of invariant sites: the
// distribution fitted, the goodness-of-fit flag and, unless the data carry
// their own tree, the tree along which substitutions are counted.

#include <QDialog>

#include <cstdint>
#include <string>

class QCheckBox;
class QComboBox;
class QPushButton;
class QRadioButton;

namespace korvi::phylo {

class frmInvar : public QDialog {
    Q_OBJECT
public:
    // bHasTree: the data need no tree (reconstructed ancestral sequences).
    // True after "Go!": DistrType (0 Poisson+Invariant, 1 Negative
    // binomial+Invariant) and bGoodnessOfFit set and, when bHasTree is false,
    // sTree set to the chosen Newick tree. False after the close box, the
    // outputs untouched.
    static bool GetInvarParam(bool bHasTree, std::string& sTree, std::uint8_t& DistrType, bool& bGoodnessOfFit,
                              QWidget* parent = nullptr);

private:
    frmInvar(bool bHasTree, QWidget* parent);
    void optNewTree_Click();
    void optUserTree_Click();
    void cmdHelp_Click();
    void cmdDone_Click();

    bool bHasTree_;
    std::string sTree_;

    QComboBox* cboDistrType_;
    QCheckBox* chkGoodnessOfFit_;
    QRadioButton* optNewTree_;
    QRadioButton* optUserTree_;
};

}  // namespace korvi::phylo
