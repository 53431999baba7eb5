// The search windows and commands end to end on the main window with the
// scripted Host: "FASTA" in its three modes, "BLAST" create -> info ->
// search on Debian's BLAST+, "Exact match" with its chart, "Motif
// number/location".

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include <filesystem>
#include <fstream>

#include "align/search/ui/frmFASTA.h"
#include "align/search/ui/frmLocalBLAST.h"
#include "analysis/motifs/ui/frmSeqContextMotif.h"
#include "app/frmStart.h"
#include "foundation/HostRequests.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::align {
namespace {

// Drives the search windows as a user would, by finding controls by object name through Child,
// setting them and clicking buttons. Two kinds of test occur: some build a window directly and
// look at the state of its controls, others run a menu command on the main window. For a command,
// the test queues the host's answers and registers a handler for the modal window, then calls
// runCommand and reads the display, messages, charts or files. The commands work on the shared
// sequence buffer, which the fixture fills before a test and empties afterwards.
template <class T>
T* Child(QWidget& w, const QString& name) {
    T* c = w.findChild<T*>(name);
    // A failed lookup is reported with the name, which tells a renamed control from a wrong state.
    EXPECT_NE(c, nullptr) << name.toStdString();
    return c;
}

// The members are built in declaration order: Qt first, then the host and its registration, then
// the main window that uses both.
class SearchWindows : public ::testing::Test {
protected:
    void SetUp() override {
        Load({"GAAUACGACUGACGAUGGA", "CCCCAAAAGGGG"}, {"s1", "s2"}, "NonProtein");
    }
    // tSeq() returns a buffer that outlives the fixture, so without this a later test could start
    // with these sequences.
    void TearDown() override { Load({}, {}, ""); }
    // Replaces the buffer's contents and keeps the count in step with the list. Passing empty
    // lists gives an empty buffer.
    static void Load(const std::vector<std::string>& seqs, const std::vector<std::string>& names, const std::string& type) {
        sequence::SeqBuffer& b = sequence::tSeq();
        b.sSeq = seqs;
        b.sSeqName = names;
        b.lNumSeq = static_cast<std::int32_t>(seqs.size());
        // The length is that of the first sequence alone: 19 for the set loaded in SetUp, although
        // s2 has 12 bases. An empty list has no first element, hence the 0.
        b.lSeqLen = seqs.empty() ? 0 : static_cast<std::int32_t>(seqs[0].size());
        b.sSeqType = type;
    }
    std::string Shown() { return window.RichTextBox1()->toPlainText().toStdString(); }
    // The application comes before the main window.
    const bool qtReady = (test::EnsureQApplication(), true);
    test::ScriptedHost ui;
    test::UseHost use{ui};
    app::frmStart window;
    test::TempFolder dir;
};

TEST_F(SearchWindows, FastaWindowStates) {
    // Without sequences in the buffer, the two modes that search it cannot be chosen.
    frmFASTA empty(0, false, {});
    EXPECT_FALSE(Child<QCheckBox>(empty, "chkIsNuc")->isChecked());
    EXPECT_FALSE(Child<QRadioButton>(empty, "optType(1)")->isEnabled());
    EXPECT_FALSE(Child<QRadioButton>(empty, "optType(2)")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(empty, "txtSeq(0)")->text(), "ACCGCGATGACGAATA");
    EXPECT_EQ(Child<QLineEdit>(empty, "txtCriticalE")->text(), "0.01");

    frmFASTA loaded(2, true, {"s1", "s2"});
    auto* list = Child<QComboBox>(loaded, "cboSeqIndOrAll");
    // Two names plus the closing entry "All" make 3, so "All" has index 2 here. The test stops on
    // another count because the next lines rely on it.
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->itemText(2), "All");
    EXPECT_EQ(list->currentIndex(), 0);
    // isVisibleTo tells whether the control would show if its window did. The window is never
    // shown in this test, so isVisible would be false for everything.
    EXPECT_FALSE(Child<QLineEdit>(loaded, "txtFileName")->isVisibleTo(&loaded));
    Child<QRadioButton>(loaded, "optType(1)")->click();
    // Mode 1 needs one typed sequence, so the second box is locked; mode 2 takes its queries from
    // a file and locks the first box as well.
    EXPECT_TRUE(Child<QLineEdit>(loaded, "txtSeq(0)")->isEnabled());
    EXPECT_FALSE(Child<QLineEdit>(loaded, "txtSeq(1)")->isEnabled());
    Child<QRadioButton>(loaded, "optType(2)")->click();
    EXPECT_FALSE(Child<QLineEdit>(loaded, "txtSeq(0)")->isEnabled());
    EXPECT_TRUE(Child<QLineEdit>(loaded, "txtFileName")->isVisibleTo(&loaded));
    EXPECT_TRUE(Child<QComboBox>(loaded, "cboSeqIndOrAll")->isVisibleTo(&loaded));
    // An empty file name is the scripted host's form of a cancelled dialog.
    ui.answerFile("");
    Child<QLineEdit>(loaded, "txtFileName")->setText("old");
    Child<QPushButton>(loaded, "cmdFileName")->click();
    EXPECT_EQ(Child<QLineEdit>(loaded, "txtFileName")->text(), "");  // a cancelled dialog clears the box
}

