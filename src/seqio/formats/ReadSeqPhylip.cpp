#include "seqio/formats/ReadSeqPhylip.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqTextLayouts.h"
#include "foundation/HostRequests.h"
#include "tree/model/TreeText.h"

namespace korvi::seqio {

namespace {

// The first line's count and length, checked against what the text can hold.
void ReadCounts(const std::string& source, const std::string& file, const std::vector<TextLine>& lines,
                std::string_view countText, std::string_view lengthText, SeqRecords& records) {
    const long count = LeadingInt(countText);
    const long length = LeadingInt(lengthText);
    if (count < 1 || length < 1)
        FailSeqRead(source, file, lines[0].number,
                    "the first line must give the number of sequences and their length (found " +
                        tree::QuotedValue(lines[0].text) + ").");
    if (count > static_cast<long>(lines.size()) - 1)
        FailSeqRead(source, file, lines.back().number,
                    "the first line announces " + std::to_string(count) + " sequences, but the file ends after " +
                        std::to_string(lines.size() - 1) + " data lines.");
    std::size_t dataBytes = 0;
    for (std::size_t t = 1; t < lines.size(); ++t) dataBytes += lines[t].text.size();
    if (static_cast<double>(count) * static_cast<double>(length) > static_cast<double>(dataBytes))
        FailSeqRead(source, file, lines[0].number,
                    "the first line announces " + std::to_string(count) + " sequences of " + std::to_string(length) +
                        " characters, more than the file holds.");
    ResizeRecords(records, static_cast<std::size_t>(count));
    records.lSeqLen = static_cast<std::int32_t>(length);
}

// What the sequences of the stated length take, so that their room is taken at once.
std::size_t SequenceBytes(const SeqRecords& records) {
    return records.sSeq.size() * static_cast<std::size_t>(records.lSeqLen);
}

// Every sequence must have the stated length. Longer ones are cut to it when
// `cutLonger` (the user is told once); any other difference fails the read.
void CheckLengths(const std::string& source, const std::string& file, SeqRecords& records,
                  const std::vector<long>& startLines, bool cutLonger, const std::string& headline) {
    const auto length = static_cast<std::size_t>(records.lSeqLen);
    bool longer = false;
    for (std::size_t i = 0; i < records.sSeq.size(); ++i) {
        const std::size_t actual = records.sSeq[i].size();
        if (actual < length || (actual > length && !cutLonger))
            FailSeqRead(source, file, startLines[i],
                        headline + SequenceLabel(records, i) + " has " + std::to_string(actual) +
                            " characters; the first line says " + std::to_string(length) + ".");
        longer = longer || actual > length;
    }
    if (!longer) return;
    for (std::string& sequence : records.sSeq) sequence.resize(length);
    host().message("Error in reading sequence: sequence lengthes does not match! Trailing characters trimmed.",
                   MsgButtons::OK, MsgIcon::None, "Error!");
}

// Sequence j of a sequential file starts at data line t, which must exist.
void RequireStartLine(const std::string& source, const std::string& file, const std::vector<TextLine>& lines,
                      std::size_t t, std::size_t j, const SeqRecords& records) {
    if (t >= lines.size())
        FailSeqRead(source, file, lines.back().number,
                    "the file ends before sequence " + std::to_string(j + 1) + " of " +
                        std::to_string(records.sSeq.size()) + ".");
}

constexpr const char* kPhylipMismatch = "Error in reading sequence: sequence lengthes does not match! ";

bool AllOfLength(const SeqRecords& records) {
    return std::all_of(records.sSeq.begin(), records.sSeq.end(),
                       [&](const std::string& s) { return s.size() == static_cast<std::size_t>(records.lSeqLen); });
}

// Later blocks repeat the names when a line of the second block begins with
// one of them as a word of its own (a name found inside sequence letters is
// no name).
bool LaterBlocksNamed(const std::vector<TextLine>& lines, const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    const auto begins = [&names](std::string_view line) {
        return std::any_of(names.begin(), names.end(), [line](const std::string& name) {
            return !name.empty() && line.starts_with(name) && (line.size() == name.size() || line[name.size()] == ' ');
        });
    };
    const auto from = lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), n + 1));
    const auto to = lines.begin() + static_cast<std::ptrdiff_t>(std::min(lines.size(), 2 * n + 1));
    return std::any_of(from, to, [&begins](const TextLine& line) { return begins(line.text); });
}

