// The windows of several data sets: the job chooser, the PHYLTEST grouping
// window, the batch-conversion window and the chooser of other data files,
// driven by clicks.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>

#include <functional>

#include "seqio/buffer/ui/frmBatchConvSeqFmt.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "seqio/buffer/ui/frmMultFileTask.h"
#include "seqio/buffer/ui/frmOutPHYL.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::seqio {
namespace {

using Strings = std::vector<std::string>;

using test::Click;
using test::Control;
using test::WhenShown;

// Opens each window through its own static call, fills it in from a WhenShown callback and checks
// the values handed back. Message and input boxes take their answers from a queue in the fixture's
// host, so an answer has to be queued before the call during which its box appears. Choosing a job
// takes two steps, because Qt emits activated() only for a user's choice: setting the index alone
// would not run what the window does on that signal.
void ChooseJob(QWidget& w, int job) {
    auto* list = Control<QComboBox>(w, "cboJob");
    list->setCurrentIndex(job);
    emit list->activated(job);
}

// The host is declared before the object that puts it in use, since members are built in order and
// destroyed in reverse; the other way round, the reference would be taken to a host not yet built.
// Only the sequence buffer outlives a test, so it is cleared afterwards.
class MultSetWindows : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    void TearDown() override {
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    test::ScriptedHost ui;
    test::UseHost use{ui};
};

TEST_F(MultSetWindows, ChooserListsTheJobsTheSetsAllow) {
    MultJobChoice choice;
    WhenShown<frmMultFileTask>([](frmMultFileTask& w) {
        EXPECT_EQ(w.windowTitle(), "Analyzing multiple sets of sequences");
        auto* jobs = Control<QComboBox>(w, "cboJob");
        // Unaligned sets leave three jobs, where the aligned sets of the next test have ten. A
        // failed ASSERT here leaves only the callback, not the test around it.
        ASSERT_EQ(jobs->count(), 3);
        EXPECT_EQ(jobs->currentIndex(), 1);
        EXPECT_EQ(jobs->itemText(2), "Align multiple sets of seqs.");
        ChooseJob(w, 2);
        EXPECT_TRUE(Control<QWidget>(w, "frAlign2")->isVisible());
        EXPECT_TRUE(Control<QWidget>(w, "frAlign")->isVisible());  // codon data
        // The aligner comes back twice: as the number 2 in lOption and by name in sOption.
        Click(w, "optExternalMUSCLE");
        Click(w, "cmdRun");
    });
    ASSERT_TRUE(frmMultFileTask::MultDoWhat(false, 2, 7, choice));
    EXPECT_EQ(choice.DoWhat, 2);
    EXPECT_EQ(choice.lOption, 2);
    EXPECT_EQ(choice.sOption, "MUSCLE");

    // Unaligned sets cannot be exported as MEGA; the list goes back to FASTA.
    ui.answerMessage(MsgResult::OK);
    WhenShown<frmMultFileTask>([](frmMultFileTask& w) {
        ChooseJob(w, 0);
        auto* formats = Control<QComboBox>(w, "cboSeqFmt");
        // The index is set to 1 and then announced by hand; the window answers with a message box
        // and puts the list back to 0, which the check below sees at once.
        formats->setCurrentIndex(1);
        emit formats->activated(1);
        EXPECT_EQ(formats->currentIndex(), 0);
        Click(w, "cmdClose");  // unaligned: closes without asking
    });
    EXPECT_FALSE(frmMultFileTask::MultDoWhat(false, 0, 7, choice));
    EXPECT_EQ(ui.messages.at(0).text, "The input sequences are not aligned. The MEGA format requires aligned sequences. "
                                      "Please choose 'Align multiple sets of seqs.'");
}

TEST_F(MultSetWindows, ChooserHandsBackTheOptionsOfTheJob) {
    // The 9 and "kept" are markers that show which fields a job writes and which it leaves alone.
    MultJobChoice choice{0, true, 9, "kept"};
    WhenShown<frmMultFileTask>([](frmMultFileTask& w) {
        ASSERT_EQ(Control<QComboBox>(w, "cboJob")->count(), 10);
        ChooseJob(w, 5);
        Click(w, "optTreeLS");
        Click(w, "cmdRun");
    });
    ASSERT_TRUE(frmMultFileTask::MultDoWhat(true, 0, 7, choice));
    EXPECT_EQ(choice.DoWhat, 5);
    // Job 5 has options of its own, so the 9 gives way to 2 for optTreeLS.
    EXPECT_EQ(choice.lOption, 2);

    // Job 6 has no options to hand back: DoWhat becomes 6, while 9 and "kept" must come through
    // unchanged.
    choice = {0, true, 9, "kept"};
    WhenShown<frmMultFileTask>([](frmMultFileTask& w) {
        ChooseJob(w, 6);
        Click(w, "cmdRun");
    });
    ASSERT_TRUE(frmMultFileTask::MultDoWhat(true, 0, 7, choice));
    EXPECT_EQ(choice.DoWhat, 6);
    EXPECT_EQ(choice.lOption, 9);
    EXPECT_EQ(choice.sOption, "kept");

    WhenShown<frmMultFileTask>([](frmMultFileTask& w) {
        ChooseJob(w, 0);
        auto* files = Control<QSpinBox>(w, "udNumOutFile");
        // The number of output files cannot exceed the number of sets, which is the 7 passed to
        // MultDoWhat.
        EXPECT_EQ(files->maximum(), 7);
        files->setValue(3);
        EXPECT_EQ(Control<QLabel>(w, "lblNumOutFile")->text(), "3");
        // No activated() is sent here, so the format has to be read from the list when cmdRun is
        // pressed. Index 2 then comes back in lOption, and the 3 files come back as text in
        // sOption.
        Control<QComboBox>(w, "cboSeqFmt")->setCurrentIndex(2);
        Click(w, "cmdHelp");
        Click(w, "cmdRun");
    });
    // Queued after the callback is set up but still in time, because cmdHelp is clicked only once
    // MultDoWhat has opened the window.
    ui.answerMessage(MsgResult::OK);
    ASSERT_TRUE(frmMultFileTask::MultDoWhat(true, 0, 7, choice));
    EXPECT_EQ(choice.lOption, 2);
    EXPECT_EQ(choice.sOption, "3");
    EXPECT_NE(ui.messages.back().text.find("will split the 7 into M files"), std::string::npos);

    // Cancel on aligned sets asks first.
    ui.answerMessage(MsgResult::Yes);
    WhenShown<frmMultFileTask>([](frmMultFileTask& w) { Click(w, "cmdClose"); });
    EXPECT_FALSE(frmMultFileTask::MultDoWhat(true, 0, 7, choice));
    EXPECT_EQ(ui.messages.back().text, "Everything not saved will be lost with 'Cancel'. Proceed?");
}

TEST_F(MultSetWindows, PhyltestGroupsAreWrittenInTheOrderChosen) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b.sSeqName = {"seq1", "seq2", "seq3"};
    // The lengths are picked for the line breaks: 130 bases are written as lines of 60, 60 and 10,
    // and 129 as 60, 60 and 9. Seq2 is made of U to show that RNA is written with T.
    b.sSeq = {std::string(130, 'A'), std::string(129, 'U'), std::string(130, 'G')};
    b.lNumSeq = 3;
    b.lSeqLen = 130;
    b.bIsRNA = true;
    b.sSeqType = "NonProtein";
    // Becomes the title in the second line of the output.
    ui.answerInput("primates");
    ui.answerMessage(MsgResult::OK);  // a label of two words is refused
    WhenShown<frmOutPHYL>([](frmOutPHYL& w) {
        auto* available = Control<QListWidget>(w, "List1");
        ASSERT_EQ(available->count(), 3);
        EXPECT_EQ(available->item(2)->text(), "3. seq3");
        available->item(2)->setSelected(true);
        Click(w, "cmdToRight");
        EXPECT_EQ(Control<QLineEdit>(w, "Text1")->text(), "seq3");  // a group of one is named after it
        Click(w, "cmdGo");
        // Seq1 and seq2 join together, so there is no single name to offer and the label box is
        // left empty for the user.
        Click(w, "cmdAddAll");  // every sequence still available joins the group
        EXPECT_EQ(Control<QListWidget>(w, "List2")->count(), 2);
        EXPECT_EQ(Control<QLineEdit>(w, "Text1")->text(), "");
        // A label with a space is refused by a message box and the group stays open, so that the
        // same two sequences can be labelled "B" right after.
        Control<QLineEdit>(w, "Text1")->setText("B C");
        Click(w, "cmdGo");
        Control<QLineEdit>(w, "Text1")->setText("B");
        // Every sequence now has its group. Nothing more is pressed, so this click also has to
        // finish the window's work.
        Click(w, "cmdGo");
    });
    const std::string text = frmOutPHYL::OutPHYL();
    const std::string a60(60, 'A'), t60(60, 'T'), g60(60, 'G');
    // Groups come in the order they were made, seq3 before seq1 and seq2, and not in buffer order.
    // Each sequence carries its group label in braces, so "B" appears twice.
    EXPECT_EQ(text, "#mega\r\nTITLE:primates nucleotide3 OTUs 130 sites.\r\n"
                    "\r\n#seq3{seq3}\r\n" + g60 + "\r\n" + g60 + "\r\nGGGGGGGGGG\r\n"
                    "\r\n#seq1{B}\r\n" + a60 + "\r\n" + a60 + "\r\nAAAAAAAAAA\r\n"
                    "\r\n#seq2{B}\r\n" + t60 + "\r\n" + t60 + "\r\nTTTTTTTTT\r\n");

