// The Seq. Analysis and Phylogenetics commands through the main window's
// menu items and the scripted Host: every command against an empty buffer,
// the wrong kind of data, unaligned data and a cancel (its message, the
// display, the buffer and the undo levels), then the commands whose reports
// the frame shows, end to end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QTextEdit>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>

#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>

#include "analysis/genomics/ui/frmPMF.h"
#include "app/frmStart.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/ui/frmAAFreq.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/model/ui/frmRobinsonFoulds.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// Builds a buffer with the fields the commands look at. The number and length of the sequences are
// read before the vectors are moved into the buffer; after the moves both vectors can no longer be
// relied on.
sequence::SeqBuffer Loaded(Strings names, Strings seqs, const std::string& type, bool aligned) {
    sequence::SeqBuffer b;
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    // The length of the first sequence stands for the buffer, also when the others are longer or
    // shorter.
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs.front().size());
    b.sSeqName = std::move(names);
    b.sSeq = std::move(seqs);
    b.bAligned = aligned;
    // Whatever is not "AA" counts as nucleotide data, so the flag and the type agree in every
    // buffer made here.
    b.bIsRNA = type != "AA";
    b.sSeqType = type;
    return b;
}

// The shared starting data. Tests and cases that need a variant copy one of these and change the
// copy.
const sequence::SeqBuffer kEmpty{};
const sequence::SeqBuffer kProteins = Loaded({"p", "q", "r", "s"}, {"MKVL", "MKLL", "MRLL", "MRLA"}, "AA", true);
// The first column reads A, A, A, U, on which the 75 percent of the site frequency test rests.
const sequence::SeqBuffer kNucleotides =
    Loaded({"a", "b", "c", "d"}, {"ACGUACGU", "ACGUACGA", "ACGAACGA", "UCGAACGA"}, "NonProtein", true);
// The last sequence gets a ninth base and the flag is cleared, so the lengths and the flag both
// say that the data are unaligned; lSeqLen stays at 8.
sequence::SeqBuffer Unaligned() {
    sequence::SeqBuffer b = kNucleotides;
    b.sSeq[3] += "A";
    b.bAligned = false;
    return b;
}

// The sequence buffer, its undo levels and the name of the sequence file are globals that outlive
// a test. The fixture therefore sets them before and restores or clears them after each test, and
// puts a scripted host in place of real message boxes, file dialogs, charts and tree windows.
class AnalysisCommands : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs the application object before the first widget, so this comes ahead of the
        // window.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        // A known text in the display: a command that is refused or cancelled must leave exactly
        // this word.
        window->RichTextBox1()->setPlainText("before");
        savedFile = seqio::sSeqFile();
        seqio::sSeqFile() = "/d/x.fas";  // some commands refuse a buffer read from ancestral states
    }
    void TearDown() override {
        using namespace sequence;
        // The window goes first, while the host and the globals it works with are still there.
        window.reset();
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        seqio::sSeqFile() = savedFile;
    }
    // The buffer with one undo level in use, as after an edit.
    void Load(const sequence::SeqBuffer& b) {
        using namespace sequence;
        // Clearing comes before the assignment because ClearSeqUndo is handed the buffer itself
        // along with its three undo levels.
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
        tSeq() = b;
        PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    // Declared after ui because it needs it; destruction runs the other way, so the host is
    // released before it is destroyed.
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
    std::string savedFile;
};

