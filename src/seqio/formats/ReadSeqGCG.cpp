/*
 * Turns three sequence layouts into SeqRecords and builds one of them, MSF, as text. Each reader
 * checks the text, takes TABs as blanks and cuts it into numbered lines, whose numbers serve the
 * failure messages. The two alignment readers hand each name and piece to an InterleavedBlocks,
 * call endBlock at separating lines and compare lengths only once finish() has returned the
 * records. Writing runs from WriteMSF through MSFText, which checks the lengths first, to the save
 * and then the report of changed names.
 */
#include "seqio/formats/ReadSeqGCG.h"

#include <algorithm>

#include "foundation/AsciiCase.h"
#include "foundation/CharFilters.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqTextLayouts.h"

namespace korvi::seqio {

namespace {

// Cuts at the first blank only, so padding after the name stays in the piece for the caller to
// drop: "abc  ACGT" gives "abc" and " ACGT". Both results are views into the line's text.
std::pair<std::string_view, std::string_view> NameAndPiece(const TextLine& line, const std::string& source,
                                                           const std::string& file) {
    const std::size_t blank = line.text.find(' ');
    if (blank == std::string_view::npos)
        FailSeqRead(source, file, line.number, "the line holds no blank between a name and its sequence.");
    return {line.text.substr(0, blank), line.text.substr(blank + 1)};
}

bool IsNumber(std::string_view text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Without a blank, find gives npos and substr returns the whole line.
std::string_view FirstBlankWord(std::string_view line) { return line.substr(0, line.find(' ')); }
std::string_view LastWord(std::string_view line) {
    const std::size_t blank = line.rfind(' ');
    return blank == std::string_view::npos ? line : line.substr(blank + 1);
}

}  // namespace

SeqRecords ReadClustal(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadClustal", sFile, sText), withoutTabs);
    const std::vector<TextLine> lines = SplitTextLines(text);
    InterleavedBlocks blocks("ReadClustal", sFile);
    for (std::size_t t = 1; t < lines.size(); ++t) {
        // Trimming first brings a conservation mark to the front even where the line is indented
        // to stand under the residues.
        const TextLine line{TrimView(lines[t].text), lines[t].number};
        if (line.text.empty() || line.text[0] == '*' || line.text[0] == ':' || line.text[0] == '.') {
            blocks.endBlock();
            continue;
        }
        const auto [name, piece] = NameAndPiece(line, "ReadClustal", sFile);
        blocks.addLine(name, piece, line.number);
    }
    SeqRecords records = blocks.finish();
    // Cleaning has to come before the length check: residue counts at the line ends can differ in
    // digits, as 9 and 10 do, and would make equal sequences look unequal.
    for (std::string& sequence : records.sSeq) sequence = CleanSeqText(sequence);
    RequireEqualLengths("ReadClustal", sFile, records);
    records.lSeqLen = static_cast<std::int32_t>(records.sSeq[0].size());
    return records;
}

SeqRecords ReadGCGSingle(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadGCGSingle", sFile, sText), withoutTabs);
    const std::vector<TextLine> lines = SplitTextLines(text);
    const auto nameLine = std::find_if(lines.begin(), lines.end(), [](const TextLine& line) {
        const std::string_view trimmed = TrimView(line.text);
        return !trimmed.empty() && trimmed.substr(0, 2) != "!!";
    });
    // The search starts at the name line, so a ".." in a "!!" line above it does not end the
    // header. If there is no name line, this search is empty too and the failure below keeps
    // nameLine from being dereferenced.
    const auto dots = std::find_if(nameLine, lines.end(), [](const TextLine& line) {
        return line.text.find("..") != std::string_view::npos;
    });
    if (dots == lines.end())
        FailSeqRead("ReadGCGSingle", sFile, lines.back().number,
                    "no line holds \"..\", which ends the header of a GCG file.");
    SeqRecords records;
    ResizeRecords(records, 1);
    // The header line "name  Length: n ... .." names the sequence where it can.
    const std::string_view header = TrimView(dots->text);
    // The blank before "Length:" means that some word stands in front of it in the trimmed line,
    // and that word is the name.
    const bool named = header.find(" Length:") != std::string_view::npos;
    records.sSeqName[0] = std::string(FirstBlankWord(named ? header : TrimView(nameLine->text)));
    std::string& sequence = records.sSeq[0];
    for (auto line = dots + 1; line != lines.end(); ++line) {
        const std::string_view trimmed = TrimView(line->text);
        // The text before the first blank is the position number: "1 ACGT ACGT" adds "ACGTACGT". A
        // line without a blank is taken whole.
        const std::size_t space = trimmed.find(' ');
        sequence += WithoutBlanks(space == std::string_view::npos ? trimmed : trimmed.substr(space + 1));
    }
    sequence = UpperAscii(std::move(sequence));
    records.lSeqLen = static_cast<std::int32_t>(sequence.size());
    return records;
}

SeqRecords ReadMSF(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadMSF", sFile, sText), withoutTabs);
    const std::vector<TextLine> lines = SplitTextLines(text);
    auto line = std::find_if(lines.begin(), lines.end(), [](const TextLine& l) { return TrimView(l.text) == "//"; });
    if (line == lines.end())
        FailSeqRead("ReadMSF", sFile, lines.back().number, "no \"//\" line ends the header of the MSF file.");
    // Looks only at the last character of the outer words, so "1   50" is a ruler. The empty test
    // comes first and ends the skipping of neither blank lines nor rulers above the first block.
    const auto isRuler = [](std::string_view text) {
        return text.empty() || (FirstBlankWord(text).ends_with('1') && LastWord(text).ends_with('0'));
    };
    for (++line; line != lines.end() && isRuler(TrimView(line->text)); ++line) {
    }
    InterleavedBlocks blocks("ReadMSF", sFile);
    for (; line != lines.end(); ++line) {
        const TextLine trimmed{TrimView(line->text), line->number};
        // Later rulers such as "51   100" need numbers at both ends. A sequence named by digits
        // alone still counts as data, since in "7 ACGT" the last word is no number.
        if (trimmed.text.empty() || IsNumber(trimmed.text) ||
            (IsNumber(FirstBlankWord(trimmed.text)) && IsNumber(LastWord(trimmed.text)))) {
            blocks.endBlock();
            continue;
        }
        const auto [name, piece] = NameAndPiece(trimmed, "ReadMSF", sFile);
        blocks.addLine(name, WithoutBlanks(piece), trimmed.number);
    }
    SeqRecords records = blocks.finish();
    RequireEqualLengths("ReadMSF", sFile, records);
    return records;
}

// The weights run from 1 to 57 and start again, so character 58 weighs 1 once more. "ACG" gives
// 1*65 + 2*67 + 3*71 = 412.
int GCGCheckSum(std::string_view sequence) {
    long sum = 0;
    for (std::size_t i = 0; i < sequence.size(); ++i)
        sum += static_cast<long>(i % 57 + 1) * UpperAscii(sequence[i]);
    return static_cast<int>(sum % 10000);
}

std::string MSFText(std::time_t now, const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    long lNumSeq, long lSeqLen, const std::string& sSeqType, long lNameWidth, std::string& changes) {
    RequireSeqLength("WriteMSF", sSeq, sSeqName, lNumSeq, lSeqLen);
    changes.clear();
    std::vector<std::string> names;
    std::vector<int> checks;
    long total = 0;
    for (long i = 0; i < lNumSeq; ++i) {
        // A blank inside a name would make ReadMSF cut the name there and take its remainder as
        // sequence.
        names.push_back(ReplaceAll(sSeqName[i], " ", "_"));
        if (names.back() != sSeqName[i]) changes += sSeqName[i] + " -> " + names.back() + kCrLf;
        // Only the first lSeqLen characters count towards the check value, matching the length
        // stated in the header.
        checks.push_back(GCGCheckSum(std::string_view(sSeq[i]).substr(0, static_cast<std::size_t>(lSeqLen))));
        total += checks.back();
    }
    std::tm local{};
    localtime_r(&now, &local);
    // Fixed English names keep the date independent of the locale; tm_mon counts from 0 and so
    // indexes the table directly.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                         "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    const std::string date = std::string(months[local.tm_mon]) + " " + std::to_string(local.tm_mday) + " " +
                             std::to_string(local.tm_year + 1900) + " " + std::to_string(local.tm_hour) + ":" +
                             std::to_string(local.tm_min);
    // The file's check value is the sum of the sequences' values, again modulo 10000: 9000 and
    // 3000 give 2000.
    std::string text = std::string("PileUp") + kCrLf + kCrLf + "Sequences in KORVI  MSF: " + std::to_string(lSeqLen) +
                       "  Type: " + (sSeqType == "AA" ? "P " : "N ") + date + "  Check:" +
                       FormatIntFixed(total % 10000, 9) + " .." + kCrLf + kCrLf;
    // lNameWidth is a minimum. The loop widens it to the longest name, so it is final only when
    // the blocks are built below.
    int width = static_cast<int>(lNameWidth);
    for (long i = 0; i < lNumSeq; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i)];
        width = std::max(width, static_cast<int>(name.size()));
        // One more than the name's length keeps at least one blank before "Len:": a name of 20
        // characters gets 21 columns, one of 5 gets 17.
        text += "Name: " + PadFixed(name, std::max(17, static_cast<int>(name.size()) + 1), true) + "Len:  " +
                std::to_string(lSeqLen) + "  Check:" + FormatIntFixed(checks[static_cast<std::size_t>(i)], 9) +
                "  Weight:  1.00" + kCrLf;
    }
    text += std::string(kCrLf) + "//" + kCrLf + kCrLf;
    // The blocks take the changed names, not sSeqName, so that they agree with the "Name:" lines.
    return text + BuildGroupedBlocks(sSeq, names, false, lSeqLen, lNumSeq, width, 10, 5);
}

void WriteMSF(const std::string& sFile, const std::vector<std::string>& sSeq,
              const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen, const std::string& sSeqType,
              long lNameWidth) {
    std::string changes;
    // MSFText fills `changes` while this argument is built, so the report has to follow this call.
    SaveSeqText("WriteMSF", sFile,
                MSFText(std::time(nullptr), sSeq, sSeqName, lNumSeq, lSeqLen, sSeqType, lNameWidth, changes));
    ReportChangedNames(sFile, changes);
}

}  // namespace korvi::seqio
