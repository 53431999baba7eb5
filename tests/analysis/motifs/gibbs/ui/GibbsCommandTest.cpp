// Bioinfo > "Gibbs sampler" driven through the main window with the scripted
// Host: the question, the filters, the options window with its refusals,
// random starts, an initial motif, the motif sampler with every cut-off,
// Cancel, Stop and too few sequences; the buffer stays as it was.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <random>

#include "analysis/codonusage/ui/CodonCommandFixture.h"
#include "analysis/motifs/gibbs/ui/GibbsWindow.h"
#include "analysis/motifs/gibbs/ui/frmGibbsSampler.h"
#include "foundation/Random.h"
#include "support/ui/WindowDriving.h"

namespace korvi::motifs {
namespace {

using testing::OnGibbsWindow;
using testing::Type;

// The width also goes into the minimum length, because the window refuses a minimum shorter than
// the motif. A cut-off of -1 leaves the motif sampler off.
auto Options(const char* width, const char* motif = "", int cutoff = -1) {
    return [=](frmGibbsSampler& w) {
        Type(w, "txtMotifWidth", width);
        Type(w, "txtMinLen", width);
        Type(w, "txtInitialMotif", motif);
        if (cutoff >= 0) {
            // The box is ticked first, since the list of cut-offs appears only then.
            w.findChild<QCheckBox*>("chkMotifSampler")->click();
            w.findChild<QComboBox*>("cboCutoff")->setCurrentIndex(cutoff);
        }
    };
}

// Eight sequences with GAUUACAG planted at 2, 5, 8 and so on to 23, and three that the filter must
// leave out. The copy in saved is the standard for TearDown, so a test that changes the buffer on
// purpose has to renew it.
class GibbsCommand : public test::CodonCommandTest {
protected:
    void SetUp() override {
        CodonCommandTest::SetUp();
        // The window leaves the sampler's seed to the program's generator:
        // seeded here, random starts end the same way every run.
        Random::global().seed(5);
        std::mt19937 rng(17);
        sequence::SeqBuffer& b = sequence::tSeq();
        for (int k = 0; k < 8; ++k) {
            std::string s;
            for (int t = 0; t < 40; ++t) s += "ACGU"[rng() % 4];
            s.replace(static_cast<std::size_t>(3 * k + 2), 8, "GAUUACAG");
            b.sSeq.push_back(s);
            b.sSeqName.push_back("seq" + std::to_string(k + 1));
        }
        // Left out by the filter: an N, a gap, lower case.
        for (const char* odd : {"ACGUNACGUACGUACGU", "ACGU-ACGUACGUACGU", "acguacguacguacgu"}) {
            b.sSeq.push_back(odd);
            b.sSeqName.push_back("odd");
        }
        // Counts the three odd sequences too: 8 + 3.
        b.lNumSeq = 11;
        b.lSeqLen = 40;
        b.sSeqType = "NonProtein";
        saved = b;
    }
    // Compared before the base tear-down runs, while the buffer is as the command left it.
    void TearDown() override {
        EXPECT_EQ(sequence::tSeq().sSeq, saved.sSeq);
        EXPECT_EQ(sequence::tSeq().sSeqName, saved.sSeqName);
        CodonCommandTest::TearDown();
    }
    // Queues the Yes to the opening question and the action for the window before the command,
    // which returns only after both have been used.
    void Run(std::function<void(frmGibbsSampler&)> act) {
        ui.answerMessage(MsgResult::Yes);
        OnGibbsWindow(std::move(act));
        window->runCommand("BioinfoGibbs");
    }
    sequence::SeqBuffer saved;
};

TEST_F(GibbsCommand, NoCancelAndTheCloseBoxLeaveTheDisplay) {
    ui.answerMessage(MsgResult::No);
    // No window is prepared: a No ends the command before one opens.
    window->runCommand("BioinfoGibbs");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Info");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(ui.messages[0].text.rfind("The Gibbs sampler in KORVI assumes fully resolved", 0), 0u);

    ui.answerMessage(MsgResult::Yes);
    OnGibbsWindow([](frmGibbsSampler& w) { EXPECT_EQ(w.windowTitle(), "Gibbs sampler"); }, false);
    window->runCommand("BioinfoGibbs");
    ui.answerMessage(MsgResult::Yes);
    test::WhenModal<frmGibbsSampler>([](frmGibbsSampler& w) { w.close(); });
    window->runCommand("BioinfoGibbs");
    EXPECT_EQ(Display(), "before");
    // Three commands, three questions: neither Cancel nor the close box brings up a message of its
    // own.
    EXPECT_EQ(ui.messages.size(), 3u);
}

TEST_F(GibbsCommand, RandomStartsFindThePlantedSitesOfTheResolvedSequences) {
    Run(Options("8"));
    EXPECT_TRUE(Shows("Number of input sequences: 8\n"));
    EXPECT_TRUE(Shows("Width of motif: 8\n"));
    EXPECT_TRUE(Shows("reached convergence after"));
    // Starts are right-aligned, so those of one digit, 2, 5 and 8 for the first three sequences,
    // have one blank more before them than 11 to 23.
    for (int k = 0; k < 8; ++k)
        EXPECT_TRUE(Shows("seq" + std::to_string(k + 1) + "    GAUUACAG " + std::string(k < 3 ? 5 : 4, ' ') +
                          std::to_string(3 * k + 2)))
            << Display();
    EXPECT_FALSE(Shows("Motif sampler output"));
    EXPECT_FALSE(Shows("odd"));
}

TEST_F(GibbsCommand, AnInitialMotifMakesOneInitiation) {
    // Blanks round the motif, lower case and T are all accepted; the eight letters left match the
    // width.
    Run(Options("8", "  gattacag "));
    // With an initial motif there is one initiation, which counts as not converged although the
    // planted site at 3 * 7 + 2 = 23 is found.
    EXPECT_TRUE(Shows("Gibbs sampler failed to converge after 1 iterations."));
    EXPECT_TRUE(Shows("seq8    GAUUACAG     23"));
}

TEST_F(GibbsCommand, TheMotifSamplerWithEveryCutoff) {
    // The place in the list is also the cut-off code, 0 to 5.
    for (int code = 0; code < 6; ++code) {
        SCOPED_TRACE("cut-off " + std::to_string(code));
        Run([code](frmGibbsSampler& w) {
            // Visibility is asked relative to the window, so the answer is about the box's own
            // state and not whether the window itself is on the screen.
            EXPECT_FALSE(w.findChild<QComboBox*>("cboCutoff")->isVisibleTo(&w));
            Options("8", "", code)(w);
            EXPECT_TRUE(w.findChild<QComboBox*>("cboCutoff")->isVisibleTo(&w));
            EXPECT_TRUE(w.findChild<QLabel*>("lblCutoff")->isVisibleTo(&w));
        });
        EXPECT_TRUE(Shows("Motif sampler output: Number of motifs in each sequence"));
        // The planted sites score about 15: above 10, never above 20; the
        // other cut-offs (the mean and its lower limits) are checked against
        // R elsewhere.
        if (code == 0) { EXPECT_TRUE(Shows("(GAUUACAG,")); }
        // No score is above 20, so the sampler's table has a 0 for the first sequence.
        if (code == 2) { EXPECT_TRUE(Shows("\nseq1      0\n")); }
        // Clears the last output, so that the next round cannot pass on old text.
        window->RichTextBox1()->setPlainText("before");
    }
}

TEST_F(GibbsCommand, TheWindowRefusesBadOptionsAndStaysOpen) {
    // The boxes keep their contents from case to case: each case repairs the fault before it and
    // meets the next one. The order of the cases therefore follows the order of the window's
    // checks and cannot be changed freely.
    Run([this](frmGibbsSampler& w) {
        const auto press = [&w] { w.findChild<QPushButton*>("cmdRun")->click(); };
        struct Case {
            const char *box, *text, *message;
        };
        // A box is read whole: what is no number in its range is refused naming it.
        const Case cases[] = {
            {"txtMotifWidth", "1", "The box \"Motif width\" holds \"1\", which is not a whole number from 2 to 2147483647."},
            {"txtMotifWidth", "6", "The initial motif length is not the same as the specified motif width"},
            {"txtInitialMotif", "GANUAC", "The initial motif may hold only the letters ACGU."},
            {"txtInitialMotif", "",
             "The box \"Maximum random initiation\" holds \"0\", which is not a whole number from 1 to 2147483647."},
            {"txtMaxGlobal", "5x",
             "The box \"Maximum random initiation\" holds \"5x\", which is not a whole number from 1 to 2147483647."},
            {"txtMaxGlobal", "5", "Alpha needs to be greater than 0."},
            {"txtPseudoPercent", "0,001", "The box \"Specify alpha\" holds \"0,001\", which is not a number."},
            {"txtPseudoPercent", "0.001",
             "Minimum sequence length needs to be at least as long as the motif width, which you have set to 6"},
            {"txtMinLen", "6.5",
             "The box \"Minimum sequence length\" holds \"6.5\", which is not a whole number from 0 to 2147483647."},
        };
        // Sets up the later faults in advance: a motif of eight letters, no initiations, a minimum
        // length below the width 6 to come, and a negative alpha, which counts only with its box
        // ticked.
        Type(w, "txtInitialMotif", "GAUUACAG");
        Type(w, "txtMaxGlobal", "0");
        Type(w, "txtMinLen", "5");
        Type(w, "txtPseudoPercent", "-1");
        w.findChild<QCheckBox*>("chkAlpha")->click();
        for (const Case& c : cases) {
            // Each refusal is a message that needs its own answer, queued before the press.
            ui.answerMessage(MsgResult::OK);
            Type(w, c.box, c.text);
            press();
            // Guards the call to back(), which needs at least one message.
            ASSERT_FALSE(ui.messages.empty());
            EXPECT_EQ(ui.messages.back().text, c.message);
            EXPECT_TRUE(w.isVisible());
        }
        // Message 0 is the opening question, so the first two cases are messages 1 and 2.
        EXPECT_EQ(ui.messages[1].icon, MsgIcon::Exclamation);  // the refusal of what a box holds
        EXPECT_EQ(ui.messages[2].icon, MsgIcon::None);
        // Repairs the last fault. The Run that follows this function then goes through, with width
        // 6 and all eight sequences.
        Type(w, "txtMinLen", "6");
    });
    EXPECT_TRUE(Shows("Width of motif: 6\n"));
    EXPECT_TRUE(Shows("Number of input sequences: 8\n"));
}

TEST_F(GibbsCommand, TooFewSequencesAfterEitherFilter) {
    // The first answer is for the question, the second for the refusal.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    // One more than the 40 letters of the planted sequences, so none is left after the length
    // filter and the message says 0.
    OnGibbsWindow([](frmGibbsSampler& w) { Type(w, "txtMinLen", "41"); });
    window->runCommand("BioinfoGibbs");
    EXPECT_EQ(ui.messages.back().text,
              "The Gibbs sampler needs at least two fully resolved sequences of at least 41 letters; 0 of the "
              "sequences in memory qualify.");
    EXPECT_EQ(Display(), "before");

    // Leaves two sequences, one of them unresolved. The first filter already leaves too few, so
    // the refusal comes before the window and without a minimum length in its text.
    sequence::tSeq().sSeq[1] = "ACGUN";
    sequence::tSeq().sSeq.resize(2);
    sequence::tSeq().sSeqName.resize(2);
    sequence::tSeq().lNumSeq = 2;
    // The buffer was changed on purpose, so the copy for TearDown must follow.
    saved = sequence::tSeq();
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    window->runCommand("BioinfoGibbs");
    EXPECT_EQ(ui.messages.back().text,
              "The Gibbs sampler needs at least two fully resolved sequences; 1 of the sequences in memory qualify.");
    EXPECT_EQ(Display(), "before");
}

TEST_F(GibbsCommand, AminoAcidsDropOnlyBXAndZ) {
    sequence::SeqBuffer& b = sequence::tSeq();
    // The B in p4 and the X in p5 drop those two. The gap in p2 and the stop in p3 do not, which
    // leaves three.
    b.sSeq = {"MKVLAWYRNE", "PQKVLAW-CE", "KVLAWDTG*H", "MKBVLAWYRN", "MXVLAWYRNE"};
    b.sSeqName = {"p1", "p2", "p3", "p4", "p5"};
    b.lNumSeq = 5;
    b.sSeqType = "AA";
    saved = b;
    Run(Options("4"));
    EXPECT_TRUE(Shows("Number of input sequences: 3\n"));
    // A row for Y exists only in the amino-acid table, so the type of the buffer has reached the
    // sampler.
    EXPECT_TRUE(Shows("\nY    "));
    EXPECT_FALSE(Shows("p4"));
}

TEST_F(GibbsCommand, StopLeavesTheDisplay) {
    ui.requestCancelAfter(0);
    Run(Options("8"));
    EXPECT_EQ(Display(), "before");
    // The one message is the opening question: a stopped run ends without a word and writes no
    // partial report.
    EXPECT_EQ(ui.messages.size(), 1u);
}

}  // namespace
}  // namespace korvi::motifs
