// The PHYLIP runs: short names, menu answers, the likelihood read-out, runs
// against the programs run by hand on the same files, the run plans, and
// the estimates against R's minimisers.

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
using test::ReadWholeFile;
using test::WriteWholeFile;

const Strings kDna = {
    "TTCCCCCATGCAATTCGGAATCCTGTCCGTAATGTAGACGAAATAGAAGAGCGTTTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTAATCAGAGATAAGCCAGGCCTCTCCGCCCCCTTACAAAAGCAGTTGCACCTAACCACG",
    "CTCCCCCATGCAATTCGGAATCCTGTCCGTAACGAAGGCGAAATAGAAGAGCGTCTTACGGAGGATACCAAATTCCTCCTTATTCAGGGCTTATTCAGAAATAAGCCAGGGCTCTCCACCCCCTTATAAAAGCAGGTGCACCTAACCACG",
    "TTTCCTAATGCAATTCAAAATCATATTCGTAATGTGGCCGAAATAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATTCAGGAGCTAACCTGAGGTAGGCCAGGTCTCTCAGCCCCCTTATAAAAGCTGTTGCACCCAGCCAAG",
    "TTTCCTAATGCAATTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATATTATGGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTGAGGTAGGCCAGGTCTCGCAGCACCCTTATAAAAGCTGCTGCACCCAGCTAAA",
    "TTTCTTAATGCAACTCACAATCATATTCGTAGTGTGGTCAAAGTAGTAAACCATGTTTTTGAGGATACTAACTCCCCTCTTATCCAGGGGCCAACCTGGGGTAGGCCAGGTCTAGCAGCACCCTTATGAAAGCTGCTGTACCCAGCTAAG",
    "ATTCCTCATGCAATTCAAAATCATGTCTGTAGTGTAGTCGAAATACTAAACTATTCTACGGTGGATGCCGAATTCCTCCTTATTCAGCATCTAACCTGAGGTATAACAGGCCTCTACGCATCCTTATAAAACTTGTTGCACCTAGTCAAG"};
const Strings kDnaNames = {"Alpha", "Beta", "Gamma", "Delta", "Epsilon", "Zeta"};
const Strings kProtein = {"WAVDPFISCAAHQKTYILCTICPNACLRREQNWTKWYPWDGWDRCHTYPETLVNQFRNDS",
                          "WAVDPFISCAAHQKQYILCTICPNACLRREQNWTKWYPWDVWDRCHTDPETLDNQFRNDS",
                          "KWVAPFIPIVVHLITYILCTICPNACLRREENWTKWYPYLGWIGCHTYPETLVNQFRNWS",
                          "KWVAPFIPIVVHLITGILCTICPNACLRRESNWVEWYPYLGWIGCHTYTETLVNQFRKWQ",
                          "AHRAPFIYCAAHQIRYIMCTIPQHAVERREENWRKWYPPIGWDRCHTYMETLVNEFRNDV"};
const Strings kProteinNames = {"One", "Two", "Three", "Four", "Five"};

std::string ProgramPath(PhylipProgram program) { return PhylipDefaultFolder() + PhylipProgramName(program); }

// The program run by hand in a folder of its own: infile, intree and the
// keystroke file as the user would prepare them.
struct HandRun {
    std::string outfile, outtree;
};
HandRun RunByHand(PhylipProgram program, const Strings& seqs, const Strings& names, const std::string& intree,
                  const Strings& keys) {
    test::TempFolder folder;
    std::string changes;
    WriteWholeFile(folder / "infile", seqio::PhylipInterleavedText(seqs, names, static_cast<long>(names.size()),
                                                                   static_cast<long>(seqs[0].size()), 10, changes));
    if (!intree.empty()) WriteWholeFile(folder / "intree", intree + kCrLf);
    WriteWholeFile(folder / "keys", KeystrokeText(keys));
    const std::string command =
        "cd '" + folder.path() + "' && " + ProgramPath(program) + " < keys > /dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    return {ReadWholeFile(folder / "outfile"), ReadWholeFile(folder / "outtree")};
}

