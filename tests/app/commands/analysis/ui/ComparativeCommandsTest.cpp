// Phylogenetics > Maximum Likelihood > "Tree evaluation with binary data" on
// the main window: the data checks, the tree file and its problems, and the
// reports of one and of several trees.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <sstream>

#include "app/frmStart.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

// The cancelled-dialog test compares the first box with this text in full, so the space that ends
// the first literal matters: the two literals are joined with nothing between them.
const char* kIntro =
    "This function evaluates phylogenetic trees by maximum likelihood method with binary data. You will be prompted "
    "to input a tree file.";
// The tips A to D match the names LoadBinary gives to four sequences, and each branch below the
// root has a length. The closing newline lets a test append further trees on lines of their own.
const char* kTree = "((A:0.1,B:0.2):0.05,(C:0.3,D:0.1):0.15);\n";

// Puts the sequences into the shared buffer under the names A, B, C and so on, in order. There are
// five names, so a caller may pass at most five sequences; a sixth would copy from beyond the end
// of the list.
void LoadBinary(const Strings& seqs, const std::string& type = "Binary") {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer b;
    const Strings names{"A", "B", "C", "D", "E"};
    b.sSeqName.assign(names.begin(), names.begin() + static_cast<std::ptrdiff_t>(seqs.size()));
    b.sSeq = seqs;
    b.lNumSeq = static_cast<std::int32_t>(seqs.size());
    // The length is that of the first sequence, and the test for an empty list keeps seqs[0] from
    // being read when there is none.
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
    b.bAligned = true;
    // One sequence of another length makes the flag false for good: "0101", "011", "0110" fails at
    // the second. With no sequences the loop does not run and the flag stays true, so the empty
    // case is not an unaligned one.
    for (const auto& s : seqs) b.bAligned = b.bAligned && s.size() == seqs[0].size();
    b.sSeqType = type;
    tSeq() = b;
}

// Keeps blank lines as empty strings, so that an index is the row number in the display. A newline
// at the very end adds no extra line.
Strings DisplayLines(const std::string& text) {
    Strings lines;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Each test scripts its answers in `ui` first, then runs the command, and afterwards reads the
// boxes, the file dialogs and the display. The answers must be ready beforehand because the
// command asks for them while runCommand is still running.
class BinaryTreeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs its application object before a widget is built, so this comes before the
        // window.
        test::EnsureQApplication();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        window.reset();
        using namespace sequence;
        // The buffer is shared by the whole process and outlives the fixture, so what a test
        // loaded is cleared here for the next one.
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }
    // Runs the command on a tree file of this text, past the introduction.
    void RunWithTrees(const std::string& trees, int boxesAfterPick = 0) {
        // The replies follow the command's own order: OK for the introduction, the path for the
        // file dialog, then one OK for each box expected after the pick.
        test::WriteWholeFile(dir / "trees.nhm", trees);
        ui.answerMessage(MsgResult::OK);
        ui.answerFile(dir / "trees.nhm");
        for (int i = 0; i < boxesAfterPick; ++i) ui.answerMessage(MsgResult::OK);
        window->runCommand("PhylMLBinary");
    }
    // Gives an empty string when no box was shown, since back() on an empty list is undefined.
    std::string LastMessage() const { return ui.messages.empty() ? "" : ui.messages.back().text; }

    test::ScriptedHost ui;
    // `use` is built from `ui`, so `ui` has to be declared before it. Members are destroyed in
    // reverse order, which also ends `use` before `ui`.
    test::UseHost use{ui};
    test::TempFolder dir;
    std::unique_ptr<frmStart> window;
};

TEST_F(BinaryTreeCommand, DataItCannotEvaluateAreRefused) {
    struct Case {
        Strings seqs;
        const char* type;
        const char* message;
        bool showsBuffer;
    };
    const std::vector<Case> cases = {
        {{"ACGU", "ACGA", "ACGG"}, "NonProtein", "This function is for binary data only.", true},
        {{}, "Binary", "Please read a sequence file first.", false},
        {{"0101", "0110"}, "Binary", "You must have at least three sequences to make a tree.", true},
        {{"0101", "011", "0110"}, "Binary", "The sequences are not aligned. Operation aborted.", false},
        {{"0101", "0120", "0110"}, "Binary",
         "Sequence B has \"2\" at site 3, a third symbol besides \"0\" and \"1\": binary data have two states (and "
         "\"-\" or \"?\" for a missing value).",
         false},
    };
    for (const Case& c : cases) {
        LoadBinary(c.seqs, c.type);
        // An earlier case may have put the buffer on display, so the marker is written again
        // before each run.
        window->RichTextBox1()->setPlainText("before");
        // A single answer is scripted, for the refusal itself; these checks come before the
        // introduction and the file dialog.
        ui.answerMessage(MsgResult::OK);
        window->runCommand("PhylMLBinary");
        EXPECT_EQ(LastMessage(), c.message);
        // Compares two truth values: whether the marker has been replaced, and whether this
        // refusal is expected to show the buffer.
        EXPECT_EQ(Display() != "before", c.showsBuffer) << c.message;
        EXPECT_TRUE(ui.fileDialogs.empty());
    }
}

TEST_F(BinaryTreeCommand, ACancelledDialogEndsQuietly) {
    LoadBinary({"0101", "0110", "1100", "1111"});
    ui.answerMessage(MsgResult::OK);
    // An empty path stands for a file dialog that was cancelled.
    ui.answerFile("");
    window->runCommand("PhylMLBinary");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, kIntro);
    EXPECT_EQ(ui.fileDialogs.at(0).request.title, "Open tree file");
    EXPECT_EQ(Display(), "before");
}

