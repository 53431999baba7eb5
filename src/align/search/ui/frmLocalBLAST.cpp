/*
 * Shows one modal window for three BLAST+ jobs and keeps the text that the chosen job produces.
 * The job list decides which option fields are visible, and the sequence kind decides the word
 * size default and whether a strand can be chosen. OK leads through cmdOK_Click to runJob, which
 * reads the boxes, runs the job and puts its text in result_ before closing the window.
 * DoLocalBlast then moves that text to its caller, so result_ is the one link between the handlers
 * and the outside.
 */
#include "align/search/ui/frmLocalBLAST.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "align/search/LocalBlast.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"

namespace korvi::align {

using namespace named;

namespace {

// These are positions in cboBlastJob_ and must follow the order of its addItems call. If only one
// side is reordered, OK runs a different job from the one displayed.
constexpr int kCreateJob = 0, kInfoJob = 1, kSearchJob = 2;

// Shared by the browse button of the search job and by the info job. The filter admits the index
// file of a nucleotide (nin) or protein (pin) database, and cmdBrowseLocalDB_Click later reads the
// sequence kind from that extension.
std::string PickBlastDatabase() { return FileDialogPick("Open BLAST database", "nin,pin", 1, oIni().DefaultOpenDir(), ""); }

// Holds the busy cursor while a BLAST+ program runs.
class BusyWhileRunning {
public:
    // The cursor is tied to the object's lifetime, so it is released on every way out of the
    // block, including an exception that leaves runJob.
    BusyWhileRunning() { host().setBusy(true); }
    ~BusyWhileRunning() { host().setBusy(false); }
    // A copy would switch the busy cursor off when it is destroyed, while the first object still
    // stands for a running program.
    BusyWhileRunning(const BusyWhileRunning&) = delete;
    BusyWhileRunning& operator=(const BusyWhileRunning&) = delete;
};

}  // namespace

frmLocalBLAST::frmLocalBLAST(QWidget* parent) : QDialog(parent) {
    setObjectName("frmLocalBLAST");
    setWindowTitle("BLAST");
    // CustomizeWindowHint drops the default decorations, so the title bar and the close button
    // have to be asked for explicitly.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    cboBlastJob_ = Named(new QComboBox(this), "cboBlastJob");
    cboBlastJob_->setEditable(false);
    cboBlastJob_->addItems({"Create BLAST database", "Info of BLAST database", "BLAST"});

    // Every option widget is a child of this frame, so the info job can hide them all with one
    // call. The job list and the buttons belong to the window itself and stay visible.
    frOption_ = Frame("frOption", "", this);
    auto* lblFasFile = Label("lblFasFile", "Input FASTA file (which should be unaligned and have no indels)", frOption_);
    txtFasFile_ = Box("txtFasFile", "", frOption_);
    txtFasFile_->setMinimumWidth(320);
    auto* cmdBrowseFasFile = Button("cmdBrowseFasFile", "Browse", frOption_);
    lblBlastDbName_ = Label("lblBlastDbName", "BLAST DB name", frOption_);
    txtBlastDbName_ = Box("txtBlastDbName", "", frOption_);
    lblLocalDB_ = Label("lblLocalDB", "Directory to save local BLAST DB", frOption_);
    txtLocalDB_ = Box("txtLocalDB", "", frOption_);
    auto* cmdBrowseLocalDB = Button("cmdBrowseLocalDB", "Browse", frOption_);
    optNuc_ = Named(new QRadioButton("Nucleotide sequences", frOption_), "optNuc");
    optAA_ = Named(new QRadioButton("Amino acid sequences", frOption_), "optAA");
    // Must be set before the cboBlastJob_Click call below, which reads it to decide on the strand
    // fields. It also agrees with the nucleotide caption and the word size of 11 given to the
    // boxes below.
    optNuc_->setChecked(true);
    lblEval_ = Label("lblEval", "E-Value", frOption_);
    txtEval_ = Box("txtEval", "0.01", frOption_);
    lblWordSize_ = Label("lblWordSize", toQString(BlastWordSizeCaption(true)), frOption_);
    txtWordSize_ = Box("txtWordSize", "11", frOption_);
    chkUngapped_ = Check("chkUngapped", "Ungapped BLAST", frOption_);
    lblStrand_ = Label("lblStrand", "Strand", frOption_);
    cboStrand_ = Named(new QComboBox(frOption_), "cboStrand");
    cboStrand_->setEditable(false);
    cboStrand_->addItems({"plus", "minus", "both"});

    // Rows used by one job only, such as row 2 for creating and rows 6 to 9 for searching,
    // collapse when their widgets are hidden, so the jobs can share one grid.
    auto* grid = new QGridLayout(frOption_);
    grid->addWidget(lblFasFile, 0, 0, 1, 4);
    grid->addWidget(txtFasFile_, 1, 0, 1, 3);
    grid->addWidget(cmdBrowseFasFile, 1, 3);
    grid->addWidget(lblBlastDbName_, 2, 0);
    grid->addWidget(txtBlastDbName_, 2, 1, 1, 2);
    grid->addWidget(lblLocalDB_, 3, 0, 1, 4);
    grid->addWidget(txtLocalDB_, 4, 0, 1, 3);
    grid->addWidget(cmdBrowseLocalDB, 4, 3);
    grid->addWidget(optNuc_, 5, 0, 1, 2);
    grid->addWidget(optAA_, 5, 2, 1, 2);
    grid->addWidget(lblEval_, 6, 0);
    grid->addWidget(txtEval_, 6, 1);
    grid->addWidget(lblWordSize_, 7, 0);
    grid->addWidget(txtWordSize_, 7, 1);
    grid->addWidget(chkUngapped_, 8, 0, 1, 2);
    grid->addWidget(lblStrand_, 9, 0);
    grid->addWidget(cboStrand_, 9, 1);

    auto* lblAmbiguous = Label("lblAmbiguous", "Ambiguous codes will be replaced by their most likely resolved ", this);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdOK = Button("cmdOK", "OK", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblAmbiguous);
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdOK);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(cboBlastJob_);
    layout->addWidget(frOption_);
    layout->addLayout(buttons);
    // Keeps the window at its size hint, so it shrinks and grows by itself when cboBlastJob_Click
    // hides or shows fields.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Index 0 is already current once the list is filled, so setting it signals no change. The
    // direct call is what gives the fields their first visibility, and it needs all the widgets
    // above to exist.
    cboBlastJob_->setCurrentIndex(kCreateJob);
    cboBlastJob_Click();
    connect(cboBlastJob_, &QComboBox::currentIndexChanged, this, [this] { cboBlastJob_Click(); });
    connect(optNuc_, &QRadioButton::clicked, this, &frmLocalBLAST::optNuc_Click);
    connect(optAA_, &QRadioButton::clicked, this, &frmLocalBLAST::optAA_Click);
    connect(cmdBrowseFasFile, &QPushButton::clicked, this, &frmLocalBLAST::cmdBrowseFasFile_Click);
    connect(cmdBrowseLocalDB, &QPushButton::clicked, this, &frmLocalBLAST::cmdBrowseLocalDB_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmLocalBLAST::cmdOK_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmLocalBLAST::cmdCancel_Click);
}

