// How runs end on the menu roads: input that cannot give a result ends in a
// plain box that names the value, the range or the file (never in silence or
// in a report that looks like a result), a sound input is not refused, every
// control that offers to stop a long run stops it, and a run that has nothing
// to show says so.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "analysis/comparative/ui/frmAlleleFreqOpt.h"
#include "analysis/motifs/ui/frmPalinOpt.h"
#include "app/frmStart.h"
#include "app/tools/frmAlignArray.h"
#include "foundation/clsIni.h"
#include "foundation/ui/QtHost.h"
#include "phylo/clock/ui/frmClockLS.h"
#include "procrustes/ui/frmFaceTool.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/ui/frmMiscFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/StopDriving.h"
#include "support/ui/WindowDriving.h"
#include "tree/build/ui/frmDistOpt.h"
#include "tree/view/ui/frmUserTree.h"

namespace korvi::app {
namespace {

const std::string kEarlier = "Report of an earlier run, kept in the display: KEEP-ME-7Q.";

// The scripted Host, but with the progress bar of the running program: its
// Stop, and the holding off of other input while a run polls it.
class BarHost : public test::ScriptedHost {
public:
    ProgressSink& progress() override { return bar.progress(); }
    QtHost bar;
};

class Outcomes : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_CONFIG_HOME")) previousConfig = old;
        ::setenv("XDG_CONFIG_HOME", (temp / "config").c_str(), 1);
        CloseIni();
        test::EnsureQApplication();
        main = std::make_unique<frmStart>();
        main->RichTextBox1()->setPlainText(QString::fromStdString(kEarlier));
        sequence::tSeq() = sequence::SeqBuffer{};
    }
    void TearDown() override {
        main.reset();
        sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
        sequence::tSeq() = sequence::SeqBuffer{};
        CloseIni();
        if (previousConfig)
            ::setenv("XDG_CONFIG_HOME", previousConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
    }
    std::string Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }

    std::optional<std::string> previousConfig;
    test::TempFolder temp;
    BarHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> main;
};

// The boxes shown besides the road's Yes/No questions.
std::vector<MessageBoxRequest> Boxes(const test::ScriptedHost& ui) {
    std::vector<MessageBoxRequest> boxes;
    for (const MessageBoxRequest& shown : ui.messages)
        if (shown.buttons != MsgButtons::YesNo) boxes.push_back(shown);
    return boxes;
}

// A refusal: one plain box with OK (never the Abort/Retry/Ignore box of a
// true error) holding every piece.
void ExpectRefusalBox(const test::ScriptedHost& ui, const std::vector<std::string>& pieces) {
    const std::vector<MessageBoxRequest> boxes = Boxes(ui);
    ASSERT_EQ(boxes.size(), 1u) << pieces.front();
    EXPECT_EQ(boxes[0].buttons, MsgButtons::OK) << boxes[0].text;
    for (const std::string& piece : pieces) EXPECT_NE(boxes[0].text.find(piece), std::string::npos) << boxes[0].text;
}

// Nucleotide sequences of 300 sites or more, unaligned, no gap: palindromes
// to count. The letters come from a fixed linear congruential sequence.
std::vector<std::string> UnalignedRna() {
    std::uint32_t state = 8;
    std::vector<std::string> seqs;
    for (int i = 0; i < 4; ++i) {
        std::string s;
        for (int k = 0; k < 300 + 17 * i; ++k) {
            state = state * 1664525u + 1013904223u;
            s += "ACGU"[state >> 30];
        }
        seqs.push_back(s);
    }
    return seqs;
}

const std::vector<std::string> kSix{"a", "b", "c", "d", "e", "f"};
const std::vector<std::string> kSixRows{"ACGUACGUACGUACGUACGU", "ACGUACGUACGUACGUACGA", "ACGUACGAACGUACGUACGA",
                                        "ACGAACGUACGUUCGUACGU", "ACGAACGUACGUUCGUACCU", "UCGAUCGUACGAUCGUUCCA"};

