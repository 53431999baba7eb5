// The RNA plot window driven from Graphics > "Plot RNA secondary structure",
// and Seq. Analysis > "tRNA anticodon and AC loop", end to end through the
// main window and the scripted Host.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QScrollBar>
#include <QSpinBox>
#include <QTextEdit>

#include <filesystem>

#include "analysis/structure/RnaFold.h"
#include "analysis/structure/ui/RNAPlot.h"
#include "app/frmStart.h"
#include "sequence/GenCode.h"
#include "sequence/SeqBuffer.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/TmpDirSwap.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::structure {
namespace {

using Strings = std::vector<std::string>;

// Its 76 bases against the 41 of kHairpins let the tests tell from lNumBase alone which sequence
// is drawn. Bases 34 to 36 are GAA, the anticodon that the tRNA report is expected to name.
const std::string kPhe = "GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA";
const std::string kHairpins = "GGGGAAACCCCAUUUGGGGAAACCCCAAAGGGCGAAAGCCC";

// Replaces the contents of the shared sequence buffer that the menu commands work on. lSeqLen is
// taken from the first sequence only, so with sequences of unequal length it does not describe the
// others.
void LoadBuffer(Strings names, Strings seqs) {
    using namespace sequence;
    ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    SeqBuffer& b = tSeq();
    // The counts are read before the vectors are moved below; after a move, names.size() and
    // seqs.front() could no longer be relied on.
    b.lNumSeq = static_cast<std::int32_t>(names.size());
    b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs.front().size());
    b.sSeqName = std::move(names);
    b.sSeq = std::move(seqs);
    b.bIsRNA = true;
    b.sSeqType = "NonProtein";
}

// Pixels of the picture that are not background.
int Inked(const QImage& image) {
    // The bottom right pixel stands for the background, so the count holds only while nothing is
    // drawn in that corner.
    const QRgb background = image.pixel(image.width() - 1, image.height() - 1);
    int inked = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) inked += image.pixel(x, y) != background;
    return inked;
}

// Each test fills the shared buffer, queues the answers for the boxes to come, runs a menu command
// on the main window and then reads the plot window. Answers have to be queued first because a box
// takes its answer while the command or click is still running.
class RNAPlotWindow : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        window = std::make_unique<app::frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    void TearDown() override {
        // A deletion posted by the close waits for an event loop, and none runs between tests, so
        // it is delivered by hand. Otherwise the next test could find this test's window through
        // RNAPlot::Instance().
        if (RNAPlot* plot = RNAPlot::Instance()) {
            plot->close();
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // The main window goes before the buffer is cleared, so no live window is left over
        // emptied data.
        window.reset();
        using namespace sequence;
        ClearSeqUndo(tSeq(), tSeqUndo1(), tSeqUndo2(), tSeqUndo3());
    }
    // Call it only after GraphPlotRNA has opened the window. The instance is looked up anew each
    // time instead of being kept in the fixture.
    RNAPlot& Plot() {
        RNAPlot* plot = RNAPlot::Instance();
        EXPECT_NE(plot, nullptr);
        return *plot;
    }
    std::string Info() { return test::Control<QLabel>(Plot(), "lblInfo")->text().toStdString(); }
    void Trigger(const char* item) { test::Control<QAction>(Plot(), item)->trigger(); }

    // The order of these three matters: `use` refers to `ui`, and members are destroyed in
    // reverse, so the main window goes first and the scripted host last.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<app::frmStart> window;
};

