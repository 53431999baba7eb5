#include "foundation/ui/RichTextBox.h"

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

// An empty document that shows text as the given one does. It keeps no undo
// steps while it is filled.
std::unique_ptr<QTextDocument> EmptyLike(const QTextDocument& document) {
    auto empty = std::make_unique<QTextDocument>();
    empty->setDefaultFont(document.defaultFont());
    empty->setDefaultTextOption(document.defaultTextOption());
    empty->setDefaultStyleSheet(document.defaultStyleSheet());
    empty->setDocumentMargin(document.documentMargin());
    empty->setIndentWidth(document.indentWidth());
    empty->setUseDesignMetrics(document.useDesignMetrics());
    empty->setUndoRedoEnabled(false);
    return empty;
}

// Shows `document` in the box, owned as the box's own was, and hands back
// the document the box showed.
std::unique_ptr<QTextDocument> Exchange(QTextEdit& box, std::unique_ptr<QTextDocument> document) {
    QTextDocument* shown = box.document();
    document->setParent(shown->parent());
    shown->setParent(nullptr);
    box.setDocument(document.release());
    return std::unique_ptr<QTextDocument>(shown);
}

// Appends the paragraph (the first takes the document's first block) and
// returns its number of characters.
std::size_t AppendParagraph(QTextCursor& c, const RichParagraph& p, bool first) {
    if (first) {
        c.setBlockFormat(ToQt(p.format));
        c.setBlockCharFormat(ToQt(p.markFormat));
    } else {
        c.insertBlock(ToQt(p.format), ToQt(p.markFormat));
    }
    std::size_t characters = 1;
    for (const RichRun& r : p.runs) {
        QString text = toQString(r.text);
        text.replace(QLatin1Char('\n'), QChar::LineSeparator);
        c.insertText(text, ToQt(r.format));
        characters += static_cast<std::size_t>(text.size());
    }
    return characters;
}

// Fills the empty document piece by piece. The document lays out each piece
// as it is closed, so that the window is asked whether to stop between
// pieces, never after one long layout of the whole.
void FillInPieces(QTextDocument& target, const RichDocument& document) {
    ProgressSink& progress = host().progress();
    const std::vector<RichParagraph>& paragraphs = document.paragraphs;
    progress.setRange(0, static_cast<double>(paragraphs.size()));
    QTextCursor c(&target);
    std::size_t piece = 0;
    c.beginEditBlock();
    for (std::size_t i = 0; i < paragraphs.size(); ++i) {
        piece += AppendParagraph(c, paragraphs[i], i == 0);
        if (piece < kCharsPerPoll) continue;
        c.endEditBlock();
        piece = 0;
        progress.setValue(static_cast<double>(i + 1));
        ThrowIfCancelled("SetRichDocument");
        c.beginEditBlock();
    }
    c.endEditBlock();
    progress.setValue(0);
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

}  // namespace

void SetRichDocument(QTextEdit& box, const RichDocument& document) { SetRichDocument(box, document, box.font()); }

void SetRichDocument(QTextEdit& box, const RichDocument& document, const QFont& font) {
    // Nobody hears of the document before it is whole: a stopped run was
    // never shown (a view that covers the box goes when the box's text changes).
    QSignalBlocker quiet(box);
    const QFont former = box.font();
    const QTextCursor caret = box.textCursor();
    std::unique_ptr<QTextDocument> kept = Exchange(box, EmptyLike(*box.document()));
    box.setFont(font);
    try {
        FillInPieces(*box.document(), document);
    } catch (...) {
        Exchange(box, std::move(kept));
        box.setFont(former);
        box.setTextCursor(caret);
        throw;
    }
    box.document()->setUndoRedoEnabled(kept->isUndoRedoEnabled());
    box.setTextCursor(QTextCursor(box.document()));
    quiet.unblock();
    emit box.textChanged();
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

void SetRtf(QTextEdit& box, const std::string& rtf) { SetRichDocument(box, ReadRtf(rtf)); }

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

}  // namespace korvi
