/*
 * Asks for two table files and the key column of each, and hands the four values back to the
 * caller without doing the join itself. getParam blocks in exec() while the user fills in the
 * boxes. cmdRun_Click copies the boxes into private fields, sets accepted_ and closes the window,
 * which lets getParam go on. The outputs are written from those fields, and accepted_ is what
 * tells a run from a plain close.
 */
#include "app/tools/frmAlignArray.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <limits>

#include "app/tools/ToolWidgets.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/StrUtil.h"
#include "foundation/TableJoin.h"
#include "foundation/ui/FixedPitchFont.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/WinAPI.h"

namespace korvi::app {

namespace {

const char* const kHelp =
    "File1 may contain columns:\n"
    "  GeneName SeqLen CAI ...\n"
    "\n"
    "File2 may contain columns\n"
    "  GeneName MFE ...\n"
    "\n"
    "Both sorted with GeneName but each file misses some genes in the other\n"
    "\n"
    "The purpose is to extract lines sharing the same GeneName so as to have\n"
    "\n"
    "GeneName SeqLen CAI ... MFE ... \n"
    "\n"
    "The two files are save from EXCEL into tab-delimited text format (NOT unicode), contain no column heading, and "
    "should not contain missing values\n"
    "\n"
    "In the example above, 'ID1 at column: ' and 'ID2 at column:' are both equal to 1 (i.e., GeneName)";

// The chosen table file goes into the box ("" when cancelled).
void BrowseInto(QLineEdit* box) {
    // Cancelling therefore also clears a path that was in the box before.
    box->setText(toQString(FileDialogPick("Open file", "txt,out", 1, "", "")));
}

}  // namespace

frmAlignArray::frmAlignArray(QWidget* parent) : QDialog(parent) {
    setObjectName("frmAlignArray");
    setWindowTitle("Align arrays");
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(TwipsToPixelsX(this, 5925), TwipsToPixelsY(this, 7275));

    lblHelp = Place<QLabel>(this, "lblHelp", 120, 120, 5535, 4695, kHelp);
    lblHelp->setFont(FixedPitchFont("Courier New", 8.25));
    lblHelp->setWordWrap(true);
    lblHelp->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // A label does not paint its own background by default; with the Base and Text roles it looks
    // like a text box.
    lblHelp->setAutoFillBackground(true);
    lblHelp->setBackgroundRole(QPalette::Base);
    lblHelp->setForegroundRole(QPalette::Text);

    Place<QLabel>(this, "lblFile1", 120, 5100, 480, 285, "File1: ");
    txtFile1 = Place<QLineEdit>(this, "txtFile1", 600, 5100, 3735, 285);
    cmdBrowseFile1 = Place<QPushButton>(this, "cmdBrowseFile1", 4440, 5040, 1215, 375, "Browse");
    Place<QLabel>(this, "lblSeqNeg", 120, 5700, 480, 285, "File2: ");
    txtFile2 = Place<QLineEdit>(this, "txtFile2", 600, 5640, 3735, 285);
    cmdBrowseFile2 = Place<QPushButton>(this, "cmdBrowseFile2", 4440, 5640, 1215, 375, "Browse");
    Place<QLabel>(this, "lblID1", 120, 6120, 1200, 285, "ID1 at column: ");
    txtID1 = Place<QLineEdit>(this, "txtID1", 1320, 6120, 495, 285, "1");
    Place<QLabel>(this, "lblID2", 120, 6480, 1200, 285, "ID2 at column: ");
    txtID2 = Place<QLineEdit>(this, "txtID2", 1320, 6480, 495, 285, "1");
    txtID1->setAlignment(Qt::AlignRight);
    txtID2->setAlignment(Qt::AlignRight);
    cmdRun = Place<QPushButton>(this, "cmdRun", 4440, 6600, 1215, 495, "Run");

    connect(cmdBrowseFile1, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdBrowseFile1_Click(); }); });
    connect(cmdBrowseFile2, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdBrowseFile2_Click(); }); });
    connect(cmdRun, &QPushButton::clicked, this, [this] { GuardCommand([this] { cmdRun_Click(); }); });
}

void frmAlignArray::cmdBrowseFile1_Click() { BrowseInto(txtFile1); }

void frmAlignArray::cmdBrowseFile2_Click() { BrowseInto(txtFile2); }

void frmAlignArray::cmdRun_Click() {
    file1_ = fromQString(txtFile1->text().trimmed());
    file2_ = fromQString(txtFile2->text().trimmed());
    constexpr std::int32_t kMostColumns = std::numeric_limits<std::int32_t>::max();
    // Both columns count from 1, as the default text in the boxes does.
    col1_ = RequireTypedWhole(fromQString(txtID1->text()), "ID1 at column", 1, kMostColumns);
    col2_ = RequireTypedWhole(fromQString(txtID2->text()), "ID2 at column", 1, kMostColumns);
    // Set after both columns have been read, so an exception from either check leaves the window
    // open and unaccepted. Fields already filled by then do no harm, since getParam ignores them
    // without this flag.
    accepted_ = true;
    close();
}

bool frmAlignArray::getParam(std::string& sFile1, std::string& sFile2, int& ColID1, int& ColID2) {
    // Reset first so that a Run from an earlier showing of the same window does not count for this
    // one.
    accepted_ = false;
    // The result of exec() is no help here: close() ends a QDialog as rejected, even after Run.
    exec();
    if (!accepted_) return false;
    sFile1 = file1_;
    sFile2 = file2_;
    ColID1 = col1_;
    ColID2 = col2_;
    return true;
}

bool frmAlignArray::GetParam(std::string& sFile1, std::string& sFile2, int& ColID1, int& ColID2, QWidget* parent) {
    // The window lives just for this call; getParam copies the choices out before it is destroyed.
    frmAlignArray window(parent);
    return window.getParam(sFile1, sFile2, ColID1, ColID2);
}

}  // namespace korvi::app