// The interleaved reading shared by both name rules: the first block gives the
// names and the starts; a later line feeds the sequence of its name when the
// later blocks repeat the names, else sequence (t - 1) mod n.
template <typename SplitFirst, typename SplitLater>
bool ReadPhylipBlocks(const std::vector<TextLine>& lines, SeqRecords& records, SplitFirst splitFirst,
                      SplitLater splitLater, LaterNameMiss* miss) {
    const std::size_t n = records.sSeq.size();
    for (std::size_t i = 0; i < n; ++i) {
        auto [name, start] = splitFirst(lines[i + 1]);
        records.sSeqName[i] = std::string(name);
        records.sSeq[i].clear();
        records.sSeq[i].reserve(static_cast<std::size_t>(records.lSeqLen));
        AppendWithoutBlanks(records.sSeq[i], start);
    }
    const bool laterNames = LaterBlocksNamed(lines, records.sSeqName);
    for (std::size_t t = n + 1; t < lines.size(); ++t) {
        if (!laterNames) {
            AppendWithoutBlanks(records.sSeq[(t - 1) % n], lines[t].text);
            continue;
        }
        const auto [name, piece] = splitLater(lines[t].text);
        const std::size_t row = RowOfName(records.sSeqName, name, (t - 1) % n);
        if (row == std::string_view::npos) {
            if (miss) *miss = {lines[t].number, std::string(name)};
            return false;
        }
        AppendWithoutBlanks(records.sSeq[row], piece);
    }
    if (!AllOfLength(records)) return false;
    for (std::string& name : records.sSeqName) std::replace(name.begin(), name.end(), ' ', '_');
    return true;
}

// Why a sequential reading lost step: the line where it noticed, and the reason.
struct SequentialMiss {
    long line = 0;
    std::string reason;
};

// A sequence's first line cut into its name and the start of its sequence.
using NameSplit = std::pair<std::string_view, std::string_view> (*)(std::string_view);

std::pair<std::string_view, std::string_view> NameBeforeBlank(std::string_view line) {
    const std::size_t blank = line.find(' ');
    return {line.substr(0, blank), blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1)};
}

std::pair<std::string_view, std::string_view> NameInTenCharacters(std::string_view line) {
    return {TrimView(line.substr(0, 10)), line.substr(std::min<std::size_t>(10, line.size()))};
}

// Each sequence starts on a line of its own and takes the following lines
// until it has the stated length.
std::optional<SequentialMiss> ReadPhylipSequentialWith(const std::vector<TextLine>& lines, SeqRecords& records,
                                                       std::vector<long>& startLines, NameSplit split) {
    std::size_t t = 1;
    const auto length = static_cast<std::size_t>(records.lSeqLen);
    for (std::size_t j = 0; j < records.sSeq.size(); ++j) {
        if (t >= lines.size())
            return SequentialMiss{lines.back().number, "the file ends before sequence " + std::to_string(j + 1) +
                                                           " of " + std::to_string(records.sSeq.size()) + "."};
        startLines[j] = lines[t].number;
        const auto [name, start] = split(lines[t].text);
        records.sSeqName[j] = std::string(name);
        records.sSeq[j] = WithoutBlanks(start);
        for (++t; records.sSeq[j].size() < length; ++t) {
            if (t >= lines.size())
                return SequentialMiss{lines.back().number,
                                      kPhylipMismatch + SequenceLabel(records, j) + " ends with " +
                                          std::to_string(records.sSeq[j].size()) + " characters; the first line says " +
                                          std::to_string(length) + "."};
            AppendWithoutBlanks(records.sSeq[j], lines[t].text);
        }
    }
    return std::nullopt;
}

void ReadPhylipSequential(const std::vector<TextLine>& lines, SeqRecords& records, std::vector<long>& startLines,
                          const std::string& sFile) {
    const std::optional<SequentialMiss> spaced = ReadPhylipSequentialWith(lines, records, startLines, NameBeforeBlank);
    if (!spaced && AllOfLength(records)) return;
    // Writers of the standard layout let a name that fills the 10-character
    // field run straight into its sequence; such a file reads in step only
    // with the field.
    SeqRecords fixed;
    ResizeRecords(fixed, records.sSeq.size());
    fixed.lSeqLen = records.lSeqLen;
    std::vector<long> fixedStarts(startLines.size(), 0);
    if (!ReadPhylipSequentialWith(lines, fixed, fixedStarts, NameInTenCharacters) && AllOfLength(fixed)) {
        records = std::move(fixed);
        startLines = std::move(fixedStarts);
        return;
    }
    if (spaced) FailSeqRead("ReadPhylip", sFile, spaced->line, spaced->reason);
}

