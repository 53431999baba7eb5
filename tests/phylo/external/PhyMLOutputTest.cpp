// PhyML's statistics and tree files are read whole before they are kept or
// shown: cut in half or replaced by garbage, with exit status 0, they end
// the run in a true error naming PhyML and the file. Checked on real runs of
// the first six woodmouse sequences whose files a stand-in for PhyML then
// spoils, and on the text of a real run.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/DOSOutput.h"
#include "phylo/external/PhyMLRun.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/TempFolder.h"

namespace korvi::phylo::external {
namespace {

using test::Spoil;

// The first six woodmouse sequences as PhyML reads them.
std::string WoodmouseSixForPhyML() {
    const seqio::SeqRecords all = seqio::ReadFASTAFile(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas");
    std::string text = "6 " + std::to_string(all.lSeqLen) + "\n";
    for (std::size_t k = 0; k < 6; ++k) text += all.sSeqName[k] + "  " + all.sSeq[k] + "\n";
    return text;
}

class PhyMLOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Installed(PhyMLDefaultPath(), "phyml"));
        std::string focus;
        ASSERT_TRUE(PhyMLArguments(PhyMLOptions{}, 5, kPhyMLDataFile, kPhyMLTreeFile, 0, args, focus));
    }

    PhyMLRunResult Run(const std::string& program) {
        return RunPhyML(program, args, {}, WoodmouseSixForPhyML(), "", folder / "wm6_phyml", runner);
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    DOSOutput runner;
    std::vector<std::string> args;
};

TEST_F(PhyMLOutput, ARunWhoseFilesAreCutOrGarbledKeepsAndShowsNothing) {
    const struct {
        Spoil spoil;
        const char* file;
    } cases[] = {{Spoil::CutInHalf, "stats.txt"},         {Spoil::ReplacedByGarbage, "stats.txt"},
                 {Spoil::CutInLastLine, "stats.txt"},     {Spoil::CutInHalf, "tree.txt"},
                 {Spoil::ReplacedByGarbage, "tree.txt"}, {Spoil::GarbageAdded, "tree.txt"}};
    for (const auto& c : cases) {
        const test::SpoiledProgram phyml(
            "phyml", PhyMLDefaultPath(),
            "for a; do [ \"$last\" = -i ] && in=$a; last=$a; done\n" +
                test::SpoilCommand(c.spoil, "\"${in}_phyml_" + std::string(c.file) + "\""));
        PhyMLRunResult result;
        const CaughtError error = test::Raised([&] { result = Run(phyml.path()); });
        EXPECT_TRUE(test::IsUnreadableOutput(error, "PhyML", c.file, "")) << c.file << static_cast<int>(c.spoil);
        EXPECT_FALSE(result.ran);
        EXPECT_EQ(result.report, "");
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));

    const PhyMLRunResult whole = Run(PhyMLDefaultPath());
    ASSERT_TRUE(whole.ran) << whole.error;
}

TEST_F(PhyMLOutput, TheFilesOfARunAreWholeOnlyWithTheirClosingLineLikelihoodsAndTrees) {
    const PhyMLRunResult whole = Run(PhyMLDefaultPath());
    ASSERT_TRUE(whole.ran) << whole.error;
    const std::string stats = test::ReadWholeFile(whole.kept.stats), tree = test::ReadWholeFile(whole.kept.tree);
    const std::size_t lnL = stats.find(". Log-likelihood:");
    ASSERT_NE(lnL, std::string::npos);
    const std::size_t value = stats.find_first_not_of(" \t", stats.find(':', lnL) + 1);
    struct Case {
        std::string stats, tree;
        std::size_t sets;
        std::string file, says;  // "" when whole
    } cases[] = {
        {stats, tree, 1, "", ""},
        {stats.substr(0, stats.size() / 2), tree, 1, "/tmp/s.txt", "does not end with its closing line"},
        {stats.substr(0, value) + "x" + stats.substr(value), tree, 1, "/tmp/s.txt", "where a number must stand"},
        {stats, tree, 2, "/tmp/s.txt", "holds 1 log-likelihoods for 2 data sets"},
        {"x7#,,garbage\n%% 3.1\n", tree, 1, "/tmp/s.txt", "does not end with its closing line"},
        {stats, tree.substr(0, tree.size() / 2), 1, "/tmp/t.txt", "cut short"},
        {stats, "x7#,,garbage\n%% 3.1;\n", 1, "/tmp/t.txt", "is not whole"},
        // An empty tree first must not hide the garbage behind it.
        {stats, ";\n8 5053,,,a;\n", 1, "/tmp/t.txt", "is not whole"},
    };
    for (const Case& c : cases) {
        const CaughtError error =
            test::Raised([&] { RequireWholePhyMLResults("/tmp/s.txt", c.stats, "/tmp/t.txt", c.tree, c.sets); });
        if (c.says.empty())
            EXPECT_EQ(error.number, 0) << error.description;
        else
            EXPECT_TRUE(test::IsUnreadableOutput(error, "PhyML", c.file, c.says));
    }
}

}  // namespace
}  // namespace korvi::phylo::external
