// The continuous trait tables of the contrasts (the PHYLIP-like layout and the
// tab-delimited layout with variables in rows; the first byte chooses) on
// arbitrary bytes: a table of the announced size, or a message, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/comparative/ContrastCNT.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4000) return 0;
    const bool phylip = data[0] & 1u;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    korvi::analysis::comparative::ContrastTraits traits;
    const std::string problem = korvi::analysis::comparative::ReadContrastTraits(text, "fuzz.txt", phylip, traits);
    if (!problem.empty()) return 0;
    if (traits.species.empty() || traits.variables.empty() || traits.values.size() != traits.species.size())
        std::abort();
    for (const auto& row : traits.values)
        if (row.size() != traits.variables.size()) std::abort();
    return 0;
}
