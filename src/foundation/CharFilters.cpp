/*
 * Filters and counts characters in texts, computes a 16-bit checksum, and joins or compares lists
 * of rows and sequences. The character filters work on unsigned byte codes and the set filters
 * rely on binary search, so a set must be in that order. JoinListsByKey sorts keys together with
 * their rows, then looks up the other list's keys by binary search, reporting progress through
 * JoinRows.
 */
#include "foundation/CharFilters.h"

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/StrUtil.h"

#include <algorithm>
#include <array>

namespace korvi {

namespace {


// Besides letters this accepts punctuation such as ':' and '?' and the bytes 128 to 255. Without
// the casts those high bytes would be negative where char is signed, and would fail.
bool aboveNine(char c) { return static_cast<unsigned char>(c) > static_cast<unsigned char>('9'); }

bool lessByCode(char a, char b) { return static_cast<unsigned char>(a) < static_cast<unsigned char>(b); }

bool inSortedSet(std::string_view sortedSet, char c) {
    return std::binary_search(sortedSet.begin(), sortedSet.end(), c, lessByCode);
}

// The trimmed field at a 1-based column of a tab-separated row; a missing
// column is a subscript error for the caller's handler.
std::string keyOf(const std::string& row, int column) {
    std::vector<std::string_view> fields;
    std::string_view rest(row);
    for (;;) {
        auto tab = rest.find('\t');
        fields.push_back(rest.substr(0, tab));
        if (tab == std::string_view::npos) break;
        rest.remove_prefix(tab + 1);
    }
    // A column of 0 wraps to a huge index, so at() throws for it as well. An empty row still has
    // one field, the empty one.
    return TrimBlanks(std::string(fields.at(static_cast<size_t>(column - 1))));
}

// The rows a join goes through, on the Host's bar: every few thousand rows
// the bar moves and the Stop is asked about.
class JoinRows {
public:
    explicit JoinRows(std::size_t rows) : progress_(host().progress()) {
        progress_.setRange(0, static_cast<double>(rows));
    }
    // Also runs when the cancel error unwinds the join, so the bar does not stay half full.
    ~JoinRows() { progress_.setValue(0); }
    JoinRows(const JoinRows&) = delete;
    JoinRows& operator=(const JoinRows&) = delete;

    // One more row gone through.
    void next() {
        // The first poll comes at row 4096; a shorter join neither moves the bar nor asks about
        // the Stop.
        if (++done_ % kRowsPerPoll != 0) return;
        progress_.setValue(static_cast<double>(done_));
        ThrowIfCancelled("JoinListsByKey");
    }

private:
    static constexpr std::size_t kRowsPerPoll = 4096;
    ProgressSink& progress_;
    std::size_t done_ = 0;
};

// The keys of rows 0..last, sorted ascending with the rows carried along (the
// caller's list is reordered). The program's own keyed quicksort decides the
// order of rows with equal keys, as in every other keyed table.
std::vector<std::string> sortRowsByKey(std::vector<std::string>& list, int last, int column, JoinRows& rows) {
    // `last` is an inclusive index, so -1 means an empty list. Each key is read before the sort
    // moves its row, and afterwards keys[r] still belongs to list[r].
    std::vector<std::string> keys(static_cast<size_t>(std::max(last + 1, 0)));
    for (size_t r = 0; r < keys.size(); ++r) {
        keys[r] = keyOf(list.at(r), column);
        rows.next();
    }
    QuickSortKeyed1(keys, list, 0, last);
    return keys;
}

// The index of a sorted key equal to `key` (any one of a run of equals), or
// the number of keys when there is none.
size_t findKey(const std::vector<std::string>& sortedKeys, const std::string& key) {
    return static_cast<size_t>(BinSearchStr(sortedKeys, static_cast<long>(sortedKeys.size()), key, 0));
}

bool hasKey(const std::vector<std::string>& sortedKeys, const std::string& key) {
    return findKey(sortedKeys, key) < sortedKeys.size();
}

std::string joinedLines(const std::vector<std::string>& rows) {
    std::string text;
    for (size_t r = 0; r < rows.size(); ++r) text += (r ? kCrLf : "") + rows[r];
    return text;
}

}  // namespace

// Digits, blanks and other low punctuation are dropped: "AC*-12 g." becomes "AC?-g.".
std::string CleanSeqText(std::string_view text) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text) {
        if (aboveNine(c) || c == '-' || c == '.') kept += c;
        else if (c == '*') kept += '?';
    }
    return kept;
}

