// The user's data and typed values reach checks deep in the analyses; each
// such check that the user can reach says its kind. A refusal ends in one
// plain box with its sentence and leaves the buffer and the display as they
// were; nothing the user can cause ends in the error box.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/comparative/ui/frmViralRecomb.h"
#include "app/frmStart.h"
#include "phylo/saturation/ui/frmVarSubSite.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "sequence/SeqBuffer.h"
#include "sequence/composition/ui/frmSiteSpecFreq.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"

namespace korvi::app {
// Named, not anonymous: unity builds join this file with its neighbours.
namespace refusal_kinds_test {

// A row of the table holds what one pass of the loop needs: the buffer the user starts from, the
// menu command, what the user does once it runs, and the box that must follow. `kind` sets both
// the answer queued for that box and the buttons it must show.
struct Road {
    const char* what;
    sequence::SeqBuffer buffer;
    const char* command;
    // Called before the command runs, so it can only queue an answer or arrange what is done when
    // a window appears.
    std::function<void(test::ScriptedHost&)> answer;  // answers the command's window or questions
    test::ErrorKind kind;
    // Looked for inside the box's text, so a row may give just a part: the correspondence analysis
    // row stops at "2 rows and ", which leaves the number of columns open.
    std::string sentence;
};

const std::vector<std::string> kNames{"a", "b", "c", "d"};

// Four proteins of 20 residues; `fault` at site 14 of the third.
sequence::SeqBuffer Proteins(char fault = 0) {
    std::vector<std::string> rows{"MKVLAGHWYCMKVLAGHWYC", "MKVLSGHWYCMKVLSGHWYC", "MRVLAGHWYCMRVLAGHWYC",
                                  "MKILAGHWFCMKILAGHWFC"};
    // Index 13 of the third row is the L at site 14, counted from one. Zero means no fault and
    // leaves the four rows as written.
    if (fault) rows[2][13] = fault;
    return test::MakeBuffer(kNames, rows, "AA");
}

// The site-specific amino-acid frequency window with one box retyped and
// the minimum length given.
std::function<void(test::ScriptedHost&)> SiteFreqWith(bool absolute, const char* box, const char* typed,
                                                      const char* minLength = "20") {
    // The function runs after this one has returned, so it captures by value. The `const char*`
    // arguments are copied as pointers, which holds for string literals but would not for text in
    // a local buffer.
    return [=](test::ScriptedHost&) {
        test::WhenShown<sequence::frmSiteSpecFreq>([=](sequence::frmSiteSpecFreq& w) {
            test::Click(w, absolute ? "optAbs" : "optRel");
            if (absolute) test::Click(w, "chkPooled");  // counted site by site
            // The default of 20 is the length of all four proteins. The two rows that ask for
            // about two thousand million segments or sites put 2000000000 here.
            test::Control<QLineEdit>(w, "txtMinLen")->setText(minLength);
            test::Control<QLineEdit>(w, box)->setText(typed);
            test::Click(w, "cmdDone");
        });
    };
}

// The distance window run with its model as it opens (-1) or the one at
// this place of its list, with or without jackknifing.
std::function<void(test::ScriptedHost&)> DistancesWith(int model, bool jackknife) {
    return [=](test::ScriptedHost&) {
        test::WhenShown<tree::frmDistOpt>([=](tree::frmDistOpt& w) {
            if (model >= 0) test::Control<QComboBox>(w, "cboNucAADis")->setCurrentIndex(model);
            if (jackknife) {
                test::Click(w, "chkResample");
                test::Click(w, "optJackknife");
            }
            test::Click(w, "cmdDone");
        });
    };
}

// The recombination scan of the first sequence against the others, with
// this distance, over windows of this size (the whole 20 sites unless
// given) five sites apart, jackknifed when asked.
std::function<void(test::ScriptedHost&)> RecombinationScanWith(const char* distance, const char* window = "20",
                                                               bool jackknife = false) {
    return [=](test::ScriptedHost&) {
        test::WhenShown<analysis::comparative::frmViralRecomb>([=](analysis::comparative::frmViralRecomb& w) {
            if (jackknife) {
                QComboBox* methods = test::Control<QComboBox>(w, "cboMethod");
                // findText gives -1 for a text that is not in the list, and setCurrentIndex(-1)
                // leaves the box with no choice. A renamed entry therefore shows up as a different
                // outcome of the run, not at this line; the same holds for the distance below.
                methods->setCurrentIndex(methods->findText("BootScan"));
                test::Click(w, "optJackknife");
            }
            QComboBox* distances = test::Control<QComboBox>(w, "cboDistance");
            distances->setCurrentIndex(distances->findText(distance));
            test::Control<QComboBox>(w, "cboQuery")->setCurrentIndex(0);
            test::Control<QLineEdit>(w, "txtWinSize")->setText(window);
            // With this step, windows of 10 over the 20 sites begin at sites 1, 6 and 11. A fault
            // at site 14 is absent from the first and met in the second, which covers 6 to 15,
            // whereas a window of 20 holds it at once.
            test::Control<QLineEdit>(w, "txtStepSize")->setText("5");
            test::Click(w, "cmdRun");
        });
    };
}

// The table sizes quoted in the two rows of huge counts come to 88 bytes for each segment or site
// asked for: 2000000000 times 88 is 176000000000, and 1999999900 times 88 is 175999991200.
std::vector<Road> Roads() {
    using test::ErrorKind;
    // The middle of the sentence on a number box: a row puts the box's name and the typed text
    // before it and the range after it. The ranges differ at the low end, since 0 sites may be
    // asked for but 0 segments may not.
    const std::string whole = ", which is not a whole number from ";
    return {
        {"site-specific frequencies of -3 5'-end sites", Proteins(), "AnaSiteSpecAAFreq",
         SiteFreqWith(true, "txtNumSite5", "-3"), ErrorKind::Refusal,
         "The box \"Number of 5'-end sites\" holds \"-3\"" + whole + "0 to 2147483647."},
        {"site-specific frequencies of 0 segments", Proteins(), "AnaSiteSpecAAFreq",
         SiteFreqWith(false, "txtNumSeg", "0"), ErrorKind::Refusal,
         "The box \"Number of segments\" holds \"0\"" + whole + "1 to 2147483647."},
        {"site-specific frequencies over a character that is no code", Proteins('~'), "AnaSiteSpecAAFreq",
         SiteFreqWith(false, "txtNumSeg", "5"), ErrorKind::Refusal,
         "The character \"~\" is not a sequence code (an upper-case letter, a gap or '?')."},
        {"site variability over a character that is no code", Proteins('~'), "GraphSiteVar",
         [](test::ScriptedHost&) { test::WhenShown<phylo::frmVarSubSite>([](phylo::frmVarSubSite& w) { test::Click(w, "cmdGo"); }); },
         ErrorKind::Refusal, "The character \"~\" is not a sequence code (an upper-case letter, a gap or '?')."},
        // The recombination scan counts the residue pairs of each window.
        {"Lake's distances of amino acids over a letter that is no code", Proteins('~'), "PhylRecomb",
         RecombinationScanWith("Lake94"), ErrorKind::Refusal,
         "The character \"~\" at site 14 is not an amino-acid code (an upper-case letter, a gap or '?')."},
        {"motif correspondence analysis of two sequences",
         test::MakeBuffer({"a", "b"}, {"ACGUACGUAC", "ACGAACGUUC"}), "BioinfoMotifMCA",
         [](test::ScriptedHost& ui) { ui.answerInput("2"); }, ErrorKind::Refusal,
         "A correspondence analysis draws its first two axes, which need a table of at least three rows and three "
         "columns; the data give 2 rows and "},
        {"Lake's distances of amino acids over a letter that is no code in a later window", Proteins('~'),
         "PhylRecomb", RecombinationScanWith("Lake94", "10"), ErrorKind::Refusal,
         "The character \"~\" at site 14 is not an amino-acid code"},
        {"a recombination scan jackknifing windows of one site", Proteins(), "PhylRecomb",
         RecombinationScanWith("P", "1", true), ErrorKind::Refusal,
         "The jackknife needs at least 2 sites in each window to draw from, but the window size is 1 sites."},
        {"site-specific frequencies of segments past the longest sequence", Proteins(), "AnaSiteSpecAAFreq",
         SiteFreqWith(false, "txtNumSeg", "2000000000", "2000000000"), ErrorKind::Refusal,
         "The box \"Number of segments\" holds 2000000000, more than the 20 residues of the longest sequence: its "
         "table would take 176000000000 bytes and count no residue."},
        {"site-specific frequencies of 5'-end sites past the longest sequence", Proteins(), "AnaSiteSpecAAFreq",
         SiteFreqWith(true, "txtNumSite5", "1999999900", "2000000000"), ErrorKind::Refusal,
         "The box \"Number of 5'-end sites\" holds 1999999900, more than the 20 residues of the longest sequence: "
         "its table would take 175999991200 bytes and count no residue."},
        {"motif principal components of a word", Proteins(), "BioinfoMotifPCA",
         [](test::ScriptedHost& ui) { ui.answerInput("two"); }, ErrorKind::Refusal,
         "The box \"Number of principal components\" holds \"two\", which is not a whole number from 2 to "
         "2147483647."},
        {"motif correspondence axes below two", Proteins(), "BioinfoMotifMCA",
         [](test::ScriptedHost& ui) { ui.answerInput("1"); }, ErrorKind::Refusal,
         "The box \"Number of CA axes\" holds \"1\", which is not a whole number from 2 to 2147483647."},
        {"jackknifed distances of one site", test::MakeBuffer(kNames, {"A", "C", "G", "U"}), "PhylDistAligned",
         DistancesWith(-1, true), ErrorKind::Refusal,
         "The jackknife needs at least 2 sites to draw from, but the sequences have 1 sites."},
    };
}

// One window and one host serve the whole table. The window is made in SetUp and not as a plain
// member because a Qt widget needs the application object, and members are built before SetUp
// runs.
class UserReachableChecks : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        main = std::make_unique<frmStart>();
    }
    // The buffer is a global of the program, so the last road's sequences would otherwise still be
    // there for the next test in the process.
    void TearDown() override { sequence::tSeq() = sequence::SeqBuffer{}; }

