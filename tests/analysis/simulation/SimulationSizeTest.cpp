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
        SimuType type;
        const char* option;
        const char* example;  // PAML's example control file
        int seqs, sites, sets;
    } cases[] = {{SimuType::Nucleotide, "5", "MCbase.dat", 5, 1000, 3},
                 {SimuType::Nucleotide, "5", "MCbase.dat", 5, 37, 40},
                 {SimuType::Nucleotide, "5", "MCbase.dat", 5, 20000, 1},
                 {SimuType::Codon, "6", "MCcodon.dat", 4, 3000, 4},
                 {SimuType::AminoAcid, "7", "MCaa.dat", 5, 777, 6}};
    for (const auto& c : cases) {
        test::TempFolder folder;
        // The example writing sequences (its first line) of these sizes (the
        // line of "<# seqs>"; codons for codons), as the simulation has
        // evolver write them.
        const int sites = c.type == SimuType::Codon ? c.sites / 3 : c.sites;
        test::CommandOutput("cd '" + folder.path() + "' && cp -r /usr/lib/paml/data/dat . && sed '1s/.*/0/;/<# seqs>/c" +
                            std::to_string(c.seqs) + " " + std::to_string(sites) + " " + std::to_string(c.sets) +
                            "' /usr/lib/paml/data/" + c.example + " > " + c.example + " && /usr/lib/paml/bin/evolver " +
                            c.option + " " + c.example + " > /dev/null");
        const double written = static_cast<double>(std::filesystem::file_size(folder / "mc.paml"));
        const double estimate = SimulationOutputBytes(c.type, c.seqs, c.sites, c.sets);
        EXPECT_GE(estimate, written) << c.example << " " << c.sites;
        EXPECT_LE(estimate, written * 1.1) << c.example << " " << c.sites;
    }
}

TEST(SimulationSize, ARunLargerThanTheMachineIsRefusedAndALargeOneAsksFirst) {
    test::ScriptedHost ui;
    test::UseHost use{ui};
    const SimulationRoom room{"/tmp/", 8e9, 4e9};
    const auto confirm = [&](std::int32_t seqs, std::int32_t length, std::int32_t sets) {
        return ConfirmSimulationSize(SimuType::Nucleotide, seqs, length, sets, room);
    };
    // Beyond the free space of the folder, or the memory.
    EXPECT_REFUSAL(confirm(5, 2000000000, 1000000000));
    const CaughtError disk = test::Raised([&] { confirm(5, 2000000000, 1000000000); });
    EXPECT_NE(disk.description.find("would write about 11.0 EB"), std::string::npos) << disk.description;
    EXPECT_NE(disk.description.find("more than the 8.0 GB free in the temporary folder /tmp/"), std::string::npos)
        << disk.description;
    const CaughtError memory = test::Raised([&] { confirm(10, 1000000, 500); });
    EXPECT_TRUE(memory.refusal);
    EXPECT_NE(memory.description.find("about 5.5 GB, more than the 4.0 GB of memory"), std::string::npos)
        << memory.description;
    EXPECT_TRUE(ui.messages.empty());

    // Large: asked, with the size; small: not asked.
    ui.answerMessage(MsgResult::No);
    EXPECT_FALSE(confirm(10, 1000000, 200));
    ui.answerMessage(MsgResult::Yes);
    EXPECT_TRUE(confirm(10, 1000000, 200));
    ASSERT_EQ(ui.messages.size(), 2u);
    EXPECT_NE(ui.messages[0].text.find("200 data sets of 10 sequences of 1000000 sites would write about 2.2 GB"),
              std::string::npos)
        << ui.messages[0].text;
    EXPECT_TRUE(confirm(10, 1000, 100));
    EXPECT_EQ(ui.messages.size(), 2u);
}

}  // namespace
}  // namespace korvi::analysis::simulation
