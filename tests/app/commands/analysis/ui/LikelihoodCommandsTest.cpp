// Phylogenetics > Maximum Likelihood from the loaded sequences to the
// display: the commands' checks, the search window's handlers, and each run
// through the window to its report and the tree window.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTest>
#include <QTextEdit>

#include "app/frmStart.h"
#include "phylo/ml/BestNucModel.h"
#include "phylo/ml/DNAMLPlusRun.h"
#include "phylo/ml/ui/frmDNAMLOpt.h"
#include "phylo/ml/ui/frmDNAMLPlus.h"
#include "phylo/ml/ui/frmMLBestModel.h"
#include "seqio/buffer/DoSeqMult.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {
namespace {

using phylo::frmDNAMLOpt;
using test::Click;
using test::Control;
using test::ScriptedHost;
using test::UseHost;

// Five aligned sequences of 47 letters each, without a gap. The reports tested below quote these
// figures ("5 aligned sequences of 47 sites"), so changing a length or the count here means
// changing those texts, the lSetSeqLen of 47 and the five-name tree files too.
const std::vector<std::string> kMLNuc{
    "ACGUUGCAAGCUAGCUAGGAUCCAUGCAAGUCGAUCGAUCGGAUCCA", "ACGUUGCAAGCUUGCUAGGAUCCAUGCAAGUCGAUCGUUCGGAUCCA",
    "ACGAUGCAUGCUAGCUAGCAUCCAUGGAAGUCGAUCGAUCGGUUCCA", "ACGAUGCAUGCUAGCAAGCAUCCUUGGAAGUCGAACGAUCGGUUCCA",
    "UCGAUGCAUGGUAGCAAGCAUCCUUGGAAGACGAACGAUCGCUUCCA"};
// Five sequences of 27 amino acids with no J among them, because ProtML refuses a J by naming its
// site and sequence. The same set doubles as the wrong kind of input for the nucleotide commands.
const std::vector<std::string> kMLProt{"MKVLAAGIVGLLLAQSTREDNHYPWFC", "MKVLSAGIVGLLLAQSTKEDNHYPWFC",
                                     "MRVLAAGLVGLILSQTTREENHFPWYC", "MRILAEGLVGLILSQTTREENHFPWYC",
                                     "MRILAEGMIGLVLSQTSRDENHFPWYS"};

// Rebuilds the shared buffer from nothing so no field survives from an earlier load. Names are s1,
// s2 and so on, which the tree files in these tests rely on. The length comes from the first
// sequence, so seqs must not be empty; `aligned` only sets the flag and nothing here compares the
// lengths.
void LoadForML(const std::vector<std::string>& seqs, const std::string& type, bool aligned = true) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b = sequence::SeqBuffer{};
    for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
    b.sSeq = seqs;
    b.bAligned = aligned;
    b.sSeqType = type;
}