TEST_F(SearchWindows, FastaCommandInItsThreeModes) {
    // Mode 0 with a refused E first: the window stays for a correction.
    ui.answerMessage(MsgResult::OK);
    // One handler covers both attempts, since the window stays open after the refusal. It is
    // registered first because runCommand blocks until the window closes.
    test::WhenModalNamed("frmFASTA", [](QWidget& w) {
        Child<QLineEdit>(w, "txtCriticalE")->setText("0");
        Child<QPushButton>(w, "cmdRun")->click();
        EXPECT_TRUE(w.isVisible());
        Child<QLineEdit>(w, "txtCriticalE")->setText("0.01");
        Child<QPushButton>(w, "cmdRun")->click();
    });
    window.runCommand("AlignFASTA");
    // Just the refused E gives a box; the corrected run adds none.
    EXPECT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(Shown().find("Running FASTA algorithm to align locally two sequences"), std::string::npos);
    EXPECT_NE(Shown().find("Part III. Frequency table"), std::string::npos);

    // The sequence box is left at its default, ACCGCGATGACGAATA, which is searched against s1, the
    // list's first entry.
    test::WhenModalNamed("frmFASTA", [](QWidget& w) {
        Child<QRadioButton>(w, "optType(1)")->click();
        Child<QPushButton>(w, "cmdRun")->click();
    });
    window.runCommand("AlignFASTA");
    // The tail of the row expected from both mode 1 and mode 2. The file below holds the same
    // bases as the default box, so the two rows differ just in the query's name, Seq1 or fileq.
    const std::string row7At2 = std::string(12, ' ') + "7" + std::string(9, ' ') + "2";
    EXPECT_NE(Shown().find("Seq1      s1         " + row7At2), std::string::npos) << Shown();

    // The temporary stream closes at the end of this statement, so the file is complete before the
    // search reads it.
    std::ofstream(dir / "q.fas") << ">fileq\nACCGCGATGACGAATA\n";
    const std::string file = dir / "q.fas";
    test::WhenModalNamed("frmFASTA", [file](QWidget& w) {
        Child<QRadioButton>(w, "optType(2)")->click();
        Child<QLineEdit>(w, "txtFileName")->setText(QString::fromStdString(file));
        // Index 2 is "All", after s1 and s2.
        Child<QComboBox>(w, "cboSeqIndOrAll")->setCurrentIndex(2);
        Child<QPushButton>(w, "cmdRun")->click();
    });
    window.runCommand("AlignFASTA");
    EXPECT_NE(Shown().find("fileq     s1         " + row7At2), std::string::npos) << Shown();

    // Cancel leaves the display.
    const std::string before = Shown();
    test::WhenModalNamed("frmFASTA", [](QWidget& w) { Child<QPushButton>(w, "cmdCancel")->click(); });
    window.runCommand("AlignFASTA");
    EXPECT_EQ(Shown(), before);
}

