#include "foundation/ui/RichTextBox.h"

#include <malloc.h>

#include <QColor>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>

#include <cmath>
#include <memory>
#include <vector>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/ui/QtText.h"

namespace korvi {

namespace {

// Document distances are pixels at 96 dpi: 15 twips each. The exact twips
// travel in user properties, so that RTF read and written again is unchanged.
constexpr double kTwipsPerPixel = 15.0;

enum TwipsProperty {
    LeftIndent = QTextFormat::UserProperty + 1,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    LineSpacing,
    LineMultiple,
};

QTextBlockFormat ToQt(const RichParaFormat& f) {
    QTextBlockFormat q;
    q.setLeftMargin(f.leftIndent / kTwipsPerPixel);
    q.setRightMargin(f.rightIndent / kTwipsPerPixel);
    q.setTextIndent(f.firstIndent / kTwipsPerPixel);
    q.setTopMargin(f.spaceBefore / kTwipsPerPixel);
    q.setBottomMargin(f.spaceAfter / kTwipsPerPixel);
    if (f.lineMultiple && f.lineSpacing > 0)
        q.setLineHeight(f.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (f.lineSpacing > 0)
        q.setLineHeight(f.lineSpacing / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else if (f.lineSpacing < 0)
        q.setLineHeight(-f.lineSpacing / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
    static const Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    q.setAlignment(kAlign[static_cast<int>(f.align)]);
    q.setProperty(LeftIndent, f.leftIndent);
    q.setProperty(RightIndent, f.rightIndent);
    q.setProperty(FirstIndent, f.firstIndent);
    q.setProperty(SpaceBefore, f.spaceBefore);
    q.setProperty(SpaceAfter, f.spaceAfter);
    q.setProperty(LineSpacing, f.lineSpacing);
    q.setProperty(LineMultiple, f.lineMultiple);
    return q;
}

int Twips(const QTextBlockFormat& q, int property, double pixels) {
    return q.hasProperty(property) ? q.intProperty(property) : static_cast<int>(std::lround(pixels * kTwipsPerPixel));
}

RichParaFormat FromQt(const QTextBlockFormat& q) {
    RichParaFormat f;
    f.leftIndent = Twips(q, LeftIndent, q.leftMargin());
    f.rightIndent = Twips(q, RightIndent, q.rightMargin());
    f.firstIndent = Twips(q, FirstIndent, q.textIndent());
    f.spaceBefore = Twips(q, SpaceBefore, q.topMargin());
    f.spaceAfter = Twips(q, SpaceAfter, q.bottomMargin());
    if (q.hasProperty(LineSpacing)) {
        f.lineSpacing = q.intProperty(LineSpacing);
        f.lineMultiple = q.boolProperty(LineMultiple);
    } else if (q.lineHeightType() == QTextBlockFormat::ProportionalHeight && q.lineHeight() != 100) {
        f.lineSpacing = static_cast<int>(std::lround(q.lineHeight() * 240.0 / 100.0));
        f.lineMultiple = true;
    } else if (q.lineHeightType() == QTextBlockFormat::MinimumHeight) {
        f.lineSpacing = static_cast<int>(std::lround(q.lineHeight() * kTwipsPerPixel));
    } else if (q.lineHeightType() == QTextBlockFormat::FixedHeight) {
        f.lineSpacing = -static_cast<int>(std::lround(q.lineHeight() * kTwipsPerPixel));
    }
    Qt::Alignment a = q.alignment() & Qt::AlignHorizontal_Mask;
    f.align = a & Qt::AlignHCenter ? RichAlign::Center
            : a & Qt::AlignRight   ? RichAlign::Right
            : a & Qt::AlignJustify ? RichAlign::Justify
                                   : RichAlign::Left;
    return f;
}

QTextCharFormat ToQt(const RichCharFormat& f) {
    QTextCharFormat q;
    if (!f.font.empty()) q.setFontFamilies(QStringList{toQString(f.font)});
    q.setFontPointSize(f.halfPoints / 2.0);
    if (f.color) q.setForeground(QColor(f.color->red, f.color->green, f.color->blue));
    q.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    q.setFontItalic(f.italic);
    q.setFontUnderline(f.underline);
    return q;
}

RichCharFormat FromQt(const QTextCharFormat& q) {
    RichCharFormat f;
    QStringList families = q.fontFamilies().toStringList();
    if (!families.isEmpty()) f.font = fromQString(families.first());
    if (q.fontPointSize() > 0) f.halfPoints = static_cast<int>(std::lround(q.fontPointSize() * 2));
    if (q.foreground().style() != Qt::NoBrush) {
        QColor c = q.foreground().color();
        f.color = RgbColor{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                           static_cast<std::uint8_t>(c.blue())};
    }
    f.bold = q.fontWeight() >= QFont::Bold;
    f.italic = q.fontItalic();
    f.underline = q.fontUnderline();
    return f;
}

// Characters laid out between two asks whether to stop: a few hundredths of
// a second of a coloured view's layout.
constexpr std::size_t kCharsPerPoll = 2000;

// A word longer than any line a window shows, at any font a reader can read.
constexpr int kLongWord = 1000;
// Wider than any line: a blank this wide ends its line.
constexpr qreal kLineWideSpacing = 1e6;

// Text of this many characters or more leaves memory that the allocator keeps
// for itself unless asked to give it back.
constexpr int kLargeText = 1 << 20;

// Hands the memory freed by a large document back to the system: the
// allocator keeps it otherwise, and the process stays as large as at its peak.
void GiveBackFreedMemory() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

// Writes the runs and paragraphs handed to it at the cursor, the first
// paragraph in the cursor's block or in a block of its own after it. The
// document lays out each piece of whole paragraphs as it is closed, so that
// the window is asked whether to stop between pieces, never after one long
// layout of the whole.
//
// A word longer than any line makes the document wrap anywhere: broken at
// word boundaries, each of its lines would look for the word's end, in time
// that grows with the square of its length. The blank before such a word
// takes a line's width, so that its line still ends there (after a row's
// name), as it would at a word boundary.
class DocumentFiller : public RichTextSink {
public:
    // With `progress`, the bar counts the paragraphs; without, the writer of
    // the document moves it.
    DocumentFiller(const QTextCursor& at, bool blockOfItsOwn, ProgressSink* progress)
        : cursor_(at), progress_(progress), blockFirst_(blockOfItsOwn) {}
    ~DocumentFiller() { closePiece(); }
    DocumentFiller(const DocumentFiller&) = delete;
    DocumentFiller& operator=(const DocumentFiller&) = delete;

    // Whether a word longer than any line came, which makes the document
    // wrap anywhere.
    bool wrapsAnywhere() const { return longWord_; }

    void run(const std::string& text, const RichCharFormat& format) override {
        openParagraph();
        QString shown = toQString(text);
        shown.replace(QLatin1Char('\n'), QChar::LineSeparator);
        const int at = cursor_.position();
        cursor_.insertText(shown, ToQt(format));
        noteWords(shown, at);
        piece_ += static_cast<std::size_t>(shown.size());
    }

    void paragraphEnd(const RichParaFormat& format, const RichCharFormat& markFormat) override {
        openParagraph();
        cursor_.setBlockFormat(ToQt(format));
        cursor_.setBlockCharFormat(ToQt(markFormat));
        inParagraph_ = false;
        ++paragraphs_;
        if (++piece_ < kCharsPerPoll) return;
        closePiece();
        if (progress_) progress_->setValue(static_cast<double>(paragraphs_));
        ThrowIfCancelled("SetRichDocument");
    }

private:
    void openParagraph() {
        if (!editing_) cursor_.beginEditBlock();
        editing_ = true;
        if (inParagraph_) return;
        // Only the first paragraph may go into the cursor's own block.
        if (paragraphs_ > 0 || blockFirst_) cursor_.insertBlock();
        inParagraph_ = true;
        wordLength_ = 0;
        blankAt_ = -1;
    }

    void closePiece() {
        if (editing_) cursor_.endEditBlock();
        editing_ = false;
        piece_ = 0;
    }

    void noteWords(const QString& text, int at) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char(' ') || c == QLatin1Char('\t')) {
                wordLength_ = 0;
                blankAt_ = at + static_cast<int>(i);
            } else if (c == QChar::LineSeparator) {
                wordLength_ = 0;
                blankAt_ = -1;
            } else if (++wordLength_ == kLongWord) {
                breakLongWord();
            }
        }
    }

    void breakLongWord() {
        longWord_ = true;
        QTextDocument& document = *cursor_.document();
        QTextOption option = document.defaultTextOption();
        if (option.wrapMode() != QTextOption::WrapAnywhere) {
            option.setWrapMode(QTextOption::WrapAnywhere);
            document.setDefaultTextOption(option);
        }
        if (blankAt_ < 0) return;
        QTextCursor blank(&document);
        blank.setPosition(blankAt_);
        blank.setPosition(blankAt_ + 1, QTextCursor::KeepAnchor);
        QTextCharFormat lineWide;
        lineWide.setFontWordSpacing(kLineWideSpacing);
        blank.mergeCharFormat(lineWide);
    }

    QTextCursor cursor_;
    ProgressSink* progress_;
    const bool blockFirst_;
    bool longWord_ = false;
    bool editing_ = false;
    bool inParagraph_ = false;
    std::size_t piece_ = 0;  // characters since the last ask whether to stop
    int paragraphs_ = 0;
    int wordLength_ = 0;
    int blankAt_ = -1;  // the last blank of the paragraph before its word, or -1
};

// Set on a document while FillBox writes into it: its own edits are no
// replacement of its text.
constexpr const char* kBeingFilled = "korviBeingFilled";
constexpr const char* kWatched = "korviWatchedForReplacement";

// Once the whole text of the document is replaced (another report, a cleared
// display), it wraps as the box does again, and the memory that its text took
// goes back to the system. A document is watched once, however many views
// it shows in turn.
void WatchWholeReplacement(QTextDocument& document, QTextOption::WrapMode wrap) {
    if (document.property(kWatched).toBool()) return;
    document.setProperty(kWatched, true);
    QObject::connect(&document, &QTextDocument::contentsChange, &document,
                     [&document, wrap](int from, int removed, int added) {
                         if (document.property(kBeingFilled).toBool()) return;
                         if (from != 0 || added + 1 < document.characterCount()) return;
                         QTextOption option = document.defaultTextOption();
                         if (option.wrapMode() != wrap) {
                             option.setWrapMode(wrap);
                             document.setDefaultTextOption(option);
                         }
                         if (removed >= kLargeText) GiveBackFreedMemory();
                     });
}

// Merges the format into the ranges of `length` characters at `starts`
// (in order), piece by piece of the document: each piece is laid out once,
// before the Stop is asked about again. Stopped, the pieces done are taken
// back through the document's undo, with the layout left to the window's
// turns, and the cancel error travels on.
void MergeInPieces(QTextDocument& document, const std::vector<int>& starts, int length, const QTextCharFormat& format) {
    const bool undoKept = document.isUndoRedoEnabled();
    document.setUndoRedoEnabled(true);
    const int stepsBefore = document.availableUndoSteps();
    ProgressSink& progress = host().progress();
    progress.setRange(0, static_cast<double>(starts.size()));
    QTextCursor c(&document);
    try {
        for (std::size_t i = 0; i < starts.size();) {
            const int pieceEnd = starts[i] + static_cast<int>(kCharsPerPoll);
            c.beginEditBlock();
            for (; i < starts.size() && starts[i] < pieceEnd; ++i) {
                c.setPosition(starts[i]);
                c.setPosition(starts[i] + length, QTextCursor::KeepAnchor);
                c.mergeCharFormat(format);
            }
            c.endEditBlock();
            progress.setValue(static_cast<double>(i));
            ThrowIfCancelled("HighlightAll");
        }
    } catch (...) {
        document.setLayoutEnabled(false);
        while (document.availableUndoSteps() > stepsBefore) document.undo();
        document.setLayoutEnabled(true);
        document.setUndoRedoEnabled(undoKept);
        throw;
    }
    progress.setValue(0);
    document.setUndoRedoEnabled(undoKept);
}

QColor ColorAt(const QTextDocument* document, int position) {
    QTextCursor c(const_cast<QTextDocument*>(document));
    c.setPosition(position);
    QTextCharFormat f = c.charFormat();
    return f.foreground().style() == Qt::NoBrush ? QColor(Qt::black) : f.foreground().color();
}

// The formats of a block, to be given back to the block that ends up in its place.
struct BlockFormats {
    QTextBlockFormat block;
    QTextCharFormat mark;
    explicit BlockFormats(const QTextBlock& b) : block(b.blockFormat()), mark(b.charFormat()) {}
    void putOn(const QTextBlock& b) const {
        QTextCursor c(b);
        c.setBlockFormat(block);
        c.setBlockCharFormat(mark);
    }
};

// Removes the document's text from `from` to `to` (the end when -1) in one edit.
void RemoveText(QTextDocument& document, int from, int to) {
    QTextCursor c(&document);
    c.setPosition(from);
    if (to < 0) c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    else c.setPosition(to, QTextCursor::KeepAnchor);
    c.removeSelectedText();
}

// Replaces the box's content by a document that `fill` writes into a filler.
// The new text is written after the old in the box's own document and laid
// out piece by piece as it comes, while the old text keeps its layout; once
// the new text is whole the old goes, which moves the lines after it without
// laying them out again. A stopped run takes the new text away: what the box
// showed is shown again as it was laid out, with no new layout (its undo
// steps are gone). Nobody hears of the document before it is whole, and the
// memory of what was dropped goes back to the system.
void FillBox(QTextEdit& box, const QFont& font, const std::function<void(DocumentFiller&)>& fill, bool countParagraphs) {
    QSignalBlocker quiet(box);
    QTextDocument& document = *box.document();
    const QFont former = box.font();
    // Where the caret and its selection were: a copy of the caret would move
    // with the text written after it.
    const int caretAnchor = box.textCursor().anchor(), caretAt = box.textCursor().position();
    const QTextOption formerOption = document.defaultTextOption();
    const bool undoKept = document.isUndoRedoEnabled();
    const int oldLength = document.characterCount() - 1;  // without the final paragraph mark
    const bool hadText = oldLength > 0;
    const BlockFormats oldLast(document.lastBlock());
    document.setUndoRedoEnabled(false);
    document.setProperty(kBeingFilled, true);
    box.setFont(font);
    QTextCursor end(&document);
    end.movePosition(QTextCursor::End);
    bool longWords = false;
    try {
        DocumentFiller filler(end, hadText, countParagraphs ? &host().progress() : nullptr);
        fill(filler);
        longWords = filler.wrapsAnywhere();
    } catch (...) {
        RemoveText(document, oldLength, -1);
        oldLast.putOn(document.lastBlock());
        if (document.defaultTextOption().wrapMode() != formerOption.wrapMode()) document.setDefaultTextOption(formerOption);
        document.setUndoRedoEnabled(undoKept);
        document.setProperty(kBeingFilled, false);
        box.setFont(former);
        QTextCursor caret(&document);
        caret.setPosition(caretAnchor);
        caret.setPosition(caretAt, QTextCursor::KeepAnchor);
        box.setTextCursor(caret);
        GiveBackFreedMemory();
        throw;
    }
    if (hadText) {
        const BlockFormats firstNew(document.findBlock(oldLength + 1));
        QTextCursor edit(&document);
        edit.beginEditBlock();
        RemoveText(document, 0, oldLength + 1);
        firstNew.putOn(document.begin());
        edit.endEditBlock();
    }
    // A view of short words after one of long words wraps as the box does.
    QTextOption option = document.defaultTextOption();
    if (!longWords && option.wrapMode() != box.wordWrapMode()) {
        option.setWrapMode(box.wordWrapMode());
        document.setDefaultTextOption(option);
    }
    if (oldLength >= kLargeText) GiveBackFreedMemory();
    document.setUndoRedoEnabled(undoKept);
    document.setProperty(kBeingFilled, false);
    WatchWholeReplacement(document, box.wordWrapMode());
    box.setTextCursor(QTextCursor(&document));
    quiet.unblock();
    emit box.textChanged();
}

// Reads RTF piece by piece into the filler.
void FillFromRtf(DocumentFiller& filler, const RtfPieces& write) {
    RtfPieceReader reader(filler);
    write([&reader](std::string_view piece) { reader.read(piece); });
    reader.finish();
}

}  // namespace

void SetRichDocument(QTextEdit& box, const RichDocument& document) { SetRichDocument(box, document, box.font()); }

void SetRichDocument(QTextEdit& box, const RichDocument& document, const QFont& font) {
    ProgressSink& progress = host().progress();
    progress.setRange(0, static_cast<double>(document.paragraphs.size()));
    FillBox(box, font, [&document](DocumentFiller& filler) {
        for (const RichParagraph& p : document.paragraphs) {
            for (const RichRun& r : p.runs) filler.run(r.text, r.format);
            filler.paragraphEnd(p.format, p.markFormat);
        }
    }, true);
    progress.setValue(0);
}

void SetRtfInPieces(QTextEdit& box, const RtfPieces& write, const QFont& font) {
    FillBox(box, font, [&write](DocumentFiller& filler) { FillFromRtf(filler, write); }, false);
}

RichDocument RichDocumentOf(const QTextDocument& document) {
    RichDocument doc;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        RichParagraph p;
        p.format = FromQt(block.blockFormat());
        p.markFormat = FromQt(block.charFormat());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            QString text = fragment.text();
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            AppendRun(p, fromQString(text), FromQt(fragment.charFormat()));
        }
        doc.paragraphs.push_back(std::move(p));
    }
    return doc;
}

