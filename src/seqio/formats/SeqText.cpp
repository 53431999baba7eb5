/*
 * Carries sequence text from file to records and back: bytes are read and checked, cut into
 * numbered lines, gathered into records, and on the way out names are fitted to a field and the
 * text is saved. The line and trimming helpers return views into the caller's text, so that text
 * must outlive them. Complaints about content meet in FailSeqRead, which puts file and line before
 * the reason, while file errors are caught first and raised again under the caller's source. Line
 * counting, splitting and LineAt must agree on what a break is, or reserved room and reported
 * numbers go wrong.
 */
#include "seqio/formats/SeqText.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/Host.h"
#include "foundation/LargeMemory.h"
#include "foundation/RaiseError.h"
#include "foundation/WideText.h"
#include "tree/model/TreeText.h"

namespace korvi::seqio {

// lSeqLen is left as it was, so the caller sets it. Growing adds empty strings, shrinking drops
// the last entries.
void ResizeRecords(SeqRecords& records, std::size_t count) {
    records.sSeq.resize(count);
    records.sSeqName.resize(count);
    records.lNumSeq = static_cast<std::int32_t>(count);
}

namespace {

// The number of lines SplitTextLines finds.
std::size_t CountLines(std::string_view text) {
    // Starts at 1 because the piece after the last break is a line too, so an empty text has one
    // line.
    std::size_t count = 1;
    const char* const end = text.data() + text.size();
    for (const char* at = text.data(); (at = static_cast<const char*>(std::memchr(at, '\n', end - at))); ++at) ++count;
    // The first pass counted CR LF by its LF, so only a CR without an LF behind it counts here.
    // "a\r\nb\rc" gives 1 + 1 + 1 = 3. The end test comes first, so that no byte past the text is
    // read.
    for (const char* at = text.data(); (at = static_cast<const char*>(std::memchr(at, '\r', end - at))); ++at)
        if (at + 1 == end || at[1] != '\n') ++count;
    return count;
}

// Room for the lines of the text, faulted in at once when it is large.
std::vector<TextLine> LinesRoom(std::string_view text) {
    std::vector<TextLine> lines;
    // The count is the most lines a caller can push, so the vector does not move later and the
    // pages faulted in below are the ones that get filled.
    lines.reserve(CountLines(text));
    FaultInOnHugePages(lines.data(), lines.capacity() * sizeof(TextLine));
    return lines;
}

// Calls `visit` with every line and its number, breaks being CR LF, LF or a lone CR.
template <typename Visit>
void ForEachLine(std::string_view text, Visit&& visit) {
    long number = 1;
    std::size_t start = 0;
    for (std::size_t at = 0; at < text.size(); ++at) {
        const char c = text[at];
        if (c != '\n' && c != '\r') continue;
        visit(text.substr(start, at - start), number++);
        // Steps over the LF of a CR LF, which would otherwise yield an extra empty line and shift
        // all later numbers.
        if (c == '\r' && at + 1 < text.size() && text[at + 1] == '\n') ++at;
        start = at + 1;
    }
    visit(text.substr(start), number);
}

}  // namespace

std::vector<TextLine> SplitTextLines(std::string_view text) {
    std::vector<TextLine> lines = LinesRoom(text);
    ForEachLine(text, [&lines](std::string_view line, long number) { lines.push_back({line, number}); });
    return lines;
}

long LineAt(std::string_view text, std::size_t at) {
    long line = 1;
    for (std::size_t k = 0; k < at && k < text.size(); ++k)
        if (text[k] == '\n' || (text[k] == '\r' && (k + 1 >= text.size() || text[k + 1] != '\n'))) ++line;
    return line;
}

std::string_view TabsAsBlanks(std::string_view text, std::string& copy) {
    if (text.find('\t') == std::string_view::npos) return text;
    copy.assign(text);
    // One byte replaces one byte, so positions in the copy are also positions in the text. The
    // view returned afterwards is valid only while `copy` lives unchanged.
    std::replace(copy.begin(), copy.end(), '\t', ' ');
    return copy;
}

std::string_view TrimView(std::string_view text) {
    // Only the blank character is trimmed; a TAB stays unless TabsAsBlanks ran before.
    const auto first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

std::vector<TextLine> NonEmptyTrimmedLines(std::string_view text) {
    std::vector<TextLine> lines = LinesRoom(text);
    ForEachLine(text, [&lines](std::string_view line, long number) {
        const std::string_view trimmed = TrimView(line);
        // The number passed on is the one in the whole text, so messages still point at the right
        // line although empty lines are dropped.
        if (!trimmed.empty()) lines.push_back({trimmed, number});
    });
    return lines;
}

std::string WithoutBlanks(std::string_view text, std::string_view also) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (c != ' ' && also.find(c) == std::string_view::npos) out += c;
    return out;
}

void AppendWithoutBlanks(std::string& to, std::string_view text) {
    for (std::size_t from = 0; from < text.size();) {
        // With no blank left, find gives npos and min turns it into the text's end, which appends
        // the last run and ends the loop. For "AC GT" the runs are [0, 2) and [3, 5).
        const std::size_t blank = std::min(text.find(' ', from), text.size());
        to.append(text, from, blank - from);
        from = blank + 1;
    }
}

void FailSeqRead(const std::string& source, const std::string& file, long line, const std::string& reason) {
    // An empty file name and a line of 0 each drop out of the sentence. With neither known the
    // reason stands alone, without a colon.
    std::string where;
    if (!file.empty()) where = "\"" + file + "\"";
    if (line > 0) where += (where.empty() ? "line " : ", line ") + std::to_string(line);
    Refuse(errnum::UserDefined, source, where.empty() ? reason : where + ": " + reason);
}

std::size_t RowOfName(const std::vector<std::string>& names, std::string_view name, std::size_t expected) {
    // Trying the expected place first keeps rows of equal names apart when blocks keep their
    // order, since the search below finds only the first of them. It also spares the search in the
    // usual case.
    if (expected < names.size() && names[expected] == name) return expected;
    const auto found = std::find(names.begin(), names.end(), name);
    return found == names.end() ? std::string_view::npos : static_cast<std::size_t>(found - names.begin());
}

void FailUnknownName(const std::string& source, const std::string& file, long line, std::string_view name) {
    FailSeqRead(source, file, line,
                "the name " + tree::QuotedValue(name) + " is not among the names of the first block.");
}

InterleavedBlocks::InterleavedBlocks(std::string source, std::string file)
    : source_(std::move(source)), file_(std::move(file)) {}

// While the first block runs, each line adds a row and inBlock_ is its index; later inBlock_ is
// only the place where the name is expected. After rows A and B, a block listing B first finds A
// at place 0, searches, and feeds row 1.
void InterleavedBlocks::addLine(std::string_view name, std::string_view piece, long number) {
    // Kept for endBlock, which learns that a block is too short only after its last line.
    if (inBlock_ == 0) blockStart_ = number;
    if (!firstDone_) {
        records_.sSeqName.emplace_back(name);
        records_.sSeq.emplace_back();
    } else if (inBlock_ >= records_.sSeq.size()) {
        FailSeqRead(source_, file_, number,
                    "this block has more sequence lines than the first block (" + std::to_string(records_.sSeq.size()) +
                        ").");
    }
    const std::size_t row = firstDone_ ? RowOfName(records_.sSeqName, name, inBlock_) : inBlock_;
    if (row == std::string_view::npos) FailUnknownName(source_, file_, number, name);
    records_.sSeq[row] += piece;
    ++inBlock_;
}

void InterleavedBlocks::endBlock() {
    // Makes repeated or leading empty lines harmless: without a line the first block does not
    // count as done.
    if (inBlock_ == 0) return;
    if (firstDone_ && inBlock_ != records_.sSeq.size())
        FailSeqRead(source_, file_, blockStart_,
                    "this block has " + std::to_string(inBlock_) + " sequence lines, the first block " +
                        std::to_string(records_.sSeq.size()) + ".");
    firstDone_ = true;
    inBlock_ = 0;
}

SeqRecords InterleavedBlocks::finish() {
    // The last block may end with the text rather than an empty line, so its line count is checked
    // here.
    endBlock();
    if (records_.sSeq.empty()) FailSeqRead(source_, file_, 0, "no sequence found.");
    records_.lNumSeq = static_cast<std::int32_t>(records_.sSeq.size());
    records_.lSeqLen = static_cast<std::int32_t>(records_.sSeq[0].size());
    // The move empties the member, so finish is for one call at the end. Sequence lengths are not
    // compared here; RequireEqualLengths does that.
    return std::move(records_);
}

std::string SequenceLabel(const SeqRecords& records, std::size_t i) {
    return "sequence " + std::to_string(i + 1) + " (" + tree::QuotedValue(records.sSeqName[i]) + ")";
}

void RequireEqualLengths(const std::string& source, const std::string& file, const SeqRecords& records) {
    // Starting at 1 means that no records or a single one pass without sequence 0 being read.
    for (std::size_t i = 1; i < records.sSeq.size(); ++i)
        if (records.sSeq[i].size() != records.sSeq[0].size())
            FailSeqRead(source, file, 0,
                        SequenceLabel(records, i) + " has " + std::to_string(records.sSeq[i].size()) +
                            " characters, sequence 1 has " +
                            std::to_string(records.sSeq[0].size()) + ".");
}

void FailFileOpen(const std::string& source, const std::string& file, int err) {
    RaiseFileErrorAt(source, file, err);
}

namespace {

// The box shows the platform's text once and the file below it; a path
// refused as no file stays a refusal.
void RaiseFileError(const std::string& source, const std::string& file, const std::optional<CaughtError>& error) {
    if (!error) return;
    if (error->refusal) Refuse(error->number, source, error->description, "File: " + file);
    RaiseError(error->number, source, error->description, "File: " + file);
}

}  // namespace

std::string ReadSeqFileText(const std::string& source, const std::string& file) {
    std::optional<CaughtError> error;
    std::string text = GetFileText(file, &error);
    RaiseFileError(source, file, error);
    return text;
}

// One byte is enough to make opening and reading fail, whatever the file's size.
void RequireReadableFile(const std::string& source, const std::string& file) { ReadSeqFileHead(source, file, 1); }

std::string ReadSeqFileHead(const std::string& source, const std::string& file, long bytes) {
    std::optional<CaughtError> error;
    std::string head = GetFileTextPart(file, 1, bytes, &error);
    RaiseFileError(source, file, error);
    return head;
}

std::string_view CheckSeqText(const std::string& source, const std::string& file, std::string_view text) {
    // Must precede the NUL test: plain letters in UTF-16 or UTF-32 carry zero bytes, and the file
    // would be called binary instead of being named by its encoding.
    if (const std::optional<WideForm> wide = WideFormOf(text))
        FailSeqRead(source, file, 0,
                    "the file is a " + WideEncodingName(wide->encoding) +
                        " text; please save it as plain (ASCII or UTF-8) text.");
    if (const auto nul = text.find('\0'); nul != std::string_view::npos)
        FailSeqRead(source, file, LineAt(text, nul),
                    "the file holds binary bytes (a NUL byte), not sequence text.");
    return text.starts_with("\xEF\xBB\xBF") ? text.substr(3) : text;
}

// Blanks are squeezed out before parsing, so they may stand inside a number: "1 2.5D3x" becomes
// "12.5D3x" and gives 12500.
double LeadingValue(std::string_view text) {
    std::string compact;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r') continue;
        compact += c;
        // Bounds the work on long text: at most 65 characters that are not blank are looked at.
        if (compact.size() > 64) break;
    }
    std::size_t at = 0;
    const auto digits = [&] {
        const std::size_t from = at;
        while (at < compact.size() && compact[at] >= '0' && compact[at] <= '9') ++at;
        return at - from;
    };
    if (at < compact.size() && (compact[at] == '+' || compact[at] == '-')) ++at;
    std::size_t count = digits();
    if (at < compact.size() && compact[at] == '.') {
        ++at;
        count += digits();
    }
    // Digits on either side of the point suffice, so ".5" and "5." are numbers, while "-" or "."
    // alone gives 0.
    if (count == 0) return 0;
    std::size_t end = at;
    if (at < compact.size() && (compact[at] == 'E' || compact[at] == 'e' || compact[at] == 'D' || compact[at] == 'd')) {
        // strtod does not know the Fortran exponent letter D, so each form is written as e.
        compact[at] = 'e';
        ++at;
        if (at < compact.size() && (compact[at] == '+' || compact[at] == '-')) ++at;
        // The exponent counts only when it has digits; "3e+" keeps `end` before the e and gives 3.
        if (digits() > 0) end = at;
    }
    // strtod sees only the prefix checked above, so words such as "inf" or "nan" and hexadecimal
    // forms are not taken for values.
    const double value = std::strtod(compact.substr(0, end).c_str(), nullptr);
    return std::isfinite(value) ? value : 0;
}

