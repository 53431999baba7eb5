#include <gtest/gtest.h>

#include "foundation/ErrHandler.h"
#include "foundation/RichText.h"
#include "foundation/rtfUtil.h"
#include "support/RunErrorChecks.h"

using namespace korvi;

namespace {

RichCharFormat Font(const std::string& name, int halfPoints) {
    RichCharFormat f;
    f.font = name;
    f.halfPoints = halfPoints;
    return f;
}

// Reading the written form gives the same document, and writing is stable.
void ExpectRoundTrip(const RichDocument& doc) {
    std::string rtf = WriteRtf(doc);
    RichDocument again = ReadRtf(rtf);
    EXPECT_EQ(again, doc) << rtf;
    EXPECT_EQ(WriteRtf(again), rtf);
}

}  // namespace

TEST(ReadRtf, FontsColoursSizesAndParagraphFormats) {
    const std::string rtf =
        "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\froman Times New Roman;}{\\f1\\fnil\\fcharset0 Courier;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "\\pard\\sa160\\sl252\\slmult1\\cf1\\f0\\fs28 Title\\par \\cf0\\fs22 plain \\b bold\\b0  \\i it\\i0\r\n"
        "\\par \\pard\\li284\\qc indented\\tab x\\par }";
    RichDocument doc = ReadRtf(rtf);
    ASSERT_EQ(doc.paragraphs.size(), 3u);

    const RichParagraph& title = doc.paragraphs[0];
    ASSERT_EQ(title.runs.size(), 1u);
    EXPECT_EQ(title.runs[0].text, "Title");
    EXPECT_EQ(title.runs[0].format.font, "Times New Roman");
    EXPECT_EQ(title.runs[0].format.halfPoints, 28);
    EXPECT_EQ(title.runs[0].format.color, (RgbColor{255, 0, 0}));
    EXPECT_EQ(title.format.spaceAfter, 160);
    EXPECT_EQ(title.format.lineSpacing, 252);
    EXPECT_TRUE(title.format.lineMultiple);

    const RichParagraph& body = doc.paragraphs[1];
    ASSERT_EQ(body.runs.size(), 4u);
    EXPECT_EQ(body.runs[0].text, "plain ");
    EXPECT_FALSE(body.runs[0].format.color.has_value());
    EXPECT_TRUE(body.runs[1].format.bold);
    EXPECT_EQ(body.runs[1].text, "bold");
    EXPECT_EQ(body.runs[2].text, " ");
    EXPECT_TRUE(body.runs[3].format.italic);

    const RichParagraph& last = doc.paragraphs[2];
    EXPECT_EQ(last.format.leftIndent, 284);
    EXPECT_EQ(last.format.spaceAfter, 0);
    EXPECT_EQ(last.format.align, RichAlign::Center);
    EXPECT_EQ(last.runs[0].text, "indented\tx");
    EXPECT_EQ(doc.plainText(), "Title\nplain bold it\nindented\tx");
}

TEST(ReadRtf, EscapesHexBytesAndUnicode) {
    struct Case {
        const char* rtf;
        const char* text;
    } cases[] = {
        {"{\\rtf1 a\\\\b\\{c\\}}", "a\\b{c}"},
        {"{\\rtf1 caf\\'e9 \\'93q\\'94}", "caf\xC3\xA9 \xE2\x80\x9Cq\xE2\x80\x9D"},
        {"{\\rtf1\\uc1 \\u945?\\u-10179?\\u-8704?}", "\xCE\xB1\xF0\x9F\x98\x80"},
        {"{\\rtf1\\uc0 \\u945 x}", "\xCE\xB1x"},
        {"{\\rtf1 a\\line b\\~c}", "a\nb\xC2\xA0" "c"},
        {"{\\rtf1 {\\*\\unknowndest hidden}{\\info{\\title t}}shown\\unknownword9 !}", "shown!"},
        {"plain text, no header", "plain text, no header"},
    };
    for (const Case& c : cases) EXPECT_EQ(ReadRtf(c.rtf).plainText(), c.text) << c.rtf;
}

// Broken input is read as far as it goes and never fails.
TEST(ReadRtf, MalformedInputIsReadWithoutFailing) {
    const std::string deep(5000, '{');
    const std::string cases[] = {
        "{\\rtf1 unbalanced {\\b bold",
        "}}}}text{{",
        "{\\rtf1 trailing backslash \\",
        "{\\rtf1 half hex \\'4",
        "{\\rtf1 bad hex \\'zz ok}",
        "{\\rtf1 \\fs-99999999999999999999 huge \\li99999999999 \\cf400 \\f77 x}",
        "{\\rtf1{\\fonttbl{\\f0 Unterminated font",
        "{\\rtf1{\\colortbl\\red999\\green-5;}\\cf1 c}",
        "{\\rtf1 \\u-10179? lone high surrogate \\u-8704 lone low}",
        "{\\rtf1 \\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa1 long word}",
        std::string("\0\x01\xff\xfe binary", 10),
    };
    for (const std::string& rtf : cases) {
        RichDocument doc = ReadRtf(rtf);
        ExpectRoundTrip(doc);
    }
    RichDocument nested = ReadRtf("{\\rtf1 " + deep + "deep text");
    EXPECT_EQ(nested.plainText(), "deep text");

    RichDocument clamped = ReadRtf("{\\rtf1 \\fs0 a\\fs99999 b\\li-99999 c}");
    EXPECT_EQ(clamped.paragraphs[0].runs[0].format.halfPoints, 24);
    EXPECT_EQ(clamped.paragraphs[0].runs[1].format.halfPoints, 3276);
    EXPECT_EQ(clamped.paragraphs[0].format.leftIndent, -31680);
}

