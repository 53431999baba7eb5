#include "foundation/ui/WinAPI.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpressionValidator>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextEdit>
#include <QUrl>
#include <cmath>

namespace korvi {

namespace {

const char* const kHomeParent = "korviHomeParent";

QWidget* StatusPanel(QStatusBar* statusBar, const QProgressBar* bar, int panel) {
    int number = 0;
    for (QWidget* child : statusBar->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (child == bar || qobject_cast<QSizeGrip*>(child)) continue;
        if (++number == panel) return child;
    }
    return nullptr;
}

// The block of the character just after the end of the selection; past the
// end of the text, the last block.
QTextBlock BlockAfterSelection(const QTextDocument* document, int selectionEnd) {
    const QTextBlock block = document->findBlock(selectionEnd + 1);
    return block.isValid() ? block : document->lastBlock();
}

long LineNumber(const QTextDocument* document, int selectionEnd) {
    return BlockAfterSelection(document, selectionEnd).blockNumber() + 1;
}

long ColumnNumber(const QTextDocument* document, int selectionEnd) {
    const int pos = selectionEnd + 1;
    return pos - BlockAfterSelection(document, selectionEnd).position() - 1;
}

double TwipsPerPixel(int dotsPerInch) { return dotsPerInch > 0 ? 1440.0 / dotsPerInch : 15.0; }

}  // namespace

void ShowProgressInStatusBar(bool show, QProgressBar* progressBar, QStatusBar* statusBar, int panel) {
    if (!show) {
        const auto home = progressBar->property(kHomeParent).value<QObject*>();
        progressBar->setParent(qobject_cast<QWidget*>(home));
        progressBar->hide();
        return;
    }
    if (!progressBar->property(kHomeParent).isValid())
        progressBar->setProperty(kHomeParent, QVariant::fromValue<QObject*>(progressBar->parentWidget()));
    if (QWidget* target = StatusPanel(statusBar, progressBar, panel)) {
        QLayout* layout = target->layout();
        if (!layout) {
            layout = new QHBoxLayout(target);
            layout->setContentsMargins(0, 0, 0, 0);
        }
        layout->addWidget(progressBar);
    } else {
        statusBar->addPermanentWidget(progressBar);
    }
    progressBar->show();
    progressBar->setValue(0);
}

void UndoTextBox(QTextEdit* box) { box->undo(); }
void UndoTextBox(QPlainTextEdit* box) { box->undo(); }
void UndoTextBox(QLineEdit* box) { box->undo(); }

long CurrentLineNumber(const QTextEdit* box) { return LineNumber(box->document(), box->textCursor().selectionEnd()); }
long CurrentLineNumber(const QPlainTextEdit* box) {
    return LineNumber(box->document(), box->textCursor().selectionEnd());
}

long CurrentColumnNumber(const QTextEdit* box) {
    return ColumnNumber(box->document(), box->textCursor().selectionEnd());
}
long CurrentColumnNumber(const QPlainTextEdit* box) {
    return ColumnNumber(box->document(), box->textCursor().selectionEnd());
}

QUrl ShellTargetUrl(const std::string& target) {
    return QUrl::fromUserInput(QString::fromStdString(target), QString(), QUrl::AssumeLocalFile);
}

QUrl ShellFileUrl(const std::string& fileName) {
    return QUrl::fromLocalFile(QFileInfo(QString::fromStdString(fileName)).absoluteFilePath());
}

void ShellRun(const std::string& target, QWidget*) { QDesktopServices::openUrl(ShellTargetUrl(target)); }

void ShellOpenFile(QWidget*, const std::string& fileName) { QDesktopServices::openUrl(ShellFileUrl(fileName)); }

void MakeNumericTextBox(QLineEdit* box) {
    box->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), box));
}

QPoint TwipsToPixelPoint(double x, double y, double twipsPerPixelX, double twipsPerPixelY) {
    const long tx = std::lround(twipsPerPixelX), ty = std::lround(twipsPerPixelY);
    return QPoint(static_cast<int>(tx ? std::lround(x) / tx : 0), static_cast<int>(ty ? std::lround(y) / ty : 0));
}

long CharFromPos(const QTextEdit* box, float x, float y) {
    const QPoint point =
        TwipsToPixelPoint(x, y, TwipsPerPixel(box->logicalDpiX()), TwipsPerPixel(box->logicalDpiY()));
    return box->cursorForPosition(point).position();
}

}  // namespace korvi
