// The analysis command frame on its own: the buffer checks and their
// messages, the buffer guard, the trap's Retry, Abort and Ignore, the outcome
// of a Run... method, the save offer and the input boxes. Everything runs on
// a recording display and the scripted Host.

#include <gtest/gtest.h>

#include <QTextEdit>

#include <functional>
#include <stdexcept>

#include "app/commands/analysis/AnalysisChecks.h"
#include "app/commands/analysis/AnalysisFrame.h"
#include "app/commands/analysis/BufferGuard.h"
#include "app/frmStart.h"
#include "foundation/RaiseError.h"
#include "foundation/clsIni.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::app {
namespace {

using sequence::SeqBuffer;

// It starts as "before", so a test can tell that nothing was written, and each write replaces the
// last one, so only the final display state is checked.
class RecordingDisplay : public AnalysisDisplay {
public:
    void setText(const std::string& t) override { text = t; }
    // A fixed marker stands in for the rendered buffer, which keeps a buffer view distinguishable
    // from plain report text.
    void showSeqBuffer(const std::string& note) override { text = "<buffer view>" + note; }
    std::string text = "before";
};

// Builds n copies of ACGU named s0, s1 and so on, with the count and length fields kept in step
// with the vectors: Buffer(2, true, "AA") gives s0 and s1, lNumSeq 2 and lSeqLen 4, while n = 0
// gives length 0. The type is only a label; the residues stay ACGU whatever it says.
SeqBuffer Buffer(int n, bool aligned, const std::string& type) {
    SeqBuffer b;
    for (int k = 0; k < n; ++k) {
        b.sSeq.push_back("ACGU");
        b.sSeqName.push_back("s" + std::to_string(k));
    }
    b.lNumSeq = n;
    b.lSeqLen = n ? 4 : 0;
    b.bAligned = aligned;
    b.sSeqType = type;
    return b;
}

class AnalysisFrame : public ::testing::Test {
protected:
    // The buffer and its undo levels are reached through free functions and outlive the fixture,
    // so without this one test's sequences would still be loaded when the next one starts.
    void TearDown() override {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    void Run(const AnalysisHandler& handler) { RunAnalysisCommand(display, nullptr, handler); }

    test::ScriptedHost ui;
    // Declared after ui because it is built from it; members are destroyed in reverse order, so
    // the host is still alive when use goes away.
    test::UseHost use{ui};
    RecordingDisplay display;
};

TEST_F(AnalysisFrame, EachCheckShowsItsMessageOnlyWhenTheBufferFailsIt) {
    const std::string aaNotCodon =
        "The sequences were marked as amino acid sequences and therefore inappropriate for this operation. If they "
        "really are codon sequences, please click 'Seq|Change Seq. Type' to change.";
    const std::string nonProteinNotCodon =
        "The sequences were marked as non-protein-coding sequences and therefore inappropriate for this operation. "
        "If they really are codon sequences, please click 'Seq|Change Seq. Type' to change.";
    // The checks share one signature, so a plain function pointer lets a single loop drive them
    // all.
    struct Case {
        bool (*check)(const SeqBuffer&);
        SeqBuffer failing, passing;
        std::string message;
        MsgIcon icon;
    };
    // Each passing buffer sits close to its failing one, often at the boundary: two sequences are
    // too few for a tree and three are enough. CheckCodingNucleotide has two rows because it turns
    // down both NonProtein and AA, yet accepts Binary. The two CheckCodonNot... checks each
    // exclude one kind, which is why AA passes the non-protein one.
    const Case cases[] = {
        {CheckHasSequences, Buffer(0, false, ""), Buffer(1, false, "AA"), "Please read a sequence file first.",
         MsgIcon::Information},
        {CheckAligned, Buffer(3, false, "AA"), Buffer(3, true, "AA"),
         "The sequences are not aligned. Operation aborted.", MsgIcon::None},
        {CheckEnoughForTree, Buffer(2, true, "AA"), Buffer(3, true, "AA"),
         "You must have at least three sequences to make a tree.", MsgIcon::Information},
        {CheckCodonNotAminoAcid, Buffer(2, true, "AA"), Buffer(2, true, "Standard"), aaNotCodon,
         MsgIcon::Information},
        {CheckCodonNotNonProtein, Buffer(2, true, "NonProtein"), Buffer(2, true, "AA"), nonProteinNotCodon,
         MsgIcon::Information},
        {CheckCodingNucleotide, Buffer(2, true, "NonProtein"), Buffer(2, true, "Standard"),
         "The sequences are not designated as coding nucleotide sequences. Operation aborted.", MsgIcon::None},
        {CheckCodingNucleotide, Buffer(2, true, "AA"), Buffer(2, true, "Binary"),
         "The sequences are not designated as coding nucleotide sequences. Operation aborted.", MsgIcon::None},
        {CheckAminoAcid, Buffer(2, true, "Standard"), Buffer(2, true, "AA"),
         "The sequences are not amino acid sequences and therefore inappropriate for this operation. If they really "
         "are amino acid sequences, please click 'Seq|Change Seq. Type' to change.",
         MsgIcon::Information},
        {CheckHasSequencesForClock, Buffer(0, true, ""), Buffer(1, true, ""),
         "There is no sequence to test the molecular clock hypothesis.", MsgIcon::Information},
    };
    for (const Case& c : cases) {
        // Clearing per row lets the counts below be exact: one box after the failing call, and
        // still one after the passing call, for which no answer is queued.
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        EXPECT_FALSE(c.check(c.failing)) << c.message;
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].text, c.message);
        EXPECT_EQ(ui.messages[0].icon, c.icon) << c.message;
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_TRUE(c.check(c.passing)) << c.message;
        EXPECT_EQ(ui.messages.size(), 1u) << "a passing check showed a box: " << c.message;
    }
}

