/*
 * Asks which part of a GenBank file to extract and turns the answer into a GBChoice. The
 * constructor adds one radio button per grid row, disabled where the GBIndex flags rule it out. A
 * click goes to Option_Click, which looks the option up in DependentsOf and moves one shared set
 * of boxes into its row. OK reads those boxes, checks the typed numbers and stores the choice,
 * which GetWhat2X hands out only if accepted_ was set. The option's object name is the key that
 * ties these steps together.
 */
#include "seqio/databases/ui/frmReadGBHuge.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/QtText.h"

namespace korvi::seqio {

namespace {

// Options sit in column 0; each shared box keeps its own column and changes only its row.
enum Column { kOption = 0, kComplete = 1, kLocation = 2, kBetween = 3, kNumber = 4, kIDs = 5 };

// What each option shows beside itself.
struct Dependents {
    bool complete, location, between;
    const char* number;  // the text set into the number box, or nullptr
    int ids;             // 0 hidden, 1 with "/protein_id=", 2 without
};

// Matches on the option's object name. A name not listed falls through to the last return and gets
// the Complete and Location boxes, so a new option that needs anything else must have its own line
// here.
Dependents DependentsOf(const std::string& option) {
    if (option == "optCDS") return {true, true, true, nullptr, 1};
    if (option == "optrRNA" || option == "opttRNA") return {true, true, true, nullptr, 2};
    if (option == "optExonFromFeature" || option == "optIntronFromFeature" || option == "optmRNA")
        return {true, true, true, nullptr, 0};
    // The preset has the form its kind of option needs: two widths with a comma for a junction,
    // one length for a flank.
    if (option == "optExonIntronCDS") return {false, true, false, "5,12", 0};
    if (option == "optExonExonCDS") return {false, true, false, "6,6", 0};
    if (option == "optUpStreamCDS" || option == "optDownStreamCDS") return {false, true, false, "50", 0};
    if (option == "optMid" || option == "optIntronFromCDS" || option == "optAll3")
        return {false, true, false, nullptr, 0};
    if (option == "optWhole" || option == "optCustom") return {false, false, false, nullptr, 0};
    return {true, true, false, nullptr, 0};  // first and last exons, exons of CDS
}

void Warn(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Exclamation); }

}  // namespace

