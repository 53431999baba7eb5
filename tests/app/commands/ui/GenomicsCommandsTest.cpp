// The Genomics menu's commands and the Graphics menu's in-silico 2-D gel
// through the main window and the scripted Host.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QTextEdit>

#include "analysis/genomics/ui/frm2DGel.h"
#include "analysis/genomics/ui/frmGCSkew.h"
#include "app/frmStart.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "sequence/ui/frmAnalyze5UTR.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/MenuRun.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

// Drives a main window through menu command names and checks what reaches the display, the
// recorded message boxes, dialogs and charts, and the shared sequence buffer. A test fills the
// buffer from tSeq() or writes a temporary file, queues the scripted answers, registers a callback
// for the form the command opens, and then calls runCommand. Answers and callbacks must be in
// place before the command, because the results are checked as soon as it returns. The display
// starts as "before", so an unchanged text shows that a refused or cancelled command wrote
// nothing. Recorded messages and charts pile up within one test, which is why later checks use
// back() or running totals.
class GenomicsCommands : public ::testing::Test {
protected:
    // Qt needs its application object before a widget is built, so that call comes first. Some
    // tests begin by expecting the message for an empty buffer, so nothing may be loaded into the
    // buffer here.
    void SetUp() override {
        test::EnsureQApplication();
        test::ClearBufferUndo();
        window = std::make_unique<frmStart>();
        window->RichTextBox1()->setPlainText("before");
    }
    // The window is destroyed here and not left to the fixture's destructor, so it is gone before
    // the undo state is cleared and while the scripted host is still in place.
    void TearDown() override {
        window.reset();
        test::ClearBufferUndo();
    }
    std::string Display() const { return window->RichTextBox1()->toPlainText().toStdString(); }

    // Declaration order matters: `use` is built from `ui`, so `ui` must come first. Members are
    // destroyed in reverse, so `ui` also outlives `use`.
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::unique_ptr<frmStart> window;
};

TEST_F(GenomicsCommands, GeneTableOfAGenBankFile) {
    // An empty path plays the part of a cancelled file dialog, after which the display must be
    // untouched.
    ui.answerFile("");
    window->runCommand("GenomeGeneInfo");
    EXPECT_EQ(Display(), "before");

    test::TempFolder folder;
    test::WriteWholeFile(folder / "g.gb",
                         "LOCUS       L1  40 bp    DNA\nFEATURES             Location/Qualifiers\n"
                         "     gene            1..30\n                     /gene=\"abcA\"\n"
                         "     CDS             1..30\n                     /gene=\"abcA\"\n"
                         "                     /locus_tag=\"b0001\"\n"
                         "ORIGIN\n        1 acgtacgtac gtacgtacgt acgtacgtac gtacgtacgt\n//\n");
    ui.answerFile(folder / "g.gb");
    window->runCommand("GenomeGeneInfo");
    // The cancelled dialog is recorded too, so this run's request is the second entry, index 1.
    // The assertion is fatal because the next line indexes the list.
    ASSERT_EQ(ui.fileDialogs.size(), 2u);
    EXPECT_EQ(ui.fileDialogs[1].request.title, "Open GenBank file");
    // rfind with position 0 can match only at the start of the text, so comparing it with 0 is a
    // prefix test. The table must open with its header, followed directly by the row for abcA.
    EXPECT_EQ(Display().rfind("GeneName    Locus_Tag   Protein_ID  Pseudo Product\nabcA        b0001", 0), 0u)
        << Display();
}

TEST_F(GenomicsCommands, GeneTableRefusesAFileThatIsNotGenBank) {
    test::TempFolder folder;
    test::WriteWholeFile(folder / "cds.fas", ">NA1\nATGAATCCAAAT\n>NA2\nATGAATCCGAAC\n");
    ui.answerFile(folder / "cds.fas");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("GenomeGeneInfo");
    ASSERT_EQ(ui.messages.size(), 1u);
    // The / binds tighter than the +, so the folder and file name are joined into the full path
    // before the message is put together.
    EXPECT_EQ(ui.messages[0].text, "The file " + folder / "cds.fas" + " is not a GenBank file: it holds no LOCUS line.");
    EXPECT_EQ(Display(), "before");
}

