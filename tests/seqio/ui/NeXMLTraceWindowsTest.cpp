// The NeXML window, the trace plot and the two NeXML export commands of the
// File menu, driven as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextCursor>
#include <QTextEdit>
#include <QTimer>

#include <functional>

#include "app/commands/NexmlCommands.h"
#include "app/frmStart.h"
#include "foundation/ui/QtText.h"
#include "seqio/buffer/ui/frmNEXML.h"
#include "seqio/formats/NeXMLModel.h"
#include "seqio/formats/ui/clsPlotABI.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::seqio {
namespace {

using Strings = std::vector<std::string>;

// Must be called before the window is opened: ParseNEXML does not return until the window closes,
// so the zero timer queued here fires inside the window's own event loop and drives it from there.
// The callable is copied into the timer's lambda because it runs after this function has returned.
void WhenShown(std::function<void(frmNEXML&)> drive) {
    QTimer::singleShot(0, [drive] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = qobject_cast<frmNEXML*>(w); window && window->isVisible()) {
                drive(*window);
                // A failed ASSERT inside the callable only leaves the callable, with the window
                // still open. Rejecting it here lets ParseNEXML return instead of blocking the
                // test run.
                if (window->isVisible()) window->reject();
                return;
            }
        ADD_FAILURE() << "the NeXML window was not shown";
    });
}

// setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so the
// signal is emitted by hand to run the handlers bound to it.
void Pick(frmNEXML& w, const char* combo, int index) {
    auto* box = w.findChild<QComboBox*>(combo);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void Click(frmNEXML& w, const char* button) { QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton); }

std::string Shown(frmNEXML& w) { return fromQString(w.findChild<QTextEdit*>("rtfInfo")->toPlainText()); }

// The labels of o1 and o3 share their first ten characters once blanks become underscores, which
// the label test relies on. In the combo boxes, tree entry 0 is the tree and 1 the network; data
// set 0 is DNA with rows of unequal length (4 and 3), 1 is continuous data, and 2 is a DnaCells
// set with no matrix.
const char* const kDocument =
    "<nexml xmlns=\"http://www.nexml.org/2009\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">"
    "<otus id=\"os\"><otu id=\"o1\" label=\"Homo sapiens neanderthalensis\"/><otu id=\"o2\" label=\"Pan\"/>"
    "<otu id=\"o3\" label=\"Homo sapiens sapiens\"/></otus>"
    "<trees otus=\"os\"><tree id=\"t\" xsi:type=\"nex:FloatTree\"><node id=\"r\" root=\"true\"/>"
    "<node id=\"a\" otu=\"o1\"/><node id=\"b\" otu=\"o2\"/><edge id=\"e1\" source=\"r\" target=\"a\" length=\"0.5\"/>"
    "<edge id=\"e2\" source=\"r\" target=\"b\" length=\"1\"/></tree>"
    "<network id=\"n\" xsi:type=\"nex:IntNetwork\"/></trees>"
    "<characters id=\"d\" otus=\"os\" xsi:type=\"nex:DnaSeqs\"><matrix><row id=\"1\" otu=\"o1\"><seq>ACGT</seq></row>"
    "<row id=\"2\" otu=\"o3\"><seq>ACG</seq></row></matrix></characters>"
    "<characters id=\"c\" otus=\"os\" xsi:type=\"nex:ContinuousSeqs\"><matrix><row id=\"1\" otu=\"o2\">"
    "<seq>1.5 2</seq></row></matrix></characters>"
    "<characters id=\"u\" otus=\"os\" xsi:type=\"nex:DnaCells\"/></nexml>";

class NeXMLWindowTest : public ::testing::Test {
protected:
    QApplication& app = test::EnsureQApplication();
    test::TempFolder temp;
    test::ScriptedHost ui;
    // Members are built in the order declared, so use must follow the ui it takes, and path must
    // follow temp. They are destroyed in reverse, which ends use before ui goes away.
    test::UseHost use{ui};
    std::string path = temp / "doc.xml";
    NeXMLWindowTest() { test::WriteWholeFile(path, kDocument); }
};

