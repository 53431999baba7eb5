// "Align nuc. seq. to aligned AA seq. in buffer" reads the nucleotide file by
// its content, as File > Open does, whichever filter its dialog shows.

#include <gtest/gtest.h>

#include <QTextEdit>

#include "app/frmStart.h"
#include "foundation/clsIni.h"
#include "seqio/buffer/RecordingBufferWindow.h"
#include "seqio/buffer/ui/frmGetSeqType.h"
#include "seqio/formats/cSeqFmt.h"
#include "sequence/SeqBuffer.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "support/ui/WindowDriving.h"

namespace korvi::app {
namespace {

using Strings = std::vector<std::string>;

TEST(AlignCod2AACommand, ReadsTheFileByItsContentWhateverTheFilter) {
    test::EnsureQApplication();
    test::ScriptedHost ui;
    test::UseHost use{ui};
    test::TempFolder temp;
    // The last input format is a stored setting, so it is kept here and put back at the end.
    const std::uint8_t savedFormat = oIni().LastInFormat();
    frmStart main;
    // The file lists c, a, b while the buffer holds b, a, c, so proteins and genes can be paired
    // only by name.
    test::WriteWholeFile(temp / "nuc.fas", ">c\nATGCCCGGGTTTCCCAAACTGGTGGCGGAAAGCACCTAG\n"
                                           ">a\nATGAAACCCGGGTTTAAACTGGTGGCGGAAAGCACCTGA\n"
                                           ">b\nATGAAAGGGTTTAAACTGGTGGCGGATAGCACCTAA\n");
    const Strings proteins{"MK-GFKLVADST*", "MKPGFKLVAEST*", "MPGFPKLVAEST*"};
    // Only the first of these filters fits the file.
    for (const seqio::InFmt shown : {seqio::InFmt::FASTA, seqio::InFmt::PHYLIP, seqio::InFmt::Trace}) {
        // The command replaces the proteins with nucleotides, so each turn starts from a new
        // buffer.
        sequence::tSeq() = test::MakeBuffer({"b", "a", "c"}, proteins, "AA");
        oIni().setLastInFormat(static_cast<std::uint8_t>(shown));  // the filter the dialog preselects
        // Cleared so that the count of one below holds for this turn alone: the explanation and no
        // error box.
        ui.messages.clear();
        ui.answerMessage(MsgResult::Yes);  // the explanation
        ui.answerFile(temp / "nuc.fas");
        test::WhenShown<seqio::frmGetSeqType>([](seqio::frmGetSeqType& w) {
            test::Click(w, "Option1(2)");
            test::Click(w, "cmdDone");
        });
        main.runCommand("AlignCod2AA");
        const sequence::SeqBuffer& b = sequence::tSeq();
        // The result takes the order of the nucleotide file, not that of the protein buffer.
        EXPECT_EQ(b.sSeqName, Strings({"c", "a", "b"})) << static_cast<int>(shown);
        EXPECT_EQ(b.lNumSeq, 3);
        EXPECT_EQ(ui.messages.size(), 1u) << ui.messages.back().text;
    }
    oIni().setLastInFormat(savedFormat);
    sequence::ClearSeqUndo(sequence::tSeq(), sequence::tSeqUndo1(), sequence::tSeqUndo2(), sequence::tSeqUndo3());
}

}  // namespace
}  // namespace korvi::app
