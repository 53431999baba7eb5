/*
 * Reads MEGA text by first reducing it to its data lines and then choosing a layout from the first
 * of them, and writes the sequential layout. RemoveCommands runs once for commands and once for
 * comments, leaving a marker line where a whole line vanished; ReadMEGA drops the markers only
 * after the lines have been numbered. Writing goes from WriteMEGA through MEGAText to the save,
 * with the title passed in by the caller.
 */
#include "seqio/formats/ReadSeqMega.h"

#include <algorithm>

#include "foundation/DateText.h"
#include "foundation/StrUtil.h"

#include "foundation/Host.h"
#include "foundation/HostRequests.h"

namespace korvi::seqio {

namespace {

constexpr const char* kSource = "ReadMEGA";
// What stands in the place of a command line that vanished, so that the
// lines keep their numbers (the text holds no NUL of its own).
constexpr std::string_view kGoneLine("\0", 1);

// Deletes every stretch from `open` through the next `close` (commands "!...;"
// and comments "[...]"); one that stands alone on its line takes the line
// with it, one at the end of a line leaves the break. An opening character
// without a closing one after it goes alone.
std::string RemoveCommands(std::string_view text, char open, char close) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != open) {
            out += text[at];
            continue;
        }
        const std::size_t end = text.find(close, at);
        // The text after an unclosed opening character stays and is copied on as usual.
        if (end == std::string_view::npos) continue;
        // On the first line find_last_of gives npos, and adding 1 wraps it to 0, the start of the
        // text.
        const std::size_t lineStart = out.find_last_of('\n') + 1;
        // This looks at the output, not the input, so a stretch already removed earlier on the
        // same line does not count as text.
        const bool aloneOnLine = out.find_first_not_of(' ', lineStart) == std::string::npos;
        at = end;
        if (aloneOnLine && at + 1 < text.size() && text[at + 1] == '\n') {
            // Indentation before the stretch goes too, and the line break is copied by the next
            // round: "  !x;" on its own line leaves a line holding just the marker.
            out.resize(lineStart);
            out += kGoneLine;
        }
    }
    return out;
}

}  // namespace

