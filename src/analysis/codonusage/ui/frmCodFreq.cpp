/*
 * Collects what a codon-usage analysis needs before it runs, through one dialog whose visible
 * parts depend on the mode. The constructor builds the controls for all modes, then Form_Activate
 * hides what the mode does not use and lists the reference species. ListSpecies sets
 * sCurrentFile_, and viewing, adding, changing and running all read it afterwards, so a table has
 * to be listed first. Run makes cmdDone_Click gather the choices into member fields and, for CAI,
 * AAAI and CAAI, derive the reference values in RunReadsReference. The static Get...Param methods
 * copy those fields out once the window was accepted.
 */
#include "analysis/codonusage/ui/frmCodFreq.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <climits>

#include "analysis/codonusage/CutRecord.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/SimpTool.h"
#include "foundation/ui/frmDataTool.h"
#include "numeric/Matrix.h"
#include "sequence/SeqBuffer.h"
#include "foundation/ui/TwoListChooser.h"

namespace korvi::analysis::codonusage {

using namespace named;

namespace {

// A bare file name: ListSpecies puts the reference data folder in front of it.
const char* const kEmbossFile = "EmbossCut.Bin";

// Reads a box as a 32-bit whole number; empty text, "2.5" and "abc" all fail in toLong and are
// refused. The range test is needed where long has 64 bits: there "2147483648" parses, but it is
// one more than INT32_MAX and would not survive the cast below. The source argument only labels
// the error.
std::int32_t WholeNumberIn(const QLineEdit& box, const char* source) {
    bool ok = false;
    const long value = box.text().trimmed().toLong(&ok);
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        Refuse(errnum::TypeMismatch, source, "\"" + fromQString(box.text()) + "\" is not a whole number.");
    return static_cast<std::int32_t>(value);
}

// Copies the 64 counts into doubles for the reference computations. The order is kept, so
// counts[i] still belongs to r.codons[i] and r.letters[i].
std::array<double, 64> CountsOf(const CutRecord& r) {
    std::array<double, 64> counts{};
    for (std::size_t i = 0; i < 64; ++i) counts[i] = r.counts[i];
    return counts;
}

// CodonSite leaves the switch and takes the final return, which also gives the function a value on
// every path.
const char* Caption(frmCodFreq::Mode mode) {
    switch (mode) {
        case frmCodFreq::Mode::RSCU: return "Measuring codon usage by RSCU";
        case frmCodFreq::Mode::CAI: return "Measuring codon usage by CAI";
        case frmCodFreq::Mode::AAAI: return "Measuring codon usage by AAAI";
        case frmCodFreq::Mode::CAAI: return "Measuring codon usage by CAAI";
        case frmCodFreq::Mode::CodonSite: break;
    }
    return "Site-specific nucleotide distribution";
}

}  // namespace

// Builds the whole window whatever the mode is, so the handlers can use any control without
// testing for null. Controls belong to their Qt parents and are not deleted here. Form_Activate
// has to come last because it fills and hides controls made above it.
frmCodFreq::frmCodFreq(Mode mode, QWidget* parent) : QDialog(parent), mode_(mode) {
    SetUpDialog(*this, "frmCodFreq", "Codon usage");
    setWindowFlags(windowFlags() | Qt::MSWindowsFixedSizeDialogHint);

    SeqChooser chooser;
    frChooseSeq_ = chooser.Build(this, "Choose Sequence for evaluating codon usage", "Available Sequences",
                                 "Chosen Sequences", "Label4", "Label3");
    frChooseSeq_->setObjectName("frChooseSeq");
    List1_ = chooser.List1;
    List2_ = chooser.List2;
    // Chosen sequences keep the order in which they were moved.
    List1_->setSortingEnabled(false);
    List2_->setSortingEnabled(false);

    frModifyCut_ = new QGroupBox(this);
    frModifyCut_->setObjectName("frModifyCut");
    auto* modify = new QGridLayout(frModifyCut_);
    lblHelp_ = Label("lblHelp", "", frModifyCut_);
    lblHelp_->setWordWrap(true);
    txtFile_ = Box("txtFile", "Type in the name of the file containing the data", frModifyCut_);
    auto* cmdBrowse = Button("cmdBrowse", "Browse", frModifyCut_);
    // The defaults 1, 2 and 5 are the columns that the help text in ShowModifyFrame names for a
    // file such as Eacc.cut.
    txtCodonAt_ = Box("txtCodonAt", "1", frModifyCut_);
    txtAAat_ = Box("txtAAat", "2", frModifyCut_);
    txtCodFreqAt_ = Box("txtCodFreqAt", "5", frModifyCut_);
    auto* cmdChangeNow = Button("cmdChangeNow", "Change Now", frModifyCut_);
    auto* cmdCancelModify = Button("cmdCancelModify", "Cancel", frModifyCut_);
    modify->addWidget(lblHelp_, 0, 0, 1, 3);
    modify->addWidget(txtFile_, 1, 0, 1, 2);
    modify->addWidget(cmdBrowse, 1, 2);
    modify->addWidget(Label("lblCodonAt", "The codon specification is at column: ", frModifyCut_), 2, 0);
    modify->addWidget(txtCodonAt_, 2, 1);
    modify->addWidget(Label("lblAAat", "The amino acid specification is at column: ", frModifyCut_), 3, 0);
    modify->addWidget(txtAAat_, 3, 1);
    modify->addWidget(Label("lblCodFreq", "The codon frequencies are at column: ", frModifyCut_), 4, 0);
    modify->addWidget(txtCodFreqAt_, 4, 1);
    auto* modifyButtons = new QHBoxLayout;
    modifyButtons->addWidget(cmdChangeNow);
    modifyButtons->addWidget(cmdCancelModify);
    modify->addLayout(modifyButtons, 5, 0, 1, 3);
    // The editing frame starts hidden; ShowModifyFrame swaps it with the sequence chooser and
    // CloseModifyFrame swaps them back.
    frModifyCut_->hide();

    frOutput_ = Frame("frOutput", "Options", this);
    auto* output = new QGridLayout(frOutput_);
    chkDetailedOut_ = Check("chkDetailedOut", "Detailed output", frOutput_);
    chkExclude1stCodon_ = Check("chkExclude1stCodon", "Exclude 1st codon", frOutput_);
    cmdHelp1_ = Button("cmdHelp1", "?", frOutput_);
    // Taking the height as the width makes the "?" button square.
    cmdHelp1_->setFixedWidth(cmdHelp1_->sizeHint().height());
    chkW2_ = Check("chkW2", "with W2", frOutput_);
    txtMinLen_ = Box("txtMinLen", "9", frOutput_);
    txtMinLen_->setAlignment(Qt::AlignRight);
    txtMinLen_->setMaximumWidth(80);
    optEMBOSSRef_ = Named(new QRadioButton("Codon usage table from EMBOSS compilation", frOutput_), "optEMBOSSRef");
    optTRNARef_ =
        Named(new QRadioButton("Frequency table of cognate codons from tRNA genes", frOutput_), "optTRNARef");
    optEMBOSSRef_->setChecked(true);
    cboKingdom_ = Named(new QComboBox(frOutput_), "cboKingdom");
    // Needed only while the tRNA tables are in use, so optTRNARef_Click shows it and
    // optEMBOSSRef_Click hides it.
    cboKingdom_->hide();
    lblSpecies_ = Label("lblSpecies", "Choose a species", frOutput_);
    cboSpecies_ = Named(new QComboBox(frOutput_), "cboSpecies");
    cboSpecies_->setEditable(true);
    cboSpecies_->setMinimumContentsLength(40);
    cmdView_ = Button("cmdView", "View codon table", frOutput_);
    cmdAdd_ = Button("cmdAdd", "Add Sp.", frOutput_);
    cmdChange_ = Button("cmdChange", "Change Current", frOutput_);
    output->addWidget(chkDetailedOut_, 0, 0);
    auto* firstCodon = new QHBoxLayout;
    firstCodon->addWidget(chkExclude1stCodon_);
    firstCodon->addWidget(cmdHelp1_);
    firstCodon->addStretch();
    output->addLayout(firstCodon, 0, 1);
    output->addWidget(chkW2_, 0, 2);
    auto* minLen = new QHBoxLayout;
    minLen->addWidget(Label("lblMinLen", "Minimum seq. len.", frOutput_));
    minLen->addWidget(txtMinLen_);
    minLen->addStretch();
    output->addLayout(minLen, 1, 0, 1, 3);
    output->addWidget(optEMBOSSRef_, 2, 0, 1, 2);
    output->addWidget(optTRNARef_, 3, 0, 1, 2);
    output->addWidget(cboKingdom_, 3, 2);
    output->addWidget(lblSpecies_, 4, 0);
    output->addWidget(cboSpecies_, 5, 0, 1, 3);
    auto* speciesButtons = new QHBoxLayout;
    speciesButtons->addWidget(cmdView_);
    speciesButtons->addWidget(cmdAdd_);
    speciesButtons->addWidget(cmdChange_);
    speciesButtons->addStretch();
    output->addLayout(speciesButtons, 6, 0, 1, 3);

    cmdDone_ = Button("cmdDone", "Run", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdDone_);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(frChooseSeq_);
    layout->addWidget(frModifyCut_);
    layout->addWidget(frOutput_);
    layout->addLayout(buttons);
    // The window takes the size of what shows: the chooser or the editing
    // frame, with or without the reference species.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Turns a member function into a slot that runs inside GuardCommand, so an error raised in a
    // handler does not escape into Qt's event loop. The inner lambda captures the handler pointer
    // by value, since the slot runs long after this constructor has returned.
    const auto guarded = [this](void (frmCodFreq::*handler)()) {
        return [this, handler] { GuardCommand([this, handler] { (this->*handler)(); }); };
    };
    connect(optEMBOSSRef_, &QRadioButton::clicked, this, guarded(&frmCodFreq::optEMBOSSRef_Click));
    connect(optTRNARef_, &QRadioButton::clicked, this, guarded(&frmCodFreq::optTRNARef_Click));
    // The activated signal comes from a choice by the user, not from setCurrentIndex. Its index
    // argument is dropped, as the slot takes none; the handler asks the box instead.
    connect(cboKingdom_, &QComboBox::activated, this, guarded(&frmCodFreq::cboKingdom_Click));
    connect(cmdView_, &QPushButton::clicked, this, guarded(&frmCodFreq::cmdView_Click));
    connect(cmdAdd_, &QPushButton::clicked, this, [this] { GuardCommand([this] { ShowModifyFrame(true); }); });
    connect(cmdChange_, &QPushButton::clicked, this, [this] { GuardCommand([this] { ShowModifyFrame(false); }); });
    connect(cmdBrowse, &QPushButton::clicked, this, guarded(&frmCodFreq::cmdBrowse_Click));
    connect(cmdChangeNow, &QPushButton::clicked, this, guarded(&frmCodFreq::cmdChangeNow_Click));
    connect(cmdCancelModify, &QPushButton::clicked, this, [this] { CloseModifyFrame(); });
    connect(cmdHelp1_, &QPushButton::clicked, this, [] {
        ShowHelp("The initiation codon can often be BUG codons (where B means 'not A') which still code for "
                           "amino acid Met. Such codons should be excluded from computing Nc.");
    });
    // Connected without the guarded wrapper because cmdDone_Click calls GuardCommand itself.
    connect(cmdDone_, &QPushButton::clicked, this, [this] { cmdDone_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] {
        accepted_ = false;
        reject();
    });
    GuardCommand([this] { Form_Activate(); });
}

// Fits the finished window to its mode. The reference controls show for CAI, AAAI and CAAI alone,
// and the first species table is loaded here, so those modes open with a species selected if the
// table can be read. The settingUp_ flag keeps cboKingdom_Click quiet meanwhile.
void frmCodFreq::Form_Activate() {
    settingUp_ = true;
    const sequence::SeqBuffer& b = sequence::tSeq();
    FillNumberedList(*List1_, b.sSeqName, b.lNumSeq);
    setWindowTitle(Caption(mode_));
    const bool withReference = mode_ == Mode::CAI || mode_ == Mode::AAAI || mode_ == Mode::CAAI;
    for (QWidget* w : std::initializer_list<QWidget*>{lblSpecies_, cboSpecies_, cmdView_, optEMBOSSRef_, optTRNARef_})
        w->setVisible(withReference);
    cmdAdd_->setVisible(withReference);
    cmdChange_->setVisible(withReference);
    // The nucleotide table takes no options, so its window is only the chooser and the buttons;
    // cmdDone_Click accordingly skips these boxes in that mode.
    frOutput_->setVisible(mode_ != Mode::CodonSite);
    if (withReference) {
        // These entries double as file names: optTRNARef_Click and cboKingdom_Click append ".BIN"
        // to the current text. Their order matters too, since cboKingdom_Click treats index 2, the
        // eukaryote table, as the one that needs no warning.
        cboKingdom_->addItems({"BacteriaTRNA", "ArchaeaTRNA", "EukaryoteTRNA"});
        cboKingdom_->setCurrentIndex(2);
        if (mode_ == Mode::CAAI) {
            // Checking a radio button in code does not emit clicked, so the handler is called by
            // hand. It must run after cmdAdd_ and cmdChange_ were made visible above, because it
            // hides them again.
            optTRNARef_->setChecked(true);
            optTRNARef_Click();
        } else {
            ListSpecies(kEmbossFile, true, 0);
        }
    }
    settingUp_ = false;
}

// Makes a reference table of the data folder the current one and lists its
// species in the species box; a table that cannot be read leaves the box
// empty and says why.
void frmCodFreq::ListSpecies(const std::string& table, bool bLongName, int select) {
    // Set before the table is read, so after a failure it still names the table that failed, and
    // RunReadsReference can quote it.
    sCurrentFile_ = ReferenceDataFolder() + table;
    // The box and speciesNames_ run in parallel, entry i of one matching entry i of the other, so
    // they are emptied together.
    cboSpecies_->clear();
    speciesNames_.clear();
    long count = 0;
    // The error is caught here rather than left to the caller, so the window stays usable and
    // another table can be chosen. The message depends on whether the file exists: present but
    // unreadable gives the cause, absent suggests reinstalling.
    const auto error = CatchRunError([&] { GetSpName(speciesNames_, count, sCurrentFile_, bLongName); });
    if (error) {
        host().message(FileExists(sCurrentFile_)
                           ? "The reference codon table " + sCurrentFile_ + " cannot be read: " + error->description
                           : "The reference codon table " + ShippedFilePlace(table) +
                                 " is missing. Reinstall KORVI, or choose another reference set.",
                       MsgButtons::OK, MsgIcon::Information);
        // Drops names read before the failure, which would otherwise have no matching entries in
        // the empty box.
        speciesNames_.clear();
        return;
    }
    for (const std::string& name : speciesNames_) cboSpecies_->addItem(toQString(name));
    // Keeps the wanted entry within the list. With select 10 and 4 species, index 3 is taken; with
    // an empty table the result is -1, which means no selection.
    cboSpecies_->setCurrentIndex(std::min(select, cboSpecies_->count() - 1));
}

// Returns to the EMBOSS table and brings back the buttons that edit it, since adding and changing
// write to the file in sCurrentFile_.
void frmCodFreq::optEMBOSSRef_Click() {
    cmdAdd_->show();
    cmdChange_->show();
    ListSpecies(kEmbossFile, false, 0);
    cboKingdom_->hide();
}

// Switches to the tRNA table of the current kingdom. The edit buttons go away because
// sCurrentFile_ will no longer name the EMBOSS table.
void frmCodFreq::optTRNARef_Click() {
    cmdAdd_->hide();
    cmdChange_->hide();
    cboKingdom_->show();
    // Preselects the eleventh species, or the last one when the table holds fewer.
    ListSpecies(fromQString(cboKingdom_->currentText()) + ".BIN", false, 10);
}

// Loads the table of the newly chosen kingdom, starting at its first species. The caution appears
// for indexes 0 and 1, bacteria and archaea, and does not stop the table from being listed.
void frmCodFreq::cboKingdom_Click() {
    if (settingUp_) return;
    if (cboKingdom_->currentIndex() != 2)
        host().message("Be cautious in using tRNA-derived reference set to compute the conventional CAI for prokayotic "
                       "species because of the few tRNA genes in their genomes. Remember to click the 'View button' to "
                       "view the reference set. If you see nearly half of them being zero, you should quit back to "
                       "the main menu, and then click 'Seq.Analysis|Codon usage|Codon-anticodon adaptation index' in "
                       "the main menu.",
                       MsgButtons::OK, MsgIcon::Information);
    ListSpecies(fromQString(cboKingdom_->currentText()) + ".BIN", false, 0);
}

void frmCodFreq::cmdView_Click() {
    // Box entries count from 0 and records from 1, so the first species is record 1.
    const CutRecord r = ReadCutRecord(cboSpecies_->currentIndex() + 1, sCurrentFile_);
    std::string clip = "Amino acid\tCodon\tCodon Freq." + kCrLf;
    // Only the third column gets numbers. The first two hold text, which a numeric matrix cannot
    // carry, so their cells are written into the grid afterwards.
    numeric::Matrix counts(64, 3);
    for (std::size_t i = 0; i < 64; ++i) {
        clip += std::string(1, r.letters[i]) + "\t" + r.codons[i] + "\t" + std::to_string(r.counts[i]) + kCrLf;
        counts(i, 2) = r.counts[i];
    }
    QApplication::clipboard()->setText(toQString(clip));
    frmDataTool grid(this);
    // Showing the grid is left to exec() below, after the letter and codon cells have been
    // written.
    grid.showModal = false;
    grid.MatrixWithColHeader(counts, 64, 3, {"Amino acid", "Codon", "Codon Freq."},
                             "Ref. codon freq. for " + r.shortName, false, 4);
    // Row 0 of the grid holds the headings, so codon i goes to row i + 1 and the last one, i = 63,
    // to row 64. The cells must already exist, because item() returns null for a cell that was
    // never filled.
    for (int i = 0; i < 64; ++i) {
        grid.MSFlexGrid1->item(i + 1, 0)->setText(toQString(std::string(1, r.letters[static_cast<std::size_t>(i)])));
        grid.MSFlexGrid1->item(i + 1, 1)->setText(toQString(r.codons[static_cast<std::size_t>(i)]));
    }
    grid.exec();
    host().message("The data has also been copied to the clipboard. You may paste it into a spreadsheet file or a text "
                   "file.",
                   MsgButtons::OK, MsgIcon::Information);
}

// Opens the editing frame in place of the chooser. The flag stored here is what cmdChangeNow_Click
// later uses to decide between adding and replacing, so both buttons can share one frame and one
// set of boxes. The help text is rebuilt at each opening because its last sentence depends on the
// flag and on the selected species.
void frmCodFreq::ShowModifyFrame(bool add) {
    addRecord_ = add;
    std::string help;
    for (const char* line :
         {"You need to:", "1. have a file containing", "   1) a column of codons",
          "   2) a column of amino acids in one-letter notation", "   3) a column of codon frequencies.",
          "   There should be NO column heading.", "   If your file contains extra columns, the extra is ignored.",
          "2. specify the location of these three columns in the file, e.g., if you have a file such as Eacc.cut, "
          "then you should specify columns 1, 2, and 5 below."})
        help += std::string(line) + kCrLf;
    const int selected = cboSpecies_->currentIndex();
    if (add)
        help += "The new data will be added to the end of the existing data.";
    else
        help += "The new data will replace the existing data for " +
                (selected >= 0 && selected < static_cast<int>(speciesNames_.size())
                     ? speciesNames_[static_cast<std::size_t>(selected)]
                     : fromQString(cboSpecies_->currentText()));
    lblHelp_->setText(toQString(ReplaceAll(help, kCrLf, "\n")));
    frModifyCut_->show();
    frChooseSeq_->hide();
}

void frmCodFreq::cmdBrowse_Click() {
    const std::string path = FileDialogPick("Open data file", "cut", 1, "", "");
    // An empty path leaves the file name typed earlier in place.
    if (!path.empty()) txtFile_->setText(toQString(path));
}

// Writes the new codon counts to the table in sCurrentFile_ and brings the species list into line
// with it. All three column numbers are read before the table is touched.
void frmCodFreq::cmdChangeNow_Click() {
    const int codonAt = WholeNumberIn(*txtCodonAt_, "frmCodFreq");
    const int aaAt = WholeNumberIn(*txtAAat_, "frmCodFreq");
    const int freqAt = WholeNumberIn(*txtCodFreqAt_, "frmCodFreq");
    const std::string file = fromQString(txtFile_->text());
    std::string name;
    if (addRecord_) {
        AddCutRecord(file, sCurrentFile_, codonAt, aaAt, freqAt, name);
        host().message("The record has been successfully added to the record.", MsgButtons::OK, MsgIcon::Information);
        // Name list and box grow together, which keeps their indexes equal, and the new species
        // becomes the current one. This fits the table, where a new record goes to the end.
        speciesNames_.push_back(name);
        cboSpecies_->addItem(toQString(name));
        cboSpecies_->setCurrentIndex(cboSpecies_->count() - 1);
    } else {
        const int selected = cboSpecies_->currentIndex();
        // The record number counts from 1, hence selected + 1. The name may change with the data,
        // so the entry is renamed in place and keeps its position.
        if (ChangeCutRecord(file, sCurrentFile_, codonAt, aaAt, freqAt, selected + 1, name)) {
            host().message("The record has been successfully modified.", MsgButtons::OK, MsgIcon::Information);
            cboSpecies_->setItemText(selected, toQString(name));
            if (selected < static_cast<int>(speciesNames_.size()))
                speciesNames_[static_cast<std::size_t>(selected)] = name;
        } else {
            host().message("The operation failed in ChangeCutRecord", MsgButtons::OK, MsgIcon::Information);
        }
    }
    // Reached after a reported failure as well, but an error raised above skips it, so the frame
    // then stays open with its entries.
    CloseModifyFrame();
}

// Also serves the frame's own Cancel button. The boxes are not cleared, so the file name and
// columns are still there at the next opening.
void frmCodFreq::CloseModifyFrame() {
    frChooseSeq_->show();
    frModifyCut_->hide();
}

// Gathers the choices in steps: sequences first, then the options, then the reference values. The
// window is accepted only after all of them succeed, so the Get...Param methods do not see a
// half-filled set.
void frmCodFreq::cmdDone_Click() {
    cmdDone_->setEnabled(false);
    GuardCommand([this] {
        const sequence::SeqBuffer& b = sequence::tSeq();
        chosen_.clear();
        // An empty left list means every sequence was moved over, so the indexes are simply
        // counted up: three sequences give 0, 1, 2. The order in which they were moved plays no
        // part in this case.
        if (List1_->count() == 0) {
            for (std::int32_t i = 0; i < b.lNumSeq; ++i) chosen_.push_back(i);
        } else {
            chosen_ = ChosenIndices(*List2_);
            if (chosen_.empty()) {
                ShowHelp("Please select sequences in the left (by highlighting) and click them to the right. "
                                   "Then click the Go button.");
                cmdDone_->setEnabled(true);
                return;
            }
        }
        bDetailedOut_ = mode_ != Mode::CodonSite && chkDetailedOut_->isChecked();
        // In CodonSite mode the box is hidden and lMinLen_ keeps its initial 0.
        if (mode_ != Mode::CodonSite) lMinLen_ = WholeNumberIn(*txtMinLen_, "frmCodFreq.cmdDone_Click");
        // The mode test comes first, so RSCU and CodonSite never read a reference table. When the
        // reading reports false the window stays open for another choice.
        if ((mode_ == Mode::CAI || mode_ == Mode::AAAI || mode_ == Mode::CAAI) && !RunReadsReference()) {
            cmdDone_->setEnabled(true);
            return;
        }
        accepted_ = true;
        accept();
    });
}

// Reads the selected record again at Run, so changes made through the editing frame are included,
// and derives only what the mode hands out: weights for CAI, amino-acid totals for AAAI, the
// reordered record for CAAI.
bool frmCodFreq::RunReadsReference() {
    // The index is -1 when ListSpecies could not read the table and left the box empty.
    if (cboSpecies_->currentIndex() < 0) {
        host().message("No reference species can be chosen: the reference codon table " + sCurrentFile_ +
                           " cannot be read.",
                       MsgButtons::OK, MsgIcon::Information);
        return false;
    }
    const CutRecord r = ReadCutRecord(cboSpecies_->currentIndex() + 1, sCurrentFile_);
    std::array<double, 64> counts = CountsOf(r);
    if (mode_ == Mode::CAI) {
        // Only CAI reads this option; both weight sets are computed whether it is ticked or not.
        bW2_ = chkW2_->isChecked();
        ComputeRefWeights(r.codons, counts, r.letters, w_, w2_);
    } else if (mode_ == Mode::AAAI) {
        aaTotals_ = ComputeAATotals(r.letters, counts);
    } else {
        // CAAI is the one mode left here, as cmdDone_Click calls this method for three modes only.
        RecordByCodonIndex(r.codons, counts, r.letters, names_, letters_, reference_);
    }
    sRefSpecies_ = fromQString(cboSpecies_->currentText());
    bExclude1stCodon_ = chkExclude1stCodon_->isChecked();
    return true;
}

// ---- The methods --------------------------------------------------------------------

namespace {

// Runs the window and reports whether it was accepted. On a cancel it sets *bCancel to true, but
// it does not write false on success, so a caller has to clear the flag beforehand. Pass null
// where the analysis has no such flag.
bool ShowFor(frmCodFreq& window, bool* bCancel) {
    window.exec();
    if (window.result() != QDialog::Accepted) {
        if (bCancel) *bCancel = true;
        return false;
    }
    return true;
}

}  // namespace

// The pattern shared by the Get...Param methods: a fresh window on the stack, an early return that
// leaves the outputs alone, then copies of the gathered fields. Copying is needed because the
// window is destroyed on return.
bool frmCodFreq::GetRSCUParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, bool& bDetailedOut,
                              std::int32_t& lMinLen, QWidget* parent) {
    frmCodFreq window(Mode::RSCU, parent);
    if (!ShowFor(window, nullptr) || !window.accepted_) return false;
    lSeqInd = window.chosen_;
    lNumSelected = static_cast<std::int32_t>(lSeqInd.size());
    bDetailedOut = window.bDetailedOut_;
    lMinLen = window.lMinLen_;
    return true;
}