// The width of the fixed name field: the last blank of data line 3 when every
// data line from 2 on has a blank among its first 40 characters, else 10.
int FixedNameWidth(const std::vector<TextLine>& lines) {
    const bool blanksEarly = std::all_of(lines.begin() + 2, lines.end(), [](const TextLine& line) {
        return line.text.substr(0, 40).find(' ') != std::string_view::npos;
    });
    if (!blanksEarly || lines.size() < 4) return 10;
    return static_cast<int>(lines[3].text.rfind(' ')) + 1;
}

}  // namespace

bool ReadPhylipFixedNames(const std::vector<TextLine>& lines, SeqRecords& records, int W, LaterNameMiss* miss) {
    const auto width = static_cast<std::size_t>(W);
    const auto split = [width](std::string_view line) {
        return std::pair{TrimView(line.substr(0, width)), line.substr(std::min(width, line.size()))};
    };
    return ReadPhylipBlocks(
        lines, records, [&split](const TextLine& line) { return split(line.text); }, split, miss);
}

bool ReadPhylipSpacedNames(const std::vector<TextLine>& lines, SeqRecords& records, const std::string& sFile,
                           LaterNameMiss* miss) {
    return ReadPhylipBlocks(
        lines, records,
        [&sFile](const TextLine& line) {
            if (line.text.find(' ') == std::string_view::npos)
                FailSeqRead("ReadPhylip", sFile, line.number,
                            "the line holds no blank between a name and its sequence.");
            return NameBeforeBlank(line.text);
        },
        NameBeforeBlank, miss);
}

namespace {

// Names ended by a blank, tried only when every line of the first block holds one.
bool ReadPhylipSpacedNamesIfAll(const std::vector<TextLine>& lines, SeqRecords& records, LaterNameMiss* miss) {
    const auto end = lines.begin() + static_cast<std::ptrdiff_t>(records.sSeq.size()) + 1;
    const bool blanks = std::all_of(lines.begin() + 1, end, [](const TextLine& line) {
        return line.text.find(' ') != std::string_view::npos;
    });
    return blanks && ReadPhylipSpacedNames(lines, records, {}, miss);
}

}  // namespace

SeqRecords ReadPhylip(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadPhylip", sFile, sText), withoutTabs);
    const std::vector<TextLine> lines = NonEmptyTrimmedLines(text);
    if (lines.empty()) FailSeqRead("ReadPhylip", sFile, 0, "the file is empty.");
    const std::size_t blank = lines[0].text.find(' ');
    if (blank == std::string_view::npos)
        FailSeqRead("ReadPhylip", sFile, lines[0].number,
                    "the first line must give the number of sequences, a blank and the length.");
    SeqRecords records;
    ReadCounts("ReadPhylip", sFile, lines, lines[0].text.substr(0, blank), lines[0].text.substr(blank + 1), records);
    const HeapReserve room(SequenceBytes(records));
    std::vector<long> startLines(records.sSeq.size(), 0);
    if (lines.size() >= 3 && lines[1].text.size() == lines[2].text.size()) {
        for (std::size_t i = 0; i < startLines.size(); ++i) startLines[i] = lines[i + 1].number;
        // The usual layouts are tried before the user is asked: the width the
        // lines suggest, the standard 10 characters, names ended by a blank.
        const int width = FixedNameWidth(lines);
        LaterNameMiss miss;
        if (!ReadPhylipFixedNames(lines, records, width, &miss) &&
            (width == 10 || !ReadPhylipFixedNames(lines, records, 10, &miss)) &&
            !ReadPhylipSpacedNamesIfAll(lines, records, &miss)) {
            if (!miss.name.empty()) FailUnknownName("ReadPhylip", sFile, miss.line, miss.name);
            const auto answer = host().inputBox(
                {"The file is not strictly PHYLIP (which reserves the first 10 characters for sequence names). "
                 "Please input 1 if the sequence names are all separated from the sequences by at least one space "
                 "or the number of spaces occupied by the sequence name.",
                 "Info request for PHYLIP format", "1"});
            const long given = answer ? RequireTypedWhole(*answer, "Info request for PHYLIP format", 1, 100000) : 0;
            if (given == 1)
                ReadPhylipSpacedNames(lines, records, sFile);
            else if (given > 1)
                ReadPhylipFixedNames(lines, records, static_cast<int>(std::min(given, 100000L)));
        }
    } else {
        ReadPhylipSequential(lines, records, startLines, sFile);
    }
    CheckLengths("ReadPhylip", sFile, records, startLines, true, kPhylipMismatch);
    return records;
}