// The display's text with its lines joined, so that a sentence is found
// wherever the caption was wrapped.
std::string ShownText(frmStart& window) {
    std::string text = window.RichTextBox1()->toPlainText().toStdString();
    // Each line break becomes one space and other spacing is kept, so column headings with runs of
    // spaces can still be matched exactly.
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Runs the command, working the window with `drive` while it is up.
std::string RunMLWith(frmStart& window, const char* command, std::function<void(frmDNAMLOpt&)> drive) {
    // The handler has to be registered before the command starts, because runCommand comes back
    // only when the window is finished with. By then the display holds the result, which is why
    // the text can be read straight afterwards.
    test::WhenShown<frmDNAMLOpt>(std::move(drive));
    window.runCommand(command);
    return ShownText(window);
}

// Each test loads the buffer it needs and leaves it empty for the next.
class LikelihoodCommands : public ::testing::Test {
protected:
    void TearDown() override { sequence::tSeq() = sequence::SeqBuffer{}; }
};

// Each refusal is provoked by a buffer that breaks one rule, and the answer to its message is
// queued before the command runs. Two unaligned sequences give the message about three sequences,
// which shows that the count is tested before the alignment.
TEST_F(LikelihoodCommands, ChecksBeforeTheWindow) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    frmStart window;
    struct Case {
        const char* command;
        std::vector<std::string> seqs;
        std::string type;
        bool aligned;
        std::string message;
    };
    // Shared by DNAML and DNAML+, which word this refusal identically.
    const std::string kThree = "You must have at least three sequences to make a tree.";
    const std::vector<Case> cases{
        {"PhylFastDNAML", {}, "NonProtein", true, "Please read a sequence file first."},
        {"PhylFastDNAML", {"ACGU", "ACGA"}, "NonProtein", false, kThree},
        {"PhylFastDNAML", kMLNuc, "NonProtein", false, "The sequences are not aligned. Operation aborted."},
        {"PhylFastDNAML", kMLProt, "AA", true,
         "DNAML is for nucleotide sequences only, but the sequences in the buffer are amino acid sequences."},
        {"PhylMLProtML", kMLNuc, "Standard", true, "ProtML is for amino acid sequences only, but the sequences in the"},
        {"PhylMLProtML", {"MEJK", "MEKK", "MEKL"}, "AA", true, "The letter \"J\" at site 3 of sequence 1"},
        {"PhylDNAMLPlus", kMLProt, "AA", true, "DNAML+ is for nucleotide sequences only, but the sequences in KORVI's"},
        {"PhylDNAMLPlus", {"ACGU", "ACGA"}, "NonProtein", true, kThree},
    };
    for (const Case& k : cases) {
        // An empty list needs its own branch, since LoadForML reads the first sequence to get the
        // length.
        if (k.seqs.empty()) sequence::tSeq() = sequence::SeqBuffer{};
        else LoadForML(k.seqs, k.type, k.aligned);
        ui.answerMessage(MsgResult::OK);
        window.runCommand(k.command);
        // Stops the test here if the command said nothing, because back() on an empty list is
        // undefined.
        ASSERT_FALSE(ui.messages.empty());
        // Only the opening of the message is compared, as some expected texts stop partway. If the
        // real message is shorter than the expected opening, substr returns all of it and the
        // comparison fails.
        EXPECT_EQ(ui.messages.back().text.substr(0, k.message.size()), k.message) << k.command;
        // No modal window may be left up after a refusal; one would mean that the command went
        // past its check.
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    }
    // Reconstructed sequences in the buffer: only DNAML+ refuses them.
    LoadForML(kMLNuc, "NonProtein");
    // One name beginning with "node #" is enough for the refusal. The ancestral-state run further
    // down leaves names of this form in the buffer, so its output cannot be fed back in as data.
    sequence::tSeq().sSeqName.back() = "node #7";
    ui.answerMessage(MsgResult::OK);
    window.runCommand("PhylDNAMLPlus");
    EXPECT_EQ(ui.messages.back().text, "The sequences in KORVI include reconstructed sequences and are not be used for "
                                       "phylogenetic reconstruction.");
    // The indel warning: Yes quits; No goes on to the model-based window.
    sequence::tSeq().sSeqName.back() = "s5";
    ui.answerMessage(MsgResult::Yes);
    window.runCommand("PhylDNAMLPlus");
    // The Yes and No buttons identify the latest message as the warning and not one of the
    // single-answer refusals. It appears even though kMLNuc has no gaps, so the DNAML+ tests on
    // this data have to script an answer for it.
    EXPECT_EQ(ui.messages.back().buttons, MsgButtons::YesNo);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// Two runs of the same command: a tree search with a chosen model, then an evaluation of one user
// tree that also reconstructs the ancestral sequences and replaces the buffer with them.
TEST_F(LikelihoodCommands, DNAMLPlusSearchAndAncestralStates) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    LoadForML(kMLNuc, "NonProtein");
    // The path need not exist. It is set so that the second run has a name from which to derive
    // its own: seq.fas becomes seq.RST in the same folder.
    seqio::sSeqFile() = "/data/seq.fas";
    frmStart window;
    ui.answerMessage(MsgResult::No);  // the indel warning: go on
    test::WhenShown<phylo::frmDNAMLPlus>([](phylo::frmDNAMLPlus& w) {
        EXPECT_EQ(w.windowTitle(), "Phylogenetics with maximum likelihood");
        EXPECT_EQ(Control<QComboBox>(w, "cboSubModel")->currentText(), "F84");
        EXPECT_FALSE(Control<QCheckBox>(w, "chkVarRate")->isEnabled());  // 47 sites: no estimate
        // Without rate variation there is no alpha to fix; the frequency
        // grid holds the four bases and nothing below them.
        EXPECT_TRUE(Control<QCheckBox>(w, "chkFixAlpha")->isHidden());
        EXPECT_TRUE(Control<QLineEdit>(w, "txtAlpha")->isHidden());
        auto* grid = Control<QTableWidget>(w, "fgrNucFreq");
        EXPECT_EQ(grid->rowCount(), 4);
        EXPECT_EQ(grid->viewport()->height(), 4 * grid->rowHeight(0));
        // Entry 4 of the model list is HKY85, as the sentence expected in the report confirms.
        // Reordering that list would break this line.
        Control<QComboBox>(w, "cboSubModel")->setCurrentIndex(4);
        Click(w, "cmdGo");
    });
    window.runCommand("PhylDNAMLPlus");
    std::string shown = ShownText(window);
    EXPECT_NE(shown.find("with the HKY85 substitution model, no molecular clock and no rate heterogeneity"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find(phylo::kDNAMLPlusCredit), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);

    // One user tree with ancestral states: the display shows the buffer.
    test::TempFolder folder;
    // The tips must carry the names given by LoadForML. Three branches meet at the outermost
    // level, (s1,s2), s3 and (s4,s5), which makes the tree unrooted.
    test::WriteWholeFile(folder / "t.nhm", "((s1,s2),s3,(s4,s5));");
    ui.answerMessage(MsgResult::No);
    ui.answerFile(folder / "t.nhm");
    ui.answerMessage(MsgResult::OK);  // the reminder to check the trees
    test::WhenShown<phylo::frmDNAMLPlus>([](phylo::frmDNAMLPlus& w) {
        // Run mode 1 evaluates trees from a file. The box for ancestral states is expected to be
        // visible in this mode, so the mode is set before the box is clicked.
        Control<QComboBox>(w, "cboRunMode")->setCurrentIndex(1);
        EXPECT_TRUE(Control<QCheckBox>(w, "chkGetAnc")->isVisible());
        Click(w, "chkGetAnc");
        Click(w, "cmdGo");
    });
    window.runCommand("PhylDNAMLPlus");
    EXPECT_EQ(seqio::sSeqFile(), "/data/seq.RST");
    // More than the five loaded sequences means that the reconstructed ones were added. They come
    // after the originals, so the last name is the one tested for "node #".
    EXPECT_GT(sequence::tSeq().lNumSeq, 5);
    EXPECT_EQ(sequence::tSeq().sSeqName.back().substr(0, 6), "node #");
    shown = ShownText(window);
    EXPECT_NE(shown.find("node #"), std::string::npos) << shown;
    sequence::tSeq() = sequence::SeqBuffer{};
    // TearDown resets the sequence buffer but not the file name, so without this line seq.RST
    // would carry over into later tests.
    seqio::sSeqFile().clear();
}

TEST_F(LikelihoodCommands, DNAMLSearchReachesTheDisplayAndTheTreeWindow) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    LoadForML(kMLNuc, "NonProtein");
    frmStart window;
    const std::string shown = RunMLWith(window, "PhylFastDNAML", [](frmDNAMLOpt& w) {
        EXPECT_EQ(w.windowTitle(), "DNAML options");
        EXPECT_EQ(Control<QLabel>(w, "lblTTR")->text(), "s/v ratio");
        EXPECT_EQ(Control<QTableWidget>(w, "fgrNucFreq")->item(3, 0)->text(), "T or U");
        // Three run modes are offered for a single data set; with several sets the same list has
        // only two.
        EXPECT_EQ(Control<QComboBox>(w, "cboRunMode")->count(), 3);
        Click(w, "optUserTTR");
        EXPECT_TRUE(Control<QLineEdit>(w, "txtUserTTR")->isVisible());
        // The trailing zero matters, because the caption is expected to repeat "2.50".
        Control<QLineEdit>(w, "txtUserTTR")->setText("2.50");
        Click(w, "cmdGo");
    });
    EXPECT_NE(shown.find("Caption for your manuscript: Phylogenetic tree from 5 aligned sequences of 47 sites"),
              std::string::npos)
        << shown;
    EXPECT_NE(shown.find("The user-specified transition/transversion is 2.50. s1 is chosen"), std::string::npos);
    EXPECT_NE(shown.find(phylo::kDNAMLCredit), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    // A plain search hands over type 0, while the resampling test below expects type 2 for the
    // same command.
    EXPECT_EQ(ui.trees[0].treeType, 0);
    EXPECT_EQ(sequence::tSeq().sSeq, kMLNuc);  // the buffer is left as it was

    // Cancel after a completed run: nothing new reaches the display.
    window.RichTextBox1()->setPlainText("kept");
    RunMLWith(window, "PhylFastDNAML", [](frmDNAMLOpt& w) { Click(w, "cmdCancel"); });
    EXPECT_EQ(ShownText(window), "kept");
}

// ProtML uses the same window class as DNAML with other labels: the four frequency rows name amino
// acid groups such as SP and LNP instead of bases. The recoding must stay inside the run, so the
// buffer is compared with the original amino acids at the end.
TEST_F(LikelihoodCommands, ProtMLRecodesAndReportsWithoutTheCredit) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    LoadForML(kMLProt, "AA");
    frmStart window;
    const std::string shown = RunMLWith(window, "PhylMLProtML", [](frmDNAMLOpt& w) {
        EXPECT_EQ(Control<QLabel>(w, "lblTTR")->text(), "s/p ratio");
        EXPECT_EQ(Control<QTableWidget>(w, "fgrNucFreq")->item(0, 0)->text(), "SP");
        EXPECT_EQ(Control<QTableWidget>(w, "fgrNucFreq")->item(3, 0)->text(), "LNP");
        Click(w, "cmdGo");
    });
    EXPECT_NE(shown.find("with the tetra-group AA model."), std::string::npos) << shown;
    EXPECT_EQ(shown.find(phylo::kDNAMLCredit), std::string::npos);
    EXPECT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(sequence::tSeq().sSeq, kMLProt);
}

