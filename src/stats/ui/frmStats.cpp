/*
 * Builds the statistics window in code and carries a run from the controls to the report. Choosing
 * a method fills the protocol list, and choosing a protocol shows its options and may put an
 * example layout in the text box. Run gathers the choices into a StatsRunOptions, runs the
 * procedure and writes the report over the text box. The data come from the file named in
 * txtDataFile_ or else from the text box; the flag keepDataFile_ links the two, since a text
 * change made while it is false clears the path.
 */
#include "stats/ui/frmStats.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTextEdit>
#include <QVBoxLayout>

#include <filesystem>
#include <limits>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/RichTextBox.h"
#include "foundation/ui/SimpTool.h"
#include "stats/StatsInputError.h"
#include "stats/ui/StatsControls.h"
#include "foundation/HostRequests.h"
#include "foundation/ui/ProgressBarSink.h"

namespace korvi::stats {

using namespace controls;

namespace {

// 10 * 1024 * 1024 bytes, the 10 MB that the notice in cmdBrowse_Click names; change the two
// together.
constexpr long kPreviewBytes = 10485760;

// The text with CR LF between its lines, as the reports keep it.
std::string BoxText(const QString& text) {
    // A cursor's selected text has U+2029 between paragraphs where the plain text of the box has a
    // line feed. Both become a line feed first, so "a", U+2029, "b" ends as "a", CR LF, "b" and
    // one function serves a selection and the whole box.
    return ReplaceAll(fromQString(QString(text).replace(QChar(0x2029), '\n')), "\n", "\r\n");
}

// The menu creates the action as its own child; the change of parent hands it to `owner`, while
// the menu goes on showing it.
QAction* MenuItem(QMenu* menu, const char* name, const QString& caption, QObject* owner) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    action->setParent(owner);
    return action;
}

// A menu caption with its key text after `blanks` blanks.
QString KeyCaption(const char* caption, int blanks, const char* keys) {
    // The keys are only part of the caption and set no shortcut; the text box answers these
    // editing keys itself. Shorter captions get more blanks, 56 after "Cut" and 52 after "Paste",
    // to bring the key texts roughly under each other.
    return QString(caption) + QString(blanks, ' ') + keys;
}

// The index counts variables and not a leading column of row names: the first layout takes 1-3
// both with and without the "Gene" column, and the second takes 3-5 in both forms.
// cmdHelpDVInd_Click joins the entries with line breaks, so an empty entry is a blank line.
const char* const kDVIndHelp[] = {"1. For data shown below, input 1-3",
                                  "",
                                  "Y1  Y2  Y3  X1 ... Xn",
                                  "Y1  Y2  Y3  X1 ... Xn",
                                  "..  ..  ..  .. ... ..",
                                  "Y1  Y2  Y3  X1 ... Xn",
                                  "",
                                  "or",
                                  "",
                                  "Gene Y1  Y2  Y3  X1 ... Xn",
                                  "Pab1 Y1  Y2  Y3  X1 ... Xn",
                                  ".... ..  ..  ..  .. ... ..",
                                  "Lsm1 Y1  Y2  Y3  X1 ... Xn",
                                  "",
                                  "2. For data shown below, input 3-5",
                                  "",
                                  "X1  X2  Y1  Y2  Y3",
                                  "X1  X2  Y1  Y2  Y3",
                                  "..  ..  ..  ..  ..",
                                  "X1  X2  Y1  Y2  Y3",
                                  "",
                                  "or",
                                  "",
                                  "Gene X1  X2  Y1  Y2  Y3",
                                  "Pab1 X1  X2  Y1  Y2  Y3",
                                  ".... ..  ..  ..  ..  ..",
                                  "Lsm1 X1  X2  Y1  Y2  Y3",
                                  "",
                                  "3. If Y1 is the only variable, input 3"};

// The options of the panel, whole where the screen has room and scrolled up
// and down where it has not; the panel is as wide as they are.
QScrollArea* ScrolledOptions(QWidget* options) {
    // It has no parent here; the layout it is added to gives it one. The scroll area in turn takes
    // ownership of `options`.
    auto* scroll = new QScrollArea;
    scroll->setObjectName("ScrolledOptions");
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(options);
    // With the horizontal bar switched off, a narrower panel would cut the options with no way to
    // reach the rest. The width of a vertical bar is added so that the bar takes no room from them
    // when it appears. `options` must be filled before this call, and no frame hidden yet, so that
    // the hint covers the widest frame.
    scroll->setMinimumWidth(options->minimumSizeHint().width() +
                            scroll->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    return scroll;
}

}  // namespace

// The order matters: the menu handlers take a copy of the pointer RichTextBox1_, and Form_Load
// fills the lists and hides the option frames, so both need the controls to exist.
frmStats::frmStats(QWidget* parent) : QMainWindow(parent) {
    setObjectName("frmStats");
    setWindowTitle("KORVI stats");
    BuildControls();
    BuildMenus();
    GuardCommand([&] { Form_Load(); });
}

// Members go before the child widgets, which the base class deletes, so progressSink_ is gone
// before the progress bar it was given.
frmStats::~frmStats() = default;

// Makes the widgets from top to bottom and connects the signals last. Widgets that other methods
// need are kept in members; the rest stay local and are owned by their Qt parents.
void frmStats::BuildControls() {
    auto* splitter = new QSplitter(this);
    auto* frProc = new QWidget(splitter);
    frProc->setObjectName("frProc");
    // Made without a parent because ScrolledOptions puts it into a scroll area, which then owns
    // it.
    auto* options = new QWidget;
    auto* left = new QVBoxLayout(options);
    left->setContentsMargins(0, 0, 0, 0);

    auto* frAnalysis = Frame("frAnalysis", "Analysis options", options);
    auto* analysis = new QVBoxLayout(frAnalysis);
    analysis->addWidget(Label("lblMajor", "Choose statistical methods", frAnalysis));
    cboMajor_ = new QComboBox(frAnalysis);
    cboMajor_->setObjectName("cboMajor");
    analysis->addWidget(cboMajor_);
    analysis->addWidget(Label("lblMinor", "Choose statistical protocol", frAnalysis));
    cboMinor_ = new QComboBox(frAnalysis);
    cboMinor_->setObjectName("cboMinor");
    analysis->addWidget(cboMinor_);
    left->addWidget(frAnalysis);

    auto* frData = Frame("frData", "Data specification", options);
    auto* data = new QGridLayout(frData);
    data->addWidget(Label("lblFile", "Data in file:", frData), 0, 0);
    txtDataFile_ = Field("txtDataFile", "", frData);
    txtDataFile_->setMinimumWidth(120);
    data->addWidget(txtDataFile_, 0, 1, 1, 2);
    cmdBrowse_ = Button("cmdBrowse", "Browse", frData);
    data->addWidget(cmdBrowse_, 0, 3);
    auto* frDelimiter = Frame("frDelimiter", "Delimited by", frData);
    auto* delimiters = new QHBoxLayout(frDelimiter);
    // Radio buttons with the same parent exclude each other, so this frame of their own keeps the
    // delimiter choice apart from the Loess buttons.
    optTab_ = new QRadioButton("Tab", frDelimiter);
    optTab_->setObjectName("optTab");
    optComma_ = new QRadioButton("Comma", frDelimiter);
    optComma_->setObjectName("optComma");
    optSpace_ = new QRadioButton("Space", frDelimiter);
    optSpace_->setObjectName("optSpace");
    optTab_->setChecked(true);
    delimiters->addWidget(optTab_);
    delimiters->addWidget(optComma_);
    delimiters->addWidget(optSpace_);
    data->addWidget(frDelimiter, 1, 0, 1, 4);
    chkVarInCol_ = Check("chkVarInCol", "Variables in columns", true, frData);
    chkColHeader_ = Check("chkColHeader", "With column lables", true, frData);
    chkRowHeader_ = Check("chkRowHeader", "With row lables", false, frData);
    chkFreq_ = Check("chkFreq", "Last column is frequency count", false, frData);
    data->addWidget(chkVarInCol_, 2, 0, 1, 2);
    data->addWidget(chkColHeader_, 3, 0, 1, 2);
    data->addWidget(chkRowHeader_, 4, 0, 1, 2);
    data->addWidget(chkFreq_, 5, 0, 1, 4);
    data->addWidget(Label("lblDVInd", "Indices of DV:", frData), 6, 0);
    txtDVInd_ = Field("txtDVInd", "1-3", frData);
    txtDVInd_->setMinimumWidth(60);
    data->addWidget(txtDVInd_, 6, 1);
    auto* cmdHelpDVInd = Button("cmdHelpDVInd", "?", frData);
    data->addWidget(cmdHelpDVInd, 6, 2);
    data->addWidget(Label("lblClassVar", "Categorical var. at column:", frData), 7, 0);
    txtCatVarInd_ = Field("txtCatVarInd", "1-3", frData);
    txtCatVarInd_->setMinimumWidth(60);
    data->addWidget(txtCatVarInd_, 7, 1);
    left->addWidget(frData);

    frStepwiseP_ = Frame("frStepwiseP", "", options);
    auto* stepwise = new QGridLayout(frStepwiseP_);
    stepwise->addWidget(Label("lblCriticalInP", "Inclusion P", frStepwiseP_), 0, 0);
    txtInP_ = Field("txtInP", "0.20", frStepwiseP_);
    stepwise->addWidget(txtInP_, 0, 1);
    stepwise->addWidget(Label("lblExclusionP", "Exclusion P", frStepwiseP_), 0, 2);
    txtOutP_ = Field("txtOutP", "0.25", frStepwiseP_);
    stepwise->addWidget(txtOutP_, 0, 3);
    left->addWidget(frStepwiseP_);

    frLoess_ = Frame("frLoess", "Loess options", options);
    auto* loess = new QGridLayout(frLoess_);
    // The two buttons share a parent and so exclude each other; ReadRunOptions therefore asks only
    // this one, and unchecked means quadratic.
    optLinear_ = new QRadioButton("Local linear regression", frLoess_);
    optLinear_->setObjectName("optLinear");
    optLinear_->setChecked(true);
    Option2_ = new QRadioButton("Local quadratic regression", frLoess_);
    Option2_->setObjectName("Option2");
    loess->addWidget(optLinear_, 0, 0, 1, 2);
    loess->addWidget(Option2_, 1, 0, 1, 2);
    loess->addWidget(Label("lblF", "Smoothing (F): ", frLoess_), 2, 0);
    txtF_ = Field("txtF", "0.25", frLoess_);
    loess->addWidget(txtF_, 2, 1);
    loess->addWidget(Label("lblNStep", "Num. step:", frLoess_), 3, 0);
    txtNumStep_ = Field("txtNumStep", "2", frLoess_);
    loess->addWidget(txtNumStep_, 3, 1);
    left->addWidget(frLoess_);

    frNLIN_ = Frame("frNLIN", "Nonlinear regression options", options);
    auto* nlin = new QGridLayout(frNLIN_);
    nlin->addWidget(Label("lblFunction", "Choose model function to fit", frNLIN_), 0, 0, 1, 3);
    cboFunction_ = new QComboBox(frNLIN_);
    cboFunction_->setObjectName("cboFunction");
    nlin->addWidget(cboFunction_, 1, 0, 1, 3);
    nlin->addWidget(Label("lblInitialVal", "Set initial parameter value", frNLIN_), 2, 0, 1, 3);
    cboInitialVal_ = new QComboBox(frNLIN_);
    cboInitialVal_->setObjectName("cboInitialVal");
    nlin->addWidget(cboInitialVal_, 3, 0);
    txtInitialVal_ = Field("txtInitialVal", "1", frNLIN_);
    nlin->addWidget(txtInitialVal_, 3, 1);
    auto* cmdSet = Button("cmdSet", "Set", frNLIN_);
    nlin->addWidget(cmdSet, 3, 2);
    left->addWidget(frNLIN_);

    frPCA_ = Frame("frPCA", "PCA options", options);
    auto* pca = new QGridLayout(frPCA_);
    chkCorr_ = Check("chkCorr", "Use correlation matrix", true, frPCA_);
    pca->addWidget(chkCorr_, 0, 0, 1, 2);
    pca->addWidget(Label("lblNumPC", "Number of PC:", frPCA_), 1, 0);
    txtNumPC_ = Field("txtNumPC", "3", frPCA_);
    pca->addWidget(txtNumPC_, 1, 1);
    left->addWidget(frPCA_);

    left->addStretch(1);
    // On a small screen the options scroll; Run stays in view below them.
    auto* panel = new QVBoxLayout(frProc);
    // The stretch of 1 gives spare height to the options, and the Run button keeps its own height
    // below.
    panel->addWidget(ScrolledOptions(options), 1);
    cmdRun_ = Button("cmdRun", "Run", frProc);
    panel->addWidget(cmdRun_);

    RichTextBox1_ = new QTextEdit(splitter);
    RichTextBox1_->setObjectName("RichTextBox1");
    // Data and reports are tables in plain text: unwrapped lines in a Courier font keep the
    // columns under each other, and with rich text refused a paste brings in no foreign
    // formatting.
    RichTextBox1_->setLineWrapMode(QTextEdit::NoWrap);
    RichTextBox1_->setAcceptRichText(false);
    RichTextBox1_->setFont(CourierFont());
    splitter->addWidget(frProc);
    splitter->addWidget(RichTextBox1_);
    // Index 1 is the text box, so it takes the extra width when the window grows.
    splitter->setStretchFactor(1, 1);
    setCentralWidget(splitter);
    resize(1000, 700);
    // The panel narrow, the report wide.
    splitter->setSizes({380, 620});

    auto* sbStatusBar = new QStatusBar(this);
    sbStatusBar->setObjectName("sbStatusBar");
    setStatusBar(sbStatusBar);
    ProgressBar1_ = new QProgressBar(sbStatusBar);
    ProgressBar1_->setObjectName("ProgressBar1");
    ProgressBar1_->setValue(0);
    sbStatusBar->addPermanentWidget(ProgressBar1_);
    // The procedures see only this sink and not the widget; ReadRunOptions passes it on as a plain
    // pointer.
    progressSink_ = std::make_unique<ProgressBarSink>(ProgressBar1_);

    // `activated` fires only when the user picks an entry. Code that changes a combo box must
    // therefore call the matching _Click method itself, as Form_Load, cboMajor_Click,
    // cboMinor_Click and cboFunction_Click do.
    connect(cboMajor_, &QComboBox::activated, this, [this] { GuardCommand([&] { cboMajor_Click(); }); });
    connect(cboMinor_, &QComboBox::activated, this, [this] { GuardCommand([&] { cboMinor_Click(); }); });
    connect(cboFunction_, &QComboBox::activated, this, [this] { GuardCommand([&] { cboFunction_Click(); }); });
    connect(cboInitialVal_, &QComboBox::activated, this, [this] { GuardCommand([&] { cboInitialVal_Click(); }); });
    connect(cmdSet, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdSet_Click(); }); });
    connect(cmdBrowse_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdBrowse_Click(); }); });
    connect(cmdRun_, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdRun_Click(); }); });
    connect(cmdHelpDVInd, &QPushButton::clicked, this, [this] { GuardCommand([&] { cmdHelpDVInd_Click(); }); });
    // Once the text is edited it is the data, and the path has to go, or the next run would read
    // the file and pass over the edit. SetBoxText and ApplyToSelectionOrAll raise keepDataFile_
    // for changes that must leave the path alone.
    connect(RichTextBox1_, &QTextEdit::textChanged, this, [this] {
        if (!keepDataFile_) txtDataFile_->clear();
    });
}

