// The size of a simulation is told before it runs: its estimate is that of
// evolver's own output, and a run larger than the machine holds is refused
// naming its size and the limit, one merely large asks first.

#include <gtest/gtest.h>

#include <filesystem>

#include "analysis/simulation/SimulationSize.h"
#include "foundation/HostRequests.h"
#include "support/CommandOutput.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::simulation {
namespace {

TEST(SimulationSize, TheEstimateIsTheSizeOfEvolversOwnOutput) {
    ASSERT_TRUE(test::Installed("/usr/lib/paml/bin/evolver", "paml"));
    const struct {
        int seqs, sites, sets;
    } cases[] = {{5, 1000, 3}, {5, 37, 40}, {5, 20000, 1}};
    for (const auto& c : cases) {
        test::TempFolder folder;
        // PAML's example control file writing sequences (its first line) of
        // these sizes (its fourth), as the simulation has evolver write them.
        test::CommandOutput("cd '" + folder.path() + "' && sed '1s/.*/0/;4s/.*/" + std::to_string(c.seqs) + " " +
                            std::to_string(c.sites) + " " + std::to_string(c.sets) +
                            "/' /usr/lib/paml/data/MCbase.dat > MCbase.dat && /usr/lib/paml/bin/evolver 5 MCbase.dat "
                            "> /dev/null");
        const double written = static_cast<double>(std::filesystem::file_size(folder / "mc.paml"));
        const double estimate = SimulationOutputBytes(c.seqs, c.sites, c.sets);
        EXPECT_GE(estimate, written) << c.sites;
        EXPECT_LE(estimate, written * 1.1) << c.sites;
    }
}

TEST(SimulationSize, ARunLargerThanTheMachineIsRefusedAndALargeOneAsksFirst) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    const SimulationRoom room{"/tmp/", 8e9, 4e9};
    // Beyond the free space of the folder, or the memory.
    EXPECT_REFUSAL(ConfirmSimulationSize(5, 2000000000, 1000000000, room));
    const CaughtError disk = test::Raised([&] { ConfirmSimulationSize(5, 2000000000, 1000000000, room); });
    EXPECT_NE(disk.description.find("would write about 11.0 EB"), std::string::npos) << disk.description;
    EXPECT_NE(disk.description.find("more than the 8.0 GB free in the temporary folder /tmp/"), std::string::npos)
        << disk.description;
    const CaughtError memory = test::Raised([&] { ConfirmSimulationSize(10, 1000000, 500, room); });
    EXPECT_TRUE(memory.refusal);
    EXPECT_NE(memory.description.find("about 5.5 GB, more than the 4.0 GB of memory"), std::string::npos)
        << memory.description;
    EXPECT_TRUE(ui.messages.empty());

    // Large: asked, with the size; small: not asked.
    ui.answerMessage(MsgResult::No);
    EXPECT_FALSE(ConfirmSimulationSize(10, 1000000, 200, room));
    ui.answerMessage(MsgResult::Yes);
    EXPECT_TRUE(ConfirmSimulationSize(10, 1000000, 200, room));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].text.find("200 data sets of 10 sequences of 1000000 sites would write about 2.2 GB"),
              std::string::npos)
        << ui.messages[0].text;
    EXPECT_TRUE(ConfirmSimulationSize(10, 1000, 100, room));
    EXPECT_EQ(ui.messages.size(), 2u);
}

TEST(SimulationSize, SizesReadAsPeopleReadThem) {
    const struct {
        double bytes;
        const char* text;
    } cases[] = {{0, "0 bytes"}, {999, "999 bytes"}, {1000, "1.0 KB"}, {1234567, "1.2 MB"},
                 {999960, "1.0 MB"}, {7.5e9, "7.5 GB"}, {2.2e12, "2.2 TB"}};
    for (const auto& c : cases) EXPECT_EQ(ByteSizeText(c.bytes), c.text) << c.bytes;
}

}  // namespace
}  // namespace korvi::analysis::simulation
