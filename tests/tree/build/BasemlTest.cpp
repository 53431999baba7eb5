// The baseml control file and runs, checked against baseml run by hand on
// PAML's own example data.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/HostRequests.h"
#include "foundation/StrUtil.h"
#include "support/Leases.h"
#include "support/NumericText.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/BASEMLDLL.h"
#include "tree/build/BuildTestSupport.h"

namespace korvi::tree {
namespace {

namespace fs = std::filesystem;
using test::ReadWholeFile;
using test::WriteWholeFile;

const std::string kPamlData = "/usr/lib/paml/data/";

// baseml starts its search from random points: where the likelihood is flat
// near its top (a gamma shape, the rates of the general model) two runs of
// one fit agree on the fitted values to about 1e-4 only, now and then a
// little less.
constexpr double kRandomStartPrecision = 1e-3;

// Without the line of the time used, which differs between two runs of the same fit.
std::string WithoutTimes(const std::string& output) {
    std::string kept;
    for (const auto& line : SplitAt(output, "\n"))
        if (line.rfind("Time used", 0) != 0) kept += line + "\n";
    return kept;
}

// The primate data of PAML (5 sequences, 895 sites) and one tree.
void CopyBrownData(const test::TempFolder& folder) {
    fs::copy_file(kPamlData + "brown.nuc", folder / "xzSeq");
    fs::copy_file(kPamlData + "brown.trees", folder / "xzTree");
}

// The primate data and the control file of the eight-model run.
BasemlCtl EightModels(const test::TempFolder& folder) {
    CopyBrownData(folder);
    BasemlCtl ctl;
    ctl.model = 7;
    WriteBasemlCtl(folder / "xzCtrl", ctl);
    return ctl;
}

// baseml run by hand on the control file `ctl` in `folder`; its output file.
std::string HandRun(const test::TempFolder& folder, const std::string& ctl, const std::string& outfile) {
    WriteWholeFile(folder / "hand.ctl", ctl);
    testing::RunIn(folder.path(), "/usr/lib/paml/bin/baseml hand.ctl < /dev/null > /dev/null");
    return ReadWholeFile(folder / outfile);
}

TEST(BasemlCtl, LaysOutEveryKeyInItsLine) {
    BasemlCtl ctl;
    ctl.seqfile = "/tmp/a/xzSeq";
    ctl.model = 7;
    ctl.kappa = 2.5;
    ctl.fix_alpha = 0;
    ctl.alpha = 0.3;
    ctl.RateAncestor = 1;
    ctl.fix_blength = 2;
    EXPECT_EQ(BasemlCtlText(ctl),
              "      seqfile = /tmp/a/xzSeq\r\n"
              "      outfile = xzOut\r\n"
              "     treefile = xzTree\r\n"
              "        noisy = 0\r\n"
              "      verbose = 0\r\n"
              "      runmode = 0\r\n"
              "        model = 7\r\n"
              "        Mgene = 1\r\n"
              "        clock = 0\r\n"
              "    fix_kappa = 0\r\n"
              "        kappa = 2.5\r\n"
              "    fix_alpha = 0\r\n"
              "        alpha = 0.3\r\n"
              "       Malpha = 0\r\n"
              "        ncatG = 5\r\n"
              "        nparK = 0\r\n"
              "        nhomo = 0\r\n"
              "        getSE = 0\r\n"
              " RateAncestor = 1\r\n"
              "   Small_Diff = 0.0000007\r\n"
              "    cleandata = 1\r\n"
              "  fix_blength = 2\r\n"
              "       method = 1\r\n");

    // Without runmode 0 there are no trees to name.
    ctl.runmode = 1;
    ctl.kappa = 1.0 / 3;
    const std::string text = BasemlCtlText(ctl);
    EXPECT_EQ(SplitAt(text, "\r\n").size() - 1, 22u);
    EXPECT_EQ(text.find("treefile"), std::string::npos);
    EXPECT_NE(text.find("        kappa = 0.333333333333333\r\n"), std::string::npos);
}

TEST(Baseml, OneRunGivesWhatBasemlGivesByHand) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    CopyBrownData(folder);
    BasemlCtl ctl;
    ctl.model = 4;
    ctl.fix_alpha = 0;
    ctl.alpha = 0.5;
    WriteBasemlCtl(folder / "xzCtrl", ctl);
    WriteWholeFile(folder / "xzOut", "an earlier run");
    const fs::path before = fs::current_path();