namespace {

// PAML's own programs drop digits wherever they stand in sequence lines, so
// that position counters may begin or end a line or fill one of their own.
constexpr std::string_view kPositionDigits = "0123456789";

// Name on its own line (or, with `pairedBlanks`, before two blanks on the
// sequence's first line); the sequence continues until it has the length.
void ReadPAMLSequential(const std::vector<TextLine>& lines, SeqRecords& records, std::vector<long>& startLines,
                        bool pairedBlanks, const std::string& sFile) {
    const auto length = static_cast<std::size_t>(records.lSeqLen);
    std::size_t t = 1;
    for (std::size_t j = 0; j < records.sSeq.size(); ++j) {
        RequireStartLine("ReadPAML", sFile, lines, t, j, records);
        const std::string_view line = lines[t].text;
        startLines[j] = lines[t].number;
        if (pairedBlanks) {
            const std::size_t pair = line.find("  ");
            if (pair == std::string_view::npos)
                FailSeqRead("ReadPAML", sFile, lines[t].number,
                            "the line holds no two blanks between the name and the sequence.");
            records.sSeqName[j] = std::string(line.substr(0, pair));
            records.sSeq[j] = WithoutBlanks(line.substr(pair + 2), kPositionDigits);
        } else {
            records.sSeqName[j] = std::string(line);
        }
        for (++t; records.sSeq[j].size() < length; ++t) {
            if (t >= lines.size())
                FailSeqRead("ReadPAML", sFile, lines.back().number,
                            SequenceLabel(records, j) + " ends with " + std::to_string(records.sSeq[j].size()) +
                                " characters; the first line says " + std::to_string(length) + ".");
            records.sSeq[j] += WithoutBlanks(lines[t].text, kPositionDigits);
        }
    }
}

// A row of PAML's first interleaved block: the name up to two blanks (up to
// the first blank when the row holds no two), then sequence letters.
std::pair<std::string_view, std::string_view> NameAtRowHead(std::string_view row) {
    std::size_t end = row.find("  ");
    if (end == std::string_view::npos) end = std::min(row.find(' '), row.size());
    return {row.substr(0, end), row.substr(end)};
}

// Option "I": the names on lines of their own, one a line before the first
// block, or (`namesOnRows`) each at the head of its row of the first block.
void ReadPAMLBlocks(const std::vector<TextLine>& lines, SeqRecords& records, std::vector<long>& startLines,
                    bool namesOnRows) {
    const std::size_t n = records.sSeq.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto [name, letters] = namesOnRows ? NameAtRowHead(lines[i + 1].text)
                                                 : std::pair(lines[i + 1].text, std::string_view());
        records.sSeqName[i] = std::string(name);
        records.sSeq[i] = WithoutBlanks(letters, kPositionDigits);
        startLines[i] = lines[i + 1].number;
    }
    std::size_t k = 0;
    for (std::size_t t = n + 1; t < lines.size(); ++t) {
        const std::string piece = WithoutBlanks(lines[t].text, kPositionDigits);
        if (piece.empty()) continue;
        records.sSeq[k] += piece;
        k = (k + 1) % n;
    }
}

// PAML's own programs write and read the interleaved layout with each name
// on its row of the first block; names on lines of their own are read as
// well. The second layout is taken when the first gives a sequence a wrong
// length and the second gives every sequence its stated one; otherwise the
// first stands, and its lengths are reported.
void ReadPAMLInterleaved(const std::vector<TextLine>& lines, SeqRecords& records, std::vector<long>& startLines) {
    SeqRecords onRows = records;
    ReadPAMLBlocks(lines, records, startLines, false);
    if (AllOfLength(records)) return;
    ReadPAMLBlocks(lines, onRows, startLines, true);
    if (AllOfLength(onRows)) records = std::move(onRows);
}

}  // namespace

