/*
 * Asks for the sampler's options in a modal window and hands them back only when Run accepts them.
 * GetGibbsParam puts the caller's options in chosen_; cmdRun_Click fills a copy from the controls,
 * checks it and stores it just before closing, so Cancel or a refused entry changes nothing for
 * the caller. The boxes open with fixed texts, not with the caller's values, while options without
 * a control, such as the seed, pass through.
 */
#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <iterator>
#include <limits>
#include <utility>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::motifs {

using namespace named;

namespace {

// Sets only the look of the box. It does not limit what can be typed, so the text is checked when
// Run is pressed.
QLineEdit* NumberBox(const char* name, const char* text, QWidget* parent) {
    auto* box = Box(name, text, parent);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(90);
    return box;
}

constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();

// The box's whole number from `least`, or a refusal naming the box and what it holds.
std::int32_t WholeNumber(const QLineEdit* box, const char* caption, std::int32_t least) {
    return RequireTypedWhole(fromQString(box->text()), caption, least, kMost);
}

}  // namespace

frmGibbsSampler::frmGibbsSampler(bool bIsAA, QWidget* parent) : QDialog(parent), bIsAA_(bIsAA) {
    setObjectName("frmGibbsSampler");
    setWindowTitle("Gibbs sampler");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* frOption = Frame("frOption", "", this);
    txtMotifWidth_ = NumberBox("txtMotifWidth", "7", frOption);
    txtMaxGlobal_ = NumberBox("txtMaxGlobal", "100", frOption);
    txtMaxLocal_ = NumberBox("txtMaxLocal", "100", frOption);
    chkAlpha_ = Check("chkAlpha", "Specify alpha", frOption);
    txtPseudoPercent_ = NumberBox("txtPseudoPercent", "0.0001", frOption);
    chkMotifSampler_ = Check("chkMotifSampler", "Motif sampler", frOption);
    lblCutoff_ = Label("lblCutoff", "Cutoff PWMS", frOption);
    cboCutoff_ = Named(new QComboBox(frOption), "cboCutoff");
    txtMinLen_ = NumberBox("txtMinLen", "7", frOption);
    txtInitialMotif_ = Box("txtInitialMotif", "", frOption);
    auto* cmdCancel = Button("cmdCancel", "Cancel", frOption);
    auto* cmdRun = Button("cmdRun", "Run", frOption);

    // One pair for each grid row, left and right column; a null second entry leaves the right cell
    // empty. The labels created here belong to the frame, which deletes them with the window.
    const std::pair<QWidget*, QWidget*> rows[] = {
        {Label("lblMotifWidth", "Motif width", frOption), txtMotifWidth_},
        {Label("lblMaxRndInitiation", "Maximum random initiation", frOption), txtMaxGlobal_},
        {Label("lblMaxLocalIter", "Maximum local iteration", frOption), txtMaxLocal_},
        {chkAlpha_, txtPseudoPercent_},
        {chkMotifSampler_, nullptr},
        {lblCutoff_, cboCutoff_},
        {Label("lblMinLen", "Minimum sequence length:", frOption), txtMinLen_},
        {Label("lblInitialMotif", "Initial motif (optional):", frOption), txtInitialMotif_},
        {cmdCancel, cmdRun},
    };
    auto* grid = new QGridLayout(frOption);
    for (int row = 0; row < static_cast<int>(std::size(rows)); ++row) {
        grid->addWidget(rows[row].first, row, 0);
        if (rows[row].second) grid->addWidget(rows[row].second, row, 1);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frOption);
    // The window keeps to its size hint, so it grows and shrinks as the cut-off row appears and
    // disappears, though the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The position in this list is stored as the cut-off code that GibbsCutoff switches on, so the
    // entries must stay in that order.
    cboCutoff_->addItems({"10", "15", "20", "Mean PWMS", "Max(10,99%LM)", "Max(10,95%LM)"});
    cboCutoff_->setCurrentIndex(0);
    lblCutoff_->setVisible(false);
    cboCutoff_->setVisible(false);

    // clicked comes from the user's action and not from setChecked, so code that ticks the box
    // must update the cut-off row itself.
    connect(chkMotifSampler_, &QCheckBox::clicked, this, &frmGibbsSampler::chkMotifSampler_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmGibbsSampler::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool frmGibbsSampler::GetGibbsParam(bool bIsAA, GibbsOptions& options, QWidget* parent) {
    frmGibbsSampler window(bIsAA, parent);
    window.chosen_ = options;
    if (window.exec() != QDialog::Accepted) return false;
    options = window.chosen_;
    return true;
}

// Only the visibility changes: a cut-off picked earlier is still selected when the box is ticked
// again.
void frmGibbsSampler::chkMotifSampler_Click() {
    lblCutoff_->setVisible(chkMotifSampler_->isChecked());
    cboCutoff_->setVisible(chkMotifSampler_->isChecked());
}

// The focus moves after the message, so the user lands on the box to correct.
bool frmGibbsSampler::refuse(const std::string& message, QWidget* focus, bool icon) {
    host().message(message, MsgButtons::OK, icon ? MsgIcon::Information : MsgIcon::None);
    focus->setFocus();
    return false;
}

void frmGibbsSampler::cmdRun_Click() {
    GuardCommand([this] {
        // Works on a copy, so a refusal halfway through leaves chosen_ as it was and the window
        // open.
        GibbsOptions o = chosen_;
        o.sInitialMotif = TrimBlanks(fromQString(txtInitialMotif_->text()));
        // Width and alphabet are read before the motif is judged, because InitialMotifProblem
        // compares it with both.
        o.lMotifWidth = WholeNumber(txtMotifWidth_, "Motif width", 2);
        o.sCode = bIsAA_ ? kGibbsAACode : kGibbsNucCode;
        if (const std::string why = InitialMotifProblem(o.sInitialMotif, o.lMotifWidth, o.sCode); !why.empty())
            return (void)refuse(why, txtInitialMotif_, false);
        o.lMaxGlobalIter = WholeNumber(txtMaxGlobal_, "Maximum random initiation", 1);
        // 0 is allowed: an initiation is then refined only by the phase shifts and the passes they
        // make.
        o.lMaxLocalIter = WholeNumber(txtMaxLocal_, "Maximum local iteration", 0);
        // Alpha counts only when it is specified.
        o.bUseAlpha = chkAlpha_->isChecked();
        if (o.bUseAlpha) {
            // The text is read only when alpha is ticked, so a bad entry in the unused box does
            // not block the run.
            o.PseudoCountAlpha = RequireTypedNumber(fromQString(txtPseudoPercent_->text()), "Specify alpha");
            if (!(o.PseudoCountAlpha > 0)) return (void)refuse("Alpha needs to be greater than 0.", txtPseudoPercent_);
        }
        if (chkMotifSampler_->isChecked()) {
            o.bMotifSampler = true;
            o.bCutOff0Mean1Lm992Lm953 = cboCutoff_->currentIndex();
        }
        o.lMinSeqLen = WholeNumber(txtMinLen_, "Minimum sequence length", 0);
        // A sequence of the minimum length must have room for a site: with both at 7 it has the
        // single start 0, and with a minimum of 6 it would have none.
        if (o.lMinSeqLen < o.lMotifWidth)
            return (void)refuse("Minimum sequence length needs to be at least as long as the motif width, which you "
                                "have set to " +
                                    std::to_string(o.lMotifWidth),
                                txtMinLen_);
        chosen_ = o;
        accept();
    });
}

}  // namespace korvi::motifs