void SetRtf(QTextEdit& box, const std::string& rtf) {
    SetRtfInPieces(box, [&rtf](const RtfOut& out) { out(rtf); }, box.font());
}

std::string RtfOf(const QTextEdit& box) { return WriteRtf(RichDocumentOf(*box.document())); }

long HighlightAll(QTextEdit& box, const std::string& sFind, long& lStart) {
    if (lStart == 0) lStart = 1;
    const QString needle = toQString(sFind);
    if (needle.isEmpty()) return 0;
    const QString text = box.document()->toRawText();
    std::vector<int> found;
    for (qsizetype at = lStart - 1 < text.size() ? text.indexOf(needle, lStart - 1, Qt::CaseSensitive) : -1; at >= 0;
         at = text.indexOf(needle, at + needle.size(), Qt::CaseSensitive))
        found.push_back(static_cast<int>(at));
    QTextCharFormat highlight;
    highlight.setForeground(QColor(255, 0, 0));
    highlight.setFontWeight(QFont::Bold);
    MergeInPieces(*box.document(), found, static_cast<int>(needle.size()), highlight);
    QTextCursor c = box.textCursor();
    if (!found.empty()) {
        c.setPosition(found.back());
        lStart = static_cast<long>(found.back() + 1 + needle.size());
    }
    box.setTextCursor(c);
    return static_cast<long>(found.size());
}

std::string ColoredRunAtCaret(QTextEdit& box, const QColor& color) {
    const QTextDocument* document = box.document();
    QTextCursor caret = box.textCursor();
    if (ColorAt(document, caret.position()) != color) return "";
    int p = caret.position();
    // The colour at a position is that of the character before it.
    int start = 0;
    for (int i = p; i >= 1; --i) {
        if (ColorAt(document, i) != color) {
            start = i;
            break;
        }
    }
    const int length = document->characterCount() - 1;  // without the final paragraph mark
    int end = length;
    for (int i = start + 1; i <= length; ++i) {
        if (ColorAt(document, i) != color) {
            end = i - 1;
            break;
        }
    }
    QTextCursor run(box.document());
    run.setPosition(start);
    run.setPosition(end, QTextCursor::KeepAnchor);
    box.setTextCursor(run);
    return fromQString(run.selectedText().replace(QChar::ParagraphSeparator, QLatin1Char('\n')));
}

void SetPlainDisplayText(QTextEdit& box, const QString& text) {
    box.setCurrentCharFormat(QTextCharFormat());
    box.setPlainText(text);
}

}  // namespace korvi
