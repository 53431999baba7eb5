/*
 * Turns the text of several entry-based sequence formats into SeqRecords. The line-based readers
 * split the checked text into lines and walk one index forward from entry to entry, while the rRNA
 * reader searches the raw text. The names and sequences go into an Entries collector, whose finish
 * sets the counts and refuses a text without entries; its fail stops the reading at a damaged
 * entry. The readers work on views, so the text behind them has to stay alive until the records
 * are complete.
 */
#include "seqio/formats/ReadSeqEntries.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "foundation/AsciiCase.h"
#include "foundation/CharFilters.h"
#include "foundation/RaiseError.h"

namespace korvi::seqio {

namespace {

using Lines = std::vector<TextLine>;

// Only the blank separates words, and a run of blanks yields no empty word, so callers may read
// the first character of a word unchecked. The words are views into text and must not outlive it.
// A last word without a blank after it ends at text.size(), because find then returns npos.
std::vector<std::string_view> Words(std::string_view text) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; (at = text.find_first_not_of(' ', at)) != std::string_view::npos;) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// ">DL;name", ">P1;name", ...: a type code of two characters and ";".
bool IsNBRFHeader(std::string_view line) { return line.size() > 3 && line[0] == '>' && line[3] == ';'; }

// A name as the title of an entry gives it: "seqA, 77 bases" names seqA.
std::string TitleWord(std::string_view word) {
    // One closing comma goes, so "seqA," becomes "seqA"; a comma further inside stays.
    if (!word.empty() && word.back() == ',') word.remove_suffix(1);
    return WithoutBlanks(word);
}

// The entries gathered so far, as the reader contract hands them back.
class Entries {
public:
    Entries(std::string source, std::string file) : source_(std::move(source)), file_(std::move(file)) {}
    void add(std::string name, std::string sequence) {
        records_.sSeqName.push_back(std::move(name));
        records_.sSeq.push_back(std::move(sequence));
    }
    // lSeqLen: the length of sequence 0, or of the longest with `longest`.
    SeqRecords finish(const std::string& noEntry, bool longest = false) {
        // This test has to come before the access to sSeq[0] below.
        if (records_.sSeq.empty()) FailSeqRead(source_, file_, 0, noEntry);
        records_.lNumSeq = static_cast<std::int32_t>(records_.sSeq.size());
        std::size_t length = records_.sSeq[0].size();
        if (longest)
            for (const std::string& sequence : records_.sSeq) length = std::max(length, sequence.size());
        records_.lSeqLen = static_cast<std::int32_t>(length);
        // The records are moved out, so finish is the last call on a collector.
        return std::move(records_);
    }
    [[noreturn]] void fail(long line, const std::string& reason) const { FailSeqRead(source_, file_, line, reason); }

private:
    std::string source_, file_;
    SeqRecords records_;
};

// The text of lines [from, ...) up to the first occurrence of `end` (exclusive);
// `from` moves to the line after the one holding it. Nothing when no line holds it.
std::optional<std::string> TextUpToMark(const Lines& lines, std::size_t& from, std::string_view end) {
    // The mark is looked for within single lines, never across a break. On success the rest of the
    // marked line is lost: for "ACGT// x" and the mark "//" the text is "ACGT" and a line feed. On
    // failure `from` keeps its value.
    std::string text;
    for (std::size_t t = from; t < lines.size(); ++t) {
        const std::size_t mark = lines[t].text.find(end);
        // Without a mark on the line, mark is npos and substr takes the whole line.
        text += lines[t].text.substr(0, mark);
        text += '\n';
        if (mark != std::string_view::npos) {
            from = t + 1;
            return text;
        }
    }
    return std::nullopt;
}

}  // namespace

SeqRecords ReadIG(std::string_view sText, const std::string& sFile) {
    // Declared before the view and the lines because the view that TabsAsBlanks returns may point
    // into it.
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadIG", sFile, sText), withoutTabs);
    const Lines lines = SplitTextLines(text);
    Entries entries("ReadIG", sFile);
    std::size_t t = 0;
    while (t < lines.size() && !lines[t].text.starts_with(";")) ++t;
    // Each pass begins at a ";" line: the comment lines are skipped, the next line is the name
    // whatever it holds, and the sequence runs to the following ";" line or the end of the text.
    // No closing mark is needed.
    while (t < lines.size()) {
        while (t < lines.size() && lines[t].text.starts_with(";")) ++t;
        // Reached when the text ends in comment lines; lines is not empty here, so back() is
        // valid.
        if (t >= lines.size()) entries.fail(lines.back().number, "the entry has no name line after its comment.");
        std::string name(TrimView(lines[t++].text));
        std::string sequence;
        for (; t < lines.size() && !lines[t].text.starts_with(";"); ++t)
            sequence += WithoutBlanks(lines[t].text, "0123456789");
        entries.add(std::move(name), std::move(sequence));
    }
    return entries.finish("no entry found (an entry begins with a \";\" comment line).");
}

