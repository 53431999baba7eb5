// Feeds arbitrary bytes to the reader of .ITE reference files under each of
// the four grouping methods. Reading either raises a RunError or gives
// weights between 0 and 1; but for the method that drops Y-ending codons
// after weighing, the largest weight of the used codons is 1.

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "analysis/codonusage/mGPR.h"
#include "foundation/RunError.h"

namespace {

const std::string& ScratchFile() {
    static const std::string path = [] {
        char name[] = "/tmp/qelfuzziteXXXXXX";
        const int fd = mkstemp(name);
        if (fd >= 0) close(fd);
        return std::string(name);
    }();
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    {
        std::ofstream out(ScratchFile(), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    for (int method = 0; method < 4; ++method) {
        std::array<double, 64> weights{};
        std::array<bool, 64> used{};
        std::string name;
        try {
            korvi::analysis::codonusage::ReadITEWeights(ScratchFile(), weights, name, method, used);
        } catch (const korvi::RunError&) {
            return 0;
        }
        double largest = 0;
        for (std::size_t x = 0; x < 64; ++x) {
            if (!(weights[x] >= 0 && weights[x] <= 1)) __builtin_trap();
            if (used[x]) largest = std::max(largest, weights[x]);
        }
        if (method != 3 && largest != 0 && largest != 1) __builtin_trap();
    }
    return 0;
}