// The job list decides which controls show: 0 creates a database, 1 describes one, 2 searches. The
// window is built alone and no command runs.
TEST_F(SearchWindows, BlastWindowLayoutByJob) {
    frmLocalBLAST w;
    auto* job = Child<QComboBox>(w, "cboBlastJob");
    EXPECT_EQ(job->currentIndex(), 0);
    EXPECT_TRUE(Child<QLineEdit>(w, "txtBlastDbName")->isVisibleTo(&w));
    EXPECT_FALSE(Child<QLineEdit>(w, "txtEval")->isVisibleTo(&w));
    EXPECT_EQ(Child<QLabel>(w, "lblLocalDB")->text(), "Directory to save local BLAST DB");
    job->setCurrentIndex(1);
    EXPECT_FALSE(Child<QWidget>(w, "frOption")->isVisibleTo(&w));
    job->setCurrentIndex(2);
    EXPECT_FALSE(Child<QLineEdit>(w, "txtBlastDbName")->isVisibleTo(&w));
    EXPECT_TRUE(Child<QLineEdit>(w, "txtEval")->isVisibleTo(&w));
    EXPECT_TRUE(Child<QComboBox>(w, "cboStrand")->isVisibleTo(&w));
    EXPECT_EQ(Child<QLabel>(w, "lblLocalDB")->text(), "Local BLAST DB");
    // blastp has no strand option, so the list goes away. The word size becomes 3 because 11 is
    // above blastp's limit of 7.
    Child<QRadioButton>(w, "optAA")->click();
    EXPECT_FALSE(Child<QComboBox>(w, "cboStrand")->isVisibleTo(&w));
    EXPECT_EQ(Child<QLineEdit>(w, "txtWordSize")->text(), "3");
    EXPECT_EQ(Child<QLabel>(w, "lblWordSize")->text(), "Word size (2-7)");
    // Going back must restore the nucleotide default, not keep the 3.
    Child<QRadioButton>(w, "optNuc")->click();
    EXPECT_EQ(Child<QLineEdit>(w, "txtWordSize")->text(), "11");
    EXPECT_TRUE(Child<QComboBox>(w, "cboStrand")->isVisibleTo(&w));
}

