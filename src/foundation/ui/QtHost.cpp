#include "foundation/ui/QtHost.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <string_view>

#include "foundation/DialogFolder.h"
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

// A box lays out all of its text before it appears: a text of a million
// characters kept it away for most of a minute, and no screen shows more than
// a few thousand. Longer texts are cut there, with an ellipsis.
constexpr qsizetype kLongestBoxText = 4000;

// The bytes that can make the box's text: enough for its longest text in any
// encoding, cut before a character that UTF-8 spreads over several bytes.
std::string_view LeadingBytes(const std::string& text) {
    const auto bytes = static_cast<std::size_t>(4 * kLongestBoxText);
    if (text.size() <= bytes) return text;
    std::size_t end = bytes;
    const auto continues = [&](std::size_t at) { return (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80; };
    for (int back = 0; back < 3 && continues(end); ++back) --end;
    return std::string_view(text).substr(0, end);
}

// Message texts break lines with CR LF; Qt draws the CR, so it goes.
QString DisplayText(const std::string& text) {
    QString shown = toQString(LeadingBytes(text));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.size() <= kLongestBoxText) return shown;
    qsizetype cut = kLongestBoxText;
    if (shown[cut - 1].isHighSurrogate()) --cut;
    shown.truncate(cut);
    return shown + QChar(0x2026);
}

// The folder the dialog opens in, by the program's one rule, and the name it
// proposes there (a proposed name with a folder of its own keeps it).
QString StartPath(const FileDialogRequest& request, DialogUse use) {
    if (request.fileName.starts_with('/')) return toQString(request.fileName);
    const std::string folder = DialogStartFolder(request.initialDir, use);
    return toQString(request.fileName.empty() ? folder : folder + "/" + request.fileName);
}

// The filter the dialog opens with: the 1-based index into the ";;" list.
QString SelectedFilter(const FileDialogRequest& request) {
    const QStringList filters = toQString(request.filter).split(QStringLiteral(";;"));
    const int index = request.filterIndex - 1;
    return index >= 0 && index < filters.size() ? filters[index] : QString();
}

// The first extension of a filter, "txt" of "FILES (*.txt *.dat)"; empty
// for "*" or "*.*".
QString FirstExtension(const QString& filter) {
    const qsizetype star = filter.indexOf(QStringLiteral("*."));
    if (star < 0) return {};
    QString extension = filter.mid(star + 2);
    extension.truncate(extension.indexOf(QRegularExpression(QStringLiteral("[ ;)]"))));
    return extension == QStringLiteral("*") ? QString() : extension;
}

