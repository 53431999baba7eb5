// "External alignment program" for MAFFT and MUSCLE, "Align by external
// MAFFT/MUSCLE" and "Align nuc. seq. to aligned AA seq. in buffer" on the main
// window, and the multi-set alignment through the window, with the Debian
// programs and the scripted Host.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <algorithm>
#include <filesystem>

#include "align/clustal/AlignedReadBack.h"
#include "align/clustal/ui/SeqAlignOpt.h"
#include "align/external/ui/frmExternalAlign.h"
#include "app/frmStart.h"
#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "sequence/SeqBuffer.h"
#include "support/Leases.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::align {
namespace {

namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

// cmdRun is the button's Qt object name, not its label; findChild matches on that name, so it has
// to stay the same as in the form.
void PressRun(QWidget& w) { w.findChild<QPushButton*>("cmdRun")->click(); }

// The tests drive real windows over process-wide state: the sequence buffer, the multi-set data
// and the aligner's path. Member order matters here. Members are destroyed in reverse, so the main
// window goes first, while the scripted host it talks to still exists, and use goes before the ui
// it was built from.
class ExternalAlignWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // Qt needs a QApplication before the first widget is built. That is why the main window is
        // a pointer filled in here rather than a plain member, which would be constructed before
        // SetUp runs.
        test::EnsureQApplication();
        savedSets = seqio::tMultSet();
        main = std::make_unique<app::frmStart>();
    }
    void TearDown() override {
        seqio::tMultSet() = savedSets;
        // The buffer is not saved and restored like the data sets but cleared together with its
        // three undo levels, so no test can count on sequences left by an earlier one. The main
        // window is still alive at this point, because gtest calls TearDown before it destroys the
        // fixture.
        sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
    }
    // Gives the text box's content without formatting. Both aligned sequences and the reasons for
    // a failed run are looked for here.
    std::string Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }
    // Runs "Align by external MUSCLE" with `script` in MUSCLE's place; the
    // buffer must come out as it went in.
    void AlignWithFakeMuscle(const std::string& script) {
        const std::string fake = temp / "muscle";
        test::WriteWholeFile(fake, script);
        // The script is started as a program, so it needs the execute bit, which a freshly written
        // file normally lacks.
        fs::permissions(fake, fs::perms::owner_all);
        // The path is static, shared by all windows of the class, so it is put back once the
        // command has returned; otherwise later tests would run the script instead of the
        // installed program.
        const std::string saved = frmExternalAlign::executablePath();
        frmExternalAlign::executablePath() = fake;
        const sequence::SeqBuffer before = test::MakeBuffer({"a", "b"}, {"ACGUACGUAC", "ACGUACUAC"});
        sequence::tSeq() = before;
        // The callback has to be in place before the command starts, because the window opens and
        // closes inside runCommand and the result is checked as soon as that returns.
        test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) { PressRun(w); });
        main->runCommand("AlnMUSCLE");
        frmExternalAlign::executablePath() = saved;
        EXPECT_EQ(sequence::tSeq(), before);
    }

    seqio::MultSetData savedSets;
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<app::frmStart> main;
};

TEST_F(ExternalAlignWindow, ControlsFollowTheProgramAndTheData) {
    // The windows differ in data kind, program and flag at once, so the expectations read as a
    // contrast: with kind 2 the codon choice is offered and already ticked, with kind 1 it is
    // hidden.
    frmExternalAlign mafft(2, ExternalProgram::MAFFT, false), muscle(1, ExternalProgram::MUSCLE, true);
    EXPECT_EQ(mafft.windowTitle(), "Alignment by external MAFFT");
    auto* strategies = test::Control<QComboBox>(mafft, "cboStrategy");
    ASSERT_EQ(strategies->count(), 6);
    EXPECT_EQ(strategies->currentText(), "L-INS-i (accurate but slow)");
    // Neither window is ever shown, so isVisible would be false for each control. isVisibleTo asks
    // instead whether the control would appear if its window did.
    EXPECT_TRUE(test::Control<QLineEdit>(mafft, "txtMaxIterate")->isVisibleTo(&mafft));
    EXPECT_TRUE(test::Control<QRadioButton>(mafft, "optCodon")->isVisibleTo(&mafft));
    EXPECT_TRUE(test::Control<QRadioButton>(mafft, "optCodon")->isChecked());
    EXPECT_FALSE(test::Control<QProgressBar>(mafft, "ProgressBar1")->isVisibleTo(&mafft));
    strategies->setCurrentIndex(1);
    EXPECT_FALSE(test::Control<QLineEdit>(mafft, "txtMaxIterate")->isVisibleTo(&mafft));
    EXPECT_EQ(muscle.windowTitle(), "Alignment by external MUSCLE");
    EXPECT_FALSE(test::Control<QComboBox>(muscle, "cboStrategy")->isVisibleTo(&muscle));
    EXPECT_TRUE(test::Control<QLineEdit>(muscle, "txtMaxIterate")->isVisibleTo(&muscle));
    EXPECT_FALSE(test::Control<QRadioButton>(muscle, "optCodon")->isVisibleTo(&muscle));
    EXPECT_TRUE(test::Control<QProgressBar>(muscle, "ProgressBar1")->isVisibleTo(&muscle));
}