frmReadGBHuge::frmReadGBHuge(const GBIndex& flags, QWidget* parent) : QDialog(parent) {
    setObjectName("frmReadGBHuge");
    setWindowTitle("Process GenBank File");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    auto* outer = new QVBoxLayout(this);
    auto* frChoice = new QGroupBox("Click what you want", this);
    frChoice->setObjectName("frChoice");
    grid_ = new QGridLayout(frChoice);
    outer->addWidget(frChoice);

    // This one flag enables all options derived from CDS, including introns, junctions and flanks.
    // Whole sequence and CustomSplicing are enabled regardless, so there is something to choose
    // even when no flag is set.
    const bool cds = flags.bHasCDS;
    int row = 0;
    addOption("optWhole", "Whole sequence", row++, false, true)->setToolTip("Get the whole sequence.");
    addOption("optCDS", "CDS", row++, false, cds)->setToolTip("Extract CDS sequences only");
    addOption("optExonFromCDS", "Exon from CDS", row++, false, cds)->setToolTip("Extract exon sequences");
    addOption("optFirst", "First exon", row++, true, cds);
    addOption("optMid", "Middle exon", row++, true, cds);
    addOption("optLast", "Last exon", row++, true, cds);
    // Every exon set and every junction needs CDS features.
    addOption("optAll3", "All 3 to 3 files (complete CDS)", row++, true, cds);
    addOption("optIntronFromCDS", "Intron from CDS", row++, false, cds)->setToolTip("Extract intron sequences");
    addOption("optExonIntronCDS", "E/I junction from CDS", row++, false, cds);
    addOption("optExonExonCDS", "E/E junction from CDS", row++, false, cds);
    addOption("optUpStreamCDS", "Upstream of CDS", row++, false, cds);
    addOption("optDownStreamCDS", "Downstream of CDS", row++, false, cds);
    addOption("optExonFromFeature", "Exon from Features", row++, false, flags.bHasExonInFeature);
    addOption("optIntronFromFeature", "Intron from Features", row++, false, flags.bHasIntronInFeature);
    addOption("optmRNA", "mRNA", row++, false, flags.bHasmRNA);
    addOption("optFirstmExon", "First exon", row++, true, flags.bHasmRNA);
    addOption("optLastmExon", "Last exon", row++, true, flags.bHasmRNA);
    addOption("optrRNA", "rRNA", row++, false, flags.bHasrRNA)->setToolTip("Extract rRNA sequences");
    addOption("optFirstrExon", "First rExon", row++, true, flags.bHasrRNA);
    addOption("optLastrExon", "Last rExon", row++, true, flags.bHasrRNA);
    addOption("opttRNA", "tRNA", row++, false, flags.bHastRNA);
    addOption("optCustom", "CustomSplicing", row++, false, true);

    // These boxes are created once and get no cell yet; Option_Click places them. Since a click
    // moves them without resetting them, a tick made for one option is still there when the next
    // one shows the box.
    chkComplete_ = new QCheckBox("Complete", frChoice);
    chkComplete_->setObjectName("chkComplete");
    chkLocation_ = new QCheckBox("Include Location ID", frChoice);
    chkLocation_->setObjectName("chkLocation");
    chkBetween_ = new QCheckBox("Between", frChoice);
    chkBetween_->setObjectName("chkBetween");
    txtNumNuc_ = new QLineEdit("50", frChoice);
    txtNumNuc_->setObjectName("txtNumNuc");
    txtNumNuc_->setAlignment(Qt::AlignRight);
    txtNumNuc_->setMaximumWidth(70);
    frSeqName_ = new QGroupBox("Sequence ID options", frChoice);
    frSeqName_->setObjectName("frSeqName");
    auto* idLayout = new QVBoxLayout(frSeqName_);
    for (const auto& [name, caption] : std::initializer_list<std::pair<const char*, const char*>>{
             {"optGene", "/gene="}, {"optProduct", "/product="}, {"optProteinID", "/protein_id="},
             {"optLocusTag", "/locus_tag="}, {"optNote", "/note="}, {"optAny", "Any of the above"}}) {
        // Radio buttons exclude each other among siblings of one parent. With frSeqName_ as
        // parent, picking an ID source leaves the extraction option in frChoice checked.
        auto* button = new QRadioButton(caption, frSeqName_);
        button->setObjectName(name);
        idLayout->addWidget(button);
        idOptions_[name] = button;
    }
    idOptions_["optAny"]->setChecked(true);

    auto* bottom = new QHBoxLayout;
    auto* label = new QLabel("Add to sequence name:", this);
    label->setObjectName("lblAddToSeqName");
    cboAddToSeqName_ = new QComboBox(this);
    cboAddToSeqName_->setObjectName("cboAddToSeqName");
    // The item order is part of the result: cmdDone_Click stores the index itself, so 0 is
    // Nothing, 1 LOCUS and 2 Species name.
    cboAddToSeqName_->addItems({"Nothing", "LOCUS", "Species name"});
    auto* cmdCancel = new QPushButton("Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    auto* cmdDone = new QPushButton("OK", this);
    cmdDone->setObjectName("cmdDone");
    cmdDone->setDefault(true);
    bottom->addWidget(label);
    bottom->addWidget(cboAddToSeqName_);
    bottom->addStretch();
    bottom->addWidget(cmdCancel);
    bottom->addWidget(cmdDone);
    outer->addLayout(bottom);
    connect(cmdDone, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdDone_Click(); }); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdCancel_Click(); }); });

    // setChecked emits no clicked, so the first layout is made by calling Option_Click directly.
    // It has to come last because it touches the shared boxes and the ID buttons created above.
    options_["optWhole"]->setChecked(true);
    Option_Click("optWhole");
}

// Registers the button under its name in options_ and its row in rows_, both of which Option_Click
// and selectedOption rely on. The parent is the group box behind the grid, which makes all options
// one exclusive set. The button is returned so that the caller can add a tool tip.
QRadioButton* frmReadGBHuge::addOption(const char* name, const char* caption, int row, bool indented, bool enabled) {
    auto* button = new QRadioButton(caption, grid_->parentWidget());
    button->setObjectName(name);
    button->setEnabled(enabled);
    if (indented) button->setStyleSheet("margin-left: 18px");
    grid_->addWidget(button, row, kOption);
    options_[name] = button;
    rows_[name] = row;
    connect(button, &QRadioButton::clicked, this, [this, key = std::string(name)] {
        GuardCommand([&] { Option_Click(key); });
    });
    return button;
}

