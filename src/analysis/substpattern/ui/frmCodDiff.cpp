/*
 * Runs one of five codon comparison reports on sequence pairs the user chooses, with the report
 * code fixed when the dialog is built. The constructor fills the pair list from the shared buffer;
 * Run reads the typed numbers, makes the report and keeps its text and plot data in members.
 * DoCodDiff owns the dialog, waits for it to close, and only then hands back the text and offers
 * the save or plot belonging to that code. The done flag decides between success and an error
 * text, so it is set only after a report has been completed.
 */
#include "analysis/substpattern/ui/frmCodDiff.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

#include "analysis/substpattern/CodDiff.h"
#include "foundation/ErrHandler.h"
#include "foundation/HostRequests.h"
#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "foundation/ui/ProgressBarSink.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"

namespace korvi::analysis::substpattern {

namespace {

constexpr const char* kIncomplete = "The analysis of codon substitution pattern is incomplete.";

// The sequences a matrix of reconstructed data pairs: the observed ones,
// before the first ancestor ("node" in its name).
std::int32_t ObservedBeforeNodes(const sequence::SeqBuffer& b) {
    // The index of the first name containing "node" is also the number of sequences before it:
    // names A, B, node3 give 2. The search is case-sensitive and matches anywhere in the name; a
    // first sequence named this way gives 0.
    for (std::int32_t i = 0; i < b.lNumSeq; ++i)
        if (b.sSeqName.at(static_cast<std::size_t>(i)).find("node") != std::string::npos) return i;
    return b.lNumSeq;
}

// A window width or step of whole codons: a multiple of 3, up to `most`.
std::int32_t CodonSites(const QLineEdit* box, const std::string& caption, std::int32_t most) {
    const std::string text = fromQString(box->text());
    const std::int32_t sites = RequireTypedWhole(text, caption, 3, most);
    // The range is checked first, so the lower bound of 3 already rules out zero and negative
    // entries. This test then rejects widths that would split a codon: 120 passes, while 100
    // leaves a remainder of 1.
    if (sites % 3 != 0) RefuseTypedValue(text, caption, "a multiple of 3 (whole codons)");
    return sites;
}

void ShowPlot(int type, std::vector<double> x, std::vector<std::vector<double>> series,
              std::vector<std::string> legends, const std::string& xName, const std::string& yName) {
    ChartShowRequest chart;
    chart.graphType = type;
    chart.x = std::move(x);
    chart.series = std::move(series);
    chart.seriesNames = std::move(legends);
    chart.xName = xName;
    chart.yName = yName;
    host().showChart(chart);
}

bool AgreesTo(const std::string& question, MsgIcon icon = MsgIcon::None) {
    // Only an explicit Yes counts as agreement; any other result declines the plot.
    return host().message(question, MsgButtons::YesNo, icon) == MsgResult::Yes;
}

}  // namespace

frmCodDiff::frmCodDiff(bool bIsRSTorMP, int reportCode, QWidget* parent) : QDialog(parent), code_(reportCode) {
    SetUpDialog(*this, "frmCodDiff", "Pairwise codon comparison");
    auto* outer = new QVBoxLayout(this);
    QGroupBox* frame = chooser_.Build(this, "Choose Sequence pairs for codon comparisons", "Available Sequence Pairs",
                                      "Chosen Sequence Pairs", "Label1", "Label2");
    chkSlideWindow_ = new QCheckBox("Sliding Window", frame);
    chkSlideWindow_->setObjectName("chkSlideWindow");
    frSlideWindow_ = new QGroupBox(frame);
    frSlideWindow_->setObjectName("frSlideWindow");
    auto* slide = new QGridLayout(frSlideWindow_);
    txtWindowWidth_ = new QLineEdit("120", frSlideWindow_);
    txtWindowWidth_->setObjectName("txtWindowWidth");
    txtStepLength_ = new QLineEdit("15", frSlideWindow_);
    txtStepLength_->setObjectName("txtStepLength");
    slide->addWidget(new QLabel("Window width", frSlideWindow_), 0, 0);
    slide->addWidget(txtWindowWidth_, 0, 1);
    slide->addWidget(new QLabel("Step length", frSlideWindow_), 1, 0);
    slide->addWidget(txtStepLength_, 1, 1);
    frSlideWindow_->hide();
    chooser_.AddControl(chkSlideWindow_, 4);
    chooser_.AddControl(frSlideWindow_, 5);
    chooser_.middle->setRowStretch(6, 1);
    outer->addWidget(frame);
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setValue(0);
    outer->addWidget(ProgressBar1_);
    auto* buttons = new QHBoxLayout;
    QPushButton* cancel = NamedButton(this, "cmdCancel", "Cancel");
    cmdDone_ = NamedButton(this, "cmdDone", "Run");
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    buttons->addWidget(cmdDone_);
    outer->addLayout(buttons);

    connect(chkSlideWindow_, &QCheckBox::toggled, this, [this](bool on) { frSlideWindow_->setVisible(on); });
    connect(cancel, &QPushButton::clicked, this, [this] {
        // The text is set before the dialog closes because DoCodDiff reads it afterwards. Closing
        // by other means can leave it empty, and DoCodDiff then falls back on the same sentence.
        sErrText_ = kIncomplete;
        reject();
    });
    connect(cmdDone_, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdDone_Click(); }); });

    GuardCommand([&] {
        const sequence::SeqBuffer& b = sequence::tSeq();
        // Code 3 passes false even for reconstructed data and limits the count to the observed
        // sequences, so no ancestor is paired. The other codes pass the flag on with the full
        // sequence count.
        const std::vector<std::string> labels =
            reportCode == 3 ? OfferedPairLabels(false, bIsRSTorMP ? ObservedBeforeNodes(b) : b.lNumSeq)
                            : OfferedPairLabels(bIsRSTorMP, b.lNumSeq);
        for (const std::string& label : labels) chooser_.List1->addItem(toQString(label));
        if (chooser_.List1->count() > 0) chooser_.List1->setCurrentRow(0);
        // Windows read whole codons: a short alignment offers all of its codons.
        if (b.lSeqLen < 120) txtWindowWidth_->setText(QString::number(b.lSeqLen / 3 * 3));
    });
}

