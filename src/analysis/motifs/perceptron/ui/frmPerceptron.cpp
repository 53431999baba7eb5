/*
 * Runs the perceptron window, whose menu commands read training and target data, train, scan, and
 * load or save results, with the outcome shown in a text box. Commands that handle data share the
 * one workspace that Workspace returns, so each finds what earlier ones left there. Reading
 * training data, training and scanning get progress_ to draw on the status bar and poll for a
 * Stop. Menu commands run inside GuardCommand, and a scan goes ahead only once ReadyToScan agrees.
 */
#include "analysis/motifs/perceptron/ui/frmPerceptron.h"

#include <QCloseEvent>
#include <QLabel>
#include <QMenuBar>
#include <QProgressBar>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <optional>

#include "analysis/motifs/perceptron/PamsFile.h"
#include "analysis/motifs/perceptron/PerceptronScan.h"
#include "analysis/motifs/perceptron/PerceptronTrain.h"
#include "analysis/motifs/perceptron/PerceptronViews.h"
#include "analysis/motifs/perceptron/ui/frmFeatureIDOption.h"
#include "analysis/motifs/perceptron/ui/frmInputTrainingData.h"
#include "analysis/motifs/perceptron/ui/frmTrainPerceptron.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/clsIni.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::motifs {

namespace {

// A twip is 1/1440 inch, so this is about 463 pixels at 96 dots per inch.
constexpr int kMinWidthTwips = 6950;
const char kFastaTypes[] = "FAS,FASTA,ffn,fft,fsa,faa";

void Tell(const std::string& text) { host().message(text, MsgButtons::OK, MsgIcon::Information); }

}  // namespace

// The status-bar bar that training and scanning draw on, with the Stop
// they poll.
// The window's own bar shows the progress; the Stop is the program's one,
// beside the main window's bar or over this window: a second gate would
// hold off a click on the first while it lets the window events run.
class frmPerceptron::StatusProgress : public ProgressSink {
public:
    explicit StatusProgress(QProgressBar* bar) : bar_(bar) {}
    void setRange(double minimum, double maximum) override {
        // A maximum below the minimum is raised to it, so 0 and -5 give the range 0 to 0. The
        // limit of 2e9 keeps the maximum within an int, whose top is 2147483647.
        bar_->setRange(int(std::max(minimum, -2e9)), int(std::min(std::max(maximum, minimum), 2e9)));
    }
    void setValue(double value) override { bar_->setValue(int(std::clamp(value, -2e9, 2e9))); }
    bool cancelRequested() override { return host().progress().cancelRequested(); }

private:
    QProgressBar* bar_;
};

PerceptronWorkspace& frmPerceptron::Workspace() {
    // Created at the first call and kept until the program ends, so data and results survive
    // closing the window and are there when it is opened again. Callers get the workspace itself,
    // not a copy.
    static PerceptronWorkspace workspace;
    return workspace;
}