TEST_F(SearchWindows, BlastCreateInfoSearch) {
    // The blank in the folder's name carries through creation, description and search.
    const std::string folder = dir / "db dir";
    std::filesystem::create_directory(folder);
    const std::string fasta = dir / "genes.part1.fas";
    std::ofstream(fasta) << ">g1\nACGTTGCATGCATCGATCGATCGTAGCTAGCTAGCTAGGCTAGCATCGATCGATCGACTAGC\n"
                            ">g2\nTTTTTTGGGGCCCCAAAATTTTGGGGCCCCAAAAGGGGTTTTCCCCAAAAGGGGTTTT\n";
    ui.answerFile(fasta);
    // When creating, the second Browse button asks for a folder; in a search the same button asks
    // for a file.
    ui.answerFolder(folder);
    test::WhenModalNamed("frmLocalBLAST", [](QWidget& w) {
        Child<QPushButton>(w, "cmdBrowseFasFile")->click();
        // Choosing the FASTA file fills in the database name, cut at the first dot.
        EXPECT_EQ(Child<QLineEdit>(w, "txtBlastDbName")->text(), "genes");
        Child<QPushButton>(w, "cmdBrowseLocalDB")->click();
        Child<QPushButton>(w, "cmdOK")->click();
    });
    window.runCommand("AlignBLAST");
    EXPECT_NE(Shown().find("BLAST database genes has been created in directory " + folder), std::string::npos) << Shown();

    // The handler clicks no Browse button for this job; the window asks for the database file on
    // its own.
    ui.answerFile(folder + "/genes.nin");
    test::WhenModalNamed("frmLocalBLAST", [](QWidget& w) {
        Child<QComboBox>(w, "cboBlastJob")->setCurrentIndex(1);
        Child<QPushButton>(w, "cmdOK")->click();
    });
    window.runCommand("AlignBLAST");
    EXPECT_NE(Shown().find("2 sequences"), std::string::npos) << Shown();

    // The answers must be queued in the order of the Browse clicks, query first and database
    // second.
    ui.answerFile(fasta);
    ui.answerFile(folder + "/genes.nin");
    test::WhenModalNamed("frmLocalBLAST", [](QWidget& w) {
        Child<QComboBox>(w, "cboBlastJob")->setCurrentIndex(2);
        Child<QPushButton>(w, "cmdBrowseFasFile")->click();
        Child<QPushButton>(w, "cmdBrowseLocalDB")->click();
        Child<QLineEdit>(w, "txtEval")->setText("1e-5");
        Child<QPushButton>(w, "cmdOK")->click();
    });
    window.runCommand("AlignBLAST");
    EXPECT_NE(Shown().find("Query DB_Seq  %Match MatchLen"), std::string::npos) << Shown();
    // Identifiers of two characters keep the least widths: "g1" is padded to 6, then to 7, and
    // 100.000 follows directly.
    EXPECT_NE(Shown().find("g1    g1     100.000"), std::string::npos) << Shown();

    // A word size outside what blastn takes is refused naming the range,
    // and nothing is searched.
    const std::string before = Shown();
    // 2 and 3 are sizes blastp would take, but the window is in nucleotide mode, where the least
    // is 4. The other two are not whole numbers.
    for (const char* typed : {"2", "3", "11.5", "abc"}) {
        ui.answerFile(fasta);
        ui.answerFile(folder + "/genes.nin");
        // Each round shows one refusal box and so needs one more answer, besides the two files.
        ui.answerMessage(MsgResult::OK);
        test::WhenModalNamed("frmLocalBLAST", [typed](QWidget& w) {
            Child<QComboBox>(w, "cboBlastJob")->setCurrentIndex(2);
            Child<QPushButton>(w, "cmdBrowseFasFile")->click();
            Child<QPushButton>(w, "cmdBrowseLocalDB")->click();
            Child<QLineEdit>(w, "txtWordSize")->setText(typed);
            Child<QPushButton>(w, "cmdOK")->click();
            EXPECT_TRUE(w.isVisible());
            // The refusal leaves the window open, so the handler has to close it or runCommand
            // would not return.
            Child<QPushButton>(w, "cmdCancel")->click();
        });
        window.runCommand("AlignBLAST");
        EXPECT_EQ(ui.messages.back().text, "The box \"Word size\" holds \"" + std::string(typed) +
                                               "\", which is not a whole number from 4 to 32767.");
        EXPECT_EQ(Shown(), before);
    }

    // Cancel leaves the display.
    test::WhenModalNamed("frmLocalBLAST", [](QWidget& w) { Child<QPushButton>(w, "cmdCancel")->click(); });
    window.runCommand("AlignBLAST");
    EXPECT_EQ(Shown(), before);
}

TEST_F(SearchWindows, ExactMatchBoxesAreReadWholeOrRefusedNamingThem) {
    Load({"AUGGUACUAACAU", "UACUAAC"}, {"s1", "s2"}, "NonProtein");
    // Pairs an object name with the caption the user sees, because the message must quote the
    // caption.
    const struct {
        const char* box;
        const char* typed;
        const char* caption;
    } cases[] = {{"txtNumFlank", "-1", "Include flanking sites"}, {"txtNumFlank", "2x", "Include flanking sites"},
                 {"txtMinSeqLen", "abc", "Minimum sequence length"}, {"txtMinSeqLen", "7.5", "Minimum sequence length"}};
    for (const auto& c : cases) {
        ui.answerMessage(MsgResult::OK);
        test::WhenModalNamed("frmExactMatch", [&c](QWidget& w) {
            // The motif is valid, so a refusal can come just from the box under test.
            Child<QLineEdit>(w, "txtMotif")->setText("tactaac");
            Child<QLineEdit>(w, c.box)->setText(c.typed);
            Child<QPushButton>(w, "cmdOK")->click();
            EXPECT_TRUE(w.isVisible());
            Child<QPushButton>(w, "cmdCancel")->click();
        });
        window.runCommand("AlignExact");
        EXPECT_EQ(ui.messages.back().text, "The box \"" + std::string(c.caption) + "\" holds \"" + c.typed +
                                               "\", which is not a whole number from 0 to 2147483647.");
        // A refused value must stop the command before it searches or draws.
        EXPECT_TRUE(ui.charts.empty());
    }
}