TEST_F(BinaryTreeCommand, OneTreeGivesBothModelsWithTheirPatterns) {
    // Symbols from all data: the first sequence holds only 0 and gaps.
    LoadBinary({"0-00-", "0110?", "1101-", "1111-"});
    RunWithTrees(kTree);
    const Strings lines = DisplayLines(Display());
    ASSERT_GT(lines.size(), 20u) << Display();
    EXPECT_EQ(lines[0], "Fitting the two-parameter model:");
    // rfind with position 0 matches only at the start of the line, so the label is checked and the
    // estimate after it is left free.
    EXPECT_EQ(lines[1].rfind("Alpha (0→1) = ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("Beta (1→0) = ", 0), 0u);
    EXPECT_EQ(lines[3].rfind("lnL = -", 0), 0u);
    // the first and last columns are one pattern
    EXPECT_EQ(lines[4], "Number of site pattern = 4");
    EXPECT_EQ(lines[6], "PatternInd  PatternFreq           lnL");
    // Read down the four sequences, sites 1 and 4 are both 0011, and the others are -111, 0101 and
    // -?--. Five sites thus make four patterns, the first with frequency 2. The 23 characters
    // cover the first two columns, 10 + 2 + 11.
    EXPECT_EQ(lines[7].substr(0, 23), "         1            2");
    // The header is 37 characters wide too, so the lnL column ends flush with its heading.
    EXPECT_EQ(lines[7].size(), 37u);
    EXPECT_EQ(lines[10].substr(0, 23), "         4            1");
    EXPECT_EQ(lines[11], "");
    EXPECT_EQ(lines[12], "");
    EXPECT_EQ(lines[13], "Fitting the one-parameter model:");
    EXPECT_EQ(lines[15].rfind("lnL = -", 0), 0u);
    EXPECT_EQ(lines[16], "Number of site pattern = 4");
    // six decimals, no grouping
    EXPECT_EQ(lines[1].size() - lines[1].find('.') - 1, 6u);
    EXPECT_EQ(ui.messages.size(), 1u);  // the introduction only
}

// The second tree lacks its last closing bracket. It must keep its number in both tables, so that
// the third tree is still row 3, and the reason comes once, after the second table.
TEST_F(BinaryTreeCommand, SeveralTreesGiveRowsAndMarkTheUnreadable) {
    LoadBinary({"0101", "0110", "1100", "1111"});
    RunWithTrees(std::string(kTree) + "((A:0.1,B:0.2):0.05,(C:0.3,D:0.1):0.15;\n" +
                 "((A:0.2,C:0.2):0.05,(B:0.3,D:0.1):0.15);\n");
    const Strings lines = DisplayLines(Display());
    ASSERT_GE(lines.size(), 14u) << Display();
    EXPECT_EQ(lines[0], "Fitting the two-parameter model:");
    EXPECT_EQ(lines[1], "Tree    Alpha (0→1)    Beta (1→0)             lnL");
    // The row has 49 bytes and the header 49 characters; the header's byte count is larger because
    // each arrow takes three bytes in UTF-8.
    EXPECT_EQ(lines[2].size(), 49u);
    EXPECT_EQ(lines[2].substr(0, 5), "1    ");
    // The whole line is compared, so no estimates may follow the mark.
    EXPECT_EQ(lines[3], "2*   ");
    EXPECT_EQ(lines[4].substr(0, 5), "3    ");
    EXPECT_EQ(lines[7], "Fitting the one-parameter model:");
    EXPECT_EQ(lines[8], "Tree          Alpha             lnL");
    EXPECT_EQ(lines[9].size(), 35u);
    EXPECT_EQ(lines[10], "2*   ");
    EXPECT_EQ(lines[12], "* Problem with tree reading.");
    EXPECT_EQ(lines[13].rfind("Tree 2: ", 0), 0u);
}

TEST_F(BinaryTreeCommand, TreeFilesItRefuses) {
    LoadBinary({"0101", "0110", "1100", "1111"});
    struct Case {
        // `message` is a beginning only, because some of the texts go on with the path of the
        // temporary file.
        std::string trees;
        std::string message;
        bool clears;
    };
    // In the first case the second tree has lengths, yet the file is refused for the first. In the
    // second, an unreadable tree that is alone in its file is an error, not a marked row, and it
    // leaves the display empty. In the third, E is a name LoadBinary knows but does not load with
    // four sequences.
    const std::vector<Case> cases = {
        {"((A,B),(C,D));\n(A:1,B:1,(C:1,D:1):1);\n", "This function requires a tree with branch lengths. The tree in file ",
         false},
        {"((A:0.1,B:0.2):0.05,(C:0.3,D:0.1):0.15;\n", "Error in reading tree in ", true},
        {"((A:0.1,B:0.2):0.05,(C:0.3,E:0.1):0.15);\n", "Tree tip E is not among the sequences.", false},
        {"no tree at all\n", "The file ", false},  // "... holds no tree", as every tree road says
    };
    for (const Case& c : cases) {
        window->RichTextBox1()->setPlainText("before");
        // The extra answer is for the refusal box, which follows the introduction and the file
        // pick.
        RunWithTrees(c.trees, 1);
        EXPECT_EQ(LastMessage().rfind(c.message, 0), 0u) << LastMessage();
        EXPECT_EQ(Display(), c.clears ? "" : "before") << c.trees;
    }
}

}  // namespace
}  // namespace korvi::app
