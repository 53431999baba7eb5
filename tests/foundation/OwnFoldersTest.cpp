// Every file a test makes lives in a folder of its own (test::TempFolder, or
// a folder the platform names afresh), so that two test programs run at once
// (the same program under two locales, two users of one machine) never meet
// in a fixed name under the temporary folder, the home folder or the current
// folder, where one removes what the other still uses. The census reads the
// tests for every way to those three folders; a way that makes nothing there
// is listed with its reason, per file and with its count, so that a new one
// is met the day it is written.
// Exempt by rule, not listed:
//   - reading which folder is current, and going into a folder of the test's
//     own (a TempFolder's path()) or back to where the test was;
//   - the platform's fresh folders (QTemporaryDir, Python's
//     tempfile.TemporaryDirectory), which no other process is given.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "support/SourceCensus.h"

namespace korvi {
namespace {

// The ways to the temporary, home and current folders, in C++ and Python.
const std::vector<std::string> kWays = {
    "temp_directory_path(", "QDir::tempPath(", "QDir::homePath(", "QDir::currentPath(", "getenv(\"HOME\")",
    "getenv(\"TMPDIR\")", "\"/tmp", "'/tmp", "current_path(", "getcwd(", "chdir(", "mkstemp(", "mkdtemp(",
    "tmpnam(", "QTemporaryFile", "QTemporaryDir", "tempfile.", "gettempdir(", "expanduser(", "Path.home(",
    "Path.cwd(", "environ[\"HOME\"]", "environ['HOME']"};

const std::regex kExempt(
    R"(^(const )?[\w:]+ \w+ = (std::filesystem::|fs::)current_path\(\);$)"
    R"(|^\w+ = (std::filesystem::|fs::)current_path\(\);$)"
    R"(|^EXPECT_EQ\((std::filesystem::|fs::)current_path\(\), [\w:()]+\);$)"
    R"(|^(std::filesystem::|fs::)current_path\((\w+\.path\(\)|before|previous)\);$)"
    R"(|^#include <QTemporaryDir>$|^(static )?QTemporaryDir \w+;|^with tempfile\.TemporaryDirectory\()");

// Each file's ways, "tests/<file> | <way> x<count>, ...", from the lines found.
std::map<std::string, std::string> WaysByFile() {
    std::map<std::string, std::map<std::string, int>> counted;
    for (const auto& [line, places] : test::SourceLines(kWays, kExempt, "tests")) {
        const std::string file = line.substr(0, line.find(": "));
        if (std::string(__FILE__).ends_with(file)) continue;  // the census's own list of the ways
        const std::string code = line.substr(file.size() + 2);
        for (const std::string& way : kWays)
            for (std::size_t at = code.find(way); at != std::string::npos; at = code.find(way, at + 1))
                counted[file][way] += static_cast<int>(places.size());
    }
    std::map<std::string, std::string> keys;
    for (const auto& [file, ways] : counted) {
        std::string key = file + " |";
        for (const auto& [way, count] : ways) key += " " + way + " x" + std::to_string(count) + ",";
        key.pop_back();
        keys[file] = key;
    }
    return keys;
}

const std::map<std::string, std::string>& ListedFolderUses() {
    const std::string named = "paths in texts the test compares or hands to code that only names them: nothing "
                              "is made, read or removed under /tmp";
    const auto pointedAway = [](const std::string& variable) {
        return "keeps the user's " + variable + " to put it back after pointing it at the test's own folder";
    };
    static const std::map<std::string, std::string> listed = {
        {"tests/align/clustal/ClustalOptionsTest.cpp | \"/tmp x3", named},
        {"tests/align/pairwise/BlastAnchorsTest.cpp | \"/tmp x2", named},
        {"tests/align/search/BlastOutputTest.cpp | \"/tmp x3", named},
        {"tests/align/search/ui/SearchWindowsTest.cpp | \"/tmp x2",
         "the folder a window proposes its file in, compared as text; the window is closed unsaved"},
        {"tests/analysis/simulation/SimulationSizeTest.cpp | \"/tmp x1",
         "the folder a refusal names, with the free space the test states: nothing is written"},
        {"tests/analysis/substpattern/CodDiffTest.cpp | \"/tmp x1", "the file name a report's heading shows"},
        {"tests/app/commands/analysis/ui/SaturationCommandsTest.cpp | \"/tmp x1",
         "the name of the buffer's file, which the command reads nothing from: its data are the buffer's"},
        {"tests/app/ui/ExternalProgramsTest.cpp | getenv(\"HOME\") x1",
         pointedAway("HOME")},
        {"tests/app/ui/RefusalBoxesTest.cpp | \"/tmp x1", "a file name typed into a box whose neighbour is refused"},
        {"tests/app/ui/frmStartTest.cpp | current_path( x1",
         "goes into the test's own TempFolder (`folder` is its path) to see that leaving the program removes only "
         "its own files there"},
        {"tests/app/ui/sweep/UnsweptWindows.cpp | temp_directory_path( x1",
         "the output folder a conversion window shows as it opens; the window is listed as unswept and converts "
         "nothing"},
        {"tests/foundation/FileDialogTest.cpp | \"/tmp x1", "a dialog's start folder, which the scripted dialog never opens"},
        {"tests/foundation/FileHelpersTest.cpp | getenv(\"HOME\") x2",
         pointedAway("HOME")},
        {"tests/foundation/ui/FileDialogsTest.cpp | current_path( x4, getcwd( x1, getenv(\"HOME\") x1",
         "the working folder set to / (where a desktop menu starts the program) and put back, the user's HOME kept "
         "to put it back after pointing it at the test's own folder, and the calls the census of the program's "
         "source looks for, as text: nothing is made in those folders"},
        {"tests/foundation/ui/WindowHelpersTest.cpp | \"/tmp x2", "a path turned into a URL, compared as text"},
        {"tests/phylo/external/BasemlOutputTest.cpp | \"/tmp x2", named},
        {"tests/phylo/external/PamlCtlTest.cpp | \"/tmp x1", "the folder a control file names, written as text"},
        {"tests/phylo/external/PamlRunTest.cpp | \"/tmp x3", "a dialog's start folder, which the scripted dialog never opens"},
        {"tests/phylo/external/PhyMLOutputTest.cpp | \"/tmp x9", named},
        {"tests/phylo/external/PhylipOutputTest.cpp | \"/tmp x2", named},
        {"tests/phylo/external/PhylipRunTest.cpp | \"/tmp x1",
         "a folder remembered from before that lacks the program, so that the user is asked again"},
        {"tests/seqio/databases/ui/NetworkWindowsTest.cpp | getenv(\"TMPDIR\") x1",
         pointedAway("TMPDIR")},
        {"tests/stats/ui/frmGetXYTest.cpp | \"/tmp x2", "the file a scripted dialog answers, compared as the box's text"},
        {"tests/support/TempFolder.cpp | mkdtemp( x1, temp_directory_path( x1",
         "the tests' own folders: mkdtemp gives each a name no other process holds"},
        {"tests/support/TmpDirSwap.h | getenv(\"TMPDIR\") x1",
         pointedAway("TMPDIR")},
        {"tests/tree/build/BasemlTest.cpp | \"/tmp x1", "the folder a control file names, written as text"},
    };
    return listed;
}

TEST(OwnFoldersCensus, NoTestMakesAFixedNameUnderTheTemporaryHomeOrCurrentFolder) {
    const std::map<std::string, std::string> found = WaysByFile();
    ASSERT_TRUE(found.contains("tests/support/TempFolder.cpp"))
        << "the tests' own folders were not found under " << KORVI_SOURCE_DIR << "/tests";
    std::cout << "The tests' ways to the temporary, home and current folders, and why each makes no fixed name "
                 "there:\n";
    for (const auto& [file, key] : found) {
        const auto listed = ListedFolderUses().find(key);
        if (listed == ListedFolderUses().end()) {
            ADD_FAILURE() << key << "\n  reaches the temporary, home or current folder: make the test's files in "
                                    "a test::TempFolder, or list the file here with why nothing is made there";
            continue;
        }
        std::cout << "  " << key << "\n      " << listed->second << "\n";
    }
    for (const auto& [key, why] : ListedFolderUses())
        EXPECT_TRUE(found.contains(key.substr(0, key.find(" |"))) && found.at(key.substr(0, key.find(" |"))) == key)
            << "listed, but the file no longer reaches those folders so (moved, changed or gone): take the entry "
               "out, or give it its new key:\n  "
            << key;
}

}  // namespace
}  // namespace korvi