Strings Keys(const PhylipOptions& o, long seed, double R = 2.0) {
    PhylipRunSettings s;
    std::string focus;
    EXPECT_TRUE(PreparePhylipRun(o, seed, s, focus)) << focus;
    s.R = R;
    Strings keys = s.prefix;
    const Strings tail = MainTail(o, s);
    keys.insert(keys.end(), tail.begin(), tail.end());
    return keys;
}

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
        EXPECT_EQ(got.shortened, c.shortened);
    }
    Strings many;
    for (int i = 1; i <= 12; ++i) many.push_back("Aspergillus_strain" + std::to_string(i));
    const ShortNames got = MakeShortNames(many);
    EXPECT_EQ(std::set<std::string>(got.names.begin(), got.names.end()).size(), many.size());
    for (const std::string& name : got.names) EXPECT_LE(name.size(), 10u) << name;
    EXPECT_EQ(got.names[10], "Aspergi_10");
}

TEST(PhylipKeys, FileTextSeedAndLikelihoodReadOut) {
    EXPECT_EQ(KeystrokeText({"U", "Y"}), "U\r\nY\r\n\r\n");
    EXPECT_EQ(KeyNumber(std::sqrt(1 / 0.5)), "1.4142135623731");
    EXPECT_EQ(PhylipSeed(0.0), 1);
    EXPECT_EQ(PhylipSeed(0.9999), 4001);
    EXPECT_EQ(PhylipSeed(0.25), 1001);
    const std::optional<double> lnL = NegLnLikelihood("\nLn Likelihood =   -60.05548\n\n");
    ASSERT_TRUE(lnL);
    EXPECT_DOUBLE_EQ(*lnL, 60.05548);
    EXPECT_FALSE(NegLnLikelihood("no likelihood here"));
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
    PhylipOptions user;
    user.userTree = true;
    user.useBranchLengths = true;
    user.estimateRatio = false;
    PhylipOptions gamma;
    gamma.estimateRatio = false;
    gamma.jumble = false;
    gamma.gamma = true;
    gamma.estimateAlpha = false;
    PhylipOptions outgroup;
    outgroup.outgroup = 3;
    outgroup.globalRearrangement = false;
    outgroup.jumble = false;
    PhylipOptions clock = outgroup;
    clock.program = PhylipProgram::DNAMLK;
    PhylipOptions pmb;
    pmb.program = PhylipProgram::ProML;
    pmb.model = 1;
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
    for (const Case& c : cases) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        PhylipRunSettings s;
        std::string focus;
        const PhylipOptions o = with(c.set);
        EXPECT_REFUSAL(PreparePhylipRun(o, 1, s, focus), 13) << c.what;
        EXPECT_EQ(test::Raised([&] { PreparePhylipRun(o, 1, s, focus); }).description, c.said) << c.what;
        EXPECT_TRUE(ui.messages.empty()) << c.what;
    }
    // An alpha below 0.1 is asked about: No goes back to its box, Yes runs.
    for (const MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(answer);
        PhylipRunSettings s;
        std::string focus;
        const bool ran = PreparePhylipRun(with([](PhylipOptions& o) { o.alpha = "0.05", o.numCat = "9"; }), 1, s, focus);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, "Are you sure that you want to set the alpha parameter to 0.05 (which means "
                                       "unusually high rate heterogeneity over sites)?");
        EXPECT_EQ(ran, answer == MsgResult::Yes);
        EXPECT_EQ(focus, ran ? "" : "txtAlpha");
        if (!ran) continue;
        EXPECT_EQ(s.k, 9);
        EXPECT_DOUBLE_EQ(s.c, std::sqrt(1 / 0.05));
        EXPECT_EQ(s.mode, 1);
    }
}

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
        o.gamma = c.program == PhylipProgram::DNAML;
        o.estimateAlpha = false;
        o.outgroup = 2;
        const Strings keys = Keys(o, 5, 3.0);
        DOSOutput runner;
        PhylipSession session(ProgramPath(c.program), runner);
        session.writeInfile(c.seqs, c.names, static_cast<std::int32_t>(c.seqs[0].size()));
        const PhylipRunResult ours = session.run(keys);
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
        PhylipSession session("/bin/false", runner);
        const PhylipRunResult r = session.run({"Y"});
        EXPECT_FALSE(r.ran);
        EXPECT_EQ(r.error, "The program ended with status 1");
        EXPECT_EQ(session.objective({"Y"}), std::numeric_limits<double>::infinity());
    }
    {
        // Ten categories: dnaml asks again, meets the end of its input and stops.
        PhylipSession session(ProgramPath(PhylipProgram::DNAML), runner);
        session.writeInfile(kDna, kDnaNames, static_cast<std::int32_t>(kDna[0].size()));
        const PhylipRunResult r = session.run({"R", "Y", "1.5", "10"});
        EXPECT_FALSE(r.ran);
        EXPECT_NE(r.error.find("status"), std::string::npos) << r.error;
    }
    {
        PhylipSession session("/nonexistent/dnaml", runner);
        EXPECT_EQ(session.run({"Y"}).error, "File or command not found");
    }
    {
        // A program that crashes, and one that hangs until Stop.
        test::TempFolder folder;
        WriteWholeFile(folder / "crash", "#!/bin/sh\nkill -SEGV $$\n");
        WriteWholeFile(folder / "hang", "#!/bin/sh\nexec sleep 60\n");
        std::filesystem::permissions(folder / "crash", std::filesystem::perms::owner_all);
        std::filesystem::permissions(folder / "hang", std::filesystem::perms::owner_all);
        PhylipSession crashing(folder / "crash", runner);
        EXPECT_EQ(crashing.run({"Y"}).error, "The program ended with signal 11");
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.requestCancelAfter(0);
        PhylipSession hanging(folder / "hang", runner);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(RunUnlessCancelled([&] { hanging.run({"Y"}); }));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    }
}

