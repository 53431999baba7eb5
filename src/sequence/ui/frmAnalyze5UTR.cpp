/*
 * Asks for the options of a 5' UTR analysis and runs it on the global sequence buffer.
 * Run5UTRAnalysis checks the buffer first, so the dialog appears only when there is something
 * suitable to analyse. The dialog keeps its result in choices_ and accepted_, which cmdRun_Click
 * sets once the entries pass Check5UTRParam. Get5UTR_Param copies them out before the window is
 * destroyed.
 */
#include "sequence/ui/frmAnalyze5UTR.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

namespace {

QLineEdit* TextBox(const char* name, const QString& text, QWidget* parent) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    return box;
}

}  // namespace

frmAnalyze5UTR::frmAnalyze5UTR(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAnalyze5UTR");
    setWindowTitle("5' UTR analysis");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* frSD = new QGroupBox("Shine-Dalgarno binding details", this);
    frSD->setObjectName("frSD");
    // The starting entries come from a default-constructed UTRParam, so the dialog and the
    // analysis share one set of defaults.
    const UTRParam defaults;
    txtMinMatchL_ = TextBox("txtMinMatchL", QString::number(defaults.lMinMatchL), frSD);
    txtMaxMatchL_ = TextBox("txtMaxMatchL", QString::number(defaults.lMaxMatchL), frSD);
    txtRRNA_ = TextBox("txtRRNA", toQString(defaults.sRRNA), frSD);
    auto* grid = new QGridLayout(frSD);
    grid->addWidget(new QLabel("Min. match length", frSD), 0, 0);
    grid->addWidget(txtMinMatchL_, 0, 1);
    grid->addWidget(new QLabel("Max. match length", frSD), 1, 0);
    grid->addWidget(txtMaxMatchL_, 1, 1);
    grid->addWidget(new QLabel("3'-end of ssu rRNA", frSD), 2, 0);
    grid->addWidget(txtRRNA_, 2, 1);

    chkTripletOE_ = new QCheckBox("Observed and expected triplets in three frames", this);
    chkTripletOE_->setObjectName("chkTripletOE");
    auto* cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // Buttons in a QDialog are auto-default unless told otherwise, and Enter would press Cancel
    // while it has the focus. With this off, Enter still goes to Run.
    cmdCancel->setAutoDefault(false);
    auto* cmdRun = new QPushButton("Run", this);
    cmdRun->setObjectName("cmdRun");
    cmdRun->setDefault(true);  // Enter runs

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frSD);
    layout->addWidget(chkTripletOE_);
    layout->addLayout(buttons);
    // Ties the window to the size its layout asks for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdRun, &QPushButton::clicked, this, &frmAnalyze5UTR::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmAnalyze5UTR::cmdCancel_Click);
}

bool frmAnalyze5UTR::Get5UTR_Param(std::int32_t& lMinMatchL, std::int32_t& lMaxMatchL, std::string& sRRNA,
                                   bool& bTripletOE, QWidget* parent) {
    frmAnalyze5UTR window(parent);
    window.exec();
    // Decides by the dialog's own flag, not by the result of exec(). The close box never sets it,
    // so closing counts as Cancel and the caller's variables are not written.
    if (!window.accepted()) return false;
    lMinMatchL = window.choices().lMinMatchL;
    lMaxMatchL = window.choices().lMaxMatchL;
    sRRNA = window.choices().sRRNA;
    bTripletOE = window.choices().bTripletOE;
    return true;
}

void frmAnalyze5UTR::cmdRun_Click() {
    GuardCommand([this] {
        UTRParam entered;
        // Check5UTRParam receives the texts and the struct to fill, and returns a problem if an
        // entry is unusable. Parsing into a local keeps choices_ as it was until all entries have
        // passed.
        const auto problem = Check5UTRParam(fromQString(txtMinMatchL_->text()), fromQString(txtMaxMatchL_->text()),
                                            fromQString(txtRRNA_->text()), entered);
        if (problem) {
            host().message(problem->message);
            using Field = UTRParamProblem::Field;
            // A problem that is in neither match length is taken to be in the rRNA text. The focus
            // goes to the box at fault and the dialog stays open with the entries kept.
            QLineEdit* box = problem->field == Field::MinMatch   ? txtMinMatchL_
                             : problem->field == Field::MaxMatch ? txtMaxMatchL_
                                                                 : txtRRNA_;
            box->setFocus();
            return;
        }
        // The check box cannot be invalid, so it takes no part in the check and is added
        // afterwards.
        entered.bTripletOE = chkTripletOE_->isChecked();
        choices_ = entered;
        accepted_ = true;
        accept();
    });
}

void frmAnalyze5UTR::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

// Returns nothing in three cases: an empty buffer, sequences of another type, and a dialog closed
// without Run. The first two show a message; the third ends silently.
std::optional<std::string> Run5UTRAnalysis(QWidget* parent) {
    const SeqBuffer& buffer = tSeq();
    if (buffer.lNumSeq <= 0) {
        host().message("Open a sequence file containing 5' UTR sequences, e.g., each with 30 nt upstream of CDS.");
        return std::nullopt;
    }
    if (buffer.sSeqType != "NonProtein") {
        host().message("This is function is for analyzing 5'UTR sequences of typically about 30 nt each. "
                       "The sequences in KORVI are " +
                       buffer.sSeqType +
                       ". If this is not what you expected, please write to the makers of KORVI and describe "
                       "your data.");
        return std::nullopt;
    }
    // These values are output only: the dialog starts from its own defaults and does not read what
    // is passed in.
    UTRParam param;
    if (!frmAnalyze5UTR::Get5UTR_Param(param.lMinMatchL, param.lMaxMatchL, param.sRRNA, param.bTripletOE, parent))
        return std::nullopt;
    return Analyze5UTR(buffer, param, host().progress());
}

}  // namespace korvi::sequence