TEST_F(AnalysisFrame, WithoutAGeneticCodeTheCodonCheckNamesTheLoadedKind) {
    // The genetic code is shared state that TearDown does not touch, so the old id is kept here
    // and put back on the last line.
    const std::int32_t code = sequence::tGenCode().lTransTableID;
    sequence::tGenCode().lTransTableID = 0;
    ui.answerMessage(MsgResult::OK);
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(CheckGeneticCodeSet(Buffer(2, true, "AA")));
    EXPECT_FALSE(CheckGeneticCodeSet(Buffer(2, true, "NonProtein")));
    ASSERT_EQ(ui.messages.size(), 2u);
    // Only the distinguishing phrase is compared; with table id 0 the wording follows the buffer's
    // sSeqType.
    EXPECT_NE(ui.messages[0].text.find("marked as amino acid"), std::string::npos);
    EXPECT_NE(ui.messages[1].text.find("marked as non-protein-coding"), std::string::npos);
    sequence::tGenCode().lTransTableID = 1;
    EXPECT_TRUE(CheckGeneticCodeSet(Buffer(2, true, "Standard")));
    sequence::tGenCode().lTransTableID = code;
}

// The buffer with three undo levels in use: a push during the run drops the
// oldest level, which must come back with the buffer.
void LoadWithFullUndo() {
    using namespace sequence;
    // Pushed oldest first, so u1 ends in the first undo level, u2 in the second and u3 in the
    // third.
    for (const char* name : {"u3", "u2", "u1"}) {
        tSeq() = Buffer(2, true, "NonProtein");
        tSeq().sSeqName[0] = name;
        PushSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    // A name of its own for the live buffer lets a later push be recognised in the first undo
    // level.
    tSeq().sSeqName[0] = "now";
}

// Holds copies, not references, so later edits to the live buffer cannot alter a snapshot. The
// defaulted comparison covers all four buffers and the level count.
struct BufferState {
    SeqBuffer buffer, undo1, undo2, undo3;
    std::int16_t levels;
    bool operator==(const BufferState&) const = default;
};
BufferState Snapshot() {
    using namespace sequence;
    return {tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3(), iNumUndo()};
}

// Two pushes onto three full levels leave now, now, u1, so u2 and u3 are gone and must come back
// from what the guard kept. The edits then touch a residue string, a name and the length.
void ChangeTheBuffer(BufferGuard& guard) {
    guard.pushUndo();
    guard.pushUndo();
    sequence::tSeq().sSeq[0] = "GG";
    sequence::tSeq().sSeqName[1] = "A_1_";
    sequence::tSeq().lSeqLen = 2;
}

TEST_F(AnalysisFrame, TheGuardPutsBufferAndUndoLevelsBackOnEveryWayOut) {
    LoadWithFullUndo();
    const BufferState before = Snapshot();
    {
        BufferGuard guard;
        ChangeTheBuffer(guard);
        // Proves the push really happened; otherwise the comparison after the block could pass
        // because nothing had changed.
        EXPECT_EQ(sequence::tSeqUndo1().sSeqName[0], "now");
    }
    EXPECT_EQ(Snapshot(), before);

    // An error, answered Abort, Ignore, and Retry then Abort.
    for (MsgResult answer : {MsgResult::Abort, MsgResult::Ignore, MsgResult::Retry}) {
        ui.answerMessage(answer);
        // The step fails every time, so a Retry brings up a second box, which needs its own
        // answer.
        if (answer == MsgResult::Retry) ui.answerMessage(MsgResult::Abort);
        bool reported = false;
        Run([&](AnalysisRun& run) {
            EXPECT_EQ(Snapshot(), before) << "a Retry must start from the buffer as it was";
            BufferGuard guard;
            ChangeTheBuffer(guard);
            // A failed step leaves the handler at once, even on Ignore, so the two lines below are
            // not reached and the guard's destructor restores the buffer on the way out.
            run.step([] { RaiseError(errnum::DivisionByZero, "Compute"); });
            reported = true;
            run.showReport("built from a failed step");
        });
        EXPECT_FALSE(reported);
        EXPECT_EQ(display.text, "before");
        EXPECT_EQ(Snapshot(), before);
    }
}

TEST_F(AnalysisFrame, RetryRepeatsTheFailedStepOnly) {
    int asked = 0, tries = 0;
    ui.answerMessage(MsgResult::Retry);
    Run([&](AnalysisRun& run) {
        ++asked;  // the options are not asked again
        std::string report;
        run.step([&] {
            // The first try fails and the second succeeds, so tries ends at 2 while asked stays at
            // 1.
            if (++tries == 1) RaiseError(errnum::Overflow, "Compute");
            report = "report";
        });
        run.showReport(report);
    });
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(display.text, "report");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::AbortRetryIgnore);
}