TEST_F(GenomicsCommands, LeadersOfTheBufferOrAMessage) {
    sequence::SeqBuffer& b = sequence::tSeq();
    // Nothing has been loaded yet, so this run takes the path for an empty buffer.
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Genome5UTR");
    EXPECT_EQ(ui.messages.back().text,
              "Open a sequence file containing 5' UTR sequences, e.g., each with 30 nt upstream of CDS.");

    // Both leaders have 13 letters, matching lSeqLen and bAligned below. The fields are set one by
    // one, so the count, the length and the vectors must be kept in step by hand.
    b.sSeq = {"AAGGAGGUAAAUG", "CCAGGAGGAAAUG"};
    b.sSeqName = {"one", "two"};
    b.lNumSeq = 2;
    b.lSeqLen = 13;
    b.bAligned = true;
    // Only the type changes between the refused run and the accepted one further down. That pins
    // the refusal on the type and not on the sequences.
    b.sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Genome5UTR");
    EXPECT_NE(ui.messages.back().text.find("The sequences in KORVI are AA"), std::string::npos);
    EXPECT_EQ(Display(), "before");

    b.sSeqType = "NonProtein";
    // The callback is registered only for the run that should get past the checks. It presses the
    // run button in the form, and the report must then name the first sequence.
    test::WhenShown<sequence::frmAnalyze5UTR>([](sequence::frmAnalyze5UTR& w) { test::Click(w, "cmdRun"); });
    window->runCommand("Genome5UTR");
    EXPECT_NE(Display(), "before");
    EXPECT_NE(Display().find("one"), std::string::npos) << Display();
}

TEST_F(GenomicsCommands, GeneLocationsReplaceTheBufferOnlyOnceReadAndShowTheirDistances) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b.sSeq = {"ACGU"};
    b.sSeqName = {"kept"};
    b.lNumSeq = 1;
    b.lSeqLen = 4;
    // After No, no file answer is queued, because declining to replace the buffer should end the
    // command before a file is asked for. The second run says Yes and then cancels the dialog, and
    // the one check below covers both runs.
    ui.answerMessage(MsgResult::No);
    window->runCommand("GenomeDist2Prev");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile("");
    window->runCommand("GenomeDist2Prev");
    EXPECT_EQ(b.sSeqName, std::vector<std::string>{"kept"}) << "a cancelled dialog keeps the buffer";

    test::TempFolder folder;
    test::WriteWholeFile(folder / "genome.gb",
                         "LOCUS       G1  60 bp    DNA     circular\nFEATURES             Location/Qualifiers\n"
                         "     CDS             1..9\n                     /locus_tag=\"g1\"\n"
                         "     CDS             complement(20..28)\n                     /locus_tag=\"g2\"\n"
                         "     CDS             40..48\n                     /locus_tag=\"g3\"\n"
                         "ORIGIN\n        1 atgaaataaa atgaaattta tttcatcata atgcccctaa ccccccgggg aaaaaccccc\n//\n");
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(folder / "genome.gb");
    window->runCommand("GenomeDist2Prev");
    // Fatal on failure, since the next line reads the second name. The three CDS features must
    // have replaced the single sequence "kept".
    ASSERT_EQ(b.lNumSeq, 3) << Display();
    // Only the part from the bar onwards is compared, so the text before it is left open. The C
    // marks the complementary strand, and 20_28 are the positions as written in the feature.
    // Without a bar, find gives npos and substr throws.
    EXPECT_EQ(b.sSeqName[1].substr(b.sSeqName[1].find('|')), "|C20_28");
    // Both strands in the buffer's letters, upper-case RNA, in the table too.
    EXPECT_EQ(b.sSeq, (std::vector<std::string>{"AUGAAAUAA", "UGAUGAAAU", "ACCCCCCGG"}));
    // The row shows length, first codon and last codon. For 1..9, AUGAAAUAA gives 9, AUG and UAA.
    // For complement(20..28), the direct strand holds atttcatca, whose reverse complement
    // UGAUGAAAU gives 9, UGA and AAU.
    EXPECT_NE(Display().find("      9  AUG  UAA"), std::string::npos) << Display();
    EXPECT_NE(Display().find("      9  UGA  AAU"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Dist2PrevG"), std::string::npos) << Display();
    EXPECT_NE(Display().find("Runs test"), std::string::npos);
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].yName, "Proportion");
}