// Needs BuildControls to have run, since the editing items act on the text box through a pointer
// copied here.
void frmStats::BuildMenus() {
    QMenu* file = menuBar()->addMenu("&File");
    file->setObjectName("FileMnu");
    // The items without an action stand disabled, so that they do not seem
    // to do something.
    const auto inert = [&](QMenu* menu, const char* name, const QString& caption) {
        MenuItem(menu, name, caption, this)->setEnabled(false);
    };
    inert(file, "FileOpen", "&Open a data file");
    file->addSeparator();
    connect(MenuItem(file, "FileSave", "Save", this), &QAction::triggered, this,
            [this] { GuardCommand([&] { FileSave_Click(); }); });
    file->addSeparator();
    inert(file, "FilePrintPreview", "Print Preview");
    inert(file, "FilePrint", "Print");
    file->addSeparator();
    inert(file, "FileTest", "Test");
    file->addSeparator();
    inert(file, "mnuFileList_0", "FileList");
    file->addSeparator();
    // Closing also destroys a window made by ShowStatsWindow, with the text in it.
    connect(MenuItem(file, "FileExit", "&Exit", this), &QAction::triggered, this, [this] { close(); });

    QMenu* edit = menuBar()->addMenu("&Edit");
    edit->setObjectName("Edit");
    inert(edit, "SeqEdit", "Editting Sequences");
    edit->addSeparator();
    QTextEdit* box = RichTextBox1_;
    // The handler is captured by copy because this lambda and its arguments are gone by the time
    // the item is clicked. With `this` as the context object, the connection ends with the window.
    const auto item = [&](const char* name, const QString& caption, auto handler) {
        connect(MenuItem(edit, name, caption, this), &QAction::triggered, this,
                [handler] { GuardCommand([&] { handler(); }); });
    };
    item("EditUndo", KeyCaption("Undo", 53, "Ctrl-Z"), [box] { box->undo(); });
    item("EditCut", KeyCaption("Cut", 56, "Ctrl-X"), [box] { box->cut(); });
    // Copying without a selection does nothing in QTextEdit, so after the clearing an empty
    // selection leaves an empty clipboard and not the earlier content.
    item("EditCopy", KeyCaption("Copy", 53, "Ctrl-C"), [box] {
        QApplication::clipboard()->clear();
        box->copy();
    });
    item("EditCopy2Excel", "Copy to Excel", [this] { EditCopy2Excel_Click(); });
    inert(edit, "EditCopy2ExcelRightN", "Copy N rightmost cols to EXCEL");
    item("EditPaste", KeyCaption("Paste", 52, "Ctrl-V"), [box] { box->paste(); });
    // Inserting the text through the cursor replaces a selection, as a paste would, but takes only
    // the plain text of the clipboard.
    item("EditPasteTxt", "Paste text only",
         [box] { box->textCursor().insertText(QApplication::clipboard()->text()); });
    edit->addSeparator();
    item("EditSelectAll", KeyCaption("&Select All", 44, "Ctrl-A"), [box] { box->selectAll(); });
    edit->addSeparator();
    item("EditFind", "&Find", [box] { FindInText(*box); });
    // item() returns nothing, so the new action is fetched as the last of the menu. This line must
    // directly follow its item; an item added in between would get the key.
    edit->actions().last()->setShortcut(QKeySequence("Ctrl+F"));
    item("EditFindNext", "Find Next", [this] { EditFindNext_Click(); });
    edit->actions().last()->setShortcut(QKeySequence("F3"));
    item("EditFindAll", "Find All", [this] { EditFindAll_Click(); });
    edit->addSeparator();
    item("EditChangeFont", "Change font", [this] { EditChangeFont_Click(); });
    item("EditChangeColor", "Change color", [this] { EditChangeColor_Click(); });
}

