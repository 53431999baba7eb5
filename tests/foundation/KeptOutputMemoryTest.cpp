// What a program prints is kept bounded in memory, not only in the text the
// runner gives back: a program that prints a gigabyte leaves the process
// holding its kept ends, never the gigabyte.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <string>

#include "foundation/DOSOutput.h"

namespace korvi {
namespace {

// A field of /proc/self/status ("VmRSS", "VmHWM") in bytes.
std::size_t StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stoul(line.substr(field.size() + 1)) * 1024;
    ADD_FAILURE() << "no " << field << " in /proc/self/status";
    return 0;
}

// The peak of resident memory starts again from what the process holds now.
void ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
}

constexpr std::size_t kPrinted = std::size_t{1} << 30;
const ConsoleCommand kGigabyte{{"/bin/sh", "-c", "head -c " + std::to_string(kPrinted) + " /dev/zero | tr '\\0' x"}};

// The kept head and a few copies of it on the way out (the text given back
// and its pieces): far below what was printed.
constexpr std::size_t kMostHeld = 8 * (kKeptOutputHead + kKeptOutputTail);

TEST(KeptOutputMemory, AGigabytePrintedLeavesOnlyTheKeptEndsInMemory) {
    struct Runner {
        const char* name;
        std::function<std::string()> run;  // the output given back
    };
    const Runner roads[] = {
        {"one program", [] {
             DOSOutput dos;
             std::string error, output;
             EXPECT_TRUE(dos.ExecuteCommand(kGigabyte, error, true, output)) << error;
             return output;
         }},
        {"a concurrent batch", [] { return ExecuteConcurrently({kGigabyte}, 1).at(0).output; }},
    };
    for (const Runner& road : roads) {
        SCOPED_TRACE(road.name);
        const std::size_t before = StatusBytes("VmRSS");
        ResetPeak();
        const std::string output = road.run();
        const std::size_t peak = StatusBytes("VmHWM");
        EXPECT_LT(peak - std::min(peak, before), kMostHeld)
            << "the process held " << (peak - std::min(peak, before)) / (1 << 20) << " MB more while a program printed "
            << kPrinted / (1 << 20) << " MB";
        EXPECT_EQ(output.size(), kKeptOutputHead + kKeptOutputTail + std::string("\n[...  bytes left out ...]\n").size() +
                                     std::to_string(kPrinted - kKeptOutputHead - kKeptOutputTail).size());
    }
}

}  // namespace
}  // namespace korvi
