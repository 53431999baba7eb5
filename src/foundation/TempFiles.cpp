#include "foundation/TempFiles.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "foundation/RunError.h"

namespace korvi {

namespace {
std::vector<std::string>& Tracked() {
    static std::vector<std::string> files;
    return files;
}
}  // namespace

void TrackTempFile(const std::string& path) {
    auto& files = Tracked();
    if (std::find(files.begin(), files.end(), path) == files.end()) files.push_back(path);
}

void ForgetTempFile(const std::string& path) {
    auto& files = Tracked();
    files.erase(std::remove(files.begin(), files.end(), path), files.end());
}

std::vector<std::string> TrackedTempFiles() { return Tracked(); }

void RemoveTrackedTempFiles() {
    for (const std::string& path : TrackedTempFiles()) {
        std::error_code ec;
        std::filesystem::remove(path, ec);
        if (ec) throw RunError(errnum::PathFileAccessError, "RemoveTrackedTempFiles", "Path/File access error: " + path);
        ForgetTempFile(path);
    }
}

}  // namespace korvi
