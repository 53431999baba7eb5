/*
 * Asks for the strand, cutoff and sort order of a scan in a modal dialog. GetFeatureIDParam runs
 * the window and hands its choices over only after it was accepted. Both lists can be typed into,
 * so cmdGo_Click looks the shown text up among the entries before it fills choices_ and closes the
 * window; a text that matches none resets the list and keeps the window open.
 */
#include "analysis/motifs/perceptron/ui/frmFeatureIDOption.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::motifs {

using namespace named;

namespace {

// Position of "Specify your own cutoff score" among the entries of cboCritical_, counted from 0.
// Changing the order of that list means changing this too.
constexpr int kOwnCutoff = 5;

QComboBox* EditableList(const char* name, const QStringList& entries, int selected, QWidget* parent) {
    auto* list = Named(new QComboBox(parent), name);
    list->setEditable(true);
    // Typed text is not added as an entry, so it cannot shift the positions that the choices are
    // read from.
    list->setInsertPolicy(QComboBox::NoInsert);
    list->addItems(entries);
    list->setCurrentIndex(selected);
    return list;
}

// The index of the entry whose text the list shows, or -1 when the user
// typed something else.
int SelectedEntry(const QComboBox* list) { return list->findText(list->currentText(), Qt::MatchExactly); }

}  // namespace

frmFeatureIDOption::frmFeatureIDOption(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFeatureIDOption");
    setWindowTitle("Options for scanning target sequences");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* outer = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    grid->addWidget(Label("lblStrand", "Which strand to scan:", this), 0, 0);
    cboStrand_ = EditableList("cboStrand", {"Both strands", "Input strand", "Complementary strand"}, 0, this);
    grid->addWidget(cboStrand_, 0, 1);
    grid->addWidget(Label("lblCritical", "Critical cutoff score:", this), 1, 0);
    cboCritical_ = EditableList("cboCritical",
                                {"0", "Lower 99% limit of mean score in positive group",
                                 "Lower 95% limit of mean score in positive group", "Mean score in positive group",
                                 "Upper 999% limit of mean score in negative group", "Specify your own cutoff score"},
                                1, this);
    grid->addWidget(cboCritical_, 1, 1);
    lblUserScore_ = Label("lblUserScore", "Specify your own cutoff score here:", this);
    txtUserScore_ = Box("txtUserScore", "0", this);
    txtUserScore_->setAlignment(Qt::AlignRight);
    MakeNumericTextBox(txtUserScore_);
    grid->addWidget(lblUserScore_, 2, 0);
    grid->addWidget(txtUserScore_, 2, 1);
    grid->addWidget(Label("lblOutputSort", "Output sorted by:", this), 3, 0);
    auto* sort = new QHBoxLayout;
    auto* optSortBySite = Named(new QRadioButton("Site", this), "optSortBySite");
    optSortByScore_ = Named(new QRadioButton("Score", this), "optSortByScore");
    sort->addWidget(optSortBySite);
    sort->addWidget(optSortByScore_);
    optSortBySite->setChecked(true);
    grid->addLayout(sort, 3, 1);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    QPushButton* cmdCancel = Button("cmdCancel", "Cancel", this);
    QPushButton* cmdGo = Button("cmdGo", "Go!", this);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdGo);
    outer->addLayout(buttons);
    outer->setSizeConstraint(QLayout::SetFixedSize);
    // The list got its start entry before its signal is connected, so the row for the user's own
    // score has to be set up by hand once. Entry 1 is selected, so the row starts hidden.
    ShowOwnCutoff();
    connect(cboCritical_, &QComboBox::currentIndexChanged, this, [this] { ShowOwnCutoff(); });
    connect(cmdGo, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdGo_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void frmFeatureIDOption::ShowOwnCutoff() {
    // The label and its box come and go together, and the layout's fixed size makes the dialog
    // follow.
    const bool own = cboCritical_->currentIndex() == kOwnCutoff;
    lblUserScore_->setVisible(own);
    txtUserScore_->setVisible(own);
}

void frmFeatureIDOption::cmdGo_Click() {
    // Puts a list back on a valid entry, in both index and text, before telling the user, so that
    // pressing "Go!" again finds a match.
    const auto refuse = [](QComboBox* list, int entry, const char* message) {
        list->setCurrentIndex(entry);
        list->setEditText(list->itemText(entry));
        host().message(message, MsgButtons::OK, MsgIcon::Information);
        list->setFocus();
    };
    const int strand = SelectedEntry(cboStrand_);
    if (strand < 0) return refuse(cboStrand_, 0, "Please select which strand or both strand to scan.");
    const int critical = SelectedEntry(cboCritical_);
    if (critical < 0) return refuse(cboCritical_, 1, "Please choose the cutoff score option.");
    // The entry's position is the strand code: 0 for both, 1 for input, 2 for complementary. The
    // list must keep that order.
    choices_.strand = StrandBoth0Input1Complement2(strand);
    choices_.CriticalOpt = std::uint8_t(critical);
    // The typed score is read only for entry 5; with the others lCutoffScore keeps the value it
    // had in choices_, and the hidden box is not looked at.
    if (critical == kOwnCutoff) {
        choices_.lCutoffScore =
            RequireTypedNumber(fromQString(txtUserScore_->text()), "Specify your own cutoff score here");
    }
    choices_.bSortByScore = optSortByScore_->isChecked();
    accept();
}

bool frmFeatureIDOption::GetFeatureIDParam(FeatureIDOptions& choices, QWidget* parent) {
    frmFeatureIDOption window(parent);
    if (window.exec() != QDialog::Accepted) return false;
    choices = window.choices_;
    return true;
}

}  // namespace korvi::motifs