// The window is opened twice and cancelled both times, so only the handlers are tested. They must
// undo impossible choices, keep captions in step with their controls and pass settings on to the
// shared state.
TEST_F(LikelihoodCommands, WindowHandlersKeepTheSettingsConsistent) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    // Three sequences allow just one unrooted tree, so resampling could not change the branching
    // order. The handler therefore clears the box again and explains why.
    LoadForML(std::vector<std::string>(kMLNuc.begin(), kMLNuc.begin() + 3), "NonProtein");
    frmStart window;
    ui.answerMessage(MsgResult::OK);
    RunMLWith(window, "PhylFastDNAML", [&](frmDNAMLOpt& w) {
        // Three sequences: one tree only, said once.
        Click(w, "chkResample");
        EXPECT_FALSE(Control<QCheckBox>(w, "chkResample")->isChecked());
        Click(w, "cmdCancel");
    });
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text.substr(0, 30), "You have only three OTUs, i.e.");

    LoadForML(kMLNuc, "NonProtein");
    // Emptying the record lets the second half count its own messages from index 0.
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);  // user-tree and resampling conflict
    ui.answerMessage(MsgResult::OK);  // user input of frequencies
    RunMLWith(window, "PhylFastDNAML", [&](frmDNAMLOpt& w) {
        Click(w, "chkResample");
        EXPECT_EQ(Control<QLineEdit>(w, "txtNumResample")->text(), "10");
        EXPECT_TRUE(Control<QRadioButton>(w, "optBootstrap")->isChecked());
        EXPECT_FALSE(Control<QCheckBox>(w, "chkGlobal")->isEnabled());
        // Resampling is still ticked here, so choosing user trees raises the conflict message and
        // the list falls back to entry 0. The box is then unticked to leave the window free for
        // the next steps.
        Control<QComboBox>(w, "cboRunMode")->setCurrentIndex(1);
        EXPECT_EQ(Control<QComboBox>(w, "cboRunMode")->currentIndex(), 0);
        Click(w, "chkResample");
        Click(w, "chkJumble");
        const QString caption = Control<QCheckBox>(w, "chkJumble")->text();
        // The seed is the last word of the caption. If that word were not a number, toInt would
        // give 0 and the tests on the seed would fail.
        const int seed = caption.section(' ', -1).toInt();
        EXPECT_TRUE(caption.startsWith("Randomize input order with the random seed = "));
        // Seeds have the form 4k + 1. The bounds fit this: 5 is 4 x 1 + 1 and 32765 is 4 x 8191 +
        // 1.
        EXPECT_EQ(seed % 4, 1);
        EXPECT_GE(seed, 5);
        EXPECT_LE(seed, 32765);
        Click(w, "chkJumble");
        EXPECT_EQ(Control<QCheckBox>(w, "chkJumble")->text(), "Randomize input order");
        Click(w, "chkGlobal");
        EXPECT_TRUE(Control<QSpinBox>(w, "udN1")->isVisible());
        EXPECT_EQ(Control<QSpinBox>(w, "udN1")->maximum(), 2);
        Control<QSpinBox>(w, "udN2")->setValue(2);
        EXPECT_EQ(Control<QLabel>(w, "lblN2")->text(), "2");
        // The setting is read from the shared state while the window is still open, which shows
        // that the spin box writes through at once and does not wait for Go.
        EXPECT_EQ(frmDNAMLOpt::State().w.lNumCrossLocal, 2);

        auto* grid = Control<QTableWidget>(w, "fgrNucFreq");
        Control<QComboBox>(w, "cboNucFreq")->setCurrentIndex(2);
        EXPECT_EQ(grid->item(2, 1)->text(), "0.25");
        grid->setCurrentCell(1, 1);
        // The first key typed into a cell replaces its content and the next one is appended: 0.25
        // becomes 3, then 35. Code 8 is Backspace and takes the last character off again.
        w.fgrNucFreq_KeyPress('3');
        w.fgrNucFreq_KeyPress('5');
        EXPECT_EQ(grid->item(1, 1)->text(), "35");
        w.fgrNucFreq_KeyPress(8);
        EXPECT_EQ(grid->item(1, 1)->text(), "3");
        grid->setCurrentCell(3, 1);
        // Code 13 is Enter. On row 3, the row for T or U, the selection must stay where it is.
        w.fgrNucFreq_KeyPress(13);
        EXPECT_EQ(grid->currentRow(), 3);
        Click(w, "cmdCancel");
    });
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text.substr(0, 55), "Warning:  The User-Tree and Resample options conflict: ");
}

