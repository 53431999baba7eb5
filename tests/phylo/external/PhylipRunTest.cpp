// The PHYLIP runs: short names, menu answers, the likelihood read-out, and
// runs against the programs run by hand on the same files.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>
#include <string>
#include <functional>
#include <limits>
#include <random>
#include <set>

#include "foundation/CancelRequest.h"
#include "foundation/DOSOutput.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "phylo/external/PamlRun.h"
#include "phylo/external/PhyMLRun.h"
#include "phylo/external/PhylipEstimate.h"
#include "phylo/external/PhylipPlans.h"
#include "phylo/external/PhylipRun.h"
#include "phylo/external/PhylipTestSupport.h"
#include "seqio/formats/ReadSeqPhylip.h"
#include "foundation/WorkerLease.h"
#include "support/Leases.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "tree/build/BASEMLDLL.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"

namespace korvi::phylo::external {
namespace {

using Strings = std::vector<std::string>;
using test::WriteWholeFile;

using namespace testing;  // the PHYLIP tests' shared alignment and runs

// The five sequences are 60 residues each; the session is told only the first one's length, so
// they must stay equally long.
const Strings kProtein = {"WAVDPFISCAAHQKTYILCTICPNACLRREQNWTKWYPWDGWDRCHTYPETLVNQFRNDS",
                          "WAVDPFISCAAHQKQYILCTICPNACLRREQNWTKWYPWDVWDRCHTDPETLDNQFRNDS",
                          "KWVAPFIPIVVHLITYILCTICPNACLRREENWTKWYPYLGWIGCHTYPETLVNQFRNWS",
                          "KWVAPFIPIVVHLITGILCTICPNACLRRESNWVEWYPYLGWIGCHTYTETLVNQFRKWQ",
                          "AHRAPFIYCAAHQIRYIMCTIPQHAVERREENWRKWYPPIGWDRCHTYMETLVNEFRNDV"};
// Matched to kProtein by position, one name for each sequence.
const Strings kProteinNames = {"One", "Two", "Three", "Four", "Five"};

// Each case gives the names, the short names expected in the same order, and whether a table of
// names is needed. A name's first ten characters are used when free; otherwise it is cut further
// to make room for "_" and a number, so "Aspergillus2" becomes "Aspergil_1", eight characters plus
// two.
TEST(PhylipShortNames, AreUniqueTenCharacterNamesCheckedAgainstEveryName) {
    struct Case {
        Strings names;
        Strings expected;
        bool shortened;
    };
    const std::vector<Case> cases = {
        {{"Aspergillus1", "Aspergillus2"}, {"Aspergillu", "Aspergil_1"}, true},
        {{"Aspergillus1", "Aspergillus2", "Aspergillus3"}, {"Aspergillu", "Aspergil_1", "Aspergil_2"}, true},
        // Nothing to shorten: the names stay, equal ones too.
        {{"A", "A", "ten_chars_"}, {"A", "A", "ten_chars_"}, false},
        // A generated name must not take a name that comes later.
        {{"Aspergillus1", "Aspergillus2", "Aspergil_1"}, {"Aspergillu", "Aspergil_2", "Aspergil_1"}, true},
        // Characters tree text reserves become "_".
        {{"Homo sapiens", "Mus(x)"}, {"Homo_sapie", "Mus_x_"}, true},
    };
    for (const Case& c : cases) {
        const ShortNames got = MakeShortNames(c.names);
        EXPECT_EQ(got.names, c.expected);
        // The flag is false when the names went through as they were, even if two of them are
        // equal.
        EXPECT_EQ(got.shortened, c.shortened);
    }
    Strings many;
    // The twelve names share their first ten characters. The first keeps "Aspergillu" and the
    // eleventh gets number 10, which takes three characters with its "_" and leaves seven of the
    // name: "Aspergi_10".
    for (int i = 1; i <= 12; ++i) many.push_back("Aspergillus_strain" + std::to_string(i));
    const ShortNames got = MakeShortNames(many);
    // A set drops duplicates, so an equal size means no two short names are the same.
    EXPECT_EQ(std::set<std::string>(got.names.begin(), got.names.end()).size(), many.size());
    for (const std::string& name : got.names) EXPECT_LE(name.size(), 10u) << name;
    EXPECT_EQ(got.names[10], "Aspergi_10");
}

TEST(PhylipKeys, FileTextSeedAndLikelihoodReadOut) {
    // Each key stands on a line of its own, and one empty line closes the text.
    EXPECT_EQ(KeystrokeText({"U", "Y"}), "U\r\nY\r\n\r\n");
    // The program is given sqrt(1 / alpha) rather than alpha: 0.5 gives 1.41421356237309...,
    // rounded up in its last digit kept.
    EXPECT_EQ(KeyNumber(std::sqrt(1 / 0.5)), "1.4142135623731");
    EXPECT_EQ(PhylipSeed(0.0), 1);
    // The seeds have the form 4n + 1, with n being 0, 1000 and 250 in these three lines; 0.9999 is
    // therefore rounded up, not cut to 999.
    EXPECT_EQ(PhylipSeed(0.9999), 4001);
    EXPECT_EQ(PhylipSeed(0.25), 1001);
    const std::optional<double> lnL = NegLnLikelihood("\nLn Likelihood =   -60.05548\n\n");
    ASSERT_TRUE(lnL);
    // The sign is turned, so a better fit is a smaller number and a minimiser can work on it
    // directly.
    EXPECT_DOUBLE_EQ(*lnL, 60.05548);
    EXPECT_FALSE(NegLnLikelihood("no likelihood here"));
    // A value that is not a number, has letters after it or is missing gives no result at all,
    // rather than a part of it or zero.
    EXPECT_FALSE(NegLnLikelihood("Ln Likelihood = nan"));
    EXPECT_FALSE(NegLnLikelihood("Ln Likelihood = -60.05abc\n"));
    EXPECT_FALSE(NegLnLikelihood("Ln Likelihood"));
}

TEST(PhylipOptionsToKeys, WorkedExamples) {
    struct Case {
        const char* what;
        PhylipOptions options;
        Strings keys;
    };
    // A user tree leaves out the search keys "S", "G" and "J", even though jumble is still at its
    // default here.
    PhylipOptions user;
    user.userTree = true;
    user.useBranchLengths = true;
    user.estimateRatio = false;
    // The last two answers come after "Y" because the program asks for them once the menu is
    // accepted: sqrt(1 / 0.5) for the default alpha, then 4 categories.
    PhylipOptions gamma;
    gamma.estimateRatio = false;
    gamma.jumble = false;
    gamma.gamma = true;
    gamma.estimateAlpha = false;
    PhylipOptions outgroup;
    outgroup.outgroup = 3;
    outgroup.globalRearrangement = false;
    outgroup.jumble = false;
    // Copied with its outgroup of 3 still set, to show that the clock program's keys leave it out.
    PhylipOptions clock = outgroup;
    clock.program = PhylipProgram::DNAMLK;
    PhylipOptions pmb;
    pmb.program = PhylipProgram::ProML;
    pmb.model = 1;
    // Each "P" moves the program on to its next model, so model 1 needs one and model 2 needs two.
    // The protein programs get no "T" and no ratio.
    PhylipOptions pam;
    pam.program = PhylipProgram::ProML;
    pam.userTree = true;
    pam.model = 2;
    const std::vector<Case> cases = {
        {"defaults", PhylipOptions{}, {"S", "G", "J", "9", "2", "T", "2", "Y"}},
        {"user tree with lengths", user, {"U", "L", "T", "2", "Y"}},
        {"given alpha", gamma, {"S", "G", "R", "T", "2", "Y", "1.4142135623731", "4"}},
        {"third name as outgroup", outgroup, {"S", "O", "3", "T", "2", "Y"}},
        // dnamlk has no "S" and no "O": the letters would be refused or switch the tree file off.
        {"clock", clock, {"T", "2", "Y"}},
        {"PMB", pmb, {"S", "G", "J", "9", "2", "P", "Y"}},
        {"PAM with user tree", pam, {"U", "P", "P", "Y"}},
    };
    // The 9 is the seed and shows up only behind "J", so the cases without jumbling do not contain
    // it.
    for (const Case& c : cases) EXPECT_EQ(Keys(c.options, 9), c.keys) << c.what;
}

// The programs take a positive alpha and ratio, 1 jumble or more and 2 to 9
// rate categories (dnaml asks again otherwise, which ends a run fed from a
// keystroke file): a box read whole, or refused naming it, what was typed
// and the range. Never rounded, never read from its leading digits.
TEST(PhylipOptionsToKeys, BadValuesAreRefusedNamingTheBoxAndWhatWasTyped) {
    struct Case {
        const char* what;
        std::function<void(PhylipOptions&)> set;
        const char* said;
    };
    // Starts from gamma with a given alpha, so that the alpha and category boxes are in use, then
    // makes the one change of the case. The ratio cases also switch off estimation, so that the
    // typed ratio counts.
    auto with = [](const std::function<void(PhylipOptions&)>& change) {
        PhylipOptions o;
        o.gamma = true;
        o.estimateAlpha = false;
        change(o);
        return o;
    };
    const std::vector<Case> cases = {
        {"alpha 0", [](PhylipOptions& o) { o.alpha = "0"; },
         "The box \"Alpha parameter\" holds \"0\", which is not a positive number."},
        {"alpha a word", [](PhylipOptions& o) { o.alpha = "abc"; },
         "The box \"Alpha parameter\" holds \"abc\", which is not a number."},
        {"alpha with letters after", [](PhylipOptions& o) { o.alpha = "1.5abc"; },
         "The box \"Alpha parameter\" holds \"1.5abc\", which is not a number."},
        {"ratio with a decimal comma", [](PhylipOptions& o) { o.estimateRatio = false, o.ratio = "0,5"; },
         "The box \"Transition/transversion ratio\" holds \"0,5\", which is not a number."},
        {"ratio -1", [](PhylipOptions& o) { o.estimateRatio = false, o.ratio = "-1"; },
         "The box \"Transition/transversion ratio\" holds \"-1\", which is not a positive number."},
        {"no jumbles", [](PhylipOptions& o) { o.numJumble = "0"; },
         "The box \"Number of jumble\" holds \"0\", which is not a whole number from 1 to 2147483647."},
        {"jumbles 1.5abc", [](PhylipOptions& o) { o.numJumble = "1.5abc"; },
         "The box \"Number of jumble\" holds \"1.5abc\", which is not a whole number from 1 to 2147483647."},
        {"2.5 jumbles", [](PhylipOptions& o) { o.numJumble = "2.5"; },
         "The box \"Number of jumble\" holds \"2.5\", which is not a whole number from 1 to 2147483647."},
        {"4.6 categories", [](PhylipOptions& o) { o.numCat = "4.6"; },
         "The box \"Number of categories\" holds \"4.6\", which is not a whole number from 2 to 9."},
        {"1 category", [](PhylipOptions& o) { o.numCat = "1"; },
         "The box \"Number of categories\" holds \"1\", which is not a whole number from 2 to 9."},
        {"10 categories", [](PhylipOptions& o) { o.numCat = "10"; },
         "The box \"Number of categories\" holds \"10\", which is not a whole number from 2 to 9."},
    };
    // A new host and new settings for each case keep a message or value of one case out of the
    // next.
    for (const Case& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        PhylipRunSettings s;
        std::string focus;
        const PhylipOptions o = with(c.set);
        // Prepared twice on the same options: first for the kind and number of the error, then for
        // its exact text.
        EXPECT_REFUSAL(PreparePhylipRun(o, 1, s, focus), 13) << c.what;
        EXPECT_EQ(test::Raised([&] { PreparePhylipRun(o, 1, s, focus); }).description, c.said) << c.what;
        // The refusal is raised to the caller; preparing must not also show a box of its own.
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    }
    // An alpha below 0.1 is asked about: No goes back to its box, Yes runs.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(answer);
        PhylipRunSettings s;
        std::string focus;
        // 9 categories is the upper limit and must be accepted; the alpha is positive, so it is
        // asked about rather than refused.
        const bool ran = PreparePhylipRun(with([](PhylipOptions& o) { o.alpha = "0.05", o.numCat = "9"; }), 1, s, focus);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Are you sure that you want to set the alpha parameter to 0.05 (which means "
                                       "unusually high rate heterogeneity over sites)?");
        EXPECT_EQ(ran, answer == MsgResult::Yes);
        // After No, focus names the box to go back to; after Yes it stays empty and the settings
        // are filled.
        EXPECT_EQ(focus, ran ? "" : "txtAlpha");
        if (!ran) continue;
        EXPECT_EQ(s.k, 9);
        // The settings hold the root the program is given, sqrt(1 / 0.05) = sqrt(20), about 4.47,
        // not the alpha typed.
        EXPECT_DOUBLE_EQ(s.c, std::sqrt(1 / 0.05));
        EXPECT_EQ(s.mode, 1);
    }
}

// Runs each program once through a session and once by hand with the same sequences, names and
// keys, and compares both result files character by character. Any difference in how the session
// writes its input or reads the results back would show.
TEST(PhylipSessions, EachProgramGivesWhatItGivesByHand) {
    struct Case {
        PhylipProgram program;
        Strings seqs, names;
    };
    const std::vector<Case> cases = {{PhylipProgram::DNAML, kDna, kDnaNames},
                                     {PhylipProgram::DNAMLK, kDna, kDnaNames},
                                     {PhylipProgram::ProML, kProtein, kProteinNames},
                                     {PhylipProgram::ProMLK, kProtein, kProteinNames}};
    for (const Case& c : cases) {
        PhylipOptions o;
        o.program = c.program;
        o.estimateRatio = false;
        o.ratio = "3";
        // Only dnaml runs with gamma, so its keys also carry the answers that follow the menu.
        o.gamma = c.program == PhylipProgram::DNAML;
        o.estimateAlpha = false;
        o.outgroup = 2;
        const Strings keys = Keys(o, 5, 3.0);
        DOSOutput runner;
        PhylipSession session(ProgramPath(c.program), runner);
        session.writeInfile(c.seqs, c.names, static_cast<std::int32_t>(c.seqs[0].size()));
        const PhylipRunResult ours = session.run(keys);
        // Stops here on a failed run, because empty results would only bury the error under long
        // text differences.
        ASSERT_TRUE(ours.ran) << PhylipProgramName(c.program) << ": " << ours.error;
        const HandRun byHand = RunByHand(c.program, c.seqs, c.names, "", keys);
        EXPECT_EQ(ours.outfile, byHand.outfile) << PhylipProgramName(c.program);
        EXPECT_EQ(ours.outtree, byHand.outtree) << PhylipProgramName(c.program);
        EXPECT_NE(ours.outtree.find(';'), std::string::npos) << PhylipProgramName(c.program);
        // The run's files are gone, so the next run never finds them.
        EXPECT_FALSE(std::filesystem::exists(session.folder() + "/outfile"));
    }
}

TEST(PhylipSessions, RunsThatFailSayWhyAndCountAsInfinity) {
    DOSOutput runner;
    {
        // A program that does nothing but end with status 1, so the failure cannot come from the
        // input.
        PhylipSession session("/bin/false", runner);
        const PhylipRunResult r = session.run({"Y"});
        EXPECT_FALSE(r.ran);
        EXPECT_EQ(r.error, "The program ended with status 1");
        // Infinity lets a minimiser treat a failed run as the worst point there is and go on,
        // without a special case.
        EXPECT_EQ(session.objective({"Y"}), std::numeric_limits<double>::infinity());
    }
    {
        // Ten categories: dnaml asks again, meets the end of its input and stops.
        PhylipSession session(ProgramPath(PhylipProgram::DNAML), runner);
        // The alignment has to be in place, or the run would fail for want of input before it
        // reached the categories.
        session.writeInfile(kDna, kDnaNames, static_cast<std::int32_t>(kDna[0].size()));
        const PhylipRunResult r = session.run({"R", "Y", "1.5", "10"});
        EXPECT_FALSE(r.ran);
        // Only the word is checked, since the exact status is the program's own affair.
        EXPECT_NE(r.error.find("status"), std::string::npos) << r.error;
    }
    {
        PhylipSession session("/nonexistent/dnaml", runner);
        // A program that cannot be started is told apart from one that ran and failed.
        EXPECT_EQ(session.run({"Y"}).error, "File or command not found");
    }
    {
        // A program that crashes, and one that hangs until Stop.
        test::TempFolder folder;
        // The shell sends itself a segmentation fault, which is signal 11 on Linux, so the message
        // must name a signal and not a status.
        WriteWholeFile(folder / "crash", "#!/bin/sh\nkill -SEGV $$\n");
        WriteWholeFile(folder / "hang", "#!/bin/sh\nexec sleep 60\n");
        std::filesystem::permissions(folder / "crash", std::filesystem::perms::owner_all);
        std::filesystem::permissions(folder / "hang", std::filesystem::perms::owner_all);
        PhylipSession crashing(folder / "crash", runner);
        EXPECT_EQ(crashing.run({"Y"}).error, "The program ended with signal 11");
        test::ScriptedHost ui;
        test::UseHost use(ui);
        // The stop is asked for before the run begins, so the hanging program has to be ended
        // while it is at work.
        ui.requestCancelAfter(0);
        PhylipSession hanging(folder / "hang", runner);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(RunUnlessCancelled([&] { hanging.run({"Y"}); }));
        // The script sleeps for 60 seconds; coming back within 20 means it was not waited for.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(PhylipSessions, AProgramMissingAtItsPlaceIsAskedForOnceAndNamesItsPackage) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string remembered;
    ui.answerFolder("/usr/lib/phylip/bin");
    // The given place does not exist, so the folder is asked for, starting at "/start", and the
    // one that holds the program is kept in remembered.
    EXPECT_EQ(LocatePhylipProgram(PhylipProgram::DNAMLK, remembered, "/start", "/nonexistent/"),
              "/usr/lib/phylip/bin/dnamlk");
    EXPECT_EQ(ui.folders.at(0).title, "Phylip exe directory");
    EXPECT_EQ(ui.folders.at(0).startFolder, "/start");
    // Found again without asking.
    EXPECT_EQ(LocatePhylipProgram(PhylipProgram::ProML, remembered, "/start", "/nonexistent/"),
              "/usr/lib/phylip/bin/proml");
    // Still one folder question in all: the second program was found through the remembered
    // folder.
    EXPECT_EQ(ui.folders.size(), 1u);
    // A remembered folder without the program does not count, so the question comes again; the
    // empty answer means none was picked.
    remembered = "/tmp";
    ui.answerFolder("");
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(LocatePhylipProgram(PhylipProgram::DNAMLK, remembered, "/start", "/nonexistent/"));
    EXPECT_EQ(ui.messages.at(0).text,
              "The directory: /nonexistent/ does not contain dnamlk. It comes with the Debian package \"phylip\".");
    // The folder that did not help is forgotten, so a later call does not start from it.
    EXPECT_EQ(remembered, "");
    // PhyML: a program picked by the user, then the package named when none is picked.
    std::string phyml;
    ui.answerFile(PhyMLDefaultPath());
    // For PhyML the program file itself is picked, not its folder, and its path is returned as
    // chosen.
    EXPECT_EQ(LocatePhyMLProgram(phyml, "/start", "/nonexistent/phyml"), PhyMLDefaultPath());
    EXPECT_EQ(ui.fileDialogs.back().request.title, "Locate phyml.exe");
    // Without this the program picked above could be used again and the question would never come.
    phyml.clear();
    ui.answerFile("");
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(LocatePhyMLProgram(phyml, "/start", "/nonexistent/phyml"));
    EXPECT_EQ(ui.messages.back().text,
              "PhyML was not found at /nonexistent/phyml. It comes with the Debian package \"phyml\".");
}

}  // namespace
}  // namespace korvi::phylo::external
