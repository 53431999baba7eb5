// baseml's output is read whole before anything of it is shown: an output
// cut in half or replaced by garbage, with exit status 0, is a true error
// naming baseml and the file, on every road that runs baseml (the fits of
// the tree builders and the PAML window). Checked on the text of a real run
// of the first six woodmouse sequences and on real runs whose output a
// stand-in for baseml then spoils.

#include <gtest/gtest.h>

#include "foundation/DOSOutput.h"
#include "foundation/StrUtil.h"
#include "phylo/external/PamlCtl.h"
#include "phylo/external/PamlRun.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/SpoiledProgram.h"
#include "support/TempFolder.h"
#include "tree/build/BASEMLDLL.h"

namespace korvi::phylo::external {
namespace {

using test::Spoil;

const std::string kTree = "(((No304,No306),(No0908S,No0906S)),No0909S,No305);";

// The first six woodmouse sequences as baseml reads them.
std::string WoodmouseSixForBaseml() {
    const seqio::SeqRecords all = seqio::ReadFASTAFile(std::string(KORVI_TEST_DATA) + "/menus/woodmouse.fas");
    return seqio::PAMLSeqText(all.sSeq, all.sSeqName, 6, all.lSeqLen);
}

class BasemlOutput : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::Installed(kBaseml, "paml"));
        test::WriteWholeFile(folder / "xzSeq", WoodmouseSixForBaseml());
        test::WriteWholeFile(folder / "xzTree", " 6 1\r\n" + kTree + "\r\n");
        tree::BasemlCtl ctl;
        ctl.model = 4;
        tree::WriteBasemlCtl(folder / "xzCtrl", ctl);
    }
    void TearDown() override { tree::BasemlProgramPath() = kBaseml; }

    // baseml for the runs that follow: one that spoils the output file its
    // control file names (baseml's default "mlb" when it names none).
    void UseSpoiled(Spoil spoil) {
        spoiled = std::make_unique<test::SpoiledProgram>(
            "baseml", kBaseml,
            "out=$(sed -n 's/^ *outfile *= *//p' \"$1\" | tr -d '\\r'); out=${out:-mlb}\n" +
                test::SpoilCommand(spoil, "\"$out\""));
        tree::BasemlProgramPath() = spoiled->path();
    }

    const std::string kBaseml = "/usr/lib/paml/bin/baseml";
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    std::unique_ptr<test::SpoiledProgram> spoiled;
};

TEST_F(BasemlOutput, TheTextOfARunIsWholeOnlyWithEveryTreeItsLikelihoodAndItsLengths) {
    ASSERT_EQ(tree::BASEMLDLL(folder.path(), "xzCtrl", 0), 0);
    const std::string whole = test::ReadWholeFile(folder / "xzOut");
    const std::size_t lnL = whole.find("lnL(ntime:");
    const std::size_t lengths = whole.find("(((No304: ");
    ASSERT_NE(lnL, std::string::npos);
    ASSERT_NE(lengths, std::string::npos);
    const std::size_t lnLValue = whole.find("-15", lnL);
    struct Case {
        std::string text;
        std::int32_t trees;
        std::string says;  // "" when whole
    } cases[] = {
        {whole, 1, ""},
        {whole, 0, ""},
        {whole.substr(0, whole.size() / 2), 1, "cut short"},
        {whole.substr(0, whole.find("TREE #")), 1, "holds 0 of the 1 trees"},
        {whole.substr(0, lnL), 1, "lacks its log-likelihood or its branch lengths"},
        {whole.substr(0, lengths), 0, "lacks its log-likelihood or its branch lengths"},
        {whole.substr(0, lnLValue + 3) + "x" + whole.substr(lnLValue + 3), 1, "where a number must stand"},
        {whole, 2, "holds 1 of the 2 trees"},
        {"x7#,,garbage\n%% 3.1\n", 0, "does not hold baseml's heading"},
        {"BASEML (in paml version 4.9j)\nlnL = -1503.8x\n", 0, "where a number must stand"},
        {"", 0, "cut short"},
    };
    for (const Case& c : cases) {
        const CaughtError error = test::Raised([&] { tree::RequireWholeBasemlOutput(c.text, "/tmp/xzOut", c.trees); });
        if (c.says.empty()) {
            EXPECT_EQ(error.number, 0) << error.description;
            continue;
        }
        EXPECT_TRUE(test::IsUnreadableOutput(error, "baseml", "/tmp/xzOut", c.says));
    }
}

TEST_F(BasemlOutput, ARunWhoseOutputIsCutOrGarbledEndsInATrueErrorNamingBaseml) {
    for (const Spoil spoil : {Spoil::CutInHalf, Spoil::ReplacedByGarbage, Spoil::CutInLastLine}) {
        UseSpoiled(spoil);
        for (const std::int32_t mode : {0, 2}) {
            const CaughtError error = test::Raised([&] { tree::BASEMLDLL(folder.path(), "xzCtrl", mode); });
            EXPECT_TRUE(test::IsUnreadableOutput(error, "baseml", mode == 0 ? "xzOut" : "mlb", ""))
                << static_cast<int>(spoil) << " mode " << mode;
        }
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(BasemlOutput, ThePamlWindowShowsNoCutOrGarbledOutput) {
    const PamlWorkFiles files = PamlWorkFilesIn(folder.path(), PamlModule::Baseml);
    test::WriteWholeFile(files.seq, WoodmouseSixForBaseml());
    test::WriteWholeFile(files.tree, " 6 1\n" + kTree + "\n");
    PamlOptions options = DefaultPamlOptions(PamlModule::Baseml);
    options.model = 4;
    DOSOutput runner;
    // Whole outputs of the user tree and of every tree search pass.
    for (const int runmode : {4, 3, 2, 1, 0}) {
        options.runmode = runmode;
        test::WriteWholeFile(files.ctl, PamlCtlText(PamlModule::Baseml, options, files));
        const PamlRunOutcome whole = RunPamlProgram(PamlModule::Baseml, "/usr/lib/paml/bin/", files, files.seq, runner);
        ASSERT_TRUE(whole.ran) << runmode << whole.returned;
    }

    for (const Spoil spoil : {Spoil::CutInHalf, Spoil::ReplacedByGarbage}) {
        UseSpoiled(spoil);
        test::WriteWholeFile(files.ctl, PamlCtlText(PamlModule::Baseml, options, files));
        PamlRunOutcome outcome;
        const CaughtError error = test::Raised(
            [&] { outcome = RunPamlProgram(PamlModule::Baseml, spoiled->folder() + "/", files, files.seq, runner); });
        EXPECT_TRUE(test::IsUnreadableOutput(error, "baseml", files.out, "")) << static_cast<int>(spoil);
        EXPECT_FALSE(outcome.ran);
        EXPECT_EQ(outcome.returned, "");
    }
}

}  // namespace
}  // namespace korvi::phylo::external
