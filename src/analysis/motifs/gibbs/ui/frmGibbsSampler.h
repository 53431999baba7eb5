#pragma once
// The options of the Gibbs motif sampler: the motif width, the numbers of
// random initiations and of local iterations, the pseudocount weight, the
// motif sampler with its cut-off, the minimum sequence length and an
// optional initial motif.

#include <QDialog>

#include "analysis/motifs/gibbs/GibbsSampler.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

namespace korvi::motifs {

class frmGibbsSampler : public QDialog {
    Q_OBJECT
public:
    explicit frmGibbsSampler(bool bIsAA, QWidget* parent = nullptr);

    // Shows a fresh window modally. True after Run with the choices in
    // `options` (the motif sampler and its cut-off only when it is checked;
    // otherwise the caller's values stand); false after Cancel or the close
    // box, `options` untouched.
    static bool GetGibbsParam(bool bIsAA, GibbsOptions& options, QWidget* parent = nullptr);

    void chkMotifSampler_Click();
    void cmdRun_Click();

private:
    bool refuse(const std::string& message, QWidget* focus, bool icon = true);

    bool bIsAA_;
    GibbsOptions chosen_;
    QLineEdit* txtMotifWidth_;
    QLineEdit* txtMaxGlobal_;
    QLineEdit* txtMaxLocal_;
    QCheckBox* chkAlpha_;
    QLineEdit* txtPseudoPercent_;
    QCheckBox* chkMotifSampler_;
    QLabel* lblCutoff_;
    QComboBox* cboCutoff_;
    QLineEdit* txtMinLen_;
    QLineEdit* txtInitialMotif_;
};

}  // namespace korvi::motifs
