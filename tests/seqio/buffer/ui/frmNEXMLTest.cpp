// The NeXML window, driven as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

#include <functional>

#include "foundation/ui/QtText.h"
#include "seqio/buffer/ui/frmNEXML.h"
#include "seqio/formats/NeXMLModel.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::seqio {
namespace {

using Strings = std::vector<std::string>;

// Loads a small document into the NeXML window, picks trees and data sets from its lists and
// checks both the text shown and the data handed back. ParseNEXML returns true once a data set is
// accepted, and its flag tells whether the sequences and names or the plain data text were filled
// in. Picking needs two steps, since Qt emits activated() only for a user's choice and not when
// code sets the index.
void Pick(frmNEXML& w, const char* combo, int index) {
    auto* box = w.findChild<QComboBox*>(combo);
    box->setCurrentIndex(index);
    emit box->activated(index);
}

void Click(frmNEXML& w, const char* button) { QTest::mouseClick(w.findChild<QPushButton*>(button), Qt::LeftButton); }

std::string Shown(frmNEXML& w) { return fromQString(w.findChild<QTextEdit*>("rtfInfo")->toPlainText()); }

// Each part serves a case below. Two labels share their first ten characters, so cutting them
// makes them clash. The sequences have lengths 4 and 3, so the set is not aligned. The lists then
// offer a tree and a network, and three data sets in this order: DNA sequences, continuous values,
// and a type that is refused.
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

// The order of the members matters: the application comes before any window, the folder before the
// path built from it, and the host before the object that puts it in use. The constructor body
// runs after them all and can therefore write the file.
class NeXMLWindowTest : public ::testing::Test {
protected:
    QApplication& app = test::EnsureQApplication();
    test::TempFolder temp;
    test::ScriptedHost ui;
    test::UseHost use{ui};
    std::string path = temp / "doc.xml";
    NeXMLWindowTest() { test::WriteWholeFile(path, kDocument); }
};

TEST_F(NeXMLWindowTest, BrowsesAndHandsBackSequencesWithShortUniqueLabels) {
    // One answer for each box, in this order: no data set chosen, the network, the refused data
    // set, and the length 3. The messages are checked in the same order at the end.
    for (int box = 0; box < 4; ++box) ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmNEXML>([](frmNEXML& w) {
        // The window opens with the list of taxa; spaces in labels become underscores.
        EXPECT_EQ(Shown(w), "Homo_sapiens_neanderthalensis\nPan\nHomo_sapiens_sapiens\n");
        Click(w, "cmdDataToKORVI");
        Pick(w, "cboTrees", 0);
        // Branch lengths are written with five decimals, so 0.5 becomes 0.50000. This pick also
        // passes the tree to the host, while the network at index 1 gives only a message, which is
        // why one tree is counted at the end.
        EXPECT_EQ(Shown(w), "(Homo_sapiens_neanderthalensis:0.50000,Pan:1.00000);");
        Pick(w, "cboTrees", 1);
        Pick(w, "cboDataSets", 2);
        Click(w, "cmdDataToKORVI");
        ASSERT_TRUE(w.isVisible()) << "a data set of a type KORVI cannot take is not handed back";
        Pick(w, "cboDataSets", 0);
        EXPECT_NE(Shown(w).find("ACGT"), std::string::npos) << Shown(w);
        w.findChild<QLineEdit*>("txtNameLen")->setText("3");
        Click(w, "cmdDataToKORVI");
        ASSERT_TRUE(w.isVisible()) << "a limit below 10 is refused, not raised to 10";
        w.findChild<QLineEdit*>("txtNameLen")->setText("10");
        Click(w, "cmdDataToKORVI");
    });
    bool isSeq = false;
    NeXMLChosen data;
    ASSERT_TRUE(frmNEXML::ParseNEXML(path, isSeq, data));
    EXPECT_TRUE(isSeq);
    EXPECT_EQ(data.seqs, (Strings{"ACGU", "ACG"}));
    // Both labels cut to "Homo_sapie". The second gives up its last character for a 1, so it stays
    // within the limit of 10 instead of growing to 11.
    EXPECT_EQ(data.names, (Strings{"Homo_sapie", "Homo_sapi1"})) << "cut to 10 and kept apart";
    EXPECT_FALSE(data.aligned);
    // The length is that of the longest sequence, 4, as the other has only 3.
    EXPECT_EQ(data.length, 4);
    ASSERT_EQ(ui.messages.size(), 4u);
    EXPECT_EQ(ui.messages[0].text, "Please choose a dataset first.");
    EXPECT_EQ(ui.messages[1].text, "Network not implemented in KORVI");
    EXPECT_NE(ui.messages[2].text.find("cannot take"), std::string::npos);
    EXPECT_EQ(ui.messages[3].text, "The box \"Limit length to\" holds \"3\", which is not a whole number from 10 to 1000000.");
    ASSERT_EQ(ui.trees.size(), 1u);
    EXPECT_EQ(ui.trees[0].newick, "(Homo_sapiens_neanderthalensis:0.50000,Pan:1.00000);");
}

TEST_F(NeXMLWindowTest, DataTextKeepsIdsOrTakesLabels) {
    for (bool fullNames : {false, true}) {
        test::WhenShown<frmNEXML>([fullNames](frmNEXML& w) {
            Pick(w, "cboDataSets", 1);
            // The first line gives one row and two values, and the row starts with the id o2 from
            // the file, not with its label.
            EXPECT_EQ(Shown(w), "1 2\no2         1.5 2\n");
            w.findChild<QCheckBox*>("chkToFullName")->setChecked(fullNames);
            // The length limit concerns labels only, so its box follows the tick. Visibility is
            // asked relative to the window, whatever the state of the window itself.
            EXPECT_EQ(w.findChild<QLineEdit*>("txtNameLen")->isVisibleTo(&w), fullNames);
            Click(w, "cmdDataToKORVI");
        });
        // Starts as true, so the false below must have been set by the call.
        bool isSeq = true;
        NeXMLChosen data;
        ASSERT_TRUE(frmNEXML::ParseNEXML(path, isSeq, data));
        EXPECT_FALSE(isSeq);
        // The two forms differ in more than the name: the text with ids has CR LF line ends, the
        // one with labels has plain LF and a wider name column.
        EXPECT_EQ(data.dataText, fullNames ? "1 2\nPan                  1.5 2\n" : "1 2\r\no2         1.5 2\r\n");
    }
}

TEST_F(NeXMLWindowTest, CancelAndUnreadableDocumentsReturnFalse) {
    test::WhenShown<frmNEXML>([](frmNEXML& w) { Click(w, "cmdCancel"); });
    bool isSeq = false;
    NeXMLChosen data;
    EXPECT_FALSE(frmNEXML::ParseNEXML(path, isSeq, data));
    // Elements left open make the text unreadable. No callback is set up for this call, as it has
    // to fail with a message before any window is shown.
    test::WriteWholeFile(path, "<nexml><otus>");
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(frmNEXML::ParseNEXML(path, isSeq, data));
    // Searching backwards from position 0 can match only at the very start, so this tests how the
    // message begins.
    EXPECT_EQ(ui.messages.back().text.rfind("Parse Error line 1", 0), 0u);
}

}  // namespace
}  // namespace korvi::seqio