bool frmCodFreq::GetCAIParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected,
                             CodonValues& wSortedByCod, std::int32_t& lMinLen, bool& bDetailedOut,
                             std::string& sRefSpecies, bool& bCancel, bool& bExclude1stCodon, bool& bW2,
                             CodonValues& w2, QWidget* parent) {
    frmCodFreq window(Mode::CAI, parent);
    if (!ShowFor(window, &bCancel) || !window.accepted_) return false;
    lSeqInd = window.chosen_;
    lNumSelected = static_cast<std::int32_t>(lSeqInd.size());
    // Both weight sets go out regardless of bW2, so the caller must look at bW2 before using w2.
    wSortedByCod = window.w_;
    w2 = window.w2_;
    lMinLen = window.lMinLen_;
    bDetailedOut = window.bDetailedOut_;
    sRefSpecies = window.sRefSpecies_;
    bExclude1stCodon = window.bExclude1stCodon_;
    bW2 = window.bW2_;
    return true;
}

bool frmCodFreq::GetNucBySiteParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected,
                                   bool& bDetailedOut, QWidget* parent) {
    frmCodFreq window(Mode::CodonSite, parent);
    if (!ShowFor(window, nullptr) || !window.accepted_) return false;
    lSeqInd = window.chosen_;
    lNumSelected = static_cast<std::int32_t>(lSeqInd.size());
    // This mode has no detailed output, so the caller's value is overwritten with false.
    bDetailedOut = false;
    return true;
}

