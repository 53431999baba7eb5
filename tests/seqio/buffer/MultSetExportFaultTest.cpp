// Exporting data sets to MEGA files on a full disk or in a folder that
// refuses new files: the titles are asked once, before anything is written,
// the box names the file, and Retry writes it with the titles typed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seqio/buffer/MultSetData.h"
#include "seqio/buffer/mBatch.h"
#include "support/MendingHost.h"
#include "support/TempFolder.h"

namespace korvi::seqio {
namespace {

MultSetData FourSets() {
    MultSetData r;
    r.sSeqName = {"first", "second"};
    r.lNumSeqPerSet = 2;
    for (const char* seq : {"ACGTAC", "ACGTTC", "ACCTAC", "TCGTAC"}) {
        r.vSeqSet.push_back(std::vector<std::string>{seq, "ACGTAA"});
        r.lSetSeqLen.push_back(6);
    }
    r.lNumSet = 4;
    r.bAligned = true;
    r.bIsNuc = true;
    return r;
}

TEST(MultSetExportFault, RetryWritesTheMegaFileWithoutAskingTheTitlesAgain) {
    const MultSetData sets = FourSets();
    const std::string old = "#mega\r\n!TITLE last week's sets;\r\n";
    struct Split {
        std::int32_t files;
        std::vector<std::string> written;  // the first meets the fault
    };
    const std::vector<Split> splits = {{1, {"sets.meg"}}, {2, {"sets_1.meg", "sets_2.meg"}}};
    for (const Split& split : splits)
        for (const test::SaveFault& f : test::SaveFaults()) {
            SCOPED_TRACE(std::to_string(split.files) + " files, " + f.what);
            test::TempFolder folder;
            test::MendingHost ui;
            test::UseHost use(ui);
            const std::string path = folder / split.written[0];
            test::WriteWholeFile(path, old);
            ui.watched = path;
            ui.fault.emplace(f.fault);
            for (int k = 1; k <= 4; ++k) ui.answerInput("set " + std::to_string(k));
            ui.answerMessage(MsgResult::Retry);
            std::string message;
            EXPECT_TRUE(ExportMultiSets(sets, ExportFmt::MEGA, split.files, folder / "sets.meg", message,
                                        ui.progress()))
                << message;

            EXPECT_EQ(ui.inputs.size(), 4u) << "Retry asked the titles again";
            EXPECT_EQ(ui.messages.size(), 1u);
            test::ExpectRetriedSave(ui, f, old, split.written);
            EXPECT_NE(test::ReadWholeFile(path).find("!TITLE set 2\r\n"), std::string::npos);
        }
}

}  // namespace
}  // namespace korvi::seqio