TEST_F(SearchWindows, ExactMatchWithItsChart) {
    Load({"AUGGUACUAACAU", "UACUAAC"}, {"s1", "s2"}, "NonProtein");
    ui.answerMessage(MsgResult::OK);
    // The first answer is for the motif's error box, the second for the Help box.
    ui.answerMessage(MsgResult::OK);
    test::WhenModalNamed("frmExactMatch", [](QWidget& w) {
        // The motif is "t", "a", "{", "c", "}", "t", so the blank is character 7, counted from 1.
        // The check stops there and does not mention the "1" after it.
        Child<QLineEdit>(w, "txtMotif")->setText("ta{c}t 1");
        Child<QPushButton>(w, "cmdOK")->click();
        EXPECT_TRUE(w.isVisible());
        Child<QPushButton>(w, "cmdHelpMotif")->click();
        // Blanks around a motif are dropped, although one inside it is refused. Lower-case "t"
        // matches the buffer's "U".
        Child<QLineEdit>(w, "txtMotif")->setText(" tactaac ");
        // s2 has just 7 bases, so the least length is lowered to keep it in the search.
        Child<QLineEdit>(w, "txtMinSeqLen")->setText("0");
        Child<QPushButton>(w, "cmdOK")->click();
    });
    window.runCommand("AlignExact");
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Valid characters are a-z, A-Z, { and }, but you have entered   at position 7");
    EXPECT_EQ(ui.messages[1].title, "Help");
    // Positions count from 0. In AUGGUACUAACAU the motif starts after AUGG, at 4, and is shown
    // with two sites on either side, GG and AU. s2 begins with the motif, so its position is 0 and
    // nothing precedes it.
    EXPECT_EQ(Shown(), "s1      13         4 GGUACUAACAU\ns2       7         0     UACUAAC\n");
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].graphType, 9);
    EXPECT_EQ(ui.charts[0].xName, "MatchAt");
    EXPECT_EQ(ui.charts[0].yName, "Freq");
    ASSERT_EQ(ui.charts[0].series.size(), 1u);
    // One value for each site of s1, the longer sequence with 13 bases.
    EXPECT_EQ(ui.charts[0].series[0].size(), 13u);
    // Value i counts the matches starting at site i: s2 gives the one at 0, s1 the one at 4.
    EXPECT_EQ(ui.charts[0].series[0][0], 1);
    EXPECT_EQ(ui.charts[0].series[0][4], 1);

    // Cancel: no search, no chart; an empty buffer is told.
    test::WhenModalNamed("frmExactMatch", [](QWidget& w) { Child<QPushButton>(w, "cmdCancel")->click(); });
    window.runCommand("AlignExact");
    // Still the chart of the earlier run, so the cancelled command added none.
    EXPECT_EQ(ui.charts.size(), 1u);
    Load({}, {}, "");
    // With an empty buffer no handler is registered: the command must answer with a message and
    // open no window.
    ui.answerMessage(MsgResult::OK);
    window.runCommand("AlignExact");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence in the buffer.");
}

// Motifs are counted in the first sequence alone: the second also holds AUG, yet it has no line in
// the result.
TEST_F(SearchWindows, MotifNumberAndLocation) {
    Load({"AUGAUGAAAA", "AUGAUG"}, {"genome", "other"}, "NonProtein");
    // The heading quotes this path; the command does not read the file, which need not exist.
    seqio::sSeqFile() = "/data/genome.fas";
    std::ofstream(dir / "motifs.fas") << ">start codon\nATG\n>none\nCCC\n";
    ui.answerMessage(MsgResult::Yes);
    ui.answerFile(dir / "motifs.fas");
    window.runCommand("SeqMotif");
    // AUGAUGAAAA holds the motif twice, at 0 and 3, hence "2 0 3". The motif's name ends at its
    // first blank, so "codon" is dropped, and a motif without a match keeps its line with no
    // numbers.
    EXPECT_EQ(Shown(), "Matching motifs against the genomic sequence in /data/genome.fas\n\n"
                       "start          2 0 3\nnone  \n");
    // No: the display is emptied.
    ui.answerMessage(MsgResult::No);
    window.runCommand("SeqMotif");
    EXPECT_EQ(Shown(), "");
    // A cancelled file, a file without motifs, an empty buffer: a message each.
    std::ofstream(dir / "empty.fas") << "\n";
    // Clearing makes the indexes below count from here. Each of the three runs adds a question and
    // then an outcome, so the outcomes are at 1, 3 and 5.
    ui.messages.clear();
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    // Message and file answers wait in separate queues: the dialog comes between the two boxes,
    // but its answer may be queued after both.
    ui.answerFile("");
    window.runCommand("SeqMotif");
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    ui.answerFile(dir / "empty.fas");
    window.runCommand("SeqMotif");
    Load({}, {}, "");
    ui.answerMessage(MsgResult::Yes);
    ui.answerMessage(MsgResult::OK);
    window.runCommand("SeqMotif");
    ASSERT_EQ(ui.messages.size(), 6u);
    EXPECT_EQ(ui.messages[1].text, "No motif file was chosen.");
    EXPECT_NE(ui.messages[3].text.find("holds no motif"), std::string::npos);
    EXPECT_EQ(ui.messages[5].text, "There is no sequence in the buffer.");
    EXPECT_EQ(ui.messages[5].icon, MsgIcon::Information);
}

