// Phylogenetics > Distance Methods over the loaded sequences: the buffer
// checks, the distance-method window on the prepared buffer, its report in
// the display, and the buffer as it was afterwards.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <functional>

#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// Fills the shared buffer with sequences of any type. `names` and `seqs` should have the same
// count, as the number of sequences is taken from `names` alone.
void Load(Strings names, Strings seqs, const std::string& type, bool aligned = true) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer& b = tSeq();
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    // Both sizes are read before the lists are moved into the buffer below; afterwards the
    // parameters can no longer be relied on.
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs.front().size());
    b.sSeqName = std::move(names);
    b.sSeq = std::move(seqs);
    b.bAligned = aligned;
    b.sSeqType = type;
    // Plain nucleotides and proteins get frame 0. Any other type, such as "Standard" for the
    // coding sequences here, gets frame 1.
    b.iReadingFrame = type == "NonProtein" || type == "AA" ? 0 : 1;
}

// Works the distance-method window once its modal show runs; `press` names
// the button that ends it.
void WhenDistWindowShows(std::function<void(tree::frmDistOpt&)> look, const char* press) {
    // This only sets the handler, so it must come before the runCommand that opens the window.
    // `look` runs first and `press` last, because the button ends the window and its settings have
    // to be made by then.
    test::WhenShown<tree::frmDistOpt>([look, press](tree::frmDistOpt& w) {
        look(w);
        w.findChild<QPushButton*>(press)->click();
    });
}

// Returns the entries in the list's own order; a caller that does not care about the order has to
// sort them.
Strings Outgroups(tree::frmDistOpt& w) {
    Strings names;
    auto* list = w.findChild<QComboBox*>("cboOG");
    for (int i = 0; i < list->count(); ++i) names.push_back(list->itemText(i).toStdString());
    return names;
}

// The answers and the window handler are set up first, then the command is run. Many checks
// compare the shared buffer before and after, since the command may change it for the window and
// has to put it back.
class DistSeqCommand : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        using namespace sequence;
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

// The brackets in "A(1)" are deliberate: they are part of tree notation, so the name cannot stand
// in a tree as it is.
const Strings kNames{"A(1)", "B", "C", "D"};
const Strings kNuc{"AAGGCCUUAAGGCCUUAAGG", "AAGGCCUUAAGGCCUUAAGA", "AAGGCCUAAAGGCAUUACGG", "UAGGCAUAAAGCCAUUUCGC"};

TEST_F(DistSeqCommand, RefusedBuffersLeaveTheDisplayAlone) {
    struct Case {
        const char* command;
        Strings names;
        bool aligned;
        std::string type;
        std::string message;
    };
    // The first two cases show the order of the checks: an empty buffer marked unaligned is
    // refused for the alignment, and for having no sequences only when marked aligned. The last
    // shows that PhyPheneticsRNA does not refuse on the alignment flag first.
    const Case cases[] = {
        {"PhylDistAligned", {}, false, "NonProtein", "The sequences are not aligned. Operation aborted"},
        {"PhylDistAligned", {}, true, "NonProtein", "Please read a sequence file first."},
        {"PhylDistAligned", {"A"}, true, "NonProtein", "You must have at least two sequences to compute distances."},
        {"PhylDistAligned", {"A", "B", "C"}, false, "NonProtein", "The sequences are not aligned. Operation aborted"},
        {"PhyPheneticsRNA", {}, false, "NonProtein", "Please read a sequence file first."},
    };
    for (const Case& c : cases) {
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        // Makes one copy of "ACGU" for each name, so the sequences are of equal length and the
        // flag alone decides what counts as aligned.
        Load(c.names, Strings(c.names.size(), "ACGU"), c.type, c.aligned);
        window->runCommand(c.command);
        ASSERT_EQ(ui.messages.size(), 1u) << c.command;
        EXPECT_EQ(ui.messages[0].text, c.message) << c.command;
        EXPECT_EQ(Display(), "before");
    }
    // Proteins have no secondary structure: the buffer is shown, then the warning.
    ui.messages.clear();
    // Three proteins would be enough for a tree, so the refusal can only come from the type.
    ui.answerMessage(MsgResult::OK);
    Load({"p", "q", "r"}, {"MKV", "MKL", "MRL"}, "AA");
    window->runCommand("PhyPheneticsRNA");
    EXPECT_EQ(ui.messages.at(0).title, "Warning!");
    EXPECT_NE(Display().find("MKL"), std::string::npos);
}

