/*
 * Walks the marker segments of a JPEG stream and hands them to callbacks, so one loop serves two
 * uses: fetching the frame size and writing a readable report. The stream functions set up the
 * callbacks, run the walk and then interpret how it ended; the class methods open a path and pass
 * the stream on. The walk's status alone does not tell whether a frame was met, so callers also
 * use the start-of-scan flag and what their callbacks recorded.
 */
#include "foundation/clsJPG.h"

#include <cerrno>
#include <fstream>
#include <functional>

#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"

namespace korvi {

namespace {

constexpr int kStartOfScan = 0xDA;

// Start-of-frame codes: 0xC0 to 0xCF except 0xC4 (Huffman tables), 0xC8
// (reserved) and 0xCC (arithmetic conditioning), whose bodies hold no frame
// header.
bool IsStartOfFrame(int code) { return code >= 0xC0 && code <= 0xCF && code != 0xC4 && code != 0xC8 && code != 0xCC; }

struct FrameHeader {
    int precision = 0;
    std::int32_t lines = 0;
    std::int32_t samplesPerLine = 0;
    int components = 0;
};

// What the walk reports, in the order it meets it.
struct WalkEvents {
    // Either callback may stay empty, since Walk tests it before the call; ReadJpegSize sets only
    // this one.
    std::function<void(int code, const FrameHeader&)> frame;
    // Here length is the segment's own length field, which counts its two bytes but not the two
    // marker bytes.
    std::function<void(int code, long length)> otherSegment;
};

// Reads n bytes; false when the stream ends first.
bool ReadExactly(std::istream& in, unsigned char* bytes, std::streamsize n) {
    in.read(reinterpret_cast<char*>(bytes), n);
    return in.gcount() == n;
}

// High byte first: 0x01 0x2C gives 1 * 256 + 44 = 300.
int Big16(const unsigned char* b) { return (b[0] << 8) | b[1]; }

// Walks the markers from the start of the file to the start of the scan.
JpegWalkStatus Walk(std::istream& in, const WalkEvents& events, bool& sawStartOfScan) {
    sawStartOfScan = false;
    unsigned char b[6];
    if (!ReadExactly(in, b, 2) || b[0] != 0xFF || b[1] != 0xD8) return JpegWalkStatus::NotJpeg;
    while (true) {
        if (!ReadExactly(in, b, 2)) return JpegWalkStatus::EndOfFile;
        if (b[0] != 0xFF) return JpegWalkStatus::NoMarker;
        const int code = b[1];
        if (code == kStartOfScan) {
            // The status is FrameRead even if no frame header came before the scan; this flag only
            // says that the walk got here.
            sawStartOfScan = true;
            return JpegWalkStatus::FrameRead;
        }
        if (!ReadExactly(in, b, 2)) return JpegWalkStatus::EndOfFile;
        const long length = Big16(b);
        // A length below its own two bytes would walk backwards for ever.
        if (length < 2) return JpegWalkStatus::NoMarker;
        // The length includes its own two bytes, already read, hence the - 2: with length 17 the
        // next marker lies 15 bytes on. It is computed before the frame header is read, so those 6
        // bytes do not shift it.
        const std::streamoff next = static_cast<std::streamoff>(in.tellg()) + length - 2;
        if (IsStartOfFrame(code)) {
            if (!ReadExactly(in, b, 6)) return JpegWalkStatus::EndOfFile;
            const FrameHeader frame{b[0], Big16(b + 1), Big16(b + 3), b[5]};
            if (events.frame) events.frame(code, frame);
        } else if (events.otherSegment) {
            events.otherSegment(code, length);
        }
        // A seek past the end can succeed on a file stream; the next ReadExactly then comes up
        // short and ends the walk with EndOfFile as well.
        in.seekg(next);
        if (!in) return JpegWalkStatus::EndOfFile;
    }
}

std::string HexCode(int code) {
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    if (code >= 16) text += digits[code >> 4];
    return text + digits[code & 15];
}

std::ifstream OpenForReading(const std::string& path) {
    RequireRegularFile(path);
    std::ifstream in(path, std::ios::binary);
    // errno is read straight after the failed open, before another call can change it.
    if (!in) RaiseFileErrorAt("clsJPG", path, errno);
    return in;
}

}  // namespace

void ReadJpegSize(std::istream& in, std::int16_t& status, std::int32_t& width, std::int32_t& height) {
    // Work copies let the caller's values survive when the scan starts without a frame, and let a
    // later frame overwrite an earlier one.
    std::int16_t s = status;
    std::int32_t w = width, h = height;
    WalkEvents events;
    events.frame = [&](int, const FrameHeader& f) {
        s = static_cast<std::int16_t>(JpegWalkStatus::FrameRead);
        w = f.samplesPerLine;
        h = f.lines;
    };
    bool sawStartOfScan = false;
    const JpegWalkStatus end = Walk(in, events, sawStartOfScan);
    if (sawStartOfScan) {
        status = s;
        width = w;
        height = h;
        return;
    }
    // On a failed walk the sizes of a frame already met are dropped too.
    status = static_cast<std::int16_t>(end);
    width = 0;
    height = 0;
}

bool DescribeJpeg(std::istream& in, const std::string& path, std::string& report) {
    const std::string crlf = "\r\n";
    report = "File = " + path + crlf;
    bool framed = false;
    WalkEvents events;
    events.frame = [&](int code, const FrameHeader& f) {
        report += "JPEG file of type " + HexCode(code) + crlf;
        report += "Number of bits: " + std::to_string(f.components) + " x " + std::to_string(f.precision) + " bits" +
                  crlf;
        report += "Image Width: " + std::to_string(f.samplesPerLine) + "pixels" + crlf;
        report += "Image Height: " + std::to_string(f.lines) + " pixels" + crlf;
        framed = true;
    };
    events.otherSegment = [&](int code, long length) {
        // Adds the two marker bytes: a length field of 16 is reported as 18 bytes.
        report += "Tag " + HexCode(code) + ", Total Length = " + std::to_string(length + 2) + " bytes" + crlf;
    };
    bool sawStartOfScan = false;
    const JpegWalkStatus end = Walk(in, events, sawStartOfScan);
    if (sawStartOfScan) report += "Tag DA: Start of Scan... end of loop" + crlf;
    else if (end == JpegWalkStatus::NotJpeg) report += " * not a JPEG file" + crlf;
    else if (end == JpegWalkStatus::EndOfFile) report += "Error: Premature end of file" + crlf;
    else report += "Error in JPEG file: not a marker" + crlf;
    // Stays true when the walk fails after a frame header, so the report can hold both a size and
    // an error line.
    return framed;
}

void clsJPG::ReadJpegSize(const std::string& path, std::int16_t& status, std::int32_t& width, std::int32_t& height) {
    std::ifstream in = OpenForReading(path);
    // The namespace is spelled out because inside the class the plain name would find the member
    // and hide the stream function.
    korvi::ReadJpegSize(in, status, width, height);
}

bool clsJPG::DescribeJpeg(const std::string& path, std::string& report) {
    std::ifstream in = OpenForReading(path);
    return korvi::DescribeJpeg(in, path, report);
}

}  // namespace korvi
