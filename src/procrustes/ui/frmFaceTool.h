#pragma once
// The options window of the landmark analysis: what to output and how the
// landmark files are laid out, with a sample of the expected layout that
// follows every change of the layout options.

#include <QDialog>

#include <string>

#include "procrustes/FaceToolParam.h"

class QCheckBox;
class QLabel;
class QRadioButton;

namespace korvi::procrustes {

// The sample layout for the four layout options, lines ended by CR LF.
std::string SampleLayoutText(bool commaDelimited, bool is2D, bool labelRow, bool labelColumn);

class frmFaceTool : public QDialog {
    Q_OBJECT
public:
    explicit frmFaceTool(QWidget* parent = nullptr);

    // Shows a fresh window modally. True, with `param` filled, only when Run
    // was confirmed; Cancel and the close box leave `param` as it was.
    static bool GetFaceToolParam(FaceToolParam& param, QWidget* parent = nullptr);

    void chkCommaDelimited_Click();
    void chkHasColID_Click();
    void chkHasRowID_Click();
    void opt2D_Click();
    void opt3D_Click();
    void cmdRun_Click();
    void cmdCancel_Click();

    bool accepted() const { return accepted_; }
    const FaceToolParam& choices() const { return choices_; }

private:
    void Form_Load();
    void ShowSampleLayout();

    QCheckBox* chkOutTree_;
    QCheckBox* chkOutMat_;
    QCheckBox* chkHasColID_;
    QCheckBox* chkHasRowID_;
    QCheckBox* chkCommaDelimited_;
    QRadioButton* opt2D_;
    QRadioButton* opt3D_;
    QLabel* lblInfo_;

    bool accepted_ = false;
    FaceToolParam choices_;
};

}  // namespace korvi::procrustes