TEST_F(DistSeqCommand, AlignedSequencesGiveTheReportAndTheBufferStaysAsItWas) {
    Load(kNames, kNuc, "NonProtein");
    // This is a full copy, taken before the command can rename or reorder anything.
    const sequence::SeqBuffer before = sequence::tSeq();
    const std::int16_t levels = sequence::iNumUndo();
    WhenDistWindowShows(
        [](tree::frmDistOpt& w) {
            Strings names = Outgroups(w);  // in divergence order
            std::sort(names.begin(), names.end());
            // The window has the brackets replaced by underscores. The extra parentheses around
            // the list keep the macro from splitting it at its commas.
            EXPECT_EQ(names, (Strings{"A_1_", "B", "C", "D"}));
            w.findChild<QComboBox*>("cboNucAADis")->setCurrentIndex(3);  // K80
        },
        "cmdDone");
    window->runCommand("PhylDistAligned");
    EXPECT_EQ(Display().rfind("Tree caption: Phylogenetic tree from 4 aligned sequences of 20 sites", 0), 0u)
        << Display();
    ASSERT_EQ(ui.trees.size(), 1u);
    // Compares the whole buffer, so the name must read "A(1)" again.
    EXPECT_EQ(sequence::tSeq(), before);
    EXPECT_EQ(sequence::iNumUndo(), levels);
}

TEST_F(DistSeqCommand, TheWindowsDefaultsGiveACompositeTree) {
    Load(kNames, kNuc, "NonProtein");
    ui.messages.clear();
    // The handler changes nothing before it presses the button, so the window's own settings are
    // what is tested.
    WhenDistWindowShows([](tree::frmDistOpt&) {}, "cmdDone");
    window->runCommand("PhylDistAligned");
    const std::string report = Display();
    EXPECT_EQ(report.rfind("Tree caption: Phylogenetic tree from 4 aligned sequences of 20 sites", 0), 0u) << report;
    EXPECT_NE(report.find("MLCompositeTN93 distance"), std::string::npos) << report;
    EXPECT_NE(report.find("Details of distance computation:"), std::string::npos) << report;
    EXPECT_EQ(report.find("cannot be computed"), std::string::npos);
    EXPECT_EQ(report.find("NaN"), std::string::npos);
    ASSERT_EQ(ui.trees.size(), 1u);
    // A distance that failed could be reported in a box and not in the report, so both places are
    // searched.
    for (const auto& m : ui.messages) EXPECT_EQ(m.text.find("cannot be computed"), std::string::npos) << m.text;
}

TEST_F(DistSeqCommand, CodonsTrimmedForTheWindowAreBackAfterACancel) {
    // The third sequence holds an N in its second codon: trimming drops that codon.
    Load({"a", "b", "c"}, {"AUGAAACCC", "AUGAAGCCC", "AUGANGCCU"}, "Standard");
    const sequence::SeqBuffer before = sequence::tSeq();
    // The command asks two questions in this order, and the replies must be scripted in the same
    // order.
    ui.answerMessage(MsgResult::No);   // codon-based distances
    ui.answerMessage(MsgResult::Yes);  // let the program delete unresolved codons
    std::int32_t seenLength = 0;
    WhenDistWindowShows(
        [&seenLength](tree::frmDistOpt&) {
            EXPECT_EQ(tree::frmDistOpt::State().iInputKind, tree::DistInputKind::Codon);
            // Capturing by reference works because the handler runs inside runCommand, while
            // seenLength still exists.
            seenLength = sequence::tSeq().lSeqLen;
        },
        "cmdCancel");
    window->runCommand("PhylDistAligned");
    // The third sequence reads AUG ANG CCU. Dropping the second codon from all three leaves 9 - 3
    // = 6 sites, and this is what the window sees.
    EXPECT_EQ(seenLength, 6);
    EXPECT_EQ(ui.messages.at(1).title, "Warning");
    EXPECT_EQ(Display(), "before");
    // Length and sequences are those from before the trimming, and the next check makes sure that
    // no undo level is left behind.
    EXPECT_EQ(sequence::tSeq(), before);
    EXPECT_EQ(sequence::iNumUndo(), 0);
}

