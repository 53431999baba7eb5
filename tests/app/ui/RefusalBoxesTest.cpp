// Refusals of bad input reach the user as their sentence in a plain box with
// OK, through the guard of the command that met them, and leave the buffer
// and the display as they were; the Abort/Retry/Ignore box stays for what is
// really unexpected.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTextEdit>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "align/search/mNucAAExactMatch.h"
#include "align/search/ui/frmExactMatch.h"
#include "analysis/comparative/CntMLInput.h"
#include "app/frmStart.h"
#include "app/tools/frmAlignArray.h"
#include "app/tools/frmViewer.h"
#include "calc/ui/Calculator.h"
#include "foundation/ErrHandler.h"
#include "foundation/StrUtil.h"
#include "foundation/rtfUtil.h"
#include "distance/PairLoop.h"
#include "distance/mAAProperty.h"
#include "numeric/MatB.h"
#include "numeric/StatDistr.h"
#include "numeric/mNumRec.h"
#include "phylo/saturation/ui/frmSSPlot.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/formats/NeXMLExport.h"
#include "seqio/formats/ReadSeqEntries.h"
#include "seqio/formats/TraceLib.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "sequence/SeqBuffer.h"
#include "sequence/editing/SeqManipulate.h"
#include "sequence/mCalendar.h"
#include "stats/MeanTests.h"
#include "support/QtApp.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"
#include "tree/model/TreeText.h"

namespace korvi::app {
namespace {

// The one box shown (after the road's Yes/No questions) is a plain box with
// OK that holds the sentence.
void ExpectPlainBox(const test::ScriptedHost& ui, const std::string& sentence) {
    // The Yes/No questions are set aside, so a road may ask several of them and still has to end
    // in exactly one other box.
    std::vector<MessageBoxRequest> boxes;
    for (const MessageBoxRequest& shown : ui.messages)
        if (shown.buttons != MsgButtons::YesNo) boxes.push_back(shown);
    // Stops here when there is no box, since boxes[0] is read next.
    ASSERT_EQ(boxes.size(), 1u) << sentence;
    const MessageBoxRequest& box = boxes[0];
    EXPECT_EQ(box.buttons, MsgButtons::OK) << box.text;
    EXPECT_NE(box.text.find(sentence), std::string::npos) << box.text;
    // These words belong to the error box, where ExpectErrorBox looks for them; finding none shows
    // that the refusal did not take that way.
    EXPECT_EQ(box.text.find("email me"), std::string::npos) << box.text;
}

// A fixture for refusals met through the main window: a test queues the user's answers on the
// scripted host, runs a menu command and then looks at the boxes, the display and the shared
// sequence buffer. The window is declared last and so is destroyed first, while the host and the
// folder still stand.
class RefusalRoads : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        main = std::make_unique<frmStart>();
        // A mark to recognise: a refused command has to leave exactly this word in the display.
        main->RichTextBox1()->setPlainText("before");
        // The buffer is shared by the whole process, so whatever an earlier test left in it is
        // dropped here.
        sequence::tSeq() = sequence::SeqBuffer{};
    }
    void TearDown() override {
        // A command may have filled the undo copies too, and these would otherwise reach the next
        // test.
        sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
        sequence::tSeq() = sequence::SeqBuffer{};
    }
    std::string Display() const { return main->RichTextBox1()->toPlainText().toStdString(); }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder temp;
    std::unique_ptr<frmStart> main;
};