// Go is pressed twice in one showing: a count of 1 is refused and leaves the window open with its
// choices, then 4 is accepted and the run goes through.
TEST_F(LikelihoodCommands, ResamplingCountRefusedThenRun) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    LoadForML(kMLNuc, "NonProtein");
    frmStart window;
    ui.answerMessage(MsgResult::OK);
    const std::string shown = RunMLWith(window, "PhylFastDNAML", [&](frmDNAMLOpt& w) {
        Click(w, "chkResample");
        Click(w, "optJackknife");
        Control<QLineEdit>(w, "txtNumResample")->setText("1");
        Click(w, "cmdGo");
        EXPECT_TRUE(w.isVisible());  // refused: the window stays with its settings
        EXPECT_TRUE(Control<QRadioButton>(w, "optJackknife")->isChecked());
        Control<QLineEdit>(w, "txtNumResample")->setText("4");
        Click(w, "cmdGo");
    });
    EXPECT_EQ(ui.messages[0].text, "You have chosen bootstrapping. The number of resamples should be at least 2.");
    EXPECT_NE(shown.find("and 4 jackknife samples."), std::string::npos) << shown;
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].treeType, 2);
    // Read after the window has closed, so the jackknife choice has to be held in the state shared
    // between showings and not in the controls.
    EXPECT_FALSE(frmDNAMLOpt::State().bBootstrap);  // carried to the next showing
}

