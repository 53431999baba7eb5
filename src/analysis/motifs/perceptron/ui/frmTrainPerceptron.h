#pragma once
// The choices of "Train Perceptron": a simple perceptron, or one whose sites
// pair residues a step apart, and the most training passes.

#include <QDialog>

#include <cstdint>

class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::motifs {

class frmTrainPerceptron : public QDialog {
    Q_OBJECT
public:
    // True after "Run" (lSiteDependOrder 0 for the simple perceptron);
    // false after "Cancel" or the close box, the arguments untouched.
    static bool GetTrainingParam(std::int32_t& lSiteDependOrder, std::int32_t& lMaxIteration,
                                 QWidget* parent = nullptr);

    explicit frmTrainPerceptron(QWidget* parent = nullptr);

private:
    void cmdRun_Click();

    QLineEdit* txtMaxIteration_;
    QRadioButton* optSiteDependence_;
    QLabel* lblSiteDependence_;
    QLineEdit* txtSiteDependence_;
    std::int32_t lSiteDependOrder_ = 0, lMaxIteration_ = 500;
};

}  // namespace korvi::motifs
