#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <QTextCursor>
#include <QTextEdit>

#include "foundation/CancelRequest.h"
#include "foundation/rtfUtil.h"
#include "foundation/ui/RichTextBox.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"

using namespace korvi;

namespace {

class RichTextBoxTest : public ::testing::Test {
protected:
    QApplication& app = test::EnsureQApplication();
    QTextEdit box;

    QColor colorOf(int position) {
        QTextCursor c(box.document());
        c.setPosition(position + 1);
        auto brush = c.charFormat().foreground();
        return brush.style() == Qt::NoBrush ? QColor(Qt::black) : brush.color();
    }
    bool boldAt(int position) {
        QTextCursor c(box.document());
        c.setPosition(position + 1);
        return c.charFormat().fontWeight() >= QFont::Bold;
    }
};


TEST_F(RichTextBoxTest, DocumentSurvivesTheDisplay) {
    const std::string rtf =
        "{\\rtf1{\\fonttbl{\\f0 Times New Roman;}{\\f1 Courier;}}{\\colortbl ;\\red0\\green0\\blue255;}"
        "\\pard\\li284\\ri100\\fi-120\\sb40\\sa160\\sl252\\slmult1\\qc\\cf1\\f0\\fs28 Blue\\cf0\\b  bold\\b0\\i "
        "it\\line next\\par\\pard\\sl-300\\f1\\fs20 fixed\\tab x\\par\\pard\\f1\\fs20\\par}";
    RichDocument doc = ReadRtf(rtf);
    SetRtf(box, rtf);
    EXPECT_EQ(RichDocumentOf(*box.document()), doc);
    EXPECT_EQ(ReadRtf(RtfOf(box)), doc);

    QTextBlock first = box.document()->begin();
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
    EXPECT_DOUBLE_EQ(first.blockFormat().lineHeight(), 105.0);
    EXPECT_EQ(colorOf(0), QColor(0, 0, 255));
    EXPECT_EQ(box.toPlainText(), QString("Blue boldit\nnext\nfixed\tx\n"));
}

// A coloured view's rows: `count` paragraphs of 1,000 residues in four colours.
RichDocument ColouredRows(int count) {
    const RgbColor colours[] = {{200, 0, 0}, {0, 150, 0}, {0, 0, 220}, {120, 0, 120}};
    RichDocument document;
    for (int row = 0; row < count; ++row) {
        RichParagraph p;
        AppendRun(p, "row" + std::to_string(row) + " ", RichCharFormat{"Courier New", 20, {}, false, false, false});
        for (int k = 0; k < 250; ++k) {
            const int base = (row + k * 7) % 4;
            AppendRun(p, std::string(4, "ACGT"[base]), RichCharFormat{"Courier New", 20, colours[base], false, false, false});
        }
        document.paragraphs.push_back(std::move(p));
    }
    return document;
}

// The blocks of the box that the display has laid out.
int LaidOutBlocks(const QTextEdit& box) {
    int count = 0;
    for (QTextBlock b = box.document()->begin(); b.isValid(); b = b.next())
        count += b.layout() && b.layout()->lineCount() > 0;
    return count;
}

// The scripted Host, noting at every poll of its Stop how much of the box's
// document there is and how much of it is laid out.
class WatchingHost : public test::ScriptedHost {
public:
    explicit WatchingHost(const QTextEdit& box) : box_(box) {}
    ProgressSink& progress() override { return watch_; }

    struct Seen {
        int blocks, laidOut;
    };
    std::vector<Seen> polls;

private:
    class Watch : public ProgressSink {
    public:
        explicit Watch(WatchingHost& owner) : owner_(owner) {}
        void setRange(double minimum, double maximum) override { owner_.ScriptedHost::progress().setRange(minimum, maximum); }
        void setValue(double value) override { owner_.ScriptedHost::progress().setValue(value); }
        void beginRun() override { owner_.ScriptedHost::progress().beginRun(); }
        void endRun() override { owner_.ScriptedHost::progress().endRun(); }
        bool cancelRequested() override {
            owner_.polls.push_back({owner_.box_.document()->blockCount(), LaidOutBlocks(owner_.box_)});
            return owner_.ScriptedHost::progress().cancelRequested();
        }