std::int32_t LeadingInt(std::string_view text) {
    const double value = std::nearbyint(LeadingValue(text));
    constexpr double lo = std::numeric_limits<std::int32_t>::min();
    constexpr double hi = std::numeric_limits<std::int32_t>::max();
    // The clamp must come before the cast, which is undefined for a double outside the range.
    // "3e9" gives 2147483647, but "1e999" gives 0, because LeadingValue already turned the
    // infinity into 0.
    return static_cast<std::int32_t>(std::clamp(value, lo, hi));
}

std::vector<std::string> UniqueCutNames(const std::vector<std::string>& names, int width, std::string& changes) {
    changes.clear();
    const auto cut = [width](const std::string& name) { return name.substr(0, static_cast<std::size_t>(width)); };
    // Cut forms of the names still to come. A numbered name may not take one of them: at width 4,
    // ABCDx, ABCDy, ABC1 become ABCD, ABC2, ABC1.
    std::multiset<std::string> pending;
    for (const std::string& name : names) pending.insert(cut(name));
    std::map<std::string, std::string> owner;  // field name -> the original name that holds it
    std::vector<std::string> fields;
    fields.reserve(names.size());
    for (const std::string& name : names) {
        std::string field = cut(name);
        // Erases one entry through its iterator; erasing by value would also drop equal forms of
        // later names.
        pending.erase(pending.find(field));
        const auto held = owner.find(field);
        // A repeat of the very name that holds the field is no clash and shares the field.
        if (held != owner.end() && held->second != name) {
            for (long k = 1;; ++k) {
                const std::string number = std::to_string(k);
                // The number replaces the field's tail, so the width holds while the number is no
                // longer than the field: ABCD becomes ABC1, and from 10 on AB10.
                const std::size_t keep = number.size() < field.size() ? field.size() - number.size() : 0;
                const std::string candidate = field.substr(0, keep) + number;
                if (!owner.count(candidate) && !pending.count(candidate)) {
                    changes += name + " -> " + candidate + "\r\n";
                    field = candidate;
                    break;
                }
            }
        }
        owner.emplace(field, name);
        fields.push_back(field);
    }
    return fields;
}