TEST_F(NeXMLWindowTest, BrowsesAndHandsBackSequencesWithShortUniqueLabels) {
    // One answer for each message box the script below raises: no data set chosen, the network,
    // the unsupported data set, and the length limit of 3. The last click raises none.
    for (int box = 0; box < 4; ++box) ui.answerMessage(MsgResult::OK);
    WhenShown([](frmNEXML& w) {
        EXPECT_EQ(Shown(w), "Homo_sapiens_neanderthalensis\nPan\nHomo_sapiens_sapiens\n");
        // Clicked before any data set is picked, which gives the first message and leaves the
        // window open.
        Click(w, "cmdDataToKORVI");
        Pick(w, "cboTrees", 0);
        EXPECT_EQ(Shown(w), "(Homo_sapiens_neanderthalensis:0.50000,Pan:1.00000);");
        Pick(w, "cboTrees", 1);
        // Entry 2 is the DnaCells set, so the click that follows is refused with the "cannot take"
        // message.
        Pick(w, "cboDataSets", 2);
        Click(w, "cmdDataToKORVI");
        ASSERT_TRUE(w.isVisible()) << "a data set of a type KORVI cannot take is not handed back";
        Pick(w, "cboDataSets", 0);
        EXPECT_NE(Shown(w).find("ACGT"), std::string::npos) << Shown(w);
        w.findChild<QLineEdit*>("txtNameLen")->setText("3");
        Click(w, "cmdDataToKORVI");
        ASSERT_TRUE(w.isVisible()) << "a limit below 10 is refused, not raised to 10";
        w.findChild<QLineEdit*>("txtNameLen")->setText("10");
        // Here the window accepts and closes itself, so WhenShown finds it hidden and does not
        // reject it, and ParseNEXML returns true.
        Click(w, "cmdDataToKORVI");
    });
    bool isSeq = false;
    NeXMLChosen data;
    ASSERT_TRUE(frmNEXML::ParseNEXML(path, isSeq, data));
    EXPECT_TRUE(isSeq);
    // The window showed the row as ACGT; the sequence handed back is in RNA letters, with U for T.
    EXPECT_EQ(data.seqs, (Strings{"ACGU", "ACG"}));
    // Both labels cut to "Homo_sapie", so the second gives up its last letter for a digit and
    // stays within the limit of ten.
    EXPECT_EQ(data.names, (Strings{"Homo_sapie", "Homo_sapi1"})) << "cut to 10 and kept apart";
    // Rows of 4 and 3 letters cannot count as aligned, and the length reported is that of the
    // longest.
    EXPECT_FALSE(data.aligned);
    EXPECT_EQ(data.length, 4);
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[0].text, "Please choose a dataset first.");
    EXPECT_EQ(ui.messages[1].text, "Network not implemented in KORVI");
    EXPECT_NE(ui.messages[2].text.find("cannot take"), std::string::npos);
    EXPECT_EQ(ui.messages[3].text, "The box \"Limit length to\" holds \"3\", which is not a whole number from 10 to 1000000.");
    // Picking the tree also passed it to the host; picking the network added nothing.
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].newick, "(Homo_sapiens_neanderthalensis:0.50000,Pan:1.00000);");
}

TEST_F(NeXMLWindowTest, DataTextKeepsIdsOrTakesLabels) {
    // Runs the same export twice, first keeping the ids and then taking the labels. The length box
    // is visible only when labels are asked for.
    for (bool fullNames : {false, true}) {
        WhenShown([fullNames](frmNEXML& w) {
            Pick(w, "cboDataSets", 1);
            EXPECT_EQ(Shown(w), "1 2\no2         1.5 2\n");
            w.findChild<QCheckBox*>("chkToFullName")->setChecked(fullNames);
            EXPECT_EQ(w.findChild<QLineEdit*>("txtNameLen")->isVisibleTo(&w), fullNames);
            Click(w, "cmdDataToKORVI");
        });
        // Starts as the opposite of the expected result, so the check below proves that ParseNEXML
        // writes it.
        bool isSeq = true;
        NeXMLChosen data;
        ASSERT_TRUE(frmNEXML::ParseNEXML(path, isSeq, data));
        EXPECT_FALSE(isSeq);
        // With ids the text comes back with CRLF line ends. With labels the rows are written anew,
        // with a wider name column and plain LF.
        EXPECT_EQ(data.dataText, fullNames ? "1 2\nPan                  1.5 2\n" : "1 2\r\no2         1.5 2\r\n");
    }
}

TEST_F(NeXMLWindowTest, CancelAndUnreadableDocumentsReturnFalse) {
    WhenShown([](frmNEXML& w) { Click(w, "cmdCancel"); });
    bool isSeq = false;
    NeXMLChosen data;
    EXPECT_FALSE(frmNEXML::ParseNEXML(path, isSeq, data));
    // Replaces the fixture's document with one whose elements are never closed. Only a message
    // answer is queued and no WhenShown, since parsing fails before there is anything to browse.
    test::WriteWholeFile(path, "<nexml><otus>");
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(frmNEXML::ParseNEXML(path, isSeq, data));
    // rfind with start 0 can only match at the beginning, so this compares the prefix and leaves
    // the rest of the parser's wording open.
    EXPECT_EQ(ui.messages.back().text.rfind("Parse Error line 1", 0), 0u);
}