// Sets the starting state by the same path as a user's choice: method, then protocol, then the
// options that belong to it.
void frmStats::Form_Load() {
    cboMajor_->clear();
    for (const StatsCategory& c : StatsCategories()) cboMajor_->addItem(toQString(c.name));
    // In a list that is not editable this selects the entry with that text; without such an entry
    // the first one stays chosen.
    cboMajor_->setCurrentText("Regression");
    cboMajor_Click();
    ProgressBar1_->setValue(0);
}

// The stepwise frame is not among them: it stays in view under every protocol.
void frmStats::HideOptionFrames() {
    frNLIN_->hide();
    frLoess_->hide();
    frPCA_->hide();
}

// setPlainText emits textChanged before it returns, so the flag has to be set ahead of it and is
// dropped right after, which lets the user's next edit clear the path again.
void frmStats::SetBoxText(const std::string& text, bool keepDataFile) {
    keepDataFile_ = keepDataFile;
    RichTextBox1_->setPlainText(toQString(text));
    keepDataFile_ = false;
}

// Refills the protocols from the category with the chosen name and goes on to the first one. The
// direct call at the end is needed because a change by code does not fire `activated`.
void frmStats::cboMajor_Click() {
    const std::string category = fromQString(cboMajor_->currentText());
    cboMinor_->clear();
    for (const StatsCategory& c : StatsCategories())
        if (c.name == category)
            for (const std::string& p : c.protocols) cboMinor_->addItem(toQString(p));
    cboMinor_->setCurrentIndex(0);
    cboMinor_Click();
}