    private:
        WatchingHost& owner_;
    };
    const QTextEdit& box_;
    Watch watch_{*this};
};

// A long document is laid out piece by piece, each piece before the Stop is
// asked about again, and is the document the display shows in the end; the
// box hears of it once, when it is whole.
TEST_F(RichTextBoxTest, ALongDocumentIsLaidOutInPiecesBetweenAsksWhetherToStop) {
    box.resize(600, 400);
    box.show();
    WatchingHost ui(box);
    test::UseHost use(ui);
    int changes = 0;
    QObject::connect(&box, &QTextEdit::textChanged, [&changes] { ++changes; });
    const RichDocument rows = ColouredRows(40);
    QFont font("Courier New");
    font.setPointSize(10);

    SetRichDocument(box, rows, font);
    ASSERT_GE(ui.polls.size(), 10u) << "the layout of 40,000 characters went without asking whether to stop";
    for (const auto& seen : ui.polls) EXPECT_EQ(seen.laidOut, seen.blocks) << "a piece was left to lay out later";
    EXPECT_EQ(LaidOutBlocks(box), 40);
    EXPECT_EQ(RichDocumentOf(*box.document()), rows);
    EXPECT_EQ(box.font(), font);
    EXPECT_EQ(box.textCursor().position(), 0);
    EXPECT_EQ(changes, 1);
}

// Stopped in the middle of the layout, the box shows what it showed before,
// in its font, with its selection, and nobody heard of a change.
TEST_F(RichTextBoxTest, StoppedTheBoxShowsWhatItShowedBefore) {
    box.show();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    SetRtf(box, RTFHeader(false) + "\\cf2 blue\\cf0  black\\par }");
    const RichDocument before = RichDocumentOf(*box.document());
    const QFont font = box.font();
    QTextCursor selection(box.document());
    selection.setPosition(1);
    selection.setPosition(3, QTextCursor::KeepAnchor);
    box.setTextCursor(selection);
    int changes = 0;
    QObject::connect(&box, &QTextEdit::textChanged, [&changes] { ++changes; });

    ui.requestCancelAfter(5);
    QFont larger = font;
    larger.setPointSize(font.pointSize() + 4);
    EXPECT_FALSE(RunUnlessCancelled([&] { SetRichDocument(box, ColouredRows(40), larger); }));
    EXPECT_EQ(RichDocumentOf(*box.document()), before);
    EXPECT_EQ(box.font(), font);
    EXPECT_EQ(box.textCursor().selectedText(), "lu");
    EXPECT_EQ(changes, 0);
}

// A view stopped over a view the box has laid out: the box shows the same
// document again with every block still laid out, none of it laid out anew;
// a view that runs to its end over it is laid out once, as it comes, and the
// lines of the view before it are gone.
TEST_F(RichTextBoxTest, StoppedOverALaidOutViewTheBoxShowsItWithoutLayingItOutAgain) {
    box.resize(600, 400);
    box.show();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    QFont font("Courier New");
    font.setPointSize(10);
    const RichDocument first = ColouredRows(40);
    SetRichDocument(box, first, font);
    const QTextDocument* shown = box.document();
    ASSERT_EQ(LaidOutBlocks(box), 40);

    ui.requestCancelAfter(5);
    EXPECT_FALSE(RunUnlessCancelled([&] { SetRichDocument(box, ColouredRows(60), font); }));
    EXPECT_EQ(box.document(), shown);
    EXPECT_EQ(box.document()->blockCount(), 40);
    EXPECT_EQ(LaidOutBlocks(box), 40) << "the view shown before was laid out again";
    EXPECT_EQ(RichDocumentOf(*box.document()), first);

    // A view of rows longer than any line wraps anywhere while it comes; stopped,
    // the view before it wraps as it did.
    RichDocument longRows;
    for (int k = 0; k < 40; ++k) {
        RichParagraph p;
        AppendRun(p, std::string(1500, "ACGT"[k % 4]), RichCharFormat{"Courier New", 20, {}, false, false, false});
        longRows.paragraphs.push_back(std::move(p));
    }
    const QTextOption::WrapMode wrap = box.document()->defaultTextOption().wrapMode();
    ui.requestCancelAfter(5);
    EXPECT_FALSE(RunUnlessCancelled([&] { SetRichDocument(box, longRows, font); }));
    EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), wrap);
    EXPECT_EQ(RichDocumentOf(*box.document()), first);

    test::ScriptedHost unstopped;
    test::UseHost useUnstopped(unstopped);
    const RichDocument next = ColouredRows(60);
    SetRichDocument(box, next, font);
    EXPECT_EQ(RichDocumentOf(*box.document()), next);
    EXPECT_EQ(LaidOutBlocks(box), 60) << "the new view was laid out again once it was whole";
}