frmPerceptron::frmPerceptron(QWidget* parent) : QDialog(parent) {
    setObjectName("frmPerceptron");
    setWindowTitle("Perceptron for sequence motifs");
    setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* menus = new QMenuBar(this);
    outer->setMenuBar(menus);
    // The handler is copied into the connection because it is called long after this constructor
    // and its locals are gone.
    const auto item = [this](QMenu* menu, const char* name, const char* caption, void (frmPerceptron::*handler)()) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this,
                [this, handler] { GuardCommand([this, handler] { (this->*handler)(); }); });
    };
    // Takes a function and not a text, so that the content is built at the click, from the
    // workspace as it is then.
    const auto view = [this](QMenu* menu, const char* name, const char* caption, std::function<std::string()> text) {
        QAction* action = menu->addAction(caption);
        action->setObjectName(name);
        connect(action, &QAction::triggered, this, [this, text] { GuardCommand([this, &text] { Show(text()); }); });
    };
    QMenu* file = menus->addMenu("&File");
    item(file, "FileSaveDisplay", "Save display to file", &frmPerceptron::FileSaveDisplay_Click);
    file->addSeparator();
    item(file, "FileLoadPrevious", "Load previously save results", &frmPerceptron::FileLoadPrevious_Click);
    item(file, "FileSaveResult", "Save all results", &frmPerceptron::FileSaveResult_Click);
    file->addSeparator();
    item(file, "Exit", "Exit", &frmPerceptron::Exit_Click);
    QMenu* perceptron = menus->addMenu("&Perceptron");
    item(perceptron, "PerceptronOpenTraining", "Open training data", &frmPerceptron::PerceptronOpenTraining_Click);
    item(perceptron, "PerceptronTrain", "&Train Perceptron", &frmPerceptron::PerceptronTrain_Click);
    perceptron->addSeparator();
    item(perceptron, "PerceptronOpenTarget", "Open target data", &frmPerceptron::PerceptronOpenTarget_Click);
    item(perceptron, "PerceptronApply", "&Apply perceptron to identify gene feature",
         &frmPerceptron::PerceptronApply_Click);
    perceptron->addSeparator();
    QMenu* views = menus->addMenu("&View");
    view(views, "ViewTrainingResult", "View training result", [] { return Workspace().sTrainReport; });
    view(views, "ViewFeatureIDResult", "View feature identification result",
         [] { return Workspace().sFeatureIDReport; });
    views->addSeparator();
    // progress_ is not yet filled when this entry is set up; it is reached through this at the
    // click, after the constructor has made it.
    view(views, "ViewTrainingSeq", "View training sequences",
         [this] { return TrainingSeqText(Workspace().train, *progress_); });
    view(views, "ViewTargetSeq", "View target sequences", [] { return TargetSeqText(Workspace().target); });

    RichTextBox1_ = new QTextEdit(this);
    RichTextBox1_->setObjectName("RichTextBox1");
    RichTextBox1_->setLineWrapMode(QTextEdit::NoWrap);
    RichTextBox1_->setAcceptRichText(false);
    RichTextBox1_->setFont(FixedPitchFont("Courier", 9.75));
    outer->addWidget(RichTextBox1_, 1);
    StatusBar1_ = new QStatusBar(this);
    StatusBar1_->setObjectName("StatusBar1");
    StatusBar1_->setSizeGripEnabled(false);
    StatusBar1_->addWidget(new QLabel(StatusBar1_), 1);
    outer->addWidget(StatusBar1_);
    ProgressBar1_ = new QProgressBar(this);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setTextVisible(false);
    progress_ = std::make_unique<StatusProgress>(ProgressBar1_);
    setMinimumWidth(TwipsToPixelsX(this, kMinWidthTwips));
    resize(TwipsToPixelsX(this, 9600), TwipsToPixelsY(this, 6600));
}

frmPerceptron::~frmPerceptron() = default;

void frmPerceptron::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A window can get show events more than once, as after being minimised, but the bar is to be
    // placed once per opening; closeEvent clears the flag.
    if (bLoaded_) return;
    ShowProgressInStatusBar(true, ProgressBar1_, StatusBar1_, 2);
    bLoaded_ = true;
}

void frmPerceptron::closeEvent(QCloseEvent* event) {
    bLoaded_ = false;
    QDialog::closeEvent(event);
}

bool frmPerceptron::ShowPerceptron(std::string& displayText, QWidget* parent) {
    frmPerceptron window(parent);
    window.exec();
    // Leaving by another way than the Exit command returns false with displayText untouched. The
    // text has to be taken here, while the window and its text box still exist.
    if (!window.exited()) return false;
    displayText = fromQString(window.display()->toPlainText());
    return true;
}

void frmPerceptron::Show(const std::string& text) {
    RichTextBox1_->setPlainText(toQString(text));
    RichTextBox1_->moveCursor(QTextCursor::Start);
}

void frmPerceptron::FileSaveDisplay_Click() {
    const std::string path = FileDialogPick("Save file in rich text format", "txt", 2, oIni().DefaultSaveDir(), "");
    if (path.empty()) return;
    const QTextCursor cursor = RichTextBox1_->textCursor();
    const bool selected = cursor.hasSelection();
    // A selection, when there is one, is saved in place of the whole text. Going through the
    // fragment gives normal line breaks, where the cursor's selectedText would give Unicode
    // paragraph separators.
    const std::string text =
        fromQString(selected ? cursor.selection().toPlainText() : RichTextBox1_->toPlainText());
    // Anything but Done ends here, so the message below is shown only after the writing step has
    // finished.
    if (GuardStep([&] { ReplaceTextFile(path, text); }) != StepResult::Done) return;
    host().message((selected ? "Selected text has been saved to " : "Buffer has been saved to ") + path +
                       " in text format.",
                   MsgButtons::OK, MsgIcon::Information);
}

