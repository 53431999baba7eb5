#pragma once
// The choices of "Apply perceptron to identify gene feature" for nucleotide
// data: which strands to scan, the cutoff score and the order of the hits.

#include <QDialog>

#include "analysis/motifs/perceptron/PerceptronScan.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::motifs {

class frmFeatureIDOption : public QDialog {
    Q_OBJECT
public:
    // True after "Go!" with the choices set; false after "Cancel" or the
    // close box, the choices untouched.
    static bool GetFeatureIDParam(FeatureIDOptions& choices, QWidget* parent = nullptr);

    explicit frmFeatureIDOption(QWidget* parent = nullptr);

private:
    void ShowOwnCutoff();
    void cmdGo_Click();

    QComboBox* cboStrand_;
    QComboBox* cboCritical_;
    QLabel* lblUserScore_;
    QLineEdit* txtUserScore_;
    QRadioButton* optSortByScore_;
    FeatureIDOptions choices_;
};

}  // namespace korvi::motifs
