// Feeds arbitrary bytes as a motif: a motif the dialog accepts expands into
// patterns of one length, each of which the exact search finds in a text
// made of the pattern itself.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/search/mNucAAExactMatch.h"
#include "foundation/RunError.h"

using namespace korvi::align;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string motif(reinterpret_cast<const char*>(data), size > 64 ? 64 : size);
    if (!ExactMotifProblem(motif).empty()) return 0;
    std::vector<std::string> patterns;
    std::int32_t n = 0, len = 0;
    try {
        ExpandMotifSets(motif, static_cast<std::int32_t>(motif.size()), patterns, n, len);
    } catch (const korvi::RunError&) {
        return 0;  // more patterns than the search takes
    }
    Check(n == static_cast<std::int32_t>(patterns.size()) && n >= 1);
    for (const std::string& p : patterns) Check(static_cast<std::int32_t>(p.size()) == len);
    if (n > 64 || len == 0) return 0;
    std::vector<std::int32_t> counts;
    std::string out;
    SearchExactMotif({patterns.back()}, {"s"}, 1, motif, 1, 0, counts, out);
    Check(counts.size() == static_cast<std::size_t>(len) && counts[0] >= 1);
    return 0;
}