TEST_F(AnalysisFrame, ErrorsOutsideAStepAndThrownObjectsOfAnyKindEndInTheBox) {
    int runs = 0;
    // Outside a step there is no smaller unit to repeat, so Retry runs the whole handler again:
    // two runs and two boxes, the second ended by Abort.
    ui.answerMessage(MsgResult::Retry);
    ui.answerMessage(MsgResult::Abort);
    Run([&](AnalysisRun&) {
        ++runs;
        throw std::runtime_error("no luck");
    });
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(ui.messages.size(), 2u);

    // A run the user stopped ends quietly.
    ui.messages.clear();
    // DialogCancelled is the one error here that brings up no box, so no answer is queued for it.
    Run([&](AnalysisRun& run) { run.step([] { RaiseError(errnum::DialogCancelled, "Compute"); }); });
    EXPECT_TRUE(ui.messages.empty());
    EXPECT_EQ(display.text, "before");
}

TEST_F(AnalysisFrame, TheOutcomeDecidesWhatTheDisplayShows) {
    using tree::Done0Cancel1Error2;
    // Built directly rather than through Run so that the returned flag can be checked.
    AnalysisRun run(display, nullptr);
    EXPECT_FALSE(run.showOutcome(Done0Cancel1Error2::Cancel, "partial", "why"));
    // A value outside the enumerators is treated like Cancel: false, no box and the display
    // untouched.
    EXPECT_FALSE(run.showOutcome(static_cast<Done0Cancel1Error2>(7), "partial", "why"));
    EXPECT_EQ(display.text, "before");
    EXPECT_TRUE(ui.messages.empty());

    ui.answerMessage(MsgResult::OK);
    // An error still returns true and shows the partial report, with the reason after a blank
    // line, in addition to the box.
    EXPECT_TRUE(run.showOutcome(Done0Cancel1Error2::Error, "partial", "why"));
    EXPECT_EQ(display.text, "partial\r\n\r\nwhy");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "Error in frmDistOpt.RunDist");
    EXPECT_EQ(ui.messages[0].icon, MsgIcon::Information);

    EXPECT_TRUE(run.showOutcome(Done0Cancel1Error2::Done, "tree report", "unused"));
    EXPECT_EQ(display.text, "tree report");
}

