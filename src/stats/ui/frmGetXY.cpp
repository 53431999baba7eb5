/*
 * Asks in a modal window for a data file and the columns of X and Y, and in one mode for smoothing
 * settings too. GetParam is the way in: it builds the dialog, runs it and copies the choice out if
 * it was accepted. cmdRun_Click reads the fields into choice_ and sets accepted_, which carry the
 * result to GetParam. Plain0Lowess1 decides alike which controls are seen, which are read and
 * which outputs are written, so these three places must change together.
 */
#include "stats/ui/frmGetXY.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "stats/ui/StatsControls.h"

namespace korvi::stats {

using namespace controls;

namespace {

// The dialog states this format but does not test it: cmdRun_Click reads the fields and never
// opens the file.
const char* const kHelp =
    "This function is to get Y and X variables from a file to do bivariate analysis (e.g., regression, "
    "correlation, etc.)\n\n"
    "File should contain at least two tab-delimited columns for X and Y variables. You specify which column is Y "
    "and\nwhich is X. The first row is taken as column headings.\n\n"
    "If X and Y are at 2nd and 5th columns in the file, specify 2 and 5 respectively.";

}  // namespace

frmGetXY::frmGetXY(int Plain0Lowess1, QWidget* parent) : QDialog(parent), Plain0Lowess1_(Plain0Lowess1) {
    setObjectName("frmGetXY");
    setWindowTitle("Get X and Y");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    auto* lblHelp = Label("lblHelp", kHelp, this);
    lblHelp->setFont(CourierFont());
    lblHelp->setWordWrap(true);
    layout->addWidget(lblHelp);

    auto* grid = new QGridLayout;
    grid->addWidget(Label("lblFile", "File: ", this), 0, 0);
    txtFile_ = Field("txtFile", "c:\\Program Files\\KORVI\\LowessSample.txt", this);
    grid->addWidget(txtFile_, 0, 1, 1, 3);
    auto* browse = Button("cmdBrowseFile", "Browse", this);
    grid->addWidget(browse, 0, 4);
    grid->addWidget(Label("lblID1", "Y at column: ", this), 1, 0);
    txtYInd_ = Field("txtYInd", "3", this);
    txtYInd_->setAlignment(Qt::AlignRight);
    grid->addWidget(txtYInd_, 1, 1);
    grid->addWidget(Label("lblID2", "X at column: ", this), 2, 0);
    txtXInd_ = Field("txtXInd", "2", this);
    txtXInd_->setAlignment(Qt::AlignRight);
    txtXInd_->setToolTip("If two X's, enter two numbers for two columns separated by a comma, e.g., 1, 2.");
    grid->addWidget(txtXInd_, 2, 1);
    auto* cancel = Button("cmdCancel", "Cancel", this);
    auto* run = Button("cmdRun", "Run", this);
    grid->addWidget(cancel, 2, 3);
    grid->addWidget(run, 2, 4);
    layout->addLayout(grid);

    // The smoothing controls are built in both modes, so their pointers are set even when the
    // frame stays hidden.
    frLowess_ = new QGroupBox(this);
    frLowess_->setObjectName("frLowess");
    auto* lowess = new QGridLayout(frLowess_);
    auto* lblF = Label("lblF", "Smoothing (F): ", frLowess_);
    lblF->setToolTip("The fraction of points used to compute each fitted value. Use a small value, e.g., 0.1 to "
                     "increase speed.");
    lowess->addWidget(lblF, 0, 0);
    txtF_ = Field("txtF", "0.25", frLowess_);
    txtF_->setToolTip("F is the fraction of points used to compute each fitted value. Should be between 0.1 and 0.9. "
                      "Use a small value to increase speed.");
    lowess->addWidget(txtF_, 0, 1);
    auto* lblNStep = Label("lblNStep", "Num. step:", frLowess_);
    lblNStep->setToolTip("The number of iterations in the robust fit; if 0, the nonrobust fit is returned. 2 should "
                         "be good");
    lowess->addWidget(lblNStep, 1, 0);
    txtNumStep_ = Field("txtNumStep", "2", frLowess_);
    txtNumStep_->setToolTip("The number of iterations in the robust fit. Should be between 0 and 5 (0 for nonrobust "
                            "fit).");
    lowess->addWidget(txtNumStep_, 1, 1);
    optLinear_ = new QRadioButton("Local linear regression", frLowess_);
    optLinear_->setObjectName("optLinear");
    // Both radio buttons have the frame as parent, so Qt lets only one be checked. cmdRun_Click
    // therefore reads this one alone, and unchecked means quadratic.
    optLinear_->setChecked(true);
    auto* quadratic = new QRadioButton("Local quadratic regression", frLowess_);
    quadratic->setObjectName("Option2");
    lowess->addWidget(optLinear_, 0, 2);
    lowess->addWidget(quadratic, 1, 2);
    layout->addWidget(frLowess_);
    frLowess_->setVisible(Plain0Lowess1_ == 1);
    // The window keeps to the size its layout asks for, so a hidden smoothing frame leaves no gap.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(browse, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdBrowseFile_Click(); }); });
    connect(run, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdRun_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdCancel_Click(); }); });
}

