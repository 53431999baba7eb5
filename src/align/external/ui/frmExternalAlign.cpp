/*
 * Offers the options for an alignment by MAFFT or MUSCLE and stores the outcome in the sequence
 * buffer or in the sets of a multi-set record. ExternalAlignProg is the way in: it locates the
 * program, runs the dialog and reports through accepted_ and error_; for CLUSTAL it skips the
 * dialog and turns to AlignWithBuiltInClustal. Run gathers the controls into a job for runBuffer
 * or runSets, which write to the shared records only after the alignment has succeeded. The
 * program's path is kept in one static string, which must be filled before job() reads it.
 */
#include "align/external/ui/frmExternalAlign.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

#include "align/clustal/ClustalDLL.h"
#include "align/clustal/ui/SeqAlignOpt.h"
#include "foundation/ErrHandler.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/MultSetData.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "tree/build/KORVIDLL.h"

namespace korvi::align {

using namespace named;

namespace {


// The program's path: the one chosen before when it names the program, else
// the one on PATH, else one the user picks. Empty after the message that no
// program was chosen.
std::string LocateAligner(ExternalProgram program) {
    const std::string name = ExternalProgramName(program);
    std::string& path = frmExternalAlign::executablePath();
    // One slot serves both programs. A kept path without the wanted name, such as "/usr/bin/mafft"
    // when MUSCLE is asked for, is passed over and overwritten once the other is found. The path
    // is put in upper case because the names are.
    if (UpperAscii(path).find(name) != std::string::npos) return path;
    std::string found = ProgramOnPath(ExternalProgramPackage(program));
    if (found.empty()) {
        FileDialogRequest request{"Load " + name + " executable", "All files (*)", 1, oIni().DefaultOpenDir(), "",
                                  false};
        // No file chosen gives an empty string, which fails the name test below and ends in the
        // same message as a wrong file.
        found = host().openFile(request).value_or("");
    }
    if (UpperAscii(found).find(name) == std::string::npos) {
        host().message("You have chosen to align sequence by " + name + ", but you have not chosen " + name +
                       " executable file. " + MissingProgramText(ExternalProgramPackage(program),
                                                                 ExternalProgramPackage(program)));
        return {};
    }
    path = found;
    return path;
}

}  // namespace

// The static inside the function lasts as long as the process, so a later window finds the path
// chosen in an earlier one.
std::string& frmExternalAlign::executablePath() {
    static std::string path;
    return path;
}

frmExternalAlign::frmExternalAlign(std::uint8_t Nuc0AA1Cod2, ExternalProgram program, bool bMult, QWidget* parent)
    : QDialog(parent), kind_(Nuc0AA1Cod2), program_(program), bMult_(bMult) {
    setObjectName("frmExternalAlign");
    const bool mafft = program == ExternalProgram::MAFFT;
    setWindowTitle(mafft ? "Alignment by external MAFFT" : "Alignment by external MUSCLE");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);
    chkInputOrder_ = Check("chkInputOrder", "Keep input order", this, true);
    // The sets of a multi-set file share one list of names, so they keep it.
    chkInputOrder_->setVisible(mafft && !bMult);
    optNucAA_ = Named(new QRadioButton("Align as nuc.  seq.", this), "optNucAA");
    optCodon_ = Named(new QRadioButton("Align as codon seq.", this), "optCodon");
    // Preselected for all data, but job() heeds it only when kind_ is 2, so the hidden button has
    // no effect elsewhere.
    optCodon_->setChecked(true);
    optNucAA_->setVisible(Nuc0AA1Cod2 == 2 && !bMult);
    optCodon_->setVisible(Nuc0AA1Cod2 == 2 && !bMult);
    cboStrategy_ = Named(new QComboBox(this), "cboStrategy");
    cboStrategy_->setEditable(false);
    lblMaxIterate_ = Label("lblMaxIterate", "Max Iterate", this);
    txtMaxIterate_ = Box("txtMaxIterate", "16", this);
    txtMaxIterate_->setAlignment(Qt::AlignRight);
    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    ProgressBar1_->setVisible(bMult);
    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdRun = Button("cmdRun", "Run", this);

