#pragma once
// One LOCUS record of a GenBank file, cut into what feature extraction needs:
// the LOCUS name, the species, the feature table as raw bytes, the offset of
// the first feature of the wanted key and the bare sequence letters.

#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace korvi::seqio {

struct GBLocus {
    std::string sLocusName;
    std::string sSpecies;          // genus and species joined by "_"
    std::int64_t lRecordedLen = 0; // the length stated on the LOCUS line
    std::string bytFeat;           // from "FEATURES" to the end of the line before ORIGIN
    std::int64_t lKeyPos = -1;     // first line of the wanted key in bytFeat
    std::string bytSeq;            // the sequence letters (and a protein's "*"), as in the file
    std::string sNote;             // what the reader has to tell (ReadLocusRecordQuietly)
    bool bNoteIsError = false;     // an error (exclamation) rather than information
    bool bNoOrigin = false;        // refused for want of its ORIGIN line
    bool bProtein = false;         // the LOCUS line counts the length in "aa": amino-acid letters
};

// The header: name (column 13 up to the next blank), the stated length (the
// next field), and the species from the ORGANISM line ("Homo sapiens" ->
// "Homo_sapiens", "Influenza A virus (A/x)" -> "Influenza_A"). lAfterLen is
// the offset just past the length field.
void ParseLocusHeader(std::string_view bytLocus, std::string& sLocusName, std::string& sSpecies,
                      std::int64_t& lRecordedLen, std::size_t& lAfterLen);

// Reads one record held in memory. With a key, the record must hold a
// FEATURES table with a line of that key (false without a message
// otherwise); with an empty key only the sequence is read. A record without
// its ORIGIN line or its closing "//" is refused with a message; a sequence
// whose length differs from the LOCUS line is kept after a message. LF, CR LF
// and CR line breaks are read alike.
bool ReadLocusRecord(std::string_view bytLocus, std::string_view bytKey, GBLocus& out);
// The same without the Host: the message is left in out.sNote (empty when
// there is none), for a thread of its own; TellLocusNote shows it later.
bool ReadLocusRecordQuietly(std::string_view bytLocus, std::string_view bytKey, GBLocus& out);
void TellLocusNote(const GBLocus& locus);

// The bytes lFrom .. lTo (0-based, inclusive) of an open file, into `bytes`
// (whose memory serves again for the next record).
void ReadFileRange(std::istream& file, std::int64_t lFrom, std::int64_t lTo, std::string& bytes);

// The record at lFrom .. lTo of an open GenBank file (ReadLocusRecord).
bool Get1Locus(std::istream& file, std::int64_t lFrom, std::int64_t lTo, std::string_view bytKey, GBLocus& out);
bool Get1LocusSeqOnly(std::istream& file, std::int64_t lFrom, std::int64_t lTo, GBLocus& out);

// Offset of the first occurrence of the pattern at a line start (offset 0 or
// after a line break) at or after lFrom, or npos.
std::size_t FindAtLineStart(std::string_view text, std::string_view pattern, std::size_t lFrom);

}  // namespace korvi::seqio