TEST_F(AnalysisCommands, RefusedOrCancelledCommandsLeaveBufferAndDisplayAlone) {
    const std::string notAligned = "The sequences are not aligned. Operation aborted.";
    const std::string noData = "Please read a sequence file first.";
    const std::string notAA =
        "The sequences are not amino acid sequences and therefore inappropriate for this operation. If they really "
        "are amino acid sequences, please click 'Seq|Change Seq. Type' to change.";
    // One row is one run of a command. The message, the answers and closeWindow together decide
    // what is queued with the host before the command starts, so a row must describe the whole
    // dialogue or the run meets a question without an answer.
    struct Case {
        const char* command;
        sequence::SeqBuffer buffer;
        std::string message;        // the first box; "" for none
        bool showsBuffer = false;   // the refused data are shown
        std::vector<MsgResult> answers{};
        bool closeWindow = false;   // the option window is closed by its close box
    };
    // The residues and the type are still those of proteins, and the flag alone says nucleotides;
    // the isoelectric command is expected to go by the flag.
    sequence::SeqBuffer rna = kProteins;
    rna.bIsRNA = true;
    // Count, sequences and names are cut together so that the buffer stays consistent. It keeps
    // its aligned flag, so the commands get past the alignment check and stop at the number of
    // sequences.
    sequence::SeqBuffer one = kNucleotides;
    one.lNumSeq = 1;
    one.sSeq.resize(1);
    one.sSeqName.resize(1);
    // Several commands come more than once, with data that pass one check further each time: first
    // an empty buffer, then unaligned or wrong data, and near the end data that are accepted, so
    // that the option window opens and is closed.
    const Case cases[] = {
        {"PhylDistAligned", kEmpty, "The sequences are not aligned. Operation aborted"},
        {"PhylDistAligned", Unaligned(), "The sequences are not aligned. Operation aborted"},
        {"PhylMPNuc", kEmpty, noData},
        {"PhylMPNuc", Unaligned(), notAligned},
        {"PhylMPNuc", kProteins,
         "DNAMP is for nucleotide sequences only. The sequences you have in buffer appear to be amino acid "
         "sequences.",
         true},
        {"PhyPheneticsRNA", kEmpty, noData},
        {"PhyPheneticsRNA", kProteins,
         "You are currently working on amino acid sequences. Please choose options relevant to amino acid "
         "sequences.",
         true},
        {"AnaNucFreq", kEmpty, noData},
        {"AnaNucFreq", kProteins,
         "This function is for nucleotide sequences, but you have amino acid sequences in KORVI's buffer.", true},
        {"AnaSiteSpecNucFreq", kEmpty, noData},
        {"AnaSiteSpecNucFreq", Unaligned(),
         "This function is for site-specific nucleotide frequencies from the 3' end. Proceed?", false,
         {MsgResult::No}},
        {"AnaNucDiffSimple", kEmpty, notAligned},
        {"AnaNucDiffSimple", Unaligned(), notAligned},
        {"AnaNucDiffDetailed", Unaligned(), notAligned},
        {"AnaTwoSets", Unaligned(), notAligned},
        {"AnaTwoSets", one, "For comparison between two set of sequences, you need at least two sequences."},
        {"AnaAAFreq", kEmpty, noData},
        {"AnaAAFreq", kNucleotides,
         "You have requested output of amino acid frequencies, but the seqences in the buffer do not seem to be "
         "amino acid sequences. Please check. If you wish to work on amino acid sequences, please click "
         "'Sequences|Work on amino acid sequences'",
         true},
        {"AnaSiteSpecAAFreq", kEmpty, noData},
        {"AnaProtIE", kEmpty, noData},
        {"AnaProtIE", rna, "This function is for amino acid sequences only."},
        {"AnaProtEnergeticCost", kEmpty, noData},
        {"AnaProtEnergeticCost", kNucleotides, notAA},
        {"SeqGetCons", kEmpty, "The sequences are not aligned"},
        {"SeqGetCons", Unaligned(), "The sequences are not aligned"},
        {"AnaAlnIsoform", kEmpty, noData},
        {"PhylWinClade", Unaligned(),
         "This function is for aligned sequences. Please click 'Alignment|Align sequences with ClustalW' first."},
        {"PhylWinClade", one, "WinClade function requires at least four OTUs."},
        {"PhylWinClade", Loaded({"a", "b", "c", "d"}, {"A-GU", "AC-U", "ACG-", "NCGU"}, "NonProtein", true),
         "Every site of the alignment holds a gap or an ambiguity code in some sequence, so no site is left to build "
         "the parsimony tree from. Please check the alignment."},
        {"PhylCVTree", kEmpty, "", false, {MsgResult::No}},
        {"PhylUserTree", one, ""},  // the tree-file dialog, cancelled
        {"PhylViewTree", kEmpty, ""},
        {"ProteinPDB", kEmpty, ""},  // the file dialog, cancelled
        {"AnaPMF", kNucleotides, "This function is for peptide mass fingerprinting. You need amino acid sequences."},
        {"AnaNucDiffSimple", kProteins,
         "This function is for nucleotide sequences, but you have amino acid sequences in KORVI's buffer."},
        {"PhyPheneticsRNA", kNucleotides,
         "Your sequences are aligned. Do you want KORVI to delete the gap and proceed?", false, {MsgResult::No}},
        {"PhylCVTree", kEmpty, "", false, {MsgResult::Yes}},  // then the file dialog, cancelled
        // The option windows, cancelled.
        {"PhylDistAligned", kNucleotides, "", false, {}, true},
        {"PhylDistAligned", kProteins, "", false, {}, true},
        {"PhylMPNuc", kNucleotides, "", false, {}, true},
        {"AnaNucFreq", kNucleotides, "", false, {}, true},
        {"AnaNucDiffDetailed", kNucleotides, "", false, {}, true},
        {"AnaTwoSets", kNucleotides, "", false, {}, true},
        {"AnaAAFreq", kProteins, "", false, {}, true},
        {"AnaSiteSpecAAFreq", kProteins, "", false, {}, true},
        {"AnaProtIE", kProteins, "", false, {}, true},
        {"PhyRFDist", kEmpty, "", false, {}, true},
        {"AnaPMF", kProteins, "", false, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + (" / " + c.message));
        Load(c.buffer);
        // Taken after Load, so the comparison at the end covers the buffer as the command found
        // it, with its one undo level.
        const sequence::SeqBuffer before = sequence::tSeq();
        const std::int16_t levels = sequence::iNumUndo();
        window->RichTextBox1()->setPlainText("before");
        ui.messages.clear();
        // A row with a message and no answers is a plain refusal, closed with OK. A row with
        // answers is a question and gets those instead, so the two loops of queued answers do not
        // overlap.
        if (c.answers.empty() && !c.message.empty()) ui.answerMessage(MsgResult::OK);
        for (MsgResult a : c.answers) ui.answerMessage(a);
        bool closed = false;
        // The handler is set before the command because runCommand does not come back while a
        // modal window is open. It notes that it ran, and the check after the command compares
        // this with the row: a window that fails to open is a failure too.
        if (c.closeWindow)
            test::WhenModal([&closed](QWidget& shown) {
                shown.close();
                closed = true;
            });
        else if (c.message.empty() && (c.answers.empty() || c.answers[0] == MsgResult::Yes))
            ui.answerFile("");
        // Rows without a message, without a window to close and not answered No have been given an
        // empty file name by now, which stands for a cancelled file dialog.
        window->runCommand(c.command);
        EXPECT_EQ(closed, c.closeWindow);
        if (c.message.empty()) {
            // A row without a message text may still expect a question; then its answer means
            // exactly one box, whose wording is not checked here.
            EXPECT_TRUE(c.answers.empty() ? ui.messages.empty() : ui.messages.size() == 1u);
        } else {
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].text, c.message);
        }
        if (c.showsBuffer) {
            // The second sequence is looked for, so a display of the first one alone would not do.
            std::string shown = c.buffer.sSeq[1];  // the view writes T for U
            std::replace(shown.begin(), shown.end(), 'U', 'T');
            EXPECT_NE(Display().find(shown), std::string::npos) << Display();
        }
        else
            EXPECT_EQ(Display(), "before");
        // Holds for every row, also for those that show the refused data: showing them must not
        // edit the buffer or use up an undo level.
        EXPECT_EQ(sequence::tSeq(), before);
        EXPECT_EQ(sequence::iNumUndo(), levels);
    }
}

