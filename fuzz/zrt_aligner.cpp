// Drives the ZRT multiple aligner with arbitrary sequences and parameters:
// the first bytes choose the penalties, the scoring and the alphabet, the
// rest, cut at newlines, are the sequences. Whatever it accepts comes back
// as one row per sequence, all of one length, each its sequence without
// gaps, with an order array that is a permutation.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "align/zrt/mapMainDll.h"

using namespace korvi::align;

namespace {

void Check(bool condition) {
    if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    const std::int32_t lc = data[0] % 40, open = data[1] % 50 - 2, extend = data[2] % 20 - 1;
    const std::int32_t match = data[3] % 10 - 1, mismatch = -(data[4] % 10);
    const bool matrix = data[5] & 1;
    std::vector<std::string> seqs(1);
    for (std::size_t k = 6; k < size && seqs.size() <= 20; ++k) {
        const char c = static_cast<char>(data[k]);
        if (c == '\n')
            seqs.emplace_back();
        else if (c != ' ' && seqs.back().size() < 30)
            seqs.back() += c;
    }
    std::string names, joined;
    for (std::size_t k = 0; k < seqs.size(); ++k) {
        names += (k ? " xzxz" : "xzxz") + std::to_string(k);
        joined += (k ? " " : "") + seqs[k];
    }
    std::vector<std::int32_t> packed(300);
    for (std::size_t k = 0; k < packed.size(); ++k) packed[k] = static_cast<std::int32_t>(k % 11) - 5;
    std::string error, out;
    std::vector<std::int32_t> order;
    const auto n = static_cast<std::int32_t>(seqs.size());
    if (mapMainDll(names, static_cast<std::int32_t>(names.size()), joined, static_cast<std::int32_t>(joined.size()), n,
                   lc, mismatch, match, open, extend, matrix, "ARNDCQEGHILKMFPSTWYVBZX", 23, packed.data(), error, out,
                   order) != 1) {
        Check(!error.empty());
        return 0;
    }
    const std::vector<std::string> rows = ZrtRows(out);
    Check(rows.size() == seqs.size() && order.size() == seqs.size());
    std::vector<std::int32_t> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    for (std::int32_t k = 0; k < n; ++k) Check(sorted[static_cast<std::size_t>(k)] == k);
    for (std::size_t m = 0; m < rows.size(); ++m) {
        Check(rows[m].size() == rows[0].size());
        std::string bare = rows[m], input = seqs[static_cast<std::size_t>(order[m])];
        bare.erase(std::remove(bare.begin(), bare.end(), '-'), bare.end());
        input.erase(std::remove(input.begin(), input.end(), '-'), input.end());
        Check(bare == input);
    }
    return 0;
}
