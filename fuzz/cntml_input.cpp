// Feeds arbitrary bytes to the reader of continuous characters and allele
// frequencies, in both modes and with user trees asked for: a read either
// fails with a RunError or gives a data set sized as its switches say.

#include <cstddef>
#include <cstdint>
#include <string>

#include "analysis/comparative/CntMLInput.h"
#include "foundation/RunError.h"

using namespace korvi::analysis::comparative;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::uint8_t switches = size > 0 ? data[0] : 0;
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        CntMLData set;
        std::string message;
        if (!ReadCntMLText(text, set, message)) return 0;
        ContMLParam param;
        param.iContChar = DetectGeneFrequencies(set) && (switches & 1) == 0 ? 0 : 1;
        param.iAllAlleles = (switches & 2) ? 1 : 0;
        param.iUserTree = (switches & 4) ? 1 : 0;
        ReadSpeciesNames(set, param.iContChar);
        PrepareCntMLData(set, param);
        if (set.matrix.rows() != static_cast<std::size_t>(param.lNumSpecies) ||
            set.matrix.cols() != static_cast<std::size_t>(param.lNumTotalCol) ||
            set.names.size() != static_cast<std::size_t>(param.lNumSpecies) ||
            set.userTrees.empty())
            __builtin_trap();
    } catch (const korvi::RunError&) {
    }
    return 0;
}