TEST_F(RefusalRoads, SaveToNeXMLNamesTheShortTableAndTheRowWithoutValues) {
    std::string rows;
    // Each row has the two values the header asks for, so only the number of rows is wrong: 49
    // where 60 are announced.
    for (int i = 1; i <= 49; ++i) rows += "s" + std::to_string(i) + " 1.5 2.5\n";
    test::WriteWholeFile(temp / "short.phy", "60 2\n" + rows);
    // Here the number of rows is right and the second, B, is a name alone.
    test::WriteWholeFile(temp / "bare.phy", "3 2\nA 1 2\nB\nC 3 4\n");
    const struct {
        const char* file;
        const char* sentence;
    } cases[] = {
        {"short.phy", "The header announces 60 rows, but only 49 lines follow it."},
        {"bare.phy", "Row 2 (\"B\") has no values after its name."},
    };
    for (const auto& c : cases) {
        // Both records are emptied for each case, because the checks below count the boxes and the
        // file dialogs of one run.
        ui.messages.clear();
        ui.fileDialogs.clear();
        ui.answerFile(temp / c.file);
        ui.answerMessage(MsgResult::OK);
        main->runCommand("FileSaveNonSeq");
        ExpectPlainBox(ui, c.sentence);
        EXPECT_EQ(ui.fileDialogs.size(), 1u);  // no save dialog: nothing was written
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(RefusalRoads, ExactMatchRefusesAMotifOfTooManyPatterns) {
    // A copy to compare with afterwards, as the command works on the shared buffer itself.
    const sequence::SeqBuffer before = test::MakeBuffer({"a", "b"}, {"MKVLAGHWYC", "MKVLSGHWYC"}, "AA");
    sequence::tSeq() = before;
    std::string motif;
    // Six sets of 20 letters stand for 20^6 = 64,000,000 patterns, far beyond the million allowed;
    // four sets would give only 160,000.
    for (int k = 0; k < 6; ++k) motif += "{ACDEFGHIKLMNPQRSTVWY}";
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<align::frmExactMatch>([&](align::frmExactMatch& w) {
        test::Control<QLineEdit>(w, "txtMotif")->setText(QString::fromStdString(motif));
        test::Click(w, "cmdOK");
    });
    // The handler above closes over local variables by reference, which is sound because the
    // window is shown and answered before this call returns.
    main->runCommand("AlignExact");
    ExpectPlainBox(ui, "The motif's sets give more than a million patterns.");
    EXPECT_TRUE(ui.charts.empty());
    EXPECT_EQ(Display(), "before");
    EXPECT_EQ(sequence::tSeq(), before);
}

TEST_F(RefusalRoads, CodingAlignmentSaysWhatFileItNeeds) {
    // Both sequences translate to the proteins below: ATG AAA CCC GGG gives MKPG for a, and ATG
    // AAA GGG gives MKG for b, whose row has a gap at the third site. The file would therefore
    // fit, and only the type chosen for it is wrong.
    test::WriteWholeFile(temp / "nuc.fas", ">a\nATGAAACCCGGGTTTAAACTGGTGGCGGAAAGCACCTGA\n"
                                           ">b\nATGAAAGGGTTTAAACTGGTGGCGGATAGCACCTAA\n");
    const sequence::SeqBuffer before =
        test::MakeBuffer({"a", "b"}, {"MKPGFKLVAEST*", "MK-GFKLVADST*"}, "AA");
    sequence::tSeq() = before;
    // Message answers are used in the order they are queued: this one for the explanation, the OK
    // below for the refusal.
    ui.answerMessage(MsgResult::Yes);  // the explanation
    ui.answerFile(temp / "nuc.fas");
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) {
        test::Click(w, "Option1(1)");  // typed as amino acids: a plausible slip
        test::Click(w, "cmdDone");
    });
    main->runCommand("AlignCod2AA");
    ASSERT_EQ(ui.messages.size(), 2u);
    // The second message is the refusal; the first was the explanation.
    const MessageBoxRequest& box = ui.messages[1];
    EXPECT_EQ(box.buttons, MsgButtons::OK);
    EXPECT_NE(box.text.find("was read as amino acid sequences"), std::string::npos) << box.text;
    EXPECT_NE(box.text.find("needs a nucleotide file of the protein-coding sequences that translate to them"),
              std::string::npos)
        << box.text;
    EXPECT_EQ(sequence::tSeq(), before);
}

