#include "analysis/motifs/perceptron/ui/frmTrainPerceptron.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <charconv>
#include <optional>

#include "analysis/motifs/perceptron/ui/PerceptronDialogParts.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::motifs {

using namespace named;

namespace {

// The whole number of a digits-only box; nothing for an empty box or one
// too large for 32 bits.
std::optional<std::int32_t> BoxWhole(const QLineEdit* box) {
    const std::string text = fromQString(box->text().trimmed());
    std::int32_t value = 0;
    const auto parsed = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || parsed.ec != std::errc() || parsed.ptr != text.data() + text.size() || value < 0)
        return std::nullopt;
    return value;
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
    lblSiteDependence_->hide();
    txtSiteDependence_->hide();
    connect(optSiteDependence_, &QRadioButton::toggled, this, [this](bool on) {
        lblSiteDependence_->setVisible(on);
        txtSiteDependence_->setVisible(on);
    });
    connect(cmdRun, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
}

void frmTrainPerceptron::cmdRun_Click() {
    const std::optional<std::int32_t> maxIteration = BoxWhole(txtMaxIteration_);
    const std::optional<std::int32_t> step = optSiteDependence_->isChecked() ? BoxWhole(txtSiteDependence_) : 0;
    QLineEdit* wrong = !maxIteration ? txtMaxIteration_ : (!step ? txtSiteDependence_ : nullptr);
    if (wrong) {
        host().message(wrong == txtMaxIteration_ ? "Please give the maximum number of iterations as a whole number."
                                                 : "Please give the step size as a whole number.",
                       MsgButtons::OK, MsgIcon::Information);
        wrong->setFocus();
        return;
    }
    lSiteDependOrder_ = *step;
    lMaxIteration_ = *maxIteration;
    accept();
}

bool frmTrainPerceptron::GetTrainingParam(std::int32_t& lSiteDependOrder, std::int32_t& lMaxIteration,
                                          QWidget* parent) {
    frmTrainPerceptron window(parent);
    if (window.exec() != QDialog::Accepted) return false;
    lSiteDependOrder = window.lSiteDependOrder_;
    lMaxIteration = window.lMaxIteration_;
    return true;
}

}  // namespace korvi::motifs
