#pragma once
// The reference codon-usage files: one 908-byte slot per species, each
// holding a 613-byte record (short name, long name, 64 codons, 65 amino-acid
// letters, 64 little-endian 32-bit counts). They are read, listed, extended
// and compiled here; the codon-usage window only calls these.
//
// Unlike a file opened for random access, reading never creates a missing
// file, and a file that is missing, short or damaged is refused with an
// error naming it: no species list of NUL names, no record of zeros.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace korvi::analysis::codonusage {

inline constexpr long kCutSlotBytes = 908;
inline constexpr long kCutRecordBytes = 613;

struct CutRecord {
    std::string shortName = std::string(20, ' ');      // 20 bytes, blank-padded
    std::string longName = std::string(80, '\0');      // 80 bytes; all NUL when the record has none
    std::array<std::string, 64> codons{};              // 3 letters each
    std::array<char, 65> letters{};                    // one-letter codes, '*' for a stop; [64] is 0
    std::array<std::int32_t, 64> counts{};
};

// The 613 bytes of a record, and back.
std::string EncodeCutRecord(const CutRecord& record);
CutRecord DecodeCutRecord(const std::string& bytes);

// Every record of a reference file. A missing or unreadable file raises its
// file error; a file too short for its last record raises error 62 naming it.
std::vector<CutRecord> ReadCutFile(const std::string& path);
// The bytes of a reference file of these records.
std::string CutFileBytes(const std::vector<CutRecord>& records);
// Replaces the file by these records as a whole (a new file renamed over the
// old one), so a failed write leaves the old file as it was.
void WriteCutFile(const std::string& path, const std::vector<CutRecord>& records);

// The species of a reference file: the long name when bLongName and the
// record has one, else the short name (names keep their trailing blanks).
void GetSpName(std::vector<std::string>& SpeciesName, long& NumSp, const std::string& sHighExpBinFile, bool bLongName);

// Record n (from 1) of the file; n outside the file raises error 9.
void ReadCutRecord(long n, const std::string& path, std::array<std::string, 64>& codons,
                   std::array<std::int32_t, 64>& counts, std::array<char, 65>& letters);
CutRecord ReadCutRecord(long n, const std::string& path);

// A user codon table (64 lines, no heading; fields split at blanks and tabs,
// the three columns 1-based) as a record named after the file. A missing
// file, fewer than 64 lines, a line without the columns, a count that is not
// a whole number of 0 or more, a text that is not a codon, a repeated codon or codons that
// mix T and U raise an error saying which line.
bool ReadCutTextFile(const std::string& fileName, int CodonAtCol, int AAAtCol, int CodFreqAtCol, CutRecord& record);

// Appends the table as a new last record; `name` receives its trimmed short
// name. Errors travel to the caller and leave the file as it was.
bool AddCutRecord(const std::string& fileName, const std::string& referenceFile, int CodonAtCol, int AAAtCol,
                  int CodFreqAtCol, std::string& name);
// Replaces record `recordNumber` (from 1) by the table; false on any error,
// the file then as it was. A failed write has its error box, with Retry.
bool ChangeCutRecord(const std::string& fileName, const std::string& referenceFile, int CodonAtCol, int AAAtCol,
                     int CodFreqAtCol, long recordNumber, std::string& name);

// Compiles EMBOSS codon tables (".cut" files, every one of them named in the
// E-lines of the "Cut.index" of their folder) into a new reference file, one
// record per table in name order, the long name from the index. The index
// and the tables must match one for one; otherwise the message of the
// compilation is shown and false returned, with no file written. Errors in a
// table raise, naming it; the reference file is written only when all were
// read.
bool EmbossCutFile2BIN(const std::vector<std::string>& files, int CodonAtCol, int AAAtCol, int CodFreqAtCol,
                       const std::string& sBinFile);

// One tRNA table (61 sense codons, three-letter amino-acid names) as a
// record: stop codons added as UGA, UAA, UAG (UGA read as W in the five
// mycoplasma-like genera), entries sorted by letter. `fileName` becomes the
// species name. Stop codons in the table keep their counts at their codon;
// anything other than the 64 codons raises.
bool ReadTRNACutFile(std::string& fileName, int CodonAtCol, int AAAtCol, int CodFreqAtCol, CutRecord& record,
                     bool bRidExtraInFileName, const std::string& sExtraStr, bool bRidParenthesisAndWithin);

// Compiles tRNA tables into a new reference file, one record per table in
// the order given; written only when every table was read.
void TRNACutFile2BIN(const std::vector<std::string>& files, int CodonAtCol, int AAAtCol, int CodFreqAtCol,
                     const std::string& sBinFile, bool bRidExtraInFileName, const std::string& sExtraStr,
                     bool bRidParenthesisAndWithin);

// The folder of the shipped reference files ("EmbossCut.Bin", the kingdom
// files, "codon/"), ending in "/": the program's data folder.
std::string ReferenceDataFolder();

}  // namespace korvi::analysis::codonusage
