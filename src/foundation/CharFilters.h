#pragma once
// Byte-level text tools shared by the sequence readers and writers and the
// post-processing of every load: filters that keep or drop characters, the
// removal of bracketed comments, the 16-bit check value of the sequence-file
// writers, character counts, the join of two tab-separated lists on a key
// column, and the listings of identical sequences and repeated names.
//
// A "character" is one byte, compared by its unsigned code. Line breaks in
// the produced texts are CR LF.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace korvi {

// Keeps bytes above "9" (letters, the punctuation from ":" on, codes 128 and
// up), "-" and "."; turns "*" into "?"; drops the rest (digits, blanks,
// control characters, other punctuation).
std::string CleanSeqText(std::string_view text);

// Keeps only bytes above "9" (so "-", "." and "*" go too), compacting the
// bytes in place; count receives the number kept.
void KeepLetterBytes(std::string& bytes, std::size_t& count);

// The text keeping only the characters that occur in the set (any order).
std::string KeepCharsInSet(std::string_view text, std::string_view set);
// The same for a set already sorted ascending by code ("ACGU").
std::string KeepCharsInSortedSet(std::string_view text, std::string_view sortedSet);
// Filters bytes[0..count-1] in place by a sorted set; bytes is shortened to
// the kept bytes, count updated, and the kept bytes are returned as well.
std::string KeepBytesInSortedSet(std::string& bytes, std::size_t& count, std::string_view sortedSet);

// In items[0..n-1] every "(" and ")" becomes the replacement byte, so that
// names can stand in tree text.
void ReplaceParens(std::vector<std::string>& items, int n, char replacement);

// Deletes every stretch from an opening byte through the next closing byte
// found before scanLimit (an index into the text), brackets included; with
// skipMore, the furtherBytes bytes after the closing byte go too. An opening
// byte without a closing one is dropped alone.
void RemoveBracketed(std::string& text, std::ptrdiff_t scanLimit, char opening, char closing, bool skipMore,
                     int furtherBytes);

// CRC-16/XMODEM of the bytes (polynomial 0x1021, initial 0, most significant
// bit first, no reflection, no final xor): 0..65535; "123456789" gives 12739.
int StrCRC16(std::string_view text);

// The distinct bytes in ascending code order, with their counts. Always true.
bool CharFrequencies(std::string_view text, std::vector<long>& counts, int& distinctCount,
                     std::string& distinctChars);

// Joins rows of two tab-separated lists (rows 0..last1 and 0..last2) on key
// columns (1-based, trimmed of blanks). Without unique: each first-list row
// whose key is in the second list, a tab, the matching second-list row. With
// unique: the "Unique in List1" and "Unique in List2" sections of the rows
// whose key the other list lacks. The second list is sorted by key with
// QuickSortKeyed1 (rows with equal keys keep that sort's order, which is not
// their input order) and searched with BinSearchStr, so a key repeated in the
// second list is matched by whichever of its rows the bisection meets first;
// with unique the first list is sorted too and the second is left holding its
// unique rows.
std::string JoinListsByKey(std::vector<std::string>& list1, std::vector<std::string>& list2, int last1, int last2,
                           int keyCol1, int keyCol2, bool unique);

// Lists each pair of identical sequences as "name k..name j" (earlier first).
// True when there is at least one pair; result is meaningful only then.
bool ListIdenticalSeqs(const std::vector<std::string>& sequences, const std::vector<std::string>& names,
                       int numSeq, std::string& result);

// Appends "Item j : Item k" (1-based, later item first) for each pair of
// identical names, at most 21 lines. True when there is at least one pair.
bool ListDuplicateNames(const std::vector<std::string>& names, int numNames, std::string& result);

}  // namespace korvi