// Find All colours many occurrences piece by piece, each piece laid out
// before the Stop is asked about again; stopped, it takes back what it did.
TEST_F(RichTextBoxTest, ManyOccurrencesAreColouredInPiecesAndAStopTakesThemBack) {
    box.resize(600, 400);
    box.show();
    WatchingHost ui(box);
    test::UseHost use(ui);
    SetRichDocument(box, ColouredRows(40));
    const RichDocument before = RichDocumentOf(*box.document());
    const std::string shown = before.plainText();
    const long As = static_cast<long>(std::count(shown.begin(), shown.end(), 'A'));

    ui.polls.clear();
    long start = 1;
    EXPECT_EQ(HighlightAll(box, "A", start), As);
    ASSERT_GE(ui.polls.size(), 10u) << "colouring 10,000 occurrences went without asking whether to stop";
    for (const auto& seen : ui.polls) EXPECT_EQ(seen.laidOut, seen.blocks) << "a piece was left to lay out later";
    EXPECT_EQ(colorOf(static_cast<int>(shown.rfind('A'))), QColor(255, 0, 0));

    SetRichDocument(box, ColouredRows(40));
    QTextCursor caret(box.document());
    caret.setPosition(7);
    box.setTextCursor(caret);
    const int undoSteps = box.document()->availableUndoSteps();
    ui.requestCancelAfter(3);
    start = 5;
    EXPECT_FALSE(RunUnlessCancelled([&] { HighlightAll(box, "A", start); }));
    EXPECT_EQ(RichDocumentOf(*box.document()), before);
    EXPECT_EQ(start, 5);
    EXPECT_EQ(box.textCursor().position(), 7);
    EXPECT_EQ(box.document()->availableUndoSteps(), undoSteps);
}

// A document edited in the display (no twips stored) still converts.
// A line whose word is longer than any line the box shows wraps anywhere
// (by words, each of its lines would look for the word's end); its line
// still breaks after a row's name as a word boundary would. The document is
// the one given, and once the box shows other text, that text wraps by words
// again. A document of words that fit keeps the box's wrapping.
TEST_F(RichTextBoxTest, AWordLongerThanAnyLineWrapsAnywhereKeepingTheBreakAfterTheName) {
    box.resize(400, 300);
    box.show();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const RichCharFormat black{"Courier New", 20, {}, false, false, false};
    const RichCharFormat red{"Courier New", 20, RgbColor{255, 0, 0}, false, false, false};
    const auto row = [&](const std::string& name, std::size_t length) {
        RichParagraph p;
        if (!name.empty()) AppendRun(p, name + "  ", black);
        for (std::size_t k = 0; k < length; k += 2) AppendRun(p, "AC", k % 4 ? red : black);
        return p;
    };
    const auto word = [&](std::size_t letters) {
        RichParagraph p;
        AppendRun(p, std::string(letters, 'A'), black);
        return p;
    };
    const struct {
        const char* what;
        RichParagraph paragraph;
        bool anywhere;
        int firstLine;  // the characters of the block's first line; 0: as many as fit
    } cases[] = {
        {"a row of 5,000 residues after its name", row("seq1", 5000), true, 6},
        {"a line of 5,000 residues and nothing else", row("", 5000), true, 0},
        // Wider than the box, at any font of its size, and broken by words.
        {"a row of 100 residues after its name", row("seq1", 100), false, 6},
        // The edge: the shortest word that counts as long.
        {"a word of 1,000 letters", word(1000), true, 0},
        {"a word of 999 letters", word(999), false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RichDocument document;
        document.paragraphs = {row("first", 10), c.paragraph};
        SetRichDocument(box, document);
        EXPECT_EQ(RichDocumentOf(*box.document()), document);
        EXPECT_EQ(box.document()->defaultTextOption().wrapMode() == QTextOption::WrapAnywhere, c.anywhere);
        const QTextBlock block = box.document()->lastBlock();
        box.document()->documentLayout()->blockBoundingRect(block);  // laid out
        ASSERT_GT(block.layout()->lineCount(), 0);
        const int firstLine = block.layout()->lineAt(0).textLength();
        if (c.firstLine > 0)
            EXPECT_EQ(firstLine, c.firstLine) << "the line did not break after the name";
        else
            EXPECT_GT(firstLine, 20) << "the line broke before the box was full";
    }
    // Short words that add up to more than a long word are no long word.
    RichParagraph words;
    for (int k = 0; k < 300; ++k) AppendRun(words, "ACGT ", k % 2 ? red : black);
    SetRichDocument(box, RichDocument{{words}});
    EXPECT_NE(box.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
    SetRichDocument(box, RichDocument{{row("seq1", 5000)}});
    box.setPlainText("other text");
    EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), box.wordWrapMode());
}