// Qt's dialog reads a double quote in the typed name as the start of a list
// of quoted names ("a" "b"), so that a file whose name holds one could not be
// chosen: its button stayed disabled. A name that, as typed, is one existing
// file of the folder is taken as it stands.
class FileDialog : public QFileDialog {
public:
    FileDialog(QWidget* parent, const QString& title, const QString& start, const QString& filter)
        : QFileDialog(parent, title, start, filter) {
        if (QLineEdit* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            connect(edit, &QLineEdit::textChanged, this, [this] {
                if (!TypedFile().isEmpty())
                    if (auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")))
                        buttons->button(QDialogButtonBox::Open)->setEnabled(true);
            });
    }
    QStringList chosen() const { return typed_.isEmpty() ? selectedFiles() : QStringList{typed_}; }
    void accept() override {
        typed_ = TypedFile();
        if (typed_.isEmpty()) return QFileDialog::accept();
        QDialog::accept();
    }

private:
    // The existing file that the typed name holding a double quote names.
    QString TypedFile() const {
        if (acceptMode() != QFileDialog::AcceptOpen) return {};
        const auto* edit = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (!edit || !edit->text().contains(QLatin1Char('"'))) return {};
        const QFileInfo file(directory().absoluteFilePath(edit->text()));
        return file.isFile() ? file.absoluteFilePath() : QString();
    }

    QString typed_;
};

// A file dialog set up from the request. An open dialog offers every file
// besides the request's filters. A save dialog adds the selected
// filter's extension to a name typed without one (and asks before that name
// replaces a file).
std::unique_ptr<FileDialog> MakeFileDialog(const FileDialogRequest& request, QFileDialog::FileMode mode) {
    const std::string filter = mode == QFileDialog::AnyFile ? request.filter : OpenDialogFilter(request.filter);
    const DialogUse use = mode == QFileDialog::AnyFile ? DialogUse::Save : DialogUse::Open;
    auto dialog = std::make_unique<FileDialog>(DialogParent(), toQString(request.title), StartPath(request, use),
                                                toQString(filter));
    dialog->setFileMode(mode);
    const QString selected = SelectedFilter(request);
    if (!selected.isEmpty()) dialog->selectNameFilter(selected);
    if (mode == QFileDialog::AnyFile) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        dialog->setDefaultSuffix(FirstExtension(dialog->selectedNameFilter()));
        QObject::connect(dialog.get(), &QFileDialog::filterSelected, dialog.get(),
                         [d = dialog.get()](const QString& chosen) { d->setDefaultSuffix(FirstExtension(chosen)); });
        dialog->setOption(QFileDialog::DontConfirmOverwrite, !request.askOverwrite);
    }
    return dialog;
}

// The files chosen, none when the dialog was cancelled; the next dialog that
// asks for no folder opens where they are.
QStringList Chosen(FileDialog& dialog) {
    const QStringList chosen = dialog.exec() == QDialog::Accepted ? dialog.chosen() : QStringList();
    if (!chosen.isEmpty()) NoteDialogChoice(fromQString(chosen.front()));
    return chosen;
}

// Hands the filter the dialog closed with back to the caller that asked.
void ReportChosenFilter(const FileDialogRequest& request, const QString& filter) {
    if (!request.chosenFilterIndex) return;
    const int index = toQString(request.filter).split(QStringLiteral(";;")).indexOf(filter);
    if (index >= 0) *request.chosenFilterIndex = index + 1;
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
    const auto dialog = MakeFileDialog(request, QFileDialog::ExistingFile);
    const QStringList chosen = Chosen(*dialog);
    ReportChosenFilter(request, dialog->selectedNameFilter());
    return ChosenPath(chosen.value(0));
}

std::vector<std::string> QtHost::openFiles(const FileDialogRequest& request) {
    const auto dialog = MakeFileDialog(request, QFileDialog::ExistingFiles);
    std::vector<std::string> paths;
    for (const QString& path : Chosen(*dialog)) paths.push_back(fromQString(path));
    return paths;
}

std::optional<std::string> QtHost::saveFile(const FileDialogRequest& request) {
    const auto dialog = MakeFileDialog(request, QFileDialog::AnyFile);
    const QStringList chosen = Chosen(*dialog);
    ReportChosenFilter(request, dialog->selectedNameFilter());
    return ChosenPath(chosen.value(0));
}

std::optional<std::string> QtHost::browseFolder(const std::string& title, const std::string& startFolder) {
    const QString chosen = QFileDialog::getExistingDirectory(
        DialogParent(), toQString(title), toQString(DialogStartFolder(startFolder, DialogUse::Open)));
    if (!chosen.isEmpty()) NoteDialogChoice(fromQString(chosen));
    return ChosenPath(chosen);
}

void QtHost::yieldEvents() { progress_.yieldEvents(); }

// The events a running loop lets through are its own: they end no run.
void QtHost::BarProgress::yieldEvents() {
    if (stop_)
        stop_->yieldEvents();
    else
        QApplication::processEvents();
}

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
    stop_ = bar ? std::make_unique<ProgressStop>(bar) : nullptr;
    if (bar_) bar_->setRange(0, kSteps);
}

void QtHost::BarProgress::setRange(double minimum, double maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
    if (stop_) stop_->rangeSet();
    if (bar_) bar_->setRange(0, kSteps);
}

void QtHost::BarProgress::setValue(double value) {
    if (!bar_) return;
    const double span = maximum_ - minimum_;
    const double fraction = span > 0 && std::isfinite(value) ? std::clamp((value - minimum_) / span, 0.0, 1.0) : 0.0;
    bar_->setValue(static_cast<int>(std::lround(fraction * kSteps)));
}

}  // namespace korvi
