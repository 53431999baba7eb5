// Seq. Analysis > "Substitution rate over site" on the main window: the
// discrete fits, the gamma shape and the proportion of invariant sites, on an
// alignment (through baseml) and on a file of reconstructed sequences, with
// their refusals. Every run leaves the buffer, its undo levels and the
// temporary folder as they were.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/frmStart.h"
#include "phylo/saturation/ui/frmDistr.h"
#include "phylo/saturation/ui/frmInvar.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SeqBuffer.h"
#include "sequence/SeqUtilDepend.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/seq/BasemlAlpha.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;
using test::Click;
using test::Control;
using test::WhenShown;

// Eight sequences of 300 sites simulated with a gamma shape of 0.5; one site
// holds an N and one a gap, so 298 sites take part.
Strings FixtureSequences() {
    // The file is written with T while the buffer built by Load is marked as RNA, so every T
    // becomes U before the sequences are used.
    Strings seqs = seqio::ReadFASTAFile(std::string(KORVI_TEST_DATA) + "/phylo/siterates8.fas").sSeq;
    for (std::string& s : seqs) std::replace(s.begin(), s.end(), 'T', 'U');
    return seqs;
}

// Replaces the shared buffer with the given sequences, named s1, s2 and so on in their order. The
// tree files in these tests use those names. The undo levels go first, so a test starts with none.
// Branch labels are not touched here.
void Load(Strings seqs, const std::string& type = "NonProtein", const std::string& file = "/data/siterates8.fas") {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer b;
    for (std::size_t k = 0; k < seqs.size(); ++k) b.sSeqName.push_back("s" + std::to_string(k + 1));
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    // The first sequence sets the length, and an empty list gives 0 instead of reading a first
    // element that is not there.
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    b.bAligned = !seqs.empty();
    // One sequence of another length is enough to clear the flag: ACGU, ACG, ACGU compares 4, 3, 4
    // and ends as not aligned. With an empty list the flag starts false and the loop does not run.
    for (const auto& s : seqs) b.bAligned = b.bAligned && s.size() == seqs[0].size();
    // The move comes after the loops above because they still read the sequences.
    b.sSeq = std::move(seqs);
    b.sSeqType = type;
    b.bIsRNA = type != "AA";
    tSeq() = b;
    // The reports name this path in their heading, and a name ending in .rst stands for a file of
    // reconstructed sequences.
    seqio::sSeqFile() = file;
}

// The fixture's reconstruction by baseml, as a ".rst" file loaded into the
// buffer: observed and reconstructed sequences and the tree's branches.
void LoadReconstruction(const test::TempFolder& folder) {
    // Declared outside the block because only this text is carried on. The block ends the life of
    // the baseml object before the buffer is loaded.
    std::string text;
    {
        const Strings seqs = FixtureSequences();
        const tree::SiteData data = tree::PrepareSiteData(seqs, 8, static_cast<std::int32_t>(seqs[0].size()));
        // The distances go into the fit empty, and the neighbour-joining tree that baseml works on
        // is then built from them.
        std::vector<double> dist;
        double kappa = 2;
        // A failed ASSERT returns from this helper alone, so the calling test would go on with
        // whatever buffer it had.
        ASSERT_TRUE(tree::FitSiteDataF84(data, dist, kappa));
        tree::BasemlReconstruction baseml;
        ASSERT_EQ(baseml.RunBasemlReconstruction(data, kappa, tree::SiteDataNJTree(data, dist)), 0);
        text = baseml.RstText();
    }
    const std::string path = folder / "anc.rst";
    std::ofstream(path) << text;
    // Emptying the buffer first sets the type to NonProtein and the RNA flag, which the reader
    // below is not handed.
    Load({});
    sequence::SeqBuffer& b = sequence::tSeq();
    sequence::ReadPAMLRst(text, b.sSeq, b.sSeqName, b.lNumSeq, b.lSeqLen);
    // Load leaves the flag false for an empty list, and the reader does not receive it, so it is
    // set by hand.
    b.bAligned = true;
    // This replaces the .fas name that Load has just put there by default.
    seqio::sSeqFile() = path;
}

