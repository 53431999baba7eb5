#pragma once
// "Get X and Y": a small modal dialog that asks for a tab-delimited data file
// and the columns of the Y and the X variable, and in its LOWESS form also
// for the smoothing fraction, the robustness steps and the kind of local fit.

#include <QDialog>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace korvi::stats {

struct GetXYChoice {
    std::string sFile;
    int XInd = 0, YInd = 0;
    double F = 0;
    int NumStep = 0;
    bool bLinear = true;
};

class frmGetXY : public QDialog {
    Q_OBJECT
public:
    // Plain0Lowess1: 0 the plain column choice, 1 with the LOWESS options.
    explicit frmGetXY(int Plain0Lowess1, QWidget* parent = nullptr);

    // Shows the dialog modally. Run writes sFile, XInd and YInd, and with
    // Plain0Lowess1 = 1 also F, NumStep and bLinear, and gives true; Cancel
    // or the close box write nothing and give false.
    static bool GetParam(std::string& sFile, int& XInd, int& YInd, int Plain0Lowess1, double& F, int& NumStep,
                         bool& bLinear, QWidget* parent = nullptr);

    // True after Run passed its checks; the choices it accepted.
    bool accepted() const { return accepted_; }
    const GetXYChoice& choice() const { return choice_; }

    void cmdBrowseFile_Click();
    void cmdRun_Click();
    void cmdCancel_Click();

private:
    int Plain0Lowess1_;
    bool accepted_ = false;
    GetXYChoice choice_;
    QLineEdit* txtFile_;
    QLineEdit* txtYInd_;
    QLineEdit* txtXInd_;
    QGroupBox* frLowess_;
    QLineEdit* txtF_;
    QLineEdit* txtNumStep_;
    QRadioButton* optLinear_;
};

}  // namespace korvi::stats