// Fills the skew form for a fixed window and starts it. Setting the index in code does not send
// the activated signal that a user's pick does, so the form's handler is called directly to make
// it take up the new skew type.
void FixedWindow(analysis::genomics::frmGCSkew& w, int type, const QString& size, const QString& step) {
    auto* types = test::Control<QComboBox>(w, "cboSkewType");
    types->setCurrentIndex(type);
    w.cboSkewType_Click();
    test::Click(w, "optWinSizeFixed");
    test::Control<QLineEdit>(w, "txtWinSize")->setText(size);
    test::Control<QLineEdit>(w, "txtStepSize")->setText(step);
    test::Click(w, "cmdGo");
}

TEST_F(GenomicsCommands, NucleotideSkewsOfOneSequenceInReportAndCharts) {
    sequence::SeqBuffer& b = sequence::tSeq();
    ui.answerMessage(MsgResult::OK);
    window->runCommand("GenomeAc");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence in KORVI's buffer.");

    // The two literals are joined into one sequence of 16 letters, split where the windows of 8
    // meet. The first half has G3 C1 and A3 U1, so both skews are (3-1)/(3+1) = 0.5. The second
    // half has G1 C3 and A1 U3, giving -0.5 for both.
    b.sSeq = {"GGGCAAAU" "GCCCAUUU", "ATCC"};
    b.sSeqName = {"ATCC1", "short"};
    b.lNumSeq = 2;
    b.lSeqLen = 16;
    b.sSeqType = "NonProtein";
    test::WhenShown<analysis::genomics::frmGCSkew>(
        [](analysis::genomics::frmGCSkew& w) { FixedWindow(w, 0, "8", "8"); });
    window->runCommand("GenomeAc");
    EXPECT_EQ(Display().rfind("Nucleotide skews for sequence: ATCC1\nWindow size = 8; stepsize = 8", 0), 0u)
        << Display();
    EXPECT_NE(Display().find("(G-C)/(G+C)  (A-T)/(A+T)"), std::string::npos);
    ASSERT_EQ(ui.charts.size(), 2u);
    EXPECT_EQ(ui.charts[0].yName, "(G-C)/(G+C)");
    EXPECT_EQ(ui.charts[0].xName, "Window mid-point");
    EXPECT_EQ(ui.charts[0].graphType, 6);
    // Windows of 8 with a step of 8 start at 0 and 8, so their mid-points are 4 and 12.
    EXPECT_EQ(ui.charts[0].x, (std::vector<double>{4, 12}));
    EXPECT_EQ(ui.charts[0].series[0], (std::vector<double>{0.5, -0.5}));
    EXPECT_EQ(ui.charts[1].yName, "(A-T)/(A+T)");
    EXPECT_EQ(ui.charts[1].series[0], (std::vector<double>{0.5, -0.5}));

    // T-C and G-A through relabelled copies; the buffer keeps its letters.
    test::WhenShown<analysis::genomics::frmGCSkew>(
        [](analysis::genomics::frmGCSkew& w) { FixedWindow(w, 1, "8", "8"); });
    window->runCommand("GenomeAc");
    EXPECT_EQ(b.sSeq[0], "GGGCAAAUGCCCAUUU");
    EXPECT_NE(Display().find("ATCC1"), std::string::npos);
    EXPECT_NE(Display().find("(T-C)/(T+C)  (G-A)/(G+A)"), std::string::npos) << Display();
    ASSERT_EQ(ui.charts.size(), 4u);
    EXPECT_EQ(ui.charts[2].yName, "(T-C)/(T+C)");
    // U and C are equally frequent in each window, 1 and 1 and then 3 and 3, so both T-C skews are
    // 0. A mix-up with the G-C counts would give 0.5 and -0.5 instead.
    EXPECT_EQ(ui.charts[2].series[0], (std::vector<double>{0, 0}));
    EXPECT_EQ(ui.charts[3].yName, "(G-A)/(G+A)");

    // A window longer than a linear sequence is refused before any counting.
    const std::string before = Display();
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<analysis::genomics::frmGCSkew>([](analysis::genomics::frmGCSkew& w) {
        // Row 1 is the second sequence, "short", whose 4 letters cannot hold a window of 8.
        test::Control<QListWidget>(w, "lstSeq")->setCurrentRow(1);
        FixedWindow(w, 0, "8", "8");
    });
    window->runCommand("GenomeAc");
    EXPECT_EQ(ui.messages.back().text, "The window is longer than the sequence.");
    EXPECT_EQ(Display(), before);
    // Two successful runs drew two charts each, so a total still at 4 shows that the refused run
    // drew none.
    EXPECT_EQ(ui.charts.size(), 4u);
}