// Hides the option frames first and then shows at most one, so options of the protocol before do
// not linger.
void frmStats::cboMinor_Click() {
    HideOptionFrames();
    const std::string category = fromQString(cboMajor_->currentText());
    const std::string protocol = fromQString(cboMinor_->currentText());
    const std::string layout = ExampleLayoutFor(category, cboMinor_->currentIndex());
    // An example layout replaces whatever the box holds and, with keepDataFile left false, drops
    // the path of the data file too. A protocol without a layout leaves both alone.
    if (!layout.empty()) SetBoxText(layout);
    if (protocol == "Nonlinear regression") {
        frNLIN_->show();
        cboFunction_->clear();
        for (const std::string& model : NonlinearModels()) cboFunction_->addItem(toQString(model));
        // The start model; clearing the list also threw away an earlier choice, so coming back to
        // this protocol begins with this model again.
        cboFunction_->setCurrentText("Sigmoidal 5");
        cboFunction_Click();
    } else if (protocol == "Lowess regression") {
        frLoess_->show();
    } else if (protocol == "Principal component analysis") {
        frPCA_->show();
    }
}

// Sizes the parameter vector for the chosen model and lists the parameter names in the same order,
// so position i in the list is NLINParam_[i].
void frmStats::cboFunction_Click() {
    const int count = NonlinearParameterCount(cboFunction_->currentIndex());
    // All values go back to 0, both those set by hand and those of an earlier fit.
    NLINParam_.assign(count, 0.0);
    cboInitialVal_->clear();
    // Relies on the table of names holding at least `count` entries.
    for (int i = 0; i < count; ++i) cboInitialVal_->addItem(toQString(NonlinearParameterNames()[i]));
    cboInitialVal_->setCurrentIndex(0);
    cboInitialVal_Click();
}

