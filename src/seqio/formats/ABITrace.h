#pragma once
// Chromatogram files of capillary sequencers in the ABIF format: the base
// calls (PBAS 2), the peak positions (PLOC 2) and the four analysed signal
// channels (DATA 9 to 12, in the order the filter-wheel entry FWO_ names).
//
// Every position and count the file states is checked against the file's
// size before anything is read or allocated: a damaged file fails its read
// with a text that says what is wrong, never reads past its end.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "foundation/Host.h"

namespace korvi::seqio {

// Big-endian integers at byte positions of a file held in memory. A position
// outside the bytes raises error 62 (input past end of file).
class clsBinFile {
public:
    explicit clsBinFile(std::string_view bytes) : bytes_(bytes) {}
    std::int16_t ReadInt16BE(std::int64_t p) const;
    std::int32_t ReadInt32BE(std::int64_t p) const;
    std::uint8_t ReadByte(std::int64_t p) const;
    std::int32_t ReadInt32LE(std::int64_t p) const;
    // True when `count` bytes from p lie inside the file.
    bool Holds(std::int64_t p, std::int64_t count) const;
    std::int64_t size() const { return static_cast<std::int64_t>(bytes_.size()); }

private:
    void Require(std::int64_t p, std::int64_t count) const;
    std::string_view bytes_;
};

class clsABI {
public:
    // The full read. False with the error text when the file is no ABIF file
    // or is damaged; the results of the previous read then stay. With
    // withProgress the channel reading steps `progress` (0..3) and raises
    // maxValue to the largest point (it is never lowered).
    bool ReadTrace(const std::string& path, std::string& errorText, ProgressSink* progress, bool withProgress,
                   std::int16_t& maxValue);
    // The base calls alone.
    bool ReadBaseCalls(const std::string& path, std::string& baseCalls, std::string& errorText);

    std::int32_t GetNumBases() const { return numBases_; }
    std::int32_t GetTraceLength() const { return traceLength_; }
    std::vector<std::int16_t> GetPeakLocations() const { return peaks_; }
    std::string GetBaseCalls() const { return bases_; }
    // A, C, G or T in either case; another letter is reported and gives A.
    std::vector<std::int16_t> GetChannel(char base) const;
    std::int16_t BlockStart() const { return blockStart_; }

private:
    struct Entry {
        std::int64_t at = -1;  // position of the 28-byte entry
        std::int32_t count = 0;
        std::int32_t size = 0;
        std::int64_t data = 0;  // where its data stand
    };
    struct Directory {
        Entry fwo, pbas2, ploc2;
        std::array<Entry, 4> channels;  // DATA 9 .. 12
    };

    // Reads the file, checks its mark and directory, then runs the step;
    // a damaged file ends in false with the error text.
    template <class Step>
    bool ReadWith(const std::string& path, std::string& errorText, Step step);
    bool CheckHeader(const clsBinFile& file);
    Directory ReadDirectory(const clsBinFile& file) const;

    std::string bases_;
    std::vector<std::int16_t> peaks_;
    std::array<std::vector<std::int16_t>, 4> channels_;  // A, C, G, T
    std::int32_t traceLength_ = 0;
    std::int32_t numBases_ = 0;
    std::int16_t blockStart_ = 0;
};

// Reads the base calls of every path. names[k] and seqs[k] belong together:
// a file that cannot be read is reported (its path and why) and left out, so
// count is the number of files read. length is that of the first sequence.
// Sequences come back in upper case.
void ReadABITraceFiles(const std::vector<std::string>& paths, std::vector<std::string>& seqs,
                       std::vector<std::string>& names, std::int32_t& count, std::int32_t& length);

}  // namespace korvi::seqio