TEST_F(AnalysisCommands, TheSimpleDifferenceTableShowsPairsInOrderAndNAWithoutSites) {
    std::string first(100, 'A'), second = first;
    // Three differences in 100 sites give a raw distance of 0.03 and a Jukes-Cantor distance of
    // -0.75 * ln(1 - 4 * 0.03 / 3) = 0.0306.
    second.replace(0, 3, "GGG");
    // The last sequence is gaps throughout, so its pairs have no site to compare. They must show 0
    // differences and NA for both distances, not a division by zero.
    Load(Loaded({"a", "bbbb", "cc", "gaps"}, {first, second, first, std::string(100, '-')}, "NonProtein", true));
    seqio::sSeqFile() = "/d/x.fas";
    window->runCommand("AnaNucDiffSimple");
    // The whole text is compared, because the order of the pairs and the width of the columns are
    // part of what is tested.
    const std::string expected =
        "Output from pairwise comparisons for sequences in file:/d/x.fas\n"
        "N.Diff - the number of nucleotide differences between the two sequences.\n"
        "Raw D - N.Diff divided by Sequence Length.\n"
        "JC - Jukes and Cantor's distance\n\n"
        "Pair         N.Diff        Raw D        JC\n"
        "a vs bbbb         3       0.0300    0.0306\n"
        "a vs cc           0       0.0000    0.0000\n"
        "a vs gaps         0           NA        NA\n"
        "bbbb vs cc        3       0.0300    0.0306\n"
        "bbbb vs gaps      0           NA        NA\n"
        "cc vs gaps        0           NA        NA\n";
    EXPECT_EQ(Display(), expected);
}

TEST_F(AnalysisCommands, ProteinCostComparesPolymorphicWithMonomorphicSites) {
    // The polymorphic residues of p have the monomorphic mean: t = 0, P = 0.5.
    Load(Loaded({"p", "q"}, {"AGAG", "AGGA"}, "AA", true));
    ui.answerMessage(MsgResult::No);  // not bacterial: volumes in place of costs
    window->runCommand("AnaProtEnergeticCost");
    const std::string shown = Display();
    EXPECT_NE(shown.find("**The mean amino acid volumne is used to approximate the cost.\n"), std::string::npos);
    EXPECT_NE(shown.find("I. Monomorphic sites: Num. Site = 2\n"), std::string::npos) << shown;
    // Protein p has a row in the first table and another in the comparison. The first hit is only
    // passed over; the search starts again one character later to find the second row.
    const std::size_t line = shown.find("\np      ");
    ASSERT_NE(shown.find("\np      ", line + 1), std::string::npos) << shown;
    // The row without its leading line break, cut at the table's width of 89.
    const std::string tested = shown.substr(shown.find("\np      ", line + 1) + 1, 89);
    // Two residues of each kind of site leave 2 + 2 - 2 = 2 degrees of freedom, the number between
    // t and P.
    EXPECT_EQ(tested.substr(65), "  0.0000       2 0.50000") << tested;

    // Unaligned proteins: the first table, then the closing rule; a protein
    // of one standard residue has no deviation, one of none no mean either.
    Load(Loaded({"p", "q", "r", "s"}, {"AGXG", "AG", "A-X", "--*"}, "AA", false));
    // Yes means bacterial proteins, so this run uses costs and not volumes.
    ui.answerMessage(MsgResult::Yes);
    window->runCommand("AnaProtEnergeticCost");
    const std::string unaligned = Display();
    EXPECT_EQ(unaligned.find("Comparison"), std::string::npos);
    // The rule that ends the first table is followed at once by the closing rule, which shows that
    // no comparison table stands between them.
    EXPECT_NE(unaligned.find(std::string(57, '=') + "\n\n" + std::string(89, '=')), std::string::npos) << unaligned;
    // Only standard residues are counted: X, gaps and the stop sign fall away, so p has 3, q 2, r
    // 1 and s none.
    EXPECT_NE(unaligned.find("\nq                                  2"), std::string::npos) << unaligned;
    EXPECT_NE(unaligned.find("\np                                  3"), std::string::npos) << unaligned;
    EXPECT_NE(unaligned.find("\nr                                  1     11.70        NA\n"), std::string::npos)
        << unaligned;
    EXPECT_NE(unaligned.find("\ns                                  0        NA        NA\n"), std::string::npos);

    // Identical proteins have no polymorphic site to test.
    Load(Loaded({"p", "q"}, {"AGCA", "AGCA"}, "AA", true));
    ui.answerMessage(MsgResult::Yes);
    window->runCommand("AnaProtEnergeticCost");
    EXPECT_NE(Display().find("There is no polymorphic site: the two kinds of site cannot be compared.\n"),
              std::string::npos)
        << Display();
}