void frmStats::cboInitialVal_Click() {
    const int i = cboInitialVal_->currentIndex();
    // The index is -1 while the list is empty; then the field keeps its text.
    if (i >= 0 && static_cast<std::size_t>(i) < NLINParam_.size())
        txtInitialVal_->setText(toQString(PlainNumberText(NLINParam_[i])));
}

// Only this button carries the typed value into NLINParam_. A number typed but not set is not used
// by a run, and choosing another parameter overwrites it in the field.
void frmStats::cmdSet_Click() {
    const int i = cboInitialVal_->currentIndex();
    if (i < 0 || static_cast<std::size_t>(i) >= NLINParam_.size()) return;
    NLINParam_[i] = RequireTypedNumber(fromQString(txtInitialVal_->text()), "Initial value");
}

// Chooses the data file. A run reads the file itself through the path, so a large file is shown in
// part but analysed whole; a file up to the limit leaves the text box as it is.
void frmStats::cmdBrowse_Click() {
    const std::string path = FileDialogPick("Open data file", "txt,dat", 1, oIni().DefaultOpenDir(), "");
    if (path.empty()) return;
    RequireRegularFile(path);
    const long long length = static_cast<long long>(std::filesystem::file_size(path));
    // The preview must come before the path is written below: its change of the text clears
    // txtDataFile_, and in the other order the path just chosen would be lost.
    if (length > kPreviewBytes)
        SetBoxText("The file is large (" + std::to_string(length) + " bytes). Only the first 10 MB is displayed." +
                   "\r\n\r\n" + GetFileTextPart(path, 1, kPreviewBytes));
    txtDataFile_->setText(toQString(path));
}