// A gzip file (of a small FASTA text) under a FASTA name.
const std::string kGzip{"\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03\xb3\x4b\xe4\x72\x74\x76\x0f\xe1\x02\x00\x30\x96"
                        "\xda\xde\x08\x00\x00\x00",
                        28};

struct Road {
    const char* what;
    sequence::SeqBuffer buffer;
    std::function<void(test::ScriptedHost&, const test::TempFolder&)> answer;
    const char* command;
    std::vector<std::string> pieces;
};

std::vector<Road> RoadsWithoutAResult() {
    const auto palindromePurpose = [](const char* typed) {
        return [typed](test::ScriptedHost& ui, const test::TempFolder&) {
            ui.answerMessage(MsgResult::Yes);  // build trees from palindromes
            test::WhenShown<motifs::frmPalinOpt>([](motifs::frmPalinOpt& w) { test::Click(w, "cmdOK"); });
            ui.answerInput(typed);
        };
    };
    return {
        {"tRNA anticodons at 500 degrees", test::MakeBuffer({"t1", "t2"}, {"GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA", "GGGGCUAUAGCUCAGCUGGGAGAGCGCUUGCAUGGCAUGCAAGAGGUCAGCGGUUCGAUCCCGCUUAGCUCCACCA"}),
         [](test::ScriptedHost& ui, const test::TempFolder&) {
             ui.answerMessage(MsgResult::Yes);  // they are tRNAs
             ui.answerInput("500");
         },
         "AnaAnticodontRNA", {"The fold temperature 500 (Celsius)", "above", "below"}},
        {"palindrome tree for use 7", test::MakeBuffer({"s1", "s2", "s3", "s4"}, UnalignedRna()),
         palindromePurpose("7"), "PhyDistPalin", {"holds \"7\", which is not a whole number from 1 to 4"}},
        {"palindrome tree for use 2.5", test::MakeBuffer({"s1", "s2", "s3", "s4"}, UnalignedRna()),
         palindromePurpose("2.5"), "PhyDistPalin", {"holds \"2.5\", which is not a whole number from 1 to 4"}},
        {"motif file of a name without sequence", test::MakeBuffer({"genome"}, {"ACGUACGUAAGGCCUUACGU"}),
         [](test::ScriptedHost& ui, const test::TempFolder& temp) {
             test::WriteWholeFile(temp / "motif-name-only.fas", ">only_a_name\n");
             ui.answerMessage(MsgResult::Yes);  // a genome and a motif file
             ui.answerFile(temp / "motif-name-only.fas");
         },
         "SeqMotif", {"\"only_a_name\"", "motif-name-only.fas", "has no sequence"}},
        {"align columns of a gzip file", {},
         [](test::ScriptedHost&, const test::TempFolder& temp) {
             test::WriteWholeFile(temp / "gz-as-fasta.fas", kGzip);
             test::WriteWholeFile(temp / "table.txt", "g1\t5\ng2\t7\n");
             test::WhenShown<frmAlignArray>([&temp](frmAlignArray& w) {
                 test::Control<QLineEdit>(w, "txtFile1")->setText(QString::fromStdString(temp / "gz-as-fasta.fas"));
                 test::Control<QLineEdit>(w, "txtFile2")->setText(QString::fromStdString(temp / "table.txt"));
                 test::Click(w, "cmdRun");
             });
         },
         "ToolAlignCol", {"File1", "gz-as-fasta.fas", "is a gzip-compressed file, not a table of text"}},
        {"align columns of two tables that share no key", {},
         [](test::ScriptedHost&, const test::TempFolder& temp) {
             test::WriteWholeFile(temp / "genes.txt", "g1\t5\ng2\t7\n");
             test::WriteWholeFile(temp / "others.txt", "h1\t0.5\nh2\t0.7\n");
             test::WhenShown<frmAlignArray>([&temp](frmAlignArray& w) {
                 test::Control<QLineEdit>(w, "txtFile1")->setText(QString::fromStdString(temp / "genes.txt"));
                 test::Control<QLineEdit>(w, "txtFile2")->setText(QString::fromStdString(temp / "others.txt"));
                 test::Click(w, "cmdRun");
             });
         },
         "ToolAlignCol", {"File1", "genes.txt", "File2", "others.txt", "share no key"}},
        {"evaluating an alignment on a text that is no tree", test::MakeBuffer(kSix, kSixRows),
         [](test::ScriptedHost& ui, const test::TempFolder& temp) {
             test::WriteWholeFile(temp / "notree.tre", "this is no tree at all\n");
             ui.answerFile(temp / "notree.tre");
         },
         "AlignEval", {"holds no tree", "a text in parentheses ended by \";\"", "notree.tre"}},
        {"a FASTA file opened as allele frequencies", {},
         [](test::ScriptedHost& ui, const test::TempFolder& temp) {
             test::WriteWholeFile(temp / "seqs.fas", ">a\nACGT\n>b\nACGA\n");
             test::WhenShown<seqio::frmMiscFile>([](seqio::frmMiscFile& w) {
                 test::WhenShown<analysis::comparative::frmAlleleFreqOpt>(
                     [](analysis::comparative::frmAlleleFreqOpt& o) { test::Click(o, "cmdDone"); });
                 test::Click(w, "cmdOK");
             });
             ui.answerFile(temp / "seqs.fas");
         },
         "FileOpenOther", {"Line 1", "\">a\"", "numbers of populations and loci", "seqs.fas"}},
    };
}

