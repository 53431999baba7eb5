// Feeds arbitrary bytes to the JPEG header walk. Both readings must end
// (no walk backwards), agree on whether a frame header was read, and report
// sizes that fit the 16-bit fields they came from.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "foundation/clsJPG.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::istringstream sizeStream(bytes);
    std::int16_t status = -1;
    std::int32_t width = -1, height = -1;
    korvi::ReadJpegSize(sizeStream, status, width, height);
    if (status == 0 && (width < 0 || width > 65535 || height < 0 || height > 65535)) std::abort();
    if ((status == 1 || status == 2 || status == 3) && (width != 0 || height != 0)) std::abort();

    std::istringstream reportStream(bytes);
    std::string report;
    const bool framed = korvi::DescribeJpeg(reportStream, "fuzz.jpg", report);
    if (status == 0 && !framed) std::abort();
    if (report.size() < 2 || report.compare(report.size() - 2, 2, "\r\n") != 0) std::abort();
    return 0;
}
