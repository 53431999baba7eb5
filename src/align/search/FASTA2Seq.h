#pragma once
// The k-tuple engine of the similarity search: a query is compared with one
// target or with many through words of K letters. Every word of the query is
// indexed once; each word of a target then counts one pair of equal words on
// its diagonal, named by its shift (target position minus query position).
// A diagonal with M matched words is judged by E = 2^(-2M) (LQ - M)(LT - M)
// against a critical value.
//
// Sequences arrive as letter codes, one byte per letter: 0 .. 3 for the
// nucleotides A, C, G, U, 0 .. 19 for the amino acids in the order of
// "ARNDCQEGHILKMFPSTWYV". A code outside the alphabet (kNotInAlphabet, or any
// other) makes every word that holds it absent, so an N, a gap or an
// ambiguity code never matches anything.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvi::align {

inline constexpr std::uint8_t kNotInAlphabet = 0xFF;
inline constexpr char kNucWordAlphabet[] = "ACGU";
inline constexpr char kAAWordAlphabet[] = "ARNDCQEGHILKMFPSTWYV";

// The letter codes of a sequence for the engine: upper and lower case alike
// (T counts as U for nucleotides), kNotInAlphabet for any other character.
std::string EncodeForWordSearch(std::string_view seq, bool bIsNuc);

// The longest word the engine indexes: 15 nucleotides or 7 amino acids.
int MaxWordLen(bool bIsNuc);

// E = 2^(-2M) x (LQ - M) x (LT - M). The product is formed in 64 bits, so
// long targets are judged rather than refused.
double FastaEValue(std::int32_t M, std::int32_t LQ, std::int32_t LT);

// One query against one target. Every diagonal with E strictly below
// CriticalE, in increasing order of shift, with its count, and the report of
// the three working tables in sOut. Without such a diagonal, an information
// box names the critical and the best E and the result is false (sOut left
// as it was). Raises 6 for a word length beyond MaxWordLen or a report too
// long to hold, 5 for a word length below 1, and 9 for an empty target or
// shift range.
bool FastaSearch(std::string_view QuerySeq, std::string_view TargetSeq, std::int32_t lQueryLen,
                 std::int32_t lTargetLen, bool bIsNuc, std::int16_t iWordLen, double CriticalE, std::string& sOut,
                 std::int32_t& lNumMatch, std::vector<std::int32_t>& lShift,
                 std::vector<std::int32_t>& lNumMatchedWord);

// One query against lNumTarget targets: per target the largest count of a
// diagonal (the highest shift among ties) and its shift. With bQuiet the two
// numbers go to vMaxMatch/vBestShift (when given); otherwise sOut holds one
// line per target whose best E is at most CriticalE: the query name in
// max(QW, 10) and the target name in max(TW, 11) characters, the count in 13
// and the shift in 10, CR LF. Targets of at most K letters are skipped when
// K >= 2. Always true.
bool FASta1toN(std::string_view QuerySeq, const std::vector<std::string>& TargetSeqs, const std::string& sQueryName,
               const std::vector<std::string>& sTargetName, std::int32_t lQueryLen,
               const std::vector<std::int32_t>& lTargetLen, std::int32_t lNumTarget, bool bIsNuc,
               std::int16_t iWordLen, double CriticalE, std::string& sOut, std::int32_t lQueryNameWidth,
               std::int32_t lTargetNameWidth, bool bQuiet, std::vector<std::int32_t>* vMaxMatch = nullptr,
               std::vector<std::int32_t>* vBestShift = nullptr);

}  // namespace korvi::align
