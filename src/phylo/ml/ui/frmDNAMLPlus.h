#pragma once
// "Phylogenetics with maximum likelihood": the likelihood search window's
// controls and handlers with a substitution model, gamma rates over sites,
// a clock, ancestral states and detailed output in place of the ratio
// choice and the output-trees option. The runs are plain code
// (phylo/ml/DNAMLPlusRun.h).

#include "phylo/ml/DNAMLPlusRun.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"

namespace korvi::phylo {

class frmDNAMLPlus : public frmDNAMLOpt {
    Q_OBJECT
public:
    explicit frmDNAMLPlus(QWidget* parent = nullptr);
    ~frmDNAMLPlus() override;

    static DNAMLPlusState& PlusState();

    // True when a run completed: sOut holds the report and the credit line,
    // bGetAnc whether the buffer now holds the reconstructed ancestors.
    static bool DoDNAMLPlus(std::string& sOut, bool& bGetAnc, QWidget* parent = nullptr);

    void chkVarRate_Click();
    void chkGetAnc_Click();
    void cmdGo_Click() override;

protected:
    DNAMLOptState& S() const override { return PlusState(); }
    UserTreeWindow TreeFileReading() const override { return UserTreeWindow::ModelBased; }
    void ApplyRunMode(std::int16_t iRunMode) override;

private:
    QLabel* lblSubModel_ = nullptr;
    QComboBox* cboSubModel_ = nullptr;
    QCheckBox* chkVarRate_ = nullptr;
    QCheckBox* chkFixAlpha_ = nullptr;
    QLineEdit* txtAlpha_ = nullptr;
    QCheckBox* chkClock_ = nullptr;
    QCheckBox* chkGetAnc_ = nullptr;
    QCheckBox* chkDetailedOut_ = nullptr;
    QLabel* lblInfo_ = nullptr;
};

}  // namespace korvi::phylo