// Holds a main window, a scripted host that answers the boxes and a private temporary folder. A
// test loads the buffer, queues its answers, runs a command by name, and then reads the display
// and what the host recorded.
class SiteRateCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before the first widget is made, so this comes before
        // the window.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        // A marker text: a command that is refused or closed without a run must leave it standing.
        window->RichTextBox1()->setPlainText("before");
        startFolder = std::filesystem::current_path();
    }
    void TearDown() override {
        // The window goes while the host and the folders it may use still exist, since those
        // members are destroyed only after TearDown.
        window.reset();
        using namespace sequence;
        // The buffer, its undo levels and the file name are shared by the whole process, so they
        // are emptied for the next test.
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        seqio::sSeqFile().clear();
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // The run left no file of its own behind and the current folder where it was.
    void ExpectNothingLeft() {
        // The tree files a test writes itself go into the folder above this one, so they do not
        // count as left behind.
        EXPECT_TRUE(temp.empty());
        EXPECT_EQ(std::filesystem::current_path(), startFolder);
    }

    test::ScriptedHost ui;
    // Takes the host declared just before it, so the two must stay in this order.
    test::UseHost use{ui};
    test::TempFolder folder;
    // Built from the folder member, which therefore has to be declared first. It is also destroyed
    // before that folder.
    test::TmpDirSwap temp{folder / "temp"};
    std::filesystem::path startFolder;
    std::unique_ptr<frmStart> window;
};

TEST_F(SiteRateCommands, AlphaOnAnAlignmentListsEverySiteAndDrawsTheChart) {
    Load(FixtureSequences());
    // A copy, not a reference, so the comparison after the run can show a change in the shared
    // buffer.
    const sequence::SeqBuffer before = sequence::tSeq();
    // Answers are queued ahead of the command, because the box is opened and answered while
    // runCommand is still running.
    ui.answerMessage(MsgResult::Yes);
    window->runCommand("AnaAlpha");
    // The count is asserted before the element is read, so a missing box ends the test instead of
    // reading past the end.
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Do you wish to see a graphic output?");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].graphType, 3);
    EXPECT_EQ(ui.charts[0].xName, "K80-corrected D");
    const std::string shown = Display();
    // Searching backwards from position 0 can match at the very start only, so a result of 0 means
    // the text begins with this heading.
    EXPECT_EQ(shown.rfind("Estimating the alpha parameter for the gamma distribution, based on file:/data/"
                          "siterates8.fas\n",
                          0),
              0u)
        << shown;
    // Of the 300 sites the one with N and the one with a gap drop out, so the list has a row 298
    // and no row 299.
    EXPECT_NE(shown.find("\n298    "), std::string::npos);
    EXPECT_EQ(shown.find("\n299    "), std::string::npos);
    const std::size_t alpha = shown.find("The estimated alpha = ");
    ASSERT_NE(alpha, std::string::npos);
    // The label is 22 characters long, so the number starts right behind it.
    EXPECT_GT(std::stod(shown.substr(alpha + 22)), 0.0);
    // An unrooted tree of 8 sequences has 2 * 8 - 3 = 13 branches, and each is one pair of
    // sequences to compare.
    EXPECT_EQ(sequence::lNumPair(), 13);
    EXPECT_EQ(sequence::tSeq(), before);
    ExpectNothingLeft();

    // No chart: the report at once.
    window->RichTextBox1()->setPlainText("before");
    // The host keeps its records across runs, so a chart count that stays at 1 shows that this run
    // drew none. The report must match the first one to the letter.
    ui.answerMessage(MsgResult::No);
    window->runCommand("AnaAlpha");
    EXPECT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(Display(), shown);
}