// ---------------------------------------------------------------------------
// Bad input on the menu roads ends in one plain box whose sentence says what
// was wrong, never in nothing at all, the error box or a wrong result.

const std::vector<std::string> kFourNames{"a", "b", "c", "d"};

// Proteins for the commands that work on nucleotides or codons only; the "AA" mark is what these
// have to notice.
sequence::SeqBuffer FourProteins() {
    return test::MakeBuffer(kFourNames, {"MKVLAGHWYC", "MKVLSGHWYC", "MRVLAGHWYC", "MKILAGHWFC"}, "AA");
}

// Four rows of 60 sites; `fault` at site 51 of the second.
sequence::SeqBuffer FourDnaRows(char fault = 'A') {
    std::vector<std::string> rows;
    const std::string unit = "ACGUUGCAAC";  // the buffer holds U for T
    for (int r = 0; r < 4; ++r) {
        std::string row;
        for (int k = 0; k < 6; ++k) row += unit;
        // Row r gets a G at index 7r (0, 7, 14, 21), where the unit has A, A, U and C. Each row
        // thus differs from the first repeat pattern at one site of its own, and any two rows
        // differ at two sites.
        row[static_cast<std::size_t>(7 * r)] = 'G';
        rows.push_back(row);
    }
    // Index 50 is site 51, the first letter of the sixth unit. That letter is A already, so the
    // default fault changes nothing and the rows stay valid.
    rows[1][50] = fault;
    return test::MakeBuffer(kFourNames, rows);
}

// Each row repeats one base 80 times, so any two rows differ at all 80 sites, and the composite
// likelihood distance has no value for any pair.
sequence::SeqBuffer OneLetterRows() {
    std::vector<std::string> rows;
    for (char base : {'A', 'C', 'G', 'U'}) rows.emplace_back(80, base);
    return test::MakeBuffer(kFourNames, rows);
}

// The saturation plot's window given the distance at `index` (7 is the
// maximum composite likelihood TN93).
void PlotSaturationWith(int index) {
    // This only sets the handler, so it has to be called before the command that opens the window.
    // The index is captured by value because the handler runs after this function has returned.
    test::WhenShown<phylo::frmSSPlot>([index](phylo::frmSSPlot& w) {
        test::Control<QComboBox>(w, "cboGenDist")->setCurrentIndex(index);
        test::Click(w, "cmdDone");
    });
}

// One row of the bad input table: the buffer the command finds, the answers given on the way, the
// command, and a part of the sentence that must be in the box.
struct MenuRoad {
    const char* what;
    sequence::SeqBuffer buffer;
    // Writes the files and queues the answers wanted before the refusal. The OK for the refusal
    // itself is added by the test, so it does not belong here.
    std::function<void(test::ScriptedHost&, const test::TempFolder&)> answer;
    const char* command;
    std::string sentence;
};