TEST_F(AnalysisCommands, ConsensusIsShownWithTheBufferAndLeavesIt) {
    // Each column's most frequent residue; no sequence reads MKLW itself.
    Load(Loaded({"p", "q", "r"}, {"MKVW", "AKLW", "MRLY"}, "AA", true));
    // The copy is what shows, after the command, that the consensus went to the display and was
    // not added to the sequences.
    const sequence::SeqBuffer before = sequence::tSeq();
    window->runCommand("SeqGetCons");
    EXPECT_NE(Display().find("MKLW"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Consensus"), std::string::npos);
    EXPECT_NE(Display().find("amino acid frequencies."), std::string::npos);
    EXPECT_EQ(sequence::tSeq(), before);

    // Five sequences under the one name before the bar, with G|1 and G|3 repeated in name and
    // residues. The data are unaligned, which this command accepts, and its report must mention
    // what it skipped.
    Load(Loaded({"G|1", "G|2", "G|3", "G|1", "G|3"}, {"AAA", "CC", "GGGG", "AAA", "GGGG"}, "NonProtein", false));
    window->runCommand("AnaAlnIsoform");
    EXPECT_NE(Display().find("Skipped"), std::string::npos) << Display();
}

TEST_F(AnalysisCommands, SiteFrequenciesOfferTheirAreaGraph) {
    Load(kNucleotides);
    // The sequences are aligned, so the question about counting from the 3' end does not come up
    // and the one answer goes to the graph.
    ui.answerMessage(MsgResult::Yes);
    window->runCommand("AnaSiteSpecNucFreq");
    EXPECT_EQ(ui.messages.at(0).text, "Graphic output?");
    EXPECT_NE(Display().find("Site-specific nucleotide frequency"), std::string::npos);
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].graphType, 8);
    // The series are named with T although the buffer holds U.
    EXPECT_EQ(ui.charts[0].seriesNames, (Strings{"A", "C", "G", "T"}));
    // One point for each of the eight sites.
    EXPECT_EQ(ui.charts[0].x.size(), 8u);
    EXPECT_EQ(ui.charts[0].series[0][0], 75.0);  // three of four sequences begin with A
}

TEST_F(AnalysisCommands, TreesComeFromTheClipboardOrAFile) {
    QApplication::clipboard()->setText("  no tree here  ");
    // One OK for the first paste; the second must not show a box, as nothing is queued for it.
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylPasteTree");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_TRUE(ui.trees.empty());
    // Blanks around the tree are part of the test: pasted text need not begin with a parenthesis.
    QApplication::clipboard()->setText(" ((a:1,b:2):1,c:3); ");
    window->runCommand("PhylPasteTree");
    ASSERT_EQ(ui.trees.size(), 1u);
    // This tree carries branch lengths, so the window is asked to draw them.
    EXPECT_TRUE(ui.trees[0].drawBranchLengths);

    test::TempFolder folder;
    // The unnamed stream is closed at the end of its statement, so the file is complete before the
    // command opens it.
    std::ofstream(folder / "empty.dnd") << "";
    std::ofstream(folder / "nexus.dnd") << "#NEXUS\nbegin trees;\ntree one = ((a,b),c,d);\nend;\n";
    ui.answerFile(folder / "empty.dnd");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylViewTree");
    // The slash binds tighter than the plus, so the path is put together first and then joined to
    // the sentence.
    EXPECT_EQ(ui.messages.back().text, "The file " + folder / "empty.dnd" + " seems empty. Please try another file.");
    ui.answerFile(folder / "nexus.dnd");
    window->runCommand("PhylViewTree");
    ASSERT_EQ(ui.trees.size(), 2u);
    // Viewing a tree makes its file the current one, while the text display stays as it was.
    EXPECT_EQ(seqio::sSeqFile(), folder / "nexus.dnd");
    EXPECT_EQ(Display(), "before");
}

// Each filter of "View Tree Files" asks the tree window for its kind of
// tree: the consensus filter for a consensus tree without branch lengths, the
// others for the kind the tree's labels tell. "File with multiple trees"
// shows the file's lines (a lone CR ends one too) after the same check, and
// refuses wide text as the others do.
TEST_F(AnalysisCommands, EachTreeFilterDrawsItsKindOfTreeOrShowsTheFilesLines) {
    // The numbers are the places of the filters in the file dialog, counted from 1; the host hands
    // them back with the file name as the user's choice.
    enum Filter { NewHampshire = 1, Consensus = 2, MultipleTrees = 3, AllFiles = 4 };
    test::TempFolder folder;
    // The bracketed numbers mark this as a consensus tree. plain.dnd has branch lengths and no
    // such labels, so its kind depends on the filter.
    std::ofstream(folder / "consensus.mrc") << "((A:[100]0.1,B:[100]0.1):[95]0.1,(C:[100]0.1,D:[100]0.1):[60]0.1);\n";
    std::ofstream(folder / "plain.dnd") << "((A:0.1,B:0.2):0.05,(C:0.3,D:0.4):0.06);\n";
    // The file with labels is type 2 under each filter tried. The plain one becomes type 2 under
    // the consensus filter only, and then loses its branch lengths as well.
    const struct {
        const char* file;
        Filter filter;
        int treeType;  // 0 an ordinary tree, 2 a consensus tree
        bool drawBranchLengths;
    } cases[] = {
        {"consensus.mrc", Consensus, 2, false}, {"consensus.mrc", NewHampshire, 2, false},
        {"consensus.mrc", AllFiles, 2, false},  {"plain.dnd", Consensus, 2, false},
        {"plain.dnd", NewHampshire, 0, true},   {"plain.dnd", AllFiles, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " under filter " + std::to_string(c.filter));
        // The host collects trees over the whole test, so the list is emptied before each case to
        // make its one tree trees[0].
        ui.trees.clear();
        ui.answerFile(folder / c.file, c.filter);
        window->runCommand("PhylViewTree");
        ASSERT_EQ(ui.trees.size(), 1u);
        EXPECT_EQ(ui.trees[0].treeType, c.treeType);
        EXPECT_EQ(ui.trees[0].drawBranchLengths, c.drawBranchLengths);
    }

    // Lines ended by a lone CR must come out as separate lines in the display, here with line
    // feeds.
    std::ofstream(folder / "cr.nex") << "#NEXUS\rbegin trees;\rtree t1 = ((A,B),C);\rend;\r";
    ui.answerFile(folder / "cr.nex", MultipleTrees);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylViewTree");
    EXPECT_EQ(Display(), "#NEXUS\nbegin trees;\ntree t1 = ((A,B),C);\nend;\n");
    // Searching backwards from position 0 can find the text at the very start only, so this asks
    // whether the message begins with it.
    EXPECT_EQ(ui.messages.back().text.rfind("The trees have been retrieved.", 0), 0u) << ui.messages.back().text;

    // The two bytes are the little-endian UTF-16 mark; each letter after it is followed by a zero
    // byte.
    std::string wide = "\xFF\xFE";
    // The braces make a string of two characters. A string built from a C text would end at the
    // zero byte and lose it.
    for (const char letter : std::string("((A,B),C);\n")) wide += std::string{letter, '\0'};
    // Binary mode keeps the line feed from being widened to CR LF, which would break the pairs of
    // bytes.
    std::ofstream(folder / "wide.dnd", std::ios::binary) << wide;
    ui.messages.clear();
    ui.answerFile(folder / "wide.dnd", MultipleTrees);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylViewTree");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "The file " + folder / "wide.dnd" +
                                       " cannot be read as a tree file: the text is UTF-16, two bytes to a character; "
                                       "please save the tree file as plain (ASCII or UTF-8) text.");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
    EXPECT_EQ(Display(), "#NEXUS\nbegin trees;\ntree t1 = ((A,B),C);\nend;\n") << "the display as it was";
}

