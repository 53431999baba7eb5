/*
 * Asks for a motif, a number of flanking sites and a minimum length in a modal window of fixed
 * size. GetExactMatchParam creates the window, waits in exec and copies the values out only if
 * cmdOK_Click has set accepted_. That happens once all three entries have passed their checks;
 * until then a refusal leaves the window open.
 */
#include "align/search/ui/frmExactMatch.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

#include "align/search/mNucAAExactMatch.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::align {

using namespace named;

namespace {

// Zero is the least value taken, which keeps a negative number of flanking sites from reaching
// SearchExactMotif, where it is an error.
std::int32_t TypedCount(const QLineEdit* box, const std::string& caption) {
    return RequireTypedWhole(fromQString(box->text()), caption, 0, std::numeric_limits<std::int32_t>::max());
}

}  // namespace

frmExactMatch::frmExactMatch(bool bIsAA, QWidget* parent) : QDialog(parent), bIsAA_(bIsAA) {
    setObjectName("frmExactMatch");
    setWindowTitle("Exact match of motifs");
    // CustomizeWindowHint turns off the default title-bar buttons, so just the title and the close
    // box named here appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* lblMotif = Label("lblMotif", "Motif to search", this);
    txtMotif_ = Box("txtMotif", "", this);
    txtMotif_->setMinimumWidth(140);
    auto* cmdHelpMotif = Button("cmdHelpMotif", "?", this);
    // Takes the height as width, so that the "?" button comes out square.
    cmdHelpMotif->setFixedWidth(cmdHelpMotif->sizeHint().height());
    auto* lblNumFlank = Label("lblNumFlank", "Include flanking sites: ", this);
    txtNumFlank_ = Box("txtNumFlank", "2", this);
    txtNumFlank_->setAlignment(Qt::AlignRight);
    auto* lblMinSeqLen = Label("lblMinSeqLen", "Minimum sequence length", this);
    txtMinSeqLen_ = Box("txtMinSeqLen", "300", this);
    txtMinSeqLen_->setAlignment(Qt::AlignRight);
    auto* grid = new QGridLayout;
    grid->addWidget(lblMotif, 0, 0);
    grid->addWidget(txtMotif_, 0, 1);
    grid->addWidget(cmdHelpMotif, 0, 2);
    grid->addWidget(lblNumFlank, 1, 0);
    grid->addWidget(txtNumFlank_, 1, 1);
    grid->addWidget(lblMinSeqLen, 2, 0);
    grid->addWidget(txtMinSeqLen_, 2, 1);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdOK = Button("cmdOK", "OK", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // Holds the window at the size its contents ask for.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdHelpMotif, &QPushButton::clicked, this, &frmExactMatch::cmdHelpMotif_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmExactMatch::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExactMatch::cmdCancel_Click);
}

bool frmExactMatch::GetExactMatchParam(bool bIsAA, std::int32_t& lNumFlank, std::int32_t& lMinSeqLen,
                                       std::string& sMotif, QWidget* parent) {
    frmExactMatch window(bIsAA, parent);
    window.exec();
    // The close box ends exec without passing through cmdCancel_Click, but accepted_ starts out
    // false, so it counts as Cancel.
    if (!window.accepted_) return false;
    lNumFlank = window.lNumFlank_;
    lMinSeqLen = window.lMinSeqLen_;
    sMotif = window.sMotif_;
    return true;
}

void frmExactMatch::cmdHelpMotif_Click() {
    host().message(ExactMatchHelpText(bIsAA_), MsgButtons::OK, MsgIcon::Information, "Help");
}

void frmExactMatch::cmdOK_Click() {
    GuardCommand([this] {
        // The two numbers are read before the motif, so a wrong number is told first. The values
        // go into locals, and the members change only when everything has passed.
        const std::int32_t flank = TypedCount(txtNumFlank_, "Include flanking sites");
        const std::int32_t minLen = TypedCount(txtMinSeqLen_, "Minimum sequence length");
        // The blanks around the motif have to go first, since ExactMotifProblem refuses a blank
        // like any other character that is neither a letter nor a brace.
        const std::string motif = TrimBlanks(fromQString(txtMotif_->text()));
        if (const std::string why = ExactMotifProblem(motif); !why.empty()) {
            host().message(why, MsgButtons::OK, MsgIcon::Information);
            // Leaves only the lambda: the window stays open with the cursor in the motif box.
            return txtMotif_->setFocus();
        }
        lNumFlank_ = flank;
        lMinSeqLen_ = minLen;
        sMotif_ = motif;
        accepted_ = true;
        accept();
    });
}

void frmExactMatch::cmdCancel_Click() {
    accepted_ = false;
    reject();
}

}  // namespace korvi::align
