// Feeds arbitrary bytes to the landmark analysis as two landmark files. The
// first byte chooses the reading options and whether the rest is split at
// its first NUL into the two files' contents (no split, or no NUL: both files
// hold the same bytes, as UTF-16 and UTF-32 text needs). A run either ends
// early (a message or the error box, answered by the silent host) or gives
// one finite, non-negative distance.

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "procrustes/LandmarkAnalysis.h"

using namespace korvi::procrustes;

namespace {

FaceToolParam OptionsFrom(std::uint8_t bits) {
    FaceToolParam options;
    options.bOutMatrix = bits & 1;
    options.bIs2D = !(bits & 2);
    options.bHasRowID = bits & 4;
    options.bHasColID = bits & 8;
    options.bCommaDelimited = bits & 16;
    options.bOutTree = false;
    return options;
}

std::string WriteFile(const std::filesystem::path& folder, const char* name, std::string_view bytes) {
    const std::filesystem::path path = folder / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

const std::filesystem::path& Folder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("korvi-fuzz-landmarks-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::size_t split = (data[0] & 32) ? std::string_view::npos : rest.find('\0');
    const std::string_view first = rest.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? rest : rest.substr(split + 1);

    const auto run = RunLandmarkAnalysis(OptionsFrom(data[0]), {WriteFile(Folder(), "a.txt", first),
                                                                WriteFile(Folder(), "b.txt", second)});
    if (run && (run->MatArray.count() != 2 || !std::isfinite(run->MatArray(1, 0)) || run->MatArray(1, 0) < 0))
        __builtin_trap();
    return 0;
}
