/*
 * Runs five file operations from one dialog, with the combo box index deciding what the shared
 * boxes and the Run button mean. Choosing conversion, association or the viewer starts that tool
 * straight from cboWhatToDo_Click, while grep-and-copy and chop wait for Run and take their input
 * from the boxes. cmdRun_Click hands the two paths to RunGrepAndCopy or RunChop, which check them
 * first and leave the window open when a check fails. Progress appears in one strip at the bottom,
 * as counters or as a bar, switched by ShowCounters.
 */
#include "app/tools/frmFileUtil.h"

#include <QApplication>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>

#include <cmath>
#include <filesystem>

#include "app/tools/ToolWidgets.h"
#include "app/tools/frmFileAssociation.h"
#include "app/tools/frmViewer.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileGrep.h"
#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/WinAPI.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"
#include "tree/model/TreeText.h"
#include "foundation/HostRequests.h"
#include "seqio/buffer/ui/frmBatchConvSeqFmt.h"

namespace korvi::app {

namespace {

// Bytes in a megabyte, 1024 * 1024. Being a double, it keeps the fraction when a whole byte count
// is divided by it: 1572864 bytes give 1.5.
constexpr double kMegabyte = 1048576;

void Focus(QLineEdit* box) {
    box->setFocus();
    box->selectAll();
}

// A box's text with CR LF line breaks, as the jobs read it.
std::string BoxText(const QPlainTextEdit* box) {
    // Qt returns the lines of the box separated by a bare LF. ShowText makes the opposite change
    // on the way in.
    return ReplaceAll(fromQString(box->toPlainText()), "\n", "\r\n");
}

void ShowText(QPlainTextEdit* box, const std::string& text) {
    box->setPlainText(toQString(ReplaceAll(text, "\r\n", "\n")));
}

// Labels size themselves to their text; the control after one keeps a gap
// of 50 twips to it.
void FollowLabel(QLabel* label, QWidget* control) {
    // The width is read right after this call, so the label's text must be set before; a later
    // change of text needs another FollowLabel.
    label->adjustSize();
    control->move(label->x() + label->width() + TwipsToPixelsX(label, 50), control->y());
}

}  // namespace

std::string GrepHelpText() {
    return "This function will copy files in a directory (Source Dir) containing a specific string to another "
           "directory (Destination Dir). \r\n\r\n"
           "For example, if you have 1000 mitochondrial genomic sequence files downloaded from GenBank and you wish "
           "to copy files of a subset of species (e.g., human, mouse, chicken, etc.) into another directory, then "
           "just choose the source and destination directories and then paste the following in the search string "
           "inputbox:\r\n\r\n"
           "ORGANISM  Homo sapiens\r\nORGANISM  Mus musculus\r\nORGANISM  Gallus gallus\r\n...\r\n\r\n"
           "You may add special symbols to increase specificity, e.g., '^t' is TAB and '^p' is NewLine (all without "
           "quotes).";
}

std::string ChopHelpText() {
    return "You need to specify a landmark string for spliting the file, such as 'LOCUS' for GenBank files, '>' for "
           "FASTA files, or whatever other landmark string. You may add special symbols to increase specificity, "
           "e.g., '^t' is TAB and '^p' is NewLine (all without quotes).";
}

frmFileUtil::frmFileUtil(QWidget* parent) : QDialog(parent) {
    setObjectName("frmFileUtil");
    setWindowTitle("File utilities");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsX(this, 12525), TwipsToPixelsY(this, 6135));