// Trees of other taxa cannot share bipartitions: one plain box names the
// taxon, before any program runs, and the display stays.
TEST_F(AnalysisCommands, BipartitionsOfTreesOfOtherTaxaAreRefusedNamingTheTaxon) {
    test::TempFolder folder;
    struct Case {
        const char* trees;
        const char* message;
    };
    const std::string rule = " Trees compared by their bipartitions must all hold the same taxa.";
    // In the first set two agreeing trees come before the odd one, so the message has to count to
    // tree 3. The second set lacks a taxon instead of having a foreign one, which takes the other
    // wording.
    for (const Case& c : {Case{"((a,b),(c,d),e);\n((a,b),(c,d),e);\n((a,b),(c,f),e);\n",
                               "Tree 3 holds the taxon f, which tree 1 does not hold."},
                          Case{"((a,b),(c,d),e);\n((a,b),(c,d));\n", "Tree 2 does not hold the taxon e of tree 1."}}) {
        ui.messages.clear();
        // Opening the stream anew empties the file, so the second set replaces the first under the
        // same name.
        std::ofstream(folder / "trees.nwk") << c.trees;
        // Set before the command runs, because the window it fills in and confirms is opened by
        // the command itself.
        test::WhenShown<tree::frmRobinsonFoulds>([&](tree::frmRobinsonFoulds& w) {
            test::Control<QLineEdit>(w, "txtTreeFile")->setText(QString::fromStdString(folder / "trees.nwk"));
            test::Click(w, "cmdOK");
        });
        ui.answerMessage(MsgResult::OK);
        window->runCommand("PhyRFDist");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message + rule);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(Display(), "before");
    }
}

// A tree file the tree window cannot draw is refused before the window, in a
// box that names the file and says what is wrong: the reader's reason for a
// tree it cannot read, and no talk of an empty file for text without a tree.
TEST_F(AnalysisCommands, TreeFilesWithoutADrawableTreeAreRefusedNamingTheFile) {
    const std::string data = std::string(KORVI_TEST_DATA) + "/tree/view/";
    const std::string unbalanced = data + "unbalanced-tree.nwk", noTree = data + "text-without-tree.nwk";
    test::TempFolder folder;
    // The bracket is opened and not closed, so the reader meets the end of the text inside a
    // comment.
    std::ofstream(folder / "comment.dnd") << "((a,b),[c,d);\n";
    const struct {
        std::string path, says;
    } cases[] = {
        {unbalanced, "The tree in the file " + unbalanced +
                         " cannot be read. Error in input tree: Left and right parentheses do not match. Please "
                         "correct the tree or choose another file."},
        {folder / "comment.dnd", "The tree in the file " + folder / "comment.dnd" +
                                     " cannot be read. Error in input tree: a comment opened by \"[\" is not "
                                     "closed by \"]\". Please correct the tree or choose another file."},
        {noTree, "The file " + noTree +
                     " holds no tree: a tree in Newick format is a text in parentheses ended by \";\". Please choose "
                     "a file with a tree."},
    };
    // The three files stand for three failures: parentheses that do not match, an unclosed
    // comment, and text without any tree. The first two must pass on the reader's reason, the
    // third must say that no tree is there.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ui.messages.clear();
        ui.answerFile(c.path);
        ui.answerMessage(MsgResult::OK);
        window->runCommand("PhylViewTree");
        // One box for each file: the refusal must not be followed by a second message from the
        // tree window.
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.says);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_TRUE(ui.trees.empty()) << "no tree window";
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(AnalysisCommands, ProteomesWithoutProteinsAreRefusedInAPlainBox) {
    test::TempFolder folder;
    std::ofstream(folder / "a.faa") << ">x\nMK\n";
    // One good proteome and one without a protein record: the single bad file is enough to refuse
    // the run.
    std::ofstream(folder / "b.faa") << "no proteins at all\n";
    // Queued in the order the command asks: Yes to its opening question, then the files, then OK
    // to the refusal, which is therefore messages[1].
    ui.answerMessage(MsgResult::Yes);
    ui.answerFiles({folder / "a.faa", folder / "b.faa"});
    ui.answerMessage(MsgResult::OK);
    window->runCommand("PhylCVTree");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[1].buttons, MsgButtons::OK);
    EXPECT_NE(ui.messages[1].text.find("holds no protein"), std::string::npos) << ui.messages[1].text;
    EXPECT_EQ(Display(), "before");
}