    ASSERT_EQ(BASEMLDLL(folder.path(), "xzCtrl", 0), 0);
    EXPECT_EQ(fs::current_path(), before);
    const std::string ours = ReadWholeFile(folder / "xzOut");
    const std::string lnf = ReadWholeFile(folder / "lnf");
    EXPECT_NE(ours.find("lnL(ntime:  7  np:  9):"), std::string::npos);

    ctl.outfile = "hand.out";
    EXPECT_TRUE(test::SameTextUpToDigits(WithoutTimes(HandRun(folder, BasemlCtlText(ctl), "hand.out")),
                                         WithoutTimes(ours), kRandomStartPrecision));
    EXPECT_TRUE(test::SameTextUpToDigits(ReadWholeFile(folder / "lnf"), lnf, kRandomStartPrecision));
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Baseml, EightModelsJoinTheOutputsOfEightHandRunsFromGtrToJc69) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    BasemlCtl ctl = EightModels(folder);

    ASSERT_EQ(BASEMLDLL(folder.path(), "xzCtrl", 2), 0);
    std::string byHand;
    for (int model = 7; model >= 0; --model) {
        ctl.model = model;
        ctl.outfile = "hand.out";
        byHand += HandRun(folder, BasemlCtlText(ctl), "hand.out");
    }
    const std::string joined = ReadWholeFile(folder / "xzOut");
    EXPECT_TRUE(test::SameTextUpToDigits(WithoutTimes(byHand), WithoutTimes(joined), kRandomStartPrecision));
    std::size_t at = 0;
    for (const char* model : {"REV", "TN93", "T92", "HKY85", "F84", "F81", "K80", "JC69"}) {
        at = joined.find("xzSeq  " + std::string(model), at);
        EXPECT_NE(at, std::string::npos) << model;
    }
    for (const auto& entry : fs::directory_iterator(folder.path()))
        EXPECT_FALSE(entry.is_directory()) << entry.path();
    EXPECT_TRUE(ui.messages.empty());
}

// The eight models run as many programs at once as the lease of cores
// allows (the programs count themselves), and join the same text as on one.
TEST(Baseml, EightModelsRunWithinTheLease) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    EightModels(folder);
    test::CountedProgram counted(BasemlProgramPath());
    struct StandIn {
        std::string real = BasemlProgramPath();
        ~StandIn() { BasemlProgramPath() = real; }
    } standIn;
    BasemlProgramPath() = counted.path();
    const std::string alone = [&] {
        const test::LeaseOf lease(1);
        EXPECT_EQ(BASEMLDLL(folder.path(), "xzCtrl", 2), 0);
        EXPECT_EQ(counted.peak(), 1);
        return ReadWholeFile(folder / "xzOut");
    }();
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        ASSERT_EQ(BASEMLDLL(folder.path(), "xzCtrl", 2), 0);
        const int peak = counted.peak();
        EXPECT_LE(peak, way.most);
        EXPECT_GE(peak, 1);
        EXPECT_TRUE(test::SameTextUpToDigits(WithoutTimes(alone), WithoutTimes(ReadWholeFile(folder / "xzOut")),
                                             kRandomStartPrecision));
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST(Baseml, AFailedRunSaysWhyAndLeavesNoEarlierOutput) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder folder;
    BasemlCtl ctl;
    ctl.seqfile = "missing.nuc";
    WriteBasemlCtl(folder / "xzCtrl", ctl);
    WriteWholeFile(folder / "xzOut", "an earlier run");
    for (int box = 0; box < 3; ++box) ui.answerMessage(MsgResult::OK);

    EXPECT_NE(BASEMLDLL(folder.path(), "xzCtrl", 0), 0);
    EXPECT_EQ(ReadWholeFile(folder / "xzOut"), "");
    EXPECT_NE(BASEMLDLL(folder.path(), "xzCtrl", 2), 0);
    EXPECT_NE(BASEMLDLL(folder.path(), "xzCtrl", 1), 0);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_NE(ui.messages[0].text.find("status 255"), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(ui.messages[0].text.find("Sequence file missing.nuc not found!"), std::string::npos);
    EXPECT_NE(ui.messages[1].text.find("Sequence file missing.nuc not found!"), std::string::npos);
    EXPECT_NE(ui.messages[2].text.find("clock test"), std::string::npos);
}

}  // namespace
}  // namespace korvi::tree