void frmPerceptron::FileLoadPrevious_Click() {
    const std::string path = FileDialogPick("Open saved results", "PAMS", 1, "", "");
    if (path.empty()) return;
    std::string message;
    // Reads into a separate object first, so a file that yields nothing leaves the current
    // workspace alone. On success everything in it is replaced, training data and reports
    // included.
    std::optional<PerceptronWorkspace> loaded = ReadPamsFile(path, message);
    if (!loaded) return Tell(message);
    Workspace() = std::move(*loaded);
    Show("All previously save training sequences, target sequences, training results and \r\n"
         "feature identification results have been retrieved. You may click the 'View' menu\r\n"
         "to view individual items.");
}

void frmPerceptron::FileSaveResult_Click() {
    const std::string path = FileDialogPick("Save results", "PAMS", 2, "", "");
    if (path.empty()) return;
    std::string message;
    // Done says only that the step ran to its end; written holds the answer of WritePamsFile, and
    // message is shown when that is false.
    bool written = false;
    // Retry writes the file again; it does not ask where.
    if (GuardStep([&] { written = WritePamsFile(path, Workspace(), message); }) != StepResult::Done) return;
    if (!written) return Tell(message);
    Show("All previously saved training sequences, target sequences, training results and\r\n"
         "feature identification results have been saved. You may click the 'File|Load \r\n"
         "previously saved results' to retrieve the saved result for future use.");
}

void frmPerceptron::Exit_Click() {
    // Set before close(), so that ShowPerceptron can tell this way out from the close box.
    bExited_ = true;
    close();
}

void frmPerceptron::PerceptronOpenTraining_Click() {
    std::string sFileYes, sFileNo;
    std::uint8_t source = 1;
    bool bIsNuc = true, bRemove = false;
    std::int32_t lNumNeg = 0;
    if (!frmInputTrainingData::GetTrainDataParam(sFileYes, source, sFileNo, bIsNuc, lNumNeg, bRemove, this)) return;
    // Works on a copy, so a failed or stopped read leaves the training data as they were.
    PerceptronTrainSet set = Workspace().train;
    set.bIsNuc = bIsNuc;
    // Source 1 has a reader of its own. Sources 0 and 2 share one that is not given the source,
    // only the count and the file name, which the dialog leaves empty for random sequences.
    const bool read = source == 1 ? ReadTrainingReshuffle(sFileYes, set, bRemove, *progress_)
                                  : ReadTrainingFileOrRandom(sFileYes, sFileNo, lNumNeg, set, bRemove, *progress_);
    if (!read) return;
    // Only the training data are replaced here; the model and its report stay as they were.
    Workspace().train = std::move(set);
    Show(TrainingSeqText(Workspace().train, *progress_));
}

void frmPerceptron::PerceptronTrain_Click() {
    std::int32_t step = 0, maxIteration = 500;
    if (!frmTrainPerceptron::GetTrainingParam(step, maxIteration, this)) return;
    // On false the user has already been told why, and the display keeps its text.
    if (TrainWorkspace(Workspace(), step, maxIteration, *progress_)) Show(Workspace().sTrainReport);
}

void frmPerceptron::PerceptronOpenTarget_Click() {
    const std::string path = FileDialogPick("Open FASTA file", kFastaTypes, 1, "", "");
    if (path.empty()) return;
    if (ReadTargets(path, Workspace())) Show(TargetSeqText(Workspace().target));
}

void frmPerceptron::PerceptronApply_Click() {
    PerceptronWorkspace& ws = Workspace();
    if (!ReadyToScan(ws)) return;
    // Stays empty for amino acid data, which have no strands to choose from, so the dialog is
    // skipped.
    std::optional<FeatureIDOptions> choices;
    if (ws.train.bIsNuc) {
        choices.emplace();
        // After a Cancel the last report is shown again and no scan runs.
        if (!frmFeatureIDOption::GetFeatureIDParam(*choices, this)) return Show(ws.sFeatureIDReport);
    }
    if (ApplyPerceptron(ws, choices, ShortDateToday(), *progress_)) Show(ws.sFeatureIDReport);
}

}  // namespace korvi::motifs
