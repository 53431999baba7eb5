/*
 * Turns the text of a feature table into GBFeature records and name/value lists.
 * CollectLocationText glues the location lines together and reports where they stop,
 * ParseLocationText strips blanks, peels off complement and join and fills the segment lists, and
 * ReadQualifiersInto carries on from the reported offset and returns the offset of the next
 * feature. Callers therefore pass each step's end offset to the following one. Nothing is kept
 * between calls except in the objects the caller hands in.
 */
#include "seqio/databases/GBLocation.h"

namespace korvi::seqio {

namespace {

// Twelve digits stay far below the limit of a 64-bit integer, so the sum in ParsePosition cannot
// overflow.
constexpr int kMaxDigits = 12;

// Past the line break at lPos (CR LF counts as one break).
std::size_t PastBreak(std::string_view text, std::size_t lPos) {
    if (lPos < text.size() && text[lPos] == '\r') ++lPos;
    if (lPos < text.size() && text[lPos] == '\n') ++lPos;
    return lPos;
}

bool StartsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// One number with an optional partial mark before it.
bool ParsePosition(std::string_view& text, std::int64_t& value, std::uint8_t& mark) {
    mark = 0;
    if (!text.empty() && (text[0] == '<' || text[0] == '>')) {
        mark = static_cast<std::uint8_t>(text[0]);
        text.remove_prefix(1);
    }
    int digits = 0;
    value = 0;
    while (!text.empty() && text[0] >= '0' && text[0] <= '9') {
        if (++digits > kMaxDigits) return false;
        value = value * 10 + (text[0] - '0');
        text.remove_prefix(1);
    }
    return digits > 0;
}

// "a..b" or "a", each number possibly marked by "<" or ">".
bool ParseSegment(std::string_view text, GBFeature& f) {
    std::int64_t start = 0;
    std::int64_t end = 0;
    std::uint8_t startMark = 0;
    std::uint8_t endMark = 0;
    if (!ParsePosition(text, start, startMark)) return false;
    if (text.empty()) {
        // A single position becomes a range of length one, and its mark counts for both ends: "<5"
        // gives 5..5 with "<" on each.
        end = start;
        endMark = startMark;
    } else {
        if (!StartsWith(text, "..")) return false;
        text.remove_prefix(2);
        if (!ParsePosition(text, end, endMark) || !text.empty()) return false;
    }
    if (start > end) return false;
    // The four lists and iNumSeg grow together; index u must mean the same segment in all of them.
    f.lStart.push_back(start);
    f.lEnd.push_back(end);
    f.bStartMark.push_back(startMark);
    f.bEndMark.push_back(endMark);
    ++f.iNumSeg;
    return true;
}

bool ParseSegmentList(std::string_view list, GBFeature& f) {
    while (true) {
        const std::size_t comma = list.find(',');
        // Without a comma the count is npos and substr takes the whole rest. An empty item, as
        // after a trailing comma, holds no digits and fails. Segments already stored stay in f,
        // and ParseLocationText clears them.
        if (!ParseSegment(list.substr(0, comma), f)) return false;
        if (comma == std::string_view::npos) return true;
        list.remove_prefix(comma + 1);
    }
}

// The text inside "word(" ... ")" when the text is exactly that.
bool Unwrap(std::string_view& text, std::string_view word) {
    // The length test guarantees that both parentheses are there as separate characters before
    // they are looked at.
    if (!StartsWith(text, word) || text.size() < word.size() + 2 || text[word.size()] != '(' || text.back() != ')')
        return false;
    // For "join(1..5,8..9)", 15 characters long, this takes 15 - 4 - 2 = 9 characters from offset
    // 5: "1..5,8..9".
    text = text.substr(word.size() + 1, text.size() - word.size() - 2);
    return true;
}

// Serves both as the reset before parsing and as the clean-up after a failure. sID and the flags
// are left alone.
void Reject(GBFeature& f) {
    f.lStart.clear();
    f.lEnd.clear();
    f.bStartMark.clear();
    f.bEndMark.clear();
    f.iNumSeg = 0;
}

void SetPartialFlags(GBFeature& f, bool bJoin) {
    bool anyBefore = false;
    bool anyAfter = false;
    for (std::int32_t u = 0; u < f.iNumSeg; ++u) {
        for (std::uint8_t mark : {f.bStartMark[u], f.bEndMark[u]}) {
            anyBefore = anyBefore || mark == '<';
            anyAfter = anyAfter || mark == '>';
        }
    }
    if (bJoin) {
        f.bStartPartial = anyBefore;
        f.bEndPartial = anyAfter;
    } else {
        f.bStartPartial = anyBefore || anyAfter;
    }
}

// u must lie in 0 .. iNumSeg - 1; the lists are indexed without a check.
GBRange SegmentRange(const GBFeature& f, std::int32_t u) {
    GBRange r;
    r.sID = f.sID;
    r.bComplement = f.bComplement;
    r.lStart = f.lStart[u];
    r.lEnd = f.lEnd[u];
    r.bPartial = f.bStartMark[u] != 0 || f.bEndMark[u] != 0;
    return r;
}

bool IsIDQualifier(std::string_view name) {
    return name == "gene" || name == "product" || name == "protein_id" || name == "locus_tag" || name == "note";
}

}  // namespace

bool ParseLocationText(std::string_view raw, GBFeature& f) {
    std::string compact;
    compact.reserve(raw.size());
    for (char c : raw)
        if (c != ' ' && !IsLineBreak(c) && c != '\t') compact += c;
    // A view into compact, which has to live until parsing is done; unwrapping only narrows the
    // view.
    std::string_view text = compact;
    Reject(f);
    f.bStartPartial = f.bEndPartial = false;
    // complement is peeled before join, so "complement(join(1..5,8..9))" passes, while in
    // "join(complement(1..5),8..9)" the inner word reaches ParseSegment and fails for want of a
    // digit.
    f.bComplement = Unwrap(text, "complement");
    const bool bJoin = Unwrap(text, "join");
    const bool read = bJoin ? ParseSegmentList(text, f) : ParseSegment(text, f);
    if (!read) {
        Reject(f);
        return false;
    }
    SetPartialFlags(f, bJoin);
    return true;
}

std::size_t LineEnd(std::string_view text, std::size_t lPos) {
    while (lPos < text.size() && !IsLineBreak(text[lPos])) ++lPos;
    return lPos;
}

std::size_t NextLineStart(std::string_view text, std::size_t lPos) { return PastBreak(text, LineEnd(text, lPos)); }

std::string CollectLocationText(std::string_view bytFeat, std::size_t lPos, std::string_view indent,
                                std::size_t& lNext) {
    // lPos may equal the table's size, giving an empty text, but must not exceed it, as substr
    // would throw.
    std::size_t end = LineEnd(bytFeat, lPos);
    std::string text(bytFeat.substr(lPos, end - lPos));
    std::size_t line = PastBreak(bytFeat, end);
    while (line < bytFeat.size() && StartsWith(bytFeat.substr(line), indent)) {
        const std::size_t body = line + indent.size();
        // The qualifier line is not consumed, so lNext points at it and qualifier reading can
        // start there.
        if (body < bytFeat.size() && bytFeat[body] == '/') break;
        end = LineEnd(bytFeat, body);
        text.append(bytFeat.substr(body, end - body));
        line = PastBreak(bytFeat, end);
    }
    lNext = line;
    return text;
}

bool ParseFeatureLocation(std::string_view bytFeat, std::size_t lPos, GBFeature& tFeature, std::size_t& lNext,
                          std::string_view indent) {
    return ParseLocationText(CollectLocationText(bytFeat, lPos, indent, lNext), tFeature);
}

// Segments keep the written order, so on the complement strand the last one is transcribed first:
// complement(join(1..5,8..9)) yields 8..9. The feature needs at least one segment.
GBRange FirstSegment(const GBFeature& f) { return SegmentRange(f, f.bComplement ? f.iNumSeg - 1 : 0); }

GBRange LastSegment(const GBFeature& f) { return SegmentRange(f, f.bComplement ? 0 : f.iNumSeg - 1); }

void ReadQualifiersInto(std::string_view bytFeat, std::size_t lFrom, std::string_view indent, std::size_t& lEnd,
                        std::vector<std::pair<std::string, std::string>>& qualifiers, bool bIDsOnly) {
    // count is the number of entries filled for this feature; entries beyond it are left over from
    // an earlier one until the resize below.
    std::size_t count = 0;
    bool keep = true;
    std::size_t line = lFrom;
    while (line < bytFeat.size() && StartsWith(bytFeat.substr(line), indent)) {
        const std::size_t body = line + indent.size();
        const std::size_t end = LineEnd(bytFeat, body);
        std::string_view text = bytFeat.substr(body, end - body);
        if (!text.empty() && text[0] == '/') {
            const std::size_t eq = text.find('=');
            // For /gene="x" the "=" is at 5, so four characters from offset 1 give "gene". Without
            // "=" the rest of the line is the name.
            const std::string_view name = text.substr(1, eq == std::string_view::npos ? eq : eq - 1);
            keep = !bIDsOnly || IsIDQualifier(name);
            if (count == qualifiers.size()) qualifiers.emplace_back();
            // The strings of the list are written over, so that a list kept
            // from feature to feature allocates nothing once it has grown.
            qualifiers[count].first.assign(name);
            qualifiers[count].second.assign(eq == std::string_view::npos || !keep ? std::string_view()
                                                                                  : text.substr(eq + 1));
            ++count;
        } else if (count > 0 && keep) {
            // Continuation lines belong to the latest qualifier. They are passed over when its
            // value is not wanted or no qualifier has begun.
            std::string& value = qualifiers[count - 1].second;
            if (qualifiers[count - 1].first != "translation") value += ' ';
            value.append(text);
        }
        line = PastBreak(bytFeat, end);
    }
    qualifiers.resize(count);
    for (auto& [name, value] : qualifiers) {
        while (!value.empty() && value.back() == ' ') value.pop_back();
        // The size test keeps a lone quote from being taken as both the opening and the closing
        // one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
            value.pop_back();
            value.erase(0, 1);
        }
        // A quote inside a quoted value is written twice.
        std::size_t kept = 0;
        // Compacts in place: kept never runs ahead of k, so no unread character is overwritten.
        // a""b becomes a"b, and the length drops from 4 to 3.
        for (std::size_t k = 0; k < value.size(); ++k) {
            value[kept++] = value[k];
            if (value[k] == '"' && k + 1 < value.size() && value[k + 1] == '"') ++k;
        }
        value.resize(kept);
    }
    lEnd = line;
}

std::vector<std::pair<std::string, std::string>> ReadQualifiers(std::string_view bytFeat, std::size_t lFrom,
                                                                std::string_view indent, std::size_t& lEnd,
                                                                bool bIDsOnly) {
    std::vector<std::pair<std::string, std::string>> qualifiers;
    ReadQualifiersInto(bytFeat, lFrom, indent, lEnd, qualifiers, bIDsOnly);
    return qualifiers;
}

}  // namespace korvi::seqio