// The job chooser's likelihood task opens the window on every set.
TEST_F(LikelihoodCommands, SeveralDataSetsFromTheJobChooser) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    // A reference to the shared set, so the assignments below fill the data that DoDNAMLMult works
    // on. The fields must agree with each other: two sets, two lengths, and five names for five
    // sequences per set.
    seqio::MultSetData& r = seqio::tMultSet();
    r = seqio::MultSetData{};
    r.sSeqName = {"a", "b", "c", "d", "e"};
    r.lNumSeqPerSet = 5;
    r.vSeqSet = {kMLNuc, kMLNuc};
    r.lSetSeqLen = {47, 47};
    r.lNumSet = 2;
    r.bAligned = true;
    r.bIsNuc = true;
    std::string sOut;
    // DoDNAMLMult is called directly instead of through a menu command. WhileShown runs it, lets
    // the second function work the window, and passes its result back.
    const bool done = test::WhileShown<frmDNAMLOpt, bool>(
        [&] { return frmDNAMLOpt::DoDNAMLMult(sOut); },
        [](frmDNAMLOpt& w) {
            EXPECT_EQ(Control<QComboBox>(w, "cboRunMode")->count(), 2);
            EXPECT_FALSE(Control<QCheckBox>(w, "chkResample")->isEnabled());
            EXPECT_FALSE(Control<QSpinBox>(w, "udNumTree2Keep")->isEnabled());
            EXPECT_FALSE(Control<QWidget>(w, "frFreq")->isVisible());
            Click(w, "cmdGo");
        });
    EXPECT_TRUE(done);
    // This is the raw report and has not been through ShownText, so the wrapped caption still
    // contains its carriage return and line feed.
    EXPECT_NE(sOut.find("Phylogenetic analysis of 2 sets of aligned\r\nsequences"), std::string::npos) << sOut;
    EXPECT_NE(sOut.find(phylo::kDNAMLCredit), std::string::npos);
    // The fixture clears only the single-set buffer, so this one has to be emptied here.
    r = seqio::MultSetData{};
}