    auto* grid = new QGridLayout;
    grid->addWidget(cboStrategy_, 0, 0, 1, 2);
    grid->addWidget(lblMaxIterate_, 1, 0);
    grid->addWidget(txtMaxIterate_, 1, 1);
    grid->addWidget(chkInputOrder_, 2, 0, 1, 2);
    grid->addWidget(optNucAA_, 3, 0, 1, 2);
    grid->addWidget(optCodon_, 4, 0, 1, 2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ProgressBar1_);
    layout->addLayout(buttons);
    // Ties the window to its size hint, so it shrinks and grows as cboStrategy_Click hides or
    // shows the Max Iterate row.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    if (mafft) {
        for (const std::string& s : MafftStrategyList()) cboStrategy_->addItem(toQString(s));
        cboStrategy_->setCurrentIndex(kDefaultMafftStrategy);
        // The signal is connected further down, so the first update has to be made by hand. For
        // MUSCLE it is not made, and the iteration box stays visible.
        cboStrategy_Click();
    } else {
        cboStrategy_->setVisible(false);
    }
    connect(cboStrategy_, &QComboBox::currentIndexChanged, this, &frmExternalAlign::cboStrategy_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmExternalAlign::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmExternalAlign::cmdCancel_Click);
}

void frmExternalAlign::cboStrategy_Click() {
    const bool iterative = MafftStrategyTakesMaxIterate(cboStrategy_->currentIndex());
    lblMaxIterate_->setVisible(iterative);
    txtMaxIterate_->setVisible(iterative);
}

ExternalAlignJob frmExternalAlign::job() const {
    ExternalAlignJob job;
    job.program = program_;
    job.programPath = executablePath();
    job.choice.strategy = program_ == ExternalProgram::MAFFT ? cboStrategy_->currentIndex() : -1;
    job.choice.maxIterate = fromQString(txtMaxIterate_->text());
    // Sets are sent with the input order kept, whatever the hidden check box holds.
    job.choice.inputOrder = bMult_ || chkInputOrder_->isChecked();
    job.aminoAcids = kind_ == 1;
    // The && binds tighter than the ?:, so kind_ and the button count only for the buffer. For
    // sets the caller's flag decides, because the two buttons are hidden.
    job.asCodons = bMult_ ? bCodSeqAlignAsCod_ : kind_ == 2 && optCodon_->isChecked();
    job.AAByCodon = sequence::tGenCode().AAByCodon;
    return job;
}

// True means that an alignment was stored. When no program was located, sErr is left as it was,
// since LocateAligner has already shown its message.
bool frmExternalAlign::ExternalAlignProg(std::uint8_t Nuc0AA1Cod2, ExternalProgram program, std::string& sErr,
                                         bool bMult, bool bCodSeqAlignAsCod, QWidget* parent) {
    frmExternalAlign window(Nuc0AA1Cod2, program, bMult, parent);
    // Has to be set before exec(), because job() reads it when Run is clicked.
    window.bCodSeqAlignAsCod_ = bCodSeqAlignAsCod;
    if (program == ExternalProgram::CLUSTAL) {
        // With bMult false nothing is run here and false comes back.
        const bool done = bMult && window.AlignWithBuiltInClustal(bCodSeqAlignAsCod);
        if (!done) sErr = window.error_;
        return done;
    }
    if (LocateAligner(program).empty()) return false;
    window.exec();
    // The result of exec() is not used: cmdRun_Click accepts the dialog after a failed alignment
    // too, so accepted_ alone tells success.
    if (window.accepted_) return true;
    sErr = window.error_;
    return false;
}

// accept() also follows a run that came back with error_ set, so the window closes and
// ExternalAlignProg passes the text on. An exception from the run skips accept().
void frmExternalAlign::cmdRun_Click() {
    GuardCommand([this] {
        if (bMult_)
            runSets();
        else
            runBuffer();
        accept();
    });
}

