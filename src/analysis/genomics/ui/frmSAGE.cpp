/*
 * Runs a SAGE tag analysis from two input files and passes on its results. The Browse buttons fill
 * the file boxes, InputsReady checks them when Run is pressed, and cmdRun_Click then reads both
 * files, calls SAGE, draws the charts asked for, saves the SSG sequences and shows the report.
 * Problems found before the analysis starts leave the window open for correction, while an
 * analysis that has started ends by closing it, whether it succeeded or not. Charts and report go
 * out through the two sinks given to the constructor.
 */
#include "analysis/genomics/ui/frmSAGE.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <ctime>
#include <filesystem>
#include <utility>

#include "analysis/genomics/SAGE.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/ui/NamedControls.h"
#include "foundation/ui/QtText.h"
#include "seqio/formats/ReadSeqFasta.h"

namespace korvi::analysis::genomics {

using namespace named;

namespace {

// A distribution reaching past this many matches is worth a chart.
constexpr std::size_t kSageChartFrom = 21;

// The picked path replaces whatever was typed in the box. The box is the only place the path is
// kept, and later steps read it from there.
std::string PickIntoBox(QLineEdit* box, const std::string& title, const std::string& extensions) {
    const std::string path = FileDialogPick(title, extensions, 1, "", "");
    box->setText(toQString(path));
    return path;
}

// The message comes first and the focus second, so that the cursor stands in the box to correct
// once the message is closed.
void PointOut(const std::string& text, QLineEdit* focus) {
    host().message(text, MsgButtons::OK, MsgIcon::Information);
    focus->setFocus();
}

}  // namespace

frmSAGE::frmSAGE(ReportSink showReport, ChartSink drawChart, QWidget* parent)
    : QDialog(parent), showReport_(std::move(showReport)), drawChart_(std::move(drawChart)) {
    setObjectName("frmSAGE");
    setWindowTitle("Advanced analysis of SAGE data");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    auto* inputs = Frame("fraInput", "Input", this);
    txtTagCountFile_ = Box("txtTagCountFile", "", inputs);
    txtFasFile_ = Box("txtFasFile", "", inputs);
    txtRestCutSite_ = Box("txtRestCutSite", "CAUG", inputs);
    auto* cmdBrowseTagCount = Button("cmdBrowseTagCount", "Browse", inputs);
    auto* cmdFasFile = Button("cmdFasFile", "Browse", inputs);
    auto* inGrid = new QGridLayout(inputs);
    inGrid->addWidget(Label("lblTagCount", "Tag/Count file (two-columns)", inputs), 0, 0);
    inGrid->addWidget(txtTagCountFile_, 0, 1);
    inGrid->addWidget(cmdBrowseTagCount, 0, 2);
    inGrid->addWidget(Label("lblFasFile", "FASTA file", inputs), 1, 0);
    inGrid->addWidget(txtFasFile_, 1, 1);
    inGrid->addWidget(cmdFasFile, 1, 2);
    inGrid->addWidget(Label("lblRestCutSite", "Restriction site", inputs), 2, 0);
    inGrid->addWidget(txtRestCutSite_, 2, 1);

    auto* outputs = Frame("fraOutput", "Output", this);
    chkHistM_ = Check("chkHistM", "Histogram of number of tag matches per gene", outputs, true);
    chkHistN_ = Check("chkHistN", "Histogram of number of gene matches per tag", outputs, true);
    chkSSGOut_ = Check("chkSSGOut", "Output SSG in fasta file", outputs, true);
    txtSSGFile_ = Box("txtSSGFile", "", outputs);
    // The only output option that starts unchecked. It is also the only one passed into SAGE; the
    // other three decide in cmdRun_Click what is done with the result.
    chkOutAll_ = Check("chkOutAll",
                       "Output all genes with at least one match and their expression (mean expression for for MMGs)",
                       outputs, false);
    auto* outGrid = new QGridLayout(outputs);
    outGrid->addWidget(chkHistM_, 0, 0, 1, 2);
    outGrid->addWidget(chkHistN_, 1, 0, 1, 2);
    outGrid->addWidget(chkSSGOut_, 2, 0);
    outGrid->addWidget(txtSSGFile_, 2, 1);
    outGrid->addWidget(chkOutAll_, 3, 0, 1, 2);

    ProgressBar1_ = Named(new QProgressBar(this), "ProgressBar1");
    auto* cmdRun = Button("cmdRun", "Run", this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdRun);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(inputs);
    layout->addWidget(outputs);
    layout->addWidget(ProgressBar1_);
    layout->addLayout(buttons);
    // Ties the window to the size its contents ask for, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(cmdBrowseTagCount, &QPushButton::clicked, this, &frmSAGE::cmdBrowseTagCount_Click);
    connect(cmdFasFile, &QPushButton::clicked, this, &frmSAGE::cmdFasFile_Click);
    connect(cmdRun, &QPushButton::clicked, this, &frmSAGE::cmdRun_Click);
}

// The window lives on the stack and exec blocks until it closes, so typed paths and options are
// gone at the next opening.
void frmSAGE::ShowSAGE(const ReportSink& showReport, const ChartSink& drawChart, QWidget* parent) {
    frmSAGE window(showReport, drawChart, parent);
    window.exec();
}

void frmSAGE::cmdBrowseTagCount_Click() {
    GuardCommand([this] { PickIntoBox(txtTagCountFile_, "Open tag file", "txt,out"); });
}

void frmSAGE::cmdFasFile_Click() {
    GuardCommand([this] { PickIntoBox(txtFasFile_, "Open FASTA file", "faa,fasta,fas,ffn,fft,fna,fsa,faa"); });
}

// Checks run in order and stop at the first problem, so one message appears per attempt. The comma
// in the returns calls PointOut for its effect and then yields false.
bool frmSAGE::InputsReady() {
    const std::string tagFile = fromQString(txtTagCountFile_->text());
    const std::string fasFile = fromQString(txtFasFile_->text());
    if (tagFile.empty()) return PointOut("Please specify the tag/count file.", txtTagCountFile_), false;
    if (fasFile.empty()) return PointOut("Please specify the name of the FASTA file.", txtFasFile_), false;
    // An empty site is allowed once the user confirms it. The question is skipped when a site is
    // typed, and after Yes the empty text goes to SAGE as it stands.
    if (txtRestCutSite_->text().isEmpty() &&
        host().message("Is the restriction site already embedded in the tags?", MsgButtons::YesNo, MsgIcon::None) !=
            MsgResult::Yes) {
        txtRestCutSite_->setFocus();
        return false;
    }
    if (chkSSGOut_->isChecked() && txtSSGFile_->text().isEmpty()) {
        PointOut("Please specify the name of the output FASTA file. A tentative name has been suggested.", txtSSGFile_);
        // The suggestion is written into the box but the run is still refused, so the user sees
        // the name before a file is written. Pressing Run again accepts it: for a FASTA file in
        // folder "data" the name is SSG.FAS in that same folder.
        txtSSGFile_->setText(toQString(FolderPart(fasFile) + "SSG.FAS"));
        return false;
    }
    // Existence is tested last, after the boxes are known to be filled, since a missing name
    // deserves its own message.
    if (!FileExists(tagFile)) return PointOut("The specified " + tagFile + " does not exist.", txtTagCountFile_), false;
    if (!FileExists(fasFile)) return PointOut("The specified " + fasFile + " does not exist.", txtFasFile_), false;
    return true;
}

// Retry writes the file again without running the analysis anew.
bool frmSAGE::SaveSSG(const std::string& fasta) {
    const std::string path = fromQString(txtSSGFile_->text());
    // False means the file was not written; the caller then adds a note to the report instead of
    // dropping the results.
    if (GuardStep([&] { ReplaceTextFile(path, fasta); }) != StepResult::Done) return false;
    host().message("The SSG sequences have been saved in file " + path + " in FASTA format.", MsgButtons::OK,
                   MsgIcon::Information);
    return true;
}

void frmSAGE::cmdRun_Click() {
    GuardCommand([this] {
        if (!InputsReady()) return;
        // The files are read before the run: a file that cannot be read keeps
        // the window open on its message.
        const std::string tagFile = fromQString(txtTagCountFile_->text());
        const SageTags tags = ReadTagCounts(GetFileTextOrRaise(tagFile), tagFile);
        const seqio::SeqRecords genes = seqio::ParseFASTA(GetFileTextOrRaise(fromQString(txtFasFile_->text())));
        // Stops here, with the window still open, because without genes there is nothing to match
        // the tags against.
        if (genes.sSeqName.empty()) {
            PointOut("The FASTA file holds no sequence.", txtFasFile_);
            return;
        }
        SageOptions options;
        options.site = fromQString(txtRestCutSite_->text());
        options.outAll = chkOutAll_->isChecked();
        // One step per gene: with 500 sequences the bar runs from 0 to 500, and the callback below
        // sets it to the number SAGE hands over.
        ProgressBar1_->setRange(0, static_cast<int>(genes.sSeqName.size()));
        // Becomes true only as the last step of the inner command, so a failure in the analysis, a
        // chart or the report leaves it false.
        bool done = false;
        // A guard of its own keeps a failure in here from skipping the closing message and
        // accept() below.
        GuardCommand([&] {
            const SageResult r = SAGE(tags, genes.sSeqName, genes.sSeq, options, std::time(nullptr),
                                      [this](int j) { ProgressBar1_->setValue(j); });
            // Entries count from x = 0, so 21 of them reach 20 matches. A distribution of 20
            // entries, ending at 19, gets no chart even when its box is checked.
            if (chkHistM_->isChecked() && r.geneDist.size() >= kSageChartFrom) drawChart_(r.geneDist, "Number of matches");
            if (chkHistN_->isChecked() && r.tagDist.size() >= kSageChartFrom) drawChart_(r.tagDist, "Number of matches");
            std::string report = r.report;
            // The order of the tests matters: SaveSSG writes a file, so it must come last and run
            // only when there are SSGs and the user wants them saved.
            if (!r.ssg.empty() && chkSSGOut_->isChecked() && !SaveSSG(r.ssgFasta))
                report += kCrLf + kCrLf + "The SSG sequences have not been saved.";
            showReport_(report);
            done = true;
        });
        if (!done) host().message("Error in SAGE", MsgButtons::OK, MsgIcon::Information);
        // Reached after success and failure alike; the early returns above bypass it and so keep
        // the window open.
        accept();
    });
}

}  // namespace korvi::analysis::genomics