void RequireSeqLength(const std::string& source, const std::vector<std::string>& sSeq,
                      const std::vector<std::string>& sSeqName, long lNumSeq, long length) {
    // Longer sequences pass. Both arrays must hold at least lNumSeq entries, as they are indexed
    // without a check.
    for (long i = 0; i < lNumSeq; ++i)
        if (static_cast<long>(sSeq[i].size()) < length)
            Refuse(errnum::InvalidCall, source,
                   "Sequence " + tree::QuotedValue(sSeqName[i]) + " has " + std::to_string(sSeq[i].size()) +
                       " characters, fewer than the alignment length " + std::to_string(length) + ".");
}

void ReportChangedNames(const std::string& file, const std::string& changes) {
    if (changes.empty()) return;
    host().message("Some names could not stand in " + file + " as they are and were changed:\r\n\r\n" + changes,
                   MsgButtons::OK, MsgIcon::Information);
}

void SaveSeqText(const std::string& source, const std::string& file, const std::string& text) {
    SaveSeqText(source, file, WholeText(text));
}

void SaveSeqText(const std::string& /*source*/, const std::string& file, const ContentPieces& text) {
    std::string path = file;
    bool existed = false;
    std::string backup;
    // A file that cannot be written raises the platform's error; an old one
    // keeps its content.
    SaveTextSafe(path, text, existed, backup);
}

}  // namespace korvi::seqio