// Runs the motif context window twice, in AUG mode and in motif mode, and compares the files
// written base by base.
TEST_F(SearchWindows, MotifContextWindowAndCommand) {
    // Coding data open in AUG mode with the motif controls off.
    Load({"AUGGCCAUGAAACCCGGG", "GUAUGUAAGUAUGUCC"}, {"g1", "g2"}, "VertMtDNA");
    const std::string folder = dir.path();
    std::ofstream(dir / "NonInitOtherAUG.fas") << "stale";
    // The handler runs later, inside runCommand, so the save folder set further down is already in
    // force when the window proposes its file names.
    test::WhenModalNamed("frmSeqContextMotif", [folder](QWidget& w) {
        EXPECT_TRUE(Child<QRadioButton>(w, "optAUG")->isChecked());
        EXPECT_FALSE(Child<QLineEdit>(w, "txtMotif")->isEnabled());
        EXPECT_EQ(Child<QLineEdit>(w, "txtFileName1")->text().toStdString(), folder + "/NonInit2ndAUG.fas");
        EXPECT_FALSE(Child<QPushButton>(w, "cmdBrowseNegative")->isVisibleTo(&w));
        // Two flanks of 0 leave no context to extract. The refusal takes the one queued OK, and
        // the window stays for the second try.
        Child<QLineEdit>(w, "txtNumFlankingLeft")->setText("0");
        Child<QLineEdit>(w, "txtNumFlankingRight")->setText("0");
        Child<QPushButton>(w, "cmdRun")->click();  // refused: no flanks
        EXPECT_TRUE(w.isVisible());
        Child<QLineEdit>(w, "txtNumFlankingLeft")->setText("5");
        Child<QLineEdit>(w, "txtNumFlankingRight")->setText("5");
        Child<QPushButton>(w, "cmdRun")->click();
    });
    ui.answerMessage(MsgResult::OK);
    // The setting belongs to the shared oIni(), so the old value is kept and put back at the end.
    const std::string savedDefault = oIni().DefaultSaveDir();
    oIni().setDefaultSaveDir(folder);
    window.runCommand("SeqMotifContext");
    EXPECT_NE(Shown().find("The sequence context for the first non-initiating AUG has been saved to " + folder +
                           "/NonInit2ndAUG.fas"),
              std::string::npos)
        << Shown();
    // g1 starts with the initiating AUG, which is passed over. Its next AUG is at 6, and five
    // sites either side give 5 + 3 + 5 = 13 bases. In g2 the AUGs at 2 and 10 lack five sites on
    // one side.
    EXPECT_EQ(test::ReadWholeFile(dir / "NonInit2ndAUG.fas"), ">g1_0 13 bases\r\nUGGCCAUGAAACC\r\n\r\n");
    EXPECT_EQ(test::ReadWholeFile(dir / "NonInitOtherAUG.fas"), "");  // no stale records stay

    // Motif mode, the first file chosen with Browse.
    ui.answerFile(dir / "mine.fas");
    test::WhenModalNamed("frmSeqContextMotif", [](QWidget& w) {
        // Switching mode unlocks the motif box and changes the proposed file names. The motif
        // itself is not typed: the window already holds GUAUGU.
        Child<QRadioButton>(w, "optMotif")->click();
        EXPECT_TRUE(Child<QLineEdit>(w, "txtMotif")->isEnabled());
        EXPECT_TRUE(Child<QLineEdit>(w, "txtFileName2")->text().endsWith("/OtherMotifContext.fas"));
        Child<QPushButton>(w, "cmdBrowsePositive")->click();
        Child<QLineEdit>(w, "txtNumFlankingLeft")->setText("2");
        Child<QLineEdit>(w, "txtNumFlankingRight")->setText("2");
        Child<QPushButton>(w, "cmdRun")->click();
    });
    window.runCommand("SeqMotifContext");
    EXPECT_NE(Shown().find("Extraction of sequence context flanking motif GUAUGU"), std::string::npos) << Shown();
    // g2 holds GUAUGU at 0 and at 8. The first has no two sites before it, so the record comes
    // from the second: 2 + 6 + 2 = 10 bases.
    EXPECT_EQ(test::ReadWholeFile(dir / "mine.fas"), ">g2_1 10 bases\r\nAAGUAUGUCC\r\n\r\n");

    // Cancel leaves the display; an empty buffer is told.
    const std::string before = Shown();
    test::WhenModalNamed("frmSeqContextMotif", [](QWidget& w) { Child<QPushButton>(w, "cmdCancel")->click(); });
    window.runCommand("SeqMotifContext");
    EXPECT_EQ(Shown(), before);
    Load({}, {}, "");
    ui.answerMessage(MsgResult::OK);
    window.runCommand("SeqMotifContext");
    EXPECT_EQ(ui.messages.back().text, "There is no sequence in the buffer.");
    oIni().setDefaultSaveDir(savedDefault);
}

