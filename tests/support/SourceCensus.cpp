#include "support/SourceCensus.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "support/TempFolder.h"

namespace korvi::test {

namespace {

namespace fs = std::filesystem;

std::string Trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

}  // namespace

std::map<std::string, std::vector<std::string>> SourceLines(const std::vector<std::string>& wanted,
                                                            const std::regex& skipped, const std::string& folder) {
    const auto holdsOne = [&wanted](const std::string& code) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&code](const std::string& piece) { return code.find(piece) != std::string::npos; });
    };
    const fs::path root(KORVI_SOURCE_DIR);
    std::map<std::string, std::vector<std::string>> lines;
    for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
        const std::string ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h" && ext != ".py") continue;
        const std::string comment = ext == ".py" ? "#" : "//";
        std::ifstream in(entry.path());
        const std::string file = fs::relative(entry.path(), root).string();
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string code = Trimmed(line);
            if (!holdsOne(code) || code.rfind(comment, 0) == 0 || std::regex_search(code, skipped)) continue;
            lines[file + ": " + code].push_back(file + ":" + std::to_string(number));
        }
    }
    return lines;
}

bool TestExists(const std::string& name) {
    static const std::string tests = [] {
        std::string text;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KORVI_SOURCE_DIR) / "tests"))
            if (entry.path().extension() == ".cpp") text += ReadWholeFile(entry.path());
        return text;
    }();
    const auto dot = name.find('.');
    const std::string suite = name.substr(0, dot), test = name.substr(dot + 1);
    return tests.find("TEST(" + suite + ", " + test + ")") != std::string::npos ||
           tests.find("TEST_F(" + suite + ", " + test + ")") != std::string::npos;
}

}  // namespace korvi::test
