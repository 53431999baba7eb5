/*
 * Builds the modal window that collects the output and layout options of the landmark analysis and
 * redraws a sample of the expected file with each layout change. GetFaceToolParam runs a fresh
 * window and copies the options out after a confirmed run. In between, choices_ is the shared
 * state: the layout click handlers write their own field of it and ShowSampleLayout turns the four
 * layout fields into label text. The two output options do not affect the sample, so they are read
 * when Run is pressed.
 */
#include "procrustes/ui/frmFaceTool.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::procrustes {

using named::Button;
using named::Check;

// With blanks, both label options on and 2D, the first two lines are "FeatureID       X       Y"
// and "ID_1_Here 1234.56 2345.67"; with commas they are "FeatureID,X,Y" and
// "ID_1_Here,1234.56,2345.67".
std::string SampleLayoutText(bool commaDelimited, bool is2D, bool labelRow, bool labelColumn) {
    const std::string headingGap = commaDelimited ? "," : "       ";
    const std::string gap = commaDelimited ? "," : " ";
    // The fields of one line joined by the delimiter (the heading spaced wider).
    auto line = [&](const std::string& label, const std::vector<std::string>& fields, const std::string& between) {
        // The label and the delimiter after it are dropped together, so a line without a label
        // column starts directly with its first coordinate and has no leading gap.
        std::string text = labelColumn ? label + between : "";
        for (std::size_t k = 0; k < fields.size(); ++k) text += (k ? between : "") + fields[k];
        return text + kCrLf;
    };
    // Dropping the third field here keeps the heading, number and dot lines at the same number of
    // columns in 2D and 3D.
    auto axes = [&](const char* x, const char* y, const char* z) {
        return is2D ? std::vector<std::string>{x, y} : std::vector<std::string>{x, y, z};
    };

    std::string text;
    if (labelRow) text += line("FeatureID", axes("X", "Y", "Z"), headingGap);
    const auto numbers = axes("1234.56", "2345.67", "3456.78");
    text += labelColumn ? line("ID_1_Here", numbers, gap) + line("ID_2_Here", numbers, gap)
                        : line("", numbers, gap) + line("", numbers, gap);
    text += line(".........", axes(".......", ".......", "......."), gap);
    text += kCrLf + "All files should have the same number of rows" + kCrLf;
    // The rule about blanks matters as soon as either kind of label is in use, so one label option
    // is enough to show it.
    if (labelRow || labelColumn)
        text += "All IDs should have NO embedded space, e.g., 'This ID is bad', but 'This_ID_is_OK'" + kCrLf;
    return text;
}

// The initial check states are set before Form_Load copies them, and Form_Load comes last because
// it needs the check boxes, the radio buttons and lblInfo_ to exist.
frmFaceTool::frmFaceTool(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFaceTool");
    setWindowTitle("Genealogical relationship from facial configuration");
    // CustomizeWindowHint switches off the default title bar buttons, so the ones wanted have to
    // be named here.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frOption = new QGroupBox("Options", this);
    frOption->setObjectName("frOption");
    chkOutTree_ = Check("chkOutTree", "Output tree", frOption, true);
    chkOutMat_ = Check("chkOutMat", "Output pairwise matched matrix (may take much space if you have many people)",
                       frOption, true);
    chkHasColID_ = Check("chkHasColID", kLabelRowCaption, frOption, true);
    chkHasRowID_ = Check("chkHasRowID", kLabelColumnCaption, frOption, true);
    chkCommaDelimited_ = Check("chkCommaDelimited", kCommaCaption, frOption, false);
    // Both radio buttons have frOption as parent, which is what makes Qt treat them as one
    // exclusive pair.
    opt2D_ = new QRadioButton(k2DCaption, frOption);
    opt2D_->setObjectName("opt2D");
    opt2D_->setChecked(true);
    opt3D_ = new QRadioButton(k3DCaption, frOption);
    opt3D_->setObjectName("opt3D");
    auto* cmdCancel = Button("cmdCancel", "Cancel", frOption);
    auto* cmdRun = Button("cmdRun", "Run", frOption);
    cmdRun->setDefault(true);  // Enter runs

    auto* grid = new QGridLayout(frOption);
    grid->addWidget(chkOutTree_, 0, 0);
    grid->addWidget(chkOutMat_, 0, 1, 1, 2);
    grid->addWidget(cmdCancel, 0, 3);
    grid->addWidget(chkHasColID_, 1, 0);
    grid->addWidget(chkHasRowID_, 1, 1);
    grid->addWidget(chkCommaDelimited_, 1, 2);
    grid->addWidget(cmdRun, 1, 3);
    grid->addWidget(opt2D_, 2, 0);
    grid->addWidget(opt3D_, 2, 1);

    lblInfo_ = new QLabel("Info", this);
    lblInfo_->setObjectName("lblInfo");
    lblInfo_->setFont(FixedPitchFont("Courier New", 8.25));

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOption);
    layout->addWidget(lblInfo_);
    layout->setSizeConstraint(QLayout::SetFixedSize);  // the label grows with the sample

    // The clicked signal comes from the user's action and not from setChecked, so setting a box in
    // code would leave choices_ and the sample unchanged.
    connect(chkCommaDelimited_, &QCheckBox::clicked, this, &frmFaceTool::chkCommaDelimited_Click);
    connect(chkHasColID_, &QCheckBox::clicked, this, &frmFaceTool::chkHasColID_Click);
    connect(chkHasRowID_, &QCheckBox::clicked, this, &frmFaceTool::chkHasRowID_Click);
    connect(opt2D_, &QRadioButton::clicked, this, &frmFaceTool::opt2D_Click);
    connect(opt3D_, &QRadioButton::clicked, this, &frmFaceTool::opt3D_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmFaceTool::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmFaceTool::cmdCancel_Click);

    Form_Load();
}