// Only the boxes of the chosen procedure are read: text left in another
// procedure's box stops nothing.
bool frmStats::ReadRunOptions(StatsProcedure procedure, StatsRunOptions& o) {
    o.variablesInColumns = chkVarInCol_->isChecked();
    o.colLabels = chkColHeader_->isChecked();
    o.rowLabels = chkRowHeader_->isChecked();
    o.freqColumn = chkFreq_->isChecked();
    o.correlation = chkCorr_->isChecked();
    o.DVInd = ParseIndexList(fromQString(txtDVInd_->text()));
    // Whole numbers are bounded only by what the 32-bit fields hold.
    constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
    const auto typed = [](const QLineEdit* box) { return fromQString(box->text()); };
    if (procedure == StatsProcedure::Lowess) {
        o.F = RequireTypedNumberIn(typed(txtF_), "Smoothing (F)", 0, 1);
        o.NumStep = RequireTypedWhole(typed(txtNumStep_), "Num. step", 0, kMost);
    }
    if (procedure == StatsProcedure::StepwiseRegression) {
        o.InP = RequireTypedNumberIn(typed(txtInP_), "Inclusion P", 0, 1);
        o.OutP = RequireTypedNumberIn(typed(txtOutP_), "Exclusion P", 0, 1);
    }
    if (procedure == StatsProcedure::PCA) o.NumPC = RequireTypedWhole(typed(txtNumPC_), "Number of PC", 1, kMost);
    o.localLinear = optLinear_->isChecked();
    o.modelPosition = cboFunction_->currentIndex();
    // A pointer to the window's own vector and no copy, so a procedure reads the set start values
    // and can leave fitted values in their place. The options must not outlive the window; in
    // cmdRun_Click they are a local variable.
    o.NLINParam = &NLINParam_;
    o.progress = progressSink_.get();
    const std::string path = fromQString(txtDataFile_->text());
    // The file goes first. An empty path, or one where no file exists, means that the text box
    // holds the data.
    o.data = FileExists(path) ? GetFileTextOrRaise(path) : BoxText(RichTextBox1_->toPlainText());
    // Taken from the data themselves: text from the box has CR LF by BoxText, while a file may use
    // another line break.
    o.lineBreak = DetectLineBreak(o.data);
    // Space is what remains when neither of the other two is checked.
    o.delimiter = optTab_->isChecked() ? '\t' : optComma_->isChecked() ? ',' : ' ';
    // A message means that the data do not fit the chosen delimiter. The focus then goes to the
    // checked button, where the choice can be changed, and false stops the run.
    if (const auto message = DelimiterCheckMessage(o.data, o.delimiter)) {
        Inform(*message);
        (optTab_->isChecked() ? optTab_ : optComma_->isChecked() ? optComma_ : optSpace_)->setFocus();
        return false;
    }
    return true;
}

