#pragma once
// The binary multi-set file: the whole multi-set record in one file, so that
// a group of data sets can be opened again without re-reading and re-checking
// its sources.
//
// Layout (integers little-endian, no padding):
//   8 bytes  "KORVIMSB", then a 16-bit version (1);
//   the record's fields in order: sFileName (string); vSeqSet (array of
//   values); sSeqName (array of strings); lNumSeqPerSet (32-bit); lSetSeqLen
//   (array of 32-bit); lNumSet (32-bit); bAligned, bIsNuc (16-bit, -1 true,
//   0 false); Nuc0AA1Cod2 (32-bit).
//   string: 16-bit length n and n bytes; a text of 65,535 bytes or more has
//     the length 65,535 followed by its real length as 32-bit, then its bytes.
//   array: 16-bit dimension count (1), 32-bit element count, 32-bit lower
//     bound (0), then the elements.
//   value: 16-bit tag, 0 for an empty slot, 8200 for an array of strings
//     followed by that array.
// Bytes after the record are ignored.

#include <string>
#include <string_view>

#include "seqio/buffer/MultSetData.h"

namespace korvi::seqio {

// The bytes of the file for the record.
std::string MultSetBytes(const MultSetData& record);

// The record held in the bytes. A foreign, truncated or inconsistent file
// raises error 1 naming `file`; no count is trusted beyond the bytes there are.
MultSetData ParseMultSetBytes(std::string_view bytes, const std::string& file);

// Writes the record to the file as a whole (a failed write leaves an old
// file as it was); errors are raised.
void SaveMultSetBin(const std::string& file, const MultSetData& record);
// Reads a record from the file; sFileName becomes the file's path.
MultSetData ReadMultSetBin(const std::string& file);

}  // namespace korvi::seqio