    test::ScriptedHost ui;
    // Declared after `ui`, which it refers to, and before `main`. Members are destroyed in
    // reverse, so the window goes first, then the installed host, then the object it was installed
    // from.
    test::UseHost use{ui};
    std::unique_ptr<frmStart> main;
};

TEST_F(UserReachableChecks, EachEndsInTheBoxOfItsKindAndLeavesTheDataAsTheyWere) {
    for (const Road& road : Roads()) {
        SCOPED_TRACE(road.what);
        // A copy goes into the program, so the row keeps an untouched original to compare with at
        // the end of the pass.
        sequence::tSeq() = road.buffer;
        main->RichTextBox1()->setPlainText("before");
        // The host lives through the whole table; without this the boxes of earlier roads would be
        // counted with this one's.
        ui.messages.clear();
        road.answer(ui);
        // The answer must be waiting before the command starts, because the box comes up while
        // runCommand is still at work.
        ui.answerMessage(road.kind == test::ErrorKind::Refusal ? MsgResult::OK : MsgResult::Abort);
        main->runCommand(road.command);
        // Stops the whole table at a road with no box or with several, since the first box is read
        // below. The display is printed on failure because a run that was not refused may have put
        // its report there.
        ASSERT_EQ(ui.messages.size(), 1u) << main->RichTextBox1()->toPlainText().toStdString();
        const MessageBoxRequest& box = ui.messages[0];
        if (road.kind == test::ErrorKind::Refusal) {
            EXPECT_EQ(box.buttons, MsgButtons::OK) << box.text;
            // A second mark of the error box, checked beside its buttons: a refusal must not carry
            // this phrase.
            EXPECT_EQ(box.text.find("email me"), std::string::npos) << box.text;
        } else {
            EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore) << box.text;
        }
        EXPECT_TRUE(test::SaysOnce(box.text, road.sentence));
        EXPECT_EQ(main->RichTextBox1()->toPlainText().toStdString(), "before");
        EXPECT_EQ(sequence::tSeq(), road.buffer);
    }
}

}  // namespace refusal_kinds_test
}  // namespace korvi::app
