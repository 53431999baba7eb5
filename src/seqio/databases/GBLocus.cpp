#include "seqio/databases/GBLocus.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "seqio/databases/GBLocation.h"

namespace korvi::seqio {

namespace {

constexpr std::size_t npos = std::string_view::npos;

std::size_t SkipBlanks(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] == ' ') ++pos;
    return pos;
}

std::size_t WordEnd(std::string_view text, std::size_t pos) {
    while (pos < text.size() && text[pos] != ' ' && !IsLineBreak(text[pos])) ++pos;
    return pos;
}

std::string SpeciesFrom(std::string_view organism) {
    std::string s(organism);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    const std::size_t blank = s.find(' ');
    if (blank == std::string::npos) return s;
    s[blank] = '_';
    const std::size_t next = s.find(' ', blank + 2);
    return next == std::string::npos ? s : s.substr(0, next);
}

// The organism named on the ORGANISM line of the header (the part before the
// feature table or the sequence).
std::string FindSpecies(std::string_view bytLocus) {
    const std::size_t headerEnd = std::min(FindAtLineStart(bytLocus, "FEATURES", 0), bytLocus.size());
    const std::string_view header = bytLocus.substr(0, headerEnd);
    const std::size_t line = FindAtLineStart(header, "  ORGANISM", 0);
    if (line == npos) return {};
    const std::size_t start = SkipBlanks(header, line + 10);
    return SpeciesFrom(header.substr(start, LineEnd(header, start) - start));
}

// The ORIGIN line: first looked for near the end (where a sequence of the
// stated length must begin), then from the feature table on, so that a
// record whose sequence lines are longer than stated is still read.
std::size_t FindOrigin(std::string_view rec, std::int64_t recordedLen, std::size_t from) {
    const std::int64_t estimate = static_cast<std::int64_t>(rec.size()) -
                                  ((recordedLen % 60) + (recordedLen / 60) * 78 + 200);
    if (estimate > static_cast<std::int64_t>(from)) {
        const std::size_t near = FindAtLineStart(rec, "ORIGIN", static_cast<std::size_t>(estimate));
        if (near != npos) return near;
    }
    return FindAtLineStart(rec, "ORIGIN", from);
}

// The start of the closing "//" line, looked for from the end.
std::size_t FindClosing(std::string_view rec, std::size_t from) {
    std::size_t pos = rec.size();
    while (pos > from) {
        pos = rec.rfind("//", pos - 1);
        if (pos == npos || pos < from) return npos;
        if (pos == 0 || IsLineBreak(rec[pos - 1])) return pos;
    }
    return npos;
}

// One bit per byte of the word, the top bit of each byte: set for the bytes
// above '9' (letters, and bytes past ASCII), which are the ones kept.
std::uint64_t LetterBits(std::uint64_t word) {
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7FULL;
    constexpr std::uint64_t kToTop = 0x4646464646464646ULL;  // 0x3A + 0x46 = 0x80
    constexpr std::uint64_t kTop = 0x8080808080808080ULL;
    return (((word & kLow7) + kToTop) | word) & kTop;
}

// Copies the bytes above '9' of the sequence lines to `to` and returns the
// end of what was kept; `to` has room for all of `from`. Eight bytes at a
// time: a word is stored whole and the end moves past its leading letters,
// then past the blanks, digits and line breaks that follow.
char* KeepLetters(std::string_view from, char* to) {
    static_assert(std::endian::native == std::endian::little, "the byte order of the words is assumed");
    const char* at = from.data();
    const char* const end = at + from.size();
    constexpr int kWord = 8;
    while (end - at >= kWord) {
        std::uint64_t word;
        std::memcpy(&word, at, kWord);
        std::memcpy(to, at, kWord);
        const std::uint64_t letters = LetterBits(word);
        const int leading = std::countr_one(letters | ~0x8080808080808080ULL) / 8;
        to += leading;
        at += leading;
        if (leading == kWord) continue;
        const std::uint64_t rest = letters >> (8 * leading);
        const int others = rest ? std::countr_zero(rest) / 8 : kWord - leading;
        at += others;
    }
    for (; at < end; ++at) {
        *to = *at;
        to += static_cast<unsigned char>(*at) > '9';
    }
    return to;
}

// Whether the unit after the length on the LOCUS line is "aa" (a protein
// record) rather than "bp".
bool CountsAminoAcids(std::string_view rec, std::size_t afterLen) {
    const std::string_view line = rec.substr(0, LineEnd(rec, 0));
    const std::size_t unit = SkipBlanks(line, std::min(afterLen, line.size()));
    return line.substr(unit, WordEnd(line, unit) - unit) == "aa";
}

// A protein record's letters also hold the stop "*", which lies below '9'.
char* KeepProteinLetters(std::string_view from, char* to) {
    for (char c : from) {
        *to = c;
        to += static_cast<unsigned char>(c) > '9' || c == '*';
    }
    return to;
}

void Note(GBLocus& out, std::string text, bool error) {
    out.sNote = std::move(text);
    out.bNoteIsError = error;
}

}  // namespace

std::size_t FindAtLineStart(std::string_view text, std::string_view pattern, std::size_t from) {
    if (pattern.empty() || from >= text.size()) return npos;
    // Walks from line start to line start: patterns that begin with blanks
    // would stop a plain search at every blank of the feature table.
    const char lineBreak = text.find('\n') != npos ? '\n' : '\r';
    std::size_t pos = from;
    if (pos > 0 && !IsLineBreak(text[pos - 1])) {
        const void* next = std::memchr(text.data() + pos, lineBreak, text.size() - pos);
        if (!next) return npos;
        pos = static_cast<std::size_t>(static_cast<const char*>(next) - text.data()) + 1;
    }
    while (pos < text.size()) {
        if (text.compare(pos, pattern.size(), pattern) == 0) return pos;
        const void* next = std::memchr(text.data() + pos, lineBreak, text.size() - pos);
        if (!next) return npos;
        pos = static_cast<std::size_t>(static_cast<const char*>(next) - text.data()) + 1;
    }
    return npos;
}