TEST_F(SiteRateCommands, DiscreteFitOnAnAlignmentCountsAlongTheReconstructedBranches) {
    Load(FixtureSequences());
    const sequence::SeqBuffer before = sequence::tSeq();
    // The handler is registered before the command runs, because the window is shown and driven
    // from inside runCommand.
    WhenShown<phylo::frmDistr>([](phylo::frmDistr& w) {
        EXPECT_EQ(w.windowTitle(), "Distribution of substitutions");
        Click(w, "cmdGo");
    });
    window->runCommand("AnaTestDistr");
    const std::string shown = Display();
    EXPECT_EQ(shown.rfind("Fitting Poisson distribution to observed substitutions", 0), 0u) << shown;
    EXPECT_EQ(sequence::sPairLabel().size(), 13u);  // the branches of the tree of 8 sequences
    EXPECT_EQ(sequence::tSeq(), before);
    ExpectNothingLeft();

    // Closed without a run.
    window->RichTextBox1()->setPlainText("before");
    ui.answerMessage(MsgResult::OK);
    // The handler presses nothing, so there is no fit to report. The command then ends in the
    // error box answered above and leaves the display alone.
    WhenShown<phylo::frmDistr>([](phylo::frmDistr&) {});
    window->runCommand("AnaTestDistr");
    EXPECT_EQ(ui.messages.back().text, "Error in frmDistr.DiscreteDistr");
    EXPECT_EQ(Display(), "before");
    ExpectNothingLeft();
}

TEST_F(SiteRateCommands, InvariantSitesAlongATreeFileOrANewTree) {
    Load(FixtureSequences());
    // The leaves carry the names that Load gives. With three groups at the root the tree has 8
    // leaf branches and 5 inner ones, which makes the 13 pairs checked below.
    const std::string tree = "(((s1,s2),s3),(s4,s5),((s6,s7),s8));";
    std::ofstream(folder / "eight.nhm") << tree << "\n";
    ui.answerFile(folder / "eight.nhm");
    WhenShown<phylo::frmInvar>([](phylo::frmInvar& w) {
        Control<QComboBox>(w, "cboDistrType")->setCurrentIndex(1);
        Click(w, "optUserTree");
        Click(w, "cmdDone");
    });
    window->runCommand("AnaInvariant");
    std::string shown = Display();
    EXPECT_EQ(shown.rfind("\nEstimation based on tree:\n" + tree + "\n\n", 0), 0u) << shown;
    // The heading takes 29 characters besides the tree, so passing 40 needs at least 12 more
    // characters of results after it.
    EXPECT_GT(shown.size(), 40 + tree.size());
    EXPECT_EQ(sequence::lNumPair(), 13);
    ExpectNothingLeft();

    window->RichTextBox1()->setPlainText("before");
    WhenShown<phylo::frmInvar>([](phylo::frmInvar& w) {
        // The options window opens while this one is being driven, so its handler has to be in
        // place before the clicks.
        WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& options) { Click(options, "cmdDone"); });
        Click(w, "optNewTree");
        EXPECT_TRUE(Control<QRadioButton>(w, "optNewTree")->isChecked());
        Click(w, "cmdDone");
    });
    window->runCommand("AnaInvariant");
    shown = Display();
    // The new tree is computed from the data, so the test asks only for an opening bracket here
    // and for a sequence name below.
    EXPECT_EQ(shown.rfind("\nEstimation based on tree:\n(", 0), 0u) << shown;
    EXPECT_NE(shown.find("s8"), std::string::npos);
    ExpectNothingLeft();

    // A tree of other names.
    window->RichTextBox1()->setPlainText("before");
    // Seven of the eight names fit and human stands where s8 should be, so a single wrong name
    // must be enough for the refusal.
    std::ofstream(folder / "other.nhm") << "(((s1,s2),s3),(s4,s5),((s6,s7),human));\n";
    ui.answerFile(folder / "other.nhm");
    ui.answerMessage(MsgResult::OK);
    WhenShown<phylo::frmInvar>([](phylo::frmInvar& w) {
        Click(w, "optUserTree");
        Click(w, "cmdDone");
    });
    window->runCommand("AnaInvariant");
    EXPECT_EQ(ui.messages.back().text.rfind("The names in the tree are not the names of the sequences", 0), 0u);
    EXPECT_EQ(Display(), "before");
    ExpectNothingLeft();
}