    lblWhatToDo = Place<QLabel>(this, "lblWhatToDo", 120, 240, 3495, 255, "Choose file operation");
    cboWhatToDo = Place<QComboBox>(this, "cboWhatToDo", 120, 600, 3855, 315);
    frGrepAndCopy = Place<QGroupBox>(this, "frGrepAndCopy", 120, 960, 3975, 4575);
    lblSource = Place<QLabel>(frGrepAndCopy, "lblSource", 120, 240, 1200, 255, "Source dir");
    cmdBrowseSource = Place<QPushButton>(frGrepAndCopy, "cmdBrowseSource", 1440, 240, 735, 255, "Browse");
    txtSource = Place<QLineEdit>(frGrepAndCopy, "txtSource", 120, 600, 3615, 285);
    lblFileType = Place<QLabel>(frGrepAndCopy, "lblFileType", 120, 1080, 720, 255, "File type:");
    txtFileType = Place<QLineEdit>(frGrepAndCopy, "txtFileType", 840, 1000, 1215, 285, "gbk");
    // Copy is the safe default: a move takes files out of the source.
    optCopy = Place<QRadioButton>(frGrepAndCopy, "optCopy", 2280, 1080, 1335, 255, "Copy");
    optMove = Place<QRadioButton>(frGrepAndCopy, "optMove", 2280, 1440, 1215, 255, "Move");
    // The two buttons share a parent and exclude each other, so the run needs to look at optCopy
    // alone.
    optCopy->setChecked(true);
    lblDestinationDir =
        Place<QLabel>(frGrepAndCopy, "lblDestinationDir", 120, 1800, 1500, 255, "Destination directory");
    cmdDestinationDir = Place<QPushButton>(frGrepAndCopy, "cmdDestinationDir", 1680, 1800, 735, 255, "Browse");
    FollowLabel(lblDestinationDir, cmdDestinationDir);
    FollowLabel(lblFileType, txtFileType);
    txtDestinationDir = Place<QLineEdit>(frGrepAndCopy, "txtDestinationDir", 120, 2160, 3615, 285);
    lblString = Place<QLabel>(frGrepAndCopy, "lblString", 120, 2580, 2655, 255, "Paste search strings");
    txtSpec = Place<QPlainTextEdit>(frGrepAndCopy, "txtSpec", 120, 2880, 3735, 1335);
    txtSpec->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtInfo = Place<QPlainTextEdit>(this, "txtInfo", 4200, 360, 8175, 4455);
    txtInfo->setReadOnly(true);
    cmdRun = Place<QPushButton>(this, "cmdRun", 11160, 5520, 1215, 495, "Run");
    // The bar and the four counter labels below occupy the same strip of the window, which is why
    // ShowCounters shows one and hides the other.
    ProgressBar1 = Place<QProgressBar>(this, "ProgressBar1", 120, 5640, 10935, 375);
    lblFileNum = Place<QLabel>(this, "lblFileNum", 120, 5640, 1200, 255, "Process file: ");
    lblFileNumI = Place<QLabel>(this, "lblFileNumI", 1320, 5640, 800, 255, "1");
    lblNumCopied = Place<QLabel>(this, "lblNumCopied", 2160, 5640, 1800, 255, "Number of files copies: ");
    lblNumCopiedI = Place<QLabel>(this, "lblNumCopiedI", 3960, 5640, 800, 255, "0");
    FollowLabel(lblFileNum, lblFileNumI);
    FollowLabel(lblNumCopied, lblNumCopiedI);
    ShowCounters(true);