// Each sequence is whole codons and ends in a stop: 21, 18, 21 and 18 nucleotides, or 7, 6, 7 and
// 6 codons. The unequal lengths mean that an alignment has to insert gaps.
const Strings kCodons{"AUGAAACCCGGGUUUAAAUGA", "AUGAAAGGGUUUAAAUAA", "AUGCCCGGGUUUCCCAAAUAG", "AUGAAACCCGGGAAAUGA"};

TEST_F(ExternalAlignWindow, MenuCommandsAlignTheBuffer) {
    sequence::tSeq() = sequence::SeqBuffer{};
    // The reply is queued before the command that raises the message. No window callback is
    // queued, since an empty buffer is turned away before the options appear.
    ui.answerMessage(MsgResult::OK);
    main->runCommand("AlnMAFFT");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence to align.");

    // Codon data through their translations: gaps of whole codons, frame 1.
    sequence::tSeq() = test::MakeBuffer({"a", "b", "c", "d"}, kCodons, "Standard");
    // Starting from frame 2 makes the check for frame 1 below meaningful: the value must have been
    // written by the codon alignment.
    sequence::tSeq().iReadingFrame = 2;
    test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) { PressRun(w); });
    main->runCommand("AlnMUSCLE");
    const sequence::SeqBuffer& b = sequence::tSeq();
    ASSERT_TRUE(b.bAligned) << Display();
    EXPECT_EQ(b.iReadingFrame, 1);
    EXPECT_EQ(b.lSeqLen % 3, 0);
    for (std::size_t k = 0; k < kCodons.size(); ++k) {
        EXPECT_EQ(WithoutGaps(b.sSeq[k]), kCodons[k]);
        EXPECT_EQ(b.sSeq[k].size(), static_cast<std::size_t>(b.lSeqLen));
        // Steps through the row one codon column at a time. AUG---AAA passes, as each triple is
        // all gaps or none; AU-GAA fails on its first triple. This relies on the row length being
        // a multiple of 3, checked above.
        for (std::size_t j = 0; j < b.sSeq[k].size(); j += 3) {
            const std::string codon = b.sSeq[k].substr(j, 3);
            EXPECT_TRUE(codon == "---" || codon.find('-') == std::string::npos) << b.sSeq[k];
        }
    }
    // As nucleotides the frame stays as it was.
    sequence::tSeq() = test::MakeBuffer({"a", "b", "c", "d"}, kCodons, "Standard");
    sequence::tSeq().iReadingFrame = 2;
    test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) {
        // A plain Run on this same data aligned by codons above, so nucleotide alignment has to be
        // chosen explicitly.
        test::Click(w, "optNucAA");
        PressRun(w);
    });
    main->runCommand("AlnMAFFT");
    EXPECT_TRUE(sequence::tSeq().bAligned);
    EXPECT_EQ(sequence::tSeq().iReadingFrame, 2);
    EXPECT_EQ(sequence::tSeq().sSeq[0].find_first_of("acgu"), std::string::npos);  // MAFFT's lower case undone
    EXPECT_NE(Display().find("AUG"), std::string::npos);

    // A stop inside: the reason in the display, the buffer unchanged.
    const sequence::SeqBuffer stop = test::MakeBuffer({"a", "b"}, {"AUGUAAAAA", "AUGAAA"}, "Standard");
    // The first sequence reads AUG UAA AAA, so its stop is codon 2, counted from 1, with another
    // codon after it. The sequences in kCodons end in stops and are accepted; it is the position
    // inside the sequence that gets this one refused.
    sequence::tSeq() = stop;
    test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) { PressRun(w); });
    main->runCommand("AlnMAFFT");
    EXPECT_EQ(sequence::tSeq(), stop);
    EXPECT_NE(Display().find("Sequence 1 has a stop codon at codon 2"), std::string::npos) << Display();

    // Cancel empties the display.
    test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) { w.findChild<QPushButton*>("cmdCancel")->click(); });
    main->runCommand("AlnMUSCLE");
    EXPECT_EQ(Display(), "");
    EXPECT_EQ(sequence::tSeq(), stop);
}

