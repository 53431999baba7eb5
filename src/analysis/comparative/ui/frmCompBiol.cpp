/*
 * Lets the user pick a data file, a tree file and the kind of characters, runs one of two
 * comparative analyses on them and hands the report back as text. DoContrast opens a fresh window
 * and waits for it. The click handlers swap the option frames and keep the chosen paths in two
 * labels, which cmdRun_Click reads back. A run that finishes, or fails and is ignored, sets
 * result_ and ran_ before the window closes; without ran_ the caller gets the cancel text.
 */
#include "analysis/comparative/ui/frmCompBiol.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedLayout>
#include <QVBoxLayout>

#include <exception>

#include "analysis/comparative/ContrastCNT.h"
#include "analysis/comparative/DiscreteAssociation.h"
#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/clsIni.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "tree/model/Phylogeny.h"

namespace korvi::analysis::comparative {

using namespace named;

namespace {

const char kCancelled[] = "Operation cancelled.";

// Radio buttons with the same parent exclude each other, so the parent given here forms the group.
// The two kinds of character hang on the window and the formats on their own frame, which lets one
// of each stay checked at the same time.
QRadioButton* Option(const char* name, const QString& caption, QWidget* parent, bool checked = false) {
    auto* option = Named(new QRadioButton(caption, parent), name);
    option->setChecked(checked);
    return option;
}

QPushButton* Question(const char* name, QWidget* parent) {
    auto* button = Button(name, "?", parent);
    button->setFixedWidth(button->sizeHint().height());
    return button;
}

}  // namespace

frmCompBiol::frmCompBiol(QWidget* parent) : QDialog(parent) {
    setObjectName("frmCompBiol");
    setWindowTitle("Evolution of discrete and continuous characters");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    optContinuous_ = Option("optContinuous", "Continuous character", this, true);
    auto* optDiscrete = Option("optDiscrete", "Discrete binary character", this);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(optContinuous_);
    kinds->addWidget(optDiscrete);

    frCntOpt_ = Frame("frCntOpt", "Options for continuous characters", this);
    optPhylip_ = Option("optPhylip", "Phylip format", frCntOpt_);
    auto* optTabed = Option("optTabed", "Tab-delimited, variables in rows", frCntOpt_, true);
    chkOutStats_ = Check("chkOutStats", "Output statistics", frCntOpt_);
    auto* cmdInfoPhylip = Question("cmdInfoPhylip", frCntOpt_);
    auto* cmdInfoTab = Question("cmdInfoTab", frCntOpt_);
    auto* continuous = new QGridLayout(frCntOpt_);
    continuous->addWidget(optPhylip_, 0, 0);
    continuous->addWidget(cmdInfoPhylip, 0, 1);
    continuous->addWidget(optTabed, 1, 0);
    continuous->addWidget(cmdInfoTab, 1, 1);
    continuous->addWidget(chkOutStats_, 2, 0);

    frDiscreteCh_ = Frame("frDiscreteCh", "Options for discrete data", this);
    optFas_ = Option("optFas", "\"FASTA\" format", frDiscreteCh_, true);
    auto* optTab = Option("optTab", "Tab-delimited format", frDiscreteCh_);
    chkOutStat_ = Check("chkOutStat", "chkOutStat", frDiscreteCh_, true);
    auto* cmdFasHelp = Question("cmdFasHelp", frDiscreteCh_);
    auto* cmdTabHelp = Question("cmdTabHelp", frDiscreteCh_);
    auto* discrete = new QGridLayout(frDiscreteCh_);
    discrete->addWidget(optFas_, 0, 0);
    discrete->addWidget(cmdFasHelp, 0, 1);
    discrete->addWidget(optTab, 1, 0);
    discrete->addWidget(cmdTabHelp, 1, 1);
    discrete->addWidget(chkOutStat_, 2, 0);

    // The two option frames share one place, the continuous one in front;
    // the frames are see-through, so the one behind is hidden.
    auto* frames = new QStackedLayout;
    // With StackAll the layout only raises the current page and hides none, so hiding the other
    // frame is left to this setup and to the two option handlers.
    frames->setStackingMode(QStackedLayout::StackAll);
    frames->addWidget(frDiscreteCh_);
    frames->addWidget(frCntOpt_);
    frames->setCurrentWidget(frCntOpt_);
    frDiscreteCh_->hide();

    auto* frInput = Frame("frInput", "", this);
    auto* lblDataFile1 = Label("lblDataFile1", "Data File:", frInput);
    lblDataFile2_ = Label("lblDataFile2", "", frInput);
    auto* lblTreeFile1 = Label("lblTreeFile1", "Tree File:", frInput);
    lblTreeFile2_ = Label("lblTreeFile2", "", frInput);
    // These labels are the only place where the chosen paths are kept.
    for (QLabel* path : {lblDataFile2_, lblTreeFile2_}) {
        path->setAutoFillBackground(true);
        path->setStyleSheet("background: white");
        path->setMinimumWidth(320);
    }
    auto* cmdBrowseDataFile = Button("cmdBrowseDataFile", "Browse", frInput);
    auto* cmdBrowseTreeFile = Button("cmdBrowseTreeFile", "Browse", frInput);
    auto* files = new QGridLayout(frInput);
    files->addWidget(lblDataFile1, 0, 0);
    files->addWidget(lblDataFile2_, 0, 1);
    files->addWidget(cmdBrowseDataFile, 0, 2);
    files->addWidget(lblTreeFile1, 1, 0);
    files->addWidget(lblTreeFile2_, 1, 1);
    files->addWidget(cmdBrowseTreeFile, 1, 2);

    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    auto* lblTree = Label("lblTree", "Computing likelihood for tree: ", this);
    lblTreeNum_ = Label("lblTreeNum", "1", this);
    auto* progress = new QHBoxLayout;
    progress->addWidget(lblTree);
    progress->addWidget(lblTreeNum_);
    progress->addWidget(ProgressBar1_, 1);

    auto* cmdCancel = Button("cmdCancel", "Cancel", this);
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    buttons->addWidget(cmdRun);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(kinds);
    layout->addLayout(frames);
    layout->addWidget(frInput);
    layout->addLayout(progress);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // clicked fires for the user's clicks and not for setChecked, so the starting frame had to be
    // set by hand above.
    connect(optContinuous_, &QRadioButton::clicked, this, &frmCompBiol::optContinuous_Click);
    connect(optDiscrete, &QRadioButton::clicked, this, &frmCompBiol::optDiscrete_Click);
    connect(cmdBrowseDataFile, &QPushButton::clicked, this, &frmCompBiol::cmdBrowseDataFile_Click);
    connect(cmdBrowseTreeFile, &QPushButton::clicked, this, &frmCompBiol::cmdBrowseTreeFile_Click);
    connect(cmdInfoPhylip, &QPushButton::clicked, this, &frmCompBiol::cmdInfoPhylip_Click);
    connect(cmdInfoTab, &QPushButton::clicked, this, &frmCompBiol::cmdInfoTab_Click);
    connect(cmdFasHelp, &QPushButton::clicked, this, &frmCompBiol::cmdFasHelp_Click);
    connect(cmdTabHelp, &QPushButton::clicked, this, &frmCompBiol::cmdTabHelp_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmCompBiol::cmdRun_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmCompBiol::cmdCancel_Click);
}

// The window lives on the stack, so result_ is copied out before it is destroyed. The close box
// runs no handler of this class and leaves ran_ at false, which gives the same text as Cancel.
void frmCompBiol::DoContrast(std::string& sOut, QWidget* parent) {
    frmCompBiol window(parent);
    window.exec();
    sOut = window.ran_ ? window.result_ : kCancelled;
}

// Only swaps the frames; which analysis runs is read from optContinuous_ at Run. The hidden frame
// keeps its checked format for a later switch back.
void frmCompBiol::optContinuous_Click() {
    frDiscreteCh_->hide();
    frCntOpt_->show();
    frCntOpt_->raise();
}

void frmCompBiol::optDiscrete_Click() {
    frCntOpt_->hide();
    frDiscreteCh_->show();
    frDiscreteCh_->raise();
}

void frmCompBiol::cmdBrowseDataFile_Click() {
    GuardCommand([this] {
        const std::string path = FileDialogPick("Open data file", "FAS,FASTA,ffn,fft,fsa,faa,txt", 1,
                                                oIni().DefaultOpenDir(), "");
        // A path that names no existing file leaves the earlier choice in the label.
        if (FileExists(path)) lblDataFile2_->setText(toQString(path));
    });
}

void frmCompBiol::cmdBrowseTreeFile_Click() {
    GuardCommand([this] {
        const std::string path = FileDialogPick("Open tree file", "dnd,tree,trees,nex", 1, oIni().DefaultOpenDir(), "");
        // The file is read here as a test and its text dropped: a tree file that cannot be read
        // does not reach the label. cmdRun_Click reads it again, so changes made to the file in
        // between count.
        if (path.empty() || GuardStep([&] { tree::ReadTreeFileText(path); }) != StepResult::Done) return;
        lblTreeFile2_->setText(toQString(path));
    });
}

void frmCompBiol::cmdInfoPhylip_Click() {
    host().message("Phylip format, but with at least one space or tab between columns:" + kCrLf + kCrLf + "5   2" +
                       kCrLf + "Homo        4.09434  4.74493" + kCrLf + "Pongo       3.61092  3.33220" + kCrLf +
                       "Macaca      2.37024  3.36730" + kCrLf + "Ateles      2.02815  2.89037" + kCrLf +
                       "Galago     -1.46968  2.30259" + kCrLf + kCrLf + "See sample file CtnKORVIFmt1.txt.",
                   MsgButtons::OK, MsgIcon::Information);
}

void frmCompBiol::cmdInfoTab_Click() {
    host().message("This tab-delimited format is for analyzing many genes." + kCrLf + kCrLf +
                       "See sample file CtnKORVIFmt2.txt.",
                   MsgButtons::OK, MsgIcon::Information);
}

void frmCompBiol::cmdFasHelp_Click() {
    host().message(GetFileText(DataFile("examples/PPI.FAS")), MsgButtons::OK, MsgIcon::Information);
}

void frmCompBiol::cmdTabHelp_Click() {
    host().message(GetFileText(DataFile("examples/PPI.txt")), MsgButtons::OK, MsgIcon::Information);
}

// Checks come first, and one that fails leaves the window open with nothing changed: both files
// must exist, the tree must be readable and must hold branch lengths. Then the analysis runs under
// GuardStep, and its outcome decides whether the window closes.
void frmCompBiol::cmdRun_Click() {
    GuardCommand([this] {
        const std::string dataPath = fromQString(lblDataFile2_->text());
        const std::string treePath = fromQString(lblTreeFile2_->text());
        // Tested again at Run because the label may still be empty or the file gone since it was
        // picked.
        if (!FileExists(dataPath)) {
            host().message("Data file: " + dataPath + " is not found.", MsgButtons::OK, MsgIcon::Information);
            return;
        }
        if (!FileExists(treePath)) {
            host().message("Tree file: " + treePath + " is not found.", MsgButtons::OK, MsgIcon::Information);
            return;
        }
        std::string treeText;
        if (GuardStep([&] { treeText = tree::ReadTreeFileText(treePath); }) != StepResult::Done) return;
        // In Newick text a length follows a colon: (A:0.1,B:0.2) passes and (A,B) is turned away.
        // One colon anywhere is enough for this test.
        if (treeText.find(':') == std::string::npos) {
            host().message("The input tree has no branch lengths.", MsgButtons::OK, MsgIcon::Information);
            return;
        }
        // A failed run never hands back part of a report as if it were one.
        std::string report = result_, failure;
        ProgressBarSink bar(ProgressBar1_);
        GuardOptions options;
        options.quietCancel = true;
        const StepResult step = GuardStep([&] {
            // GuardStep may run this block again on a retry, so the report goes back to its
            // starting text and drops what a broken attempt had written.
            report = result_;
            try {
                // Each analysis takes its format and statistics choice from its own frame. The
                // discrete one also gets the progress bar and a callback that puts a tree number
                // into the window.
                if (optContinuous_->isChecked())
                    DoWeightedContrasts(dataPath, treePath, chkOutStats_->isChecked(), optPhylip_->isChecked(), report);
                else
                    DoDiscreteAssociation(dataPath, treePath, chkOutStat_->isChecked(), optFas_->isChecked(), report,
                                          bar, [this](std::int32_t t) { lblTreeNum_->setText(QString::number(t)); });
            } catch (const std::exception& e) {
                // The message is kept for the report text, then the exception goes on, because
                // GuardStep has to see it to tell a failed run from a finished one.
                failure = e.what();
                throw;
            }
        }, options);
        // A stopped run leaves the window for another choice, and the display as it was.
        if (step == StepResult::Aborted || step == StepResult::Cancelled) return;
        // Ignored means the run failed and the user went on: the caller then gets the error text
        // in place of a report. ran_ is set as after a success, or DoContrast would say the run
        // was cancelled.
        result_ = step == StepResult::Ignored ? "The analysis stopped with an error: " + failure : report;
        ran_ = true;
        accept();
    });
}

// ran_ is false here, and DoContrast goes by that and not by the dialog's return code.
void frmCompBiol::cmdCancel_Click() {
    result_ = kCancelled;
    ran_ = false;
    reject();
}

}  // namespace korvi::analysis::comparative