TEST(PhylipSessions, AProgramMissingAtItsPlaceIsAskedForOnceAndNamesItsPackage) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::string remembered;
    ui.answerFolder("/usr/lib/phylip/bin");
    EXPECT_EQ(LocatePhylipProgram(PhylipProgram::DNAMLK, remembered, "/start", "/nonexistent/"),
              "/usr/lib/phylip/bin/dnamlk");
    EXPECT_EQ(ui.folders.at(0).title, "Phylip exe directory");
    EXPECT_EQ(ui.folders.at(0).startFolder, "/start");
    // Found again without asking.
    EXPECT_EQ(LocatePhylipProgram(PhylipProgram::ProML, remembered, "/start", "/nonexistent/"),
              "/usr/lib/phylip/bin/proml");
    EXPECT_EQ(ui.folders.size(), 1u);
    remembered = "/tmp";
    ui.answerFolder("");
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(LocatePhylipProgram(PhylipProgram::DNAMLK, remembered, "/start", "/nonexistent/"));
    EXPECT_EQ(ui.messages.at(0).text,
              "The directory: /nonexistent/ does not contain dnamlk. It comes with the Debian package \"phylip\".");
    EXPECT_EQ(remembered, "");
    // PhyML: a program picked by the user, then the package named when none is picked.
    std::string phyml;
    ui.answerFile(PhyMLDefaultPath());
    EXPECT_EQ(LocatePhyMLProgram(phyml, "/start", "/nonexistent/phyml"), PhyMLDefaultPath());
    EXPECT_EQ(ui.fileDialogs.back().request.title, "Locate phyml.exe");
    phyml.clear();
    ui.answerFile("");
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(LocatePhyMLProgram(phyml, "/start", "/nonexistent/phyml"));
    EXPECT_EQ(ui.messages.back().text,
              "PhyML was not found at /nonexistent/phyml. It comes with the Debian package \"phyml\".");
}