// The box's old text goes whatever its length: one character or a lone
// paragraph mark is text to replace, not an empty box.
TEST_F(RichTextBoxTest, NewTextReplacesOldTextOfAnyLength) {
    const std::string rtf = "{\\rtf1 new text}";
    for (const char* old : {"", "x", "\n", "xy", "x\ny"}) {
        box.setPlainText(old);
        SetRtf(box, rtf);
        EXPECT_EQ(box.toPlainText().toStdString(), "new text") << "old text: \"" << old << '"';
        EXPECT_EQ(RichDocumentOf(*box.document()), ReadRtf(rtf)) << "old text: \"" << old << '"';
    }
}

TEST_F(RichTextBoxTest, PlainEditsConvertBackToRuns) {
    box.setPlainText("one\ntwo");
    RichDocument doc = RichDocumentOf(*box.document());
    ASSERT_EQ(doc.paragraphs.size(), 2u);
    EXPECT_EQ(doc.plainText(), "one\ntwo");
    EXPECT_EQ(ReadRtf(WriteRtf(doc)), doc);
}

TEST_F(RichTextBoxTest, MalformedRtfIsShown) {
    for (const char* rtf : {"{\\rtf1 {\\b unclosed", "}}{\\fs0\\li-999999 x", "\\", "{\\rtf1\\u-1?\\'zz\\cf99 y}"}) {
        SetRtf(box, rtf);
        EXPECT_EQ(ReadRtf(RtfOf(box)), RichDocumentOf(*box.document())) << rtf;
    }
}

TEST_F(RichTextBoxTest, HighlightAllColoursEveryOccurrence) {
    box.setPlainText("AAAA aa");
    long start = 0;
    EXPECT_EQ(HighlightAll(box, "AA", start), 2);
    EXPECT_EQ(start, 5);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(colorOf(i), QColor(255, 0, 0)) << i;
        EXPECT_TRUE(boldAt(i));
    }
    EXPECT_EQ(colorOf(5), QColor(Qt::black));
    EXPECT_EQ(box.textCursor().position(), 2);  // caret at the last occurrence

    long fromOne = 1;
    EXPECT_EQ(HighlightAll(box, "aa", fromOne), 1);
    long none = 1;
    EXPECT_EQ(HighlightAll(box, "zz", none), 0);
    EXPECT_EQ(none, 1);
    long empty = 1;
    EXPECT_EQ(HighlightAll(box, "", empty), 0);
}

TEST_F(RichTextBoxTest, ColoredRunAtCaretSelectsTheRun) {
    SetRtf(box, RTFHeader(false) + "\\cf2 blue\\cf0  black \\cf2 more\\par }");
    QTextCursor c = box.textCursor();
    c.setPosition(2);
    box.setTextCursor(c);
    EXPECT_EQ(ColoredRunAtCaret(box, QColor(0, 0, 255)), "blue");
    EXPECT_EQ(box.textCursor().selectedText(), "blue");

    c.setPosition(8);
    box.setTextCursor(c);
    EXPECT_EQ(ColoredRunAtCaret(box, QColor(0, 0, 255)), "");
    EXPECT_EQ(box.textCursor().position(), 8);
}

}  // namespace