// Unticked "Keep input order": the rows and their names in MAFFT's own order,
// as `mafft --localpair --maxiterate 16 --reorder --nuc trna.fas` writes them.
TEST_F(ExternalAlignWindow, MafftsOwnOrderWhenInputOrderIsNotKept) {
    const seqio::SeqRecords trna = seqio::ReadFASTAFile(KORVI_TEST_DATA "/menus/trna.fas");
    sequence::tSeq() = test::MakeBuffer(trna.sSeqName, trna.sSeq);
    test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) {
        // The box is ticked when the window opens, so a single click unticks it.
        test::Click(w, "chkInputOrder");
        PressRun(w);
    });
    main->runCommand("AlnMAFFT");
    const sequence::SeqBuffer& b = sequence::tSeq();
    ASSERT_TRUE(b.bAligned) << Display();
    EXPECT_EQ(b.sSeqName, Strings({"tRNAAsn_42730", "tRNAThr_158662", "tRNAAla_202420", "tRNAVal_250370",
                                   "tRNAMet_234283", "tRNAMet_234375", "tRNAIle_202341", "tRNAAsp_250289",
                                   "tRNAPro_68921", "tRNATyr_158744"}));
    // Rows have moved, so each is matched to the file by name and not by index. Comparing the
    // residues as well catches names that were reordered without their sequences.
    for (std::size_t row = 0; row < b.sSeqName.size(); ++row) {
        const std::size_t k = static_cast<std::size_t>(
            std::find(trna.sSeqName.begin(), trna.sSeqName.end(), b.sSeqName[row]) - trna.sSeqName.begin());
        EXPECT_EQ(WithoutGaps(b.sSeq[row]), trna.sSeq[k]) << b.sSeqName[row];  // each row keeps its own name
    }
}

