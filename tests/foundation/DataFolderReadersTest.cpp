// The data folder read from several threads at once, as the workers of a run
// read the shipped tables, while a test points every reader elsewhere: each
// reading names the one folder or the other, whole.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/DataFolder.h"

namespace korvi {
namespace {

TEST(DataFolder, ReadersOnSeveralThreadsSeeOneFolderOrTheOtherWhole) {
    const std::string byRule = DataFile("table.txt");
    const std::string chosen = "/a/folder/of/tables/chosen/by/a/test/with/a/name/longer/than/the/other";
    const std::string inChosen = chosen + "/table.txt";
    std::atomic<bool> done{false};
    std::atomic<int> readings{0}, torn{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 3; ++r)
        readers.emplace_back([&] {
            while (!done) {
                const std::string seen = DataFile("table.txt");
                torn += seen != byRule && seen != inChosen;
                ++readings;
            }
        });
    for (int turn = 0; turn < 2000; ++turn) {
        SetDataFolder(chosen);
        SetDataFolder("");
    }
    done = true;
    for (std::thread& reader : readers) reader.join();
    EXPECT_EQ(torn, 0) << "of " << readings << " readings";
    EXPECT_EQ(DataFile("table.txt"), byRule);
}

}  // namespace
}  // namespace korvi
