#include <gtest/gtest.h>

#include <QApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "foundation/rtfUtil.h"
#include "foundation/ui/RichTextBox.h"
#include "support/QtApp.h"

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

// A document edited in the display (no twips stored) still converts.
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