// The iteration count goes to the program where the window shows its box:
// MAFFT's FFT-NS-1 and FFT-NS-2 have no refinement, and its auto strategy
// chooses its own, so a second --maxiterate would override them.
TEST_F(ExternalAlignWindow, MaxIterateGoesOutOnlyWhereItsBoxShows) {
    struct Case {
        const char* command;
        const char* strategy;  // MAFFT's list item, or "" for MUSCLE
        const char* typed;
        const char* arguments;  // as the program got them, its files left out
    };
    // The typed value tells the cases apart. A 0 for L-INS-i must go out as 0 and not fall back to
    // a default. For FFT-NS-2 the typed 16 is ignored and the strategy's own 0 is sent, and for
    // FFT-NS-1 even "abc" passes, because a hidden box is not checked. With auto no --maxiterate
    // goes out at all.
    const std::vector<Case> cases{
        {"AlnMAFFT", "L-INS-i (accurate but slow)", "0", "--thread 1 --threadit 0 --localpair --maxiterate 0 --inputorder --nuc"},
        {"AlnMAFFT", "E-INS-i (accurate but slow)", "3", "--thread 1 --threadit 0 --genafpair --maxiterate 3 --inputorder --nuc"},
        {"AlnMAFFT", "FFT-NS-2 (a bit slower)", "16", "--thread 1 --threadit 0 --retree 2 --maxiterate 0 --inputorder --nuc"},
        {"AlnMAFFT", "FFT-NS-1 (fast, progressive+rough guide tree)", "abc",
         "--thread 1 --threadit 0 --retree 1 --maxiterate 0 --inputorder --nuc"},
        {"AlnMAFFT", "auto", "16", "--thread 1 --threadit 0 --auto --inputorder --nuc"},
        {"AlnMUSCLE", "", "0", "-align -output -refineiters 0 -threads 1"},
    };
    // Records its arguments but the files, and hands the input back as aligned.
    const std::string fake = temp / "aligner";
    // Arguments starting with a slash count as files: the last one is remembered and the others
    // are printed with a space after each. So -align /in -output /out -refineiters 0 is recorded
    // as "-align -output -refineiters 0 ". The second part then imitates either program: MUSCLE is
    // given its output file as the fourth argument, while MAFFT writes the alignment to standard
    // output.
    test::WriteWholeFile(fake, "#!/bin/sh\nfor a in \"$@\"; do case \"$a\" in /*) last=\"$a\";; *) printf '%s ' \"$a\";; "
                               "esac; done > \"" + temp / "arguments" + "\"\n"
                               "if [ \"$1\" = -align ]; then cp \"$2\" \"$4\"; else cat \"$last\"; fi\n");
    fs::permissions(fake, fs::perms::owner_all);
    const std::string saved = frmExternalAlign::executablePath();
    const test::LeaseOf lease(1);  // the aligners' own threads, on any machine
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.strategy);
        // Both sequences have 10 nucleotides, because the script returns them unchanged and rows
        // of unequal length would not form an alignment.
        sequence::tSeq() = test::MakeBuffer({"a", "b"}, {"ACGUACGUAC", "ACGUACGUAA"});
        test::WhenShown<frmExternalAlign>([&c, &fake](frmExternalAlign& w) {
            frmExternalAlign::executablePath() = fake;
            // An empty strategy string marks MUSCLE, whose window hides the strategy list.
            if (*c.strategy) {
                auto* strategies = w.findChild<QComboBox*>("cboStrategy");
                strategies->setCurrentIndex(strategies->findText(c.strategy));
            }
            w.findChild<QLineEdit*>("txtMaxIterate")->setText(c.typed);
            PressRun(w);
        });
        main->runCommand(c.command);
        ASSERT_TRUE(sequence::tSeq().bAligned) << Display();
        // The extra space is the one the script prints after the last argument.
        EXPECT_EQ(test::ReadWholeFile(temp / "arguments"), std::string(c.arguments) + " ");
    }
    frmExternalAlign::executablePath() = saved;
}

TEST_F(ExternalAlignWindow, AMaxIterateThatIsNotAWholeNumberIsRefusedNamingTheBox) {
    const sequence::SeqBuffer before = test::MakeBuffer({"a", "b"}, {"ACGUACGUAC", "ACGUACUAC"});
    for (const char* command : {"AlnMAFFT", "AlnMUSCLE"}) {
        sequence::tSeq() = before;
        ui.answerMessage(MsgResult::OK);
        test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) {
            // The box is in use for both programs here: MAFFT opens on L-INS-i, which shows it,
            // and MUSCLE shows it as well.
            w.findChild<QLineEdit*>("txtMaxIterate")->setText("abc");
            PressRun(w);
            // A refused Run leaves the window open so the value can be corrected. The Cancel that
            // follows is what closes it and lets runCommand return.
            EXPECT_TRUE(w.isVisible());
            w.findChild<QPushButton*>("cmdCancel")->click();
        });
        main->runCommand(command);
        EXPECT_EQ(sequence::tSeq(), before) << command;
        EXPECT_EQ(ui.messages.back().text,
                  "The box \"Max Iterate\" holds \"abc\", which is not a whole number from 0 to 2147483647.")
            << command;
    }
}

TEST_F(ExternalAlignWindow, AnAlignerThatWritesNothingIsNamedPlainly) {
    // The script reports success but never creates its output, so the exit code alone must not be
    // taken as a finished alignment.
    AlignWithFakeMuscle("#!/bin/sh\nexit 0\n");
    EXPECT_EQ(Display(), "MUSCLE wrote no alignment.");
}