// The window is at most the sites of whole codons.
frmCodDiff::CodonWindow frmCodDiff::ReadWindowNumbers() const {
    // The width is bounded by the whole codons of the alignment, whereas the step has no practical
    // upper limit. Both must be multiples of 3, so each window starts on a codon boundary.
    return {CodonSites(txtWindowWidth_, "Window width", sequence::tSeq().lSeqLen / 3 * 3),
            CodonSites(txtStepLength_, "Step length", std::numeric_limits<std::int32_t>::max())};
}

// Makes the report for code_ from the current buffer and moves its plot data into members that
// outlive the run. An exception or an unknown code leaves before bDone_ is set, which
// cmdDone_Click treats as a run without a report.
void frmCodDiff::RunReport(const std::vector<std::string>& labels) {
    const sequence::SeqBuffer& b = sequence::tSeq();
    const std::vector<SeqPair> pairs = PairsOfLabels(labels);
    const CodDiffData data{b, seqio::sSeqFile()};
    ProgressBarSink progress(ProgressBar1_);
    switch (code_) {
        case 1: sReport_ = CodDiffByCodonReport(data, pairs, &progress); break;
        case 2: sReport_ = CodDiffPatternReport(data, pairs, &progress); break;
        case 3: sReport_ = CodDiffMatReport(data, pairs, &progress); break;
        case 4: {
            OneStepReport r = CodDiff1StepReport(data, pairs, dissimilarityIndex_, &progress);
            sReport_ = std::move(r.text);
            plotX_ = std::move(r.possibleD);
            plotY_ = std::move(r.proportion);
            break;
        }
        case 5: {
            Li93PairReport r = CodDiffLi93(b, pairs, labels, window_.width, window_.step, &progress);
            sReport_ = std::move(r.text);
            // A width of 0 means all sites at once. Only the windowed branch fills plotSeries_,
            // and DoCodDiff later uses its being non-empty to choose between the window plot and
            // the plot of Ka against Ks.
            if (window_.width > 0) {
                plotX_ = std::move(r.x);
                plotSeries_ = std::move(r.series);
                plotLegends_ = std::move(r.legends);
            } else {
                plotX_ = std::move(r.Ka);
                plotY_ = std::move(r.Ks);
            }
            break;
        }
        default: return;
    }
    bDone_ = true;
}