// Chooses the first `count` sequences in the picker and confirms.
void PickFirst(int count) {
    // This only registers the handler; it runs later, when the next command opens the picker. The
    // count is captured by value because PickFirst has returned by then.
    test::WhenShown<sequence::frmAAFreq>([count](sequence::frmAAFreq& w) {
        auto* list = test::Control<QListWidget>(w, "List1");
        // The list must have at least this many rows, as item gives a null pointer beyond the last
        // one.
        for (int r = 0; r < count; ++r) list->item(r)->setSelected(true);
        // The selected names are first moved over to the chosen side, then confirmed; the order of
        // the two clicks matters.
        test::Control<QAbstractButton>(w, "cmdShiftRight")->click();
        test::Control<QAbstractButton>(w, "cmdDone")->click();
    });
}

TEST_F(AnalysisCommands, IsoelectricPointsTakeOneSeveralOrManyPaths) {
    Strings names, seqs;
    // Protein i has 3 + i % 6 residues from the text and i times A, so the lengths run from 3 to
    // 25. The minimum lengths used below select known numbers of them.
    for (int i = 0; i < 21; ++i) {
        names.push_back("p" + std::to_string(i));
        seqs.push_back(std::string("MKDEHRCY").substr(0, 3 + i % 6) + std::string(static_cast<std::size_t>(i), 'A'));
    }
    Load(Loaded(names, seqs, "AA", false));
    PickFirst(1);
    window->runCommand("AnaProtIE");
    // A single protein is not measured against a minimum length, so no input box may appear, and
    // the heading names the protein instead of the file.
    EXPECT_TRUE(ui.inputs.empty());
    EXPECT_EQ(Display().rfind("Output from sequence p0 on ", 0), 0u) << Display();

    // Several: the minimum length is asked (0 stands for 10), no histogram.
    PickFirst(3);
    ui.answerInput("0");
    window->runCommand("AnaProtIE");
    ASSERT_EQ(ui.inputs.size(), 1u);
    EXPECT_EQ(ui.inputs[0].title, "Info");
    EXPECT_EQ(Display().rfind("Output from file ", 0), 0u);
    // Three proteins are too few for the histogram question; no answer is queued for one either.
    EXPECT_TRUE(ui.messages.empty());

    // A cancelled input box is a cancel.
    window->RichTextBox1()->setPlainText("before");
    PickFirst(3);
    // No value stands for the Cancel button, as opposed to an empty text that was confirmed.
    ui.answerInput(std::nullopt);
    window->runCommand("AnaProtIE");
    EXPECT_EQ(Display(), "before");
    EXPECT_TRUE(ui.messages.empty());

    // Many: the histogram is offered, its counts adding up to the proteins
    // of the minimum length at least.
    const auto histogramTotal = [&](const char* minLength) {
        // Emptied so that the histogram question is the one message of this call.
        ui.messages.clear();
        PickFirst(21);
        ui.answerInput(minLength);
        ui.answerMessage(MsgResult::Yes);
        window->runCommand("AnaProtIE");
        EXPECT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages.empty() ? "" : ui.messages[0].text, "Do you wish to have a histogram of the IE values?");
        // Without a chart there is nothing to add up, and back() on an empty list is not allowed.
        // A total of -1 cannot be a count, so the comparison by the caller fails clearly.
        if (ui.charts.empty()) return -1.0;
        // The charts pile up over the calls, so the newest is the one to read.
        EXPECT_EQ(ui.charts.back().yName, "Freqquency");
        double total = 0;
        for (double c : ui.charts.back().series.at(0)) total += c;
        return total;
    };
    // Every protein has at least one residue, so all 21 are counted.
    EXPECT_EQ(histogramTotal("1"), 21);
    // Two long enough (p17 and p20): a quarter of two rounds to no bin, yet
    // the histogram is drawn with one at least, not the error box.
    EXPECT_EQ(histogramTotal("25"), 2);
    // One chart from each of the two calls: had the second failed to draw, the total would have
    // been read from the first.
    EXPECT_EQ(ui.charts.size(), 2u);
}

TEST_F(AnalysisCommands, ProteomeTreeReportsOrKeepsTheDisplayOnCancel) {
    test::TempFolder folder;
    const Strings species{"Alpha", "Beta", "Gamma"};
    // Three proteomes of two proteins each, alike except for a few residues, so that distances
    // between them exist and differ from zero.
    const Strings proteome{">a\nMKVLAAGHTRWQ\n>b\nMSTNPLKVVAEE\n", ">a\nMKVLAAGHTRWE\n>b\nMSTNPLKVIAEE\n",
                           ">a\nMRVLSAGHTKWQ\n>b\nMSANPLRVVGEE\n"};
    Strings files;
    for (std::size_t k = 0; k < 3; ++k) {
        files.push_back(folder / (species[k] + ".faa"));
        std::ofstream(files.back()) << proteome[k];
    }
    // Cancel must come first: its check needs the display still untouched, and the second round
    // overwrites it.
    for (const char* press : {"cmdCancel", "cmdDone"}) {
        // The answers are queued anew in each round, since the cancelled command has used up the
        // first set.
        ui.answerMessage(MsgResult::Yes);
        ui.answerFiles(files);
        // The option window opens after the files have been chosen, so cancelling here tests a
        // late way out, with the proteomes already picked.
        test::WhenShown<tree::frmDistOpt>([press](tree::frmDistOpt& w) { test::Click(w, press); });
        window->runCommand("PhylCVTree");
        if (std::string(press) == "cmdCancel") { EXPECT_EQ(Display(), "before"); }
    }
    EXPECT_NE(Display(), "before");
    // The name of the species is taken from its file name, without the extension.
    EXPECT_NE(Display().find("Gamma"), std::string::npos) << Display();
}

