// Finding the PAML programs, and the failure report of a run that did not go through.

#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/DOSOutput.h"
#include "foundation/HostRequests.h"
#include "phylo/external/PamlRun.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::phylo::external {
namespace {

using test::ReadWholeFile;
using test::WriteWholeFile;

// The folder is looked for in a fixed order: the remembered one if it holds the wanted program,
// then Debian's, and last a question to the user. The test needs the paml package installed, since
// it finds and copies real programs.
TEST(PamlPrograms, AreTakenFromDebiansFolderAndAskedForOnlyWhenMissingThere) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string remembered;
    EXPECT_EQ(LocatePamlProgram(PamlModule::CodonML, remembered, "/tmp"), "/usr/lib/paml/bin/");
    EXPECT_TRUE(ui.fileDialogs.empty());

    // A folder the user chose before is kept while it holds the program.
    test::TempFolder mine;
    std::filesystem::copy_file("/usr/lib/paml/bin/pamp", mine / "pamp");
    // Folders are remembered and returned with their closing slash, so that a program's name can
    // be put straight behind them.
    remembered = mine.path() + "/";
    EXPECT_EQ(LocatePamlProgram(PamlModule::PAMP, remembered, "/tmp"), mine.path() + "/");
    // The user's folder holds pamp alone, so baseml is taken from Debian's folder. That fallback
    // must not overwrite the remembered folder, or the user's own pamp would be forgotten.
    EXPECT_EQ(LocatePamlProgram(PamlModule::Baseml, remembered, "/tmp"), "/usr/lib/paml/bin/");
    EXPECT_EQ(remembered, mine.path() + "/");
}

TEST(PamlPrograms, AreAskedForWhenTheirPackageIsMissingAndACancelLocatesNothing) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder empty, mine;
    std::filesystem::copy_file("/usr/lib/paml/bin/codeml", mine / "codeml");
    std::string remembered = "/earlier/";
    ui.answerFile("");
    // The last argument takes the place of Debian's folder, and an empty one stands for a missing
    // package. The empty answer is the cancel: nothing is located, and the earlier folder stays
    // remembered although it was of no use.
    EXPECT_EQ(LocatePamlProgram(PamlModule::AAML, remembered, "/start", empty.path() + "/"), std::nullopt);
    EXPECT_EQ(remembered, "/earlier/");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Locate codeml");
    EXPECT_EQ(ui.fileDialogs[0].request.initialDir, "/start");

    ui.answerFile(mine / "codeml");
    // The user picks the program file, but what is returned and remembered is the folder around
    // it.
    EXPECT_EQ(LocatePamlProgram(PamlModule::AAML, remembered, "/start", empty.path() + "/"), mine.path() + "/");
    EXPECT_EQ(remembered, mine.path() + "/");
    // Found again without asking.
    EXPECT_EQ(LocatePamlProgram(PamlModule::CodonML, remembered, "/start", empty.path() + "/"), mine.path() + "/");
    // The count is still two, the cancelled question and the answered one. The codon window found
    // codeml in the folder that was chosen for the amino acid window.
    EXPECT_EQ(ui.fileDialogs.size(), 2u);
}

TEST(PamlRun, AProgramThatCannotStartGivesTheFailureReport) {
    test::TempFolder folder;
    const PamlWorkFiles files = PamlWorkFilesIn(folder.path(), PamlModule::Baseml);
    WriteWholeFile(files.ctl, "      seqfile = x\r\n");
    WriteWholeFile(files.seq, "2 3\r\n\r\na\r\nACG\r\n\r\nb\r\nACT\r\n");
    WriteWholeFile(files.out, "from an earlier run");
    DOSOutput runner;
    const PamlRunOutcome outcome = RunPamlProgram(PamlModule::Baseml, folder.path() + "/none/", files, files.seq, runner);
    EXPECT_FALSE(outcome.ran);
    const std::string rule(70, '-');
    // Nothing follows the last rule although an output file lay there before the run. It is
    // cleared before the start, so that old results cannot pass for those of the failed run.
    EXPECT_EQ(outcome.returned, "Running BASEML failed.\r\nFile or command not found\r\n"
                                "Attached please find the control file, the sequence file and probably wrong output:\r\n"
                                "\r\nControl file:\r\n" + rule + "\r\n      seqfile = x\r\n\r\n" + rule +
                                "\r\nSequence file:\r\n" + rule + "\r\n2 3\r\n\r\na\r\nACG\r\n\r\nb\r\nACT\r\n\r\n" + rule +
                                "\r\nOutput:\r\n" + rule + "\r\n");
    // The control file outlives a failed run.
    EXPECT_TRUE(std::filesystem::exists(files.ctl));
}

