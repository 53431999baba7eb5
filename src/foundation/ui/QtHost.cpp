#include "foundation/ui/QtHost.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <algorithm>
#include <cmath>

#include "foundation/HostRequests.h"
#include "foundation/ui/QtText.h"

namespace korvi {

namespace {

QWidget* DialogParent() { return QApplication::activeWindow(); }

// The buttons of each set, in their classic order (the default button is a
// 1-based position in it).
std::vector<QMessageBox::StandardButton> ButtonsOf(MsgButtons set) {
    using B = QMessageBox::StandardButton;
    switch (set) {
        case MsgButtons::OKCancel: return {B::Ok, B::Cancel};
        case MsgButtons::AbortRetryIgnore: return {B::Abort, B::Retry, B::Ignore};
        case MsgButtons::YesNoCancel: return {B::Yes, B::No, B::Cancel};
        case MsgButtons::YesNo: return {B::Yes, B::No};
        case MsgButtons::RetryCancel: return {B::Retry, B::Cancel};
        case MsgButtons::OK: break;
    }
    return {B::Ok};
}

MsgResult ResultOf(QMessageBox::StandardButton button) {
    switch (button) {
        case QMessageBox::Ok: return MsgResult::OK;
        case QMessageBox::Abort: return MsgResult::Abort;
        case QMessageBox::Retry: return MsgResult::Retry;
        case QMessageBox::Ignore: return MsgResult::Ignore;
        case QMessageBox::Yes: return MsgResult::Yes;
        case QMessageBox::No: return MsgResult::No;
        default: return MsgResult::Cancel;
    }
}

QMessageBox::Icon IconOf(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::Critical: return QMessageBox::Critical;
        case MsgIcon::Question: return QMessageBox::Question;
        case MsgIcon::Exclamation: return QMessageBox::Warning;
        case MsgIcon::Information: return QMessageBox::Information;
        case MsgIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

// Message texts break lines with CR LF; Qt draws the CR, so it goes.
QString DisplayText(const std::string& text) {
    QString shown = toQString(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

QString StartPath(const FileDialogRequest& request) {
    if (request.fileName.empty()) return toQString(request.initialDir);
    if (request.initialDir.empty()) return toQString(request.fileName);
    return toQString(request.initialDir + "/" + request.fileName);
}

// The filter the dialog opens with: the 1-based index into the ";;" list.
QString SelectedFilter(const FileDialogRequest& request) {
    const QStringList filters = toQString(request.filter).split(QStringLiteral(";;"));
    const int index = request.filterIndex - 1;
    return index >= 0 && index < filters.size() ? filters[index] : QString();
}

std::optional<std::string> ChosenPath(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    return fromQString(path);
}

}  // namespace

MsgResult QtHost::messageBox(const MessageBoxRequest& request) {
    const auto buttons = ButtonsOf(request.buttons);
    QMessageBox box(IconOf(request.icon), toQString(request.title), DisplayText(request.text), QMessageBox::NoButton,
                    DialogParent());
    box.setTextFormat(Qt::PlainText);
    box.setWindowModality(Qt::ApplicationModal);
    for (auto b : buttons) box.addButton(b);
    const int defaultIndex = std::clamp(request.defaultButton, 1, static_cast<int>(buttons.size())) - 1;
    box.setDefaultButton(buttons[defaultIndex]);
    box.exec();
    const auto clicked = box.standardButton(box.clickedButton());
    if (std::find(buttons.begin(), buttons.end(), clicked) != buttons.end()) return ResultOf(clicked);
    // Closed without a button: Cancel where the box has one, else its default.
    const bool hasCancel = std::find(buttons.begin(), buttons.end(), QMessageBox::Cancel) != buttons.end();
    return hasCancel ? MsgResult::Cancel : ResultOf(buttons[defaultIndex]);
}

std::optional<std::string> QtHost::inputBox(const InputBoxRequest& request) {
    bool ok = false;
    const QString text = QInputDialog::getText(DialogParent(), toQString(request.title), DisplayText(request.prompt),
                                               QLineEdit::Normal, toQString(request.defaultText), &ok);
    if (!ok) return std::nullopt;
    return fromQString(text);
}

std::optional<std::string> QtHost::openFile(const FileDialogRequest& request) {
    QString filter = SelectedFilter(request);
    return ChosenPath(QFileDialog::getOpenFileName(DialogParent(), toQString(request.title), StartPath(request),
                                                   toQString(request.filter), &filter));
}

std::vector<std::string> QtHost::openFiles(const FileDialogRequest& request) {
    QString filter = SelectedFilter(request);
    const QStringList chosen = QFileDialog::getOpenFileNames(DialogParent(), toQString(request.title),
                                                             StartPath(request), toQString(request.filter), &filter);
    std::vector<std::string> paths;
    for (const QString& path : chosen) paths.push_back(fromQString(path));
    return paths;
}

std::optional<std::string> QtHost::saveFile(const FileDialogRequest& request) {
    QString filter = SelectedFilter(request);
    const QFileDialog::Options options =
        request.askOverwrite ? QFileDialog::Options() : QFileDialog::Options(QFileDialog::DontConfirmOverwrite);
    return ChosenPath(QFileDialog::getSaveFileName(DialogParent(), toQString(request.title), StartPath(request),
                                                   toQString(request.filter), &filter, options));
}

std::optional<std::string> QtHost::browseFolder(const std::string& title, const std::string& startFolder) {
    return ChosenPath(QFileDialog::getExistingDirectory(DialogParent(), toQString(title), toQString(startFolder)));
}

void QtHost::yieldEvents() { QApplication::processEvents(); }

void QtHost::setBusy(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void QtHost::showTree(const TreeShowRequest& request) {
    if (treeViewer_) treeViewer_(request);
}

void QtHost::showChart(const ChartShowRequest& request) {
    if (chartViewer_) chartViewer_(request);
}

void QtHost::BarProgress::setBar(QProgressBar* bar) {
    bar_ = bar;
    if (bar_) bar_->setRange(0, kSteps);
}

void QtHost::BarProgress::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    if (bar_) bar_->setRange(0, kSteps);
}

void QtHost::BarProgress::setValue(double value) {
    if (!bar_) return;
    const double span = maximum_ - minimum_;
    const double fraction = span > 0 && std::isfinite(value) ? std::clamp((value - minimum_) / span, 0.0, 1.0) : 0.0;
    bar_->setValue(static_cast<int>(std::lround(fraction * kSteps)));
}

}  // namespace korvi