TEST_F(GenomicsCommands, NucleotideSkewsInWindowsOfAnOptimisedSize) {
    sequence::SeqBuffer& b = sequence::tSeq();
    // As many G as C makes the global GC skew 0, although each half is entirely one letter. With
    // no A or U the AT skew has a zero denominator and is reported as NA.
    b.sSeq = {std::string(300, 'G') + std::string(300, 'C')};
    b.sSeqName = {"flip"};
    b.lNumSeq = 1;
    b.lSeqLen = 600;
    b.sSeqType = "NonProtein";
    // The window opens with the size chosen by the GC skew.
    const auto optimiseBy = [](int type, const char* button) {
        return [type, button](analysis::genomics::frmGCSkew& w) {
            test::Control<QComboBox>(w, "cboSkewType")->setCurrentIndex(type);
            w.cboSkewType_Click();
            test::Click(w, button);
            test::Control<QLineEdit>(w, "txtStepSize")->setText("1");
            test::Click(w, "cmdGo");
        };
    };
    test::WhenShown<analysis::genomics::frmGCSkew>(optimiseBy(0, "optOptimalWinsizeGC"));
    window->runCommand("GenomeAc");
    EXPECT_EQ(Display().rfind("Nucleotide skews for sequence: flip\nGlobal GC Skew = 0.00000\nGlobal AT Skew = NA\n"
                              "Sliding window size optimized with GC skew.\nWindow size = 3; stepsize = 1",
                              0),
              0u)
        << Display().substr(0, 300);
    ASSERT_EQ(ui.charts.size(), 2u);
    // With a step of 1, a window of 3 fits into 600 letters at 600 - 3 + 1 = 598 places.
    EXPECT_EQ(ui.charts[0].x.size(), 598u);

    // By the CT skew: the same search on relabelled letters and labels; no
    // window holds both T and C, so every size ties and the last one wins.
    test::WhenShown<analysis::genomics::frmGCSkew>(optimiseBy(1, "optOptimalWinsizeGC"));
    window->runCommand("GenomeAc");
    // With 300 C and no U, the T-C skew is (0-300)/300 = -1; with 300 G and no A, the G-A skew is
    // 1. The expected text stops before the size itself, so the test does not fix which one is
    // chosen.
    EXPECT_NE(Display().find("Global TC Skew = -1.00000\nGlobal GA Skew = 1.00000\nSliding window size optimized with TC "
                             "skew.\nWindow size = "),
              std::string::npos)
        << Display().substr(0, 300);
    EXPECT_EQ(b.sSeq[0].substr(0, 3), "GGG");

    // A sequence without the pair that drives the search cannot choose a size.
    const std::string before = Display();
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<analysis::genomics::frmGCSkew>(optimiseBy(0, "optOptimalWinsizeAT"));
    window->runCommand("GenomeAc");
    EXPECT_EQ(ui.messages.back().text,
              "The sequence holds no A or T: there is no skew to choose the window size by. Choose a fixed window size.");
    EXPECT_EQ(Display(), before);
    EXPECT_EQ(ui.charts.size(), 4u);
}