// Each road has one thing wrong and the rest in order, so that the sentence checked can come only
// from that fault. A new road needs just a new row.
std::vector<MenuRoad> BadInputRoads() {
    const auto setSize = [](const char* typed) {
        return [typed](test::ScriptedHost& ui, const test::TempFolder& temp) {
            std::string sets;
            // Two sets of three sequences. With 3 as the answer the six records divide evenly, so
            // the refusal comes from what is typed: "2" is below the least number allowed, "two"
            // is no number.
            for (int s = 0; s < 2; ++s) sets += ">a\nACGTA\n>b\nACGTT\n>c\nACGAA\n";
            test::WriteWholeFile(temp / "sets.fas", sets);
            ui.answerMessage(MsgResult::Yes);  // read several sets
            ui.answerFile(temp / "sets.fas");
            ui.answerInput(typed);
        };
    };
    // For commands that ask for nothing before they refuse.
    const auto nothing = [](test::ScriptedHost&, const test::TempFolder&) {};
    return {
        {"multiple data sets of 2", {}, setSize("2"), "FileOpenMultSet",
         "\"Number of sequences per set\" holds \"2\", which is not a whole number from 3"},
        {"multiple data sets of \"two\"", {}, setSize("two"), "FileOpenMultSet",
         "\"Number of sequences per set\" holds \"two\""},
        {"rightmost columns \"abc\"", {},
         [](test::ScriptedHost& ui, const test::TempFolder&) { ui.answerInput("abc"); }, "EditCopy2ExcelRightN",
         "holds \"abc\", which is not a whole number from 1"},
        {"Nc of amino acids", FourProteins(), nothing, "AnaCodNc",
         "The sequences were marked as amino acid sequences and therefore inappropriate for this operation."},
        {"RSCU of amino acids", FourProteins(), nothing, "AnaCodUsageRSCU",
         "The sequences were marked as amino acid sequences and therefore inappropriate for this operation."},
        {"RNA plot of amino acids", FourProteins(), nothing, "GraphPlotRNA",
         "This function is for nucleotide sequences, not for amino acid sequences."},
        {"a letter that is no nucleotide code", FourDnaRows('Z'), nothing, "AnaNucDiffSimple",
         "The character \"Z\" at site 51 is not a nucleotide code"},
        {"a tree of other sequences", FourDnaRows(),
         [](test::ScriptedHost& ui, const test::TempFolder& temp) {
             // None of the four leaves is among a, b, c and d; the sentence names the first of
             // them in the text.
             test::WriteWholeFile(temp / "fruit.nwk", "((apple:0.1,pear:0.1):0.1,(plum:0.1,fig:0.2):0.1);\n");
             ui.answerFile(temp / "fruit.nwk");
         },
         "AlignEval", "The tree names \"apple\", which is not a sequence of the data."},
        {"HMM training with an empty first sequence", {},
         [](test::ScriptedHost& ui, const test::TempFolder& temp) {
             // The blank line leaves the observed sequence empty while the hidden one has its ten
             // symbols.
             test::WriteWholeFile(temp / "empty.trHMM", ">observed\n\n>hidden\nHHHLLLHHHL\n");
             ui.answerFile(temp / "empty.trHMM");
         },
         "BioinfoHMMTrain", "The first sequence (the observed symbols) of the training file is empty."},
        {"energy of a structure at 500 degrees", {},
         [](test::ScriptedHost& ui, const test::TempFolder& temp) {
             // The structure is in order, with 12 bases and 12 signs that pair four G with four C,
             // so only the temperature of 500 is at fault.
             test::WriteWholeFile(temp / "hairpin.fstr", ">s1\nGGGGAAAACCCC((((....))))\n");
             ui.answerFile(temp / "hairpin.fstr");
             ui.answerInput("500");
         },
         "AnaRNAMFEStruct", "The fold temperature 500 (Celsius) is one the folding energies are not defined for."},
        {"saturation of rows that differ at every site", OneLetterRows(),
         [](test::ScriptedHost&, const test::TempFolder&) { PlotSaturationWith(7); }, "GraphSaturation",
         "No pair of sequences has a ML-CompositeTN93 that can be computed"},
    };
}

