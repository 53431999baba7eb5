/*
 * Checks the walk over the markers of a JPEG file that yields its size and a text report. Most
 * inputs are built in memory, and WalkOf gives the same bytes to ReadJpegSize and DescribeJpeg so
 * that one result holds both answers. The statuses expected are 0 for a size found, 1 for no JPEG,
 * 2 for an early end and 3 for a missing marker or an impossible length. The later tests go
 * through clsJPG with paths, and the last one needs ImageMagick's convert and identify on the
 * machine.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/DOSOutput.h"
#include "foundation/FileUtil.h"
#include "foundation/clsJPG.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

// JPEG bytes built marker by marker.
struct JpegBytes {
    std::string bytes = "\xFF\xD8";
    // The length is stored high byte first and counts its own two bytes but not the marker, so a
    // body of 14 gives 16. It has 16 bits, which limits a body to 65533 bytes.
    JpegBytes& Segment(int code, const std::string& body) {
        const std::size_t length = body.size() + 2;
        bytes += '\xFF';
        bytes += static_cast<char>(code);
        bytes += static_cast<char>(length >> 8);
        bytes += static_cast<char>(length & 0xFF);
        bytes += body;
        return *this;
    }
    // The height comes before the width in a frame header: 480 lines are 01 E0, then 640 samples
    // are 02 80. Three filler bytes follow for each component, so three components make a body of
    // 6 + 9 = 15.
    JpegBytes& Frame(int code, int precision, int lines, int samples, int components) {
        std::string body = {static_cast<char>(precision), static_cast<char>(lines >> 8), static_cast<char>(lines),
                            static_cast<char>(samples >> 8), static_cast<char>(samples),
                            static_cast<char>(components)};
        body += std::string(3 * components, '\x11');
        return Segment(code, body);
    }
    JpegBytes& Scan() {
        bytes += "\xFF\xDA\x00\x08\x01\x01\x00\x00\x3F\x00";
        return *this;
    }
};

struct Walked {
    std::int16_t status;
    std::int32_t width, height;
    bool framed;
    std::string report;
};

// The start values go in by reference and come back unless the walk sets them, and a 7 in the
// result shows an untouched one. Each walker gets its own stream because reading uses it up.
Walked WalkOf(const std::string& bytes, std::int16_t status = 7, std::int32_t width = 7, std::int32_t height = 7) {
    Walked w{status, width, height, false, ""};
    std::istringstream a(bytes), b(bytes);
    ReadJpegSize(a, w.status, w.width, w.height);
    w.framed = DescribeJpeg(b, "x.jpg", w.report);
    return w;
}

TEST(clsJPG, BaselineFrameAfterAnApplicationSegment) {
    const Walked w = WalkOf(JpegBytes().Segment(0xE0, std::string(14, 'J')).Frame(0xC0, 8, 480, 640, 3).Scan().bytes);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.width, 640);
    EXPECT_EQ(w.height, 480);
    EXPECT_TRUE(w.framed);
    // The total length in the report includes the two marker bytes: 14 + 2 + 2 = 18.
    EXPECT_EQ(w.report,
              "File = x.jpg\r\nTag E0, Total Length = 18 bytes\r\nJPEG file of type C0\r\nNumber of bits: 3 x 8 bits\r\n"
              "Image Width: 640pixels\r\nImage Height: 480 pixels\r\nTag DA: Start of Scan... end of loop\r\n");
}

TEST(clsJPG, SizesAreUnsignedAndTheLastFrameWins) {
    // 0x9C40 is 40000, which would be -25536 as a signed 16-bit number. The 20 x 10 of the first
    // frame is replaced, but the report still names both frames.
    const Walked w = WalkOf(JpegBytes().Frame(0xC2, 8, 10, 20, 1).Frame(0xC1, 12, 0x9C40, 0x9C40, 4).Scan().bytes);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.width, 40000);
    EXPECT_EQ(w.height, 40000);
    EXPECT_NE(w.report.find("JPEG file of type C2\r\n"), std::string::npos);
    EXPECT_NE(w.report.find("Number of bits: 4 x 12 bits\r\n"), std::string::npos);
}

// Codes of the C0..CF range that carry no frame header.
TEST(clsJPG, TablesAndArithmeticConditioningAreNoFrames) {
    // The body of CC has the six bytes of a frame header and follows the real frame, so taking it
    // for one would change the size to 13124 x 4386 (0x3344 and 0x1122). The string lengths are
    // given because the bodies hold zero bytes.
    const Walked w =
        WalkOf(JpegBytes()
                   .Frame(0xC9, 8, 30, 40, 3)
                   .Segment(0xC4, std::string("\x00\x01", 2))
                   .Segment(0xCC, std::string("\x00\x11\x22\x33\x44\x55", 6))
                   .Scan()
                   .bytes);
    EXPECT_EQ(w.status, 0);
    EXPECT_EQ(w.width, 40);
    EXPECT_EQ(w.height, 30);
    EXPECT_NE(w.report.find("Tag CC, Total Length = 10 bytes\r\n"), std::string::npos);
}

TEST(clsJPG, DamagedFilesEndTheWalk) {
    const std::string good = JpegBytes().Frame(0xC0, 8, 480, 640, 3).Scan().bytes;
    struct Case {
        std::string name, bytes;
        std::int16_t status;
        const char* lastLine;
    };
    // Nine bytes of the good file end right after the height, before the width. The length 0xFFF0
    // announces 65518 more bytes where three follow. A length counts itself, so 0 and 1 are
    // impossible and get the status of a missing marker.
    const std::vector<Case> cases = {
        {"other start", "GIF89a", 1, " * not a JPEG file"},
        {"empty", "", 1, " * not a JPEG file"},
        {"cut in frame header", good.substr(0, 9), 2, "Error: Premature end of file"},
        {"cut after frame", good.substr(0, good.size() - 10), 2, "Error: Premature end of file"},
        {"length past the end", JpegBytes().Frame(0xC0, 8, 4, 4, 1).bytes + "\xFF\xE1\xFF\xF0" + "abc", 2,
         "Error: Premature end of file"},
        {"no marker", JpegBytes().Frame(0xC0, 8, 4, 4, 1).bytes + "\x12\x34", 3, "Error in JPEG file: not a marker"},
        {"length below two", std::string("\xFF\xD8\xFF\xE0\x00\x01", 6), 3, "Error in JPEG file: not a marker"},
        {"length zero", std::string("\xFF\xD8\xFF\xE0\x00\x00", 6), 3, "Error in JPEG file: not a marker"},
    };
    for (const Case& c : cases) {
        const Walked w = WalkOf(c.bytes);
        EXPECT_EQ(w.status, c.status) << c.name;
        // An error also wipes a size already read: the case without a marker has a whole 4 x 4
        // frame before the damage.
        EXPECT_EQ(w.width, 0) << c.name;
        EXPECT_EQ(w.height, 0) << c.name;
        EXPECT_TRUE(w.report.ends_with(std::string(c.lastLine) + "\r\n")) << c.name << ": " << w.report;
    }
}

TEST(clsJPG, ScanBeforeAnyFrameKeepsTheCallersValues) {
    // Without a frame not even the status is set, so a caller can tell this case only by the
    // values it passed in.
    const Walked w = WalkOf(JpegBytes().Segment(0xDB, "q").Scan().bytes, 9, 11, 13);
    EXPECT_EQ(w.status, 9);
    EXPECT_EQ(w.width, 11);
    EXPECT_EQ(w.height, 13);
    EXPECT_FALSE(w.framed);
}

TEST(clsJPG, MissingFileRaisesItsError) {
    std::int16_t status = 0;
    std::int32_t width = 0, height = 0;
    EXPECT_TRUE_ERROR(clsJPG().ReadJpegSize("/nonexistent/korvi.jpg", status, width, height), errnum::FileNotFound);
}

// A folder or a device where the picture should be raises the error of any
// reader of user files; a device of endless zeros would else pass for a file
// that is no JPEG.
TEST(clsJPG, AFolderOrADeviceInTheFilesPlaceRaisesTheFileError) {
    test::TempFolder folder;
    for (const std::string& path : {folder.path(), std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // The expected error comes from the shared check on the same path. It must not be 0, or
        // two calls that raise nothing would pass as equal.
        const CaughtError expected = test::Raised([&] { RequireRegularFile(path); });
        ASSERT_NE(expected.number, 0);
        std::int16_t status = 0;
        std::int32_t width = 0, height = 0;
        std::string report;
        for (const CaughtError& e : {test::Raised([&] { clsJPG().ReadJpegSize(path, status, width, height); }),
                                     test::Raised([&] { clsJPG().DescribeJpeg(path, report); })}) {
            EXPECT_EQ(e.number, expected.number);
            EXPECT_EQ(e.description, expected.description);
        }
    }
}

// Output of a program run without a shell.
std::string RunProgram(const std::vector<std::string>& arguments) {
    DOSOutput runner;
    std::string error, output;
    // These are EXPECT checks because gtest's ASSERT returns without a value, which a function
    // returning a string cannot do. The list must hold at least the program name, which the next
    // message reads.
    EXPECT_TRUE(runner.ExecuteCommand({arguments, "", {}}, error, true, output)) << error;
    EXPECT_TRUE(runner.lastRun().succeeded()) << arguments[0] << ": " << output;
    return output;
}

// Twenty files written by ImageMagick with different encoders, read back by
// ImageMagick's identify: width, height and number of components.
TEST(clsJPG, AgreesWithImageMagickOnTwentyEncodings) {
    const std::vector<std::vector<std::string>> encodings = {
        {"-size", "640x480", "gradient:red-blue"},
        {"-size", "640x480", "gradient:red-blue", "-quality", "10"},
        {"-size", "333x222", "plasma:fractal", "-seed", "4", "-quality", "100"},
        {"-size", "320x200", "gradient:", "-interlace", "Plane"},
        {"-size", "100x60", "gradient:", "-colorspace", "Gray"},
        {"-size", "100x60", "gradient:", "-colorspace", "CMYK"},
        {"-size", "90x70", "gradient:red-blue", "-sampling-factor", "4:4:4"},
        {"-size", "90x70", "gradient:red-blue", "-sampling-factor", "4:2:2"},
        {"-size", "90x70", "gradient:red-blue", "-sampling-factor", "4:1:1"},
        {"-size", "200x150", "gradient:green-yellow", "-define", "jpeg:optimize-coding=true"},
        {"-size", "200x150", "gradient:green-yellow", "-define", "jpeg:optimize-coding=false"},
        {"-size", "256x256", "gradient:", "-define", "jpeg:restart-interval=2"},
        {"-size", "64x64", "gradient:", "-set", "comment", "made for the header test"},
        {"-size", "1x1", "xc:white"},
        {"-size", "16000x2", "gradient:"},
        {"-size", "3x16000", "gradient:"},
        {"-size", "17x13", "xc:orange", "-strip"},
        {"-size", "120x80", "gradient:", "-colorspace", "Gray", "-interlace", "Plane"},
        {"-size", "120x80", "gradient:", "-colorspace", "CMYK", "-interlace", "Plane"},
        {"-size", "500x20", "gradient:blue-white", "-density", "300", "-units", "PixelsPerInch"},
    };
    test::TempFolder folder;
    for (std::size_t i = 0; i < encodings.size(); ++i) {
        const std::string file = folder / ("image" + std::to_string(i) + ".jpg");
        std::vector<std::string> make = {"convert"};
        make.insert(make.end(), encodings[i].begin(), encodings[i].end());
        make.push_back(file);
        RunProgram(make);

        const std::string verbose = RunProgram({"identify", "-verbose", file});
        // The matches point into verbose, which must stay alive and unchanged while they are used.
        std::smatch geometry, sampling;
        ASSERT_TRUE(std::regex_search(verbose, geometry, std::regex(R"(Geometry: (\d+)x(\d+)\+)"))) << verbose;
        ASSERT_TRUE(std::regex_search(verbose, sampling, std::regex(R"(jpeg:sampling-factor: ([0-9x,]+))"))) << verbose;
        const std::string factors = sampling[1];
        // The factors stand one per component with commas between: 2x2,1x1,1x1 has two commas and
        // gives 3, and a single factor gives 1.
        const int components = 1 + static_cast<int>(std::count(factors.begin(), factors.end(), ','));

        // Starts at -1 so that a status never set is not taken for the 0 of success.
        std::int16_t status = -1;
        std::int32_t width = 0, height = 0;
        clsJPG().ReadJpegSize(file, status, width, height);
        std::string report;
        EXPECT_TRUE(clsJPG().DescribeJpeg(file, report));
        EXPECT_EQ(status, 0) << i;
        EXPECT_EQ(width, std::stoi(geometry[1])) << i;
        EXPECT_EQ(height, std::stoi(geometry[2])) << i;
        EXPECT_NE(report.find("Number of bits: " + std::to_string(components) + " x 8 bits"), std::string::npos)
            << i << ": " << report;
    }
}

}  // namespace
}  // namespace korvi