TEST_F(LikelihoodCommands, BestModelChecks) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    frmStart window;
    sequence::tSeq() = sequence::SeqBuffer{};
    ui.answerMessage(MsgResult::OK);
    window.runCommand("PhylBestNucModel");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence to test the molecular clock hypothesis.");
    LoadForML(kMLProt, "AA");
    // For amino acids the message is a question, and No ends the command.
    ui.answerMessage(MsgResult::No);
    window.runCommand("PhylBestNucModel");
    EXPECT_EQ(ui.messages.back().text.substr(0, 50), "This test is used only for nucleotide sequences, b");
    LoadForML(kMLNuc, "NonProtein", false);
    ui.answerMessage(MsgResult::OK);
    window.runCommand("PhylBestNucModel");
    EXPECT_EQ(ui.messages.back().text, "Please align the sequences first by clicking\r\n\r\n  Sequence|Align sequences with Clustal");
    // Closed without a run: the display keeps its text.
    LoadForML(kMLNuc, "NonProtein");
    window.RichTextBox1()->setPlainText("kept");
    ui.answerMessage(MsgResult::No);
    // Go without a tree gives a message and leaves the window open, so this answer is used up
    // while the handler is running.
    ui.answerMessage(MsgResult::OK);  // Go! before a tree
    test::WhenShown<phylo::frmMLBestModel>([&](phylo::frmMLBestModel& w) {
        Click(w, "cmdGo");
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(ui.messages.back().text,
                  "You should select 'New tree' or 'Tree from tree file' to obtain an unrooted tree first.");
    });
    window.runCommand("PhylBestNucModel");
    EXPECT_EQ(ShownText(window), "kept");
}

