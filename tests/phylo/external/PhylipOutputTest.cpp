// The outfile and outtree of PHYLIP's likelihood programs are read whole
// before anything of them is shown: cut in half or replaced by garbage, with
// exit status 0, they end the run in a true error naming the program and
// the file, and neither the output nor the tree comes back. Checked on the
// text of a real dnaml run of the first six woodmouse sequences and on real
// runs whose files a stand-in for dnaml then spoils.

#include <gtest/gtest.h>

#include "foundation/DOSOutput.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/PhylipRun.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/TempFolder.h"

namespace korvi::phylo::external {
namespace {

using test::Spoil;

const std::string kDnaml = "/usr/lib/phylip/bin/dnaml";

class PhylipOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Installed(kDnaml, "phylip"));
        const seqio::SeqRecords all = seqio::ReadFASTAFile(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas");
        data.names.assign(all.sSeqName.begin(), all.sSeqName.begin() + 6);
        data.sets.emplace_back(all.sSeq.begin(), all.sSeq.begin() + 6);
        data.lengths.push_back(all.lSeqLen);
        options.estimateRatio = false;
        options.jumble = false;
        std::string focus;
        ASSERT_TRUE(PreparePhylipRun(options, 5, settings, focus));
    }

    // The plan run with the program at `program`: true error or not, what it left.
    CaughtError Run(const std::string& program, std::string& output, std::string& tree) {
        return test::Raised([&] {
            PhylipSession session(program, runner);
            RunPhylipPlan(session, options, settings, data, MakeShortNames(data.names), {}, hooks, output, tree);
        });
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    DOSOutput runner;
    PhylipPlanHooks hooks;
    PhylipData data;
    PhylipOptions options;
    PhylipRunSettings settings;
};

TEST_F(PhylipOutput, TheFilesOfARunAreWholeOnlyWithEveryTreeItsLikelihoodAndItsTable) {
    test::TempFolder kept;
    const test::SpoiledProgram copying("dnaml", kDnaml, "cp outfile outtree '" + kept.path() + "'");
    std::string output, tree;
    ASSERT_EQ(Run(copying.path(), output, tree).number, 0);
    const std::string outfile = test::ReadWholeFile(kept / "outfile");
    const std::string outtree = test::ReadWholeFile(kept / "outtree");
    ASSERT_NE(outfile.find("Ln Likelihood ="), std::string::npos) << outfile;
    const std::size_t lnL = outfile.find("Ln Likelihood =");
    const std::size_t table = outfile.find("Between");
    const std::size_t lastRow = outfile.rfind(data.names[5]);
    const std::size_t length = outtree.find(':');
    struct Case {
        std::string outfile, outtree;
        std::string file, says;  // "" when whole
    } cases[] = {
        {outfile, outtree, "", ""},
        {outfile.substr(0, outfile.size() / 2), outtree, "outfile", "cut short"},
        {outfile.substr(0, lnL), outtree, "outfile", "holds no log-likelihood"},
        {outfile.substr(0, outfile.find('\n', table) + 1), outtree, "outfile", "does not name"},
        {outfile.substr(0, outfile.rfind('\n', lastRow) + 1), outtree, "outfile", "does not name " + data.names[5]},
        {outfile.substr(0, lnL + 18) + "x" + outfile.substr(lnL + 18), outtree, "outfile", "where a number must stand"},
        {"x7#,,garbage\n%% 3.1\n", outtree, "outfile", "holds no log-likelihood"},
        {outfile, outtree.substr(0, outtree.size() / 2), "outtree", "cut short"},
        {outfile, outtree.substr(0, length + 1) + "x" + outtree.substr(length + 1), "outtree",
         "where a number must stand"},
        {outfile, "(" + outtree, "outtree", "is not whole"},
        {outfile, outtree + outtree, "outfile", "holds 1 log-likelihoods for the 2 trees"},
        {outfile, "(No305,No304,No306);\n", "outtree", "does not name every sequence once"},
        {outfile, "x7#,,garbage\n%% 3.1;\n", "outtree", "is not whole"},
    };
    for (const Case& c : cases) {
        const CaughtError error =
            test::Raised([&] { RequireWholePhylipOutput("dnaml", "/tmp/run", c.outfile, c.outtree, data.names); });
        if (c.says.empty()) {
            EXPECT_EQ(error.number, 0) << error.description;
            continue;
        }
        EXPECT_TRUE(test::IsUnreadableOutput(error, "dnaml", "/tmp/run/" + c.file, c.says));
    }
}

TEST_F(PhylipOutput, ARunWhoseFilesAreCutOrGarbledShowsNeitherOutputNorTree) {
    const struct {
        Spoil spoil;
        const char* file;
    } cases[] = {{Spoil::CutInHalf, "outfile"},       {Spoil::ReplacedByGarbage, "outfile"},
                 {Spoil::CutInLastLine, "outfile"},   {Spoil::CutInHalf, "outtree"},
                 {Spoil::ReplacedByGarbage, "outtree"}, {Spoil::GarbageAdded, "outtree"}};
    for (const auto& c : cases) {
        const test::SpoiledProgram dnaml("dnaml", kDnaml, test::SpoilCommand(c.spoil, c.file));
        for (const std::size_t atOnce : {1u, 2u}) {
            hooks.atOnce = atOnce;
            // Two sets run at once, each on a worker of its own.
            if (atOnce == 2) {
                data.sets.push_back(data.sets[0]);
                data.lengths.push_back(data.lengths[0]);
            }
            std::string output = "kept", tree = "kept";
            const CaughtError error = Run(dnaml.path(), output, tree);
            EXPECT_TRUE(test::IsUnreadableOutput(error, "dnaml", c.file, "")) << static_cast<int>(c.spoil);
            EXPECT_EQ(output.find("Ln Likelihood"), std::string::npos) << output;
            EXPECT_EQ(tree, "");
            if (atOnce == 2) {
                data.sets.pop_back();
                data.lengths.pop_back();
            }
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace korvi::phylo::external
