/*
 * Asks for the training settings in a modal dialog and hands them back through reference
 * arguments. The constructor builds the controls and links the step box to the radio buttons. The
 * Run handler checks the typed text, stores the numbers in two fields and accepts the dialog.
 * GetTrainingParam reads those fields after exec returns, so the stored values count only once the
 * dialog has been accepted.
 */
#include "analysis/motifs/perceptron/ui/frmTrainPerceptron.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <limits>
#include <optional>

#include "analysis/motifs/perceptron/ui/PerceptronDialogParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::motifs {

using namespace named;

namespace {

// The whole number of the box of this caption, 0 or more; nothing, with
// the sentence that refuses what was typed, for anything else.
std::optional<std::int32_t> BoxWhole(const QLineEdit* box, const char* caption, std::string& refusal) {
    // The upper bound is 2147483647, so an accepted number fits the 32-bit fields that
    // cmdRun_Click fills.
    return TypedWhole(fromQString(box->text()), caption, 0, std::numeric_limits<std::int32_t>::max(), refusal);
}

}  // namespace

frmTrainPerceptron::frmTrainPerceptron(QWidget* parent) : QDialog(parent) {
    setObjectName("frmTrainPerceptron");
    setWindowTitle("Perceptron");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* iterations = new QHBoxLayout;
    iterations->addWidget(Label("lblMaxIteration", "Maximum number of iteration:", this));
    txtMaxIteration_ = Box("txtMaxIteration", "500", this);
    iterations->addWidget(txtMaxIteration_);
    outer->addLayout(iterations);
    QGroupBox* frPerceptronType = Frame("frPerceptronType", "Perceptron type", this);
    auto* type = new QGridLayout(frPerceptronType);
    auto* optSimple = Named(new QRadioButton("Simple", frPerceptronType), "optSimple");
    optSiteDependence_ = Named(new QRadioButton("Site-dependence", frPerceptronType), "optSiteDependence");
    lblSiteDependence_ = Label("lblSiteDependence", "Step size", frPerceptronType);
    txtSiteDependence_ = Box("txtSiteDependence", "1", frPerceptronType);
    type->addWidget(optSimple, 0, 0);
    type->addWidget(optSiteDependence_, 1, 0);
    type->addWidget(lblSiteDependence_, 1, 1);
    type->addWidget(txtSiteDependence_, 1, 2);
    optSimple->setChecked(true);
    outer->addWidget(frPerceptronType);
    QPushButton* cmdRun = AddCancelRunRow(*this, *outer);
    for (QLineEdit* box : {txtMaxIteration_, txtSiteDependence_}) {
        box->setAlignment(Qt::AlignRight);
        MakeNumericTextBox(box);
    }
    // "Simple" is the starting choice, and the handler below runs only on a change, so the step
    // controls must be hidden here by hand.
    lblSiteDependence_->hide();
    txtSiteDependence_->hide();
    // Radio buttons with the same parent exclude one another, so choosing "Simple" also toggles
    // this one off. Watching this button alone covers both directions.
    connect(optSiteDependence_, &QRadioButton::toggled, this, [this](bool on) {
        lblSiteDependence_->setVisible(on);
        txtSiteDependence_->setVisible(on);
    });
    connect(cmdRun, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
}

void frmTrainPerceptron::cmdRun_Click() {
    std::string refusal;
    const std::optional<std::int32_t> maxIteration = BoxWhole(txtMaxIteration_, "Maximum number of iteration", refusal);
    // A step of 0 stands for the simple perceptron. The step box is also left unread when the
    // iteration box failed, so `refusal` still holds the sentence about the first wrong box.
    const std::optional<std::int32_t> step =
        !maxIteration || !optSiteDependence_->isChecked() ? std::optional<std::int32_t>(0)
                                                          : BoxWhole(txtSiteDependence_, "Step size", refusal);
    // Picks the box to blame, the iteration box first. Null means both values are present and can
    // be dereferenced below.
    QLineEdit* wrong = !maxIteration ? txtMaxIteration_ : (!step ? txtSiteDependence_ : nullptr);
    if (wrong) {
        host().message(refusal, MsgButtons::OK, MsgIcon::Information);
        wrong->setFocus();
        // The dialog stays open with its fields unchanged, so the user can correct the entry and
        // press Run again.
        return;
    }
    lSiteDependOrder_ = *step;
    lMaxIteration_ = *maxIteration;
    accept();
}

bool frmTrainPerceptron::GetTrainingParam(std::int32_t& lSiteDependOrder, std::int32_t& lMaxIteration,
                                          QWidget* parent) {
    // The window lives on the stack, so its numbers are copied out before it is destroyed on
    // return.
    frmTrainPerceptron window(parent);
    if (window.exec() != QDialog::Accepted) return false;
    lSiteDependOrder = window.lSiteDependOrder_;
    lMaxIteration = window.lMaxIteration_;
    return true;
}

}  // namespace korvi::motifs