bool frmFaceTool::GetFaceToolParam(FaceToolParam& param, QWidget* parent) {
    frmFaceTool window(parent);
    window.exec();
    // Tests the window's own flag, which stays false when the close box ends exec(), so param is
    // assigned on the Run path alone.
    if (!window.accepted()) return false;
    param = window.choices();
    return true;
}

// Takes the starting layout from the controls, so the defaults are stated once, in the
// constructor, and the first sample agrees with what is ticked.
void frmFaceTool::Form_Load() {
    choices_.bCommaDelimited = chkCommaDelimited_->isChecked();
    choices_.bIs2D = opt2D_->isChecked();
    choices_.bHasColID = chkHasColID_->isChecked();
    choices_.bHasRowID = chkHasRowID_->isChecked();
    ShowSampleLayout();
}

void frmFaceTool::ShowSampleLayout() {
    std::string text = SampleLayoutText(choices_.bCommaDelimited, choices_.bIs2D, choices_.bHasColID,
                                        choices_.bHasRowID);
    // SampleLayoutText ends lines with CR LF; the label needs just the LF to break a line.
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    lblInfo_->setText(toQString(text));
}

void frmFaceTool::chkCommaDelimited_Click() {
    // Qt changes the check state before it emits clicked, so isChecked() already gives the new
    // value.
    choices_.bCommaDelimited = chkCommaDelimited_->isChecked();
    ShowSampleLayout();
}

void frmFaceTool::chkHasColID_Click() {
    choices_.bHasColID = chkHasColID_->isChecked();
    ShowSampleLayout();
}

void frmFaceTool::chkHasRowID_Click() {
    choices_.bHasRowID = chkHasRowID_->isChecked();
    ShowSampleLayout();
}

void frmFaceTool::opt2D_Click() {
    // Sets a constant because a click on a radio button can only leave it on; a click on the one
    // already chosen redraws the same sample.
    choices_.bIs2D = true;
    ShowSampleLayout();
}

void frmFaceTool::opt3D_Click() {
    choices_.bIs2D = false;
    ShowSampleLayout();
}

void frmFaceTool::cmdRun_Click() {
    GuardCommand([this] {
        // All six options are read again from the controls, so the result matches the window even
        // if a box was changed without a click.
        choices_.bOutMatrix = chkOutMat_->isChecked();
        choices_.bOutTree = chkOutTree_->isChecked();
        choices_.bIs2D = opt2D_->isChecked();
        choices_.bHasRowID = chkHasRowID_->isChecked();
        choices_.bHasColID = chkHasColID_->isChecked();
        choices_.bCommaDelimited = chkCommaDelimited_->isChecked();
        const MsgResult answer = host().message(
            "The required data format should be similar to what is shown on the dialog box. Is this correct?",
            MsgButtons::YesNo, MsgIcon::None);
        // Leaves the lambda with the window still open and accepted_ still false, so the user can
        // correct the options and press Run again.
        if (answer != MsgResult::Yes) return;
        // Set before accept() ends exec(), because GetFaceToolParam looks at this flag and not at
        // the dialog's result code.
        accepted_ = true;
        accept();
    });
}

void frmFaceTool::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::procrustes
