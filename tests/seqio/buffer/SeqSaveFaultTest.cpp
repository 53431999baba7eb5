// Saving or converting sequences over the user's file on a full disk or in a
// folder that refuses new files: the box names the user's file, the old file
// stays whole while it is up, and Retry writes the sequences once the cause
// is mended, leaving no other file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqio/buffer/SeqBufferIO.h"
#include "seqio/formats/cSeqFmt.h"
#include "support/MendingHost.h"
#include "support/TempFolder.h"

namespace korvi::seqio {
namespace {

TEST(SeqSaveFault, EveryFormatKeepsTheOldFileUntilRetryWritesIt) {
    const std::vector<std::string> seqs = {"ACGTACGTAC", "ACGTTCGTAC", "ACCTACGTAA"};
    const std::vector<std::string> names = {"first", "second", "third"};
    const std::string old = "((old_a:1,old_b:2):3,old_c:4);\n";
    for (const OutFmt format : {OutFmt::FASTA, OutFmt::MEGA, OutFmt::PHYLIP, OutFmt::NEXUS, OutFmt::NeXML,
                                OutFmt::PAML, OutFmt::MSF, OutFmt::EMBL})
        for (const test::SaveFault& f : test::SaveFaults()) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + ", " + f.what);
            test::TempFolder folder;
            test::MendingHost ui;
            test::UseHost use(ui);
            const std::string path = folder / "old.nwk";
            test::WriteWholeFile(path, old);
            ui.watched = path;
            ui.fault.emplace(f.fault);
            ui.answerMessage(MsgResult::Retry);
            if (format == OutFmt::MEGA) ui.answerInput("a title");  // asked once: Retry only writes
            EXPECT_TRUE(WriteSeqFileByFormat(path, static_cast<std::int16_t>(format), seqs, names, 3, false, "DNA",
                                             10, false));
            EXPECT_EQ(ui.messages.size(), 1u);
            test::ExpectRetriedSave(ui, f, old);
            const std::string written = test::ReadWholeFile(path);
            EXPECT_NE(written.find("second"), std::string::npos) << written;
            if (format == OutFmt::MEGA) {
                EXPECT_NE(written.find("!TITLE a title\r\n"), std::string::npos) << written;
            }
        }
}

}  // namespace
}  // namespace korvi::seqio