    // activated fires on a choice by the user, even of the item already selected, so a tool can be
    // reopened by picking it again. It does not fire for setCurrentIndex, hence the direct call in
    // Form_Load.
    connect(cboWhatToDo, &QComboBox::activated, this, [this] { GuardCommand([this] { cboWhatToDo_Click(); }); });
    connect(cmdBrowseSource, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdBrowseSource_Click(); }); });
    connect(cmdDestinationDir, &QPushButton::clicked, this,
            [this] { GuardCommand([this] { cmdDestinationDir_Click(); }); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
    GuardCommand([this] { Form_Load(); });
}

void frmFileUtil::Form_Load() {
    // Both help texts must be filled before cboWhatToDo_Click runs below, since it displays them.
    helpText0_ = GrepHelpText();
    helpText1_ = ChopHelpText();
    cboWhatToDo->clear();
    // The position of each item is its meaning: the switches compare currentIndex() with
    // GrepAndCopy, Chop and the rest, so a new or moved item needs the same change there.
    cboWhatToDo->addItems({"grep and copy files", "chop file into smaller pieces", "Mult-file format conversion",
                           "associate sequence file with KORVI", "file viewer"});
    cboWhatToDo->setCurrentIndex(GrepAndCopy);
    cboWhatToDo_Click();
    ShowText(txtInfo, helpText0_);
}

void frmFileUtil::cboWhatToDo_Click() {
    switch (cboWhatToDo->currentIndex()) {
        case GrepAndCopy:
            lblSource->setText("Source directory");
            ShowText(txtInfo, helpText0_);
            break;
        case Chop:
            lblSource->setText("Source file");
            lblString->setText("Enter a landmark string");
            ShowText(txtInfo, helpText1_);
            break;
        // This case and the next two do their work here, without waiting for Run.
        case BatchConvert: seqio::frmBatchConvSeqFmt::BatchConvertChosenFiles(ProgressBar1, this); break;
        case Associate: {
            frmFileAssociation association(this);
            association.exec();
            break;
        }
        case Viewer: {
            frmViewer viewer(this);
            viewer.exec();
            break;
        }
        default: break;
    }
    // The first two cases change the label's text and so its width; the Browse button has to move
    // with it.
    FollowLabel(lblSource, cmdBrowseSource);
}

void frmFileUtil::cmdBrowseSource_Click() {
    switch (cboWhatToDo->currentIndex()) {
        case GrepAndCopy: txtSource->setText(toQString(BrowseForFolder("Select source directory", ""))); break;
        case Chop: {
            // The source is a single file for chopping, where grep-and-copy takes a folder.
            // Choosing nothing empties the box.
            FileDialogRequest request{"Open", "All files (*)", 1, "", "", true};
            txtSource->setText(toQString(host().openFile(request).value_or("")));
            break;
        }
        default: break;
    }
}

void frmFileUtil::cmdDestinationDir_Click() {
    txtDestinationDir->setText(toQString(BrowseForFolder("Select destination directory", "")));
}

bool frmFileUtil::RequireFolder(const std::string& folder, QLineEdit* box) {
    // On failure the user gets the message and the box at fault with its text selected, ready to
    // be overtyped; the caller just has to return.
    if (FolderExists(folder)) return true;
    host().message("Directory: " + folder + " does not exist.");
    Focus(box);
    return false;
}

void frmFileUtil::ShowCounters(bool counters) {
    ProgressBar1->setVisible(!counters);
    for (QLabel* label : {lblFileNum, lblFileNumI, lblNumCopied, lblNumCopiedI}) label->setVisible(counters);
}

void frmFileUtil::cmdRun_Click() {
    const std::string source = fromQString(txtSource->text());
    const std::string destination = fromQString(txtDestinationDir->text());
    switch (cboWhatToDo->currentIndex()) {
        case GrepAndCopy: RunGrepAndCopy(source, destination); break;
        case Chop: RunChop(source, destination); break;
        // The other operations already ran when they were chosen, so Run merely closes the window.
        default: close(); break;
    }
}

void frmFileUtil::RunGrepAndCopy(const std::string& source, const std::string& destination) {
    // The source is tested first, and a failure there skips the second test, so one message
    // appears at a time.
    if (!RequireFolder(source, txtSource) || !RequireFolder(destination, txtDestinationDir)) return;
    // A refused destination keeps the window open for another choice.
    if (const std::string problem = DestinationProblem(source, destination); !problem.empty()) {
        host().message(problem, MsgButtons::OK, MsgIcon::Exclamation);
        Focus(txtDestinationDir);
        return;
    }
    ShowCounters(true);
    // The callback runs during the job with the current file number and the count handled so far.
    const GrepCopyResult result = GrepAndCopyFiles(
        source, fromQString(txtFileType->text()), destination, BoxText(txtSpec), optCopy->isChecked(),
        [this](long fileNumber, long handled) {
            lblFileNumI->setText(QString::number(fileNumber));
            lblNumCopiedI->setText(QString::number(handled));
            // repaint draws immediately; an ordinary update would wait until control is back in
            // the event loop.
            lblFileNumI->repaint();
            lblNumCopiedI->repaint();
        });
    // Some files may have failed while others went through, so the icon follows the failed list
    // and the window closes in both cases.
    host().message(result.message, MsgButtons::OK,
                   result.failed.empty() ? MsgIcon::Information : MsgIcon::Exclamation);
    close();
}

void frmFileUtil::RunChop(const std::string& source, const std::string& destination) {
    std::error_code unknown;
    // Looks at the path itself without following a link, so a link whose target is gone passes
    // here and is left to RequireRegularFile. With the error code argument, a path that cannot be
    // examined is reported as missing instead of throwing.
    if (!std::filesystem::exists(std::filesystem::symlink_status(source, unknown))) {
        host().message("File: " + source + " does not exist.");
        Focus(txtSource);
        return;
    }
    // A FIFO, a device or a folder is refused before the piece size is asked.
    RequireRegularFile(source);
    if (!RequireFolder(destination, txtDestinationDir)) return;
    // Used twice: for the size shown in the question and as the length given to ChopTextFile.
    const long long length = QFileInfo(toQString(source)).size();
    const std::optional<std::string> answer = host().inputBox(
        {"The file length is " + tree::FormatFixed(length / kMegabyte, 4) + " MB. Input the size of the chopped file in MB",
         "Chopped file size", "1"});
    if (!answer) return;
    bool isNumber = false;
    const double megabytes = toQString(TrimBlanks(*answer)).toDouble(&isNumber);
    if (isNumber && megabytes == 0) return;
    // Whole bytes, rounded down: 1.5 MB gives 1572864, and 0.0000005 MB gives 0, which is refused.
    const double pieceSize = std::floor(megabytes * kMegabyte);
    // Written as !(pieceSize >= 1) so that a NaN, which fails every comparison, is refused as
    // well. The upper limit is the largest 32-bit signed value, so the cast to long below fits
    // even where long has 32 bits; 2048 MB is one byte too many.
    if (!isNumber || !(pieceSize >= 1) || pieceSize > 2147483647.0) {
        host().message("The size of a piece must be a positive number of megabytes (at least one byte).",
                       MsgButtons::OK, MsgIcon::Exclamation);
        return;
    }
    // Swaps the counters for the bar, which BarSink then drives while the file is cut.
    ShowCounters(false);
    BarSink bar(ProgressBar1);
    ChopTextFile(source, static_cast<long>(pieceSize), destination, length, fromQString(txtSpec->toPlainText()), bar);
    close();
}

}  // namespace korvi::app