class PhylipPlans : public ::testing::Test {
protected:
    PhylipData Data(int sets) const {
        PhylipData d;
        d.names = kDnaNames;
        for (int i = 0; i < sets; ++i) {
            Strings set = kDna;
            for (std::string& s : set) s = s.substr(static_cast<std::size_t>(i) * 10) + s.substr(0, static_cast<std::size_t>(i) * 10);
            d.sets.push_back(set);
            d.lengths.push_back(static_cast<std::int32_t>(kDna[0].size()));
        }
        return d;
    }
    bool Run(const PhylipOptions& o, const PhylipData& d, const Strings& trees, std::string& output,
             std::string& lastTree, const ShortNames* names = nullptr) {
        PhylipRunSettings s;
        std::string focus;
        EXPECT_TRUE(PreparePhylipRun(o, 5, s, focus));
        PhylipSession session(standIn.empty() ? ProgramPath(o.program) : standIn, runner);
        const ShortNames shortNames = names ? *names : MakeShortNames(d.names);
        return RunPhylipPlan(session, o, s, d, shortNames, trees, hooks, output, lastTree);
    }
    PhylipOptions Fixed() const {
        PhylipOptions o;
        o.estimateRatio = false;
        o.jumble = false;
        return o;
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    DOSOutput runner;
    PhylipPlanHooks hooks;
    std::string standIn;  // the program run in place of the options' own
};

TEST_F(PhylipPlans, OneSetSeveralSetsAndUserTreesJoinTheirOutputs) {
    std::string output, tree;
    // A1: one set, one search.
    ASSERT_TRUE(Run(Fixed(), Data(1), {}, output, tree));
    const HandRun a1 = RunByHand(PhylipProgram::DNAML, kDna, kDnaNames, "", Keys(Fixed(), 5));
    EXPECT_EQ(output, a1.outfile + kCrLf + kCrLf + a1.outtree);
    EXPECT_EQ(tree, a1.outtree);

    // B1: three sets, each run on its own in order.
    const PhylipData three = Data(3);
    ASSERT_TRUE(Run(Fixed(), three, {}, output, tree));
    std::string expected;
    for (const Strings& set : three.sets) {
        const HandRun byHand = RunByHand(PhylipProgram::DNAML, set, kDnaNames, "", Keys(Fixed(), 5));
        expected += byHand.outfile + kCrLf + kCrLf + byHand.outtree;
    }
    EXPECT_EQ(output, expected);
    hooks.atOnce = 3;
    ASSERT_TRUE(Run(Fixed(), three, {}, output, tree));
    EXPECT_EQ(output, expected);
    hooks.atOnce = 1;

    // A3: two user trees in one run, the seed last.
    PhylipOptions user = Fixed();
    user.userTree = true;
    const Strings trees = {"((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));", "((Alpha,Zeta),Gamma,((Delta,Epsilon),Beta));"};
    ASSERT_TRUE(Run(user, Data(1), trees, output, tree));
    Strings keys = Keys(user, 5);
    keys.push_back("5");
    const HandRun a3 = RunByHand(PhylipProgram::DNAML, kDna, kDnaNames, trees[0] + kCrLf + trees[1], keys);
    EXPECT_EQ(output, a3.outfile + kCrLf + a3.outtree);

    // B4: three sets and two trees are refused before anything runs.
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(Run(user, three, trees, output, tree));
    EXPECT_EQ(ui.messages.back().text.substr(0, 80),
              "You have 3 data sets and 2 user tree. Each user tree will be evaluated against e");
    EXPECT_NE(ui.messages.back().text.find("totaling 6 evaluation."), std::string::npos);
}

TEST_F(PhylipPlans, ShortenedNamesComeBackInTheTreeAndTheTable) {
    PhylipData d = Data(1);
    d.names = {"Aspergillus1", "Aspergillus2", "Aspergillus3", "Homo sapiens", "Epsilon", "Zeta"};
    const ShortNames shortNames = MakeShortNames(d.names);
    std::string output, tree;
    ASSERT_TRUE(Run(Fixed(), d, {}, output, tree, &shortNames));
    const std::string full = FinishPhylipOutput(PhylipProgram::DNAML, d.names, shortNames, tree, output);
    for (const char* name : {"Aspergillus1", "Aspergillus2", "Aspergillus3", "Homo_sapiens"})
        EXPECT_NE(full.find(name), std::string::npos) << full;
    EXPECT_EQ(full.find("Aspergil_1"), std::string::npos);
    EXPECT_NE(output.find(kCrLf + "Tree with original sequence names:" + kCrLf + full), std::string::npos);
    EXPECT_NE(output.find("ShortName   OriginalName" + kCrLf + std::string(47, '-') + kCrLf +
                          "Aspergillu  Aspergillus1" + kCrLf + "Aspergil_1  Aspergillus2" + kCrLf),
              std::string::npos);
}

TEST_F(PhylipPlans, UserTreeFilesAreCheckedAndPutUnderShortNames) {
    const Strings names = {"Aspergillus1", "Aspergillus2", "Gamma", "Delta"};
    const ShortNames shortNames = MakeShortNames(names);
    std::string problem;
    Strings trees = PrepareUserTrees("t.tre", "((Aspergillus1:0.1,Aspergillus2:0.2),\r\n Gamma,Delta);\n(Gamma,(Aspergillus2,Aspergillus1),Delta);",
                                     names, shortNames.names, problem);
    EXPECT_EQ(problem, "");
    EXPECT_EQ(trees, (Strings{"((Aspergillu:0.1,Aspergil_1:0.2),Gamma,Delta);", "(Gamma,(Aspergil_1,Aspergillu),Delta);"}));
    EXPECT_EQ(UserTreeInfo(trees.size()), "User tree file has 2 user trees");
    EXPECT_EQ(UserTreeInfo(1), "User tree file has 1 user tree");
    for (const char* bad : {"", "no tree", "((Gamma,Delta),Aspergillus1)", "((Gamma,Delta),Aspergillus1);x"}) {
        EXPECT_TRUE(PrepareUserTrees("t.tre", bad, names, shortNames.names, problem).empty()) << bad;
        EXPECT_EQ(problem, "The tree file t.tre does not contain a tree a valid tree. Runmode is reset to 'Search for best tree'");
    }
    // A comment left open in one tree must not hide the names of the next.
    for (const char* unknown : {"((Aspergillus1,Mouse),Gamma,Delta);", "([(Gamma,Delta),Aspergillus1);\n(Gamma,Mouse,Delta);"}) {
        EXPECT_TRUE(PrepareUserTrees("t.tre", unknown, names, shortNames.names, problem).empty()) << unknown;
        EXPECT_NE(problem.find("\"Mouse\""), std::string::npos) << problem;
    }
}

// R's optimize and optim(Nelder-Mead) on the same functions.
TEST(PhylipMinimisers, FindTheMinimaRFinds) {
    test::TempFolder folder;
    const std::string script =
        "f1 <- function(x) (x - 2.3)^2 + 1\n"
        "f2 <- function(x) x * log(x) - x / 3\n"
        "g1 <- function(p) (p[1] - 3)^2 + 2 * (p[2] - 0.7)^2 + 0.5 * (p[1] - 3) * (p[2] - 0.7) + 1\n"
        "g2 <- function(p) log(1 + (p[1] - 3)^2) + (p[2] - 0.5 * p[1])^2 + 1\n"
        "o1 <- optimize(f1, c(0.5, 60), tol = 1e-10)$minimum\n"
        "o2 <- optimize(f2, c(0.1, 10), tol = 1e-10)$minimum\n"
        "n1 <- optim(c(2, 2), g1, method = 'Nelder-Mead', control = list(reltol = 1e-14, maxit = 5000))$par\n"
        "n2 <- optim(c(2.5, 4), g2, method = 'Nelder-Mead', control = list(reltol = 1e-16, maxit = 20000))$par\n"
        "cat(sprintf('%.12f', c(o1, o2, n1, n2)), sep = '\\n')\n";
    DOSOutput dos;
    std::string error, printed;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/Rscript", "-e", script}, folder.path()}, error, true, printed)) << error;
    const Strings lines = SplitAt(TrimWhiteSpace(printed), "\n");
    ASSERT_EQ(lines.size(), 6u) << printed;
    auto r = [&](std::size_t i) { return std::stod(lines[i]); };

    double x = 0;
    PhylipBrent(0.5, 2.0, 60, 1e-8, 1e-9, 100, false, [](double v) { return (v - 2.3) * (v - 2.3) + 1; }, x, nullptr);
    EXPECT_NEAR(x, r(0), 1e-5);
    PhylipBrent(0.1, 1.0, 10, 1e-6, 1e-7, 100, false, [](double v) { return v * std::log(v) - v / 3; }, x, nullptr);
    EXPECT_NEAR(x, r(1), 1e-5);

    Random random(7);
    const auto g1 = [](const std::array<double, 2>& p) {
        return std::pow(p[0] - 3, 2) + 2 * std::pow(p[1] - 0.7, 2) + 0.5 * (p[0] - 3) * (p[1] - 0.7) + 1;
    };
    SimplexResult best = PhylipSimplex({2, 2}, {0.5, 0.1}, 1e-15, 2000, g1, random);
    EXPECT_NEAR(best.point[0], r(2), 1e-5);
    EXPECT_NEAR(best.point[1], r(3), 1e-5);
    const auto g2 = [](const std::array<double, 2>& p) {
        return std::log(1 + std::pow(p[0] - 3, 2)) + std::pow(p[1] - 0.5 * p[0], 2) + 1;
    };
    best = PhylipSimplex({2.5, 4}, {0.5, 0.1}, 1e-15, 2000, g2, random);
    EXPECT_NEAR(best.point[0], r(4), 1e-5);
    EXPECT_NEAR(best.point[1], r(5), 1e-5);
}

TEST(PhylipMinimisers, TiesStopTheRatioSearchAndNothingFiniteStopsTheSimplex) {
    int calls = 0;
    double x = 0;
    const double value = PhylipBrent(0.5, 2.0, 60, 1e-4, 1e-5, 100, true, [&](double) { ++calls; return 7.0; }, x, nullptr);
    EXPECT_EQ(value, 7.0);
    EXPECT_EQ(calls, 3);  // the start, then two ties
    Random random(1);
    calls = 0;
    const SimplexResult best = PhylipSimplex({2, 2}, {0.5, 0.1}, 1e-6, 100, [&](const std::array<double, 2>&) {
        ++calls;
        return std::numeric_limits<double>::infinity();
    }, random);
    EXPECT_EQ(calls, 3);
    EXPECT_TRUE(std::isinf(best.value));
}

TEST_F(PhylipPlans, EveryEstimationRunFailingGivesTheFallbackAndOneMessage) {
    DOSOutput failing;
    PhylipSession session("/bin/false", failing);
    session.writeIntree("((Alpha,Beta),Gamma,(Delta,Epsilon));");
    double R = 5, c = 0;
    EXPECT_EQ(EstimateModelParams(session, nullptr, R, c, 1, 4, nullptr, Random::global()),
              EstimateOutcome::EveryRunFailed);
    EXPECT_EQ(R, 5);
    EXPECT_TRUE(ui.messages.empty());

    // Through a plan: the note once, then the main run's failure in the output.
    PhylipOptions o;
    o.jumble = false;
    PhylipRunSettings s;
    std::string focus, output, tree;
    ASSERT_TRUE(PreparePhylipRun(o, 5, s, focus));
    hooks.startingTree = [](std::size_t, std::string& newick, double& ratio) {
        newick = "((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));";
        ratio = 2;
        return true;
    };
    ui.answerMessage(MsgResult::OK);
    ASSERT_TRUE(RunPhylipPlan(session, o, s, Data(1), MakeShortNames(kDnaNames), {}, hooks, output, tree));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, EveryRunFailedNote());
    EXPECT_EQ(output, "Error:" + kCrLf + "The program ended with status 1");
    EXPECT_EQ(s.R, kFallbackRatio);
}

