// Reads arbitrary bytes as RTF a piece at a time, in pieces of the sizes
// the input's first bytes choose (a piece may end anywhere, also inside a
// control word), and compares the document with the one read whole.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/RichText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t kSizes = 4;
    if (size < kSizes) return 0;
    const std::string_view rtf(reinterpret_cast<const char*>(data) + kSizes, size - kSizes);
    korvi::RichDocumentBuilder builder;
    korvi::RtfPieceReader reader(builder);
    for (std::size_t at = 0, k = 0; at < rtf.size(); ++k) {
        const std::size_t length = std::min<std::size_t>(1 + data[k % kSizes] % 48, rtf.size() - at);
        reader.read(rtf.substr(at, length));
        at += length;
    }
    reader.finish();
    korvi::fuzz::Check(builder.document == korvi::ReadRtf(std::string(rtf)));
    return 0;
}