TEST_F(RefusalRoads, BadInputOnTheMenuRoadsEndsInOnePlainBoxThatSaysWhy) {
    for (const MenuRoad& road : BadInputRoads()) {
        SCOPED_TRACE(road.what);
        // The buffer and the display are set again for every road, since all of them share one
        // window.
        sequence::tSeq() = road.buffer;
        main->RichTextBox1()->setPlainText("before");
        ui.messages.clear();
        ui.charts.clear();
        // The road's own answers go in first and the OK after them, in the order in which the
        // boxes come.
        road.answer(ui, temp);
        ui.answerMessage(MsgResult::OK);
        main->runCommand(road.command);
        ExpectPlainBox(ui, road.sentence);
        EXPECT_TRUE(ui.charts.empty());
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(RefusalRoads, AlignColumnsSaysWhichFileIsMissing) {
    for (const char* missing : {"txtFile1", "txtFile2"}) {
        ui.messages.clear();
        ui.answerMessage(MsgResult::OK);
        test::WhenShown<frmAlignArray>([&](frmAlignArray& w) {
            // Only the box under test is left empty. The names are compared as strings, because
            // comparing two char pointers would compare addresses.
            for (const char* box : {"txtFile1", "txtFile2"})
                test::Control<QLineEdit>(w, box)->setText(box == std::string(missing) ? "" : "/tmp/table.txt");
            test::Click(w, "cmdRun");
        });
        main->runCommand("ToolAlignCol");
        // Character 7 of "txtFile1" is the digit, so the sentence has to say File1 or File2 to
        // match the box left empty.
        ExpectPlainBox(ui, std::string("No file is given as File") + missing[7] + ".");
        EXPECT_EQ(Display(), "before");
    }
}

// The calculator's line that recurses without end: one plain box, and the
// line stays in its box to be mended.
TEST(RefusalBoxes, EndlessRecursionInTheCalculatorIsOnePlainBox) {
    // These tests have no fixture, so each makes sure of the application before it creates a
    // window.
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use(ui);
    calc::Calculator window;
    ui.answerMessage(MsgResult::OK);
    // The first line only defines f; the second asks for f[1], which needs f[2], then f[3], and
    // never comes to an end.
    for (const char* line : {"f[x]:=f[x+1]", "f[1]"}) {
        window.txtExpr()->setText(line);
        QTest::keyClick(window.txtExpr(), Qt::Key_Return);
    }
    ExpectPlainBox(ui, "Nested Too Deep.");  // one box: no second "Type mismatch"
    // The text is that of the second line, the one refused, as setText replaced the definition.
    EXPECT_EQ(window.txtExpr()->text(), "f[1]");
}

TEST_F(RefusalRoads, TheViewerRefusesAnAnswerThatIsNeitherTextNorGraphic) {
    test::WriteWholeFile(temp / "tree.nhm", "(a,b);\n");
    frmViewer viewer;
    // Two ways to be wrong: "abc" is no number at all, and "3" is a whole number just past the
    // range of 1 to 2.
    for (const char* typed : {"abc", "3"}) {
        ui.messages.clear();
        ui.answerInput(typed);
        ui.answerMessage(MsgResult::OK);
        // The viewer's method is called directly and not through runCommand, so the test supplies
        // the guard that turns the refusal into a box.
        GuardCommand([&] { viewer.File1_Click(temp / "tree.nhm"); });
        ExpectPlainBox(ui, "holds \"" + std::string(typed) + "\", which is not a whole number from 1 to 2.");
    }
}

TEST_F(RefusalRoads, TheSaturationPlotNamesItsDistanceAndWhyPairsHaveNone) {
    // First a plot that works, to show that the same road gives a chart and no box when the
    // distances can be computed. No message answer is queued for it.
    sequence::tSeq() = FourDnaRows();
    PlotSaturationWith(4);
    main->runCommand("GraphSaturation");
    EXPECT_TRUE(ui.messages.empty());
    ASSERT_EQ(ui.charts.size(), 1u);
    EXPECT_EQ(ui.charts[0].xName, "TN93 distance");
    EXPECT_NE(Display().find("The x-axes 'TN93 distance' is based on the TN93 substitution model"), std::string::npos)
        << Display();

    // Rows that share no site: the reason, not a bare "error in computing".
    main->RichTextBox1()->setPlainText("before");
    // The first row is all gaps and so shares no site with any other. The second has letters only
    // at sites 1 to 10, which it does share with the last two.
    sequence::tSeq() = test::MakeBuffer(kFourNames, {std::string(40, '-'), "ACGUACGUAC" + std::string(30, '-'),
                                                     "ACGUACGUACGUACGUACGUACGUACGUACGUACGUACGU",
                                                     "UGCAUGCAUGCAUGCAUGCAUGCAUGCAUGCAUGCAUGCA"});
    // The chart of the first half has to go, or the check for no chart at the end would find it.
    ui.charts.clear();
    ui.answerMessage(MsgResult::OK);
    PlotSaturationWith(7);
    main->runCommand("GraphSaturation");
    ExpectPlainBox(ui, "The distances for the saturation plot cannot be computed. The sequences ");
    // The box is checked in two pieces, and the words between them are left open.
    EXPECT_NE(ui.messages[0].text.find(" share no site "), std::string::npos) << ui.messages[0].text;
    // This spelling is the one in the error box's title, as ExpectErrorBox expects it, and must
    // not turn up in a plain refusal.
    EXPECT_EQ(ui.messages[0].text.find("Erorr"), std::string::npos);
    EXPECT_TRUE(ui.charts.empty());
}

// ---------------------------------------------------------------------------
// Refusals of many subsystems through the two guards.

struct Refusal {
    // A refusal raised by calling a subsystem's function directly, without its menu command, so
    // that the guards alone decide how it reaches the user.
    const char* what;
    std::function<void()> raise;
    std::string sentence;
};

// The trace file entry keeps a reference to the folder, so the folder has to outlive the returned
// list. The entries are run twice, once for each guard, and so every one builds its input afresh.
std::vector<Refusal> RefusalsAcrossSubsystems(const test::TempFolder& temp) {
    using namespace std::string_literals;
    return {
        {"align: motif set without letters",
         [] {
             std::vector<std::string> patterns;
             std::int32_t n = 0, length = 0;
             align::ExpandMotifSets("AC{}G", 5, patterns, n, length);
         },
         "The motif holds a set without letters: {}."},
        {"align: empty motif",
         [] {
             std::vector<std::int32_t> counts;
             std::string report;
             align::SearchExactMotif({"ACGT"}, {"a"}, 1, "", 0, 0, counts, report);
         },
         "The motif is empty."},
        {"sequence: codon pairs of unequal sequences",
         [] {
             // Three letters are a multiple of 3 as well, so it is the unequal lengths, 6 and 3,
             // that are refused.
             numeric::Matrix pairs;
             sequence::GetCodonPairCounts("AUGAAA", "AUG", pairs);
         },
         "The two sequences must have one length, a multiple of 3."},
        {"sequence: genetic code number",
         [] {
             sequence::GenCodeTable code;
             std::string name;
             sequence::GetGenCode(99, code, name);
         },
         "There is no genetic code number 99 (1 to 18)."},
        {"sequence: calendar date", [] { sequence::DayOfYear("31", "2", "2001"); }, "is no calendar date."},
        {"sequence: coding file that does not match",
         [] {
             // LVFG is the last four residues of the protein. Valine and phenylalanine need codons
             // with a U or T, and this sequence has neither, so no frame can give the segment.
             std::string report;
             sequence::SeqAlignNuc2AA("GCGGCACCCCCCCCCCCCGGG", "s1", "MKLVFG", sequence::tGenCode().AAByCodon, report);
         },
         "No reading frame of the nucleotide sequence s1 translates to the segment LVFG"},
        {"seqio: table shorter than its header",
         [] {
             // The header promises 4 rows and 2 follow, the same fault as in short.phy above but
             // met without the window.
             std::string text = "4 1\nA 1\nB 2\n";
             seqio::NonSeqTable table;
             seqio::ReadNonSeqTable(text, table);
         },
         "The header announces 4 rows, but only 2 lines follow it."},
        {"seqio: not a trace file",
         [&temp] {
             // The file exists and can be read, so the refusal is about its content and not about
             // opening it.
             test::WriteWholeFile(temp / "x.txt", "not a trace");
             std::string report, sequence, name;
             std::int32_t length = 0;
             seqio::ReadOneTraceFile(temp / "x.txt", report, sequence, name, length);
         },
         " not a trace file? Please check."},
        {"tree: length beyond a double", [] { tree::RequireBranchLength("1e999", "the leaf \"a\"", "ReadNHTree"); },
         "1e999"},
        {"stats: empty group",
         [] {
             // The sizes agree with the groups, 2, 0 and 2, so the empty second group is the only
             // fault.
             stats::OneWayANOVAResult r;
             stats::OneWayANOVA({{1, 2}, {}, {3, 4}}, 3, {2, 0, 2}, r);
         },
         "Group 2 is empty."},
        {"comparative: species line without a name",
         [] {
             // Neither x nor y is followed by a blank. The calls run in the order reading, names,
             // preparing, and the test does not say which of them has to refuse.
             std::string text = "2 9\n1\nx\ny\n";
             analysis::comparative::CntMLData data;
             std::string message;
             analysis::comparative::ReadCntMLText(text, data, message);
             analysis::comparative::ReadSpeciesNames(data, 1);
             analysis::comparative::ContMLParam param;
             param.iContChar = 1;
             analysis::comparative::PrepareCntMLData(data, param);
         },
         "No species line of the data file starts with a name and a blank."},
        {"comparative: a continuous value that is a word",
         [] {
             std::string text = "2 1\nAa 1\nBb abc\n";
             analysis::comparative::CntMLData data;
             std::string message;
             analysis::comparative::ReadCntMLText(text, data, message, "traits.txt");
             analysis::comparative::ContMLParam param;
             param.iContChar = 1;
             analysis::comparative::ReadSpeciesNames(data, 1);
             analysis::comparative::PrepareCntMLData(data, param);
         },
         "Line 3 of traits.txt: the value \"abc\" of species Bb is not a finite number."},
        {"sequence: more 3' sites to delete than the sequences have",
         [] {
             // The sequences have 5 sites and 50 are to go from the 3' end.
             sequence::SeqBuffer b = test::MakeBuffer({"a", "b"}, {"ACGTA", "ACGTT"}, "DNA");
             sequence::SeqManipulateChoice choice;
             choice.doWhat = sequence::DoWhat::Delete;
             choice.ridWhat = sequence::RidWhat::ThreePrime;
             choice.txtSite3 = "50";
             bool identical = false;
             sequence::RunSeqManipulation(b, choice, identical, host().progress());
         },
         "The sequence length is 5 which is smaller than your input number."},
        {"sequence: sites asked for beyond the sequences",
         [] {
             // The protein has a single residue beside three gaps, short of the four needed for a
             // match, whatever the nucleotides translate to.
             std::string report;
             sequence::SeqAlignNuc2AA("AAACUGGUGUUU", "s", "M---", sequence::tGenCode().AAByCodon, report);
         },
         "The amino-acid sequence s has no four residues free of gaps to match."},
    };
}

TEST(RefusalBoxes, SentencesOfEverySubsystemComeInAPlainBoxThroughBothGuards) {
    // Declared before the list, whose trace file entry refers to it.
    test::TempFolder temp;
    const std::vector<Refusal> refusals = RefusalsAcrossSubsystems(temp);
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.what);
        {
            // The inner block ends the first host's use before the second host is installed, so
            // each guard is checked with its own messages and answers.
            test::ScriptedHost ui;
            test::UseHost use(ui);
            ui.answerMessage(MsgResult::OK);
            int runs = 0;
            GuardCommand([&] {
                ++runs;
                r.raise();
            });
            ExpectPlainBox(ui, r.sentence);
            // A plain box offers no Retry, so the command runs once.
            EXPECT_EQ(runs, 1);
        }
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::OK);
        // OK on a refusal counts as Aborted for a step, which tells it apart from an error the
        // user chose to ignore.
        EXPECT_EQ(GuardStep(r.raise), StepResult::Aborted);
        ExpectPlainBox(ui, r.sentence);
    }
}

