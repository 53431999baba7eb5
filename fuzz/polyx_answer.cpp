// The answer of the poly-X search on arbitrary text: a query whose lengths
// make sense, or the type-mismatch error with its message, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "analysis/motifs/PolyRuns.h"
#include "foundation/CatchError.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 200) return 0;
    const std::string answer(reinterpret_cast<const char*>(data), size);
    korvi::motifs::PolyXQuery q;
    const auto error = korvi::CatchRunError([&] { q = korvi::motifs::ParsePolyXAnswer(answer); });
    if (error) {
        if (error->number != 13 || error->description.empty()) std::abort();
        return 0;
    }
    using korvi::motifs::PolyRunKind;
    if (q.minSeqLen < 0) std::abort();
    if (q.kind == PolyRunKind::Exact && q.runLength < 1) std::abort();
    if (q.kind == PolyRunKind::Interrupted && (q.interruptedAt < 1 || q.interruptedAt > q.runLength)) std::abort();
    if (q.kind == PolyRunKind::Range && (q.shortest < 1 || q.longest < q.shortest)) std::abort();
    return 0;
}
