#pragma once
// The genetic codes: the record of one code, the program's current code
// tGenCode, the 18 built-in codes, and the sequence type of the buffer that
// selects one of them.
//
// Every 64-element codon array of the program is indexed by the codon index
// 16·c(b1) + 4·c(b2) + c(b3) with A = 0, C = 1, G = 2, U = 3: AAA = 0,
// AAC = 1, ..., UUU = 63, the alphabetical order of the codon texts. Only U
// is a base letter; T is not.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "numeric/Matrix.h"
#include "sequence/SeqBuffer.h"

namespace korvi::sequence {

inline constexpr int kNumGenCodes = 18;

// The base code of a letter: A 0, C 1, G 2, U 3, and -1 for anything else
// (T, ambiguity codes, gaps, lower case).
constexpr int BaseCode(unsigned char letter) {
    switch (letter) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return -1;
    }
}

// The codon index of three letters, or -1 when any of them is not A, C, G, U.
constexpr int CodonIndex(unsigned char b1, unsigned char b2, unsigned char b3) {
    const int c1 = BaseCode(b1), c2 = BaseCode(b2), c3 = BaseCode(b3);
    return (c1 < 0 || c2 < 0 || c3 < 0) ? -1 : 16 * c1 + 4 * c2 + c3;
}

// The 64 codon texts in codon-index order ("AAA", "AAC", ..., "UUU").
const std::array<std::string, 64>& CodonTexts();

struct GenCodeTable {
    std::array<char, 64> AAByCodon{};            // amino-acid letter per codon, '*' for a stop
    std::array<std::string, 64> AA3ByCodon{};    // three-letter name per codon, "end" for a stop
    std::array<std::string, 64> SortedCodon = CodonTexts();
    std::int32_t lNumStartCodon = 0;
    std::vector<std::array<char, 3>> StartCodon;  // StartCodon[s][j]: letter j of start codon s, in mask order
    std::array<std::uint8_t, 21> NumCodonPerAA{};  // codons per amino-acid class (BuildAAIndexTable), stop = 20
    std::int32_t lTransTableID = 0;              // the code's translation-table number
    std::string sGenCodeName;                    // the long name
};

// The current genetic code. It holds the Standard code until another is loaded,
// so that code that reads it before any data set chose a code gets a whole table.
GenCodeTable& tGenCode();

// Loads built-in code GenCodID (1..18) into `code` and writes its short name
// ("Standard", "VertMtDNA", ...). Another id raises error 9 and leaves `code`
// and `shortName` as they were.
void GetGenCode(std::int16_t GenCodID, GenCodeTable& code, std::string& shortName);

// The same load for the tRNA tools, without the short name. Another id shows
// a message naming the id, then raises error 9.
void ChangeGenCodeForTRNA(std::int16_t InGenCodID, GenCodeTable& code);

// The short name of built-in code GenCodID, or "" for another id.
std::string GenCodeShortName(std::int16_t GenCodID);

// The translation-table number of the code as the published table list uses
// it, or 0 when the code's table differs from the published table of that
// number. Code 18 carries the number 24, but its amino-acid string is not the
// published table 24: whatever selects published data by number asks here.
std::int32_t PublishedTableID(const GenCodeTable& code);

// Sequence-type ids: 0 non-protein nucleotides, 1 amino acids, 2 protein-coding
// nucleotides (loads GenCodID into `code`), anything else binary data.
void SetSeqTypeStr(GenCodeTable& code, std::int16_t SeqtypeID, std::int16_t GenCodID, SeqBuffer& buffer);

// Re-derives the type and code from buffer.sSeqType and applies them, so that
// `code` matches the buffer. "Binary" stays binary; a type string that names
// no code ("" included) is taken as non-protein nucleotides, and no code is
// loaded for it.
void ApplySeqTypeGenCode(GenCodeTable& code, SeqBuffer& buffer);

// The type id and genetic-code number of a sequence-type string: "NonProtein"
// 0, "AA" 1 (code number unchanged), a code's short name 2 and its number;
// any other string (compared exactly, "Binary" included) 2 with the code
// number unchanged.
void SeqTypeToIDs(const std::string& sSeqType, std::int16_t& SeqtypeID, std::int16_t& GenCodID);

// Whether the type string is a genetic code's short name (protein-coding
// nucleotides with a code of their own).
bool IsGenCodeSeqType(const std::string& sSeqType);

// Whether the type counts as coding for the type-dependent commands: every
// type but "NonProtein" and "AA" (so "Binary" too).
bool IsCodingSeqType(const std::string& sSeqType);

// The letters of a type change: amino-acid data leaving "AA" (SeqtypeID not
// 1) read threonine's T as the base U; data entering "AA" (SeqtypeID 1) from
// another type read U as threonine's T. Case-sensitive; every other change
// leaves the sequences alone.
void RecodeTUForSeqType(std::vector<std::string>& sSeq, std::int32_t count, const std::string& oldType,
                        std::int16_t SeqtypeID);

// The stop codons of `code` in codon-index order (for the Standard code UAA,
// UAG, UGA): element [s][j] is letter j of stop codon s.
std::vector<std::array<char, 3>> GetStopCodons(const GenCodeTable& code = tGenCode());

// The same stop codons as texts ("UAA", "UAG", "UGA") and as codon indices
// (48, 50, 56), in the same order; lNumStop is their number.
void GetStopCodonStrings(std::int32_t& lNumStop, std::vector<std::string>& sStopCodon,
                         const GenCodeTable& code = tGenCode());
void GetStopCodonIndices(std::int32_t& lNumStop, std::vector<std::array<char, 3>>& bStopCodon,
                         std::vector<std::uint8_t>& bStopIndex, const GenCodeTable& code = tGenCode());

// Adds 1 to dCount(p, n) for every A, C, G or U at position p (0..2) of every
// whole codon of the sequence (n: A 0, C 1, G 2, U 3); other letters and a
// trailing partial codon are not counted. Without bAccumulate every cell of
// dCount (at least 3 x 4; wider is left as wide) starts from 0.
void CountNucByCodonPos(std::string_view bSeq, numeric::Matrix& dCount, bool bAccumulate);

}  // namespace korvi::sequence