TEST_F(AnalysisFrame, TheSaveOfferWritesTheReportWhereTheUserSays) {
    test::TempFolder folder;
    // The default folder is a shared setting, so it is saved here and restored at the end of the
    // test.
    const std::string saveDir = oIni().DefaultSaveDir();
    oIni().setDefaultSaveDir(folder.path());
    AnalysisRun run(display, nullptr);

    ui.answerMessage(MsgResult::No);
    run.offerToSave("report");
    // Answering No ends the offer before a file dialog opens, so the count of 1 further down
    // belongs to the second offer alone.
    EXPECT_TRUE(ui.fileDialogs.empty());

    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");
    run.offerToSave("report");
    ASSERT_EQ(ui.fileDialogs.size(), 1u);
    EXPECT_EQ(ui.fileDialogs[0].kind, test::FileDialogKind::Save);
    EXPECT_EQ(ui.fileDialogs[0].request.title, "Save file");
    EXPECT_EQ(ui.fileDialogs[0].request.initialDir, folder.path());

    // Both passes write to the same path, and after the second the file holds just "second" and a
    // line end, so saving replaces the file rather than appending to it.
    for (const char* content : {"first", "second"}) {
        ui.messages.clear();
        ui.answerMessage(MsgResult::Yes);
        ui.answerFile(folder / "out.txt");
        // Answers the confirmation box that follows a successful write, the second of the two
        // messages counted below.
        ui.answerMessage(MsgResult::OK);
        run.offerToSave(content);
        EXPECT_EQ(test::ReadWholeFile(folder / "out.txt"), std::string(content) + "\r\n");
        ASSERT_EQ(ui.messages.size(), 2u);
        EXPECT_EQ(ui.messages[0].text, "Do you wish to save the output to a file");
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
        EXPECT_EQ(ui.messages[1].text, "The output has been save to file: " + (folder / "out.txt") + ".");
    }
    oIni().setDefaultSaveDir(saveDir);
}

TEST_F(AnalysisFrame, ACancelledInputBoxIsACancelAndOnlyAWrongNumberAnError) {
    ui.answerInput(std::nullopt);
    EXPECT_EQ(AskNumber("How many?", "Input", "3"), std::nullopt);
    // Surrounding spaces are accepted, so " 2.5 " yields 2.5.
    ui.answerInput(" 2.5 ");
    EXPECT_EQ(AskNumber("How many?", "Input", "3"), 2.5);
    ASSERT_EQ(ui.inputs.size(), 2u);
    EXPECT_EQ(ui.inputs[1].defaultText, "3");
    // A number with trailing text such as "2x" is refused as a whole, not read as 2, and nan and
    // inf are refused too. The error is raised to the caller with no box of its own, as the empty
    // message list confirms.
    for (const char* typed : {"", "two", "2x", "nan", "inf"}) {
        ui.answerInput(typed);
        EXPECT_REFUSAL(AskNumber("How many?", "Input", "3"), errnum::TypeMismatch) << typed;
    }
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(AnalysisFrame, RegisteredHandlersReportIntoTheMainWindowsDisplay) {
    // Qt needs the application object to exist before any widget is constructed, so this must come
    // before the window.
    test::EnsureQApplication();
    frmStart window;
    AddAnalysisCommands(window.commands(), {{"AnaNucFreq", [](AnalysisRun& run) {
                                                 // Unlike the fixture's runs, which pass a null
                                                 // parent, a command started from the window has one.
                                                 EXPECT_NE(run.parent(), nullptr);
                                                 run.showReport("from the frame");
                                             }}});
    window.runCommand("AnaNucFreq");
    EXPECT_EQ(window.RichTextBox1()->toPlainText().toStdString(), "from the frame");
    // The handler is given no sequences; the view is drawn from the shared buffer, so it must be
    // filled before the command runs.
    sequence::tSeq() = Buffer(2, true, "AA");
    // Registering the same name again replaces the earlier handler; otherwise the display would
    // still read "from the frame" and s1, the second sequence's name, would not be found.
    AddAnalysisCommands(window.commands(), {{"AnaNucFreq", [](AnalysisRun& run) { run.showSeqBuffer(); }}});
    window.runCommand("AnaNucFreq");
    EXPECT_NE(window.RichTextBox1()->toPlainText().toStdString().find("s1"), std::string::npos);
}

}  // namespace
}  // namespace korvi::app