// ---------------------------------------------------------------------------
// States the user cannot cause: the error box of their number, naming the
// routine and saying what went wrong once, with the request to report it.

struct InternalError {
    // An error that keeps the full error box. The source is the name of the routine, shown after
    // "Error source: ", and the description is the text that goes with it.
    const char* what;
    std::function<void()> raise;
    std::string source;
    std::string description;
};

// The calls break what the routines require of their callers. In the last entry, for example, a
// matrix of order 4 has 6 places below its diagonal and only 2 distances are given.
std::vector<InternalError> InternalErrorsAcrossSubsystems() {
    return {
        {"numeric: matrices that do not fit",
         [] {
             numeric::Matrix C{{9}};
             // A has 5 rows and B has 4, while A'B needs the same number of rows in both.
             numeric::MatMultTranspose(numeric::Matrix(5, 3), numeric::Matrix(4, 2), C, true);
         },
         "MatMultTranspose", "Can't do A'B because RowDimA <> RowDimB"},
        {"numeric: gamma of a negative shape", [] { numeric::LnGamma(-1.5); }, "LnGamma", "Alpha <= 0 or > 1E8."},
        {"numeric: chi-square without degrees of freedom", [] { numeric::ChiSqd(0, 5); }, "ChiSqd",
         "Input values invalid."},
        {"numeric: incomplete beta outside 0..1", [] { numeric::BetaI(2, 3, -0.1); }, "BetaI",
         "bad argument X in BETAI"},
        {"foundation: text without the line asked for",
         [] {
             long pos = 0;
             GetLine2("a\n", pos, "\n", 1);
         },
         "GetLine2", "CurrentPos=0"},
        {"foundation: a colour the display does not have", [] { rtfConv("text", 9); }, "rtfConv",
         "Color code not specified in Enum Color"},
        {"distance: a property table that does not exist", [] { distance::GetAAPropTable(99); }, "GetAAPropTable",
         "There is no amino-acid property number 99."},
        {"distance: distances that do not fill the matrix", [] { distance::PackedToLowerSquare({1.0, 2.0}, 4); },
         "PackedToLowerSquare", "The distances do not fill the lower triangle of the matrix."},
    };
}