// Rearranges the row of the clicked option. The name must have been registered by addOption, since
// rows_.at throws for an unknown one.
void frmReadGBHuge::Option_Click(const std::string& name) {
    const Dependents shown = DependentsOf(name);
    const int row = rows_.at(name);
    const auto place = [&](QWidget* widget, bool visible, int column) {
        widget->setVisible(visible);
        // Adding a widget that the grid already holds takes it out of its old cell first, so the
        // same box moves to the new row.
        if (visible) grid_->addWidget(widget, row, column);
    };
    place(chkComplete_, shown.complete, kComplete);
    place(chkLocation_, shown.location, kLocation);
    place(chkBetween_, shown.between, kBetween);
    place(txtNumNuc_, shown.number != nullptr, kNumber);
    // Runs on each click, so widths typed earlier give way to the preset when the user comes back
    // to such an option.
    if (shown.number) txtNumNuc_->setText(shown.number);
    frSeqName_->setVisible(shown.ids != 0);
    // Spans six rows so that the tall group doesn't stretch the option's own row: for optCDS in
    // row 1 it covers rows 1 to 6.
    if (shown.ids != 0) grid_->addWidget(frSeqName_, row, kIDs, 6, 1, Qt::AlignTop);
    // Disabling the button doesn't uncheck it; cmdDone_Click therefore tests isEnabled as well.
    idOptions_["optProteinID"]->setEnabled(shown.ids == 1);
}

std::string frmReadGBHuge::selectedOption() const {
    // The buttons are exclusive, so at most one is checked and the order of the map doesn't
    // matter.
    for (const auto& [name, button] : options_)
        if (button->isChecked()) return name;
    return "optWhole";
}

void frmReadGBHuge::cmdDone_Click() {
    const std::string option = selectedOption();
    // The answer is built in a local value, so a failed number check returns with the window open
    // and choice_ and accepted_ untouched.
    GBChoice c;
    c.What2X = What2XFor(option, chkComplete_->isChecked());
    c.bIncludeLocationID = chkLocation_->isChecked();
    c.IncludeLOCUS1SpName2 = cboAddToSeqName_->currentIndex();
    // A tick left from an earlier option counts only while the box is shown. isVisible also needs
    // the dialog itself on screen, so this must be read before accept() hides it.
    c.bBetween = chkBetween_->isVisible() && chkBetween_->isChecked();
    const std::string typed = fromQString(txtNumNuc_->text());
    // Only these four codes use the number box: 12 and 13 need a pair such as 5,12, while 14 and
    // 15 need a single length such as 50. For other codes the text isn't parsed.
    if (c.What2X == 12 || c.What2X == 13) {
        if (!ParseJunctionWidths(typed, c.NumNuc, c.NumNuc2)) {
            Warn(QuotedValue(typed) + " is no pair of widths. Please enter two widths of at least 1, separated by a "
                                      "comma (for example 5,12).");
            return;
        }
    } else if (c.What2X == 14 || c.What2X == 15) {
        if (!ParseFlankLength(typed, c.NumNuc)) {
            Warn(QuotedValue(typed) + " is no flank length. Please enter the flank length as a whole number of at "
                                      "least 1.");
            return;
        }
    }
    // Any stands when the ID group is hidden, when optAny is checked, or when the checked button
    // is disabled. For example, /protein_id= picked under CDS and followed by a switch to rRNA
    // ends up as Any.
    c.Gene0Product1ProteinID2LocusTag3Note4Any5 = IDSource::Any;
    if (frSeqName_->isVisible()) {
        const std::pair<const char*, IDSource> ids[] = {{"optGene", IDSource::Gene},
                                                        {"optProduct", IDSource::Product},
                                                        {"optProteinID", IDSource::ProteinID},
                                                        {"optLocusTag", IDSource::LocusTag},
                                                        {"optNote", IDSource::Note}};
        for (const auto& [name, source] : ids)
            if (idOptions_[name]->isChecked() && idOptions_[name]->isEnabled())
                c.Gene0Product1ProteinID2LocusTag3Note4Any5 = source;
    }
    choice_ = c;
    // Must be set before accept() ends the dialog loop, because GetWhat2X looks at this flag and
    // not at the result of exec().
    accepted_ = true;
    accept();
}

// Only this button asks for confirmation; closing from the title bar goes through closeEvent
// without a question.
void frmReadGBHuge::cmdCancel_Click() {
    if (host().message("Do you really want to cancel the operation?", MsgButtons::YesNo) == MsgResult::Yes) reject();
}

void frmReadGBHuge::closeEvent(QCloseEvent* event) {
    accepted_ = false;
    QDialog::closeEvent(event);
}

// Returns false and leaves `choice` as it was unless the user pressed OK with valid input.
bool frmReadGBHuge::GetWhat2X(const GBIndex& flags, GBChoice& choice, QWidget* parent) {
    frmReadGBHuge window(flags, parent);
    window.exec();
    if (!window.accepted_) return false;
    choice = window.choice_;
    return true;
}

}  // namespace korvi::seqio
