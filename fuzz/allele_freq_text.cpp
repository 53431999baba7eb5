// The allele-frequency file reader and the distances on arbitrary bytes:
// matrices or a message, never a crash or a negative or non-finite distance;
// the first line's count of loci and a microsatellite file's repeat sizes:
// numbers or a refusal.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "distance/AlleleFreq.h"
#include "foundation/RunError.h"
#include "seqio/buffer/OtherDataFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 2000) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (korvi::seqio::LociOnFirstLine(text) < 0 && text.find('-') == std::string::npos) std::abort();
    std::string withoutRepeats = text;
    std::vector<std::int32_t> repeats;
    try {
        korvi::seqio::TakeRepeatSection(withoutRepeats, repeats, "fuzz.txt");
        for (std::int32_t size : repeats)
            if (size < 0) std::abort();
    } catch (const korvi::RunError& error) {
        if (!error.isRefusal()) std::abort();
    }
    korvi::distance::AlleleFreqData parsed;
    std::string error;
    if (!korvi::distance::ParseAlleleFreqText(text, parsed, error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    if (static_cast<long>(parsed.lNumPop) * parsed.lNumAllele > 200000) return 0;
    for (auto model : {korvi::distance::AlleleModel::CavalliSforza, korvi::distance::AlleleModel::Nei,
                       korvi::distance::AlleleModel::Reynolds}) {
        korvi::numeric::Matrix D;
        try {
            korvi::distance::AlleleFreqDistMatrix(model, parsed, D, nullptr, {});
        } catch (const korvi::RunError&) {
            continue;
        }
        for (int i = 1; i < parsed.lNumPop; ++i)
            for (int j = 0; j < i; ++j)
                if (!std::isfinite(D(i, j)) || D(i, j) < -1e-12) std::abort();
    }
    return 0;
}