// Success is judged by result_ and not by the return code of exec: a search that ends in accept()
// without a table still gives false. The text is moved out before the local window is destroyed.
bool frmLocalBLAST::DoLocalBlast(std::string& sOut, QWidget* parent) {
    frmLocalBLAST window(parent);
    window.exec();
    if (window.result_.empty()) return false;
    sOut = std::move(window.result_);
    return true;
}

// Applies the visibility rules of the selected job. Creating shows the database name, searching
// shows the E value, word size and ungapped fields, and info hides the whole frame. Texts already
// typed are kept when the job changes.
void frmLocalBLAST::cboBlastJob_Click() {
    const int job = cboBlastJob_->currentIndex();
    frOption_->setVisible(job != kInfoJob);
    lblBlastDbName_->setVisible(job == kCreateJob);
    txtBlastDbName_->setVisible(job == kCreateJob);
    // The casts give the braced list a single element type; with mixed pointer types the loop
    // could not deduce one.
    for (QWidget* w : {static_cast<QWidget*>(lblEval_), static_cast<QWidget*>(txtEval_),
                       static_cast<QWidget*>(lblWordSize_), static_cast<QWidget*>(txtWordSize_),
                       static_cast<QWidget*>(chkUngapped_)})
        w->setVisible(job == kSearchJob);
    // The strand needs both conditions, so this handler and the two option handlers each have to
    // set it: either a new job or a new sequence kind can change the answer.
    lblStrand_->setVisible(job == kSearchJob && optNuc_->isChecked());
    cboStrand_->setVisible(job == kSearchJob && optNuc_->isChecked());
    // The same box holds a target directory when creating and a database path when searching,
    // hence the changing label.
    lblLocalDB_->setText(job == kSearchJob ? "Local BLAST DB" : "Directory to save local BLAST DB");
}

// The option buttons are also visible when creating a database, so the job is tested before the
// strand appears. A click puts the word size back to 11, replacing whatever was typed.
void frmLocalBLAST::optNuc_Click() {
    lblStrand_->setVisible(cboBlastJob_->currentIndex() == kSearchJob);
    cboStrand_->setVisible(cboBlastJob_->currentIndex() == kSearchJob);
    lblWordSize_->setText(toQString(BlastWordSizeCaption(true)));
    txtWordSize_->setText("11");
}

