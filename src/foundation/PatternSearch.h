#pragma once
// Exact byte-pattern search (Knuth-Morris-Pratt) over sequences and whole
// files held in memory, and the three "Poly-X" run reports built on it.
//
// Positions are 0-based byte offsets; a miss is -1. Matching is exact and
// case-sensitive. The searches are linear in the text length; a pattern that
// is searched many times has its failure table built once (KMPFailureTable)
// and passed to KMPFindWithTable.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvi {

class ProgressSink;

// The classic failure function: entry i (1..m-1) is the length of the longest
// proper prefix of pattern[0..i-1] that is also its suffix; entry 0 is -1.
// The table has m + 1 entries; the last is not used by the search.
std::vector<int> KMPFailureTable(std::string_view pattern);

// Start of the first occurrence, or -1.
std::ptrdiff_t KMPFindFirst(std::string_view text, std::string_view pattern);
// Start of the first occurrence at or after start, with a table built for
// this pattern by KMPFailureTable.
std::ptrdiff_t KMPFindWithTable(std::string_view text, std::string_view pattern, const std::vector<int>& table,
                                std::ptrdiff_t start);
// The same, building the table itself.
std::ptrdiff_t KMPFindFrom(std::string_view text, std::string_view pattern, std::ptrdiff_t start);
// Starts of all non-overlapping occurrences, left to right ("AA" in "AAAAA":
// 0 and 2). An empty pattern has no occurrence.
std::vector<std::ptrdiff_t> KMPFindAll(std::string_view text, std::string_view pattern);

// The run reports. Only sequences at least minSeqLen long are searched, and an
// occurrence counts only when the bytes just before and after it (where they
// exist) are not the residue. The progress bar runs over the sequences.
// Lines end with CR LF.

// Runs of exactly runLength residues.
std::string FindExactRuns(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                          int numSeq, char residue, int runLength, int minSeqLen, ProgressSink& progress);

// Per sequence, the exact runs of the longest length in shortestRun..longestRun
// at which the residue occurs at all.
std::string FindRunsInRange(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                            int numSeq, char residue, int shortestRun, int longestRun, int minSeqLen,
                            ProgressSink& progress);

// Runs of patternLength residues interrupted at interruptedPos (1-based) by
// each other letter of the alphabet: nucleotides when nuc1 is 1, amino acids
// otherwise.
std::string FindInterruptedRuns(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                                int numSeq, char residue, int patternLength, int interruptedPos, int minSeqLen,
                                int nuc1, ProgressSink& progress);

}  // namespace korvi
