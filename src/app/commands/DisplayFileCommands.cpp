#include "app/commands/DisplayFileCommands.h"

#include <QAbstractTextDocumentLayout>
#include <QCryptographicHash>
#include <QDataStream>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "app/LargeTextView.h"
#include "app/commands/EditCommands.h"
#include "app/frmDocPreview.h"
#include "app/frmStart.h"
#include "foundation/DisplayText.h"
#include "foundation/ErrHandler.h"
#include "foundation/RaiseError.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "foundation/TempFiles.h"
#include "foundation/WinAPI.h"
#include "foundation/clsIni.h"
#include "foundation/ui/PrintDialog.h"
#include "foundation/ui/QtText.h"
#include "foundation/ui/RichTextBox.h"

namespace korvi::app {

namespace {

bool IsRtfName(const std::string& path) {
    if (path.size() < 3) return false;
    return UpperAscii(path.substr(path.size() - 3)) == "RTF";
}

// The file's lines as display paragraphs: the break that ends the last line
// ends the text, it does not open an empty line.
QString TextAsParagraphs(std::string text) {
    DetectLineBreak(text);
    std::replace(text.begin(), text.end(), '\r', '\n');
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return toQString(text);
}

// Prints the pages. A print into a file is drawn into a file of the
// program's own, which then replaces the user's file whole: a print stopped
// or failed leaves that file as it was.
void PrintReplacingFile(QPrinter& printer, const std::function<void(QPrinter&)>& printPages) {
    const std::string target = fromQString(printer.outputFileName());
    if (target.empty()) return printPages(printer);
    std::string folder, prefix;
    const std::string drawn = GetTempFileNameEx(folder, prefix);
    TrackTempFile(drawn);
    try {
        printer.setOutputFileName(toQString(drawn));
        printPages(printer);
        const std::unique_ptr<LargeText> pages = LargeText::OpenFile(drawn);
        // A failed write has had its box, whose Retry writes the pages again.
        GuardOptions stoppable;
        stoppable.quietCancel = true;
        GuardStep([&] { ReplaceFileContent(target, pages->content()); }, stoppable);
    } catch (...) {
        RemoveTempFile(drawn);
        throw;
    }
    RemoveTempFile(drawn);
}

// The margins that a print of the display leaves inside the printer's page.
constexpr double kPrintMarginInches = 2 / 2.54;

void PrintPages(QPrinter& printer, PrintedPages& pages) {
    QPainter painter;
    if (!painter.begin(&printer))
        RaiseError(errnum::DeviceIOError, "FilePrint", "The printer could not start the print.");
    for (int index = 0; index < pages.count(); ++index) {
        if (index > 0) printer.newPage();
        pages.draw(index, painter);
    }
}

}  // namespace

QRectF PrintBody(const QPrinter& printer) {
    const double margin = kPrintMarginInches * printer.resolution();
    return QRectF(0, 0, printer.width(), printer.height()).adjusted(margin, margin, -margin, -margin);
}

void RegisterDisplayFileCommands(CommandTable& table) {
    table.add("FileLoadTextFile", [](frmStart& window) { FileLoadTextFile_Click(window); });
    table.add("FileSaveBuffer", [](frmStart& window) { FileSaveBuffer_Click(*window.RichTextBox1()); });
    table.add("FilePrint", [](frmStart& window) { FilePrint_Click(*window.RichTextBox1(), window.choosePrinter); });
    table.add("FilePrintPreview", [](frmStart& window) { FilePrintPreview_Click(*window.RichTextBox1()); });
}

namespace {

// The display's pages: its document laid out on the printer, in pages of
// the body's size.
class DocumentPages : public PrintedPages {
public:
    DocumentPages(std::unique_ptr<QTextDocument> document, QPrinter& printer, const QRectF& body)
        : document_(std::move(document)), body_(body) {
        document_->documentLayout()->setPaintDevice(&printer);
        document_->setDocumentMargin(0);
        document_->setPageSize(body.size());
    }
    int count() const override { return document_->pageCount(); }
    void draw(int index, QPainter& painter) override {
        const QRectF page(QPointF(0, index * body_.height()), body_.size());
        painter.save();
        painter.translate(body_.left(), body_.top() - page.top());
        document_->drawContents(&painter, page);
        painter.restore();
    }

private:
    std::unique_ptr<QTextDocument> document_;
    QRectF body_;
};

class LargeViewPages : public PrintedPages {
public:
    explicit LargeViewPages(std::unique_ptr<LargeTextPreview> pages) : pages_(std::move(pages)) {}
    int count() const override { return pages_->count(); }
    void draw(int index, QPainter& painter) override { pages_->draw(index, painter); }
    std::optional<std::string> changeSaid() const override { return pages_->changeSaid(); }

private:
    std::unique_ptr<LargeTextPreview> pages_;
};

}  // namespace

std::unique_ptr<PrintedPages> PagesToPrint(const QTextEdit& display, QPrinter& printer) {
    if (const LargeTextView* view = LargeViewOf(display))
        return std::make_unique<LargeViewPages>(view->preview(printer, PrintBody(printer)));
    return std::make_unique<DocumentPages>(DocumentToPrint(display), printer, PrintBody(printer));
}

QByteArray PrintFingerprint(const QTextEdit& display) {
    QByteArray fingerprint;
    QDataStream out(&fingerprint, QIODevice::WriteOnly);
    if (const std::optional<PrintSetup>& setup = LastPrintSetup()) {
        const QPageLayout& layout = setup->layout;
        out << static_cast<int>(setup->format) << setup->printerName << setup->resolution
            << layout.fullRectPoints() << layout.margins(QPageLayout::Point) << static_cast<int>(layout.orientation());
    }
    if (const LargeTextView* view = LargeViewOf(display)) {
        out << reinterpret_cast<quintptr>(view) << QString::fromStdString(view->path())
            << static_cast<quint64>(view->size()) << static_cast<quint64>(view->selectionStart())
            << static_cast<quint64>(view->selectionBytes()) << view->font().toString()
            << view->palette().text().color().name();
    } else {
        out << QCryptographicHash::hash(DocumentToPrint(display)->toHtml().toUtf8(), QCryptographicHash::Sha256);
    }
    return fingerprint;
}

std::unique_ptr<QTextDocument> DocumentToPrint(const QTextEdit& display) {
    const QTextCursor selection = display.textCursor();
    if (!selection.hasSelection()) return std::unique_ptr<QTextDocument>(display.document()->clone());
    auto document = std::make_unique<QTextDocument>();
    document->setDefaultFont(display.document()->defaultFont());
    QTextCursor(document.get()).insertFragment(selection.selection());
    return document;
}

void FileLoadTextFile_Click(frmStart& window) {
    GuardCommand([&] {
        QTextEdit& display = *window.RichTextBox1();
        const bool shows = !display.document()->isEmpty() || LargeViewOf(display);
        if (shows &&
            host().message("Text in the current display will be replaced. Proceed?", MsgButtons::YesNo) ==
                MsgResult::No)
            return;
        const std::string path = FileDialogPick("Load text file into display", "*", 1, oIni().DefaultOpenDir(), "");
        if (path.empty()) return;
        LoadFileIntoDisplay(window, path);
    });
}

void LoadFileIntoDisplay(frmStart& window, const std::string& path) {
    RequireRegularFile(path);
    QTextEdit& display = *window.RichTextBox1();
    if (IsRtfName(path)) {
        SetRtf(display, GetFileTextOrRaise(path));
    } else {
        ShowTextFile(display, path, TextAsParagraphs);
    }
    window.setPanelText(1, toQString(path));
}

void FileSaveBuffer_Click(QTextEdit& display) {
    GuardCommand([&] {
        if (const LargeTextView* view = LargeViewOf(display)) {
            // The selection is read only to see whether it is a tree; one
            // larger than a command takes is none, and the whole text is
            // saved, as for any selection that is no tree.
            const bool readable = view->selectionBytes() <= kSelectionBytes;
            SaveDisplayBuffer(readable ? view->selectedText("\r\n", "Save Display Buffer") : "", view->content());
        } else {
            SaveDisplayBuffer(SelectedDisplayText(display, "Save Display Buffer"), WholeDisplayText(display, "Save Display Buffer"));
        }
    });
}

void FilePrint_Click(QTextEdit& display, const PrinterChooser& choosePrinter) {
    GuardCommand([&] {
        LargeTextView* view = LargeViewOf(display);
        QPrinter printer(QPrinter::HighResolution);
        // The selection alone is printed, whatever range the dialog offers.
        const bool selection = view ? view->hasSelection() : display.textCursor().hasSelection();
        if (!ChoosePrinter(printer, [&](QPrinter& chosen) { return choosePrinter(chosen, selection); })) return;
        PrintReplacingFile(printer, [&](QPrinter& into) {
            if (view)
                view->print(into, PrintBody(into));
            else
                PrintPages(into, *PagesToPrint(display, into));
        });
    });
}

void FilePrintPreview_Click(QTextEdit& display) {
    // A file changed under the large view is said so, as by every command
    // that reads it.
    if (const LargeTextView* view = LargeViewOf(display)) {
        bool unchanged = false;
        GuardCommand([&] {
            view->refuseWhenChanged("Print Preview");
            unchanged = true;
        });
        if (!unchanged) return;
    }
    // A preview that cannot be made is simply not shown.
    try {
        QWidget* owner = display.window();
        frmDocPreview* preview = owner->findChild<frmDocPreview*>();
        if (preview && preview->printed() != PrintFingerprint(display)) {
            delete preview;
            preview = nullptr;
        }
        if (!preview) preview = new frmDocPreview(display, owner);
        preview->show();
        preview->raise();
    } catch (...) {
    }
}

}  // namespace korvi::app