// No job test is needed here, because proteins have no strand in either job. The word size goes to
// 3, the protein default.
void frmLocalBLAST::optAA_Click() {
    lblStrand_->setVisible(false);
    cboStrand_->setVisible(false);
    lblWordSize_->setText(toQString(BlastWordSizeCaption(false)));
    txtWordSize_->setText("3");
}

void frmLocalBLAST::cmdBrowseFasFile_Click() {
    GuardCommand([this] {
        const std::string path = FileDialogPick("Open FASTA file", "FAS,FASTA,FFN,FAA", 1, oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        if (!FileExists(path)) {
            host().message("File: " + path + " not found.", MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // The picked file also proposes a database name and overwrites one typed earlier. runJob
        // falls back on the same function when the name is left blank.
        txtFasFile_->setText(toQString(path));
        txtBlastDbName_->setText(toQString(BlastDbNameFromFasta(path)));
    });
}

// Creating asks for a folder and searching for a database file. The info job needs no branch
// because its button is hidden with the frame.
void frmLocalBLAST::cmdBrowseLocalDB_Click() {
    GuardCommand([this] {
        const int job = cboBlastJob_->currentIndex();
        if (job == kCreateJob) {
            const std::string folder = BrowseForFolder("Select data directory", oIni().DefaultOpenDir());
            if (!folder.empty()) txtLocalDB_->setText(toQString(folder));
        } else if (job == kSearchJob) {
            const std::string path = PickBlastDatabase();
            // The path is checked before it reaches the box. A refusal shows the reason and clears
            // the box, so an earlier path does not remain either.
            if (const std::string why = BlankInBlastDbName(path); !why.empty()) {
                host().message(why, MsgButtons::OK, MsgIcon::Information);
                return txtLocalDB_->clear();
            }
            txtLocalDB_->setText(toQString(path));
            // The length test keeps the unsigned subtraction from wrapping on a path shorter than
            // three characters. For "prot.pin" the last three characters become "PIN" and the
            // window switches to amino acids.
            if (UpperAscii(path.size() >= 3 ? path.substr(path.size() - 3) : path) == "PIN") {
                optAA_->setChecked(true);
                // setChecked does not emit clicked, so the handler is called directly to hide the
                // strand and set the protein word size.
                optAA_Click();
            }
        }
    });
}

void frmLocalBLAST::cmdOK_Click() {
    GuardCommand([this] { runJob(); });
}

// Runs the selected job. An early return leaves the window open for a correction, while reaching
// the end closes it, even if the info job's file choice was cancelled.
void frmLocalBLAST::runJob() {
    const int job = cboBlastJob_->currentIndex();
    if (job == kCreateJob) {
        const std::string fasta = TrimBlanks(fromQString(txtFasFile_->text()));
        RequireRegularFile(fasta);
        if (!FileExists(fasta)) {
            // The text goes to the display when the window closes; it stays open for a correction.
            result_ = "Input FASTA file " + fasta + " not found.";
            return;
        }
        std::string name = TrimBlanks(fromQString(txtBlastDbName_->text()));
        if (name.empty()) name = BlastDbNameFromFasta(fasta);
        // Declared after the checks, so the busy cursor covers only the BLAST+ run and lasts to
        // the end of this block.
        const BusyWhileRunning busy;
        result_ = CreateBlastDB(fasta, optNuc_->isChecked(), name, fromQString(txtLocalDB_->text()));
    } else if (job == kInfoJob) {
        const std::string path = PickBlastDatabase();
        if (!path.empty()) {
            // Created only once a database is chosen, so the file dialog itself is not shown under
            // a busy cursor.
            const BusyWhileRunning busy;
            result_ = GetInfoBlastDB(path);
        }
    } else {
        BlastSearchParam p;
        // Checks the raw texts and fills p in one step. The returned field tells which box gets
        // the focus, and those returns skip accept(), so the user can correct the entry. Only None
        // goes on to the search.
        switch (CheckBlastSearch(fromQString(txtFasFile_->text()), fromQString(txtLocalDB_->text()),
                                 optNuc_->isChecked(), fromQString(txtWordSize_->text()),
                                 fromQString(txtEval_->text()), chkUngapped_->isChecked(),
                                 fromQString(cboStrand_->currentText()), p)) {
            case BlastField::FastaFile: return txtFasFile_->setFocus();
            case BlastField::LocalDB: return txtLocalDB_->setFocus();
            case BlastField::EValue: return txtEval_->setFocus();
            case BlastField::None: break;
        }
        const BusyWhileRunning busy;
        std::string table;
        // The table reaches result_ only when the search reports success; otherwise the window
        // still closes, without a new text.
        if (SearchBlastDB(p, table)) result_ = std::move(table);
    }
    accept();
}

void frmLocalBLAST::cmdCancel_Click() { reject(); }

}  // namespace korvi::align