// Twelve CDSs of one genome, every other one on the complementary strand:
// counted as the direct strand holds them, every CDS has G G A A at codon
// positions 1 and 2.
void LoadCDSs(sequence::SeqBuffer& b) {
    b.sSeq.clear();
    b.sSeqName.clear();
    for (int k = 0; k < 12; ++k) {
        const bool complement = k % 2 == 1;
        // Taken base by base, the complement of CUA is GAU, so a complementary CDS adds the same
        // counts as a direct one once its strand is allowed for. Without that step the two kinds
        // would cancel, and the skews expected as 1 would fall to 0.
        b.sSeq.push_back(complement ? "CUACUA" : "GAUGAU");
        // The names carry strand and position in the form the CDS analysis reads: k = 0 gives
        // g0|1_6 and k = 1 gives g1|C101_106. The starts rise by 100, so the mid-points of the
        // windows can be worked out by hand.
        b.sSeqName.push_back("g" + std::to_string(k) + "|" + (complement ? "C" : "") + std::to_string(100 * k + 1) +
                             "_" + std::to_string(100 * k + 6));
    }
    b.lNumSeq = 12;
    b.lSeqLen = 6;
    b.sSeqType = "NonProtein";
}

// Takes the CDS options: codon position i (0-based button), then the sizes.
std::function<void(analysis::genomics::frmGCSkew&)> ChooseCDS(int type, int position, const char* sizeButton,
                                                              const QString& size, const QString& step) {
    // Everything is copied into the callback, which runs later. For sizeButton only the pointer is
    // copied, so callers must pass text that lives on, such as a string literal.
    return [=](analysis::genomics::frmGCSkew& w) {
        test::Click(w, "chkChooseCP");
        // Button 0 selects codon position 1 alone, while button 3 selects positions 1 and 2
        // together, as the report headings checked below show.
        test::Click(w, QString("optCP%1").arg(position));
        test::Control<QComboBox>(w, "cboSkewType")->setCurrentIndex(type);
        w.cboSkewType_Click();
        test::Click(w, sizeButton);
        test::Control<QLineEdit>(w, "txtWinSize")->setText(size);
        test::Control<QLineEdit>(w, "txtStepSize")->setText(step);
        test::Click(w, "cmdGo");
    };
}

TEST_F(GenomicsCommands, NucleotideSkewsOverCodingSequences) {
    sequence::SeqBuffer& b = sequence::tSeq();
    LoadCDSs(b);
    // Sets only the file name that the report heading quotes; the test creates no such file.
    seqio::sSeqFile() = "/data/cds.fas";
    // Yes confirms that the buffer holds extracted CDSs. Sizes and steps then count CDSs, not
    // bases.
    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<analysis::genomics::frmGCSkew>(ChooseCDS(0, 3, "optWinSizeFixed", "4", "2"));
    window->runCommand("GenomeAc");
    EXPECT_EQ(ui.messages.back().text, "Are sequences in KORVI coding sequences (CDSs) extracted by KORVI?");
    EXPECT_EQ(Display().rfind("Nucleotide skews based on codon positions 1 and 2 from sequences in file /data/cds.fas\n"
                              "Nucleotide skew analysis with a fixed window size (Lobry 1996)\n\n"
                              "Global GC Skew = 1.00000\nGlobal AT Skew = 1.00000\nWindow size = 4; stepsize = 2\n",
                              0),
              0u)
        << Display().substr(0, 400);
    ASSERT_EQ(ui.charts.size(), 2u);
    // Windows of four CDSs of 6 bases at 100 k + 1: mid-points 3 + 100 s + 151.
    EXPECT_EQ(ui.charts[0].x, (std::vector<double>{154, 354, 554, 754, 954}));
    EXPECT_EQ(ui.charts[0].series[0], std::vector<double>(5, 1.0));
    EXPECT_EQ(ui.charts[1].series[0], std::vector<double>(5, 1.0));

    // The T-C and G-A pair relabels the copies and every label, the global lines included.
    ui.answerMessage(MsgResult::Yes);
    // Button 0 keeps codon position 1 only, which is G in every CDS after the strand is allowed
    // for. There is then no T or C, so the TC skew is NA, and the GA skew is (12-0)/12 = 1 for one
    // G per codon set or any multiple of it.
    test::WhenShown<analysis::genomics::frmGCSkew>(ChooseCDS(1, 0, "optWinSizeFixed", "4", "2"));
    window->runCommand("GenomeAc");
    EXPECT_EQ(b.sSeq[0], "GAUGAU");
    EXPECT_NE(Display().find("based on codon position 1 from"), std::string::npos);
    EXPECT_NE(Display().find("\nGlobal TC Skew = NA\nGlobal GA Skew = 1.00000\n"), std::string::npos) << Display();
    EXPECT_NE(Display().find("(T-C)/(T+C)  (G-A)/(G+A)"), std::string::npos);
    ASSERT_EQ(ui.charts.size(), 4u);
    EXPECT_EQ(ui.charts[3].yName, "(G-A)/(G+A)");

    // An optimised size says so; the window of the search is at least 2 CDSs.
    ui.answerMessage(MsgResult::Yes);
    test::WhenShown<analysis::genomics::frmGCSkew>(ChooseCDS(0, 3, "optOptimalWinsizeAT", "4", "1"));
    window->runCommand("GenomeAc");
    EXPECT_NE(Display().find("with optimized window size (Lobry 1996)\n\nGlobal GC Skew = 1.00000\nGlobal AT Skew = "
                             "1.00000\nSliding window size optimized.\nWindow size = "),
              std::string::npos)
        << Display().substr(0, 400);
    EXPECT_EQ(ui.charts.size(), 6u);

    // More CDSs in a window than in the buffer: a message, nothing else.
    const std::string before = Display();
    ui.answerMessage(MsgResult::Yes);
    // Two answers are needed, in this order: Yes to the question about CDSs, then OK to the
    // message that 13 CDSs exceed the 12 loaded.
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<analysis::genomics::frmGCSkew>(ChooseCDS(0, 2, "optWinSizeFixed", "13", "1"));
    window->runCommand("GenomeAc");
    EXPECT_EQ(ui.messages.back().text, "The window holds more CDSs than the buffer (12).");
    EXPECT_EQ(Display(), before);
    EXPECT_EQ(ui.charts.size(), 6u);
}