SeqRecords ReadStrider(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadStrider", sFile, sText), withoutTabs);
    const Lines lines = SplitTextLines(text);
    Entries entries("ReadStrider", sFile);
    for (std::size_t t = 0; t < lines.size();) {
        // The index moves on whether or not the line matches, so text between entries is passed
        // over and the search below starts after the "; ###" line.
        if (!lines[t++].text.starts_with("; ###")) continue;
        while (t < lines.size() && !lines[t].text.starts_with(";")) ++t;
        if (t >= lines.size()) entries.fail(lines.back().number, "the entry has no name line.");
        const std::vector<std::string_view> words = Words(lines[t].text);
        // The ";" counts as a word when a blank follows it: "; DNA sequence seqA, 77 bases" splits
        // into ";", "DNA", "sequence", "seqA," and so on, and words[3] gives the name seqA.
        if (words.size() < 4) entries.fail(lines[t].number, "the name line has fewer than four words.");
        // Kept because t moves past further comment lines, while the message below should point at
        // the entry's name line.
        const long nameLine = lines[t].number;
        for (++t; t < lines.size() && lines[t].text.starts_with(";"); ++t) {
        }
        const std::optional<std::string> sequence = TextUpToMark(lines, t, "//");
        if (!sequence) entries.fail(nameLine, "the entry's sequence is not closed by \"//\".");
        entries.add(TitleWord(words[3]), CleanSeqText(*sequence));
    }
    return entries.finish("no entry found (an entry begins with \"; ###\").");
}

SeqRecords ReadCODATA(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadCODATA", sFile, sText), withoutTabs);
    const Lines lines = SplitTextLines(text);
    Entries entries("ReadCODATA", sFile);
    for (std::size_t t = 0; t < lines.size();) {
        const TextLine& entry = lines[t++];
        if (!entry.text.starts_with("ENTRY")) continue;
        // The five characters of "ENTRY" are cut off, so "ENTRY  A123 x" leaves A123 as the first
        // word. An entry line with nothing more gets an empty name.
        const std::vector<std::string_view> words = Words(entry.text.substr(5));
        while (t < lines.size() && !lines[t].text.starts_with("SEQUENCE")) ++t;
        if (t >= lines.size()) entries.fail(entry.number, "the entry has no SEQUENCE line.");
        // Steps over the SEQUENCE line itself, so that its text does not enter the sequence.
        ++t;
        const std::optional<std::string> sequence = TextUpToMark(lines, t, "///");
        if (!sequence) entries.fail(entry.number, "the entry's sequence is not closed by \"///\".");
        entries.add(words.empty() ? "" : std::string(words[0]), CleanSeqText(*sequence));
    }
    return entries.finish("no entry found (an entry begins with \"ENTRY\").");
}

SeqRecords ReadNBRF(const std::string& sFile) {
    const std::string text = ReadSeqFileText("ReadNBRF", sFile);
    // The choice is made once for the whole file: a single " - " anywhere sends all entries to the
    // described reader, which takes names from the titles instead of the ">" lines.
    return text.find(" - ") != std::string::npos ? ReadNBRFDescribed(text, sFile) : ReadNBRFLinearDNA(text, sFile);
}

SeqRecords ReadNBRFDescribed(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadNBRF", sFile, sText), withoutTabs);
    const Lines lines = SplitTextLines(text);
    Entries entries("ReadNBRF", sFile);
    for (std::size_t t = 0; t < lines.size();) {
        const TextLine& header = lines[t++];
        if (!header.text.starts_with(">")) continue;
        while (t < lines.size() && TrimView(lines[t].text).empty()) ++t;
        if (t >= lines.size()) entries.fail(header.number, "the entry has no title line.");
        const std::string_view title = TrimView(lines[t++].text);
        const std::optional<std::string> sequence = TextUpToMark(lines, t, "*");
        if (!sequence) entries.fail(header.number, "the entry's sequence is not closed by \"*\".");
        // The name is the title up to " - ", with its blanks removed: "cytochrome c - human" gives
        // "cytochromec". In a title without " - " find returns npos and the whole title serves.
        entries.add(WithoutBlanks(title.substr(0, title.find(" - "))), CleanSeqText(*sequence));
    }
    return entries.finish("no entry found (an entry begins with \">\").");
}

