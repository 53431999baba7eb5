#pragma once
// The header of a JPEG file: a walk over its markers up to the start of the
// scan that finds the frame type, the bits per sample, the number of
// components, the width and the height. Every read is checked against the end
// of the file, so truncated files and segment lengths that point past the end
// end the walk with "end of file" instead of reading beyond it.

#include <cstdint>
#include <istream>
#include <string>

namespace korvi {

// How a walk ended.
enum class JpegWalkStatus : std::int16_t {
    FrameRead = 0,   // a frame header was read
    NotJpeg = 1,     // the file does not start with 0xFF 0xD8
    EndOfFile = 2,   // the file ends before the start of the scan
    NoMarker = 3,    // a marker was expected and something else stands there
};

class clsJPG {
public:
    // Status, width and height of the file's last frame header. Width and
    // height are 0 for the failing statuses; when the scan starts before any
    // frame header, the three keep what the caller passed in. A file that
    // cannot be opened raises its file error.
    void ReadJpegSize(const std::string& path, std::int16_t& status, std::int32_t& width, std::int32_t& height);

    // The report of the walk, every line ending with CR LF; true when at least
    // one frame header was read.
    bool DescribeJpeg(const std::string& path, std::string& report);
};

// The same two on a stream positioned at the file's first byte.
void ReadJpegSize(std::istream& in, std::int16_t& status, std::int32_t& width, std::int32_t& height);
bool DescribeJpeg(std::istream& in, const std::string& path, std::string& report);

}  // namespace korvi