// Runs in three stages: read the options, run the procedure, show the report. A stop in the first
// two leaves the text box untouched.
void frmStats::cmdRun_Click() {
    const std::string protocol = fromQString(cboMinor_->currentText());
    const StatsProcedure procedure = ProcedureFor(fromQString(cboMajor_->currentText()), protocol);
    StatsRunOptions options;
    if (!ReadRunOptions(procedure, options)) return;
    if (procedure == StatsProcedure::None) {
        Inform("\"" + protocol + "\" is not implemented.");
        return;
    }
    // A million rows take seconds: the cursor says the window works.
    struct Busy {
        // The destructor ends the busy state on every way out of the block. When an exception
        // leaves it, that happens before the catch body, so the message there appears with the
        // normal cursor.
        Busy() { host().setBusy(true); }
        ~Busy() { host().setBusy(false); }
    };
    std::string report;
    try {
        const Busy busy;
        report = RunStatsProcedure(procedure, options);
    } catch (const StatsInputError& e) {
        // The data stay in the box as the user gave them.
        Inform(e.description());
        return;
    }
    // The path is kept, so another run with changed options reads the data file again and not the
    // report now in the box. An empty report changes nothing.
    if (!report.empty()) SetBoxText(report, true);
}

void frmStats::cmdHelpDVInd_Click() {
    std::string text;
    for (const char* line : kDVIndHelp) text += std::string(line) + "\r\n";
    host().message(text, MsgButtons::OK, MsgIcon::None, "Help");
}

