/*
 * Registers file extensions for the program's document type and checks the result both in the
 * files written and in what xdg-mime answers. The fixture points the XDG folders into a temporary
 * folder, and the place handed to the registering calls names the same data folder, so the desktop
 * tools read what the calls wrote. Environment changes go through Keep, which remembers the
 * earlier value for TearDown to put back. Some tests also put a folder of their own first on PATH,
 * to stand in for an installed program or for a desktop tool that fails.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "foundation/DOSOutput.h"
#include "foundation/StrUtil.h"
#include "foundation/mFileAssociation.h"
#include "support/TempFolder.h"

namespace korvi {
namespace {

// The desktop's folders point into a folder of the test's own.
class FileAssociation : public ::testing::Test {
protected:
    void SetUp() override {
        Keep("XDG_DATA_HOME", folder / "data");
        Keep("XDG_CONFIG_HOME", folder / "config");
    }
    // A variable that was unset before the test is removed again rather than left as empty text.
    // Values go back in the order they were saved, so a test should keep a name once: with a
    // second Keep of the same name, the test's own value would be restored last.
    void TearDown() override {
        for (auto& [name, value] : saved_) value ? setenv(name, value->c_str(), 1) : unsetenv(name);
    }
    // The name is stored as a bare pointer and must live until TearDown, which string literals do.
    void Keep(const char* name, const std::string& value) {
        const char* old = std::getenv(name);
        // The old value is copied into a string before setenv, because the pointer from getenv may
        // no longer hold it after the variable changes.
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        setenv(name, value.c_str(), 1);
    }
    // Runs a command and returns what it printed. A command that cannot start or that fails is
    // reported here, but the text is still returned, so the caller's own comparison runs as well.
    static std::string Output(const std::vector<std::string>& arguments) {
        DOSOutput runner;
        std::string error, output;
        EXPECT_TRUE(runner.ExecuteCommand({arguments, "", {}}, error, true, output)) << error;
        EXPECT_TRUE(runner.lastRun().succeeded()) << output;
        return output;
    }
    std::string Globs() const { return test::ReadWholeFile(folder / "data/mime/globs2"); }

    test::TempFolder folder;
    // Built from folder, which therefore has to be declared before it. The space in the program's
    // path makes the Exec line need its quotes.
    AssociationPlace place{folder / "data", "/opt/korvi dir/bin/korvi"};
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST_F(FileAssociation, TheDesktopAnswersWithTheProgramsEntry) {
    std::string extension = "FAS";
    ASSERT_TRUE(CreateFileAssociation(extension, place));
    // The extension is passed by reference and comes back with its leading dot and its case kept,
    // while the pattern in globs2 is lower case: FAS becomes .FAS here and *.fas there.
    EXPECT_EQ(extension, ".FAS");
    EXPECT_EQ(Output({"xdg-mime", "query", "default", kDocumentMimeType}), "korvi.desktop\n");
    EXPECT_NE(Globs().find(":application/x-korvi-document:*.fas"), std::string::npos) << Globs();
    const std::string entry = test::ReadWholeFile(folder / "data/applications/korvi.desktop");
    EXPECT_NE(entry.find("\nExec=\"/opt/korvi dir/bin/korvi\" %f\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nMimeType=application/x-korvi-document;\n"), std::string::npos);
    EXPECT_NE(test::ReadWholeFile(folder / "data/mime/packages/korvi.xml").find("<comment>KORVI Document</comment>"),
              std::string::npos);
}

TEST_F(FileAssociation, RegisteringAllKeepsEveryExtensionOnce) {
    std::string problem;
    const std::vector<std::string> all = SplitAt(kSequenceFileExtensions, ",");
    // The list's 51 entries end as 48 patterns in globs2, so a change to kSequenceFileExtensions
    // has to be followed in both numbers.
    ASSERT_EQ(all.size(), 51u);
    EXPECT_TRUE(CreateFileAssociations(all, place, problem).empty()) << problem;
    const std::string once = Globs();
    // Registering the same list again must leave globs2 byte for byte as it was, which shows that
    // entries are merged and not appended.
    EXPECT_TRUE(CreateFileAssociations(all, place, problem).empty()) << problem;
    EXPECT_EQ(Globs(), once);
    std::size_t patterns = 0;
    for (const std::string& line : SplitAt(once, "\n")) patterns += line.find(":application/x-korvi-document:") != std::string::npos;
    EXPECT_EQ(patterns, 48u);
    // A later single extension is added to them.
    std::string extension = ".xyz";
    ASSERT_TRUE(CreateFileAssociation(extension, place));
    EXPECT_EQ(extension, ".xyz");
    EXPECT_NE(Globs().find("*.xyz"), std::string::npos);
    // This pattern was there before the single extension was registered, so finding it shows that
    // the earlier ones were not overwritten.
    EXPECT_NE(Globs().find("*.ztr"), std::string::npos);
}

TEST_F(FileAssociation, UnfitExtensionsAreRefused) {
    for (std::string typed : {"", "  ", "a b", "*", "x/y", "..."}) {
        // A fresh copy for each round, since the call takes the extension by reference and may
        // rewrite it.
        std::string extension = typed, problem;
        EXPECT_FALSE(CreateFileAssociation(extension, place, &problem)) << typed;
        EXPECT_FALSE(problem.empty()) << typed;
    }
    // Spaces around the extension and its leading dot go, but a dot inside stays, so tar.gz
    // remains one extension.
    EXPECT_EQ(CleanExtension(" .fas "), "fas");
    EXPECT_EQ(CleanExtension("tar.gz"), "tar.gz");
}

TEST_F(FileAssociation, ProgramOnTheSearchPathIsNamedBare) {
    const std::string bin = folder / "bin";
    std::filesystem::create_directories(bin);
    test::WriteWholeFile(bin + "/korvi", "#!/bin/sh\n");
    std::filesystem::permissions(bin + "/korvi", std::filesystem::perms::owner_all);
    // With bin on the search path the program can be started by its name alone, so the entry needs
    // no folder. The path under elsewhere is not on it and is written whole, in quotes.
    Keep("PATH", bin + ":/usr/bin:/bin");
    EXPECT_EQ(ExecProgram(bin + "/korvi"), "korvi");
    EXPECT_NE(DesktopEntryText(bin + "/korvi").find("\nExec=korvi %f\n"), std::string::npos);
    EXPECT_EQ(ExecProgram(folder / "elsewhere/korvi"), "\"" + (folder / "elsewhere/korvi") + "\"");
}

// A desktop tool that fails after printing without end is told by its last
// words, not by all it printed.
TEST_F(FileAssociation, AFailedToolIsToldByItsLastWords) {
    const std::string bin = folder / "bin";
    std::filesystem::create_directories(bin);
    // Takes the place of the real tool because bin comes first in PATH. It prints 100000 lines,
    // about 589 KB, then one line to the error stream, and exits with 3. The system folders stay
    // in PATH so that the script finds seq.
    test::WriteWholeFile(bin + "/update-mime-database",
                         "#!/bin/sh\nseq 100000\necho 'cannot write the cache' >&2\nexit 3\n");
    std::filesystem::permissions(bin + "/update-mime-database", std::filesystem::perms::owner_all);
    Keep("PATH", bin + ":/usr/bin:/bin");
    std::string extension = "fas", problem;
    EXPECT_FALSE(CreateFileAssociation(extension, place, &problem));
    EXPECT_LT(problem.size(), 200u) << problem.substr(0, 200);
    // The message keeps the tail of both streams: the last two numbers printed, then the line from
    // the error stream, after the tool's name and exit status.
    EXPECT_NE(problem.find("update-mime-database failed (exit status 3): 99999\n100000\ncannot write the cache"),
              std::string::npos)
        << problem.substr(0, 200);
}

TEST_F(FileAssociation, DesktopEntryQuotesTheProgramPath) {
    // Two layers of escaping meet here. Inside the quoted argument a quote, a dollar sign or a
    // backslash gets a backslash before it, and then the entry's own string rules double every
    // backslash. So a quote ends up behind two backslashes, and one backslash becomes four. The
    // percent sign is doubled instead, because a single one would start a field code such as %f.
    EXPECT_NE(DesktopEntryText("/a/b\"c$d%e\\f").find("Exec=\"/a/b\\\\\"c\\\\$d%%e\\\\\\\\f\" %f\n"), std::string::npos)
        << DesktopEntryText("/a/b\"c$d%e\\f");
}

}  // namespace
}  // namespace korvi
