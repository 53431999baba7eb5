/*
 * Reads the project's files from disk under KORVI_SOURCE_DIR and answers questions about their
 * text. ForEachLineIn walks a folder and hands each line to a visitor; ForEachSourceLine uses it
 * for src/, and SourceLines filters and groups what it delivers. The test lookups search whole
 * files for the text of a TEST or TEST_F line instead. It all works on plain text, without parsing
 * C++.
 */
#include "support/SourceCensus.h"

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "support/TempFolder.h"

namespace korvi::test {

namespace {

namespace fs = std::filesystem;

using LineVisit = std::function<void(const std::string& file, int number, const std::string& line)>;

// Each line of the files under the project's `folder` with one of the
// `extensions`, the file named by its path below that folder; the number of
// files read.
int ForEachLineIn(const std::string& folder, const std::vector<std::string>& extensions, const LineVisit& visit) {
    const fs::path root = fs::path(KORVI_SOURCE_DIR) / folder;
    int read = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        const std::string extension = entry.path().extension().string();
        // The extension is compared exactly, dot included, so ".cpp" must be given, not "cpp".
        if (std::find(extensions.begin(), extensions.end(), extension) == extensions.end()) continue;
        ++read;
        const std::string name = fs::relative(entry.path(), root).generic_string();
        std::istringstream text(ReadWholeFile(entry.path().string()));
        int number = 0;
        // The number starts again for each file and is raised before the visit, so the first line
        // is 1. getline removes the "\n" but leaves a "\r" in place.
        for (std::string line; std::getline(text, line);) visit(name, ++number, line);
    }
    return read;
}

std::string Trimmed(const std::string& line) {
    const auto first = line.find_first_not_of(" \t");
    // "\r" is dropped at the end only, for files with Windows line ends: "  Foo();\r" has first 2
    // and last 7, which gives the 6 characters "Foo();".
    const auto last = line.find_last_not_of(" \t\r");
    return first == std::string::npos ? "" : line.substr(first, last - first + 1);
}

}  // namespace

int ForEachSourceLine(const LineVisit& visit) { return ForEachLineIn("src", {".cpp", ".h"}, visit); }

std::string UnitOf(const std::string& file) {
    if (fs::path(file).extension() != ".h") return file;
    const std::string source = fs::path(file).replace_extension(".cpp").string();
    return fs::exists(fs::path(KORVI_SOURCE_DIR) / source) ? source : file;
}

std::string WithoutComment(const std::string& line) {
    const std::size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

// The key holds no line number, so it stays the same when code above it moves. A line that stands
// twice in one file has one entry with two places, such as "src/a.cpp:3" and "src/a.cpp:9".
std::map<std::string, std::vector<std::string>> SourceLines(const std::vector<std::string>& wanted,
                                                            const std::regex& skipped, const std::string& folder) {
    const auto holdsOne = [&wanted](const std::string& code) {
        return std::any_of(wanted.begin(), wanted.end(),
                           [&code](const std::string& piece) { return code.find(piece) != std::string::npos; });
    };
    std::map<std::string, std::vector<std::string>> lines;
    ForEachLineIn(folder, {".cpp", ".h", ".py"}, [&](const std::string& name, int number, const std::string& line) {
        const std::string comment = fs::path(name).extension() == ".py" ? "#" : "//";
        const std::string code = Trimmed(line);
        // `rfind(comment, 0) == 0` asks whether the trimmed line starts with the comment sign;
        // code with a comment after it is kept.
        if (!holdsOne(code) || code.rfind(comment, 0) == 0 || std::regex_search(code, skipped)) return;
        const std::string file = folder + "/" + name;
        lines[file + ": " + code].push_back(file + ":" + std::to_string(number));
    });
    return lines;
}

namespace {

// Whether `text` defines the test "Suite.Name".
bool Defines(const std::string& text, const std::string& name) {
    const auto dot = name.find('.');
    const std::string suite = name.substr(0, dot), test = name.substr(dot + 1);
    // The match needs this exact spelling, with one space after the comma. The closing bracket
    // keeps "Suite.Name" from matching a test called NameLonger.
    return text.find("TEST(" + suite + ", " + test + ")") != std::string::npos ||
           text.find("TEST_F(" + suite + ", " + test + ")") != std::string::npos;
}

}  // namespace

bool TestExists(const std::string& name) {
    // Read once, at the first call, and kept for the rest of the process, so that many lookups do
    // not read tests/ again.
    static const std::string tests = [] {
        std::string text;
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(KORVI_SOURCE_DIR) / "tests"))
            if (entry.path().extension() == ".cpp") text += ReadWholeFile(entry.path());
        return text;
    }();
    return Defines(tests, name);
}

bool FileDefinesTest(const std::string& file, const std::string& name) {
    const fs::path path = fs::path(KORVI_SOURCE_DIR) / file;
    // A missing file gives false and is not read.
    return fs::exists(path) && Defines(ReadWholeFile(path.string()), name);
}

}  // namespace korvi::test