TEST_F(PhylipPlans, StopEndsSetsRunningAtOnce) {
    test::TempFolder folder;
    WriteWholeFile(folder / "hang", "#!/bin/sh\nexec sleep 60\n");
    std::filesystem::permissions(folder / "hang", std::filesystem::perms::owner_all);
    PhylipSession session(folder / "hang", runner);
    PhylipRunSettings s;
    std::string focus, output, tree;
    ASSERT_TRUE(PreparePhylipRun(Fixed(), 5, s, focus));
    hooks.atOnce = 3;
    ui.requestCancelAfter(0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(RunUnlessCancelled(
        [&] { RunPhylipPlan(session, Fixed(), s, Data(3), MakeShortNames(kDnaNames), {}, hooks, output, tree); }));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

// However many programs are asked at once, the sets are queued to the
// lease's workers: no more programs at work (they count themselves) nor
// threads than the lease allows, and the text of the sets run one after
// another.
TEST_F(PhylipPlans, SetsRunAtOnceKeepToTheLease) {
    std::string oneByOne, atOnce, tree;
    ASSERT_TRUE(Run(Fixed(), Data(6), {}, oneByOne, tree));
    test::CountedProgram counted(ProgramPath(PhylipProgram::DNAML));
    standIn = counted.path();
    hooks.atOnce = 8;
    for (const test::LeaseWay& way : test::LeaseWays()) {
        SCOPED_TRACE(way.name);
        const test::LeaseOf lease(way.threads, way.cores);
        ResetThreadsAtWorkPeak();
        ASSERT_TRUE(Run(Fixed(), Data(6), {}, atOnce, tree));
        EXPECT_EQ(atOnce, oneByOne);
        const int peak = counted.peak();
        EXPECT_LE(peak, way.most);
        EXPECT_GE(peak, 1);
        EXPECT_LE(ThreadsAtWorkPeak(), way.most);
    }
}

// A worker the system will not start ends the run in a refusal (a plain
// box), with the sets already taken ended and no working folder left.
TEST_F(PhylipPlans, SetsRunAtOnceWithoutAThreadEndInARefusalAndLeaveNoFolder) {
    const test::TempFolder folder;
    const test::LeaseForTest lease(4);
    hooks.atOnce = 4;
    for (const int started : {0, 1}) {
        SCOPED_TRACE(std::to_string(started) + " started");
        const int status = test::InChildWithRoomForThreads(started, [&] {
            const test::TmpDirSwap tmp(folder / "tmp");
            std::string output, tree;
            const CaughtError error = test::Raised([&] { Run(Fixed(), Data(6), {}, output, tree); });
            return error.refusal && error.number == errnum::OutOfMemory && tmp.empty();
        });
        EXPECT_EQ(status, 0);
    }
}

TEST_F(PhylipPlans, SetsRunAtOnceGiveTheTextOfSetsRunOneAfterAnother) {
    PhylipOptions o;
    o.jumble = false;
    o.gamma = true;  // ratio and alpha by the simplex
    hooks.startingTree = [](std::size_t set, std::string& newick, double& ratio) {
        newick = set == 1 ? "((Alpha,Gamma),Beta,((Delta,Epsilon),Zeta));" : "((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));";
        ratio = 2 + static_cast<double>(set);
        return true;
    };
    std::string oneByOne, atOnce, tree;
    ASSERT_TRUE(Run(o, Data(4), {}, oneByOne, tree));
    hooks.atOnce = 4;
    std::string console;
    hooks.console = [&console](std::string_view block) { console += block; };
    ASSERT_TRUE(Run(o, Data(4), {}, atOnce, tree));
    EXPECT_EQ(atOnce, oneByOne);
    EXPECT_NE(console.find("Maximum Likelihood"), std::string::npos);
    std::size_t runs = 0;
    for (std::size_t at = atOnce.find("Ln Likelihood ="); at != std::string::npos; at = atOnce.find("Ln Likelihood =", at + 1))
        ++runs;
    EXPECT_EQ(runs, 4u);
}

// The ratio that repeated dnaml runs find on one tree against R's optimize
// over phangorn's likelihood of the same tree under the F84 matrix that the
// ratio gives, branch lengths fitted at each ratio.
TEST(PhylipEstimates, TheRatioEqualsPhangornsOptimum) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string tree = "((Alpha,Beta),Gamma,((Delta,Epsilon),Zeta));";
    DOSOutput runner;
    PhylipSession session(ProgramPath(PhylipProgram::DNAML), runner);
    session.writeInfile(kDna, kDnaNames, static_cast<std::int32_t>(kDna[0].size()));
    session.writeIntree(tree);
    double R = 2, c = 0;
    ASSERT_EQ(EstimateModelParams(session, nullptr, R, c, 1, 4, nullptr, Random::global()), EstimateOutcome::Estimated);

    test::TempFolder folder;
    std::string changes;
    WriteWholeFile(folder / "data.phy", seqio::PhylipInterleavedText(kDna, kDnaNames, 6, static_cast<long>(kDna[0].size()), 10, changes));
    const std::string script =
        "suppressMessages(library(phangorn))\n"
        "d <- read.phyDat('" + folder / "data.phy" + "', format = 'interleaved', type = 'DNA')\n"
        "t <- read.tree(text = '((Alpha:0.1,Beta:0.1):0.1,Gamma:0.1,((Delta:0.1,Epsilon:0.1):0.1,Zeta:0.1):0.1);')\n"
        "bf <- baseFreq(d)\n"
        "pR <- bf[1] + bf[3]; pY <- bf[2] + bf[4]\n"
        "lnl <- function(Tr) {\n"
        "  K <- (Tr * pR * pY - bf[1] * bf[3] - bf[2] * bf[4]) / (bf[1] * bf[3] / pR + bf[2] * bf[4] / pY)\n"
        "  Q <- c(1, 1 + K / pR, 1, 1, 1 + K / pY, 1)\n"
        "  fit <- pml(t, d, bf = bf, Q = Q)\n"
        "  -optim.pml(fit, optEdge = TRUE, optQ = FALSE, optBf = FALSE, control = pml.control(trace = 0, epsilon = 1e-10))$logLik\n"
        "}\n"
        "cat(sprintf('%.8f', optimize(lnl, c(0.5, 60), tol = 1e-6)$minimum))\n";
    std::string error, printed;
    ASSERT_TRUE(runner.ExecuteCommand({{"/usr/bin/Rscript", "-e", script}, folder.path()}, error, true, printed)) << error;
    const std::vector<std::string> lines = SplitAt(TrimWhiteSpace(printed), "\n");
    const double phangorn = std::stod(lines.back());
    EXPECT_NEAR(R, phangorn, 1e-3 * std::max(1.0, phangorn)) << printed;
}


// Sequences down a balanced tree of eight tips, each site's rate drawn from
// a gamma distribution of shape `alpha`, two thirds of the changes transitions.
Strings GammaSites(double alpha, int sites, unsigned seed) {
    std::mt19937 rng(seed);
    std::gamma_distribution<double> rate(alpha, 1 / alpha);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::string bases = "ACGT";
    const auto transition = [](char b) { return b == 'A' ? 'G' : b == 'G' ? 'A' : b == 'C' ? 'T' : 'C'; };
    std::vector<double> rates(static_cast<std::size_t>(sites));
    for (double& r : rates) r = rate(rng);
    std::string root;
    for (int i = 0; i < sites; ++i) root += bases[static_cast<std::size_t>(unit(rng) * 4)];
    const auto evolve = [&](const std::string& from, double t) {
        std::string to = from;
        for (std::size_t i = 0; i < to.size(); ++i) {
            if (unit(rng) >= 1 - std::exp(-rates[i] * t)) continue;
            if (unit(rng) < 2.0 / 3) {
                to[i] = transition(to[i]);
            } else {
                const std::string others = to[i] == 'A' || to[i] == 'G' ? "CT" : "AG";
                to[i] = others[unit(rng) < 0.5 ? 0 : 1];
            }
        }
        return to;
    };
    Strings level = {root};
    for (int depth = 0; depth < 3; ++depth) {
        Strings next;
        for (const std::string& s : level) next.insert(next.end(), {evolve(s, 0.12), evolve(s, 0.12)});
        level = next;
    }
    return level;
}

TEST(PhylipEstimates, TheGammaShapeIsNearBasemlsOnTheSameTree) {
    const Strings seqs = GammaSites(0.5, 800, 3);
    Strings names;
    for (int i = 0; i < 8; ++i) names.push_back("xzxz" + std::to_string(i));
    const std::string tree = "(((xzxz0,xzxz1),(xzxz2,xzxz3)),((xzxz4,xzxz5),(xzxz6,xzxz7)));";
    DOSOutput runner;
    PhylipSession session(ProgramPath(PhylipProgram::DNAML), runner);
    session.writeInfile(seqs, names, 800);
    session.writeIntree(tree);
    double R = 2, c = 0;
    ASSERT_EQ(EstimateModelParams(session, nullptr, R, c, 2, 4, nullptr, Random::global()), EstimateOutcome::Estimated);
    const double ours = 1 / (c * c);

    test::TempFolder folder;
    seqio::WritePAMLSeq(folder / "xzSeq", seqs, names, 8, 800);
    WriteWholeFile(folder / "xzTree", "8 1\n" + tree + "\n");
    tree::BasemlCtl ctl;
    ctl.model = 3;
    ctl.fix_alpha = 0;
    ctl.alpha = 0.5;
    ctl.ncatG = 4;
    ctl.fix_blength = 0;
    tree::WriteBasemlCtl(folder / "xzCtrl", ctl);
    ASSERT_EQ(std::system(("cd '" + folder.path() + "' && /usr/lib/paml/bin/baseml xzCtrl > /dev/null 2>&1").c_str()), 0);
    const std::string out = ReadWholeFile(folder / "xzOut");
    const std::size_t at = out.find("alpha (gamma, K=4) =");
    ASSERT_NE(at, std::string::npos) << out;
    const double baseml = std::stod(out.substr(at + 20));
    EXPECT_LT(ours, 2 * baseml) << ours << " against " << baseml;
    EXPECT_GT(ours, baseml / 2) << ours << " against " << baseml;
}

}  // namespace
}  // namespace korvi::phylo::external