// A modal window of a class not `driven` means a run went on where it should
// have been refused: it fails the test and is closed, so that the run ends.
void CloseStrayWindows(QObject& owner, const std::vector<std::string>& driven) {
    auto* watch = new QTimer(&owner);
    QObject::connect(watch, &QTimer::timeout, [driven] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || std::ranges::count(driven, std::string(modal->metaObject()->className()))) return;
        ADD_FAILURE() << "the run went on to the window " << modal->metaObject()->className();
        modal->close();
    });
    watch->start(10);
}

TEST_F(Outcomes, InputThatCannotGiveAResultIsRefusedNamingItAndTheDisplayKeepsItsText) {
    CloseStrayWindows(*main, {motifs::frmPalinOpt::staticMetaObject.className(),
                              frmAlignArray::staticMetaObject.className(),
                              seqio::frmMiscFile::staticMetaObject.className(),
                              analysis::comparative::frmAlleleFreqOpt::staticMetaObject.className()});
    for (const Road& road : RoadsWithoutAResult()) {
        SCOPED_TRACE(road.what);
        sequence::tSeq() = road.buffer;
        main->RichTextBox1()->setPlainText(QString::fromStdString(kEarlier));
        ui.messages.clear();
        road.answer(ui, temp);
        ui.answerMessage(MsgResult::OK);
        main->runCommand(road.command);
        ExpectRefusalBox(ui, road.pieces);
        if (road.command != std::string("FileOpenOther")) {  // that road shows the file it read
            EXPECT_EQ(Display(), kEarlier);
        }
        EXPECT_TRUE(ui.charts.empty());
        EXPECT_TRUE(ui.trees.empty());
    }
}

// Boxes that turn the user away say what to do instead, not to write to the
// author.
TEST_F(Outcomes, TheSaturationPlotOfAminoAcidsSaysHowToMarkNucleotides) {
    sequence::tSeq() = test::MakeBuffer({"a", "b", "c"}, {"MKVLAG", "MKVLSG", "MRVLAG"}, "AA");
    ui.answerMessage(MsgResult::OK);
    main->runCommand("GraphSaturation");
    ExpectRefusalBox(ui, {"'Sequences|Change Seq. Type'", "nucleotide sequences"});
    EXPECT_EQ(ui.messages[0].text.find("email"), std::string::npos);
    EXPECT_TRUE(ui.charts.empty());
}

