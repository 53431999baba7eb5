#pragma once
// The program's own small RTF reader and writer. Reports that need colour
// (the introduction, the coloured sequence views, the sequence editor) are
// written as RTF; the display turns a document of styled runs into its own
// text format and back. The reader understands the control words this program
// writes and reads other RTF as far as its control words go: unknown words and
// destination groups are skipped, and malformed input (unbalanced braces,
// truncated text, wild numbers) never fails.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvi {

struct RgbColor {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    bool operator==(const RgbColor&) const = default;
};

// Character formatting of a run. An empty font name and no colour mean the
// display's defaults.
struct RichCharFormat {
    std::string font;
    int halfPoints = 24;                // \fs: font size in half points
    std::optional<RgbColor> color;      // \cf: none is the automatic colour
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool operator==(const RichCharFormat&) const = default;
};

enum class RichAlign { Left, Center, Right, Justify };

// Paragraph formatting; distances in twips.
struct RichParaFormat {
    int leftIndent = 0;       // \li
    int rightIndent = 0;      // \ri
    int firstIndent = 0;      // \fi
    int spaceBefore = 0;      // \sb
    int spaceAfter = 0;       // \sa
    int lineSpacing = 0;      // \sl: 0 single; >0 at least; <0 exactly (twips)
    bool lineMultiple = false;  // \slmult1: \sl is a multiple of 240 twips
    RichAlign align = RichAlign::Left;
    bool operator==(const RichParaFormat&) const = default;
};

// Text is UTF-8. Inside a run "\t" is a tab and "\n" a line break that does
// not end the paragraph.
struct RichRun {
    std::string text;
    RichCharFormat format;
    bool operator==(const RichRun&) const = default;
};

struct RichParagraph {
    RichParaFormat format;
    std::vector<RichRun> runs;
    // Character format at the paragraph mark: it sizes an empty paragraph.
    RichCharFormat markFormat;
    bool operator==(const RichParagraph&) const = default;
};

struct RichDocument {
    std::vector<RichParagraph> paragraphs;
    bool operator==(const RichDocument&) const = default;
    // The text without formatting, paragraphs joined by "\n".
    std::string plainText() const;
};

// Reads RTF (or anything else: text without "{\rtf" is read as RTF body).
RichDocument ReadRtf(const std::string& rtf);

// What a reader of RTF hands on as it reads: the runs of a paragraph as they
// come, then the paragraph's end with the formats it ends with.
class RichTextSink {
public:
    virtual void run(const std::string& text, const RichCharFormat& format) = 0;
    virtual void paragraphEnd(const RichParaFormat& format, const RichCharFormat& markFormat) = 0;

protected:
    ~RichTextSink() = default;
};

// Gathers what a reader hands on into a whole document.
class RichDocumentBuilder : public RichTextSink {
public:
    void run(const std::string& text, const RichCharFormat& format) override;
    void paragraphEnd(const RichParaFormat& format, const RichCharFormat& markFormat) override;

    RichDocument document;

private:
    RichParagraph paragraph_;
};

// Reads RTF that comes piece by piece, as ReadRtf reads it whole, and hands
// on what it reads, so that a long document never stands whole in memory. A
// piece may end anywhere, also inside a control word.
class RtfPieceReader {
public:
    explicit RtfPieceReader(RichTextSink& sink);
    ~RtfPieceReader();
    void read(std::string_view piece);
    // The text is over: a last paragraph without \par ends here.
    void finish();

    class Parser;  // the reader's own, behind this handle

private:
    std::unique_ptr<Parser> parser_;
};

// Where a writer of RTF hands its pieces, and a writer that hands them there.
using RtfOut = std::function<void(std::string_view)>;
using RtfPieces = std::function<void(const RtfOut&)>;

// The pieces joined.
std::string WholeRtf(const RtfPieces& write);
// Writes the document as RTF that ReadRtf reads back to an equal document.
std::string WriteRtf(const RichDocument& document);

// Text (UTF-8) escaped for an RTF body: "\\", "{" and "}" escaped, tabs and
// line breaks as control words, other characters beyond ASCII as \'hh or \u.
std::string EscapeRtfText(const std::string& text);

// Appends the code point in UTF-8; one that is no character (a surrogate,
// beyond U+10FFFF) as U+FFFD.
void AppendUtf8(std::string& out, char32_t cp);

// Appends a run to a paragraph, joining it with the last run when the
// formats are equal; empty text is dropped.
void AppendRun(RichParagraph& paragraph, const std::string& text, const RichCharFormat& format);

}  // namespace korvi