// The counterpart of ExpectPlainBox. The description and the source must each stand in the text
// exactly once, so an error that gathers its message again on the way up fails here.
void ExpectErrorBox(const MessageBoxRequest& box, const InternalError& e) {
    EXPECT_EQ(box.buttons, MsgButtons::AbortRetryIgnore) << box.text;
    EXPECT_EQ(box.icon, MsgIcon::Critical);
    EXPECT_EQ(box.title, "Erorr!");
    EXPECT_TRUE(test::SaysOnce(box.text, e.description));
    EXPECT_TRUE(test::SaysOnce(box.text, "Error source: " + e.source));
    EXPECT_NE(box.text.find("email me"), std::string::npos) << box.text;
}

TEST(RefusalBoxes, InternalStatesOfEverySubsystemKeepTheErrorBoxThroughBothGuards) {
    for (const InternalError& e : InternalErrorsAcrossSubsystems()) {
        SCOPED_TRACE(e.what);
        {
            test::ScriptedHost ui;
            test::UseHost use(ui);
            // Retry runs the command a second time, which fails in the same way and asks again;
            // Abort then ends it. With one answer fewer the second box would have none.
            ui.answerMessage(MsgResult::Retry);
            ui.answerMessage(MsgResult::Abort);
            int runs = 0;
            GuardCommand([&] {
                ++runs;
                e.raise();
            });
            EXPECT_EQ(runs, 2);  // Retry ran the command again
            ASSERT_EQ(ui.messages.size(), 2u);
            ExpectErrorBox(ui.messages[0], e);
        }
        test::ScriptedHost ui;
        test::UseHost use(ui);
        ui.answerMessage(MsgResult::Ignore);
        // Ignore reaches the caller as its own result, where a refusal gives Aborted.
        EXPECT_EQ(GuardStep(e.raise), StepResult::Ignored);
        ASSERT_EQ(ui.messages.size(), 1u);
        ExpectErrorBox(ui.messages[0], e);
    }
}

}  // namespace
}  // namespace korvi::app