TEST_F(AnalysisCommands, StructureFilesGiveTheSecondaryStructureTable) {
    test::TempFolder folder;
    const std::string file = folder / "1abc.ent";
    // A chain of Met, Lys and Lys with a helix from residue 2 to 3: both lysines lie in the helix,
    // which gives the row of 2 in all, 2 in the first kind of structure and none in the others.
    std::ofstream(file) << "SEQRES   1 A    3  MET LYS LYS\n"
                           "HELIX    1   1 LYS A    2  LYS A    3  1\n";
    ui.answerFiles({file});
    window->runCommand("ProteinPDB");
    EXPECT_NE(Display().find("Lys       2       2       0       0"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Files that do not conform to specification:"), std::string::npos);
}

TEST_F(AnalysisCommands, FingerprintRunsReportTheBestProteinsAndKeepTheDigestForTheNextOpening) {
    test::TempFolder folder;
    const std::string peaks = folder / "peaks.mgf";
    std::ofstream(peaks) << "BEGIN IONS\nPEPMASS=900.1\n174.2 30\n260.3 10\nEND IONS\n";
    Load(Loaded({"first", "second"}, {"GGKR", "MKPAKRG"}, "AA", false));
    ui.answerFile(peaks);
    // Browse takes the queued peak file, Run writes the report while the window stays open, and
    // Cancel then closes it and lets runCommand return.
    test::WhenShown<analysis::genomics::frmPMF>([](analysis::genomics::frmPMF& w) {
        test::Click(w, "cmdBrowse");
        test::Click(w, "cmdRun");
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPMF");
    EXPECT_NE(Display().find("1. first  hits: 1"), std::string::npos) << Display();
    EXPECT_NE(Display().find("GGK"), std::string::npos);
    EXPECT_NE(Display().find("2. second  hits: 1"), std::string::npos);
    // The report is wiped so that what is found below can only come from the second opening.
    window->RichTextBox1()->setPlainText("before");
    // No Browse this time and no file queued: the peak list must still be there from the first
    // opening, and so must the digest, already chosen.
    test::WhenShown<analysis::genomics::frmPMF>([](analysis::genomics::frmPMF& w) {
        auto* previous = w.findChild<QRadioButton*>("optUsePreviousDigestion");
        // A failed ASSERT inside the handler leaves the handler, not the test, so the lines after
        // runCommand still run.
        ASSERT_NE(previous, nullptr);
        EXPECT_TRUE(previous->isEnabled() && previous->isChecked());
        test::Click(w, "cmdRun");
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPMF");
    EXPECT_NE(Display().find("GGK"), std::string::npos) << "the kept peak list and digest match again";

    // Other proteins: the kept digest is not theirs, so a new one is made.
    Load(Loaded({"third", "fourth"}, {"MPAW", "AGGKRM"}, "AA", false));
    window->RichTextBox1()->setPlainText("before");
    ui.messages.clear();
    test::WhenShown<analysis::genomics::frmPMF>([](analysis::genomics::frmPMF& w) {
        auto* previous = w.findChild<QRadioButton*>("optUsePreviousDigestion");
        ASSERT_NE(previous, nullptr);
        // Both must be false; an option that is disabled but still checked would run the old
        // digest.
        EXPECT_FALSE(previous->isEnabled() || previous->isChecked());
        test::Click(w, "cmdRun");
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPMF");
    // The text after the check is evaluated on failure only, when there is a message for front()
    // to return.
    EXPECT_TRUE(ui.messages.empty()) << ui.messages.front().text;
    EXPECT_NE(Display().find("1. fourth  hits: 1"), std::string::npos) << Display();
}

TEST_F(AnalysisCommands, FingerprintRefusesAPeakListOrABoxThatIsNotANumberSayingWhere) {
    test::TempFolder folder;
    const std::string text = folder / "masses.txt", peaks = folder / "peaks.txt";
    // The first line is no number either but is passed over, so the complaint must name the second
    // line and its text "12x".
    std::ofstream(text) << "abc\n12x\n730.833\n";
    std::ofstream(peaks) << "174.2\n260.3\n";
    Load(Loaded({"first", "second"}, {"GGKR", "MKPAKRG"}, "AA", false));
    // The queue follows the clicks: the bad list, the OK to its refusal, then the good list for
    // the second Browse.
    ui.answerFile(text);
    ui.answerMessage(MsgResult::OK);
    ui.answerFile(peaks);
    // Each row is a box, what is typed into it and the message it must bring. The last row types a
    // valid number: a tolerance of 0 is accepted, but then nothing matches, and the message says
    // so.
    const struct {
        const char* box;
        const char* typed;
        const char* said;
    } boxes[] = {
        {"txtPrecision", "-1", "The box \"Precision\" holds \"-1\": a mass tolerance cannot be negative."},
        {"txtPrecision", "0.5x", "The box \"Precision\" holds \"0.5x\", which is not a number."},
        {"txtBestN", "0", "The box \"Output best\" holds \"0\", which is not a whole number from 1 to 2147483647."},
        {"txtPrecision", "0", "No measured mass lies within 0 of the mass of a peptide of these proteins cut by "
                              "Trypsin (K-, R-, /P). No other protease of the list gives a match either. You may "
                              "widen the precision."},
    };
    // One OK for each row; the OK for the refused peak list has been queued already.
    for (std::size_t k = 0; k < std::size(boxes); ++k) ui.answerMessage(MsgResult::OK);
    test::WhenShown<analysis::genomics::frmPMF>([&](analysis::genomics::frmPMF& w) {
        test::Click(w, "cmdBrowse");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_NE(ui.messages[0].text.find("\"12x\""), std::string::npos) << ui.messages[0].text;
        EXPECT_NE(ui.messages[0].text.find("File: " + text + ", line 2"), std::string::npos) << ui.messages[0].text;
        // The refusal leaves the window usable, so the same button can be pressed again for
        // another file.
        test::Click(w, "cmdBrowse");
        for (const auto& b : boxes) {
            // Both boxes get valid values first, so a bad entry left by the row before cannot be
            // the one that is reported.
            w.findChild<QLineEdit*>("txtPrecision")->setText("0.5");
            w.findChild<QLineEdit*>("txtBestN")->setText("5");
            w.findChild<QLineEdit*>(b.box)->setText(b.typed);
            test::Click(w, "cmdRun");
            EXPECT_EQ(ui.messages.back().text, b.said);
        }
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPMF");
    // The refused list and one message for each row, with none unexpected. No run succeeded, so
    // the display has to be as it was.
    EXPECT_EQ(ui.messages.size(), 1 + std::size(boxes));
    EXPECT_EQ(Display(), "before");
}

// Masses of a tryptic digest matched against another protease's digest
// match nothing: the box names the protease chosen and those the masses fit.
TEST_F(AnalysisCommands, FingerprintOfAnotherProteaseNamesTheProteasesTheMassesFit) {
    test::TempFolder folder;
    const std::string peaks = folder / "tryptic.txt";
    std::ofstream(peaks) << "174.2\n260.3\n";
    Load(Loaded({"first", "second"}, {"GGKR", "MKPAKRG"}, "AA", false));
    // The end of the message is the same for both proteases because it depends on the masses and
    // the proteins, not on the protease chosen.
    const std::string fits = ". The masses do match peptides of the digest by Trypsin (2 of the 2 masses), Lys C (1 "
                             "of the 2 masses): they may come from a digestion with another protease. Please choose "
                             "the protease the masses were measured after, or widen the precision.";
    const struct {
        const char* protease;
        std::string said;
    } cases[] = {
        {"Asp N", "No measured mass lies within 0.5 of the mass of a peptide of these proteins cut by Asp N (D-)" + fits},
        {"Glu C", "No measured mass lies within 0.5 of the mass of a peptide of these proteins cut by Glu C (E-, /P)" +
                      fits},
    };
    ui.answerFile(peaks);
    for (std::size_t k = 0; k < std::size(cases); ++k) ui.answerMessage(MsgResult::OK);
    test::WhenShown<analysis::genomics::frmPMF>([&](analysis::genomics::frmPMF& w) {
        test::Click(w, "cmdBrowse");
        // Asks for a new digest, so that each Run cuts with the protease picked below and not with
        // a digest kept from an earlier opening.
        test::Click(w, "optUseNewDigestion");
        auto* protease = w.findChild<QComboBox*>("cboProtease");
        for (const auto& c : cases) {
            protease->setCurrentIndex(protease->findText(c.protease));
            test::Click(w, "cmdRun");
            // Guards the call of back(), which needs at least one message.
            ASSERT_FALSE(ui.messages.empty()) << c.protease;
            EXPECT_EQ(ui.messages.back().text, c.said);
        }
        // Trypsin comes last on purpose: its run succeeds without a box and leaves the digest that
        // the second opening expects to find.
        protease->setCurrentIndex(protease->findText("Trypsin"));
        test::Click(w, "cmdRun");
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPMF");
    EXPECT_EQ(ui.messages.size(), std::size(cases));
    EXPECT_NE(Display().find("1. first  hits: 1"), std::string::npos) << Display();

    // The kept digest opens with its protease; another protease digests anew.
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<analysis::genomics::frmPMF>([&](analysis::genomics::frmPMF& w) {
        auto* protease = w.findChild<QComboBox*>("cboProtease");
        EXPECT_TRUE(w.findChild<QRadioButton*>("optUsePreviousDigestion")->isChecked());
        EXPECT_EQ(protease->currentText(), "Trypsin");
        // Picking another protease must switch the option over by itself, without a click on it,
        // as the kept digest was made with trypsin.
        protease->setCurrentIndex(protease->findText("Asp N"));
        EXPECT_TRUE(w.findChild<QRadioButton*>("optUseNewDigestion")->isChecked());
        test::Click(w, "cmdRun");
        test::Click(w, "cmdCancel");
    });
    window->runCommand("AnaPMF");
    // The same peaks and proteins bring the same message as in the first opening, so the kept
    // trypsin digest was not used.
    EXPECT_EQ(ui.messages.back().text, cases[0].said);
}

TEST_F(AnalysisCommands, UserTreeStartsFromAStarOfTheLoadedNames) {
    Load(Loaded({"A", "B", "C", "D"}, {"AC", "AC", "AG", "AG"}, "NonProtein", true));
    std::string opened;
    // The tree is copied out while the window is shown, because the window is not at hand after
    // runCommand returns.
    test::WhenShown<tree::frmUserTree>([&opened](tree::frmUserTree& w) { opened = w.editor().CurrentTree(); });
    window->runCommand("PhylUserTree");
    // A star: the four loaded names hang from one node in the order of the buffer, without any
    // grouping, although the sequences fall into two identical pairs.
    EXPECT_EQ(opened, "(A,B,C,D);");
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(Display(), "before");
}

}  // namespace
}  // namespace korvi::app
