// Feeds arbitrary bytes to the peak-list reader of peptide mass
// fingerprinting: every mass it keeps is finite and positive, and there are
// never more masses than lines; a line it cannot read is refused, never
// anything else thrown.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/genomics/PMF.h"
#include "foundation/RunError.h"

using namespace korvi::analysis::genomics;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<double> masses;
    try {
        masses = ReadPeakList(text, "fuzz");
    } catch (const korvi::RunError& refused) {
        Check(refused.isRefusal());
        return 0;
    }
    std::size_t breaks = 0;
    for (const char c : text) breaks += c == '\n' || c == '\r';
    Check(masses.size() <= breaks + 1);
    for (const double m : masses) Check(std::isfinite(m) && m > 0);
    return 0;
}