// Saves the selection if there is one and otherwise the whole box. The text of the selection is
// taken before the dialog opens, and a cancelled dialog, which gives an empty path, writes
// nothing.
void frmStats::FileSave_Click() {
    const std::string selection = BoxText(RichTextBox1_->textCursor().selectedText());
    const SaveChoice choice = SaveChoiceFor(selection);
    const std::string path = FileDialogPick(choice.title, choice.extension, 2, oIni().DefaultSaveDir(), "");
    if (path.empty()) return;
    // Retry writes the file again; it does not ask where.
    if (!selection.empty()) {
        // The step holds only the writing, so a retry repeats it with the same path and text. Any
        // result but Done ends here, without the message that the file was saved.
        if (GuardStep([&] { ReplaceTextFile(path, selection); }) != StepResult::Done) return;
        Inform("Selected text has been saved to " + path + " in text format.");
        return;
    }
    if (GuardStep([&] { ReplaceFileContent(path, BoxText(RichTextBox1_->toPlainText())); }) != StepResult::Done)
        return;
    Inform("Buffer has been saved to " + path + " in text format.");
}

// Copies the selection with tabs in place of its blanks, because Excel puts pasted text into
// separate cells at the tabs.
void frmStats::EditCopy2Excel_Click() {
    QApplication::clipboard()->clear();
    std::string selected;
    // The cast gives null when the focus is on another kind of widget or on none; the selection of
    // the text box is used then.
    if (auto* line = qobject_cast<QLineEdit*>(QApplication::focusWidget()))
        selected = fromQString(line->selectedText());
    else
        selected = BoxText(RichTextBox1_->textCursor().selectedText());
    QApplication::clipboard()->setText(toQString(SpacesToTab(selected)));
}

// The text box carries the state of the search in its "Tag" property. Unset or empty means there
// is nothing to continue, so a new search is started.
void frmStats::EditFindNext_Click() {
    if (RichTextBox1_->property("Tag").toString().isEmpty())
        FindInText(*RichTextBox1_);
    else
        FindNextInText(*RichTextBox1_);
}

// Keeps two cases apart: no value means the question was cancelled and ends quietly, while an
// empty string is answered with a message.
void frmStats::EditFindAll_Click() {
    const std::optional<std::string> text = host().inputBox({"Enter the search string: ", "Find All", ""});
    if (!text) return;
    if (text->empty()) {
        host().message("You specified an empty search string.");
        return;
    }
    long start = 1;
    const long n = HighlightAll(*RichTextBox1_, *text, start);
    Inform(std::to_string(n) + " occurrences of " + *text + " found.");
}

void frmStats::EditChangeFont_Click() {
    bool chosen = false;
    const QFont font = QFontDialog::getFont(&chosen, RichTextBox1_->currentFont(), this, "Font");
    if (!chosen) return;
    // Only the font is set in this format. As it is merged and not assigned, colours already in
    // the text survive, and EditChangeColor_Click leaves the fonts alone in the same way.
    QTextCharFormat format;
    format.setFont(font);
    ApplyToSelectionOrAll(format);
}

void frmStats::EditChangeColor_Click() {
    const QColor color = QColorDialog::getColor(Qt::black, this, "Color");
    // A cancelled colour dialog returns an invalid colour.
    if (!color.isValid()) return;
    QTextCharFormat format;
    format.setForeground(color);
    ApplyToSelectionOrAll(format);
}

void frmStats::ApplyToSelectionOrAll(const QTextCharFormat& format) {
    // A change of look is no change of the data: the data file stays.
    keepDataFile_ = true;
    // A format change also makes the box emit textChanged, hence the flag around the whole method.
    // With nothing selected, selecting all lets the same merge serve both cases.
    if (!RichTextBox1_->textCursor().hasSelection()) RichTextBox1_->selectAll();
    RichTextBox1_->textCursor().mergeCharFormat(format);
    // textCursor() returns a copy, so the cleared selection takes effect only when the cursor is
    // set back. Without this step the whole text could stay selected and the next key typed would
    // replace it.
    QTextCursor cursor = RichTextBox1_->textCursor();
    cursor.clearSelection();
    RichTextBox1_->setTextCursor(cursor);
    keepDataFile_ = false;
}

void ShowStatsWindow(QWidget* parent) {
    // The pointer turns null by itself when the window is deleted. With deletion on close set
    // below, a call after closing builds a new window in its starting state, while a call during
    // its life brings the existing one forward and ignores `parent`.
    static QPointer<frmStats> window;
    if (!window) {
        window = new frmStats(parent);
        window->setAttribute(Qt::WA_DeleteOnClose);
    }
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace korvi::stats
