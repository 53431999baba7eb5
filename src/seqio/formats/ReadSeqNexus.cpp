#include "seqio/formats/ReadSeqNexus.h"

#include <algorithm>

#include "foundation/CharFilters.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/SeqTextLayouts.h"

namespace korvi::seqio {

namespace {

constexpr const char* kNexusSource = "ReadPAUPStr";

// What the commands before the first character matrix say of it.
struct MatrixSettings {
    long ntax = 0, nchar = 0;
    bool ntaxGiven = false, ncharGiven = false;
    bool interleaved = false;
    NexusCommand matrix;
};

// The value of "word = value" among the words of a command, as its leading
// whole number; false when the command does not set the word.
bool CommandValue(std::string_view text, const std::vector<NexusWord>& words, std::string_view word, long& value) {
    for (std::size_t i = 0; i + 2 < words.size(); ++i)
        if (IsNexusKeyword(text, words[i], word) && IsNexusMark(text, words[i + 1], '=')) {
            value = LeadingInt(NexusWordText(text, words[i + 2]));
            return true;
        }
    return false;
}

// FORMAT's INTERLEAVE, alone or "= YES", asks for interleaved blocks; "= NO" does not.
bool InterleaveAsked(std::string_view text, const std::vector<NexusWord>& words, bool asked) {
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!IsNexusKeyword(text, words[i], "INTERLEAVE"))
            continue;
        asked = !(i + 2 < words.size() && IsNexusMark(text, words[i + 1], '=') && IsNexusKeyword(text, words[i + 2], "NO"));
    }
    return asked;
}

// The first MATRIX command of a DATA or CHARACTERS block (or of no block)
// and the settings before it: DIMENSIONS as last given (NTAX may come from a
// TAXA block), FORMAT of the matrix's own block. Words of other blocks,
// titles and comments never count, whatever they hold.
MatrixSettings FindMatrix(std::string_view text, const std::string& file) {
    MatrixSettings settings;
    NexusCommandReader reader(text);
    for (NexusCommand command; reader.next(command);) {
        if (command.fault.kind != NexusWordKind::End)
            FailNexusFault(kNexusSource, file, text, command.fault);
        const NexusWord& keyword = command.keyword;
        if (IsNexusKeyword(text, keyword, "BEGIN")) {
            settings.interleaved = false;
            continue;
        }
        const bool characters = command.block.empty() || command.block == "DATA" || command.block == "CHARACTERS";
        if (characters && IsNexusKeyword(text, keyword, "MATRIX")) {
            settings.matrix = command;
            return settings;
        }
        if ((characters || command.block == "TAXA") && IsNexusKeyword(text, keyword, "DIMENSIONS")) {
            const std::vector<NexusWord> words = NexusCommandWords(text, command);
            settings.ntaxGiven = CommandValue(text, words, "NTAX", settings.ntax) || settings.ntaxGiven;
            settings.ncharGiven = CommandValue(text, words, "NCHAR", settings.nchar) || settings.ncharGiven;
        } else if (characters && IsNexusKeyword(text, keyword, "FORMAT")) {
            settings.interleaved = InterleaveAsked(text, NexusCommandWords(text, command), settings.interleaved);
        }
    }
    FailSeqRead(kNexusSource, file, 0, "the file has no MATRIX command.");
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
    std::string name;       // as the sequence is called: without quotes, "_" for a blank
    std::string nexusName;  // the one NEXUS means, "_" as a blank
    std::string_view rest;
};

// A name token: a quoted word, or the text up to the first blank.
NameToken SplitNameToken(const TextLine& line, const std::string& file) {
    const std::string_view text = line.text;
    std::size_t end = text.find(' ');
    NexusWord word{NexusWordKind::Plain, 0, std::min(end, text.size())};
    if (text[0] == '\'') {
        std::size_t at = 0;
        word = NextNexusWord(text, at);
        if (word.kind == NexusWordKind::UnclosedQuote)
            FailSeqRead(kNexusSource, file, line.number, "a quoted name has no closing quote.");
        end = word.end;
    }
    std::string meaning = NexusWordText(text, word);
    // NEXUS reads an unquoted "_" as a blank, so 'taxon one' and taxon_one
    // are one name: the sequence is called taxon_one, as the trees and the
    // TRANSLATE table of the file call it. A quoted "_" counts as a blank
    // too, so that a file that quotes a name in one block only still reads.
    std::replace(meaning.begin(), meaning.end(), ' ', '_');
    const std::string name = meaning;
    std::replace(meaning.begin(), meaning.end(), '_', ' ');
    return {name, meaning, end >= text.size() ? std::string_view() : text.substr(end)};
}

// The matrix command's text after its keyword up to its ";", with TABs as
// blanks and comments blanked out (line breaks in them too, so that a
// comment never splits a line of the matrix).
std::string CleanMatrix(std::string_view text, const NexusCommand& matrix) {
    std::string clean = NexusWithoutComments(text.substr(matrix.keyword.end, matrix.end - matrix.keyword.end));
    std::replace(clean.begin(), clean.end(), '\t', ' ');
    return clean;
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

void FailNexusFault(const std::string& source, const std::string& file, std::string_view text, const NexusWord& fault) {
    FailSeqRead(source, file, LineAt(text, fault.begin),
                fault.kind == NexusWordKind::UnclosedComment ? "a comment \"[\" is never closed by \"]\"."
                                                             : "a quoted name has no closing quote.");
}

SeqRecords ReadPAUPStr(std::string_view sText, const std::string& sFile) {
    sText = CheckSeqText(kNexusSource, sFile, sText);
    const MatrixSettings settings = FindMatrix(sText, sFile);
    if (!StartsNexusText(sText))
        FailSeqRead(kNexusSource, sFile, 1, "The file is not a PAUP/NEXUS file because it does not begin with '#NEXUS'");
    if (!settings.ntaxGiven) FailSeqRead(kNexusSource, sFile, 0, "the DIMENSIONS command gives no NTAX=.");
    if (!settings.ncharGiven) FailSeqRead(kNexusSource, sFile, 0, "the DIMENSIONS command gives no NCHAR=.");

    SeqRecords records;
    const long ntax = settings.ntax;
    records.lSeqLen = settings.nchar;
    const std::string matrix = CleanMatrix(sText, settings.matrix);
    std::vector<TextLine> lines = NonEmptyTrimmedLines(matrix);
    const long keywordLine = LineAt(sText, settings.matrix.keyword.end);
    for (TextLine& line : lines) line.number += keywordLine - 1;
    if (ntax < 1 || records.lSeqLen < 1 || ntax > static_cast<long>(lines.size()))
        FailSeqRead(kNexusSource, sFile, 0,
                    "the DIMENSIONS command (NTAX=" + std::to_string(ntax) + " NCHAR=" +
                        std::to_string(records.lSeqLen) + ") does not fit the matrix.");
    ResizeRecords(records, static_cast<std::size_t>(ntax));
    if (settings.interleaved)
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
