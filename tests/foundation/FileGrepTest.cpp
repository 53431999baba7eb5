/*
 * Searches the files of one type in a source folder for any of several strings and copies or moves
 * the matching ones to a destination. The search text is first split into strings and the folder
 * and type joined into a pattern; both steps are tested alone. The fixture then writes a small set
 * of files with different line ends, and Run starts the job on them and records its progress
 * reports. Questions about replacing a file are answered from a queue filled before the run, so
 * the order of the answers must follow the order of the files.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "foundation/FileGrep.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/UnreadableFile.h"

namespace korvi {
namespace {

namespace fs = std::filesystem;

TEST(FileGrep, SearchLinesAndPattern) {
    // Lines may end in CR LF, LF or CR, and empty or blank ones are dropped. Within a line ^t
    // becomes a tab and ^p a line break, so end^pstart stays one string that spans two lines. The
    // codes count in lower case only: ^T^P is searched for as typed.
    EXPECT_EQ(SearchStringsOf("LOCUS^tX\r\nend^pstart\r\n\r\n   \r\n^T^P\nlast\rone\r\n\r\n"),
              (std::vector<std::string>{"LOCUS\tX", "end\nstart", "^T^P", "last", "one"}));
    EXPECT_TRUE(SearchStringsOf("").empty());
    EXPECT_TRUE(SearchStringsOf("\r\n\r\n").empty());
    // Spaces around the type are trimmed, a slash is added only if the folder lacks one, and an
    // empty type matches every name.
    EXPECT_EQ(SearchPattern("/data", " gbk "), "/data/*.gbk");
    EXPECT_EQ(SearchPattern("/data/", ""), "/data/*");
}

class FileGrepJob : public ::testing::Test {
protected:
    // Four .gbk files, one for each kind of line end and one with a line break in its name, plus a
    // .txt file that a search for gbk must pass over although its text would match.
    void SetUp() override {
        fs::create_directories(source);
        fs::create_directories(destination);
        test::WriteWholeFile(source + "/human.gbk", "LOCUS x\r\nORGANISM  Homo sapiens\r\n");
        test::WriteWholeFile(source + "/mouse.gbk", "LOCUS y\rORGANISM  Mus musculus\r");
        test::WriteWholeFile(source + "/fly.gbk", "LOCUS z\nORGANISM  Drosophila\n");
        test::WriteWholeFile(source + "/human.txt", "ORGANISM  Homo sapiens\n");
        test::WriteWholeFile(source + "/odd\nname.gbk", "end\nstart ORGANISM  Homo sapiens");
    }
    // The job reports the files searched and the files handled so far; the pairs are kept so that
    // a test can compare the last report with the result.
    GrepCopyResult Run(const std::string& search, bool copy = true, const std::string& type = "gbk") {
        return GrepAndCopyFiles(source, type, destination, search, copy, [&](long n, long h) {
            shown.push_back({n, h});
        });
    }

    // The order of these members matters: the host has to exist before it is put to use, and the
    // folder before the two paths built from it.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    const std::string source = folder / "source";
    const std::string destination = folder / "destination";
    std::vector<std::pair<long, long>> shown;
};

// A file that cannot be read is neither taken for one without the text nor
// passed over in silence: the closing message names it and says why.
TEST_F(FileGrepJob, AFileThatCannotBeReadIsNamedWithItsReason) {
    ::chmod(folder.path().c_str(), 0711);  // an ordinary user passes the folders
    ::chmod(source.c_str(), 0755);
    ::chmod(destination.c_str(), 0777);  // and may write the copies
    std::optional<test::UnreadableFile> denied;
    // Both human.gbk and the file of the odd name hold the text, so with this one unreadable the
    // count falls from two to one. The reset right after the run makes the file readable again
    // before the checks.
    denied.emplace(source + "/human.gbk");
    const GrepCopyResult r = Run("ORGANISM  Homo sapiens");
    denied.reset();
    EXPECT_EQ(r.handled, 1);  // the file of the odd name
    EXPECT_FALSE(fs::exists(destination + "/human.gbk"));
    ASSERT_EQ(r.failed.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this tests that the
    // entry begins with the file's name and the reason.
    EXPECT_EQ(r.failed[0].rfind("human.gbk: it could not be read to search it: ", 0), 0u) << r.failed[0];
    EXPECT_NE(r.failed[0].find("no permission to read it"), std::string::npos) << r.failed[0];
    EXPECT_NE(r.message.find(r.failed[0]), std::string::npos) << r.message;
}

TEST_F(FileGrepJob, CopiesTheFilesThatHoldAString) {
    // One of the strings is enough for a match: the first finds human.gbk and the odd name, the
    // second mouse.gbk. fly.gbk is searched but holds neither, which gives 4 searched and 3
    // handled.
    const GrepCopyResult r = Run("ORGANISM  Homo sapiens\r\nORGANISM  Mus musculus\r\n\r\n\r\n");
    EXPECT_EQ(r.searched, 4);
    EXPECT_EQ(r.handled, 3);
    EXPECT_EQ(r.message, "3 files has been copied to " + destination);
    for (const char* name : {"human.gbk", "mouse.gbk", "odd\nname.gbk"}) {
        EXPECT_TRUE(fs::exists(destination + "/" + name)) << name;
        EXPECT_TRUE(fs::exists(source + "/" + name)) << name;
    }
    EXPECT_FALSE(fs::exists(destination + "/fly.gbk"));
    EXPECT_FALSE(fs::exists(destination + "/human.txt"));
    // The last progress report has to agree with the final counts.
    EXPECT_EQ(shown.back(), (std::pair<long, long>{4, 3}));
}

TEST_F(FileGrepJob, BreaksMatchAnyLineEndAndCaseCounts) {
    // The break in the search string has to match the lone CR between the two lines of mouse.gbk.
    // The later runs match no file, so the copy this one leaves in the destination brings up no
    // question.
    EXPECT_EQ(Run("y^pORGANISM").handled, 1);  // mouse.gbk uses CR alone
    EXPECT_EQ(Run("organism").handled, 0);
    // An empty search text selects no file. Taking it as found everywhere would copy, or in a move
    // take away, the whole folder.
    EXPECT_EQ(Run("").handled, 0);
    EXPECT_EQ(Run("\r\n  \r\n").handled, 0);  // blank lines match nothing
}

TEST_F(FileGrepJob, MovesAndAsksBeforeReplacing) {
    test::WriteWholeFile(destination + "/human.gbk", "kept");
    test::WriteWholeFile(destination + "/mouse.gbk", "old");
    // All four .gbk files match, but only these two names are already in the destination. The No
    // leaves human.gbk in both folders and out of the count, so 3 are handled.
    ui.answerMessage(MsgResult::No);   // human.gbk: keep the destination's file
    ui.answerMessage(MsgResult::Yes);  // mouse.gbk: replace it
    const GrepCopyResult r = Run("ORGANISM", false);
    EXPECT_EQ(r.handled, 3);  // fly, mouse, odd name
    EXPECT_EQ(test::ReadWholeFile(destination + "/human.gbk"), "kept");
    EXPECT_TRUE(fs::exists(source + "/human.gbk"));
    EXPECT_EQ(test::ReadWholeFile(destination + "/mouse.gbk"), "LOCUS y\rORGANISM  Mus musculus\r");
    EXPECT_FALSE(fs::exists(source + "/mouse.gbk"));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].text.find("human.gbk already exists"), std::string::npos);

    // After the move only human.gbk and human.txt are left in the source. The empty type takes in
    // both, and the Cancel meets the question about human.gbk, whose file in the destination must
    // stay as it was.
    ui.answerMessage(MsgResult::Cancel);
    const GrepCopyResult stopped = Run("ORGANISM", true, "");
    EXPECT_TRUE(stopped.cancelled);
    EXPECT_EQ(test::ReadWholeFile(destination + "/human.gbk"), "kept");
}

TEST_F(FileGrepJob, RefusesDestinationsThatWouldHarmTheSource) {
    const std::string inside = source + "/sub";
    fs::create_directories(inside);
    // The sibling's path begins with the source's whole path as text, so a plain comparison of
    // beginnings would wrongly take it for a folder inside the source.
    const std::string sibling = source + "2";
    fs::create_directories(sibling);
    EXPECT_NE(DestinationProblem(source, source).find("must differ"), std::string::npos);
    // The same folder spelled differently must still be recognised, so the paths cannot be
    // compared as typed.
    EXPECT_NE(DestinationProblem(source, source + "/./").find("must differ"), std::string::npos);
    EXPECT_NE(DestinationProblem(source, inside).find("inside"), std::string::npos);
    EXPECT_EQ(DestinationProblem(source, sibling), "");
    // The reverse case is allowed: the destination may be a folder that contains the source.
    EXPECT_EQ(DestinationProblem(inside, source), "");

    // The job makes the same check itself before it touches a file: with a move asked for, nothing
    // is handled and the source file stays.
    const GrepCopyResult r = GrepAndCopyFiles(source, "gbk", inside, "ORGANISM", false);
    EXPECT_EQ(r.handled, 0);
    EXPECT_NE(r.message.find("inside"), std::string::npos);
    EXPECT_TRUE(fs::exists(source + "/human.gbk"));

    // A file given as the source folder cannot be listed; the job says so in its message, which
    // keeps this apart from a search that found nothing.
    const GrepCopyResult unreadable = GrepAndCopyFiles(source + "/human.gbk", "", destination, "x", true);
    EXPECT_NE(unreadable.message.find("Cannot read the directory"), std::string::npos);
}

}  // namespace
}  // namespace korvi