bool frmCodFreq::GetAAAIParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, std::int32_t& lMinLen,
                              bool& bDetailedOut, std::array<double, 20>& FreqAASorted, std::string& sRefSpecies,
                              bool& bCancel, QWidget* parent) {
    frmCodFreq window(Mode::AAAI, parent);
    if (!ShowFor(window, &bCancel) || !window.accepted_) return false;
    lSeqInd = window.chosen_;
    lNumSelected = static_cast<std::int32_t>(lSeqInd.size());
    lMinLen = window.lMinLen_;
    bDetailedOut = window.bDetailedOut_;
    // Twenty totals, one for each amino acid, summed by ComputeAATotals from the counts of the 64
    // codons.
    FreqAASorted = window.aaTotals_;
    sRefSpecies = window.sRefSpecies_;
    return true;
}

bool frmCodFreq::GetCAAIParam(std::vector<std::int32_t>& lSeqInd, std::int32_t& lNumSelected, std::int32_t& lMinLen,
                              bool& bDetailedOut, CodonNames& names, CodonLetters& letters, CodonValues& reference,
                              std::string& sRefSpecies, bool& bCancel, QWidget* parent) {
    frmCodFreq window(Mode::CAAI, parent);
    if (!ShowFor(window, &bCancel) || !window.accepted_) return false;
    lSeqInd = window.chosen_;
    lNumSelected = static_cast<std::int32_t>(lSeqInd.size());
    lMinLen = window.lMinLen_;
    bDetailedOut = window.bDetailedOut_;
    // The three arrays are filled together by RecordByCodonIndex and share one index, so they must
    // be kept in the same order.
    names = window.names_;
    letters = window.letters_;
    reference = window.reference_;
    sRefSpecies = window.sRefSpecies_;
    return true;
}

}  // namespace korvi::analysis::codonusage