void frmExternalAlign::runBuffer() {
    sequence::SeqBuffer& b = sequence::tSeq();
    const ExternalAlignJob j = job();
    std::vector<std::string> seqs(b.sSeq.begin(), b.sSeq.begin() + b.lNumSeq);
    std::vector<std::size_t> order;
    host().setBusy(true);
    const bool aligned = AlignSetExternally(j, seqs, error_, &order);
    host().setBusy(false);
    if (!aligned) return;
    if (j.choice.inputOrder) {
        std::copy(seqs.begin(), seqs.end(), b.sSeq.begin());
    } else {
        // The old names are copied first because sSeqName is overwritten while they are still
        // needed. With order {2, 0, 1}, row 1 receives name 0, and row 2 then needs name 1, whose
        // place has just been overwritten.
        const std::vector<std::string> names(b.sSeqName.begin(), b.sSeqName.begin() + b.lNumSeq);
        for (std::size_t row = 0; row < order.size(); ++row) {
            b.sSeq[row] = std::move(seqs[order[row]]);
            b.sSeqName[row] = names[order[row]];
        }
    }
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.bAligned = true;
    // The codon rows are built in steps of three from the first base, so they read in frame 1
    // whatever was registered before.
    if (j.asCodons) b.iReadingFrame = 1;
    accepted_ = true;
}

void frmExternalAlign::runSets() {
    seqio::MultSetData& r = seqio::tMultSet();
    std::vector<std::vector<std::string>> sets;
    for (std::int32_t k = 0; k < r.lNumSet; ++k) sets.push_back(seqio::SetSeqs(r, k));
    std::vector<std::int32_t> lengths;
    // The maximum is at least 1, because Qt shows a busy indicator when both ends of the range are
    // 0, as they would be for a single set.
    ProgressBar1_->setRange(0, std::max(r.lNumSet - 1, 1));
    if (!AlignDataSets(job(), sets, lengths, error_, [this](std::size_t k) {
            ProgressBar1_->setValue(static_cast<int>(k));
        }))
        return;
    ProgressBar1_->setValue(0);
    for (std::size_t k = 0; k < sets.size(); ++k) r.vSeqSet[k] = std::move(sets[k]);
    r.lSetSeqLen = lengths;
    r.bAligned = true;
    accepted_ = true;
}

bool frmExternalAlign::AlignWithBuiltInClustal(bool asCodons) {
    seqio::MultSetData& r = seqio::tMultSet();
    // Has to outlive the alignment, since the input and output files of each set lie in it.
    tree::PrivateFolder folder;
    const std::string input = folder / "qel_in.fas", aligned = folder / "qel_out.aln";
    std::vector<std::string> pieces;
    std::string line, guideTree;
    bool delGap = false;
    const std::vector<std::string> names(r.sSeqName.begin(), r.sSeqName.begin() + r.lNumSeqPerSet);
    // Codon sets get the amino acid options, as it is their translations that are aligned. The
    // later call receives kind_ == 1 and asCodons separately, because it has to know whether to
    // translate.
    if (!SeqAlignOpt::GetAlignOption(asCodons || kind_ == 1, pieces, line, input, aligned, guideTree, delGap, names,
                                     parentWidget())) {
        error_ = "User cancelled multiple alignment by built-in Clustal";
        return false;
    }
    std::vector<std::vector<std::string>> sets;
    for (std::int32_t k = 0; k < r.lNumSet; ++k) sets.push_back(seqio::SetSeqs(r, k));
    std::vector<std::int32_t> lengths;
    host().setBusy(true);
    const bool done = AlignDataSetsWithClustal(pieces, input, aligned, delGap, kind_ == 1, asCodons,
                                               sequence::tGenCode().AAByCodon, sets, lengths, error_);
    host().setBusy(false);
    if (!done) return false;
    for (std::size_t k = 0; k < sets.size(); ++k) r.vSeqSet[k] = std::move(sets[k]);
    r.lSetSeqLen = lengths;
    r.bAligned = true;
    return true;
}

void frmExternalAlign::cmdCancel_Click() { reject(); }

}  // namespace korvi::align