// A flank must be one whole number: "1.5abc" is not read up to its first bad character, and "0,5"
// with a comma is no number here.
TEST_F(SearchWindows, MotifContextFlanksAreReadWholeOrRefusedNamingTheBox) {
    Load({"AUGGCCAUGAAACCCGGG"}, {"g1"}, "VertMtDNA");
    const struct {
        const char* box;
        const char* typed;
        const char* caption;
    } cases[] = {{"txtNumFlankingLeft", "abc", "Number of flanking nucleotides, left"},
                 {"txtNumFlankingLeft", "1.5abc", "Number of flanking nucleotides, left"},
                 {"txtNumFlankingRight", "0,5", "Number of flanking nucleotides, right"},
                 {"txtNumFlankingRight", "-1", "Number of flanking nucleotides, right"}};
    for (const auto& c : cases) {
        ui.answerMessage(MsgResult::OK);
        // The folder is copied into the handler, while c is taken by reference and stays valid
        // because runCommand finishes within this round.
        test::WhenModalNamed("frmSeqContextMotif", [&c, folder = dir.path()](QWidget& w) {
            // A name of its own lets the check after the command show that a refused run creates
            // no file.
            Child<QLineEdit>(w, "txtFileName1")->setText(QString::fromStdString(folder + "/first.fas"));
            Child<QLineEdit>(w, c.box)->setText(c.typed);
            Child<QPushButton>(w, "cmdRun")->click();
            EXPECT_TRUE(w.isVisible());
            Child<QPushButton>(w, "cmdCancel")->click();
        });
        window.runCommand("SeqMotifContext");
        EXPECT_EQ(ui.messages.back().text, "The box \"" + std::string(c.caption) + "\" holds \"" + c.typed +
                                               "\", which is not a whole number from 0 to 1000000000.");
        EXPECT_FALSE(std::filesystem::exists(dir / "first.fas")) << c.typed;
    }
}

// The window is built directly, without the command. With a protein sequence it opens with the
// motif box unlocked and the motif mode's file name, not the AUG one, joined to the folder given.
TEST_F(SearchWindows, MotifContextOnAminoAcidsStartsInMotifMode) {
    motifs::frmSeqContextMotif w({"MKRL"}, {"p"}, 1, "/tmp/", false, true);
    EXPECT_TRUE(Child<QLineEdit>(w, "txtMotif")->isEnabled());
    EXPECT_EQ(Child<QLineEdit>(w, "txtFileName1")->text(), "/tmp/FirstMotifContext.fas");
}

}  // namespace
}  // namespace korvi::align