TEST_F(ExternalAlignWindow, AnUnreadableOutputIsNamedByItsProgramNotByItsPrivateFile) {
    // MUSCLE's arguments: -align <input> -output <output> ...
    AlignWithFakeMuscle("#!/bin/sh\nprintf '>S0\\nAC\\000GU\\n>S1\\nACGU\\n' > \"$4\"\n");
    EXPECT_EQ(Display(), "MUSCLE's output cannot be read as an alignment: line 2: the file holds binary bytes (a NUL "
                         "byte), not sequence text.");
    EXPECT_TRUE(ui.messages.empty());
}

TEST_F(ExternalAlignWindow, DataSetsAreAlignedAllOrNone) {
    // r refers to the shared data sets themselves, so what ExternalAlignProg changes is seen
    // through it. SetUp has already copied the earlier content for TearDown to restore.
    seqio::MultSetData& r = seqio::tMultSet();
    r = seqio::MultSetData{};
    r.sSeqName = {"a", "b", "c", "d"};
    r.lNumSeqPerSet = 4;
    r.lNumSet = 2;
    r.vSeqSet = {kCodons, Strings{"AUGAAACCC", "AUGCCC", "AUGAAAGGGCCC", "AUGGGGCCC"}};
    // Before alignment these are the lengths of the longest sequence in each set, 21 and 12;
    // afterwards each row must be as long as the value stored for its set.
    r.lSetSeqLen = {21, 12};
    r.Nuc0AA1Cod2 = 2;
    r.bIsNuc = true;
    std::string error;
    // One Run is scripted for two data sets: the options are asked once and then used for both.
    test::WhenShown<frmExternalAlign>([](frmExternalAlign& w) { PressRun(w); });
    ASSERT_TRUE(frmExternalAlign::ExternalAlignProg(2, ExternalProgram::MAFFT, error, true, true)) << error;
    EXPECT_TRUE(r.bAligned);
    for (std::int32_t k = 0; k < 2; ++k)
        for (const std::string& s : *r.vSeqSet[k]) EXPECT_EQ(static_cast<std::int32_t>(s.size()), r.lSetSeqLen[k]);

    // Through clustalw, options asked once; a set that fails keeps every set as it was.
    r.bAligned = false;
    // The third sequence now has 11 nucleotides, three codons and two left over. The fault is put
    // in the second set on purpose, so that the first can be aligned before the run fails and the
    // comparison with the copy shows that nothing of it was kept.
    r.vSeqSet[1] = Strings{"AUGAAACCC", "AUGCCC", "AUGAAAGGGCC", "AUGGGGCCC"};
    const seqio::MultSetData before = r;
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { w.findChild<QPushButton*>("cmdDone")->click(); });
    EXPECT_FALSE(frmExternalAlign::ExternalAlignProg(2, ExternalProgram::CLUSTAL, error, true, true));
    EXPECT_NE(error.find("Data set 2: Sequence 3 ends in a partial codon"), std::string::npos) << error;
    EXPECT_EQ(r, before);
    // Closing the options window without pressing cmdDone counts as cancelling, which comes back
    // as false with its own text.
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { w.close(); });
    EXPECT_FALSE(frmExternalAlign::ExternalAlignProg(0, ExternalProgram::CLUSTAL, error, true, false));
    EXPECT_EQ(error, "User cancelled multiple alignment by built-in Clustal");
    test::WhenShown<SeqAlignOpt>([](SeqAlignOpt& w) { w.findChild<QPushButton*>("cmdDone")->click(); });
    // The same data goes through as kind 0, plain nucleotides: the 11 nucleotides that were
    // refused as codons need not divide by 3 here.
    ASSERT_TRUE(frmExternalAlign::ExternalAlignProg(0, ExternalProgram::CLUSTAL, error, true, false)) << error;
    EXPECT_TRUE(r.bAligned);
    EXPECT_EQ(WithoutGaps((*r.vSeqSet[1])[2]), "AUGAAAGGGCC");
}