// A document that comes in pieces reads as it reads whole, wherever the
// pieces are cut: inside a control word, its number, its closing blank, a
// hex byte or a Unicode character's fallback, and with or without a last
// \par; also a word of more letters, and a number of more digits and leading
// zeros, than the reader keeps of them, and a hyphen after such a word.
TEST(RtfPieceReader, ReadsAsTheWholeWhereverThePiecesAreCut) {
    const std::string cases[] = {
        RTFHeader(false) + "\\cf1 A\\cf2 C\\cf4 G\\par\\cf0 name\\cf3 U\\par }",
        "{\\rtf1{\\colortbl ;\\red0\\green0\\blue255;}\\pard\\li-284\\fi120\\cf1\\fs28 Bl\\'e9\\u8364? x\\line y\\par"
        "\\pard\\sl-300\\b bold\\b0  tail}",
        "{\\rtf1 trailing backslash \\",
        "{\\rtf1 half hex \\'4",
        "plain text, no header, no \\\\par at its end",
        // Words and numbers longer than the reader keeps of them.
        "{\\rtf1 a\\par" + std::string(40, 'x') + " b\\par c\\fs" + std::string(30, '0') + "28 d\\li-" +
            std::string(25, '9') + " e\\f" + std::string(12, '0') + "\\b x}",
        "{\\rtf1 unfinished \\fs" + std::string(50, '7'),
        // A word of as many letters as the reader keeps, and of one more and
        // many more, then a hyphen that is text (a letter after it) or a
        // minus (a digit after it).
        "{\\rtf1 a\\" + std::string(32, 'w') + "-x b\\" + std::string(33, 'w') + "-x c}",
        "{\\rtf1 a\\" + std::string(60, 'w') + "-x b\\" + std::string(40, 'w') + "-7 c\\" + std::string(33, 'w') +
            "- d}",
    };
    for (const std::string& rtf : cases) {
        SCOPED_TRACE(rtf);
        const RichDocument whole = ReadRtf(rtf);
        for (std::size_t cut = 0; cut <= rtf.size(); ++cut) {
            RichDocumentBuilder gathered;
            RtfPieceReader reader(gathered);
            reader.read(std::string_view(rtf).substr(0, cut));
            reader.read(std::string_view(rtf).substr(cut));
            reader.finish();
            EXPECT_EQ(gathered.document, whole) << "cut at " << cut << ", read \"" << gathered.document.plainText() << "\"";
        }
        RichDocumentBuilder byBytes;
        RtfPieceReader reader(byBytes);
        for (const char c : rtf) reader.read(std::string_view(&c, 1));
        reader.finish();
        EXPECT_EQ(byBytes.document, whole) << "read a byte at a time";
    }
}

TEST(WriteRtf, HandMadeDocumentsRoundTrip) {
    RichDocument doc;
    RichParagraph p1;
    p1.format.leftIndent = 284;
    p1.format.spaceAfter = 160;
    p1.format.lineSpacing = 252;
    p1.format.lineMultiple = true;
    RichCharFormat red = Font("Times New Roman", 28);
    red.color = RgbColor{255, 0, 0};
    AppendRun(p1, "Red title", red);
    RichCharFormat bold = Font("Courier", 20);
    bold.bold = true;
    bold.underline = true;
    AppendRun(p1, " bold {braces} \\ and tab\there", bold);
    p1.markFormat = bold;
    doc.paragraphs.push_back(p1);

    RichParagraph empty;  // an empty paragraph keeps its mark's font
    empty.markFormat = Font("Courier", 20);
    doc.paragraphs.push_back(empty);

    RichParagraph p3;
    p3.format.align = RichAlign::Right;
    p3.format.firstIndent = -200;
    p3.format.lineSpacing = -300;
    AppendRun(p3, "caf\xC3\xA9 \xE2\x82\xAC \xCE\xB1 \xF0\x9F\x98\x80 line\nbreak; 123", RichCharFormat{});
    RichCharFormat oddFont = Font("Odd;Name{x}\\", 22);
    oddFont.italic = true;
    oddFont.color = RgbColor{1, 2, 3};
    AppendRun(p3, "1 starts with a digit", oddFont);
    doc.paragraphs.push_back(p3);
    ExpectRoundTrip(doc);

    ExpectRoundTrip(RichDocument{});
}

TEST(AppendRun, JoinsRunsOfEqualFormat) {
    RichParagraph p;
    AppendRun(p, "a", RichCharFormat{});
    AppendRun(p, "", Font("X", 10));
    AppendRun(p, "b", RichCharFormat{});
    AppendRun(p, "c", Font("X", 10));
    ASSERT_EQ(p.runs.size(), 2u);
    EXPECT_EQ(p.runs[0].text, "ab");
}
