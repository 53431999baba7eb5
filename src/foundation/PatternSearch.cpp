/*
 * Finds exact byte patterns and builds three text reports on runs of one residue in a set of
 * sequences. The find functions all end in searchEnd, which works in end positions; its callers
 * subtract the pattern length to get starts. Each report makes its pattern as a string, walks the
 * sequences through forSearchedSequences, filters the hits with countedOccurrences and appends one
 * reportLine per sequence that has something to show. Tables, patterns and reports are local, so
 * calls share nothing.
 */
#include "foundation/PatternSearch.h"

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"

#include <algorithm>
#include <cstring>

namespace korvi {

namespace {


// The search proper: the end of the first occurrence at or after start (one
// past its last byte), or -1.
std::ptrdiff_t searchEnd(std::string_view text, std::string_view pattern, const std::vector<int>& table,
                         std::ptrdiff_t start) {
    const auto n = static_cast<std::ptrdiff_t>(text.size());
    const auto m = static_cast<std::ptrdiff_t>(pattern.size());
    if (m == 0) return -1;
    std::ptrdiff_t i = std::max<std::ptrdiff_t>(start, 0);
    // Invariant: the j bytes before text[i] equal the first j bytes of the pattern, and i never
    // moves back. For "AAT" in "AAAT" the mismatch at i = 2, j = 2 sets j to table[2] = 1; two
    // matches then bring j to 3 and i to 4, so the start is 4 - 3 = 1.
    std::ptrdiff_t j = 0;
    while (i < n) {
        if (j == 0) {
            // With nothing matched, every byte up to the next first letter of
            // the pattern would fail in turn: jump there directly.
            const void* next = std::memchr(text.data() + i, static_cast<unsigned char>(pattern[0]),
                                           static_cast<size_t>(n - i));
            if (!next) return -1;
            i = static_cast<const char*>(next) - text.data();
        }
        if (text[i] == pattern[j]) {
            ++i;
            if (++j == m) return i;
        } else {
            j = table[j];  // never -1 here: j > 0
        }
    }
    return -1;
}

// A whole number right-aligned in its field. Unlike FormatIntFixed, a wider
// number keeps all its digits: a chromosome of 100 million bases or more must
// not be reported with its length cut to the first eight digits.
std::string rightAligned(long long value, size_t width) {
    std::string digits = std::to_string(value);
    return digits.size() >= width ? digits : std::string(width - digits.size(), ' ') + digits;
}

std::string rule(char c, size_t width) { return std::string(width, c) + kCrLf; }

// Starts of the occurrences of pattern that are not part of a longer run of the residue.
std::vector<std::ptrdiff_t> countedOccurrences(std::string_view seq, std::string_view pattern, char residue) {
    std::vector<std::ptrdiff_t> counted;
    // For a pattern of residues only, no hit inside a longer run has both neighbours free: "AA" in
    // "AAAAA" is found at 0 and 2, the first fails on the byte after it and the second on the byte
    // before it.
    for (std::ptrdiff_t start : KMPFindAll(seq, pattern)) {
        const auto end = start + static_cast<std::ptrdiff_t>(pattern.size());
        bool freeBefore = start == 0 || seq[start - 1] != residue;
        bool freeAfter = end == static_cast<std::ptrdiff_t>(seq.size()) || seq[end] != residue;
        if (freeBefore && freeAfter) counted.push_back(start);
    }
    return counted;
}

// Name, length and count columns, the report's own middle columns, the positions.
std::string reportLine(const std::string& name, size_t seqLen, const std::vector<std::ptrdiff_t>& hits,
                       const std::string& middle) {
    std::string line = PadFixed(name, 30, true) + rightAligned(static_cast<long long>(seqLen), 8) +
                       rightAligned(static_cast<long long>(hits.size()), 8) + middle;
    for (size_t k = 0; k < hits.size(); ++k) {
        if (k) line += ',';
        line += std::to_string(hits[k]);
    }
    return line + kCrLf;
}

// Runs body(index) over the sequences long enough to be searched, keeping the bar up to date.
template <typename Body>
void forSearchedSequences(const std::vector<std::string>& sequences, int numSeq, int minSeqLen,
                          ProgressSink& progress, Body body) {
    for (int s = 0; s < numSeq; ++s) {
        ThrowIfCancelled("PatternSearch");
        // at() throws when numSeq exceeds the vector, so the bodies can index sequences[s]
        // directly. A negative minimum counts as 0, because the cast to size_t would turn it into
        // a huge length.
        if (sequences.at(s).size() >= static_cast<size_t>(std::max(minSeqLen, 0))) body(s);
        progress.setValue(s);
    }
}

}  // namespace

// Entry i + 1 is derived from the ones before it: k is the length of the prefix being extended,
// and a mismatch falls back to the next shorter one until a byte fits or k is -1. "ACACG" gives
// -1, 0, 0, 1, 2 and an unused final 0.
std::vector<int> KMPFailureTable(std::string_view pattern) {
    const int m = static_cast<int>(pattern.size());
    std::vector<int> table(static_cast<size_t>(m) + 1, 0);
    table[0] = -1;
    int i = 0, k = -1;
    while (i < m - 1) {
        if (k == -1 || pattern[i] == pattern[k]) {
            table[++i] = ++k;
        } else {
            k = table[k];
        }
    }
    return table;
}

std::ptrdiff_t KMPFindWithTable(std::string_view text, std::string_view pattern, const std::vector<int>& table,
                                std::ptrdiff_t start) {
    // The table must come from this same pattern, since searchEnd follows its entries unchecked.
    std::ptrdiff_t end = searchEnd(text, pattern, table, start);
    return end < 0 ? -1 : end - static_cast<std::ptrdiff_t>(pattern.size());
}

std::ptrdiff_t KMPFindFrom(std::string_view text, std::string_view pattern, std::ptrdiff_t start) {
    return KMPFindWithTable(text, pattern, KMPFailureTable(pattern), start);
}

std::ptrdiff_t KMPFindFirst(std::string_view text, std::string_view pattern) {
    return KMPFindFrom(text, pattern, 0);
}

std::vector<std::ptrdiff_t> KMPFindAll(std::string_view text, std::string_view pattern) {
    std::vector<std::ptrdiff_t> hits;
    const auto table = KMPFailureTable(pattern);
    const auto m = static_cast<std::ptrdiff_t>(pattern.size());
    // Each search starts at the end of the last hit, so hits cannot overlap and the loop moves on
    // by at least m bytes.
    for (std::ptrdiff_t end = searchEnd(text, pattern, table, 0); end >= 0;
         end = searchEnd(text, pattern, table, end)) {
        hits.push_back(end - m);
    }
    return hits;
}

std::string FindExactRuns(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                          int numSeq, char residue, int runLength, int minSeqLen, ProgressSink& progress) {
    // A run length of 0 or less gives an empty pattern, which is never found, so the report then
    // holds only its headings and a total of 0.
    const std::string pattern(static_cast<size_t>(std::max(runLength, 0)), residue);
    std::string report = rule('=', 104) + "SeqName                         SeqLen    ObsN  FindAt" + kCrLf +
                         rule('-', 104);
    long long total = 0;
    progress.setRange(0, numSeq);
    forSearchedSequences(sequences, numSeq, minSeqLen, progress, [&](int s) {
        auto hits = countedOccurrences(sequences[s], pattern, residue);
        if (hits.empty()) return;
        total += static_cast<long long>(hits.size());
        report += reportLine(names.at(s), sequences[s].size(), hits, "    ");
    });
    progress.setValue(0);
    return report + rule('=', 104) + "Observed Total: " + std::to_string(total) + kCrLf;
}

std::string FindRunsInRange(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                            int numSeq, char residue, int shortestRun, int longestRun, int minSeqLen,
                            ProgressSink& progress) {
    std::string report = rule('=', 104) + "SeqName                         SeqLen    ObsN LenCh  FindAt" +
                         kCrLf + rule('-', 104);
    progress.setRange(0, numSeq);
    forSearchedSequences(sequences, numSeq, minSeqLen, progress, [&](int s) {
        // Goes down from the longest length and stops at the first that occurs. KMPFindFirst also
        // accepts part of a longer run: with a range of 3 to 5, a sequence whose only run is 7
        // long settles on 5, countedOccurrences drops the hit, and the line shows a count of 0.
        for (int length = longestRun; length >= std::max(shortestRun, 1); --length) {
            const std::string pattern(static_cast<size_t>(length), residue);
            if (KMPFindFirst(sequences[s], pattern) < 0) continue;
            auto hits = countedOccurrences(sequences[s], pattern, residue);
            report += reportLine(names.at(s), sequences[s].size(), hits, rightAligned(length, 6) + "  ");
            return;
        }
    });
    progress.setValue(0);
    return report + rule('=', 104);
}

std::string FindInterruptedRuns(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                                int numSeq, char residue, int patternLength, int interruptedPos, int minSeqLen,
                                int nuc1, ProgressSink& progress) {
    // T and U both interrupt nucleotide runs, so DNA and RNA data are served alike.
    const std::string alphabet = nuc1 == 1 ? "ACGTU" : "ARNDCQEGHILKMFPSTWYV";
    std::string pattern(static_cast<size_t>(std::max(patternLength, 0)), residue);
    // Position 0 wraps round to the largest size_t, so at() throws for it as for a position past
    // the pattern. The N only marks the gap in the heading; a letter replaces it before each
    // search.
    const size_t slot = static_cast<size_t>(interruptedPos - 1);
    pattern.at(slot) = 'N';
    std::string report = "Search for " + pattern + kCrLf + rule('=', 108) +
                         "SeqName                         SeqLen    ObsN Code  FindAt" + kCrLf + rule('-', 108);
    long long total = 0;
    progress.setRange(0, numSeq);
    // One full pass per letter, so lines are grouped by letter and the progress bar starts over
    // each time.
    for (char letter : alphabet) {
        if (letter == residue) continue;
        pattern[slot] = letter;
        forSearchedSequences(sequences, numSeq, minSeqLen, progress, [&](int s) {
            auto hits = countedOccurrences(sequences[s], pattern, residue);
            if (hits.empty()) return;
            total += static_cast<long long>(hits.size());
            report += reportLine(names.at(s), sequences[s].size(), hits, std::string("    ") + letter + "  ");
        });
    }
    progress.setValue(0);
    return report + rule('=', 108) + "Observed Total: " + std::to_string(total) + kCrLf + kCrLf;
}

}  // namespace korvi
