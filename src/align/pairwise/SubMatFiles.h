#pragma once
// The substitution-matrix files AASubMat.Bin and NucSubMat.Bin: fixed-size
// records, one matrix per record in the order of the windows' matrix lists,
// each a 30-byte name, the packed lower triangle of the matrix (S(0,0);
// S(1,0), S(1,1); ...) as little-endian 32-bit integers, and an unread tail.
// tools/matrices/make_submat.py writes them at build time into the
// program's data folder and names the source of every matrix.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::align {

inline constexpr char kAASubMatCode[] = "ARNDCQEGHILKMFPSTWYVBZX*";
inline constexpr char kNucSubMatCode[] = "ACGURYMWSKDHVBN";
inline constexpr std::size_t kAARecordSize = 1260, kAAEntries = 300;
inline constexpr std::size_t kNucRecordSize = 540, kNucEntries = 120;

// The entries of record lMatIndex of a file's bytes. False, with the reason,
// for an index outside the file, a short record, and a record without a
// name (a matrix this build does not ship).
bool ReadSubMatRecord(const std::string& fileBytes, std::int32_t lMatIndex, std::size_t recordSize,
                      std::size_t entries, std::vector<std::int32_t>& SubMatCol, std::string& why);

// Matrix lMatIndex of AASubMat.Bin: sCode becomes the 24 letters with "*"
// (bWithStop) or the 23 without; SubMatCol all 300 entries. A missing file
// or an unreadable record goes to PropagateError with this reader's name as
// source: with no error active that raises error 1, inside a handler the
// reader returns false. sCode and SubMatCol are then unchanged.
bool GetAASubMatCol(std::int32_t lMatIndex, bool bWithStop, std::string& sCode, std::vector<std::int32_t>& SubMatCol);

// The same for NucSubMat.Bin: "ACGURYMWSKDHVBN" and 120 entries.
bool GetNucSubMatCol(std::int32_t lMatIndex, std::string& sCode, std::vector<std::int32_t>& SubMatCol);

}  // namespace korvi::align
