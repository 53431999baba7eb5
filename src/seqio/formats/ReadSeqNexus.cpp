#include "seqio/formats/ReadSeqNexus.h"

#include <algorithm>

#include "foundation/CharFilters.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqTextLayouts.h"

namespace korvi::seqio {

namespace {

constexpr const char* kNexusSource = "ReadPAUPStr";

// The numeric value after the first "=" that follows the word in the header.
long SettingValue(const std::string& header, const std::string& word, const std::string& file) {
    const std::size_t at = header.find(word);
    const std::size_t equals = at == std::string::npos ? at : header.find('=', at);
    if (equals == std::string::npos)
        FailSeqRead(kNexusSource, file, 0, "the DIMENSIONS command gives no " + word + "=.");
    return LeadingInt(std::string_view(header).substr(equals + 1, 30));
}

// Ambiguity groups in braces become one character; the length counts a
// group as one character.
std::string ReduceGroups(const std::string& sequence) {
    std::string out;
    out.reserve(sequence.size());
    for (std::size_t at = 0; at < sequence.size(); ++at) {
        const std::size_t close = sequence[at] == '{' ? sequence.find('}', at + 2) : std::string::npos;
        if (close == std::string::npos) {
            out += sequence[at];
            continue;
        }
        std::string group = UpperAscii(sequence.substr(at + 1, close - at - 1));
        std::sort(group.begin(), group.end());
        out += group == "AG" ? 'R' : group == "CT" || group == "CU" ? 'Y' : '?';
        at = close;
    }
    return out;
}

// The name token at the start of a matrix line and the rest of the line.
struct NameToken {
    std::string name;       // as the sequence is called: without quotes and blanks
    std::string nexusName;  // the one NEXUS means, "_" as a blank
    std::string_view rest;
};

// The name a token stands for, as the blocks of a matrix are matched: NEXUS
// reads an unquoted "_" as a blank, so 'taxon one' and taxon_one are one
// name. A quoted "_" counts as a blank too, so that a file that quotes a
// name in one block only still reads.
std::string NexusMeaning(std::string_view token) {
    const bool quoted = token.size() >= 2 && token.front() == '\'' && token.back() == '\'';
    std::string meaning = quoted ? ReplaceAll(std::string(token.substr(1, token.size() - 2)), "''", "'") : std::string(token);
    std::replace(meaning.begin(), meaning.end(), '_', ' ');
    return meaning;
}

NameToken SplitNameToken(const TextLine& line, const std::string& file) {
    const std::string_view text = line.text;
    std::size_t end = text.find(' ');
    if (text[0] == '\'' && (end == std::string_view::npos || text[end - 1] != '\'')) {
        end = text.find('\'', 1);
        if (end == std::string_view::npos)
            FailSeqRead(kNexusSource, file, line.number, "a quoted name has no closing quote.");
        ++end;
    }
    const std::string_view token = text.substr(0, end);
    return {WithoutBlanks(token, "'"), NexusMeaning(token), end >= text.size() ? std::string_view() : text.substr(end)};
}

// The text with every bracketed comment blanked out, its line breaks kept;
// an unclosed comment runs to the end.
std::string BlankComments(std::string_view text) {
    std::string out(text);
    for (std::size_t open = out.find('['); open != std::string::npos; open = out.find('[', open)) {
        const std::size_t close = std::min(out.find(']', open), out.size() - 1);
        for (std::size_t at = open; at <= close; ++at)
            if (out[at] != '\n' && out[at] != '\r') out[at] = ' ';
    }
    return out;
}

// The matrix command's text up to its closing ";" (outside comments and
// quoted names), with TABs as blanks and comments blanked out.
std::string CleanMatrix(std::string_view rest, long firstLine, const std::string& file) {
    std::string text;
    text.reserve(rest.size());
    bool quoted = false;
    for (std::size_t at = 0; at < rest.size(); ++at) {
        const char c = rest[at];
        if (c == '\'') quoted = !quoted;
        if (!quoted && c == ';') break;
        if (!quoted && c == '[') {
            const std::size_t close = rest.find(']', at);
            if (close == std::string_view::npos)
                FailSeqRead(kNexusSource, file, firstLine + LineAt(rest, at) - 1, "a comment \"[\" is never closed by \"]\".");
            text.append(close - at + 1, ' ');
            at = close;
            continue;
        }
        text += c == '\t' ? ' ' : c;
    }
    return text;
}

void ReadInterleavedMatrix(const std::vector<TextLine>& lines, SeqRecords& records, const std::string& file) {
    const std::size_t n = records.sSeq.size();
    std::vector<std::string> meanings(n);
    std::size_t k = 0;
    bool firstBlock = true;
    for (const TextLine& line : lines) {
        const NameToken token = SplitNameToken(line, file);
        if (token.rest.empty())
            FailSeqRead(kNexusSource, file, line.number, "the matrix line holds a name but no characters.");
        if (firstBlock) {
            records.sSeqName[k] = token.name;
            meanings[k] = token.nexusName;
        }
        const std::size_t row = firstBlock ? k : RowOfName(meanings, token.nexusName, k);
        if (row == std::string_view::npos) FailUnknownName(kNexusSource, file, line.number, token.name);
        records.sSeq[row] += WithoutBlanks(token.rest);
        if (++k == n) {
            k = 0;
            firstBlock = false;
        }
    }
}

void ReadSequentialMatrix(const std::vector<TextLine>& lines, SeqRecords& records, const std::string& file) {
    const auto length = static_cast<std::size_t>(records.lSeqLen);
    std::size_t t = 0;
    for (std::size_t k = 0; k < records.sSeq.size(); ++k) {
        if (t >= lines.size())
            FailSeqRead(kNexusSource, file, lines.empty() ? 0 : lines.back().number,
                        "the matrix ends before sequence " + std::to_string(k + 1) + " of " +
                            std::to_string(records.sSeq.size()) + ".");
        const NameToken token = SplitNameToken(lines[t++], file);
        records.sSeqName[k] = token.name;
        std::string raw = WithoutBlanks(token.rest);
        while (ReduceGroups(raw).size() < length && t < lines.size())
            raw += WithoutBlanks(lines[t++].text);
        records.sSeq[k] = raw;
    }
}

}  // namespace

SeqRecords ReadPAUPStr(std::string_view sText, const std::string& sFile) {
    sText = CheckSeqText(kNexusSource, sFile, sText);
    // Commands are looked for outside comments, which may name anything
    // (a sequence called MATRIX or NCHAR among them).
    const std::string uncommented = BlankComments(sText);
    const std::string upper = UpperAscii(uncommented);
    // The first MATRIX in any case: a name written in capitals further on is no keyword.
    const std::size_t keyword = upper.find("MATRIX");
    if (keyword == std::string::npos) FailSeqRead(kNexusSource, sFile, 0, "the file has no MATRIX command.");
    const std::string header = upper.substr(0, keyword);
    if (header.rfind("#NEXUS", 0) != 0)
        FailSeqRead(kNexusSource, sFile, 1, "The file is not a PAUP/NEXUS file because it does not begin with '#NEXUS'");
    const std::size_t lineEnd = sText.find_first_of("\r\n", keyword + 5);
    if (lineEnd == std::string_view::npos) FailSeqRead(kNexusSource, sFile, LineAt(sText, keyword), "the matrix is empty.");
    const long matrixLine = LineAt(sText, lineEnd) + 1;

    SeqRecords records;
    const long ntax = SettingValue(header, "NTAX", sFile);
    records.lSeqLen = SettingValue(header, "NCHAR", sFile);
    const std::size_t interleave = header.find("INTERLEAVE");
    const std::size_t equals = interleave == std::string::npos ? interleave : header.find('=', interleave + 10);
    const bool interleaved =
        interleave != std::string::npos &&
        (equals == std::string::npos || header.substr(equals + 1, 6).find("NO") == std::string::npos);

    const std::string matrix = CleanMatrix(sText.substr(lineEnd), matrixLine - 1, sFile);
    std::vector<TextLine> lines = NonEmptyTrimmedLines(matrix);
    for (TextLine& line : lines) line.number += matrixLine - 2;
    if (ntax < 1 || records.lSeqLen < 1 || ntax > static_cast<long>(lines.size()))
        FailSeqRead(kNexusSource, sFile, 0,
                    "the DIMENSIONS command (NTAX=" + std::to_string(ntax) + " NCHAR=" +
                        std::to_string(records.lSeqLen) + ") does not fit the matrix.");
    ResizeRecords(records, static_cast<std::size_t>(ntax));
    if (interleaved)
        ReadInterleavedMatrix(lines, records, sFile);
    else
        ReadSequentialMatrix(lines, records, sFile);
    for (std::size_t k = 0; k < records.sSeq.size(); ++k) {
        std::string& sequence = records.sSeq[k];
        sequence = ReduceGroups(sequence);
        if (sequence.size() != static_cast<std::size_t>(records.lSeqLen))
            FailSeqRead(kNexusSource, sFile, 0,
                        "Sequence length does not match the length given in DIMENSIONS: " +
                            SequenceLabel(records, k) + " has " + std::to_string(sequence.size()) +
                            " characters, NCHAR=" +
                            std::to_string(records.lSeqLen) + ".");
    }
    return records;
}

namespace {

// A name as a NEXUS word: quoted when it holds a blank or punctuation.
std::string NexusWord(const std::string& name) {
    const bool plain = !name.empty() && name.find_first_of(" \t()[]{}/\\,;:=*'\"`+-<>") == std::string::npos;
    if (plain) return name;
    return "'" + ReplaceAll(name, "'", "''") + "'";
}

}  // namespace

std::string NEXUSText(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      long lNumSeq, long lSeqLen, int NameWidth, bool bIsNuc, const std::string& sSeqType,
                      std::string& changes) {
    RequireSeqLength("WriteNEXUS", sSeq, sSeqName, lNumSeq, lSeqLen);
    const std::vector<std::string> cut =
        UniqueCutNames(std::vector<std::string>(sSeqName.begin(), sSeqName.begin() + lNumSeq), NameWidth, changes);
    std::vector<std::string> words;
    int width = NameWidth;
    for (const std::string& name : cut) {
        words.push_back(NexusWord(name));
        width = std::max(width, static_cast<int>(words.back().size()));
    }
    std::string text = std::string("#NEXUS") + kCrLf + "[Sequences in KORVI -- data title]" + kCrLf + kCrLf;
    for (long i = 0; i < lNumSeq; ++i)
        text += "[Name: " + PadFixed(RemoveString(RemoveString(cut[i], "["), "]"), 18, true) + "Len: " +
                std::to_string(lSeqLen) + "  Check:" + FormatIntFixed(StrCRC16(sSeq[i]), 9) + "]" + kCrLf;
    const std::string datatype = sSeqType == "AA" ? "Protein" : sSeqType == "NonProtein" && !bIsNuc ? "RNA" : "DNA";
    text += std::string(kCrLf) + kCrLf + "begin data;" + kCrLf + " dimensions ntax=" + std::to_string(lNumSeq) +
            " nchar=" + std::to_string(lSeqLen) + ";" + kCrLf + " format datatype=" + datatype +
            " interleave gap=- missing=?;" + kCrLf + "  matrix" + kCrLf;
    if (datatype == "DNA") {
        std::vector<std::string> dna(sSeq.begin(), sSeq.begin() + lNumSeq);
        for (std::string& sequence : dna) std::replace(sequence.begin(), sequence.end(), 'U', 'T');
        text += BuildGroupedBlocks(dna, words, false, lSeqLen, lNumSeq, width, 20, 5);
    } else {
        text += BuildGroupedBlocks(sSeq, words, false, lSeqLen, lNumSeq, width, 20, 5);
    }
    return text + kCrLf + ";" + kCrLf + "end;" + kCrLf;
}

void WriteNEXUS(const std::string& sFile, const std::vector<std::string>& sSeq,
                const std::vector<std::string>& sSeqName, long lNumSeq, long lSeqLen, int NameWidth, bool bIsNuc,
                const std::string& sSeqType) {
    std::string changes;
    SaveSeqText("WriteNEXUS", sFile, NEXUSText(sSeq, sSeqName, lNumSeq, lSeqLen, NameWidth, bIsNuc, sSeqType, changes));
    ReportChangedNames(sFile, changes);
}

}  // namespace korvi::seqio
