/*
 * Collects and checks the options for counting amino acids by position, without doing any counting
 * itself. The constructor builds two alternative option groups, one for relative and one for
 * absolute position, and ShowFrames keeps just the group in use visible. Form_Activate measures
 * the sequences in tSeq(), offers the shortest and longest lengths as the filter, and keeps the
 * longest in longest_. On OK, cmdDone_Click reads the boxes into a copy of param_, checks them
 * against each other and against longest_, and stores the copy only if everything fits.
 * GetSiteSpecFreqParam then hands the stored values to the caller.
 */
#include "sequence/composition/ui/frmSiteSpecFreq.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SiteFreq.h"
#include "foundation/ui/TwoListChooser.h"

namespace korvi::sequence {

namespace {

// The box accepts any text while typing, as no validator is attached. The content is judged by
// ReadInt when OK is pressed.
QLineEdit* NumberBox(QWidget* parent, const char* name, const char* text) {
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight);
    box->setMaximumWidth(90);
    return box;
}

QLabel* NamedLabel(QWidget* parent, const char* name, const char* caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

// The box's whole number of least or more; anything else is refused naming
// the box and what was typed.
std::int32_t ReadInt(const QLineEdit& box, const char* caption, std::int32_t least) {
    // The upper bound is the largest value the 32-bit option fields can hold, so an accepted
    // number fits without narrowing.
    return RequireTypedWhole(fromQString(box.text()), caption, least, INT32_MAX);
}

// The counts take a row per segment or site. Every sequence counted is at
// least as long as the rows asked for, so more rows than the longest
// sequence has residues count nothing, and near the box's limit they would
// outgrow the memory: refused before the table is made.
void RequireRowsWithin(std::int32_t rows, const char* caption, std::size_t longest) {
    // Callers pass values read with a minimum of 0 or 1, so the cast to an unsigned type cannot
    // turn a negative number into a huge one. A count equal to the longest length is still
    // accepted.
    if (static_cast<std::size_t>(rows) <= longest) return;
    // Widening before the multiplication keeps the product out of 32-bit arithmetic: 2000000000
    // rows at only 2 bytes each would already exceed that range.
    const std::size_t bytes = static_cast<std::size_t>(rows) * sizeof(AAClassCounts::value_type);
    Refuse(errnum::InvalidCall, "frmSiteSpecFreq",
           std::string("The box \"") + caption + "\" holds " + std::to_string(rows) + ", more than the " +
               std::to_string(longest) + " residues of the longest sequence: its table would take " +
               std::to_string(bytes) + " bytes and count no residue.");
}

}  // namespace

frmSiteSpecFreq::frmSiteSpecFreq(QWidget* parent) : QDialog(parent) {
    SetUpDialog(*this, "frmSiteSpecFreq", "Site-specific amino acid frequencies");
    auto* outer = new QVBoxLayout(this);
    auto* frOption = new QGroupBox("Options", this);
    frOption->setObjectName("frOption");
    auto* options = new QVBoxLayout(frOption);
    auto* kinds = new QHBoxLayout;
    optRel_ = new QRadioButton("Relative position", frOption);
    optRel_->setObjectName("optRel");
    optAbs_ = new QRadioButton("Absolute position", frOption);
    optAbs_->setObjectName("optAbs");
    // Checked before the toggled signal is connected further down, so ShowFrames does not run yet;
    // Form_Activate makes the first call.
    optRel_->setChecked(true);
    kinds->addWidget(optRel_);
    kinds->addWidget(optAbs_);
    options->addLayout(kinds);

    frOptRel_ = new QGroupBox("Options for relative position", frOption);
    frOptRel_->setObjectName("frOptRel");
    auto* rel = new QFormLayout(frOptRel_);
    txtNumSeg_ = NumberBox(frOptRel_, "txtNumSeg", "5");
    rel->addRow(NamedLabel(frOptRel_, "lblNumSeg", "Number of segments"), txtNumSeg_);
    auto* from = new QHBoxLayout;
    // These buttons have frOptRel_ as their parent, while optRel_ and optAbs_ have frOption. Qt
    // makes radio buttons exclusive per parent, so choosing an end does not disturb the choice of
    // position type.
    optFrom5_ = new QRadioButton("5'-end", frOptRel_);
    optFrom5_->setObjectName("optFrom5");
    optFrom3_ = new QRadioButton("3'-end", frOptRel_);
    optFrom3_->setObjectName("optFrom3");
    optFrom5_->setChecked(true);
    from->addWidget(optFrom5_);
    from->addWidget(optFrom3_);
    rel->addRow(NamedLabel(frOptRel_, "lblCountFrom", "Count from:"), from);
    options->addWidget(frOptRel_);

    frOptAbs_ = new QGroupBox("Options for absolute position", frOption);
    frOptAbs_->setObjectName("frOptAbs");
    auto* abs = new QFormLayout(frOptAbs_);
    txtNumSite5_ = NumberBox(frOptAbs_, "txtNumSite5", "100");
    txtNumSite3_ = NumberBox(frOptAbs_, "txtNumSite3", "100");
    chkPooled_ = new QCheckBox("Pooled", frOptAbs_);
    chkPooled_->setObjectName("chkPooled");
    chkPooled_->setChecked(true);
    abs->addRow(NamedLabel(frOptAbs_, "NumSite5", "Number of 5'-end sites"), txtNumSite5_);
    abs->addRow(NamedLabel(frOptAbs_, "Label2", "Number of 3'-end sites"), txtNumSite3_);
    abs->addRow(chkPooled_);
    options->addWidget(frOptAbs_);

    auto* lengths = new QFormLayout;
    lblShortest_ = NamedLabel(frOption, "lblShortest", "");
    // Both length texts are placeholders that Form_Activate overwrites with the real lengths in
    // the buffer before the window is shown.
    txtMinLen_ = NumberBox(frOption, "txtMinLen", "200");
    txtMaxLen_ = NumberBox(frOption, "txtMaxLen", "3000");
    lengths->addRow(NamedLabel(frOption, "lblShortestA", "Shortest sequence:"), lblShortest_);
    lengths->addRow(NamedLabel(frOption, "lblMinLen", "Minimum sequence length"), txtMinLen_);
    lengths->addRow(NamedLabel(frOption, "lblMaxLen", "Maximum sequence length"), txtMaxLen_);
    options->addLayout(lengths);
    outer->addWidget(frOption);

    auto* buttons = new QHBoxLayout;
    QPushButton* help = NamedButton(this, "cmdHelp", "Help");
    QPushButton* cancel = NamedButton(this, "cmdCancel", "Cancel");
    QPushButton* ok = NamedButton(this, "cmdDone", "OK");
    buttons->addWidget(help);
    buttons->addStretch();
    buttons->addWidget(cancel);
    buttons->addWidget(ok);
    outer->addLayout(buttons);

    // One connection is enough: the two position buttons exclude each other, so choosing optAbs_
    // also toggles optRel_.
    connect(optRel_, &QRadioButton::toggled, this, [this] { ShowFrames(); });
    connect(ok, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdHelp_Click(); }); });
    GuardCommand([this] { Form_Activate(); });
}