TEST_F(RNAPlotWindow, PlotsTheFirstSequenceThenTheSelectedOne) {
    Strings names, seqs;
    for (int k = 0; k < 12; ++k) {
        names.push_back("s" + std::to_string(k));
        // Only the second entry is the shorter sequence, so choosing row 1 must change lNumBase
        // from 76 to 41.
        seqs.push_back(k == 1 ? kHairpins : kPhe);
    }
    LoadBuffer(names, seqs);
    window->runCommand("GraphPlotRNA");
    RNAPlot& plot = Plot();
    EXPECT_EQ(plot.windowTitle(), "rRNA secondary structure");
    auto* list = test::Control<QListWidget>(plot, "lstSeq");
    ASSERT_EQ(list->count(), 12);
    // List numbers are padded to the width of the largest one: twelve entries begin with "01.",
    // while the single entry further down begins with "1.".
    EXPECT_EQ(list->item(0)->text(), "01. s0");
    EXPECT_EQ(list->item(11)->text(), "12. s11");
    // The window's starting options must give the same energy as these flags at 37 degrees, so the
    // caption is compared with a fresh fold and not with a fixed number.
    const FoldResult first = FoldMFE(kPhe, {false, false, true}, 37);
    EXPECT_EQ(Info(), MFECaption(first.energy));
    EXPECT_EQ(plot.layout().lNumBase, static_cast<std::int32_t>(kPhe.size()));
    // A loose lower bound: it shows that a picture was drawn, not what it looks like.
    EXPECT_GT(Inked(plot.pictureImage()), 500);

    // Selecting a row folds and draws at once; the checks follow with no refold click and no event
    // processing.
    list->setCurrentRow(1);
    EXPECT_EQ(plot.layout().lNumBase, static_cast<std::int32_t>(kHairpins.size()));
    EXPECT_EQ(Info(), MFECaption(FoldMFE(kHairpins, {false, false, true}, 37).energy));

    // A later buffer replaces the window's copies; the buffer's later
    // changes never reach the window.
    LoadBuffer({"only"}, {kHairpins});
    // `plot` and `list` are still used after this second command, so it has to refill the open
    // window and keep the same list widget.
    window->runCommand("GraphPlotRNA");
    EXPECT_EQ(list->count(), 1);
    EXPECT_EQ(list->item(0)->text(), "1. only");
    // The buffer now holds 4 bases, but the refold must still give 41 because it works on the
    // window's own copy.
    sequence::tSeq().sSeq[0] = "AAAA";
    test::Click(plot, "cmdRefold");
    EXPECT_EQ(plot.layout().lNumBase, static_cast<std::int32_t>(kHairpins.size()));
}

TEST_F(RNAPlotWindow, OptionsRefoldAndSwitchesRedraw) {
    LoadBuffer({"phe"}, {kPhe});
    window->runCommand("GraphPlotRNA");
    RNAPlot& plot = Plot();
    // The temperature is read whole: what is not one number is refused
    // quoting it, and nothing is folded.
    test::Click(plot, "chkLonelyPair");
    // The caption is kept after the option click, so that each refused temperature can be shown to
    // leave it alone.
    const std::string folded = Info();
    // A reader that stops at the first bad character, as strtod does, would take these as 36.5, 0,
    // not-a-number, 26 and 1. The field must be refused as a whole instead.
    for (const std::string typed : {"36.5x", "0,2", "nan", "0x1A", "1 000"}) {
        test::Control<QLineEdit>(plot, "txtT")->setText(QString::fromStdString(typed));
        ui.answerMessage(MsgResult::OK);
        test::Click(plot, "cmdRefold");
        EXPECT_NE(ui.messages.back().text.find("\"Folding T\" holds \"" + typed + "\""), std::string::npos)
            << ui.messages.back().text;
        EXPECT_EQ(Info(), folded);
    }
    // Emptied so that the count of one further down covers the plot warning alone.
    ui.messages.clear();
    // A leading blank is accepted, unlike the blank inside "1 000". The third fold flag is now
    // false because of the chkLonelyPair click above.
    test::Control<QLineEdit>(plot, "txtT")->setText(" 36.5");
    test::Click(plot, "cmdRefold");
    EXPECT_EQ(Info(), MFECaption(FoldMFE(kPhe, {false, false, false}, 36.5).energy));

    const QImage before = plot.pictureImage();
    // These clicks switch off all three parts of the drawing, which leaves nothing to plot and
    // brings the warning.
    test::Click(plot, "chkNucVisible");
    test::Click(plot, "chkBackBone");
    test::Click(plot, "chkPair");
    ui.answerMessage(MsgResult::OK);
    test::Click(plot, "cmdRePlot");  // the warning, and the old drawing stays
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "Warning");
    EXPECT_EQ(plot.pictureImage(), before);
    // With base pairs alone switched back on, a replot asks first: No must keep the old picture,
    // and Yes must draw the sparse one.
    test::Click(plot, "chkPair");
    ui.answerMessage(MsgResult::No);
    test::Click(plot, "cmdRePlot");
    EXPECT_EQ(plot.pictureImage(), before);
    ui.answerMessage(MsgResult::Yes);
    test::Click(plot, "cmdRePlot");
    EXPECT_NE(plot.pictureImage(), before);
    // The bound is lower than for a full plot because only the pairs are drawn here.
    EXPECT_GT(Inked(plot.pictureImage()), 0);

    // Nucleotides and backbone are switched on again, so the spacing checks run on a full plot.
    test::Click(plot, "chkNucVisible");
    test::Click(plot, "chkBackBone");

    // Spacing: three steps down scale x by 0.729, never narrower than the viewport.
    auto* frame = plot.findChild<QWidget*>("frPic");
    const float x = plot.scales().x;
    auto* horizontal = test::Control<QSpinBox>(plot, "UpDownHorizontalSpace");
    // The value moves one step at a time because each change multiplies the current scale by 1.1.
    // The expected value is multiplied in the same way, three times in float.
    for (int v = 1; v <= 3; ++v) horizontal->setValue(v);
    EXPECT_FLOAT_EQ(plot.scales().x, x * 1.1f * 1.1f * 1.1f);
    horizontal->setValue(2);
    horizontal->setValue(1);
    horizontal->setValue(0);
    // A step down multiplies by 0.9, not by 1/1.1, so going back to 0 does not restore the scale:
    // 1.331 * 0.729 is about 0.970 of the start.
    EXPECT_NEAR(plot.scales().x, x * 1.331f * 0.729f, 1e-4);
    EXPECT_GE(test::Control<QWidget>(plot, "Picture1")->width(), frame->width());
}

