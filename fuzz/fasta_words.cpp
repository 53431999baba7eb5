// Feeds arbitrary bytes as a query and a target (split at the first byte's
// position) to the k-tuple engine: every count of a diagonal is at most the
// words that fit on it, and the one-to-many best diagonal is the largest of
// the pair search's counts.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/search/FASTA2Seq.h"
#include "foundation/Host.h"

using namespace korvi::align;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) return 0;
    const bool nuc = data[0] & 1;
    const auto K = static_cast<std::int16_t>(1 + data[1] % 3);
    const std::string text(reinterpret_cast<const char*>(data) + 2, std::min<std::size_t>(size - 2, 400));
    const std::size_t cut = text.size() / 2;
    const std::string q = EncodeForWordSearch(text.substr(0, cut), nuc), t = EncodeForWordSearch(text.substr(cut), nuc);
    const auto LQ = static_cast<std::int32_t>(q.size()), LT = static_cast<std::int32_t>(t.size());
    if (LT <= K || LQ + LT < 2 * K) return 0;
    std::string out;
    std::int32_t n = 0;
    std::vector<std::int32_t> shifts, counts, best, bestShift;
    Check(FastaSearch(q, t, LQ, LT, nuc, K, 1e300, out, n, shifts, counts));
    Check(n == LT + LQ - 2 * K + 1);
    for (std::int32_t k = 0; k < n; ++k) {
        const std::int32_t s = shifts[static_cast<std::size_t>(k)];
        const std::int32_t overlap = std::min(LQ, LT - s) - std::max(0, -s);
        Check(counts[static_cast<std::size_t>(k)] <= std::max(overlap - K + 1, 0));
    }
    FASta1toN(q, {t}, "", {}, LQ, {LT}, 1, nuc, K, 1, out, 0, 0, true, &best, &bestShift);
    Check(best[0] == *std::max_element(counts.begin(), counts.end()));
    return 0;
}
