// The hit table is read whole before it is shown: a row cut short, a field
// that is no number, or a line of garbage in BLAST+'s output is a true error
// naming BLAST+ and the file, and no table comes back. Checked on the text
// alone and on real searches of the woodmouse sequences whose output a
// stand-in for blastn then spoils.

#include <gtest/gtest.h>

#include <filesystem>

#include "align/search/LocalBlast.h"
#include "foundation/HostRequests.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/TempFolder.h"

namespace korvi::align {
namespace {

const std::string kHead = "# BLASTN 2.12.0+\n# Query: q1\n# Database: wm\n# 2 hits found\n";
const std::string kRow = "q1,No305,100.000,41,0,0,1,41,1,41,1.85e-145,76.8\n";
const std::string kEnd = "# BLAST processed 1 queries\n";

TEST(BlastOutput, AnOutputCutShortOrAFieldOfTheWrongKindIsATrueErrorNamingTheFileAndLine) {
    const std::string row2 = "q1,No304,97.500,40,1,0,2,41,5,44,9.13e-145,65.8\n";
    struct Case {
        std::string output;
        std::string says;
    } cases[] = {
        {kHead + kRow + "q1,No304,97.500,40,1,0,2,41,5,44,9.13e-1", "last line is cut short"},
        {kHead + kRow + "q1,No304,97.500,40,1,0,2,41,5,44,9.13e-1\n" + kEnd, "line 6 holds 11 fields, not 12"},
        // Cut at the end of a line: the closing count of queries is missing.
        {kHead + kRow + row2, "does not end with the count of the queries processed"},
        {kHead + kRow, "does not end with the count of the queries processed"},
        {kHead + kRow + kEnd, "does not hold the hits it counts"},
        {kHead + kRow + row2 + "# BLAST processed 2 queries\n", "line 7 counts other queries"},
        {kHead + kRow + row2 + kEnd + "x7#,,garbage\n", "line 8 follows its last line"},
        {kHead + kRow + "x7#,,garbage\n" + kEnd, "line 6 holds 3 fields, not 12"},
        {"x7#,,garbage\n%% 3.1\n", "line 1 stands outside the hits of a query"},
        {kHead + kRow + "q1,No304,97.500,40,1,0,2,41,5,44,9.13e-1xx,65.8\n" + kEnd,
         "\"9.13e-1xx\" where a number must stand"},
        {kHead + kRow + "q1,No304,nan,40,1,0,2,41,5,44,1e-5,65.8\n" + kEnd, "\"nan\" where a number must stand"},
        {kHead + kRow + "q1,No304,97.5,40.5,1,0,2,41,5,44,1e-5,65.8\n" + kEnd, "\"40.5\" where a count must stand"},
        // A long field is quoted by its start.
        {kHead + kRow + "q1,No304,97.5,40.5" + std::string(100, '0') + ",1,0,2,41,5,44,1e-5,65.8\n" + kEnd,
         "\"40.500000000000000000000...\" (104 characters) where a count must stand"},
        {kHead + kRow + ",No304,97.5,40,1,0,2,41,5,44,1e-5,65.8\n" + kEnd, "line 6 names no sequence"},
        {"# Query: q1\n# many hits found\n" + kEnd, "\"many\" where a number must stand"},
    };
    for (const Case& c : cases) {
        const CaughtError error = test::Raised([&] { BlastHitTable(c.output, "/tmp/hits.csv"); });
        EXPECT_TRUE(test::IsUnreadableOutput(error, "BLAST+", "/tmp/hits.csv", c.says));
    }
    // Whole blocks with CR LF, and a query without hits, are read.
    const std::string table =
        BlastHitTable("# Query: q0\r\n# 0 hits found\r\n" + kHead + kRow + kRow + "# BLAST processed 2 queries\r\n",
                      "/tmp/hits.csv");
    EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 3) << table;
}

class SpoiledBlastOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Installed("blastn", "ncbi-blast+"));
        ASSERT_EQ(CreateBlastDB(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas", true, "woodmouse", dir.path())
                      .substr(0, 14),
                  "BLAST database");
        // Two pieces of the woodmouse sequences, as a user would query them.
        test::WriteWholeFile(dir / "query.fas",
                             ">q1\nTAGGAGTCTGCCTAATAATCCAAATCCTCACAGGCTTATTCCTAGCAATAGACTACACATCAGACACAATAACAG"
                             "CATTCTCTTC\n>q2\nAGACAAAGCTACATTGACACGTTTTTTCGCTTTCCACTTCATCCTTCCATTTATCATTGCCGCCCT"
                             "AGTAATTGTTCAC\n");
        ASSERT_EQ(CheckBlastSearch(dir / "query.fas", dir / "woodmouse.nin", true, "11", "10", false, "plus", p),
                  BlastField::None);
    }

    test::TempFolder dir;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    BlastSearchParam p;
};

TEST_F(SpoiledBlastOutput, ASearchWhoseHitTableIsCutOrGarbledShowsNothingAndSaysWhy) {
    std::string table;
    ASSERT_TRUE(SearchBlastDB(p, table));
    ASSERT_GT(std::count(table.begin(), table.end(), '\n'), 10) << table;

    for (const test::Spoil spoil : test::kEverySpoil) {
        const test::SpoiledProgram blastn("blastn", "/usr/bin/blastn", test::SpoilFileAfterOption(spoil, "-out"));
        const test::FirstOnPath first(blastn.folder());
        table = "kept";
        bool shown = false;
        const CaughtError error = test::Raised([&] { shown = SearchBlastDB(p, table); });
        EXPECT_TRUE(test::IsUnreadableOutput(error, "BLAST+", "hits.csv", "")) << static_cast<int>(spoil);
        EXPECT_FALSE(shown);
        EXPECT_EQ(table, "kept");
    }
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace korvi::align