SeqRecords ReadPAML(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadPAML", sFile, sText), withoutTabs);
    const std::vector<TextLine> lines = NonEmptyTrimmedLines(text);
    if (lines.empty()) FailSeqRead("ReadPAML", sFile, 0, "the file is empty.");
    std::string first(lines[0].text);
    long count = 0;
    std::vector<std::string> fields(first.size() + 1);
    SplitCollapsed(first, " ", count, fields);
    if (count < 2)
        FailSeqRead("ReadPAML", sFile, lines[0].number,
                    "the first line must give the number of sequences and their length.");
    const std::string option = UpperAscii(count > 2 ? fields[2] : "");
    if (count > 2 && option != "S" && option != "I")
        FailSeqRead("ReadPAML", sFile, lines[0].number, "PAML format with Option G is not supported");
    SeqRecords records;
    ReadCounts("ReadPAML", sFile, lines, fields[0], fields[1], records);
    const HeapReserve room(SequenceBytes(records));
    std::vector<long> startLines(records.sSeq.size(), 0);
    if (count == 2 && lines[1].text.find("  ") != std::string_view::npos)
        ReadPAMLSequential(lines, records, startLines, true, sFile);
    else if (count == 2 || option == "S")
        ReadPAMLSequential(lines, records, startLines, false, sFile);
    else
        ReadPAMLInterleaved(lines, records, startLines);
    for (std::string& sequence : records.sSeq) sequence = WithoutBlanks(sequence);
    for (std::string& name : records.sSeqName) name = WithoutBlanks(name);
    CheckLengths("ReadPAML", sFile, records, startLines, false, "Error in reading sequence: length incorrect! ");
    return records;
}

std::string PAMLSeqText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                        long lNumSeq, long lSeqLen) {
    const long linesPerSeq = (lSeqLen + 59) / 60;
    std::string text = std::to_string(lNumSeq) + "  " + std::to_string(lSeqLen) + kCrLf;
    std::size_t names = 0;
    for (long i = 0; i < lNumSeq; ++i) names += sSeqName[i].size();
    text.reserve(text.size() + names + static_cast<std::size_t>(lNumSeq * (4 + linesPerSeq * 62)));
    for (long i = 0; i < lNumSeq; ++i) {
        text += kCrLf;
        text += sSeqName[i];
        text += kCrLf;
        const std::string& sequence = sSeq[i];
        for (long k = 0; k < linesPerSeq; ++k) {
            if (static_cast<std::size_t>(60 * k) < sequence.size()) text.append(sequence, 60 * k, 60);
            text += kCrLf;
        }
    }
    return text;
}

void WritePAMLSeq(const std::string& sFile, const std::vector<std::string>& sSeq,
                  const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen) {
    SaveSeqText("WritePAMLSeq", sFile, PAMLSeqText(sSeq, sSeqName, lNumSeq, lSeqLen));
}

namespace {

// The file's text handed to `put`; the names are those that fit the field.
void PutPhylipInterleavedFile(const std::vector<std::string>& sSeq, const std::vector<std::string>& fieldNames,
                              long lNumSeq, long lSeqLen, int NameWidth, const PieceSink& put) {
    put(std::to_string(lNumSeq) + " " + std::to_string(lSeqLen) + kCrLf);
    PutPhylipInterleavedText(sSeq, fieldNames, lSeqLen, lNumSeq, NameWidth, 60, put);
}

std::vector<std::string> PhylipFieldNames(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                          long lNumSeq, long lSeqLen, int NameWidth, std::string& changes) {
    RequireSeqLength("WritePhylipInterleaved", sSeq, sSeqName, lNumSeq, lSeqLen);
    const std::vector<std::string> names(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    return UniqueCutNames(names, NameWidth, changes);
}

}  // namespace

std::string PhylipInterleavedText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                                  long lNumSeq, long lSeqLen, int NameWidth, std::string& changes) {
    const std::vector<std::string> names = PhylipFieldNames(sSeq, sSeqName, lNumSeq, lSeqLen, NameWidth, changes);
    std::string text;
    PutPhylipInterleavedFile(sSeq, names, lNumSeq, lSeqLen, NameWidth, [&text](std::string_view piece) { text += piece; });
    return text;
}

void WritePhylipInterleaved(const std::string& sFile, const std::vector<std::string>& sSeq,
                            const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen, int NameWidth) {
    std::string changes;
    const std::vector<std::string> names = PhylipFieldNames(sSeq, sSeqName, lNumSeq, lSeqLen, NameWidth, changes);
    SaveSeqText("WritePhylipInterleaved", sFile, [&](const PieceSink& put) {
        PutPhylipInterleavedFile(sSeq, names, lNumSeq, lSeqLen, NameWidth, put);
    });
    ReportChangedNames(sFile, changes);
}

}  // namespace korvi::seqio