SeqRecords ReadMEGA(std::string_view sText, const std::string& sFile) {
    sText = CheckSeqText(kSource, sFile, sText);
    std::string text(sText);
    std::replace(text.begin(), text.end(), '\t', ' ');
    // The pairs must go first; replacing a lone CR first would turn each CR LF into two breaks and
    // double the line count.
    text = ReplaceAll(ReplaceAll(text, "\r\n", "\n"), "\r", "\n");
    const std::size_t firstLineEnd = text.find('\n');
    // The "#mega" line goes first, so that "#" inside a title cannot start the data.
    const bool megaLine = text.rfind("#", 0) == 0 && firstLineEnd != std::string::npos;
    // The cut text begins with the break of the "#mega" line, so that line still counts in
    // `before`. Commands go before comments, so a "[" inside a command vanishes with it.
    const std::string body =
        RemoveCommands(RemoveCommands(megaLine ? std::string_view(text).substr(firstLineEnd) : text, '!', ';'), '[', ']');
    const std::size_t data = body.find('#');
    if (data == std::string::npos) FailSeqRead(kSource, sFile, 0, "no sequence name line (\"#name\") found.");
    // The lines are views into `body`, which must stay unchanged while they are used.
    std::vector<TextLine> lines = SplitTextLines(std::string_view(body).substr(data));
    // With "#mega", a title command, an empty line and then "#a", three breaks come before "#a",
    // and 3 is added to its number.
    const long before = static_cast<long>(std::count(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(data), '\n'));
    // A marker left in would end a block in the interleaved layout or add a NUL to a sequence in
    // the sequential one. The first line starts with "#", so it survives and `lines` is never
    // empty below.
    std::erase_if(lines, [](const TextLine& line) { return line.text == kGoneLine; });
    for (TextLine& line : lines) line.number += before;
    // A first line "#a ACGT" means interleaved, "#a" alone sequential.
    const bool interleaved = TrimView(lines[0].text).find(' ') != std::string_view::npos;
    if (interleaved) {
        InterleavedBlocks blocks(kSource, sFile);
        for (const TextLine& line : lines) {
            const std::string_view trimmed = &line == &lines[0] ? TrimView(line.text) : line.text;
            // A "#" counts only as the first character, so an indented line ends the block.
            if (trimmed.empty() || trimmed[0] != '#') {
                blocks.endBlock();
                continue;
            }
            const std::size_t blank = trimmed.find(' ');
            const std::string_view token = trimmed.substr(0, blank);
            // The name starts after the last "#" of the first word: "##a" gives "a". A line with a
            // name alone adds an empty piece.
            blocks.addLine(token.substr(token.rfind('#') + 1),
                           blank == std::string_view::npos ? std::string_view() : trimmed.substr(blank + 1),
                           line.number);
        }
        SeqRecords records = blocks.finish();
        // Blanks between groups must go before the lengths are compared.
        for (std::string& sequence : records.sSeq) sequence = WithoutBlanks(sequence);
        RequireEqualLengths(kSource, sFile, records);
        records.lSeqLen = static_cast<std::int32_t>(records.sSeq[0].size());
        return records;
    }
    SeqRecords records;
    for (const TextLine& line : lines) {
        if (!line.text.empty() && line.text[0] == '#') {
            records.sSeqName.emplace_back(TrimView(line.text.substr(1)));
            records.sSeq.emplace_back();
        } else {
            // back() is valid because the first line begins with "#" and has already opened a
            // record. Lengths are not compared in this layout.
            records.sSeq.back() += WithoutBlanks(line.text);
        }
    }
    records.lNumSeq = static_cast<std::int32_t>(records.sSeq.size());
    records.lSeqLen = static_cast<std::int32_t>(records.sSeq[0].size());
    return records;
}

std::string AskMEGATitle() {
    return host().inputBox({"Enter a brief title (description)", "MEGA Output", ""}).value_or("");
}

std::string MEGAText(const std::string& title, std::time_t now, const std::vector<std::string>& sSeq,
                     const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen) {
    const std::string date = DateText(now, "%A, %B %d, %Y");
    std::string text = std::string("#mega") + kCrLf + "!TITLE " + title + kCrLf + "      Number of Sequences: " +
                       std::to_string(lNumSeq) + ". Sequence Length:" + std::to_string(lSeqLen) + kCrLf +
                       "      Output on " + date + ";" + kCrLf;
    // The index of the last line of 60: length 120 gives 1 (two lines), 130 gives 2 (three lines),
    // and 0 gives -1, so no line is written.
    const long lastLine = lSeqLen / 60 - (lSeqLen % 60 == 0 ? 1 : 0);
    std::size_t total = text.size() + 2000;
    // An estimate for reserve: 5 covers "#" and two CR LF, 62 a full line with its CR LF.
    for (long i = 0; i < lNumSeq; ++i) total += sSeqName[i].size() + 5 + static_cast<std::size_t>((lastLine + 1) * 62);
    text.reserve(total);
    for (long i = 0; i < lNumSeq; ++i) {
        text += kCrLf;
        text += "#" + sSeqName[i] + kCrLf;
        for (long k = 0; k <= lastLine; ++k) {
            // append throws when its start lies beyond the end of the string. The test prevents
            // that, and a shorter sequence gets empty lines instead.
            if (static_cast<std::size_t>(60 * k) < sSeq[i].size()) text.append(sSeq[i], 60 * k, 60);
            text += kCrLf;
        }
    }
    return text;
}

void WriteMEGA(const std::string& sFile, const std::string& title, const std::vector<std::string>& sSeq,
               const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen) {
    SaveSeqText("WriteMEGA", sFile, MEGAText(title, std::time(nullptr), sSeq, sSeqName, lNumSeq, lSeqLen));
}

}  // namespace korvi::seqio