SeqRecords ReadNBRFLinearDNA(std::string_view sText, const std::string& sFile) {
    std::string withoutTabs;
    const std::string_view text = TabsAsBlanks(CheckSeqText("ReadNBRF", sFile, sText), withoutTabs);
    const Lines lines = SplitTextLines(text);
    Entries entries("ReadNBRF", sFile);
    for (std::size_t t = 0; t < lines.size();) {
        const TextLine& header = lines[t++];
        if (!IsNBRFHeader(header.text)) continue;
        // IsNBRFHeader guarantees at least four characters, so substr(4) cannot throw; ">DL;"
        // alone gives an empty name.
        std::string name = WithoutBlanks(header.text.substr(4));
        std::string sequence;
        // t already stands on the line after the header, and the first ++t skips that title line
        // unread. If the header is the last line, t passes lines.size() and the loop does not run.
        // An entry ends at the next header or the end of the text, not at "*", which is merely
        // removed afterwards.
        for (++t; t < lines.size() && !IsNBRFHeader(lines[t].text); ++t) sequence += lines[t].text;
        entries.add(std::move(name), CleanSeqText(WithoutBlanks(sequence, "*")));
    }
    return entries.finish("no entry found (an entry begins with a line like \">DL;name\").");
}

SeqRecords ReadFitch(std::string_view sText, const std::string& sFile) {
    // Not const, since blank lines at the end are dropped first; otherwise the rule for the last
    // line below would meet an empty one.
    Lines lines = SplitTextLines(CheckSeqText("ReadFitch", sFile, sText));
    while (!lines.empty() && TrimView(lines.back().text).empty()) lines.pop_back();
    std::size_t t = 0;
    while (t < lines.size() && TrimView(lines[t].text).empty()) ++t;
    // Sequences are gathered raw and cleaned after the loop, because the last line may still be
    // appended to one that was already finished.
    std::vector<std::pair<std::string, std::string>> parsed;
    while (t < lines.size()) {
        // With nothing parsed yet, a lone line is read as a name with an empty sequence.
        if (t + 1 == lines.size() && !parsed.empty()) {
            // The text's last line always belongs to the last sequence.
            parsed.back().second += lines[t].text;
            break;
        }
        const std::vector<std::string_view> words = Words(lines[t++].text);
        std::string sequence;
        // The line after the name is taken without a look at its first character. Later lines must
        // be blank or begin with a blank: after "seqA, 8 bases" and "ACGT", the line " ACGT"
        // continues seqA, whereas "seqB" opens a new entry unless it is the last line.
        if (t < lines.size()) sequence += lines[t++].text;
        for (; t < lines.size() && (TrimView(lines[t].text).empty() || lines[t].text[0] == ' '); ++t)
            sequence += lines[t].text;
        parsed.emplace_back(words.empty() ? "" : TitleWord(words[0]), std::move(sequence));
    }
    Entries entries("ReadFitch", sFile);
    for (auto& [name, sequence] : parsed) entries.add(std::move(name), CleanSeqText(sequence));
    return entries.finish("no entry found.");
}

SeqRecords ReadrRNASecStructStr(std::string_view sText, const std::string& sFile) {
    sText = CheckSeqText("ReadrRNASecStructStr", sFile, sText);
    if (sText.find("seq:") == std::string_view::npos)
        Refuse(errnum::UserDefined, "ReadrRNASecStructStr",
               "Reading failed. Please check to see if the file contains rRNA sequences aligned with "
               "secondary structure information.");
    Entries entries("ReadrRNASecStructStr", sFile);
    // The body sets `at` behind the closing "//", so a "seq:" inside an entry's own text does not
    // open another entry.
    for (std::size_t at = sText.find("seq:"); at != std::string_view::npos; at = sText.find("seq:", at)) {
        const std::size_t lineEnd = std::min(sText.find_first_of("\r\n", at), sText.size());
        const std::vector<std::string_view> words = Words(sText.substr(at + 4, lineEnd - at - 4));
        std::string name;
        // Three words are joined with the second capitalised: "Homo sapiens 18S" becomes
        // "HomoSapiens18S". With any other number the last word is the name, and with none it
        // stays empty.
        if (words.size() == 3) {
            std::string species(words[1]);
            species[0] = UpperAscii(species[0]);
            name = std::string(words[0]) + species + std::string(words[2]);
        } else if (!words.empty()) {
            name = std::string(words.back());
        }
        const std::size_t end = sText.find("//", lineEnd);
        if (end == std::string_view::npos)
            entries.fail(LineAt(sText, at), "the entry's sequence is not closed by \"//\".");
        std::string sequence(sText.substr(lineEnd, end - lineEnd));
        // Brackets, braces, "^" and line breaks mark structure or layout, not residues, so they
        // are erased before the length is taken.
        std::erase_if(sequence, [](char c) { return std::string_view("\r\n()[]{}^").find(c) != std::string_view::npos; });
        std::replace(sequence.begin(), sequence.end(), 'o', '?');
        entries.add(std::move(name), std::move(sequence));
        at = end + 2;
    }
    return entries.finish("no entry found.", true);
}

}  // namespace korvi::seqio
