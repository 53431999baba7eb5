/*
 * Tests the making, naming, tracking and removal of temporary files. GetTempFileNameEx trims its
 * two arguments in place, fills in defaults for blank ones and creates an empty file, whose path
 * joins a list kept by the program. That list outlives a single test, so the last test clears it
 * before comparing it. The fixture gives each test a folder of its own, in which leftovers can be
 * counted.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "foundation/TempFiles.h"
#include "support/RunErrorChecks.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"

using namespace korvi;
namespace fs = std::filesystem;

namespace {

class TempFiles : public ::testing::Test {
protected:
    // Must stay declared before dir_, whose initialiser calls temp_.path(): members are
    // initialised in the order of their declaration.
    test::TempFolder temp_;
    const std::string dir_ = temp_.path();
};


TEST_F(TempFiles, EmptyArgumentsGiveTheTempFolderAndQel) {
    std::string folder = "", prefix = "   ";
    const std::string path = GetTempFileNameEx(folder, prefix);
    fs::remove(path);  // before any assertion can leave it behind
    EXPECT_EQ(folder, GetTempDir());
    EXPECT_EQ(prefix, "qel");
    EXPECT_EQ(path.substr(0, folder.size()), folder);
    const std::string name = path.substr(folder.size());
    EXPECT_EQ(name.substr(0, 3), "qel");
    EXPECT_EQ(name.substr(name.size() - 4), ".tmp");
    // The first character outside the capital hexadecimal digits, looked for past "qel", must be
    // the dot of ".tmp": in a name like "qel1A.tmp", 9 characters long, that is position 5.
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF", 3), name.size() - 4) << name;
}

TEST_F(TempFiles, BlanksAreTrimmedAndOnlyThreeCharactersOfThePrefixAreUsed) {
    std::string folder = "  " + dir_ + " ", prefix = " abcdef  ";
    const std::string path = GetTempFileNameEx(folder, prefix);
    EXPECT_EQ(folder, dir_);
    EXPECT_EQ(prefix, "abcdef");
    EXPECT_EQ(path.substr(0, dir_.size() + 4), dir_ + "/abc");
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 0);
}

TEST_F(TempFiles, EveryCallMakesANewFile) {
    std::set<std::string> names;
    for (int i = 0; i < 200; ++i) {
        std::string folder = dir_, prefix = "x";
        names.insert(GetTempFileNameEx(folder, prefix));
    }
    EXPECT_EQ(names.size(), 200u);
    // Counting the folder's entries as well shows that each name was created as a file and not
    // just composed.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 200);
}

TEST_F(TempFiles, AMissingFolderOrAPathInThePrefixRaisesErrorFive) {
    const std::vector<std::pair<std::string, std::string>> cases = {{dir_ + "/missing", "qel"}, {dir_, "../up"}};
    // The pair is copied because the call needs strings it may change, and cases is const.
    for (auto folderAndPrefix : cases) {
        std::string& folder = folderAndPrefix.first;
        std::string& prefix = folderAndPrefix.second;
        EXPECT_TRUE_ERROR(GetTempFileNameEx(folder, prefix), errnum::InvalidCall)
            << "no error for " << folder << " " << prefix;
    }
    EXPECT_TRUE(fs::is_empty(dir_));
    EXPECT_FALSE(fs::exists(dir_ + "/missing"));
}

TEST_F(TempFiles, AMissingTemporaryFolderIsNamedInTheError) {
    test::TmpDirSwap temp(dir_ + "/gone");
    fs::remove(dir_ + "/gone");
    std::string folder, prefix;
    const CaughtError error = test::Raised([&] { GetTempFileNameEx(folder, prefix); });
    EXPECT_EQ(error.number, errnum::InvalidCall);
    EXPECT_NE(error.context.find("No temporary folder can be found"), std::string::npos) << error.context;
}

TEST_F(TempFiles, ExitRemovesOnlyFilesThatStillAreTheOnesMade) {
    for (const std::string& earlier : TrackedTempFiles()) ForgetTempFile(earlier);
    std::string folder = dir_, prefix = "";
    const std::string kept = GetTempFileNameEx(folder, prefix);
    const std::string replaced = GetTempFileNameEx(folder, prefix);
    const std::string removedEarly = GetTempFileNameEx(folder, prefix);

    // Our file went, and another program's file took its name since.
    fs::remove(replaced);
    test::WriteWholeFile(replaced, "another program's data");
    // Removed through the helper: forgotten at once.
    RemoveTempFile(removedEarly);
    // The second file was deleted without the helper, so its name is still tracked; what spares it
    // below is that the file now under that name is another one.
    EXPECT_EQ(TrackedTempFiles(), (std::vector<std::string>{kept, replaced}));
    test::WriteWholeFile(removedEarly, "a later file of that name");

    RemoveTrackedTempFiles();
    EXPECT_FALSE(fs::exists(kept));
    EXPECT_EQ(test::ReadWholeFile(replaced), "another program's data");
    EXPECT_EQ(test::ReadWholeFile(removedEarly), "a later file of that name");
    EXPECT_TRUE(TrackedTempFiles().empty());
}

}  // namespace
