#pragma once
// Site-wise operations on a set of sequences, in place: keeping polymorphic
// or monomorphic sites, deleting 3'-end or middle segments, gapped, all-gap
// or unresolved sites, and recoding dots, T, and unresolved nucleotides.
//
// Byte-coded sequences are strings compared by exact byte: lower case is an
// ordinary other character, and "T" is not a resolved nucleotide. A column
// filter keeps the sites that pass in their old order, cuts every sequence
// to them and stores their number in `length`. The filters need aligned data:
// a sequence shorter than `length` raises error 9 before anything changes.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::sequence {

using SeqLengths = std::vector<std::int32_t>;

// Raises error 9, from `source`, when `sequences` holds fewer than n (or n is
// negative).
void RequireSequences(const std::vector<std::string>& sequences, std::int32_t n, const char* source);

// Keeps the sites where not all sequences hold the same byte. With one
// sequence the user is told that two are needed, and nothing changes.
void KeepPolymorphicSites(std::vector<std::string>& sequences, std::int32_t n, std::int32_t& length);
// Keeps the sites where all sequences hold the same byte (one sequence: as above).
void KeepMonomorphicSites(std::vector<std::string>& sequences, std::int32_t n, std::int32_t& length);

// Every sequence keeps sites 1..p-1 (1-based); length becomes p-1. p outside
// 1..length+1 raises error 5 and nothing changes.
void DeleteThreePrimeSites(std::int32_t p, std::vector<std::string>& sequences, std::int32_t& length,
                           std::int32_t n);
// Every sequence loses sites a..b (1-based); length drops by b-a+1. A range
// outside 1 <= a <= b <= length raises error 5 and nothing changes.
void DeleteMiddleSites(std::int32_t a, std::int32_t b, std::vector<std::string>& sequences, std::int32_t n,
                       std::int32_t& length);

// Removes every site where any sequence holds "-".
void DeleteGappedSites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n);
// Removes every site where all sequences hold "-"; returns true.
bool DeleteAllGapSites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n);
// Strict: keeps only A, C, G, U; lenient: removes "-", "?" and "N" only.
// Aligned data lose whole columns; otherwise each sequence loses its own
// unresolved bytes and length becomes the longest result.
void DeleteUnresolvedNucSites(std::vector<std::string>& sequences, std::int32_t& length, std::int32_t n,
                              bool aligned, bool strict);

// Recodings over the first lengths[i] bytes of sequence i (a length past the
// sequence raises error 9 before anything changes).
void DotsToGaps(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths);
// Each "." of sequences 2..n becomes the first sequence's byte at that site;
// dots of the first sequence stay.
void DotsToFirstSeq(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths);
// The same over sites 1..L of every sequence.
void DotsToFirstSeqStr(std::vector<std::string>& sequences, std::int32_t n, std::int32_t L);
void ReplaceTWithU(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths);
// True when any byte read is other than A, C, G, U and "-".
bool HasUnresolvedNuc(const std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths);
// Every byte other than A, C, G, U and "-" becomes "?".
void UnresolvedToMissing(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths);
// Every "*", "N" and "X" becomes "?".
void NXStarToMissing(std::vector<std::string>& sequences, std::int32_t n, const SeqLengths& lengths);

}  // namespace korvi::sequence