// The least-squares clock test takes a tree from a file: a tree whose root
// has many children holds as many leaves as it has names, and a name on two
// tips is named.
TEST_F(Outcomes, TheClockTestCountsTheLeavesOfAnyTreeAndNamesARepeatedTip) {
    sequence::tSeq() = test::MakeBuffer(kSix, kSixRows);
    const struct {
        const char* tree;
        std::string sentence;
        bool editorShown;
    } cases[] = {
        {"((a,b),c,d,e,f);\n", "Your input tree is not rooted", true},
        {"((a,(b,c)),d,e,f);\n", "Your input tree is not rooted", true},
        {"((a,b),(c,a),d,e,f);\n", "The tip a appears more than once in the input tree.", false},
        {"((a,b),c,(d,e),a);\n", "The tip a appears more than once in the input tree.", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tree);
        ui.messages.clear();
        test::WriteWholeFile(temp / "user.tre", c.tree);
        ui.answerFile(temp / "user.tre");
        ui.answerMessage(MsgResult::OK);
        bool editorShown = false;
        QObject watching;
        std::vector<std::string> driven{phylo::clock::frmClockLS::staticMetaObject.className()};
        if (c.editorShown) driven.emplace_back(tree::frmUserTree::staticMetaObject.className());
        CloseStrayWindows(watching, driven);
        test::WhenShown<phylo::clock::frmClockLS>([&](phylo::clock::frmClockLS& w) {
            if (c.editorShown)
                test::WhenShown<tree::frmUserTree>([&](tree::frmUserTree&) { editorShown = true; });
            w.findChild<QRadioButton*>("optUserTree")->click();
            test::Click(w, "cmdCancel");
        });
        main->runCommand("PhylMolClockLS");
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.messages[0].text.rfind(c.sentence, 0), 0u) << ui.messages[0].text;
        EXPECT_EQ(ui.messages[0].text.find("Number of OTUs"), std::string::npos);
        EXPECT_EQ(editorShown, c.editorShown);
        EXPECT_EQ(Display(), kEarlier);
    }
}

// ---------------------------------------------------------------------------
// Landmark runs.

// Landmark files of 100 points in two dimensions with a label row and
// column: one shape with noise of three levels, from a fixed sequence.
std::vector<std::string> WriteLandmarks(const test::TempFolder& temp, int count) {
    std::uint32_t state = 8;
    const auto uniform = [&state] {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / 16777216.0 - 0.5;
    };
    std::vector<std::pair<double, double>> shape;
    for (int i = 0; i < 100; ++i) shape.emplace_back(100 * uniform(), 100 * uniform());
    std::vector<std::string> paths;
    for (int k = 0; k < count; ++k) {
        const double noise = 2 + 3 * (k % 3);
        std::string text = "ID X Y\n";
        for (int i = 0; i < 100; ++i)
            text += "P" + std::to_string(i) + " " + std::to_string(shape[i].first + noise * uniform()) + " " +
                    std::to_string(shape[i].second + noise * uniform()) + "\n";
        paths.push_back(temp / ("s" + std::to_string(k) + ".txt"));
        test::WriteWholeFile(paths.back(), text);
    }
    return paths;
}

// The options window: Run with the outputs as given, the layout confirmed.
void RunLandmarkOptions(test::ScriptedHost& ui, bool tree, bool matrices) {
    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<procrustes::frmFaceTool>([tree, matrices](procrustes::frmFaceTool& w) {
        if (!tree) test::Click(w, "chkOutTree");
        if (!matrices) test::Click(w, "chkOutMat");
        test::Click(w, "cmdRun");
    });
}

