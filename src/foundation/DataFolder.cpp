#include "foundation/DataFolder.h"

#include <mutex>
#include <system_error>

// The build defines it for this file only, so that a new build folder
// recompiles one file.
#ifndef KORVI_BUILD_DATA_DIR
#define KORVI_BUILD_DATA_DIR ""
#endif

namespace korvi {

namespace fs = std::filesystem;

namespace {

std::mutex& FolderLock() {
    static std::mutex lock;
    return lock;
}

std::string& ChosenFolder() {
    static std::string folder;
    return folder;
}

fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

}  // namespace

fs::path DataFolderFor(const fs::path& programFolder, const std::string& builtFolder) {
    const fs::path beside = programFolder / "data";
    const fs::path installed = (programFolder / ".." / "share" / "korvi").lexically_normal();
    std::error_code ec;
    for (const fs::path& candidate : {beside, installed})
        if (fs::is_directory(candidate, ec)) return candidate;
    if (!builtFolder.empty() && fs::is_directory(builtFolder, ec)) return builtFolder;
    return beside;
}

std::string DataFolder() {
    const std::lock_guard<std::mutex> guard(FolderLock());
    if (!ChosenFolder().empty()) return ChosenFolder();
    static const std::string found = DataFolderFor(ProgramFolder(), KORVI_BUILD_DATA_DIR).string();
    return found;
}

std::string DataFile(const std::string& relative) { return (fs::path(DataFolder()) / relative).string(); }

void SetDataFolder(const std::string& folder) {
    const std::lock_guard<std::mutex> guard(FolderLock());
    ChosenFolder() = folder;
}

}  // namespace korvi