void frmCodDiff::cmdDone_Click() {
    if (chooser_.List2->count() == 0) {
        ShowHelp(kChoosePairsHelp);
        return;
    }
    if (code_ == 4) {
        const std::optional<std::string> answer = host().inputBox(
            {"Which amino acid dissimilarity index to use (0-Grantham's, 1-Miyata's, 2-Qel's)", "Choose index", "0"});
        // Dismissing the question returns to the open dialog with the chosen pairs intact and
        // nothing run.
        if (!answer) return;
        dissimilarityIndex_ = RequireTypedWhole(*answer, "Choose index", 0, 3);
    }
    // Without a ticked box the window goes back to width 0 and step 0, whatever the hidden text
    // fields hold. The numbers are read before the button is disabled and outside the guarded run,
    // so a refused entry does not reach the reject below.
    window_ = code_ == 5 && chkSlideWindow_->isChecked() ? ReadWindowNumbers() : CodonWindow{};
    cmdDone_->setEnabled(false);
    std::string failure;
    GuardOptions options;
    // The description is kept in a local so that it can be appended to the message the caller
    // receives after the dialog has closed.
    options.onError = [&failure](RunError& e) { failure = e.description(); };
    GuardStep([&] { RunReport(ListTexts(*chooser_.List2)); }, options);
    cmdDone_->setEnabled(true);
    if (!bDone_) {
        // A report that did not run to its end is no report.
        sErrText_ = failure.empty() ? kIncomplete : std::string(kIncomplete) + " " + failure;
        reject();
        return;
    }
    accept();
}

// The dialog is a local that lives until this function returns, so its report and plot vectors can
// still be read after exec. On failure sOut is left untouched and sError always gets a text.
bool frmCodDiff::DoCodDiff(std::string& sOut, bool bIsRSTorMP, int code, std::string& sError, QWidget* parent) {
    frmCodDiff window(bIsRSTorMP, code, parent);
    window.exec();
    if (!window.bDone_) {
        sError = window.sErrText_.empty() ? kIncomplete : window.sErrText_;
        return false;
    }
    sOut = window.sReport_;
    switch (code) {
        case 1:
            // Declining or failing to save does not change the result: the report is already in
            // sOut and the function still returns true.
            GuardStep([&] { SaveReportAs(sOut, seqio::sSeqFile(), "Results have been saved to file "); });
            break;
        case 4:
            if (AgreesTo("Do you wish to plot the proportions of single-step nonsynonymous substitutions versus Daa?",
                         MsgIcon::Information))
                ShowPlot(9, window.plotX_, {window.plotY_}, {}, "D(aa.i, aa.j)", "Proportion");
            break;
        case 5:
            if (!window.plotSeries_.empty()) {
                if (AgreesTo("Plot window-specific Ka and Ks?"))
                    ShowPlot(6, window.plotX_, window.plotSeries_, window.plotLegends_, "Window position", "Ks, Ka");
            } else if (window.plotX_.size() >= 3 && AgreesTo("Plot Ka versus Ks?")) {
                ShowPlot(9, window.plotX_, {window.plotY_}, {}, "Ka", "Ks");
            }
            break;
        default: break;
    }
    return true;
}

}  // namespace korvi::analysis::substpattern