TEST_F(GenomicsCommands, ZCurveOfACircularGenomeFromItsStart) {
    sequence::SeqBuffer& b = sequence::tSeq();
    b.sSeq = {"ACGU"};
    b.sSeqName = {"g"};
    b.lNumSeq = 1;
    b.lSeqLen = 4;
    b.sSeqType = "NonProtein";
    // Marks the sequence as circular and sets the first base to be read. The start is 1-based: 3
    // turns ACGU into GUAC, wrapping round past the end.
    const auto startAt = [](const QString& start) {
        return [start](analysis::genomics::frmGCSkew& w) {
            test::Click(w, "chkCircular");
            test::Control<QLineEdit>(w, "txtStart")->setText(start);
            test::Click(w, "cmdGo");
        };
    };
    test::WhenShown<analysis::genomics::frmGCSkew>(startAt("3"));
    window->runCommand("GenomeZ");
    EXPECT_EQ(Display().rfind("Z-Curve for sequence: g", 0), 0u) << Display();
    // The heading "Z-Curve for sequence: g" takes 23 characters, so the limit leaves room for just
    // one more, such as a line break.
    EXPECT_LE(Display().size(), 24u) << "the curve's values are not written out";
    ASSERT_EQ(ui.charts.size(), 1u);
    const ChartShowRequest& chart = ui.charts[0];
    EXPECT_EQ(chart.graphType, 9);
    EXPECT_EQ(chart.xName, "Site");
    EXPECT_EQ(chart.yName, "Z-Curve");
    EXPECT_EQ(chart.seriesNames, (std::vector<std::string>{"Xn", "Yn", "Zn"}));
    // Four bases give five points, because the curve begins at site 0 with all three sums at 0.
    EXPECT_EQ(chart.x, (std::vector<double>{0, 1, 2, 3, 4}));
    // GUAC: x purines minus pyrimidines, y amino minus keto, z weak minus strong.
    EXPECT_EQ(chart.series[0], (std::vector<double>{0, 1, 0, 1, 0}));
    EXPECT_EQ(chart.series[1], (std::vector<double>{0, -1, -2, -1, 0}));
    EXPECT_EQ(chart.series[2], (std::vector<double>{0, -1, 0, 1, 0}));

    ui.answerMessage(MsgResult::OK);
    // Start 5 is one past the last base of the 4, the smallest start that has to be refused.
    test::WhenShown<analysis::genomics::frmGCSkew>(startAt("5"));
    window->runCommand("GenomeZ");
    EXPECT_EQ(ui.messages.back().text, "The start position lies beyond the end of the sequence (4 bases).");
    EXPECT_EQ(ui.charts.size(), 1u);
}