void frmGetXY::cmdBrowseFile_Click() {
    // The picked path only goes into the box. cmdRun_Click reads it from there, so picked and
    // typed paths are handled alike.
    txtFile_->setText(toQString(FileDialogPick("Open file", "txt,out", 1, "", "")));
}

void frmGetXY::cmdRun_Click() {
    // The answers gather in a local object and reach choice_ only after all fields are read, so
    // leaving early stores nothing.
    GetXYChoice c;
    c.sFile = TrimBlanks(fromQString(txtFile_->text()));
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    // Columns count from 1, hence the lower limit; kMost leaves the upper end open as far as the
    // type allows.
    c.XInd = RequireTypedWhole(fromQString(txtXInd_->text()), "X at column", 1, kMost);
    c.YInd = RequireTypedWhole(fromQString(txtYInd_->text()), "Y at column", 1, kMost);
    if (Plain0Lowess1_ == 1) {
        // Each value is read whole: a fraction of a step or a word is refused naming it, never rounded or read as 0.
        const double F = RequireTypedNumberIn(fromQString(txtF_->text()), "Smoothing (F)", 0.01, 0.99);
        const std::int32_t NumStep = RequireTypedWhole(fromQString(txtNumStep_->text()), "Num. step", 0, kMost);
        // Zero steps is a valid entry but has to be confirmed. Any answer but Yes returns with the
        // dialog still open and the fields as typed. The question comes up for linear and
        // quadratic regression alike.
        if (NumStep == 0 && host().message("If 'Num. step' = 0 then nonrobust result will be returned. Proceed?",
                                           MsgButtons::YesNo, MsgIcon::Question) != MsgResult::Yes)
            return;
        c.F = F;
        c.NumStep = NumStep;
        c.bLinear = optLinear_->isChecked();
    }
    choice_ = c;
    // GetParam goes by this flag and not by the result of exec, so it has to be set as well as
    // calling accept.
    accepted_ = true;
    accept();
}

void frmGetXY::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

bool frmGetXY::GetParam(std::string& sFile, int& XInd, int& YInd, int Plain0Lowess1, double& F, int& NumStep,
                        bool& bLinear, QWidget* parent) {
    // The dialog lives on the stack until GetParam returns, which keeps the reference to its
    // choice valid while the values are copied. If it was not accepted, no output is touched.
    frmGetXY dialog(Plain0Lowess1, parent);
    dialog.exec();
    if (!dialog.accepted()) return false;
    const GetXYChoice& c = dialog.choice();
    sFile = c.sFile;
    XInd = c.XInd;
    YInd = c.YInd;
    // In the plain mode the smoothing fields were not read, so F, NumStep and bLinear keep the
    // caller's values.
    if (Plain0Lowess1 == 1) {
        F = c.F;
        NumStep = c.NumStep;
        bLinear = c.bLinear;
    }
    return true;
}

}  // namespace korvi::stats
