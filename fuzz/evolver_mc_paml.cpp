// Feeds arbitrary bytes to the reader of evolver's simulated data sets
// (mc.paml). The first three bytes give the sequences per set, the sites and
// the sets expected. A read either gives exactly that many sequences of that
// many letters, or fails (with a reason, or a RunError for a size beyond any
// count) and leaves the output as it was.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "analysis/simulation/EvolverCalls.h"
#include "foundation/RunError.h"

using korvi::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const std::int32_t lNumSeq = 1 + data[0] % 8, lNumSite = 1 + data[1] % 64, lNumSet = 1 + data[2] % 4;
    const std::string text(reinterpret_cast<const char*>(data + 3), size - 3);
    const std::vector<std::string> kept{"kept"};
    std::vector<std::string> out = kept;
    std::string why;
    try {
        if (!korvi::analysis::simulation::ReadMcPaml(text, lNumSeq, lNumSite, lNumSet, out, why)) {
            Check(!why.empty() && out == kept);
            return 0;
        }
    } catch (const korvi::RunError&) {
        Check(out == kept);
        return 0;
    }
    Check(out.size() == std::size_t(lNumSeq) * lNumSet);
    for (const std::string& seq : out) Check(seq.size() == std::size_t(lNumSite));
    return 0;
}