    // Closed before every sequence has its group: kept only when the user says so.
    ui.answerInput(std::nullopt);
    // Only seq1 gets a group, and seq2 and seq3 are left over. The No answers the question asked
    // on closing, and the result is an empty string although one group had been made.
    ui.answerMessage(MsgResult::No);
    WhenShown<frmOutPHYL>([](frmOutPHYL& w) {
        Control<QListWidget>(w, "List1")->item(0)->setSelected(true);
        Click(w, "cmdToRight");
        Click(w, "cmdGo");
    });
    EXPECT_EQ(frmOutPHYL::OutPHYL(), "");
}

TEST_F(MultSetWindows, BatchConversionWindowOffersOnlyFormatsItWrites) {
    test::TempFolder folder;
    std::string dir = folder.path(), extension, type;
    std::uint8_t position = 0;
    std::int32_t nameLen = 0;
    bool dna = false;
    // One answer for each refused length typed below. The count of messages at the end shows that
    // the accepted 12 raised no box of its own.
    for (int refused = 0; refused < 3; ++refused) ui.answerMessage(MsgResult::OK);  // name lengths that are none
    WhenShown<frmBatchConvSeqFmt>([](frmBatchConvSeqFmt& w) {
        auto* formats = Control<QComboBox>(w, "cboOutSeqFmt");
        EXPECT_EQ(formats->currentIndex(), 0);
        auto* model = qobject_cast<QStandardItemModel*>(formats->model());
        EXPECT_FALSE(model->item(1)->isEnabled());  // IntelliGenetics
        EXPECT_TRUE(model->item(7)->isEnabled());
        EXPECT_FALSE(Control<QLineEdit>(w, "txtSeqNameLen")->isVisible());
        // The name length matters for this format but not for the one chosen at the start, so its
        // box appears only now.
        formats->setCurrentIndex(7);
        EXPECT_TRUE(Control<QLineEdit>(w, "txtSeqNameLen")->isVisible());
        // "12abc" and "1,2" begin with digits, so a conversion that stops at the first odd
        // character would take them as 12 and 1. The whole text has to be a number, and the window
        // stays open until it is.
        for (const char* typed : {"ten", "12abc", "1,2"}) {
            Control<QLineEdit>(w, "txtSeqNameLen")->setText(typed);
            Click(w, "cmdDone");
            EXPECT_TRUE(w.isVisible());
        }
        Control<QLineEdit>(w, "txtSeqNameLen")->setText("12");
        Click(w, "optSeqType1");
        Click(w, "cmdDone");
    });
    ASSERT_TRUE(frmBatchConvSeqFmt::GetConvSeqFmtParam(dir, position, extension, nameLen, dna, type));
    EXPECT_EQ(position, 7);
    // The extension follows from the format chosen in the list; nobody types it.
    EXPECT_EQ(extension, ".PHY");
    EXPECT_EQ(nameLen, 12);
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[1].text,
              "The box \"SeqName Length\" holds \"12abc\", which is not a whole number from 1 to 99999.");
    EXPECT_FALSE(dna);
    EXPECT_EQ(type, "");
}