TEST_F(DistSeqCommand, StructureTreesDropTheGapsOnlyWhenAskedAndShowTheWindowsFailure) {
    Load({"a", "b", "c"}, {"GGGAA-CCC", "GGGAAUCCC", "GGAAACCCC"}, "NonProtein");
    // After a No the command must end without a window, so no handler is set for this run.
    ui.answerMessage(MsgResult::No);
    window->runCommand("PhyPheneticsRNA");
    EXPECT_EQ(ui.messages.at(0).text, "Your sequences are aligned. Do you want KORVI to delete the gap and proceed?");
    EXPECT_EQ(sequence::tSeq().sSeq[0], "GGGAA-CCC");

    ui.answerMessage(MsgResult::Yes);
    // Cancel does not undo the removal of gaps, unlike the trimming of codons, which is taken
    // back.
    WhenDistWindowShows([](tree::frmDistOpt&) {}, "cmdCancel");
    window->runCommand("PhyPheneticsRNA");
    EXPECT_EQ(sequence::tSeq().sSeq[0], "GGGAACCC");  // the gaps stay removed
    EXPECT_EQ(sequence::tSeq().lSeqLen, 8);         // and the length and flag follow them
    EXPECT_FALSE(sequence::tSeq().bAligned);
    EXPECT_EQ(Display(), "before");

    // Unaligned sequences go straight to the window; its failure (a sequence
    // too long to fold) is boxed, then the display holds the report and the
    // reason.
    sequence::tSeq().sSeq[0] = std::string(9000, 'G');
    // The flag is still false from the run above, so no question about gaps comes first and the
    // one box counted below is the failure.
    ui.messages.clear();
    ui.answerMessage(MsgResult::OK);
    WhenDistWindowShows([](tree::frmDistOpt&) {}, "cmdDone");
    window->runCommand("PhyPheneticsRNA");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error in frmDistOpt.RunDist");
    const std::string shown = Display();
    // Skips blank lines before the text. The rest must be the reason alone, with nothing after it.
    EXPECT_EQ(shown.substr(shown.find_first_not_of('\n')), "Error in StructDis");
}

const Strings kCodonNames{"s1", "s2", "s3", "s4"};
// Each gene has 45 sites, or 15 whole codons, with no stop codon. The first two code for the same
// protein and differ in silent changes alone; the third has GAU where the first has GAA, and the
// fourth AGA for AAA, which change the amino acid. Both kinds of difference are thus present for
// the distances.
const Strings kGenes{"AUGGCUAAAGAAGGUUUCCUGACCAGCGGAUAUUGGCACCAGAAC", "AUGGCCAAGGAGGGAUUUCUAACGAGUGGCUACUGGCAUCAAAAU",
                     "AUGGCAAAAGAUGGCUUCUUGACAAGCGGGUAUUGGCAUCAGAAC", "AUGGCGAGAGAAGGUUUUCUCACUUCCGGAUACUGGCACCAAAAC"};

// Works the window on codon data: the codon-based distances, the program
// keeping whole codons, and the codon distance at `model`.
void RunCodonDistance(frmStart& window, test::ScriptedHost& ui, int model) {
    // No chooses codon-based distances and Yes lets the program delete unresolved codons.
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::Yes);
    WhenDistWindowShows(
        [model](tree::frmDistOpt& w) { w.findChild<QComboBox*>("cboCodDis")->setCurrentIndex(model); }, "cmdDone");
    window.runCommand("PhylDistAligned");
}

TEST_F(DistSeqCommand, EachLi93DistanceBuildsATree) {
    // The position of a name is also its index in cboCodDis, so the two orders must stay the same.
    const char* names[] = {"Li93Ks", "Li93Ka", "Li93Weighted"};
    for (int model = 0; model < 3; ++model) {
        // Loading again gives each distance the same starting buffer, whatever the pass before did
        // to it.
        Load(kCodonNames, kGenes, "Standard");
        ui.trees.clear();
        RunCodonDistance(*window, ui, model);
        const std::string report = Display();
        // The 45 sites in the caption show that no codon was dropped.
        EXPECT_EQ(report.rfind("Tree caption: Phylogenetic tree from 4 aligned sequences of 45 sites", 0), 0u)
            << names[model] << "\n" << report;
        EXPECT_NE(report.find(std::string("We used the ") + names[model] + " distance"), std::string::npos) << report;
        EXPECT_EQ(ui.trees.size(), 1u) << names[model];
    }
}

TEST_F(DistSeqCommand, TwoCodingSequencesGiveTheLi93DetailOfTheirPair) {
    // Two sequences are enough for a distance but make no tree, so the report gives the detail of
    // the pair and the host receives no tree.
    Load({"s1", "s2"}, {kGenes[0], kGenes[1]}, "Standard");
    RunCodonDistance(*window, ui, 2);
    const std::string report = Display();
    EXPECT_NE(report.find("Genetic Distance: Li93Weighted"), std::string::npos) << report;
    EXPECT_NE(report.find("Data for illustrating Li (1993) method"), std::string::npos) << report;
    EXPECT_NE(report.find("s1 - s2"), std::string::npos) << report;
    EXPECT_TRUE(ui.trees.empty());
}

}  // namespace
}  // namespace korvi::app