TEST_F(GenomicsCommands, GelOfTheGenesLongEnoughThenItsTableInBufferOrder) {
    sequence::SeqBuffer& b = sequence::tSeq();
    const std::string lys120 = [] {
        std::string s;
        for (int k = 0; k < 20; ++k) s += "AAGAAA";  // Lys used evenly
        return s;
    }();
    // The lengths are 120, 119 and 132, so a minimum of 120 tests the limit from both sides:
    // exactly 120 stays and one letter fewer drops out. The prefix GAUGAUGAUGAC codes for four
    // aspartates, which lower the pI of "acidic" below that of the all-lysine "even".
    b.sSeq = {lys120, lys120.substr(0, 119), "GAUGAUGAUGAC" + lys120};
    b.sSeqName = {"even", "short", "acidic"};
    b.lNumSeq = 3;
    b.sSeqType = "AA";
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Graph2DGel");
    EXPECT_EQ(ui.messages.back().text,
              "This function requires protein-coding nucleotide sequences because it uses codon usage bias for the "
              "size of the protein dot on the 2D gel.");
    // The type is checked before the length is asked for, so a protein buffer never gets as far as
    // the input box.
    EXPECT_TRUE(ui.inputs.empty());

    b.sSeqType = "Standard";
    ui.answerInput("500");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Graph2DGel");
    EXPECT_EQ(ui.inputs.back().prompt, "Enter the minimum sequence length:");
    EXPECT_EQ(ui.inputs.back().defaultText, "90");
    EXPECT_EQ(ui.messages.back().text, "No sequence in KORVI's buffer is at least 500 letters long.");
    EXPECT_EQ(Display(), "before");

    std::vector<std::string> shown;
    // The names are copied out while the form is open, into a local captured by reference that
    // must outlive the callback. The callback is registered before the refused run, where no gel
    // opens, so it is still waiting for the run with the valid answer.
    test::WhenShown<analysis::genomics::frm2DGel>([&shown](analysis::genomics::frm2DGel& w) {
        shown = w.data().names;
        test::Click(w, "cmdExit");
    });
    // The answer is read whole: a number with a word after it is refused,
    // quoted, and no gel is drawn.
    ui.answerInput(" 120 letters");
    ui.answerMessage(MsgResult::OK);
    window->runCommand("Graph2DGel");
    EXPECT_NE(ui.messages.back().text.find("\"minimum sequence length\" holds \"120 letters\""), std::string::npos)
        << ui.messages.back().text;
    EXPECT_TRUE(shown.empty());
    // A leading blank alone is accepted, so it was the trailing word that caused the refusal
    // above.
    ui.answerInput(" 120");
    window->runCommand("Graph2DGel");
    EXPECT_EQ(shown, (std::vector<std::string>{"acidic", "even"})) << "sorted by pI; 119 letters are too few";
    const std::string report = Display();
    // The line break before the name and the blank after it tie the match to the start of a table
    // row, so the name is not found elsewhere in the text.
    const auto even = report.find("\neven "), acidic = report.find("\nacidic ");
    ASSERT_NE(even, std::string::npos) << report;
    ASSERT_NE(acidic, std::string::npos);
    EXPECT_LT(even, acidic) << "the table keeps the buffer's order";
    EXPECT_EQ(report.find("short"), std::string::npos);
    // AAG and AAA each occur 20 times in "even", so its codon usage shows no bias and a value of
    // 0.0000 is expected from its row onwards.
    EXPECT_NE(report.find("0.0000", even), std::string::npos);

    // A cancelled box keeps every sequence.
    test::WhenShown<analysis::genomics::frm2DGel>([&shown](analysis::genomics::frm2DGel& w) {
        shown = w.data().names;
        test::Click(w, "cmdExit");
    });
    // nullopt stands for a cancelled input box, unlike a typed answer. The command carries on
    // without a minimum, so the 119-letter sequence is back among the three.
    ui.answerInput(std::nullopt);
    window->runCommand("Graph2DGel");
    EXPECT_EQ(shown.size(), 3u);
}

}  // namespace
}  // namespace korvi::app
