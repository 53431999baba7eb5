// Saving or converting sequences over the user's file on a full disk or in a
// folder that refuses new files: the box names the user's file, the old file
// stays whole while it is up, and Retry writes the sequences once the cause
// is mended, leaving no other file.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "foundation/ErrHandler.h"
#include "foundation/FileUtil.h"
#include "foundation/RaiseError.h"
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
    struct Fault {
        const char* what;
        FileFault fault;
        int number;
    };
    const std::vector<Fault> faults = {
        {"full disk", {FileStep::Write, ENOSPC, 16}, errnum::DiskFull},
        {"read-only folder", {FileStep::Create, EACCES, 0}, errnum::PermissionDenied},
    };
    for (const OutFmt format : {OutFmt::FASTA, OutFmt::MEGA, OutFmt::PHYLIP, OutFmt::NEXUS, OutFmt::NeXML,
                                OutFmt::PAML, OutFmt::MSF, OutFmt::EMBL})
        for (const Fault& f : faults) {
            SCOPED_TRACE(std::to_string(static_cast<int>(format)) + ", " + f.what);
            test::TempFolder folder;
            test::MendingHost ui;
            test::UseHost use(ui);
            const std::string path = folder / "old.nwk";
            test::WriteWholeFile(path, old);
            ui.watched = path;
            ui.fault.emplace(f.fault);
            ui.answerMessage(MsgResult::Retry);
            if (format == OutFmt::MEGA)  // its title is asked by each attempt
                for (int attempt = 0; attempt < 2; ++attempt) ui.answerInput("a title");
            EXPECT_TRUE(WriteSeqFileByFormat(path, static_cast<std::int16_t>(format), seqs, names, 3, false, "DNA",
                                             10, false));
            ASSERT_EQ(ui.messages.size(), 1u);
            EXPECT_EQ(ui.messages[0].title, ErrorBoxFor(f.number, nullptr).title);
            EXPECT_NE(ui.messages[0].text.find("File: " + path), std::string::npos) << ui.messages[0].text;
            EXPECT_EQ(ui.fileAtBox[0], old);
            EXPECT_EQ(ui.folderAtBox[0], std::vector<std::string>{"old.nwk"});
            const std::string written = test::ReadWholeFile(path);
            EXPECT_NE(written.find("second"), std::string::npos) << written;
            EXPECT_EQ(test::MendingHost::Names(folder.path()), std::vector<std::string>{"old.nwk"});
        }
}

}  // namespace
}  // namespace korvi::seqio
