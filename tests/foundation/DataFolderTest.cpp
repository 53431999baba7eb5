#include "foundation/DataFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/mFileAssociation.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

// The files the program reads at run time, by their place in the source
// tree and in the data folder.
struct Shipped {
    fs::path source;
    std::string inData;
};

std::vector<Shipped> ShippedFiles() {
    const fs::path root = KORVI_SOURCE_DIR;
    std::vector<Shipped> files{{root / "README.md", "help/README.md"}};
    for (const auto& [folder, inData] : {std::pair{"data", ""}, {"doc/help", "help/"}, {"examples", "examples/"}})
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            const std::string relative = fs::relative(entry.path(), root / folder).string();
            if (entry.is_regular_file() && relative != "README.md") files.push_back({entry.path(), inData + relative});
        }
    return files;
}

TEST(DataFolder, BesideTheProgramThenInstalledThenTheBuildsOwn) {
    test::TempFolder prefix;
    const fs::path bin = prefix / "bin";
    const fs::path built = prefix / "build-data";
    fs::create_directories(bin);
    // Nothing anywhere: the place beside the program, for the messages.
    EXPECT_EQ(DataFolderFor(bin, built.string()), bin / "data");
    fs::create_directories(built);
    EXPECT_EQ(DataFolderFor(bin, built.string()), built);
    fs::create_directories(prefix / "share/korvi");
    EXPECT_EQ(DataFolderFor(bin, built.string()), fs::path(prefix.path()) / "share/korvi");
    fs::create_directories(bin / "data");
    EXPECT_EQ(DataFolderFor(bin, built.string()), bin / "data");
    test::TempFolder empty;
    EXPECT_EQ(DataFolderFor(empty / "bin", ""), fs::path(empty / "bin") / "data");
}

// A missing file's message names where the program looked: every folder of
// the rule while none exists (an installed program keeps its files in
// share/korvi, not in bin/data), else the file in the folder it uses.
TEST(DataFolder, AMissingFileIsNamedWhereTheProgramLooked) {
    test::TempFolder place;
    const fs::path prefix = place / "opt";
    const fs::path bin = prefix / "bin";
    fs::create_directories(bin);
    const std::string shared = (prefix / "share/korvi").string();
    const std::string built = place / "build/data";
    const std::string file = "AASubMat.Bin";
    EXPECT_EQ(ShippedFilePlace(file, DataFolderCandidates(bin, "")),
              file + " in " + (bin / "data").string() + " or " + shared);
    EXPECT_EQ(ShippedFilePlace(file, DataFolderCandidates(bin, built)),
              file + " in " + (bin / "data").string() + ", " + shared + " or " + built);
    fs::create_directories(shared);
    EXPECT_EQ(ShippedFilePlace(file, DataFolderCandidates(bin, built)), shared + "/" + file);

    SetDataFolder(place / "elsewhere");
    EXPECT_EQ(ShippedFilePlace("codon/Ecoli.ITE"), "codon/Ecoli.ITE in " + place / "elsewhere");
    SetDataFolder("");
}

TEST(DataFolder, TheBuildPutsEveryShippedFileThere) {
    // The test programs find the build's data folder, one folder above them.
    for (const Shipped& file : ShippedFiles())
        EXPECT_EQ(test::ReadWholeFile(DataFile(file.inData)), test::ReadWholeFile(file.source)) << file.inData;
    for (const char* made : {"AASubMat.Bin", "NucSubMat.Bin"}) EXPECT_TRUE(fs::is_regular_file(DataFile(made)));
}

TEST(DataFolder, SetFolderOverridesTheRuleUntilCleared) {
    const std::string ruled = DataFolder();
    SetDataFolder("/somewhere/else");
    EXPECT_EQ(DataFile("codon/Ecoli.ITE"), "/somewhere/else/codon/Ecoli.ITE");
    SetDataFolder("");
    EXPECT_EQ(DataFolder(), ruled);
}

// cmake --install puts the program, its data folder, a desktop entry and
// the entry's icon under the prefix, laid out so that the installed program
// finds its data and the desktop finds the icon the entry names.
TEST(DataFolder, InstallLaysOutProgramDataAndDesktopEntry) {
    const fs::path build = fs::path(DataFolder()).parent_path();
    test::TempFolder place;
    const fs::path prefix = place / "korvi prefix";
    const std::string command = "cmake --install '" + build.string() + "' --prefix '" + prefix.string() + "' > '" +
                                (place / "install.log") + "' 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << test::ReadWholeFile(place / "install.log");

    EXPECT_TRUE(fs::is_regular_file(prefix / "bin/korvi"));
    EXPECT_EQ(DataFolderFor(prefix / "bin", ""), prefix / "share/korvi");
    for (const Shipped& file : ShippedFiles())
        EXPECT_EQ(test::ReadWholeFile(prefix / "share/korvi" / file.inData), test::ReadWholeFile(file.source))
            << file.inData;
    for (const char* made : {"AASubMat.Bin", "NucSubMat.Bin"})
        EXPECT_EQ(test::ReadWholeFile(prefix / "share/korvi" / made), test::ReadWholeFile(DataFile(made)));
    // The entry the program's own registration would write for that program.
    const std::string entry = test::ReadWholeFile(prefix / "share/applications/korvi.desktop");
    EXPECT_EQ(entry, DesktopEntryText((prefix / "bin/korvi").string()));
    // The desktop finds an icon by its name in the hicolor theme.
    const std::string named = "\nIcon=";
    const std::size_t at = entry.find(named);
    ASSERT_NE(at, std::string::npos) << entry;
    const std::string icon = entry.substr(at + named.size(), entry.find('\n', at + 1) - at - named.size());
    const std::string svg = test::ReadWholeFile(prefix / ("share/icons/hicolor/scalable/apps/" + icon + ".svg"));
    EXPECT_NE(svg.find("<svg"), std::string::npos) << "no icon " << icon << " in the theme";
}

}  // namespace
}  // namespace korvi
