// Feeds arbitrary bytes to the reader of the two log-likelihoods of the
// clock test's baseml output. A read either fails with a RunError or gives
// two finite numbers.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RunError.h"
#include "phylo/clock/ClockLRT.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try {
        double L0 = 0.0, L1 = 0.0;
        korvi::phylo::clock::ReadClockLnL(bytes, L0, L1);
        if (std::isnan(L0) || std::isnan(L1)) __builtin_trap();
    } catch (const korvi::RunError&) {
    }
    return 0;
}