// `count` is output only; the whole string is filtered whatever value comes in.
void KeepLetterBytes(std::string& bytes, std::size_t& count) {
    bytes.erase(std::remove_if(bytes.begin(), bytes.end(), [](char c) { return !aboveNine(c); }), bytes.end());
    count = bytes.size();
}

// `sortedSet` must ascend by unsigned byte code, or the binary search can miss members.
// KeepCharsInSet sorts a copy first and so takes a set in any order.
std::string KeepCharsInSortedSet(std::string_view text, std::string_view sortedSet) {
    std::string kept;
    kept.reserve(text.size());
    for (char c : text)
        if (inSortedSet(sortedSet, c)) kept += c;
    return kept;
}

std::string KeepCharsInSet(std::string_view text, std::string_view set) {
    std::string sorted(set);
    std::sort(sorted.begin(), sorted.end(), lessByCode);
    return KeepCharsInSortedSet(text, sorted);
}

// Here `count` is also input: bytes beyond it are discarded before filtering, and it then receives
// the new length.
std::string KeepBytesInSortedSet(std::string& bytes, std::size_t& count, std::string_view sortedSet) {
    bytes = KeepCharsInSortedSet(std::string_view(bytes).substr(0, std::min(count, bytes.size())), sortedSet);
    count = bytes.size();
    return bytes;
}

void ReplaceParens(std::vector<std::string>& items, int n, char replacement) {
    for (int i = 0; i < n; ++i)
        for (char& c : items.at(static_cast<size_t>(i)))
            if (c == '(' || c == ')') c = replacement;
}

// Pairs do not nest, as the first closing byte ends the removal: with square brackets "a[b[c]d]e"
// becomes "ad]e", and "A[x]B[C" becomes "ABC".
void RemoveBracketed(std::string& text, std::ptrdiff_t scanLimit, char opening, char closing, bool skipMore,
                     int furtherBytes) {
    const size_t limit = static_cast<size_t>(std::clamp<std::ptrdiff_t>(scanLimit, 0, std::ptrdiff_t(text.size())));
    std::string kept;
    kept.reserve(text.size());
    size_t read = 0;
    while (read < text.size()) {
        if (text[read] != opening) {
            kept += text[read++];
            continue;
        }
        // A closing byte at or past the limit counts as absent, so an opening byte whose partner
        // lies there is dropped alone and the text after it stays.
        size_t close = read + 1 < limit ? text.find(closing, read + 1) : std::string::npos;
        if (close == std::string::npos || close >= limit) {
            ++read;  // an unmatched opening byte goes alone
            continue;
        }
        // The extra skip may run past the end of the text; the loop condition then ends the scan.
        read = close + 1 + (skipMore ? static_cast<size_t>(std::max(furtherBytes, 0)) : 0);
    }
    text = std::move(kept);
}

// Bits enter from the high end of each byte into a register that starts at 0, so an empty text
// gives 0. A single byte of value 1 passes seven zero bits unchanged and its last bit leaves
// 0x1021, that is 4129.
int StrCRC16(std::string_view text) {
    unsigned crc = 0;
    for (char c : text) {
        const unsigned byte = static_cast<unsigned char>(c);
        for (int bit = 7; bit >= 0; --bit) {
            const bool differ = ((byte >> bit) & 1u) != ((crc >> 15) & 1u);
            // Masking the top bit before the shift keeps the register within 16 bits, so the
            // result is 0 to 65535.
            crc = (crc & 0x7FFFu) << 1;
            if (differ) crc ^= 0x1021u;
        }
    }
    return static_cast<int>(crc);
}