TEST_F(LikelihoodCommands, BestModelFromATreeFile) {
    test::EnsureQApplication();
    ScriptedHost ui;
    UseHost use(ui);
    test::TempFolder folder;
    test::WriteWholeFile(folder / "t.nhm", "((s1,s2),s3,(s4,s5));");
    // Only two branches meet at the outermost level here, ((s1,s2),s3) and (s4,s5), so the tree
    // counts as rooted. The other file describes the same grouping with three branches at that
    // level.
    test::WriteWholeFile(folder / "rooted.nhm", "(((s1,s2),s3),(s4,s5));");
    LoadForML(kMLNuc, "NonProtein");
    frmStart window;
    ui.answerMessage(MsgResult::No);  // the indel warning: go on
    ui.answerFile(folder / "rooted.nhm");
    ui.answerMessage(MsgResult::OK);  // rooted tree refused
    ui.answerFile(folder / "t.nhm");
    // Registers a one-time visit to the tree editor, whose exit action closes it. It has to be
    // called again before each click on the tree-file option, because each click opens a new
    // editor that would otherwise wait for input.
    auto exportTree = [] {
        test::WhenModal<tree::frmUserTree>(
            [](tree::frmUserTree& editor) { editor.findChild<QAction*>("FileExit")->trigger(); });
    };
    test::WhenShown<phylo::frmMLBestModel>([&](phylo::frmMLBestModel& w) {
        exportTree();
        Click(w, "optUserTree");
        EXPECT_EQ(ui.messages.back().text,
                  "The tree is rooted. For evaluating substitution models you should use an unrooted tree.");
        // A refused tree must not be kept, or Go could evaluate the models on it.
        EXPECT_TRUE(w.tree().empty());
        exportTree();
        Click(w, "optUserTree");
        // Inside the window the names are replaced by numbered ones counted from 0, so s1 is xzxz0
        // and s5 is xzxz4. The report has to show the original names again, which is tested after
        // the run.
        EXPECT_EQ(w.tree(), "((xzxz0,xzxz1),xzxz2,(xzxz3,xzxz4));");
        // Once a tree has been accepted, the other way of obtaining one is closed.
        EXPECT_FALSE(Control<QRadioButton>(w, "optNewTree")->isEnabled());
        Click(w, "cmdGo");
    });
    window.runCommand("PhylBestNucModel");
    const std::string shown = ShownText(window);
    EXPECT_NE(shown.find("Finding the best nucleotide substitution model:"), std::string::npos) << shown;
    EXPECT_NE(shown.find("((s1,s2),s3,(s4,s5));"), std::string::npos);
    EXPECT_NE(shown.find("Comparison     lnL_General lnL_Special"), std::string::npos);
    EXPECT_NE(shown.find(phylo::kPamlCredit), std::string::npos);
    EXPECT_EQ(sequence::tSeq().sSeq, kMLNuc);
}

}  // namespace
}  // namespace korvi::app