TEST_F(MultSetWindows, MiscFileKinds) {
    // A start value that none of the choices below gives, so 2 and 4 must come from the window.
    std::uint8_t kind = 9;
    WhenShown<frmMiscFile>([](frmMiscFile& w) {
        EXPECT_FALSE(Control<QWidget>(w, "chkMicrosatellite")->isVisible());
        Click(w, "optMiscFile0");
        // The tick box is hidden until optMiscFile0 is chosen, so the order of these clicks
        // matters.
        Click(w, "chkMicrosatellite");
        Click(w, "optMiscFile2");  // the tick stays but belongs to allele frequencies only
        Click(w, "cmdOK");
    });
    ASSERT_TRUE(frmMiscFile::GetFileInd(kind));
    EXPECT_EQ(kind, 2);
    WhenShown<frmMiscFile>([](frmMiscFile& w) {
        Click(w, "optMiscFile0");
        Click(w, "chkMicrosatellite");
        Click(w, "cmdOK");
    });
    ASSERT_TRUE(frmMiscFile::GetFileInd(kind));
    // The tick turns kind 0 into 4. With optMiscFile2 above, the same tick changed nothing and the
    // kind was 2.
    EXPECT_EQ(kind, 4);
    WhenShown<frmMiscFile>([](frmMiscFile& w) { Click(w, "cmdCancel"); });
    EXPECT_FALSE(frmMiscFile::GetFileInd(kind));
    // Cancel leaves the 4 of the call before in place.
    EXPECT_EQ(kind, 4);
}

}  // namespace
}  // namespace korvi::seqio