// counts[i] belongs to distinctChars[i], both in ascending byte order: "BAB" gives counts 1 and 2,
// characters "AB" and a distinctCount of 2.
bool CharFrequencies(std::string_view text, std::vector<long>& counts, int& distinctCount,
                     std::string& distinctChars) {
    std::array<long, 256> all{};
    for (char c : text) ++all[static_cast<unsigned char>(c)];
    counts.clear();
    distinctChars.clear();
    for (int code = 0; code < 256; ++code) {
        if (all[code] == 0) continue;
        counts.push_back(all[code]);
        distinctChars += static_cast<char>(code);
    }
    distinctCount = static_cast<int>(counts.size());
    return true;
}

std::string JoinListsByKey(std::vector<std::string>& list1, std::vector<std::string>& list2, int last1, int last2,
                           int keyCol1, int keyCol2, bool unique) {
    const auto count = [](int last) { return static_cast<std::size_t>(std::max(last + 1, 0)); };
    // Keys of both lists are taken and the first list's rows matched; with
    // unique the first list's keys are taken again and the second's matched.
    JoinRows rows(unique ? 2 * (count(last1) + count(last2)) : count(last1) + count(last2));
    const auto keys2 = sortRowsByKey(list2, last2, keyCol2, rows);
    std::string result;
    if (!unique) {
        for (int r = 0; r <= last1; ++r) {
            // Each row of list1 is joined to at most one row of list2, even when the key occurs
            // there several times. Output follows the order of list1.
            const size_t hit = findKey(keys2, keyOf(list1.at(r), keyCol1));
            if (hit < keys2.size()) result += list1[r] + "\t" + list2[hit] + kCrLf;
            rows.next();
        }
        return result;
    }

    std::vector<std::string> onlyIn1;
    for (int r = 0; r <= last1; ++r) {
        if (!hasKey(keys2, keyOf(list1.at(r), keyCol1))) onlyIn1.push_back(list1[r]);
        rows.next();
    }
    if (!onlyIn1.empty()) result = std::string("Unique in List1") + kCrLf + joinedLines(onlyIn1) + kCrLf + kCrLf;

    // This sort reorders list1, so it has to follow the loop above, which reports the rows of
    // list1 in the caller's order. The rows unique to list2 come out in key order.
    const auto keys1 = sortRowsByKey(list1, last1, keyCol1, rows);
    std::vector<std::string> onlyIn2;
    for (size_t r = 0; r < keys2.size(); ++r) {
        if (!hasKey(keys1, keys2[r])) onlyIn2.push_back(list2[r]);
        rows.next();
    }
    // The caller's list2 keeps just its unmatched rows, so the last2 the caller passed no longer
    // describes it.
    list2 = onlyIn2;
    if (!onlyIn2.empty()) result += std::string("Unique in List2") + kCrLf + joinedLines(onlyIn2);
    return result;
}

bool ListIdenticalSeqs(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                       int numSeq, std::string& result) {
    result.clear();
    bool found = false;
    for (int j = 0; j < numSeq; ++j) {
        for (int k = 0; k < j; ++k) {
            if (sequences.at(k) != sequences.at(j)) continue;
            result += names.at(k) + ".." + names.at(j) + kCrLf;
            found = true;
        }
    }
    return found;
}

// Lines are appended to whatever `result` holds, and listing stops after 21 of them. Names x, y, x
// add "Item 3 : Item 1".
bool ListDuplicateNames(const std::vector<std::string>& names, int numNames, std::string& result) {
    constexpr int kMaxLines = 21;
    int lines = 0;
    for (int j = 0; j < numNames && lines < kMaxLines; ++j) {
        for (int k = 0; k < j && lines < kMaxLines; ++k) {
            if (names.at(k) != names.at(j)) continue;
            result += "Item " + std::to_string(j + 1) + " : Item " + std::to_string(k + 1) + kCrLf;
            ++lines;
        }
    }
    return lines > 0;
}

}  // namespace korvi
