// Work whose size is known before it starts: refused beyond the memory,
// asked about when large, started at once when small.

#include <gtest/gtest.h>

#include "foundation/ExpectedSize.h"
#include "foundation/HostRequests.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"

namespace korvi {
namespace {

TEST(ExpectedSize, BeyondTheMemoryIsRefusedLargeIsAskedSmallStarts) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const auto confirm = [](double bytes, double memory) {
        return ConfirmMemoryNeed("Work", "Sorting 7 lists", bytes, memory, "Please sort fewer lists.");
    };
    // The need of 3e9 bytes is over the 2e9 of memory, so the call raises a refusal instead of
    // returning false. The empty message list checked below shows that the user is not asked about
    // work that cannot fit.
    const CaughtError refused = test::Raised([&] { confirm(3e9, 2e9); });
    EXPECT_TRUE(refused.refusal);
    EXPECT_EQ(refused.number, errnum::OutOfMemory);
    EXPECT_EQ(refused.description,
              "Sorting 7 lists would hold about 3.0 GB in memory, more than the 2.0 GB of memory of this machine. "
              "Please sort fewer lists.");
    EXPECT_TRUE(ui.messages.empty());

    // Answers are taken in the order they are queued: the first question gets No and gives false,
    // the second gets Yes and gives true.
    ui.answerMessage(MsgResult::No);
    ui.answerMessage(MsgResult::Yes);
    EXPECT_FALSE(confirm(kAskAboveBytes + 1, 1e12));
    EXPECT_TRUE(confirm(kAskAboveBytes + 1, 1e12));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_EQ(ui.messages[0].text, "Sorting 7 lists would hold about 1.0 GB in memory. Do you want to go on?");
    EXPECT_EQ(ui.messages[0].buttons, MsgButtons::YesNo);

    // The limit itself is still small enough to start unasked; one byte more, as above, brings the
    // question. The message count staying at 2 proves that neither this call nor the next one
    // asked.
    EXPECT_TRUE(confirm(kAskAboveBytes, 1e12));
    EXPECT_TRUE(confirm(5e8, 5e8));  // exactly the memory still fits
    EXPECT_EQ(ui.messages.size(), 2u);
    EXPECT_GT(MachineMemory(), 0);
}

TEST(ExpectedSize, SizesReadAsPeopleReadThem) {
    // Units step by 1000, with one decimal from KB upwards. 999960 bytes is 999.96 KB, which would
    // round to 1000.0 KB, so the text moves up to 1.0 MB.
    const struct {
        double bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {999, "999 bytes"}, {1000, "1.0 KB"}, {1234567, "1.2 MB"},
                 {999960, "1.0 MB"}, {7.5e9, "7.5 GB"}, {2.2e12, "2.2 TB"}};
    for (const auto& c : cases) EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace korvi
