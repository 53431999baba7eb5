// The two NeXML export commands of the File menu, driven as a user would:
// non-sequence data and trees written as NeXML, and tables that make no
// NeXML matrix refused.

#include "app/commands/NexmlCommands.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTextCursor>
#include <QTextEdit>

#include <string>

#include "app/frmStart.h"
#include "foundation/ui/QtText.h"
#include "seqio/formats/NeXMLModel.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::app {
namespace {

// Drives the two export commands against a real main window whose dialogs are answered by a
// script. A test puts text in the display, or clears it so that the command asks for a file, then
// queues the answers before the call, since the command runs to its end inside it. Written files
// are loaded again and checked as documents. The member order matters: the application exists
// before the window, and the window is destroyed before the host that answers it.
class NexmlCommandsTest : public ::testing::Test {
protected:
    QApplication& app = test::EnsureQApplication();
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    frmStart window;

    // Replaces the display's text and selects it whole. textCursor() returns a copy, so the
    // selection takes effect when setTextCursor hands it back.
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
    ui.answerFile(temp / "out.xml");
    ui.answerMessage(MsgResult::OK);
    FileSaveNonSeq_Click(window);
    seqio::NeXMLDoc doc;
    ASSERT_TRUE(seqio::LoadNEXMLDoc(temp / "out.xml", doc));
    EXPECT_EQ(doc.colOTUSets.at(0).sID, "FromKORVI");
    EXPECT_EQ(doc.colDataSets.at(0).sXsiType, "nex:ContinuousSeqs");
    // The row names a, b and c come back as t1, t2 and t3, each padded to a fixed width, and the
    // lines end in CRLF although the input had bare newlines.
    EXPECT_EQ(doc.colDataSets.at(0).GetData().sDataStr, "3 2\r\nt1         1 2\r\nt2         3.5 4\r\nt3         -1 0\r\n");
    // The slash binds tighter than the plus, so the path is joined first and then appended to the
    // sentence.
    EXPECT_EQ(ui.messages.back().text, "Data has been saved to file " + temp / "out.xml");
    EXPECT_NE(Display().find("ContinuousSeqs"), std::string::npos) << "the written file is shown";

    // A header announcing 0 rows is refused even though a row follows. No file answer is queued,
    // and the highlighted text must stay in place.
    Highlight("0 3\na 1");
    ui.answerMessage(MsgResult::OK);
    FileSaveNonSeq_Click(window);
    EXPECT_EQ(ui.messages.back().text, "The highlighted text are not non-sequence data in PHYLIP format");
    EXPECT_EQ(Display(), "0 3\na 1");

    // With nothing highlighted the command turns to a file, so the last dialog on record is the
    // open one.
    window.RichTextBox1()->clear();
    ui.answerFile("");
    FileSaveNonSeq_Click(window);
    EXPECT_EQ(ui.fileDialogs.back().request.title, "Open");
}

// Tables that make no NeXML matrix, from files: the box says why and quotes
// a few dozen characters at most, and nothing is asked for or written.
TEST_F(NexmlCommandsTest, HostileTablesAreRefusedAndNothingIsWritten) {
    const std::string data = KORVI_TEST_DATA "/nexml/";
    // One row of 5,000,000 letters and no blank.
    test::WriteWholeFile(temp / "nexml-row-without-blank.phy", "1 1\n" + std::string(5'000'000, 'x') + "\n");
    // One blank and two newlines: a file with bytes in it but no table still counts as empty.
    test::WriteWholeFile(temp / "empty.phy", " \n\n");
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
        // Both records are emptied for each case, so the counts of one message and one dialog
        // below belong to this file alone.
        ui.messages.clear();
        ui.fileDialogs.clear();
        ui.answerFile(c.file);
        ui.answerMessage(MsgResult::OK);
        FileSaveNonSeq_Click(window);
        ASSERT_EQ(ui.messages.size(), 1u);
        EXPECT_EQ(ui.messages[0].buttons, MsgButtons::OK);
        // rfind with start position 0 can match just at the beginning, so this checks that the
        // message starts with the sentence.
        EXPECT_EQ(ui.messages[0].text.rfind(c.sentence, 0), 0u) << ui.messages[0].text.substr(0, 300);
        EXPECT_LT(ui.messages[0].text.size(), 400u);
        EXPECT_EQ(ui.fileDialogs.size(), 1u) << "no save dialog";
        EXPECT_EQ(Display(), "before");
    }
}

// The bracketed title holds parentheses and a semicolon, which a plain search for tree text would
// take for a tree. Two trees must come out, without the title or the trailing comment.
TEST_F(NexmlCommandsTest, TreesFromAFileAreCutToTheTrees) {
    test::WriteWholeFile(temp / "t.dnd", "[title (of; the trees)]\n((a:1,b:2):1,c:3);\n(a:1,(b:1,c:1):2);\n[end] comment");
    window.RichTextBox1()->clear();
    // File answers are used in the order queued: first the tree file to open, then the NeXML file
    // to save.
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
    EXPECT_EQ(ui.messages.back().text, "Not a NH tree. Here are the first 300 characters: \r\nno tree here");
}

}  // namespace
}  // namespace korvi::app