// Exactly one group is shown at a time. The hidden one keeps its typed text, so switching back and
// forth loses nothing.
void frmSiteSpecFreq::ShowFrames() {
    frOptRel_->setVisible(optRel_->isChecked());
    frOptAbs_->setVisible(!optRel_->isChecked());
}

void frmSiteSpecFreq::Form_Activate() {
    const SeqBuffer& buffer = tSeq();
    std::size_t shortest = 0, longest = 0;
    for (std::int32_t i = 0; i < buffer.lNumSeq; ++i) {
        const std::size_t len = buffer.sSeq.at(i).size();
        // The first sequence seeds the minimum, as a start from 0 would never rise. Lengths 300,
        // 120 and 450 give a shortest of 120 and a longest of 450, and an empty buffer gives 0 for
        // both.
        shortest = i == 0 ? len : std::min(shortest, len);
        longest = std::max(longest, len);
    }
    lblShortest_->setText(QString::number(shortest));
    txtMinLen_->setText(QString::number(shortest));
    txtMaxLen_->setText(QString::number(longest));
    // Kept apart from txtMaxLen_, which the user may edit, so that the row limits in cmdDone_Click
    // rest on the actual data.
    longest_ = longest;
    ShowFrames();
}

void frmSiteSpecFreq::cmdDone_Click() {
    // Works on a copy, so a refused entry leaves param_ as it was. Fields of the group that is not
    // selected keep their earlier values, and their boxes are not read, so odd text in a hidden
    // box cannot block OK.
    SiteSpecFreqParam p = param_;
    p.lMinLen = ReadInt(*txtMinLen_, "Minimum sequence length", 0);
    p.lMaxLen = ReadInt(*txtMaxLen_, "Maximum sequence length", 0);
    p.bAbs = optAbs_->isChecked();
    if (p.bAbs) {
        p.bPooled = chkPooled_->isChecked();
        p.lNumSite5 = ReadInt(*txtNumSite5_, "Number of 5'-end sites", 0);
        p.lNumSite3 = ReadInt(*txtNumSite3_, "Number of 3'-end sites", 0);
        // The two ends must fit side by side in the shortest sequence that passes the filter, or
        // they would share residues. With 100 sites at each end, a minimum length of 200 passes
        // and 199 is turned down.
        if (static_cast<long>(p.lMinLen) < static_cast<long>(p.lNumSite5) + p.lNumSite3) {
            host().message("The 5'-end sites and 3'-end sites add up to " +
                               std::to_string(static_cast<long>(p.lNumSite5) + p.lNumSite3) +
                               ", which is incompatible with the specified minimum sequence length of " +
                               std::to_string(p.lMinLen) +
                               ". Please either specify either a longer minimum sequence length or fewer 5'-end and "
                               "3'-end sites.",
                           MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // The row limit matters when sites are reported separately. With no 3'-end sites the
        // frequencies are pooled whatever the box says, as the help text explains, so the limit is
        // not applied.
        if (!p.bPooled && p.lNumSite3 > 0) {
            RequireRowsWithin(p.lNumSite5, "Number of 5'-end sites", longest_);
            RequireRowsWithin(p.lNumSite3, "Number of 3'-end sites", longest_);
        }
    } else {
        p.bFrom5 = optFrom5_->isChecked();
        // The minimum is 1 here, not 0 as for the sites, because a sequence cannot be divided into
        // zero segments.
        p.lNumSeg = ReadInt(*txtNumSeg_, "Number of segments", 1);
        // Ensures at least one residue per segment in each sequence that passes the filter: 5
        // segments accept a minimum length of 5 but not 4.
        if (p.lMinLen < p.lNumSeg) {
            host().message("The specified minimum sequence length is only " + std::to_string(p.lMinLen) +
                               ", whereas the number of segments is " + std::to_string(p.lNumSeg) +
                               ". The former value should be at least as large as the latter value.",
                           MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // Still needed after the check above, because the minimum length is typed freely. With a
        // longest sequence of 450, a minimum of 1000 lets 500 segments through that check, and
        // they are refused here.
        RequireRowsWithin(p.lNumSeg, "Number of segments", longest_);
    }
    // The single place where param_ changes, just before accept(), so an accepted window holds
    // values that passed the checks.
    param_ = p;
    accept();
}

void frmSiteSpecFreq::cmdHelp_Click() {
    const std::string crlf = "\r\n";
    // The text follows the position type currently selected, and so matches the option group on
    // screen.
    if (optRel_->isChecked())
        host().message("The following example is for NumberOfSegment = 3. Each sequence is divided into 3 equal-length "
                       "segments and KORVI oupputs amino acid frequencies for 1st, 2nd and 3rd segments pooled over "
                       "all sequences." +
                           crlf + crlf + "Seq1 AA........AA|AA........AA|AA........AA" + crlf +
                           "Seq2 AA...AA|AA...AA|AA...AA" + crlf + "..." + crlf +
                           "SeqN AA..................AA|AA..................AA|AA..................AA",
                       MsgButtons::OK, MsgIcon::Information);
    else
        host().message("You may enter 0 to compute pooled amino acid frequencies for all sites excluding the 5'-end "
                       "sites. In this case the amino acid frequencies are pooled regardeless of whether the 'Pooled' "
                       "checkbox is checked or not.",
                       MsgButtons::OK, MsgIcon::Information);
}

bool frmSiteSpecFreq::GetSiteSpecFreqParam(std::int32_t& lMinLen, std::int32_t& lMaxLen, bool& bAbs, bool& bPooled,
                                           std::int32_t& lNumSite5, std::int32_t& lNumSite3, bool& bFrom5,
                                           std::int32_t& lNumSeg, QWidget* parent) {
    frmSiteSpecFreq window(parent);
    // The result of exec() is enough here, since accept() is called only after param_ has been
    // stored.
    if (window.exec() != QDialog::Accepted) return false;
    const SiteSpecFreqParam& p = window.param();
    lMinLen = p.lMinLen;
    lMaxLen = p.lMaxLen;
    // Written in both cases, so the caller can tell from it which group of the remaining outputs
    // was filled in.
    bAbs = p.bAbs;
    if (p.bAbs) {
        lNumSite5 = p.lNumSite5;
        lNumSite3 = p.lNumSite3;
        bPooled = p.bPooled;
    } else {
        bFrom5 = p.bFrom5;
        lNumSeg = p.lNumSeg;
    }
    return true;
}

}  // namespace korvi::sequence
