/*
 * Reads one substitution matrix by its record number from a binary file of fixed-size records. The
 * two public readers differ only in file, sizes and letters; both go through ReadMatrix, which
 * loads the whole file, and ReadSubMatRecord, which checks and decodes the record. A decoding
 * failure comes back as text, and ReadMatrix reports it under the name of the calling reader.
 */
#include "align/pairwise/SubMatFiles.h"

#include <fstream>
#include <optional>

#include "foundation/DataFolder.h"
#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"

namespace korvi::align {

namespace {

bool ReadMatrix(const char* source, const std::string& fileName, std::int32_t lMatIndex, std::size_t recordSize,
                std::size_t entries, std::vector<std::int32_t>& SubMatCol) {
    const std::string path = DataFile(fileName);
    if (!std::ifstream(path, std::ios::binary)) {
        PropagateError(source, ShippedFilePlace(fileName) +
                                   " not found. Someone might have accidently deleted. You need to reinstall KORVI.");
        return false;
    }
    std::optional<CaughtError> failure;
    const std::string bytes = GetFileText(path, &failure);
    if (failure) {
        PropagateError(source, path + ": " + failure->description);
        return false;
    }
    std::string why;
    if (!ReadSubMatRecord(bytes, lMatIndex, recordSize, entries, SubMatCol, why)) {
        PropagateError(source, path + ": " + why);
        return false;
    }
    return true;
}

}  // namespace

bool ReadSubMatRecord(const std::string& fileBytes, std::int32_t lMatIndex, std::size_t recordSize,
                      std::size_t entries, std::vector<std::int32_t>& SubMatCol, std::string& why) {
    // The division drops an incomplete last record: 2600 bytes at 1260 each hold two matrices, so
    // number 2 is refused.
    const std::size_t records = fileBytes.size() / recordSize;
    if (lMatIndex < 0 || static_cast<std::size_t>(lMatIndex) >= records) {
        why = "the file holds no matrix " + std::to_string(lMatIndex) + " (it holds " + std::to_string(records) +
              "). You need to reinstall KORVI.";
        return false;
    }
    const std::size_t start = static_cast<std::size_t>(lMatIndex) * recordSize;
    if (fileBytes.compare(start, 30, std::string(30, ' ')) == 0 || fileBytes[start] == '\0') {
        why = "matrix " + std::to_string(lMatIndex) + " is not available in this build. Please choose another matrix.";
        return false;
    }
    std::vector<std::int32_t> scores(entries);
    for (std::size_t k = 0; k < entries; ++k) {
        // Assembled byte by byte, so the result does not depend on the machine's byte order: FC FF
        // FF FF gives -4. The top byte is cast first because shifting it as an int could reach the
        // sign bit.
        const auto* p = reinterpret_cast<const unsigned char*>(fileBytes.data() + start + 30 + 4 * k);
        const std::uint32_t u = p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
        scores[k] = static_cast<std::int32_t>(u);
    }
    SubMatCol = std::move(scores);
    return true;
}

bool GetAASubMatCol(std::int32_t lMatIndex, bool bWithStop, std::string& sCode, std::vector<std::int32_t>& SubMatCol) {
    if (!ReadMatrix("GetAASubMatCol", "AASubMat.Bin", lMatIndex, kAARecordSize, kAAEntries, SubMatCol)) return false;
    // Without the stop only the letter string gets shorter; SubMatCol still holds the row of "*"
    // at its end.
    sCode = bWithStop ? kAASubMatCode : std::string(kAASubMatCode, 23);
    return true;
}

bool GetNucSubMatCol(std::int32_t lMatIndex, std::string& sCode, std::vector<std::int32_t>& SubMatCol) {
    if (!ReadMatrix("GetNucSubMatCol", "NucSubMat.Bin", lMatIndex, kNucRecordSize, kNucEntries, SubMatCol))
        return false;
    sCode = kNucSubMatCode;
    return true;
}

}  // namespace korvi::align
