#pragma once
// What the fuzz targets share: the check that stops the run on a broken
// promise, and input files for the readers that take paths (each written to
// a folder of this fuzzing process, overwritten by the next input).

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <utility>

namespace korvi::fuzz {

// A trap, so that libFuzzer keeps the input that broke the promise.
inline void Check(bool condition) {
    if (!condition) __builtin_trap();
}

inline const std::filesystem::path& TempInputFolder() {
    static const std::filesystem::path folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("korvi-fuzz-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        return path;
    }();
    return folder;
}

inline std::string WriteTempInput(const char* name, std::string_view bytes) {
    const std::filesystem::path path = TempInputFolder() / name;
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path.string();
}

// The bytes before the first NUL, and those after it (all of them again
// when there is none), for readers that take two files.
inline std::pair<std::string_view, std::string_view> SplitAtNul(std::string_view bytes) {
    const std::size_t cut = bytes.find('\0');
    if (cut == std::string_view::npos) return {bytes, bytes};
    return {bytes.substr(0, cut), bytes.substr(cut + 1)};
}

}  // namespace korvi::fuzz