TEST_F(ExternalAlignWindow, NucleotidesGoUnderTheAlignedProteins) {
    // Proteins of the buffer, aligned, in another order than the file's.
    const Strings proteins{"MK-GFKLVADST*", "MKPGFKLVAEST*", "MPGFPKLVAEST*"};
    // The buffer holds b, a, c while the file below holds c, a, b, so pairing by position would
    // put the wrong nucleotides under two of the proteins.
    sequence::tSeq() = test::MakeBuffer({"b", "a", "c"}, proteins, "AA");
    test::WriteWholeFile(temp / "nuc.fas", ">c\nATGCCCGGGTTTCCCAAACTGGTGGCGGAAAGCACCTAG\n"
                                           ">a\nATGAAACCCGGGTTTAAACTGGTGGCGGAAAGCACCTGA\n"
                                           ">b\nATGAAAGGGTTTAAACTGGTGGCGGATAGCACCTAA\n");
    // Queues the replies for one run of the command: Yes to the explanation, the file to open, and
    // the choice of sequence type. They are used up by the run, so drive is called again before
    // the next one.
    const auto drive = [&] {
        ui.answerMessage(MsgResult::Yes);  // the explanation
        ui.answerFile(temp / "nuc.fas");
        test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) {
            test::Click(w, "Option1(2)");
            test::Click(w, "cmdDone");
        });
    };
    drive();
    main->runCommand("AlignCod2AA");
    const sequence::SeqBuffer& b = sequence::tSeq();
    // The rows end up in the file's order, not in that of the proteins.
    EXPECT_EQ(b.sSeqName, Strings({"c", "a", "b"}));
    EXPECT_EQ(b.sSeq, Strings({"AUGCCCGGGUUUCCCAAACUGGUGGCGGAAAGCACCUAG", "AUGAAACCCGGGUUUAAACUGGUGGCGGAAAGCACCUGA",
                               "AUGAAA---GGGUUUAAACUGGUGGCGGAUAGCACCUAA"}));
    // Thirteen protein columns make 39 nucleotide columns. In b the gap in protein column 3
    // becomes three gaps after AUGAAA, and the closing * of each protein stands over a stop codon.
    EXPECT_EQ(b.lSeqLen, 39);
    EXPECT_EQ(b.iReadingFrame, 1);
    EXPECT_TRUE(b.bIsRNA);
    EXPECT_TRUE(b.bAligned);
    // The buffer stores the result with U, yet the display shows it with T, as the file had it.
    EXPECT_NE(Display().find("ATGAAA---GGGTTTAAACTG"), std::string::npos) << Display();

    // A name that does not match: the message, and the buffer, its order
    // and the display as they were.
    const sequence::SeqBuffer protein = test::MakeBuffer({"b", "x", "c"}, proteins, "AA");
    sequence::tSeq() = protein;
    main->RichTextBox1()->setPlainText("before");
    drive();
    // Queued after the replies in drive, so Yes still answers the explanation and this OK goes to
    // the mismatch message.
    ui.answerMessage(MsgResult::OK);
    main->runCommand("AlignCod2AA");
    EXPECT_EQ(ui.messages.back().text.substr(0, 50), "The names of the nucleotide sequences do not match");
    EXPECT_EQ(sequence::tSeq(), protein);
    EXPECT_EQ(Display(), "before");

    // Refusals before any file: a repeated name, an embedded stop.
    ui.answerMessage(MsgResult::OK);
    // Two replies for the two commands below, one message each. No file or type choice is queued,
    // as both refusals come before those steps.
    ui.answerMessage(MsgResult::OK);
    sequence::tSeq() = test::MakeBuffer({"A", "B", "A"}, {"MK", "MK", "MK"}, "AA");
    main->runCommand("AlignCod2AA");
    EXPECT_EQ(ui.messages.back().text, "Sequence 3 and sequence 1 have the same name. This function requires all "
                                       "sequences have unique names.");
    // Here the * has a residue after it, unlike the closing * of the proteins aligned above, so it
    // counts as embedded; its position 2 is counted from 1.
    sequence::tSeq() = test::MakeBuffer({"A", "B"}, {"M*K", "MKK"}, "AA");
    main->runCommand("AlignCod2AA");
    EXPECT_EQ(ui.messages.back().text.substr(0, 56), "Sequence A contains embedded stop codon(s) at position 2");
}

}  // namespace
}  // namespace korvi::align