TEST_F(RNAPlotWindow, ResizeKeepsTheSmallestSizeAndGrowsTheViewport) {
    LoadBuffer({"phe"}, {kPhe});
    window->runCommand("GraphPlotRNA");
    RNAPlot& plot = Plot();
    const QSize start = plot.size();
    auto* frame = plot.findChild<QWidget*>("frPic");
    const int frameWidth = frame->width();
    plot.resize(start.width() + 200, start.height() + 100);
    // Resize events are delivered here, before the frame is measured.
    QApplication::processEvents();
    // The frame takes up all of the added width, 200 pixels for 200.
    EXPECT_EQ(frame->width(), frameWidth + 200);
    EXPECT_GE(test::Control<QWidget>(plot, "Picture1")->width(), frame->width());
    // Far below the minimum, so the window must stop at its smallest size, whose height is the
    // height it opened with.
    plot.resize(100, 100);
    QApplication::processEvents();
    EXPECT_GE(plot.width(), plot.minimumWidth());
    EXPECT_EQ(plot.minimumHeight(), start.height());
    auto* bar = test::Control<QScrollBar>(plot, "HScroll1");
    EXPECT_GE(bar->maximum(), 100);
}

TEST_F(RNAPlotWindow, PlotDataFilesRoundTripAndDamagedOnesAreRefused) {
    LoadBuffer({"phe"}, {kPhe});
    window->runCommand("GraphPlotRNA");
    RNAPlot& plot = Plot();
    // A copy, since the window's own layout is replaced later in the test.
    const RNAPlotLayout shown = plot.layout();
    test::TempFolder folder;
    const std::string path = folder / "phe.RNAPLotData";
    // An empty file name stands for a cancelled dialog.
    ui.answerFile("");  // cancel: nothing written, nothing said
    Trigger("mnuFileSave");
    EXPECT_TRUE(ui.messages.empty());
    ui.answerFile(path);
    ui.answerMessage(MsgResult::OK);
    Trigger("mnuFileSave");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].title, "File Saved");
    // The file takes 64 bytes plus 8 for each base and 8 for each pair. For the 76 bases here that
    // is 672 bytes before the pairs.
    EXPECT_EQ(std::filesystem::file_size(path), 64u + 8u * shown.lNumBase + 8u * shown.lNumBasePair);
    // Exactly one entry in the folder: the save leaves no helper file beside the result.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()), {}), 1);

    const std::string damaged = folder / "damaged.RNAPLotData";
    // 100 bytes is past the fixed 64 but far short of the 672 that the bases alone need, so the
    // file is cut off in the middle of its data.
    test::WriteWholeFile(damaged, test::ReadWholeFile(path).substr(0, 100));
    ui.answerFile(damaged);
    ui.answerMessage(MsgResult::OK);
    Trigger("mnuFileOpen");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[1].text.find("is not RNA plot data"), std::string::npos);
    // A refused file must leave the plot on screen as it was, not half replaced.
    EXPECT_EQ(plot.layout(), shown);

    // A file gone since it was chosen: the platform's error, naming the file.
    const std::string gone = folder / "gone.RNAPLotData";
    ui.answerFile(gone);
    // Abort ends the attempt; the box also offers Retry and Ignore.
    ui.answerMessage(MsgResult::Abort);
    Trigger("mnuFileOpen");
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[2].buttons, MsgButtons::AbortRetryIgnore);
    EXPECT_NE(ui.messages[2].text.find("File not found"), std::string::npos) << ui.messages[2].text;
    EXPECT_NE(ui.messages[2].text.find(gone), std::string::npos) << ui.messages[2].text;
    EXPECT_EQ(plot.layout(), shown);

    // Another sequence is plotted first, so the old layout can come back only by being read from
    // the file.
    LoadBuffer({"hairpins"}, {kHairpins});
    window->runCommand("GraphPlotRNA");
    ui.answerFile(path);
    Trigger("mnuFileOpen");
    EXPECT_EQ(plot.layout(), shown);
    // The caption is rebuilt from the energy in the loaded layout, with no new fold of the
    // sequence now in the buffer.
    EXPECT_EQ(Info(), MFECaption(shown.dMFE));
}

