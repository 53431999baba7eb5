// Feeds arbitrary bytes to File utility > chop as the file to chop. The
// first byte chooses the block size (1 to 64 bytes), the second the length of
// the separator (0 to 3), taken from the bytes after it; the rest is the
// file. The pieces, each without the line break the chop ends it with, give
// the file back whole and in order; with a separator, none is empty but the
// one piece of an empty file.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "FuzzSupport.h"
#include "foundation/FileUtil.h"
#include "foundation/FileUtilDepend.h"
#include "foundation/Host.h"

namespace fs = std::filesystem;
using korvi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const long block = 1 + static_cast<unsigned char>(bytes[0]) % 64;
    const std::size_t separatorLength = static_cast<unsigned char>(bytes[1]) % 4;
    bytes.remove_prefix(2);
    if (bytes.size() < separatorLength) return 0;
    const std::string separator(bytes.substr(0, separatorLength));
    bytes.remove_prefix(separatorLength);

    const std::string path = korvi::fuzz::WriteTempInput("chop.txt", bytes);
    const fs::path pieces = korvi::fuzz::TempInputFolder() / "pieces";
    fs::remove_all(pieces);
    fs::create_directories(pieces);
    korvi::ChopTextFile(path, block, pieces.string(), static_cast<long long>(bytes.size()), separator,
                        korvi::host().progress());

    std::string joined;
    for (int i = 1; fs::exists(pieces / ("chop" + std::to_string(i) + ".txt")); ++i) {
        const std::string piece = korvi::GetFileText((pieces / ("chop" + std::to_string(i) + ".txt")).string());
        Check(piece.size() >= 2 && piece.substr(piece.size() - 2) == "\r\n");
        Check(piece.size() > 2 || bytes.empty() || separator.empty());
        joined += piece.substr(0, piece.size() - 2);
    }
    Check(joined == bytes);
    return 0;
}
