/*
 * Finds the folder that shipped files are read from: one set at run time wins, otherwise the first
 * existing candidate around the executable. The override is one string behind one mutex, which the
 * setter and the readers take. DataFolder settles the rule once per process, while
 * ShippedFilePlace tests the folders again at each call.
 */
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

// The link names the running executable, so the working folder plays no part. If it cannot be
// read, the empty path makes the candidates relative ones.
fs::path ProgramFolder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// The result points into `folders`, so the caller must keep that vector alive while using it. A
// folder that cannot be examined counts as absent instead of throwing.
const fs::path* FirstFolder(const std::vector<fs::path>& folders) {
    std::error_code ec;
    for (const fs::path& folder : folders)
        if (fs::is_directory(folder, ec)) return &folder;
    return nullptr;
}

// "a", "a or b", "a, b or c".
std::string Alternatives(const std::vector<fs::path>& folders) {
    std::string text;
    for (std::size_t i = 0; i < folders.size(); ++i)
        text += (i == 0 ? "" : i + 1 == folders.size() ? " or " : ", ") + folders[i].string();
    return text;
}

}  // namespace

std::vector<fs::path> DataFolderCandidates(const fs::path& programFolder, const std::string& builtFolder) {
    // Normalising works on the text alone: /opt/k/bin gives /opt/k/share/korvi.
    std::vector<fs::path> candidates{programFolder / "data",
                                     (programFolder / ".." / "share" / "korvi").lexically_normal()};
    if (!builtFolder.empty()) candidates.emplace_back(builtFolder);
    return candidates;
}

fs::path DataFolderFor(const fs::path& programFolder, const std::string& builtFolder) {
    const std::vector<fs::path> candidates = DataFolderCandidates(programFolder, builtFolder);
    const fs::path* found = FirstFolder(candidates);
    return found ? *found : candidates.front();
}

std::string ShippedFilePlace(const std::string& relative, const std::vector<fs::path>& folders) {
    if (const fs::path* found = FirstFolder(folders)) return (*found / relative).string();
    return relative + " in " + Alternatives(folders);
}

std::string ShippedFilePlace(const std::string& relative) {
    std::string chosen;
    {
        const std::lock_guard<std::mutex> guard(FolderLock());
        chosen = ChosenFolder();
    }
    return ShippedFilePlace(relative, chosen.empty() ? DataFolderCandidates(ProgramFolder(), KORVI_BUILD_DATA_DIR)
                                                     : std::vector<fs::path>{chosen});
}

std::string DataFolder() {
    const std::lock_guard<std::mutex> guard(FolderLock());
    if (!ChosenFolder().empty()) return ChosenFolder();
    // Initialised by the first call that finds no override. Later calls without one get the same
    // answer, even if a better candidate has appeared since.
    static const std::string found = DataFolderFor(ProgramFolder(), KORVI_BUILD_DATA_DIR).string();
    return found;
}

std::string DataFile(const std::string& relative) { return (fs::path(DataFolder()) / relative).string(); }

void SetDataFolder(const std::string& folder) {
    const std::lock_guard<std::mutex> guard(FolderLock());
    ChosenFolder() = folder;
}

}  // namespace korvi