// The fit test sets aside as many sites as the estimate calls invariant, and
// goes when its box is unticked.
TEST_F(SiteRateCommands, InvariantSitesGoodnessOfFitOnlyWhenTicked) {
    Load(FixtureSequences());
    std::ofstream(folder / "eight.nhm") << "(((s1,s2),s3),(s4,s5),((s6,s7),s8));\n";
    for (const bool ticked : {true, false}) {
        // Each turn opens the file dialog anew and so needs its own answer.
        ui.answerFile(folder / "eight.nhm");
        WhenShown<phylo::frmInvar>([ticked](phylo::frmInvar& w) {
            // The box is set in both turns, so the result does not depend on the state in which
            // the window opens.
            Control<QCheckBox>(w, "chkGoodnessOfFit")->setChecked(ticked);
            Click(w, "optUserTree");
            Click(w, "cmdDone");
        });
        window->runCommand("AnaInvariant");
        const std::string shown = Display();
        const std::size_t estimate = shown.find("P(invariant) = ");
        ASSERT_NE(estimate, std::string::npos) << shown;
        const std::size_t test = shown.find("Goodness of fit of the Poisson distribution to the ");
        if (!ticked) {
            EXPECT_EQ(test, std::string::npos) << shown;
            continue;
        }
        ASSERT_NE(test, std::string::npos) << shown;
        // The label is 15 characters long, and the 7 characters after it hold a value below ten
        // with five decimals, such as 0.12345.
        const double pinv = std::stod(shown.substr(estimate + 15, 7));
        int kept = 0, setAside = 0;
        // The scan starts at the sentence itself and returns the number of values read. It gives 2
        // only if the wording matches up to the second number.
        ASSERT_EQ(std::sscanf(shown.c_str() + test, "Goodness of fit of the Poisson distribution to the %d sites left "
                                                    "after setting aside %d invariant",
                              &kept, &setAside),
                  2);
        EXPECT_EQ(kept + setAside, 298);
        // Rounding to a whole site can shift the count by 0.5, and the five printed decimals can
        // be off by 5e-6, which over 298 sites adds about 0.0015. An estimate of 0.30000 gives
        // 89.4, so 89 passes.
        EXPECT_NEAR(setAside, pinv * 298, 0.5 + 298 * 5e-6);
        // The search begins at the fit test, so the same label earlier in the report would not
        // satisfy it.
        EXPECT_NE(shown.find("Lambda = ", test), std::string::npos);
    }
    ExpectNothingLeft();
}

TEST_F(SiteRateCommands, ReconstructedSequencesAreCountedAlongTheirFilesBranches) {
    LoadReconstruction(folder);
    const sequence::SeqBuffer before = sequence::tSeq();
    // The labels come from the branches listed in the file, so they are there before any command
    // has run.
    ASSERT_EQ(sequence::sPairLabel().size(), 13u);

    ui.answerMessage(MsgResult::No);
    window->runCommand("AnaAlpha");
    std::string shown = Display();
    EXPECT_EQ(shown.rfind("Estimating the alpha parameter for the gamma distribution, based on file:" +
                              seqio::sSeqFile() + "\n",
                          0),
              0u)
        << shown;
    EXPECT_NE(shown.find("\n298    "), std::string::npos);
    EXPECT_NE(shown.find("The estimated alpha = "), std::string::npos);

    WhenShown<phylo::frmDistr>([](phylo::frmDistr& w) { Click(w, "cmdGo"); });
    window->runCommand("AnaTestDistr");
    EXPECT_EQ(Display().rfind("Fitting Poisson distribution to observed substitutions", 0), 0u) << Display();

    window->RichTextBox1()->setPlainText("before");
    WhenShown<phylo::frmInvar>([](phylo::frmInvar& w) {
        // The file brings its own tree, so the choice of a new one is switched off. No tree file
        // is answered either.
        EXPECT_FALSE(Control<QRadioButton>(w, "optNewTree")->isEnabled());
        Click(w, "cmdDone");
    });
    window->runCommand("AnaInvariant");
    EXPECT_NE(Display(), "before");
    EXPECT_FALSE(Display().empty());
    EXPECT_EQ(ui.messages.size(), 1u);  // the chart question only
    EXPECT_EQ(sequence::tSeq(), before);
    // The three commands must leave the branch labels of the file in place, as a later count along
    // them needs them.
    EXPECT_EQ(sequence::sPairLabel().size(), 13u);
    ExpectNothingLeft();
}