class NullProgress : public ProgressSink {
public:
    void setRange(double, double) override { ++calls; }
    void setValue(double v) override {
        ++calls;
        last = v;
    }
    int calls = 0;
    // Starts below the range so that a last value of 0 can only come from a call to setValue.
    double last = -1;
};

int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == colour;
    return n;
}

TEST(TracePlot, MarginsColoursAndAnEmptyTrace) {
    test::EnsureQApplication();
    clsPlotABI plot;
    plot.resize(800, 300);
    NullProgress progress;
    // The wave peaks at samples 2 and 6, the same positions that are passed below as those of the
    // two bases "NR".
    const std::vector<std::int16_t> flat(40, 0), wave = {0, 500, 1000, 500, 0, 500, 1000, 500, 0, 0};
    plot.SetTraces(flat, flat, flat, flat, {}, 0, "", 0, progress, 100, 100);
    EXPECT_EQ(progress.calls, 0) << "an empty trace does not touch the progress bar";

    // The left margin is a tenth of the width, 800 / 10 = 80, as long as that stays under the
    // limit of 100. With the limit of 50 further down, the limit itself is used.
    plot.SetTraces(wave, flat, flat, flat, {2, 6}, 10, "NR", 1000, progress, 100, 20);
    EXPECT_EQ(plot.LeftMargin(), 80.0f) << "a tenth of the width";
    EXPECT_EQ(plot.BottomMargin(), 20.0f);
    EXPECT_EQ(progress.last, 0);
    const QImage image = plot.grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_GT(CountColour(image, qRgb(0, 255, 0)), 100) << "the A channel in green";
    EXPECT_GT(CountColour(image, qRgb(0, 255, 255)), 3) << "N in cyan";
    EXPECT_EQ(CountColour(image, qRgb(0, 0, 255)), 0) << "C is flat under the black G line, R is not printed";
    plot.SetTraces(wave, flat, flat, flat, {2, 6}, 10, "NR", 1000, progress, 50, 20);
    EXPECT_EQ(plot.LeftMargin(), 50.0f);
}

}  // namespace
}  // namespace korvi::seqio

namespace korvi::app {
namespace {

class NexmlCommandsTest : public ::testing::Test {
protected:
    QApplication& app = test::EnsureQApplication();
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    frmStart window;

