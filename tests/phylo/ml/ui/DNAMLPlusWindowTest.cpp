// The model-based likelihood window as a user drives it: a tree file the run
// cannot use, and a gamma shape that cannot be estimated.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>

#include "phylo/ml/PrimateTestSeqs.h"
#include "phylo/ml/ui/frmDNAMLPlus.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::phylo {
namespace {

using test::Click;
using test::Control;

class DNAMLPlusWindow : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    void TearDown() override { sequence::tSeq() = sequence::SeqBuffer{}; }

    static void Load(const std::vector<std::string>& seqs) {
        sequence::SeqBuffer& b = sequence::tSeq();
        b = sequence::SeqBuffer{};
        for (std::size_t i = 0; i < seqs.size(); ++i) b.sSeqName.push_back("s" + std::to_string(i + 1));
        b.sSeq = seqs;
        b.lNumSeq = static_cast<std::int32_t>(seqs.size());
        b.lSeqLen = static_cast<std::int32_t>(seqs.front().size());
        b.bAligned = true;
        b.sSeqType = "NonProtein";
    }

    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder folder;
    std::string sOut;
    bool bGetAnc = false;
};

// A refused tree file leaves no user-tree mode behind: Run then searches.
TEST_F(DNAMLPlusWindow, RefusedUserTreeFilePutsTheModeBackToTheSearch) {
    Load(kPrimateSeqs);
    test::WriteWholeFile(folder / "other.nhm", "((apple,pear),(plum,fig),(kiwi,lime));");
    ui.answerFile(folder / "other.nhm");
    ui.answerMessage(MsgResult::OK);  // the refusal of the file
    test::WhenShown<frmDNAMLPlus>([](frmDNAMLPlus& w) {
        auto* mode = Control<QComboBox>(w, "cboRunMode");
        mode->setCurrentIndex(1);
        EXPECT_EQ(mode->currentIndex(), 0);
        EXPECT_FALSE(Control<QCheckBox>(w, "chkGetAnc")->isVisible());
        Click(w, "cmdGo");
    });
    ASSERT_TRUE(frmDNAMLPlus::DoDNAMLPlus(sOut, bGetAnc));
    ASSERT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
    EXPECT_NE(ui.messages[0].text.find("not found in the tree"), std::string::npos) << ui.messages[0].text;
    EXPECT_NE(sOut.find("Phylogenetic tree based on a maximum likelihood\r\nmethod"), std::string::npos) << sOut;
    EXPECT_EQ(ui.trees.size(), 1u);
}

// Identical sequences: every site shows no substitution, which gives no
// gamma shape. The window
// says so and leaves the alpha box for a typed value, not 0.0000.
TEST_F(DNAMLPlusWindow, AlphaThatCannotBeEstimatedIsSaid) {
    std::vector<std::string> seqs(4, kPrimateSeqs[0]);
    Load(seqs);
    ui.answerMessage(MsgResult::OK);
    test::WhenShown<frmDNAMLPlus>([&](frmDNAMLPlus& w) {
        auto* rates = Control<QCheckBox>(w, "chkVarRate");
        EXPECT_TRUE(rates->isEnabled());
        rates->setChecked(true);
        EXPECT_EQ(Control<QLineEdit>(w, "txtAlpha")->text().toStdString(), "");
        w.reject();
    });
    EXPECT_FALSE(frmDNAMLPlus::DoDNAMLPlus(sOut, bGetAnc));
    ASSERT_EQ(ui.messages.size(), 1u);
    EXPECT_NE(ui.messages[0].text.find("so no gamma shape can be estimated. Type a gamma shape into the alpha box"),
              std::string::npos)
        << ui.messages[0].text;
}

}  // namespace
}  // namespace korvi::phylo