// Both outputs unticked: the display is emptied, not left with the previous
// data set's report, and a box says that nothing was asked for.
TEST_F(Outcomes, ALandmarkRunWithoutOutputsEmptiesTheDisplayAndSaysSo) {
    RunLandmarkOptions(ui, false, false);
    ui.answerFiles(WriteLandmarks(temp, 3));
    ui.answerMessage(MsgResult::OK);
    main->runCommand("FileOpen");
    EXPECT_EQ(Display(), "");
    const std::vector<MessageBoxRequest> boxes = Boxes(ui);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].buttons, MsgButtons::OK);
    EXPECT_EQ(boxes[0].text.rfind("Neither output was chosen: \"Output tree\" and \"Output pairwise matched matrix\"", 0),
              0u)
        << boxes[0].text;
    EXPECT_TRUE(ui.trees.empty());
}

using test::ClickOnScreen;
using test::StopButton;

// Fitch-Margoliash on many landmark files runs for a long time; once the
// run has gone on long enough to show its Stop, `stop` works a control of
// the distance-method window `d`. A stopped run ends the window as a cancel.
void RunFitchAndStopWith(const std::function<void(tree::frmDistOpt&)>& stop) {
    test::WhenShown<tree::frmDistOpt>([stop](tree::frmDistOpt& d) {
        test::Click(d, "optMethodFitch");
        auto* watch = new QTimer(&d);
        QObject::connect(watch, &QTimer::timeout, [watch, stop, &d] {
            const QToolButton* button = StopButton();
            if (!button || !button->isVisible()) return;
            watch->stop();
            stop(d);
        });
        watch->start(10);
        test::Click(d, "cmdDone");
        EXPECT_FALSE(watch->isActive()) << "the run ended before its Stop showed";
        watch->stop();
    });
}

TEST_F(Outcomes, EveryControlThatOffersToStopALongRunStopsItAndTheNextRunWorks) {
    main->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(main.get()));
    ui.bar.setProgressBar(main->findChild<QProgressBar*>("ProgressBar1"));
    const std::vector<std::string> files = WriteLandmarks(temp, 60);
    std::vector<std::string> before;
    for (const std::string& file : files) before.push_back(test::ReadWholeFile(file));
    const sequence::SeqBuffer buffer = test::MakeBuffer(kSix, kSixRows);
    sequence::tSeq() = buffer;

    const struct {
        const char* control;
        std::function<void(tree::frmDistOpt&)> stop;
    } controls[] = {
        {"the distance window's Cancel", [](tree::frmDistOpt& d) { ClickOnScreen(test::Control<QPushButton>(d, "cmdCancel")); }},
        {"the Stop beside the main window's bar", [](tree::frmDistOpt&) { ClickOnScreen(StopButton()); }},
        {"the distance window's close box", [](tree::frmDistOpt& d) { d.windowHandle()->close(); }},
    };
    for (const auto& c : controls) {
        SCOPED_TRACE(c.control);
        main->RichTextBox1()->setPlainText(QString::fromStdString(kEarlier));
        ui.trees.clear();
        RunLandmarkOptions(ui, true, false);
        ui.answerFiles(files);
        RunFitchAndStopWith(c.stop);
        main->runCommand("FileOpen");
        EXPECT_TRUE(ui.trees.empty());
        EXPECT_EQ(Display(), kEarlier);
        for (std::size_t k = 0; k < files.size(); ++k) EXPECT_EQ(test::ReadWholeFile(files[k]), before[k]);
        EXPECT_EQ(sequence::tSeq(), buffer);

        // The next run, of four files, goes to its end. (It starts once the
        // stopped run is over: the Stop has gone.)
        ASSERT_TRUE(QTest::qWaitFor([] { return !StopButton()->isVisible(); }));
        RunLandmarkOptions(ui, true, false);
        ui.answerFiles({files.begin(), files.begin() + 4});
        test::WhenShown<tree::frmDistOpt>([](tree::frmDistOpt& d) {
            test::Click(d, "optMethodFitch");
            test::Click(d, "cmdDone");
        });
        main->runCommand("FileOpen");
        EXPECT_EQ(ui.trees.size(), 1u);
        EXPECT_NE(Display().find("s3"), std::string::npos) << Display();
    }
}

}  // namespace
}  // namespace korvi::app