TEST_F(RNAPlotWindow, CopiesAndCitation) {
    LoadBuffer({"phe"}, {kPhe});
    window->runCommand("GraphPlotRNA");
    RNAPlot& plot = Plot();
    QClipboard* clipboard = QGuiApplication::clipboard();
    ui.answerMessage(MsgResult::OK);
    Trigger("mnuEditCopyBMP");
    EXPECT_EQ(clipboard->image().size(), plot.pictureImage().size());

    // A temporary folder of the test's own: other test programs running at
    // the same time make and remove their own files in the system's.
    const test::TempFolder temp;
    // Declared after `temp`, so the swap is undone before the folder it points into is removed.
    const test::TmpDirSwap tmp{temp / "tmp"};
    ui.answerMessage(MsgResult::OK);
    Trigger("mnuEditCopyEMF");
    const QMimeData* data = clipboard->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->hasFormat("image/x-emf"));
    EXPECT_TRUE(data->data("image/svg+xml").contains("<svg"));
    // The copy must leave nothing behind in the temporary directory.
    EXPECT_TRUE(tmp.empty());

    // Known text is put on the clipboard, so that answering No can be seen to leave it untouched.
    clipboard->setText("kept");
    ui.answerMessage(MsgResult::No);
    Trigger("mnuFileCite");
    EXPECT_EQ(clipboard->text(), "kept");
    // Two boxes this time: the citation question, then the one that follows the copy.
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    Trigger("mnuFileCite");
    // Index 2 is the citation question answered No; the two picture copies gave messages 0 and 1.
    EXPECT_EQ(ui.messages[2].title, "Suggested citation");
    EXPECT_EQ(clipboard->text().toStdString(), RNAPlotCitation());
}

TEST_F(RNAPlotWindow, AnEmptyBufferOpensAnEmptyList) {
    LoadBuffer({}, {});
    window->runCommand("GraphPlotRNA");
    EXPECT_EQ(test::Control<QListWidget>(Plot(), "lstSeq")->count(), 0);
    // With no sequence there is no fold to replace this text by an energy.
    EXPECT_EQ(Info(), "Processing......");
}

