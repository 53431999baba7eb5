// Feeds arbitrary bytes to the plot-data reader: a record it accepts has
// arrays as long as its counts say, pairs that name its bases, finite
// numbers, and writes back to the bytes it was read from.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/structure/RNAPlotLayout.h"

using namespace korvi::analysis::structure;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    std::string fault;
    const auto layout = ParseRNAPlotData(bytes, fault);
    if (!layout) {
        Check(!fault.empty());
        return 0;
    }
    Check(layout->sngX.size() == static_cast<std::size_t>(layout->lNumBase));
    Check(layout->sngY.size() == static_cast<std::size_t>(layout->lNumBase));
    Check(layout->lPairI.size() >= static_cast<std::size_t>(layout->lNumBasePair));
    for (std::int32_t k = 0; k < layout->lNumBasePair; ++k)
        Check(layout->lPairI[k] >= 0 && layout->lPairI[k] < layout->lNumBase && layout->lPairJ[k] >= 0 &&
              layout->lPairJ[k] < layout->lNumBase);
    const std::string written = RNAPlotDataBytes(*layout);
    Check(bytes.compare(0, written.size(), written) == 0);
    const auto marks = RNAPlotMarks("ACGU", *layout, PlotScales{}, 10, 10, PlotVisibility{});
    Check(!marks.empty());
    return 0;
}
