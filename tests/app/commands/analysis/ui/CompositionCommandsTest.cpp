// The menu commands of the composition windows: the checks they make on the
// buffer before a window opens.

#include <gtest/gtest.h>

#include <QWidget>

#include <memory>

#include "app/frmStart.h"
#include "seqio/buffer/OpenSeqFile.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

class CompositionCommands : public ::testing::Test {
protected:
    void SetUp() override {
        test::EnsureQApplication();
        savedBuffer_ = sequence::tSeq();
        savedFile_ = seqio::sSeqFile();
        window_ = std::make_unique<frmStart>();
        auto& b = sequence::tSeq();
        b = {};
        b.sSeq = {"ACGU", "ACGA"};
        b.sSeqName = {"a", "b"};
        b.lNumSeq = 2;
        b.lSeqLen = 4;
        b.sSeqType = "NonProtein";
    }
    void TearDown() override {
        window_.reset();
        sequence::tSeq() = savedBuffer_;
        seqio::sSeqFile() = savedFile_;
    }
    // The text of the one box the command shows.
    std::string OnlyMessage(const char* command) {
        ui_.answerMessage(MsgResult::OK);
        window_->runCommand(command);
        EXPECT_EQ(ui_.messages.size(), 1u) << command;
        const std::string text = ui_.messages.empty() ? "" : ui_.messages.back().text;
        ui_.messages.clear();
        return text;
    }
    test::ScriptedHost ui_;
    test::UseHost use_{ui_};
    std::unique_ptr<frmStart> window_;

private:
    sequence::SeqBuffer savedBuffer_;
    std::string savedFile_;
};

TEST_F(CompositionCommands, BufferChecksComeBeforeTheWindows) {
    EXPECT_EQ(OnlyMessage("AnaAAFreq").substr(0, 59), "You have requested output of amino acid frequencies, but th");
    EXPECT_EQ(OnlyMessage("AnaNucDiffDetailed"), "The sequences are not aligned. Operation aborted.");
    EXPECT_EQ(OnlyMessage("AnaTwoSets"), "The sequences are not aligned. Operation aborted.");
    sequence::tSeq().bAligned = true;
    seqio::sSeqFile() = "/d/anc.RST";
    EXPECT_EQ(OnlyMessage("AnaTwoSets"), "The input file format is RST or MP, which contains ancestral sequences not "
                                         "applicable for this operation.");
    seqio::sSeqFile() = "/d/a.fas";
    sequence::tSeq().lNumSeq = 1;
    sequence::tSeq().sSeq.resize(1);
    sequence::tSeq().sSeqName.resize(1);
    EXPECT_EQ(OnlyMessage("AnaTwoSets"),
              "For comparison between two set of sequences, you need at least two sequences.");
    // One sequence makes no pair: a plain box before the window, not the error
    // box. A window that opens all the same is closed, so that the test ends.
    bool opened = false;
    const test::WindowWatch closer(test::ModalShown<QWidget>, [&opened](QWidget&) { opened = true; });
    EXPECT_EQ(OnlyMessage("AnaNucDiffDetailed"), "At least two sequences are needed to compare sequence pairs.");
    EXPECT_FALSE(opened);
    sequence::tSeq().sSeqType = "AA";
    EXPECT_EQ(OnlyMessage("AnaNucFreq"),
              "This function is for nucleotide sequences, but you have amino acid sequences in KORVI's buffer.");
    sequence::tSeq().lNumSeq = 0;
    EXPECT_EQ(OnlyMessage("AnaAAFreq"), "Please read a sequence file first.");
}

}  // namespace
}  // namespace korvi::app