TEST_F(RNAPlotWindow, AnticodonCommandAsksThenReports) {
    LoadBuffer({"yeastPhe", "short"}, {kPhe, "GCGGAUUUAG"});
    // Copied by value, so that a change to the shared table by the command would show in the last
    // check.
    const sequence::GenCodeTable codeBefore = sequence::tGenCode();
    // Not tRNAs: nothing happens.
    ui.answerMessage(MsgResult::No);
    window->runCommand("AnaAnticodontRNA");
    EXPECT_EQ(window->RichTextBox1()->toPlainText(), "before");
    // A cancelled temperature ends the command quietly; text that is no
    // number is refused in a plain box.
    ui.answerMessage(MsgResult::Yes);
    ui.answerInput(std::nullopt);
    window->runCommand("AnaAnticodontRNA");
    // One message from the run answered No and one from this run's question; the cancelled input
    // adds none.
    ASSERT_EQ(ui.messages.size(), 2u);
    ui.answerMessage(MsgResult::Yes);
    ui.answerInput("36.5x");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaAnticodontRNA");
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[3].text, "\"36.5x\" is not a number.");
    EXPECT_EQ(ui.messages[3].buttons, MsgButtons::OK);
    EXPECT_EQ(window->RichTextBox1()->toPlainText(), "before");

    ui.answerMessage(MsgResult::Yes);
    ui.answerInput("37");
    // Set up before the command runs, because the command does not return until this modal window
    // is closed.
    test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) {
        test::Control<QComboBox>(w, "cboGenCode")->setCurrentIndex(1);  // vertebrate mitochondrial
        test::Click(w, "cmdDone");
    });
    window->runCommand("AnaAnticodontRNA");
    EXPECT_EQ(ui.inputs[2].prompt, "Organism temperature, e.g., 37 for human");
    EXPECT_EQ(ui.inputs[2].title, "Input");
    // rfind with position 0 tests only the start of the text, so an index of 0 means the report
    // begins with this line.
    const std::string shown = window->RichTextBox1()->toPlainText().toStdString();
    EXPECT_EQ(shown.rfind("Identify tRNA anticodon with the sAC loop.", 0), 0u) << shown;
    // UUC is the codon that pairs with the anticodon GAA read backwards, and F is its amino acid.
    EXPECT_NE(shown.find("yeastPhe             GAA      UUC  F"), std::string::npos) << shown;
    EXPECT_NE(shown.find("translation table 2: "), std::string::npos) << shown;
    // Choosing table 2 for this report must not change the program's own genetic code.
    EXPECT_EQ(sequence::tGenCode().lTransTableID, codeBefore.lTransTableID);
}

TEST_F(RNAPlotWindow, OligoCommandsReportOrRefuseProteins) {
    LoadBuffer({"ACGU", "GC"}, {"ACGU", "GC"});
    window->runCommand("AnaTm");
    std::string shown = window->RichTextBox1()->toPlainText().toStdString();
    EXPECT_EQ(shown.rfind("Relative melting temperature", 0), 0u) << shown;
    // The name fills 30 columns (4 letters and 26 blanks) and the number the next 10, with five
    // decimals.
    EXPECT_NE(shown.find("ACGU" + std::string(26, ' ') + "   0.35737"), std::string::npos) << shown;
    window->runCommand("AnaGibbsFE");
    shown = window->RichTextBox1()->toPlainText().toStdString();
    EXPECT_NE(shown.find("GC" + std::string(28, ' ') + "  -0.28000"), std::string::npos) << shown;

    // Only the type changes while the letters stay ACGU and GC, so the refusal has to go by
    // sSeqType and not by the residues.
    sequence::tSeq().sSeqType = "AA";
    window->RichTextBox1()->setPlainText("before");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("AnaTm");
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_EQ(ui.messages[0].text, "This function is for nucleotide sequences, not for amino acid sequences.");
    EXPECT_EQ(window->RichTextBox1()->toPlainText(), "before");
}

}  // namespace
}  // namespace korvi::analysis::structure