void ParseLocusHeader(std::string_view bytLocus, std::string& sLocusName, std::string& sSpecies,
                      std::int64_t& lRecordedLen, std::size_t& lAfterLen) {
    const std::string_view line = bytLocus.substr(0, LineEnd(bytLocus, 0));
    const std::size_t nameStart = SkipBlanks(line, std::min<std::size_t>(5, line.size()));
    const std::size_t nameEnd = WordEnd(line, nameStart);
    sLocusName = std::string(line.substr(nameStart, nameEnd - nameStart));
    const std::size_t lenStart = SkipBlanks(line, nameEnd);
    lAfterLen = WordEnd(line, lenStart);
    lRecordedLen = 0;
    for (std::size_t k = lenStart; k < lAfterLen && line[k] >= '0' && line[k] <= '9' && k - lenStart < 15; ++k)
        lRecordedLen = lRecordedLen * 10 + (line[k] - '0');
    sSpecies = FindSpecies(bytLocus);
}

bool ReadLocusRecord(std::string_view bytLocus, std::string_view bytKey, GBLocus& out) {
    const bool read = ReadLocusRecordQuietly(bytLocus, bytKey, out);
    TellLocusNote(out);
    return read;
}

void TellLocusNote(const GBLocus& locus) {
    if (!locus.sNote.empty())
        host().message(locus.sNote, MsgButtons::OK, locus.bNoteIsError ? MsgIcon::Exclamation : MsgIcon::Information);
}

bool ReadLocusRecordQuietly(std::string_view rec, std::string_view bytKey, GBLocus& out) {
    out.sNote.clear();
    out.bNoOrigin = false;
    std::size_t afterLen = 0;
    ParseLocusHeader(rec, out.sLocusName, out.sSpecies, out.lRecordedLen, afterLen);
    out.bProtein = CountsAminoAcids(rec, afterLen);
    out.bytFeat.clear();
    out.bytSeq.clear();
    out.lKeyPos = -1;
    std::size_t searchFrom = afterLen;
    std::size_t features = npos;
    if (!bytKey.empty()) {
        features = FindAtLineStart(rec, "FEATURES", 0);
        if (features == npos) return false;
        searchFrom = features;
    }
    const std::size_t origin = FindOrigin(rec, out.lRecordedLen, searchFrom);
    if (origin == npos) {
        out.bNoOrigin = true;
        Note(out,
             (bytKey.empty() ? "Get1LocusSeqOnly: Error reading " : "Get1Locus: Error reading ") + out.sLocusName +
                 "\r\n. The locus does not have an 'ORIGIN line, and is\r\ntherefore not a valid GenBank LOCUS. "
                 "Will quit the reading now.",
             true);
        return false;
    }
    if (!bytKey.empty()) {
        std::size_t featEnd = origin;
        if (featEnd > features && rec[featEnd - 1] == '\n') --featEnd;
        out.bytFeat.assign(rec.substr(features, featEnd - features));
        const std::size_t key = FindAtLineStart(out.bytFeat, bytKey, 0);
        if (key == npos) return false;
        out.lKeyPos = static_cast<std::int64_t>(key);
    }
    const std::size_t seqStart = std::min(rec.size(), LineEnd(rec, origin));
    const std::size_t closing = FindClosing(rec, seqStart);
    if (closing == npos) {
        Note(out, "This LOCUS is incomplete, i.e., not ended with '//'", false);
        return false;
    }
    out.bytSeq.resize(closing - seqStart);
    const char* kept = (out.bProtein ? KeepProteinLetters : KeepLetters)(rec.substr(seqStart, closing - seqStart),
                                                                          out.bytSeq.data());
    out.bytSeq.resize(static_cast<std::size_t>(kept - out.bytSeq.data()));
    const auto observed = static_cast<std::int64_t>(out.bytSeq.size());
    if (observed != out.lRecordedLen)
        Note(out,
             "LOCUS: " + out.sLocusName + ": Observed and recorded sequences not of equal length. (" +
                 std::to_string(observed) + " vs. " + std::to_string(out.lRecordedLen) + ")",
             false);
    return true;
}

void ReadFileRange(std::istream& file, std::int64_t lFrom, std::int64_t lTo, std::string& bytes) {
    bytes.resize(lTo < lFrom ? 0 : static_cast<std::size_t>(lTo - lFrom + 1));
    if (bytes.empty()) return;
    file.clear();
    file.seekg(lFrom);
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (file.gcount() != static_cast<std::streamsize>(bytes.size()))
        RaiseError(errnum::InputPastEnd, "ReadFileRange", "The GenBank file is shorter than its index says.");
}

bool Get1Locus(std::istream& file, std::int64_t lFrom, std::int64_t lTo, std::string_view bytKey, GBLocus& out) {
    std::string record;
    ReadFileRange(file, lFrom, lTo, record);
    return ReadLocusRecord(record, bytKey, out);
}

bool Get1LocusSeqOnly(std::istream& file, std::int64_t lFrom, std::int64_t lTo, GBLocus& out) {
    return Get1Locus(file, lFrom, lTo, {}, out);
}

}  // namespace korvi::seqio