TEST_F(SiteRateCommands, RefusedDataLeaveEverythingAsItWas) {
    // Three aligned sequences of ten sites, enough for a tree. In the cases below it is their type
    // AA alone that gets them refused.
    const Strings three = {"ACGUACGUAC", "ACGAACGUAC", "ACGUACGAAC"};
    struct Case {
        const char* command;
        Strings seqs;
        std::string type;
        // Compared as an opening only, so a message may go on with further detail.
        std::string message;
    };
    const std::string empty = "Please read a sequence file first.";
    const std::string unaligned = "The sequences are not aligned. Operation aborted.";
    const std::string two = "You must have at least three sequences to make a tree.";
    const std::string unresolved = "Every site holds a letter other than A, C, G and U in some sequence";
    // In the unresolved set the sites 1 to 3 each hold an N and site 4 a gap, so none is left. In
    // the set that fails to give a tree, each pair differs at 4 of its 8 sites, and only by A
    // against G.
    const std::vector<Case> cases = {
        {"AnaAlpha", three, "AA", "Only nucleotide sequences are accepted for estimating alpha."},
        {"AnaInvariant", three, "AA", "This function works only for nucleotide sequences at present"},
        {"AnaTestDistr", three, "AA", "Substitutions are counted along a tree that baseml reconstructs"},
        {"AnaAlpha", {}, "NonProtein", empty},
        {"AnaInvariant", {}, "NonProtein", empty},
        {"AnaTestDistr", {}, "NonProtein", empty},
        {"AnaAlpha", {"ACGU", "ACG", "ACGU"}, "NonProtein", unaligned},
        {"AnaInvariant", {"ACGU", "ACG", "ACGU"}, "NonProtein", unaligned},
        {"AnaTestDistr", {"ACGU", "ACG", "ACGU"}, "NonProtein", unaligned},
        {"AnaAlpha", {"ACGU", "ACGA"}, "NonProtein", two},
        {"AnaInvariant", {"ACGU", "ACGA"}, "NonProtein", two},
        {"AnaTestDistr", {"ACGU", "ACGA"}, "NonProtein", two},
        {"AnaAlpha", {"ANGU", "NCGA", "ACN-"}, "NonProtein", unresolved},
        {"AnaTestDistr", {"ANGU", "NCGA", "ACN-"}, "NonProtein", unresolved},
        {"AnaAlpha", {"AAGGAGAG", "AGGGAAGA", "GAGAAGGA"}, "NonProtein", "Tree building failed."},
        {"AnaTestDistr", {"AAGGAGAG", "AGGGAAGA", "GAGAAGGA"}, "NonProtein", "Tree building failed."},
    };
    for (const Case& c : cases) {
        Load(c.seqs, c.type);
        // Load has cleared the undo levels, so this makes exactly one. A refused command that
        // added or dropped a level would show in the count below.
        sequence::PushSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
        const sequence::SeqBuffer before = sequence::tSeq();
        ui.answerMessage(MsgResult::OK);
        window->runCommand(c.command);
        ASSERT_FALSE(ui.messages.empty());
        EXPECT_EQ(ui.messages.back().text.substr(0, c.message.size()), c.message) << c.command;
        // The marker is not written again between cases, since no case may change the display.
        EXPECT_EQ(Display(), "before") << c.command;
        EXPECT_EQ(sequence::tSeq(), before);
        EXPECT_EQ(sequence::iNumUndo(), 1);
        ExpectNothingLeft();
    }
    // A reconstruction file that lists no branches.
    Load({"ACGU", "ACGA", "AGGU"}, "NonProtein", folder / "x.rst");
    // Load leaves the branch labels alone, so those of an earlier run are removed by hand to get a
    // file without branches.
    sequence::sPairLabel().clear();
    for (const char* command : {"AnaAlpha", "AnaTestDistr", "AnaInvariant"}) {
        ui.answerMessage(MsgResult::OK);
        window->runCommand(command);
        EXPECT_EQ(ui.messages.back().text,
                  "The input file lists no branches of a tree, so no substitutions can be counted along them.");
        EXPECT_EQ(Display(), "before");
    }
}

}  // namespace
}  // namespace korvi::app
