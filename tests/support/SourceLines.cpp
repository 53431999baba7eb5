/*
 * Walks src/ under KORVI_SOURCE_DIR and passes each line of its .cpp and .h files to a visitor,
 * with a helper that cuts a line at its "//".
 */
#include "support/SourceLines.h"

#include <filesystem>
#include <sstream>

#include "support/TempFolder.h"

namespace korvi::test {

int ForEachSourceLine(const std::function<void(const std::string& file, int number, const std::string& line)>& visit) {
    const std::filesystem::path src = std::filesystem::path(KORVI_SOURCE_DIR) / "src";
    int read = 0;
    for (const auto& file : std::filesystem::recursive_directory_iterator(src)) {
        const std::string extension = file.path().extension().string();
        if (extension != ".cpp" && extension != ".h") continue;
        ++read;
        const std::string name = std::filesystem::relative(file.path(), src).generic_string();
        std::istringstream text(ReadWholeFile(file.path().string()));
        int number = 0;
        // The number is raised before the visit, so it starts at 1 in each file; a file without
        // lines is still counted in `read`.
        for (std::string line; std::getline(text, line);) visit(name, ++number, line);
    }
    return read;
}

std::string WithoutComment(const std::string& line) {
    const std::size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

}  // namespace korvi::test