TEST(PamlRun, AProgramThatFailsReturnsNoEarlierOutput) {
    test::TempFolder folder;
    // The control file names a sequence file that is not written here, so codeml starts and then
    // stops because it cannot find it.
    const PamlWorkFiles files = PamlWorkFilesIn(folder.path(), PamlModule::CodonML);
    WriteWholeFile(files.ctl, "      seqfile = " + files.seq + "\r\n      outfile = " + files.out + "\r\n");
    WriteWholeFile(files.out, "from an earlier run");
    DOSOutput runner;
    std::string shown;
    runner.ReceiveOutputs = [&](std::string_view block) { shown += block; };
    const PamlRunOutcome outcome = RunPamlProgram(PamlModule::CodonML, "/usr/lib/paml/bin/", files, files.seq, runner);
    EXPECT_FALSE(outcome.ran);
    // An exit status keeps eight bits, so a program that leaves with -1 is reported with 255.
    EXPECT_EQ(outcome.returned.rfind("Running CODEML failed.\r\nThe program ended with status 255: ", 0), 0u)
        << outcome.returned;
    EXPECT_EQ(outcome.returned.find("from an earlier run"), std::string::npos);
    EXPECT_NE(shown.find("not found"), std::string::npos) << shown;
}

TEST(PamlRun, AnEmptyOutputCountsAsAFailureWithWhatTheProgramSaid) {
    test::TempFolder folder;
    const PamlWorkFiles files = PamlWorkFilesIn(folder.path(), PamlModule::Baseml);
    // baseml stops at the "I" with status 0, leaving its output file empty.
    WriteWholeFile(files.seq, "2 10\n\nhuman  ACGTACGTAI\n\nape  ACGTACGTAC\n");
    // The default run mode is the automatic one, which takes no tree, so no tree file has to be
    // written.
    PamlOptions options = DefaultPamlOptions(PamlModule::Baseml);
    WriteWholeFile(files.ctl, PamlCtlText(PamlModule::Baseml, options, files));
    DOSOutput runner;
    const PamlRunOutcome outcome = RunPamlProgram(PamlModule::Baseml, "/usr/lib/paml/bin/", files, files.seq, runner);
    EXPECT_FALSE(outcome.ran);
    // With status 0 the empty output file is the one sign of failure. The report therefore goes on
    // with what the program printed, which holds the reason.
    EXPECT_EQ(outcome.returned.rfind("Running BASEML failed.\r\nThe program wrote no output: ", 0), 0u) << outcome.returned;
    EXPECT_NE(outcome.returned.find("Error in sequence data file"), std::string::npos);
}

TEST(PamlTreeFiles, AreGivenWithoutARootOfTwoBranchesWhereNothingIsLost) {
    // In "((a,b)#1,(c,d):0.5)" the first group carries a mark that belongs to its branch, so the
    // second is opened instead and the marked group moves to the end: (c,d,(a,b)#1). Where both
    // groups are marked, neither can be opened and the text stays as given.
    const struct {
        const char* given;
        const char* expected;
    } cases[] = {
        {"((a:0.1,b:0.2):0.3,(c:0.1,d:0.1):0.2);", "(a:0.1,b:0.2,(c:0.1,d:0.1):0.2);"},
        // Counts before, trees after and comments between stay; a leaf beside
        // the root's group keeps its place at the end.
        {"  4  2\n\n((a,b),(c,d));  [first]\n(a,(b,(c,d)));\n", "  4  2\n\n(a,b,(c,d));  [first]\n(b,(c,d),a);\n"},
        // Already unrooted, two leaves, a mark or label on the branch, or a
        // comment or quote inside: as given.
        {"(a,b,(c,d));", "(a,b,(c,d));"},
        {"(a:1,b:2);", "(a:1,b:2);"},
        {"((a,b)#1,(c,d)'x');", "((a,b)#1,(c,d)'x');"},
        {"((a,b)#1,(c,d) $1);", "((a,b)#1,(c,d) $1);"},
        {"((a,b)[&x],(c,d)[&y]);", "((a,b)[&x],(c,d)[&y]);"},
        {"((a,b)#1,(c,d):0.5);", "(c,d,(a,b)#1);"},
        // Text that is no finished tree.
        {"((a,b),(c,d)", "((a,b),(c,d)"},
        {"no tree", "no tree"},
    };
    for (const auto& c : cases) EXPECT_EQ(TreesWithoutRootBranch(c.given), c.expected) << c.given;
}

}  // namespace
}  // namespace korvi::phylo::external