    // Leaves the whole text selected, because the export commands work on the highlighted text.
    // textCursor() returns a copy, so the selection takes effect only once setTextCursor puts it
    // back, and it must be taken after setPlainText has replaced the text.
    void Highlight(const std::string& text) {
        QTextEdit* display = window.RichTextBox1();
        display->setPlainText(toQString(text));
        QTextCursor cursor = display->textCursor();
        cursor.select(QTextCursor::Document);
        display->setTextCursor(cursor);
    }
    std::string Display() { return fromQString(window.RichTextBox1()->toPlainText()); }
};

TEST_F(NexmlCommandsTest, NonSequenceDataBecomeContinuousCharacters) {
    Highlight("3 2\na 1 2\nb 3.5 4\nc -1 0");
    // The table comes from the selection, so this single file answer is for the save dialog.
    ui.answerFile(temp / "out.xml");
    ui.answerMessage(MsgResult::OK);
    FileSaveNonSeq_Click(window);
    seqio::NeXMLDoc doc;
    ASSERT_TRUE(seqio::LoadNEXMLDoc(temp / "out.xml", doc));
    EXPECT_EQ(doc.colOTUSets.at(0).sID, "FromKORVI");
    EXPECT_EQ(doc.colDataSets.at(0).sXsiType, "nex:ContinuousSeqs");
    // The rows come back under the ids t1 to t3 and not under the names a, b and c, each id padded
    // to a fixed column.
    EXPECT_EQ(doc.colDataSets.at(0).GetData().sDataStr, "3 2\r\nt1         1 2\r\nt2         3.5 4\r\nt3         -1 0\r\n");
    EXPECT_EQ(ui.messages.back().text, "Data has been saved to file " + temp / "out.xml");
    EXPECT_NE(Display().find("ContinuousSeqs"), std::string::npos) << "the written file is shown";

    // A header announcing 0 rows is refused. No file answer is queued because the command stops
    // before the save dialog, and the display keeps its text.
    Highlight("0 3\na 1");
    ui.answerMessage(MsgResult::OK);
    FileSaveNonSeq_Click(window);
    EXPECT_EQ(ui.messages.back().text, "The highlighted text are not non-sequence data in PHYLIP format");
    EXPECT_EQ(Display(), "0 3\na 1");

    // With nothing in the display to take, the command turns to an Open dialog for its input.
    window.RichTextBox1()->clear();
    ui.answerFile("");
    FileSaveNonSeq_Click(window);
    EXPECT_EQ(ui.fileDialogs.back().request.title, "Open");
}

// Tables that make no NeXML matrix, from files: the box says why and quotes
// a few dozen characters at most, and nothing is asked for or written.
TEST_F(NexmlCommandsTest, HostileTablesAreRefusedAndNothingIsWritten) {
    // Adjacent string literals are joined at compile time, so KORVI_TEST_DATA must be defined as a
    // quoted literal.
    const std::string data = KORVI_TEST_DATA "/nexml/";
    // One row of 5,000,000 letters and no blank.
    test::WriteWholeFile(temp / "nexml-row-without-blank.phy", "1 1\n" + std::string(5'000'000, 'x') + "\n");
    // The file holds a blank and two line ends, so "empty" here means without a table, not without
    // bytes.
    test::WriteWholeFile(temp / "empty.phy", " \n\n");
    // Each sentence is only the beginning of the expected message, because the loop compares
    // prefixes.
    const struct {
        std::string file;
        std::string sentence;
    } cases[] = {
        {temp / "nexml-row-without-blank.phy",
         "Row 1 (\"xxxxxxxxxxxxxxxxxxxxxxxx...\" (5000000 characters)) has no values after its name."},
        {data + "nx-short.phy", "Row 1 (\"Aa\") holds 1 value, but the header announces 3 characters"},
        {data + "nx-word.phy", "Row 1 (\"Aa\") holds the value \"word\", which is no finite number"},
        {data + "nexml-2-xml-specials.phy", "Row 2 (\"]]>\") holds the value \"<!--x-->\""},
        {temp / "empty.phy", "The file " + temp / "empty.phy" + " is empty: it holds no table, so nothing was saved."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        window.RichTextBox1()->setPlainText("before");
        // The host keeps its records from one case to the next, so they are cleared for the counts
        // below to cover this case alone.
        ui.messages.clear();
        ui.fileDialogs.clear();
        // The one answer serves the Open dialog; a save dialog would show up as a second entry in
        // fileDialogs.
        ui.answerFile(c.file);
        ui.answerMessage(MsgResult::OK);
        FileSaveNonSeq_Click(window);
        // Stops here on a wrong count, as the lines below read messages[0].
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        EXPECT_EQ(ui.messages[0].text.rfind(c.sentence, 0), 0u) << ui.messages[0].text.substr(0, 300);
        // Holds even for the row of five million letters, since the message quotes only its first
        // few and gives the length as a number.
        EXPECT_LT(ui.messages[0].text.size(), 400u);
        EXPECT_EQ(ui.fileDialogs.size(), 1u) << "no save dialog";
        EXPECT_EQ(Display(), "before");
    }
}

TEST_F(NexmlCommandsTest, TreesFromAFileAreCutToTheTrees) {
    // Two trees stand between a title line and a trailing comment, and neither of those may end up
    // in the saved trees.
    test::WriteWholeFile(temp / "t.dnd", "#NEXUS title\n((a:1,b:2):1,c:3);\n(a:1,(b:1,c:1):2);\n[end] comment");
    window.RichTextBox1()->clear();
    // Answers are used in the order given: the first for the Open dialog, the second for the save
    // dialog.
    ui.answerFile(temp / "t.dnd");
    ui.answerFile(temp / "t.xml");
    ui.answerMessage(MsgResult::OK);
    FileTreeToNeXML_Click(window);
    EXPECT_EQ(ui.messages.back().text, "Tree(s) saved to file " + temp / "t.xml");
    seqio::NeXMLDoc doc;
    ASSERT_TRUE(seqio::LoadNEXMLDoc(temp / "t.xml", doc));
    EXPECT_EQ(doc.colTrees.size(), 2u);

    Highlight("no tree here");
    ui.answerMessage(MsgResult::OK);
    FileTreeToNeXML_Click(window);
    // The text is shorter than 300 characters, so the message quotes all of it.
    EXPECT_EQ(ui.messages.back().text, "Not a NH tree. Here are the first 300 characters: \r\nno tree here");
}

}  // namespace
}  // namespace korvi::app
