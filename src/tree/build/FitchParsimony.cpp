#include "tree/build/FitchParsimony.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <deque>
#include <immintrin.h>
#include <numeric>
#include <optional>
#include <unordered_set>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "tree/model/MyNode.h"

namespace korvi::tree {

std::uint8_t NucleotideSet(char c) {
    switch (c) {
        case 'A': case 'a': return 1;
        case 'C': case 'c': return 2;
        case 'G': case 'g': return 4;
        case 'T': case 't': case 'U': case 'u': return 8;
        case 'M': case 'm': return 1 | 2;
        case 'R': case 'r': return 1 | 4;
        case 'W': case 'w': return 1 | 8;
        case 'S': case 's': return 2 | 4;
        case 'Y': case 'y': return 2 | 8;
        case 'K': case 'k': return 4 | 8;
        case 'V': case 'v': return 1 | 2 | 4;
        case 'H': case 'h': return 1 | 2 | 8;
        case 'D': case 'd': return 1 | 4 | 8;
        case 'B': case 'b': return 2 | 4 | 8;
        default: return 15;
    }
}

FitchSites::FitchSites(const std::vector<std::string_view>& rows, std::int32_t length,
                       const std::vector<std::int32_t>& keep)
    : n_(static_cast<std::int32_t>(rows.size())) {
    if (keep.empty()) {
        columns_.resize(static_cast<std::size_t>(std::max(length, 0)));
        std::iota(columns_.begin(), columns_.end(), 0);
    } else {
        columns_ = keep;
    }
    blocks_ = std::max<std::int32_t>(1, (sites() + 63) / 64);
    tips_.assign(static_cast<std::size_t>(n_) * words(), ~std::uint64_t{0});
    for (std::int32_t i = 0; i < n_; ++i) {
        std::uint64_t* t = tips_.data() + static_cast<std::size_t>(i) * words();
        const std::string_view row = rows[static_cast<std::size_t>(i)];
        for (std::int32_t k = 0; k < sites(); ++k) {
            const std::size_t col = static_cast<std::size_t>(columns_[static_cast<std::size_t>(k)]);
            const std::uint8_t set = NucleotideSet(col < row.size() ? row[col] : '-');
            const std::uint64_t bit = std::uint64_t{1} << (k % 64);
            std::uint64_t* block = t + 4 * (k / 64);
            for (int s = 0; s < 4; ++s)
                if (!(set >> s & 1)) block[s] &= ~bit;
        }
    }
}

namespace {

// The four words of a block (its sites' sets of each nucleotide) as one value.
using BlockWords = std::uint64_t __attribute__((vector_size(32)));

// Sites of one block of a source packed, in order, as sites of one block of
// a copy: the copy's block `toBlock` receives, shifted from `fromBit` to
// `toBit`, the sites of the source's block `fromBlock` that `kept` keeps.
struct SiteRun {
    std::int32_t fromBlock, toBlock;
    int fromBit, toBit;
    std::uint64_t kept;
};

// The runs that place the listed sites one after the other (a bootstrap
// sample in order gives runs of one or two sites).
std::vector<SiteRun> RunsOf(const std::vector<std::int32_t>& sites) {
    std::vector<SiteRun> runs;
    std::int32_t next = -1;  // the site that would lengthen the last run
    for (std::int32_t m = 0; m < static_cast<std::int32_t>(sites.size()); ++m) {
        const std::int32_t k = sites[static_cast<std::size_t>(m)];
        if (k == next && k % 64 != 0 && m % 64 != 0)
            runs.back().kept |= std::uint64_t{1} << (k % 64 - runs.back().fromBit);
        else
            runs.push_back({k / 64, m / 64, k % 64, m % 64, 1});
        next = k + 1;
    }
    return runs;
}

// The runs copied from each of n tips of a source into those of a copy (a
// tip `sourceWords` and `words` after the one before); the copy's blocks
// start empty but for the sites past its end.
[[gnu::target_clones("avx2", "default")]] void CopyRuns(const std::vector<SiteRun>& runs, std::int32_t n,
                                                     const std::uint64_t* source, std::int32_t sourceWords,
                                                     std::uint64_t* copy, std::int32_t words) {
    for (std::int32_t i = 0; i < n; ++i, source += sourceWords, copy += words) {
        for (const SiteRun& r : runs) {
            BlockWords in, out;
            std::memcpy(&in, source + 4 * r.fromBlock, sizeof in);
            std::memcpy(&out, copy + 4 * r.toBlock, sizeof out);
            out |= (in >> r.fromBit & r.kept) << r.toBit;
            std::memcpy(copy + 4 * r.toBlock, &out, sizeof out);
        }
    }
}

}  // namespace

FitchSites::FitchSites(const FitchSites& from, const std::vector<std::int32_t>& packedSites) : n_(from.n_) {
    columns_.reserve(packedSites.size());
    for (const std::int32_t k : packedSites) columns_.push_back(from.column(k));
    blocks_ = std::max<std::int32_t>(1, (sites() + 63) / 64);
    tips_.assign(static_cast<std::size_t>(n_) * words(), 0);
    const std::int32_t lastSites = sites() - 64 * (blocks_ - 1);
    if (lastSites < 64)
        for (std::int32_t i = 0; i < n_; ++i)
            std::fill_n(tips_.data() + static_cast<std::size_t>(i) * words() + 4 * (blocks_ - 1), 4,
                        ~std::uint64_t{0} << lastSites);
    if (n_ > 0) CopyRuns(RunsOf(packedSites), n_, from.tip(0), from.words(), tips_.data(), words());
}

void SplitInformativeColumns(const std::vector<std::string_view>& rows, std::int32_t length,
                             std::vector<std::int32_t>& informative, std::int64_t& constantSteps) {
    informative.clear();
    constantSteps = 0;
    for (std::int32_t j = 0; j < length; ++j) {
        std::array<int, 16> count{};
        bool ambiguous = false;
        for (const std::string_view row : rows) {
            const std::uint8_t set = NucleotideSet(static_cast<std::size_t>(j) < row.size() ? row[j] : '-');
            ambiguous |= std::popcount(set) != 1;
            ++count[set];
        }
        int kinds = 0, repeated = 0;
        for (const int c : count) {
            kinds += c > 0;
            repeated += c > 1;
        }
        if (ambiguous || repeated >= 2)
            informative.push_back(j);
        else
            constantSteps += kinds - 1;
    }
}

namespace {

// Fitch's join of two state sets over `blocks` blocks; returns the steps.
[[gnu::always_inline]] inline std::int64_t FitchJoinAnyCpu(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b, std::int32_t blocks) {
    std::int64_t steps = 0;
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, b += 4, out += 4) {
        const std::uint64_t i0 = a[0] & b[0], i1 = a[1] & b[1], i2 = a[2] & b[2], i3 = a[3] & b[3];
        const std::uint64_t none = ~(i0 | i1 | i2 | i3);
        steps += std::popcount(none);
        out[0] = i0 | (none & (a[0] | b[0]));
        out[1] = i1 | (none & (a[1] | b[1]));
        out[2] = i2 | (none & (a[2] | b[2]));
        out[3] = i3 | (none & (a[3] | b[3]));
    }
    return steps;
}

// Fitch's join of two state sets over `blocks` blocks, the steps left uncounted.
inline void JoinSetsAnyCpu(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b, std::int32_t blocks) {
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, b += 4, out += 4) {
        const std::uint64_t i0 = a[0] & b[0], i1 = a[1] & b[1], i2 = a[2] & b[2], i3 = a[3] & b[3];
        const std::uint64_t none = ~(i0 | i1 | i2 | i3);
        out[0] = i0 | (none & (a[0] | b[0]));
        out[1] = i1 | (none & (a[1] | b[1]));
        out[2] = i2 | (none & (a[2] | b[2]));
        out[3] = i3 | (none & (a[3] | b[3]));
    }
}

// Steps that joining the subtree with set s onto the edge between sets a and
// b adds; stops counting once above `limit`.
[[gnu::always_inline]] inline std::int64_t InsertionStepsAnyCpu(const std::uint64_t* a, const std::uint64_t* b, const std::uint64_t* s,
                                   std::int32_t blocks, std::int64_t limit) {
    std::int64_t steps = 0;
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, b += 4, s += 4) {
        const std::uint64_t i0 = a[0] & b[0], i1 = a[1] & b[1], i2 = a[2] & b[2], i3 = a[3] & b[3];
        const std::uint64_t none = ~(i0 | i1 | i2 | i3);
        const std::uint64_t x0 = i0 | (none & (a[0] | b[0])), x1 = i1 | (none & (a[1] | b[1]));
        const std::uint64_t x2 = i2 | (none & (a[2] | b[2])), x3 = i3 | (none & (a[3] | b[3]));
        steps += std::popcount(~((x0 & s[0]) | (x1 & s[1]) | (x2 & s[2]) | (x3 & s[3])));
        if (steps > limit) return steps;
    }
    return steps;
}

// Sites where the sets a and s share no state; stops counting once above `limit`.
[[gnu::always_inline]] inline std::int64_t DisjointSitesAnyCpu(const std::uint64_t* a, const std::uint64_t* s,
                                                             std::int32_t blocks, std::int64_t limit) {
    std::int64_t steps = 0;
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, s += 4) {
        steps += std::popcount(~((a[0] & s[0]) | (a[1] & s[1]) | (a[2] & s[2]) | (a[3] & s[3])));
        if (steps > limit) return steps;
    }
    return steps;
}

// Of the sets whose first `blocks` blocks lie one after the other from
// `first`, those from the `from`-th on whose first blocks share no state with
// those of s at no more than `limit` sites, into `out`.
[[gnu::always_inline]] inline void CheapFirstBlocksAnyCpu(const std::uint64_t* first, const std::uint64_t* s,
                                                        std::int32_t blocks, std::size_t from, std::size_t count,
                                                        std::int64_t limit, std::vector<std::int32_t>& out) {
    const std::size_t stride = 4 * static_cast<std::size_t>(blocks);
    for (std::size_t k = from; k < count; ++k)
        if (DisjointSitesAnyCpu(first + stride * k, s, blocks, limit) <= limit) out.push_back(static_cast<std::int32_t>(k));
}

// Of the sets whose first `blocks` blocks lie one after the other from
// `first`, those listed in `listed` (in order) whose first blocks share no
// state with those of s at no more than `limit` sites, into `out`.
[[gnu::always_inline]] inline void CheapListedBlocksAnyCpu(const std::uint64_t* first, const std::uint64_t* s,
                                                         std::int32_t blocks, const std::vector<std::int32_t>& listed,
                                                         std::int64_t limit, std::vector<std::int32_t>& out) {
    const std::size_t stride = 4 * static_cast<std::size_t>(blocks);
    for (const std::int32_t k : listed)
        if (DisjointSitesAnyCpu(first + stride * static_cast<std::size_t>(k), s, blocks, limit) <= limit) out.push_back(k);
}

// The kernels above compiled once more for processors with a population
// count instruction (where the search spends most of its time), chosen at run time.
const bool kHasPopcnt = __builtin_cpu_supports("popcnt");

[[gnu::target("popcnt")]] std::int64_t FitchJoinPopcnt(std::uint64_t* out, const std::uint64_t* a,
                                                      const std::uint64_t* b, std::int32_t blocks) {
    return FitchJoinAnyCpu(out, a, b, blocks);
}

[[gnu::target("popcnt")]] std::int64_t InsertionStepsPopcnt(const std::uint64_t* a, const std::uint64_t* b,
                                                           const std::uint64_t* s, std::int32_t blocks,
                                                           std::int64_t limit) {
    return InsertionStepsAnyCpu(a, b, s, blocks, limit);
}

[[gnu::target("popcnt")]] std::int64_t DisjointSitesPopcnt(const std::uint64_t* a, const std::uint64_t* s,
                                                          std::int32_t blocks, std::int64_t limit) {
    return DisjointSitesAnyCpu(a, s, blocks, limit);
}

[[gnu::target("popcnt")]] void CheapFirstBlocksPopcnt(const std::uint64_t* first, const std::uint64_t* s,
                                                      std::int32_t blocks, std::size_t from, std::size_t count,
                                                      std::int64_t limit, std::vector<std::int32_t>& out) {
    CheapFirstBlocksAnyCpu(first, s, blocks, from, count, limit, out);
}

[[gnu::target("popcnt")]] void CheapListedBlocksPopcnt(const std::uint64_t* first, const std::uint64_t* s,
                                                       std::int32_t blocks, const std::vector<std::int32_t>& listed,
                                                       std::int64_t limit, std::vector<std::int32_t>& out) {
    CheapListedBlocksAnyCpu(first, s, blocks, listed, limit, out);
}

// The kernels the search spends most of its time in once more for
// processors with AVX2, a block (the four words of 64 sites) in one register.
const bool kHasAvx2 = kHasPopcnt && __builtin_cpu_supports("avx2");

// Every lane the OR of the four lanes of x.
[[gnu::target("avx2")]] inline __m256i OrOfLanes(__m256i x) {
    x = _mm256_or_si256(x, _mm256_permute4x64_epi64(x, 0xB1));  // lanes 1 0 3 2
    return _mm256_or_si256(x, _mm256_permute4x64_epi64(x, 0x4E));  // lanes 2 3 0 1
}

[[gnu::target("avx2")]] inline __m256i LoadBlock(const std::uint64_t* block) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(block));
}

// Fitch's join of one block; `shared` receives in every lane the sites where
// a and b share a state.
[[gnu::target("avx2")]] inline __m256i JoinBlock(const std::uint64_t* a, const std::uint64_t* b, __m256i& shared) {
    const __m256i va = LoadBlock(a), vb = LoadBlock(b);
    const __m256i both = _mm256_and_si256(va, vb);
    shared = OrOfLanes(both);
    return _mm256_or_si256(both, _mm256_andnot_si256(shared, _mm256_or_si256(va, vb)));
}

// Sites of the lanes' first word that are not set.
[[gnu::target("avx2,popcnt")]] inline std::int64_t UnsetSites(__m256i x) {
    return std::popcount(~static_cast<std::uint64_t>(_mm_cvtsi128_si64(_mm256_castsi256_si128(x))));
}

[[gnu::target("avx2,popcnt")]] std::int64_t FitchJoinAvx2(std::uint64_t* out, const std::uint64_t* a,
                                                         const std::uint64_t* b, std::int32_t blocks) {
    std::int64_t steps = 0;
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, b += 4, out += 4) {
        __m256i shared;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), JoinBlock(a, b, shared));
        steps += UnsetSites(shared);
    }
    return steps;
}

[[gnu::target("avx2")]] void JoinSetsAvx2(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b,
                                          std::int32_t blocks) {
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, b += 4, out += 4) {
        __m256i shared;
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), JoinBlock(a, b, shared));
    }
}

[[gnu::target("avx2,popcnt")]] inline std::int64_t DisjointSitesAvx2(const std::uint64_t* a, const std::uint64_t* s,
                                                                    std::int32_t blocks, std::int64_t limit) {
    std::int64_t steps = 0;
    for (std::int32_t w = 0; w < blocks; ++w, a += 4, s += 4) {
        steps += UnsetSites(OrOfLanes(_mm256_and_si256(LoadBlock(a), LoadBlock(s))));
        if (steps > limit) return steps;
    }
    return steps;
}

[[gnu::target("avx2,popcnt")]] void CheapFirstBlocksAvx2(const std::uint64_t* first, const std::uint64_t* s,
                                                        std::int32_t blocks, std::size_t from, std::size_t count,
                                                        std::int64_t limit, std::vector<std::int32_t>& out) {
    const std::size_t stride = 4 * static_cast<std::size_t>(blocks);
    for (std::size_t k = from; k < count; ++k)
        if (DisjointSitesAvx2(first + stride * k, s, blocks, limit) <= limit) out.push_back(static_cast<std::int32_t>(k));
}

[[gnu::target("avx2,popcnt")]] void CheapListedBlocksAvx2(const std::uint64_t* first, const std::uint64_t* s,
                                                         std::int32_t blocks, const std::vector<std::int32_t>& listed,
                                                         std::int64_t limit, std::vector<std::int32_t>& out) {
    const std::size_t stride = 4 * static_cast<std::size_t>(blocks);
    for (const std::int32_t k : listed)
        if (DisjointSitesAvx2(first + stride * static_cast<std::size_t>(k), s, blocks, limit) <= limit) out.push_back(k);
}

// The kernels asked for, or the next slower ones the processor has.
FitchKernels Available(FitchKernels asked) {
    if (asked == FitchKernels::Avx2 && !kHasAvx2) asked = FitchKernels::Popcnt;
    if (asked == FitchKernels::Popcnt && !kHasPopcnt) asked = FitchKernels::Plain;
    return asked;
}

// The kernels of kind K (which the processor must have), chosen at compile
// time: the search is made once for each kind, so that choosing costs
// nothing where it spends its time.
template <FitchKernels K>
inline std::int64_t FitchJoin(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b, std::int32_t blocks) {
    if constexpr (K == FitchKernels::Avx2)
        return FitchJoinAvx2(out, a, b, blocks);
    else if constexpr (K == FitchKernels::Popcnt)
        return FitchJoinPopcnt(out, a, b, blocks);
    else
        return FitchJoinAnyCpu(out, a, b, blocks);
}

template <FitchKernels K>
inline void JoinSets(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b, std::int32_t blocks) {
    if constexpr (K == FitchKernels::Avx2)
        JoinSetsAvx2(out, a, b, blocks);
    else
        JoinSetsAnyCpu(out, a, b, blocks);
}

template <FitchKernels K>
inline std::int64_t InsertionSteps(const std::uint64_t* a, const std::uint64_t* b, const std::uint64_t* s,
                                   std::int32_t blocks, std::int64_t limit) {
    if constexpr (K == FitchKernels::Plain)
        return InsertionStepsAnyCpu(a, b, s, blocks, limit);
    else
        return InsertionStepsPopcnt(a, b, s, blocks, limit);
}

template <FitchKernels K>
inline std::int64_t DisjointSites(const std::uint64_t* a, const std::uint64_t* s, std::int32_t blocks,
                                  std::int64_t limit) {
    if constexpr (K == FitchKernels::Avx2)
        return DisjointSitesAvx2(a, s, blocks, limit);
    else if constexpr (K == FitchKernels::Popcnt)
        return DisjointSitesPopcnt(a, s, blocks, limit);
    else
        return DisjointSitesAnyCpu(a, s, blocks, limit);
}

template <FitchKernels K>
inline void CheapFirstBlocks(const std::uint64_t* first, const std::uint64_t* s, std::int32_t blocks,
                             std::size_t from, std::size_t count, std::int64_t limit, std::vector<std::int32_t>& out) {
    if constexpr (K == FitchKernels::Avx2)
        CheapFirstBlocksAvx2(first, s, blocks, from, count, limit, out);
    else if constexpr (K == FitchKernels::Popcnt)
        CheapFirstBlocksPopcnt(first, s, blocks, from, count, limit, out);
    else
        CheapFirstBlocksAnyCpu(first, s, blocks, from, count, limit, out);
}

template <FitchKernels K>
inline void CheapListedBlocks(const std::uint64_t* first, const std::uint64_t* s, std::int32_t blocks,
                              const std::vector<std::int32_t>& listed, std::int64_t limit,
                              std::vector<std::int32_t>& out) {
    if constexpr (K == FitchKernels::Avx2)
        CheapListedBlocksAvx2(first, s, blocks, listed, limit, out);
    else if constexpr (K == FitchKernels::Popcnt)
        CheapListedBlocksPopcnt(first, s, blocks, listed, limit, out);
    else
        CheapListedBlocksAnyCpu(first, s, blocks, listed, limit, out);
}

// FitchJoin with the fastest kernels the processor has.
std::int64_t FitchJoinOnThisCpu(std::uint64_t* out, const std::uint64_t* a, const std::uint64_t* b,
                                std::int32_t blocks) {
    switch (Available(FitchKernels::Avx2)) {
        case FitchKernels::Avx2: return FitchJoin<FitchKernels::Avx2>(out, a, b, blocks);
        case FitchKernels::Popcnt: return FitchJoin<FitchKernels::Popcnt>(out, a, b, blocks);
        default: return FitchJoin<FitchKernels::Plain>(out, a, b, blocks);
    }
}

void AddSiteSteps(const FitchSites& data, std::int32_t block, std::uint64_t none, std::int32_t* siteSteps) {
    while (none) {
        const int bit = std::countr_zero(none);
        none &= none - 1;
        const std::int32_t k = block * 64 + bit;
        if (k < data.sites()) ++siteSteps[data.column(k)];
    }
}

// Fitch over a node of any number of children: the states shared by most
// children, and per site the children that lack them.
std::int64_t ScoreNode(const FitchSites& data, const MyNode& node, std::vector<std::uint64_t>& out,
                       std::int32_t* siteSteps) {
    const std::int32_t words = data.words();
    if (node.Children.empty()) {
        if (node.Index < 0 || node.Index >= data.taxa()) RaiseError(errnum::SubscriptOutOfRange, "ScoreTree");
        const std::uint64_t* t = data.tip(node.Index);
        out.assign(t, t + words);
        return 0;
    }
    std::int64_t steps = 0;
    std::vector<std::vector<std::uint64_t>> child(node.Children.size());
    for (std::size_t c = 0; c < node.Children.size(); ++c)
        steps += ScoreNode(data, *node.Children[c], child[c], siteSteps);
    if (child.size() == 1) {
        out = std::move(child[0]);
        return steps;
    }
    out.assign(static_cast<std::size_t>(words), 0);
    if (child.size() == 2) {
        const std::int32_t blocks = words / 4;
        for (std::int32_t w = 0; w < blocks; ++w) {
            const std::uint64_t* a = child[0].data() + 4 * w;
            const std::uint64_t* b = child[1].data() + 4 * w;
            const std::uint64_t none = ~((a[0] & b[0]) | (a[1] & b[1]) | (a[2] & b[2]) | (a[3] & b[3]));
            if (siteSteps) AddSiteSteps(data, w, none, siteSteps);
        }
        return steps + FitchJoinOnThisCpu(out.data(), child[0].data(), child[1].data(), blocks);
    }
    const int k = static_cast<int>(child.size());
    for (std::int32_t site = 0; site < words / 4 * 64; ++site) {
        const std::int32_t w = site / 64;
        const std::uint64_t bit = std::uint64_t{1} << (site % 64);
        std::array<int, 4> count{};
        for (const auto& c : child)
            for (int s = 0; s < 4; ++s) count[static_cast<std::size_t>(s)] += (c[4 * w + s] & bit) != 0;
        const int most = *std::max_element(count.begin(), count.end());
        for (int s = 0; s < 4; ++s)
            if (count[static_cast<std::size_t>(s)] == most) out[static_cast<std::size_t>(4 * w + s)] |= bit;
        if (most < k && site < data.sites()) {
            steps += k - most;
            if (siteSteps) siteSteps[data.column(site)] += k - most;
        }
    }
    return steps;
}

// ---- the search ------------------------------------------------------------

// An unrooted binary tree: tips 0..n-1, inner nodes from n; every inner node
// has three neighbours, a tip one (slot 0). Unused slots hold -1.
using Adjacency = std::vector<std::array<std::int32_t, 3>>;

// The neighbourhoods a climb searches: a subtree pruned and regrafted
// elsewhere, or the tree cut on an edge and its two parts joined again on any
// pair of their edges.
enum class Rearrangements { PruneAndRegraft, BisectAndReconnect };

inline int SlotOf(const Adjacency& adj, std::int32_t u, std::int32_t v) {
    const auto& a = adj[static_cast<std::size_t>(u)];
    return a[0] == v ? 0 : a[1] == v ? 1 : 2;
}

template <FitchKernels K>
class SearchTree {
public:
    SearchTree(const FitchSites& data, std::int32_t outgroup, const ParsimonyShortcuts& shortcuts,
               RearrangementLog* log)
        : data_(data), n_(data.taxa()), blocks_(data.words() / 4), words_(data.words()), outgroup_(outgroup),
          shortcuts_(shortcuts), log_(log) {
        const std::size_t nodes = static_cast<std::size_t>(std::max(2 * n_ - 2, n_ + 1));
        adj_.assign(nodes, {-1, -1, -1});
        sets_.assign(nodes * 3 * static_cast<std::size_t>(words_), 0);
        scratch_.assign(sets_.size(), 0);
        cost_.assign(nodes * 3, 0);
        above_.assign(nodes * static_cast<std::size_t>(words_), 0);
        rerooted_.assign(nodes * static_cast<std::size_t>(words_), 0);
        parentOf_.assign(nodes, -1);
        parentStamp_.assign(nodes, 0);
        rest_.assign(nodes, {});
        edges_.assign(nodes * static_cast<std::size_t>(words_), 0);
        // The whole tree's edges (both ways round on its first) and the rest's own.
        edgeEnds_.assign(nodes * 2, {-1, -1});
        edgeHeads_.assign(nodes * 2 * 4 * kFirstBlocks, 0);
        heads_.assign(nodes * 3 * 4 * kFirstBlocks, 0);
        towardsHeads_.assign(nodes * 4 * kFirstBlocks, 0);
        placeOf_.assign(nodes, 0);
        spanOf_.assign(nodes, 0);
    }

    const Adjacency& adjacency() const { return adj_; }
    void setAdjacency(const Adjacency& adj) { adj_ = adj; }

    // Stepwise addition in the given order; returns the length.
    std::int64_t BuildByAddition(const std::vector<std::int32_t>& order) {
        std::fill(adj_.begin(), adj_.end(), std::array<std::int32_t, 3>{-1, -1, -1});
        const std::int32_t hub = n_;
        for (int k = 0; k < 3; ++k) Link(hub, k, order[static_cast<std::size_t>(k)]);
        std::int32_t nextInner = n_ + 1;
        root_ = order[0];
        for (std::size_t k = 3; k < order.size(); ++k) {
            const std::int32_t t = order[k];
            Compute(root_, adj_[static_cast<std::size_t>(root_)][0]);
            std::int64_t best = INT64_MAX;
            std::pair<std::int32_t, std::int32_t> where{-1, -1};
            ForEachEdge([&](std::int32_t u, std::int32_t v) {
                const std::int64_t extra =
                    InsertionSteps<K>(Set(sets_, u, v), Set(sets_, v, u), data_.tip(t), blocks_, StopAt(best));
                if (extra < best) {
                    best = extra;
                    where = {u, v};
                }
            });
            if (log_) log_->Note({t, where.first, where.second, best});
            Insert(nextInner++, t, where.first, where.second);
        }
        return Recompute();
    }

    // Length of the tree as it stands, every directed set brought up to date.
    std::int64_t Recompute() {
        const std::int32_t r = root_, s = adj_[static_cast<std::size_t>(r)][0];
        Compute(r, s);
        std::vector<std::uint64_t> tmp(static_cast<std::size_t>(words_));
        return Cost(cost_, r, s) + Cost(cost_, s, r) +
               FitchJoin<K>(tmp.data(), Set(sets_, r, s), Set(sets_, s, r), blocks_);
    }

    // A pruned subtree regrafted on the edge (u, v); with x >= 0 (tree
    // bisection and reconnection) the subtree first rerooted on the edge from
    // x to its neighbour y towards the pruning point.
    struct Move {
        std::int32_t p;
        int slot;
        std::int32_t u, v;
        std::int32_t x = -1, y = -1;
    };

    // The places a subtree is pruned from: each inner node p with each of
    // its three neighbours, numbered (p - n) * 3 + slot.
    std::int32_t PrunePlaces() const { return 3 * (n_ - 2); }
    std::int32_t PrunePlace(const Move& m) const { return (m.p - n_) * 3 + m.slot; }

    // Every rearrangement of the kind given of the tree (sets up to date)
    // that gives a tree of at most `limit` steps, the prune places taken in
    // turn from `first` round to the one before it: `visit(total, move)` sees
    // its length and returns true to stop the scan. The tree is left as it was.
    template <class Visit>
    bool ForEachRearrangement(std::int64_t limit, Rearrangements kind, Visit&& visit, std::int32_t first = 0) {
        std::vector<std::uint64_t> tmp(static_cast<std::size_t>(words_));
        std::vector<std::pair<std::int64_t, Move>> found;
        for (std::int32_t turn = 0; turn < PrunePlaces(); ++turn) {
            const std::int32_t place = (first + turn) % PrunePlaces();
            const std::int32_t p = n_ + place / 3;
            const int j = place % 3;
            const std::int32_t s = adj_[static_cast<std::size_t>(p)][static_cast<std::size_t>(j)];
            const std::int32_t a = adj_[static_cast<std::size_t>(p)][static_cast<std::size_t>((j + 1) % 3)];
            const std::int32_t b = adj_[static_cast<std::size_t>(p)][static_cast<std::size_t>((j + 2) % 3)];
            const std::uint64_t* subtree = Set(sets_, s, p);
            const std::uint64_t* fromA = Set(sets_, a, p);
            const std::uint64_t* fromB = Set(sets_, b, p);
            const std::int64_t subtreeCost = Cost(cost_, s, p);
            const std::int64_t rest =
                Cost(cost_, a, p) + Cost(cost_, b, p) + FitchJoin<K>(tmp.data(), fromA, fromB, blocks_);
            const std::int64_t room = std::max<std::int64_t>(limit - rest - subtreeCost, -1);
            // The rest of the tree, with a and b joined directly.
            adj_[static_cast<std::size_t>(a)][static_cast<std::size_t>(SlotOf(adj_, a, p))] = b;
            adj_[static_cast<std::size_t>(b)][static_cast<std::size_t>(SlotOf(adj_, b, p))] = a;
            if (shortcuts_.restByBlocks)
                PrepareRest(p, a, b);
            else
                JoinWholeRest(a, b);
            found.clear();
            ForEachCheapEdge(subtree, room, 1, [&](std::size_t k, std::int64_t steps) {
                found.push_back({rest + subtreeCost + steps, Move{p, j, edgeEnds_[k].first, edgeEnds_[k].second}});
            });
            if (kind == Rearrangements::BisectAndReconnect && s >= n_)
                ForEachRerooting(s, p, room, [&](std::int32_t x, std::int32_t y, const std::uint64_t* rerooted,
                                                 const std::vector<std::int32_t>& edges) {
                    ForEachCheapEdge(rerooted, room, edges, [&](std::size_t k, std::int64_t steps) {
                        found.push_back({rest + subtreeCost + steps,
                                         Move{p, j, edgeEnds_[k].first, edgeEnds_[k].second, x, y}});
                    });
                });
            adj_[static_cast<std::size_t>(a)][static_cast<std::size_t>(SlotOf(adj_, a, b))] = p;
            adj_[static_cast<std::size_t>(b)][static_cast<std::size_t>(SlotOf(adj_, b, a))] = p;
            for (const auto& [total, move] : found) {
                if (log_) log_->Note({move.p, move.slot, move.u, move.v, move.x, move.y, total});
                if (visit(total, move)) return true;
            }
        }
        return false;
    }

    // With a log that asks for them, notes every rearrangement of the kind
    // given of at most `length` and the log's slack, none taken.
    void NoteNeighbourhood(std::int64_t length, Rearrangements kind) {
        if (log_ && log_->neighbourhoods)
            ForEachRearrangement(length + log_->slack, kind, [](std::int64_t, const Move&) { return false; });
    }

    // The adjacency after the move (the tree itself is left alone).
    Adjacency Moved(const Move& m) const {
        Adjacency adj = adj_;
        auto& ap = adj[static_cast<std::size_t>(m.p)];
        const std::int32_t s = ap[static_cast<std::size_t>(m.slot)];
        const std::int32_t a = ap[static_cast<std::size_t>((m.slot + 1) % 3)];
        const std::int32_t b = ap[static_cast<std::size_t>((m.slot + 2) % 3)];
        Relink(adj, a, m.p, b);
        Relink(adj, b, m.p, a);
        Relink(adj, m.u, m.v, m.p);
        Relink(adj, m.v, m.u, m.p);
        ap[static_cast<std::size_t>((m.slot + 1) % 3)] = m.u;
        ap[static_cast<std::size_t>((m.slot + 2) % 3)] = m.v;
        if (m.x >= 0) {
            // s leaves the place between its two children and splits (x, y).
            std::int32_t c[2], k = 0;
            for (const std::int32_t z : adj[static_cast<std::size_t>(s)])
                if (z != m.p) c[k++] = z;
            Relink(adj, c[0], s, c[1]);
            Relink(adj, c[1], s, c[0]);
            Relink(adj, m.x, m.y, s);
            Relink(adj, m.y, m.x, s);
            adj[static_cast<std::size_t>(s)] = {m.p, m.x, m.y};
        }
        return adj;
    }

    // A key equal for equal unrooted topologies.
    std::string TopologyKey(const Adjacency& adj) const {
        const std::size_t wordsPerSplit = static_cast<std::size_t>((n_ + 63) / 64);
        std::vector<std::uint64_t> below(adj.size() * wordsPerSplit, 0);
        std::vector<std::uint64_t> hashes;
        std::vector<std::pair<std::int32_t, std::int32_t>> preorder;
        Walk(adj, adj[0][0], 0, [&](std::int32_t u, std::int32_t parent) { preorder.push_back({u, parent}); });
        for (auto it = preorder.rbegin(); it != preorder.rend(); ++it) {
            const auto [u, parent] = *it;
            std::uint64_t* mine = below.data() + static_cast<std::size_t>(u) * wordsPerSplit;
            if (u < n_) {
                mine[static_cast<std::size_t>(u) / 64] |= std::uint64_t{1} << (u % 64);
                continue;
            }
            for (const std::int32_t c : adj[static_cast<std::size_t>(u)])
                if (c != parent)
                    for (std::size_t w = 0; w < wordsPerSplit; ++w)
                        mine[w] |= below[static_cast<std::size_t>(c) * wordsPerSplit + w];
            std::uint64_t h = 1469598103934665603ull;
            for (std::size_t w = 0; w < wordsPerSplit; ++w) h = (h ^ mine[w]) * 1099511628211ull + (h >> 29);
            hashes.push_back(h);
        }
        std::sort(hashes.begin(), hashes.end());
        return std::string(reinterpret_cast<const char*>(hashes.data()), hashes.size() * sizeof(std::uint64_t));
    }

    // Rooted Newick on the outgroup's branch, sister subtrees in the order of
    // their smallest taxon.
    std::string Newick(const std::vector<std::string>& names) const {
        std::string text = "(" + names[static_cast<std::size_t>(outgroup_)] + ",";
        std::int32_t low = 0;
        text += Subtree(adj_[static_cast<std::size_t>(outgroup_)][0], outgroup_, names, low);
        return text + ");";
    }

private:
    // Per node x of the rest (PrepareRest): its set towards (a, b) and the two
    // it is joined from, its set away from (a, b), and the states of its edge
    // towards (a, b) (the two sets joined), shared by every subtree tried on it;
    // restReady and edgeReady count the blocks of each that are up to date;
    // the bookkeeping is that of the latest PrepareRest when its stamp is.
    struct RestSets {
        std::uint64_t* towards = nullptr;
        const std::uint64_t* above = nullptr;
        const std::uint64_t* sibling = nullptr;
        const std::uint64_t* away = nullptr;
        std::uint64_t* edge = nullptr;
        std::int32_t restReady = 0, edgeReady = 0;
        std::uint64_t stamp = 0;
    };

    // u's neighbour `from` becomes `to`.
    static void Relink(Adjacency& adj, std::int32_t u, std::int32_t from, std::int32_t to) {
        adj[static_cast<std::size_t>(u)][static_cast<std::size_t>(SlotOf(adj, u, from))] = to;
    }

    // The subtree at s (seen from p) rerooted on each of its edges (x, y), y
    // the neighbour towards s, other than the two at s (which give the subtree
    // as it is): `visit(x, y, set)` sees the root's state set. Only the smaller
    // part of a bisection is rerooted, the larger one receiving it on any of
    // its edges, so each reconnection is tried once (twice at an even split).
    // `visit(x, y, set, edges)` also receives a list of edges of the rest
    // that holds every edge on which that rerooting may add at most `limit`
    // steps (the rerootings are all made first).
    template <class F>
    void ForEachRerooting(std::int32_t s, std::int32_t p, std::int64_t limit, F&& visit) {
        if (2 * TaxaBeyond(s, p) > n_) return;
        inner_.clear();
        Walk(adj_, s, p, [&](std::int32_t x, std::int32_t parent) {
            inner_.push_back({x, parent});
            parentOf_[static_cast<std::size_t>(x)] = parent;
        });
        // above_ of x: the states of the subtree, x's own part left out.
        const std::size_t headWords = 4 * static_cast<std::size_t>(FirstBlocks());
        rootStates_.assign(headWords, 0);
        for (const auto& [x, y] : inner_) {
            if (x == s) continue;
            std::uint64_t* above = above_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words_);
            std::int32_t sibling = -1, grand = -1;
            for (const std::int32_t z : adj_[static_cast<std::size_t>(y)])
                if (z != x) (z == parentOf_[static_cast<std::size_t>(y)] ? grand : sibling) = z;
            if (y == s) {
                std::copy_n(Set(sets_, sibling, y), words_, above);
                continue;
            }
            FitchJoin<K>(above, above_.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(words_),
                         Set(sets_, sibling, y), blocks_);
            std::uint64_t* rerooted = Rerooted(x);
            FitchJoin<K>(rerooted, Set(sets_, x, y), above, blocks_);
            for (std::size_t w = 0; w < headWords; ++w) rootStates_[w] |= rerooted[w];
        }
        // A site where an edge shares no state with any rerooting's root
        // costs a step there for every rerooting.
        reachable_.clear();
        if (shortcuts_.allRerootingsTogether)
            CheapRestEdges(rootStates_.data(), limit, 0, reachable_);
        else
            EveryRestEdge(0, reachable_);
        if (reachable_.empty()) return;
        if (!shortcuts_.rerootingGroups) {
            for (const auto& [x, y] : inner_)
                if (x != s && y != s) visit(x, y, Rerooted(x), reachable_);
            return;
        }
        // The same again for a few rerootings at a time (near one another,
        // so with much the same root states) on the edges left.
        rerootings_.clear();
        for (const auto& [x, y] : inner_)
            if (x != s && y != s) rerootings_.push_back(x);
        for (std::size_t from = 0; from < rerootings_.size(); from += kRerootingsTogether) {
            const std::size_t to = std::min(rerootings_.size(), from + kRerootingsTogether);
            rootStates_.assign(headWords, 0);
            for (std::size_t i = from; i < to; ++i)
                for (std::size_t w = 0; w < headWords; ++w) rootStates_[w] |= Rerooted(rerootings_[i])[w];
            nearReachable_.clear();
            CheapListedBlocks<K>(edgeHeads_.data(), rootStates_.data(), FirstBlocks(), reachable_, limit,
                                 nearReachable_);
            if (nearReachable_.empty()) continue;
            for (std::size_t i = from; i < to; ++i) {
                const std::int32_t x = rerootings_[i];
                visit(x, parentOf_[static_cast<std::size_t>(x)], Rerooted(x), nearReachable_);
            }
        }
    }

    std::uint64_t* Rerooted(std::int32_t x) {
        return rerooted_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words_);
    }

    void Link(std::int32_t inner, int slot, std::int32_t tip) {
        adj_[static_cast<std::size_t>(inner)][static_cast<std::size_t>(slot)] = tip;
        adj_[static_cast<std::size_t>(tip)][0] = inner;
    }

    void Insert(std::int32_t w, std::int32_t t, std::int32_t u, std::int32_t v) {
        adj_[static_cast<std::size_t>(u)][static_cast<std::size_t>(SlotOf(adj_, u, v))] = w;
        adj_[static_cast<std::size_t>(v)][static_cast<std::size_t>(SlotOf(adj_, v, u))] = w;
        adj_[static_cast<std::size_t>(w)] = {u, v, t};
        adj_[static_cast<std::size_t>(t)][0] = w;
    }

    // Set of the subtree at u seen from its neighbour v.
    std::uint64_t* Set(std::vector<std::uint64_t>& buffer, std::int32_t u, std::int32_t v) const {
        return buffer.data() + (static_cast<std::size_t>(u) * 3 + static_cast<std::size_t>(SlotOf(adj_, u, v))) *
                                   static_cast<std::size_t>(words_);
    }
    std::int64_t& Cost(std::vector<std::int64_t>& buffer, std::int32_t u, std::int32_t v) const {
        return buffer[static_cast<std::size_t>(u) * 3 + static_cast<std::size_t>(SlotOf(adj_, u, v))];
    }

    // Visits the nodes on u's side of the edge (u, from) in preorder, each with its parent.
    template <class F>
    void Walk(const Adjacency& adj, std::int32_t u, std::int32_t from, F&& f) const {
        walkStack_.clear();
        walkStack_.push_back({u, from});
        while (!walkStack_.empty()) {
            const auto [x, parent] = walkStack_.back();
            walkStack_.pop_back();
            f(x, parent);
            if (x >= n_)
                for (const std::int32_t c : adj[static_cast<std::size_t>(x)])
                    if (c != parent) walkStack_.push_back({c, x});
        }
    }

    template <class F>
    void ForEachEdge(F&& f) const {
        for (const auto& [x, parent] : order_) f(x, parent);
    }

    // Records the edges in order_: (r, s) first, then each side of it in
    // preorder, every edge as (node, its neighbour towards (r, s)). Returns
    // where s's side starts.
    std::size_t OrderEdges(std::int32_t r, std::int32_t s) {
        order_.clear();
        order_.push_back({r, s});
        std::size_t sideR = 0;
        for (const std::int32_t side : {r, s}) {
            const std::int32_t other = side == r ? s : r;
            Walk(adj_, side, other, [&](std::int32_t x, std::int32_t parent) {
                if (x != side) order_.push_back({x, parent});
            });
            if (side == r) sideR = order_.size();
        }
        return sideR;
    }

    // The state sets of the tree with a pruned subtree left out (a and b
    // joined, their sets in the whole tree): those pointing away from the edge
    // (a, b) are the whole tree's, those pointing towards it are joined here,
    // their first blocks at once into heads, the others (in scratch_) block by
    // block as insertions ask for them: most insertions are ruled out within
    // the first blocks, so the rest's bookkeeping of a node (Rest) is made
    // only when one is not. Lists the edges of that tree in restSpans_: those
    // of OrderEdges(a, b), in its order. Where a set towards (a, b) comes out
    // as the whole tree's, the pruned subtree no longer shows beyond it, and
    // what lies beyond is the whole tree's (AppendSettled).
    void PrepareRest(std::int32_t p, std::int32_t a, std::int32_t b) {
        ++restStamp_;
        restA_ = a;
        restB_ = b;
        const std::int32_t first = FirstBlocks();
        const std::size_t headWords = 4 * static_cast<std::size_t>(first);
        BeginRestEdges();
        JoinSets<K>(AppendOwnEdge(a, b), Head(a, b), Head(b, a), first);
        for (const std::int32_t end : {a, b}) {
            const std::int32_t other = end == a ? b : a;
            SetRestParent(end, other);
            RestSets& r = rest_[static_cast<std::size_t>(end)];
            r.stamp = restStamp_;
            r.restReady = blocks_;  // beside a and b the set towards (a, b) is the whole tree's set of the other
            if (end >= n_) PushRestChildren(end, other, Head(other, end), Settled(Head(other, end), Head(p, end)));
            while (!restWalk_.empty()) {
                const RestStep step = restWalk_.back();
                restWalk_.pop_back();
                if (step.settled) {
                    AppendSettled(step.x, step.parent);
                    continue;
                }
                SetRestParent(step.x, step.parent);
                std::uint64_t* towards = towardsHeads_.data() + static_cast<std::size_t>(step.x) * headWords;
                JoinSets<K>(towards, step.aboveHead, Head(step.sibling, step.parent), first);
                JoinSets<K>(AppendOwnEdge(step.x, step.parent), Head(step.x, step.parent), towards, first);
                if (step.x >= n_)
                    PushRestChildren(step.x, step.parent, towards, Settled(towards, Head(step.parent, step.x)));
            }
        }
    }

    // A node of the rest still to visit in PrepareRest, with its parent, the
    // parent's other child and the first blocks of the parent's set towards
    // (a, b); `settled` when that set is the whole tree's.
    struct RestStep {
        std::int32_t x, parent, sibling;
        const std::uint64_t* aboveHead;
        bool settled;
    };

    // The children of x (seen from `parent`) to visit, the last one first as in Walk.
    void PushRestChildren(std::int32_t x, std::int32_t parent, const std::uint64_t* towards, bool settled) {
        std::int32_t c[2], k = 0;
        for (const std::int32_t z : adj_[static_cast<std::size_t>(x)])
            if (z != parent) c[k++] = z;
        restWalk_.push_back({c[0], x, c[1], towards, settled});
        restWalk_.push_back({c[1], x, c[0], towards, settled});
    }

    // x's neighbour towards (a, b) in the rest: set by PrepareRest, or where
    // it copied x's part of the whole tree at once, the layout's.
    void SetRestParent(std::int32_t x, std::int32_t parent) {
        parentOf_[static_cast<std::size_t>(x)] = parent;
        parentStamp_[static_cast<std::size_t>(x)] = restStamp_;
    }
    std::int32_t RestParent(std::int32_t x) const {
        const std::size_t i = static_cast<std::size_t>(x);
        return parentStamp_[i] == restStamp_ ? parentOf_[i] : edgeEnds_[placeOf_[i]].second;
    }

    // Whether the first blocks x of a set of the rest towards (a, b) are
    // those y of the whole tree's, and so are those beyond it (AppendSettled).
    bool Settled(const std::uint64_t* x, const std::uint64_t* y) const {
        return shortcuts_.settledRest && std::equal(x, x + 4 * static_cast<std::size_t>(FirstBlocks()), y);
    }

    // PrepareRest's visit of x (seen from q) where q's set towards (a, b) is
    // the whole tree's: so are x's and those of all beyond it, and so the
    // states of their edges. The subtree at x as LayOutWholeTree saw it joins
    // the rest as it lies there; otherwise x lies towards the edge the layout
    // started from, its edge is q's there, and its children are visited in
    // turn (x is inner: a tip's one neighbour is the one the layout saw it from).
    void AppendSettled(std::int32_t x, std::int32_t q) {
        const std::size_t at = placeOf_[static_cast<std::size_t>(x)];
        if (edgeEnds_[at].second == q) {
            AppendRestSpan(at, at + spanOf_[static_cast<std::size_t>(x)]);
            return;
        }
        std::copy_n(EdgeHeads(placeOf_[static_cast<std::size_t>(q)]), 4 * FirstBlocks(), AppendOwnEdge(x, q));
        SetRestParent(x, q);
        PushRestChildren(x, q, nullptr, true);
    }

    // Starts the rest's list of edges; its own edges are numbered after the whole tree's.
    void BeginRestEdges() {
        restSpans_.clear();
        restFirst_ = restEnd_ = laidOutEdges_;
    }

    // Appends the edges [begin, end) to the rest's list.
    void AppendRestSpan(std::size_t begin, std::size_t end) {
        if (!restSpans_.empty() && restSpans_.back().second == begin)
            restSpans_.back().second = end;
        else
            restSpans_.push_back({begin, end});
    }

    // Appends the edge from x to `parent` to the rest's list as an edge of the
    // rest's own; returns where the first blocks of its states go.
    std::uint64_t* AppendOwnEdge(std::int32_t x, std::int32_t parent) {
        const std::size_t edge = restEnd_++;
        edgeEnds_[edge] = {x, parent};
        AppendRestSpan(edge, edge + 1);
        return EdgeHeads(edge);
    }

    // The first blocks of the states of an edge (numbered as in edgeEnds_).
    std::uint64_t* EdgeHeads(std::size_t edge) {
        return edgeHeads_.data() + 4 * static_cast<std::size_t>(FirstBlocks()) * edge;
    }

    // The whole tree's edges in preorder from the edge (r, s) that order_
    // starts with (as Compute left it), each as (node, its neighbour towards
    // (r, s)), r and s each other's: the edges of the subtree at any node
    // seen from that neighbour lie together. With the first blocks of the
    // states of each edge.
    void LayOutWholeTree(std::size_t sideR) {
        const auto [r, s] = order_[0];
        const auto sideS = std::copy_n(order_.begin(), sideR, edgeEnds_.begin());
        *sideS = {s, r};
        std::copy(order_.begin() + static_cast<std::ptrdiff_t>(sideR), order_.end(), sideS + 1);
        laidOutEdges_ = order_.size() + 1;
        const std::int32_t first = FirstBlocks();
        for (std::size_t k = 0; k < laidOutEdges_; ++k) {
            const auto [x, parent] = edgeEnds_[k];
            placeOf_[static_cast<std::size_t>(x)] = k;
            spanOf_[static_cast<std::size_t>(x)] = 1;
            JoinSets<K>(EdgeHeads(k), Head(x, parent), Head(parent, x), first);
        }
        for (std::size_t k = laidOutEdges_; k-- > 1;) {
            const auto [x, parent] = edgeEnds_[k];
            if (k != sideR) spanOf_[static_cast<std::size_t>(parent)] += spanOf_[static_cast<std::size_t>(x)];
        }
    }

    // Taxa of the subtree at x seen from its neighbour y, in the whole tree as laid out.
    std::int32_t TaxaBeyond(std::int32_t x, std::int32_t y) const {
        const auto below = [&](std::int32_t u) { return static_cast<std::int32_t>(spanOf_[static_cast<std::size_t>(u)] + 1) / 2; };
        return edgeEnds_[placeOf_[static_cast<std::size_t>(x)]].second == y ? below(x) : n_ - below(y);
    }

    // The neighbour of `parent` other than x and `above`.
    std::int32_t Sibling(std::int32_t x, std::int32_t parent, std::int32_t above) const {
        std::int32_t sibling = -1;
        for (const std::int32_t z : adj_[static_cast<std::size_t>(parent)])
            if (z != x && z != above) sibling = z;
        return sibling;
    }

    // The rest's bookkeeping of x (a node of the rest other than a and b),
    // made on first use after PrepareRest (MakeRest, kept out of the callers
    // that mostly find it made). Beside a and b the set towards (a, b) is the
    // whole tree's set of the other.
    RestSets& Rest(std::int32_t x) {
        RestSets& r = rest_[static_cast<std::size_t>(x)];
        return r.stamp == restStamp_ ? r : MakeRest(x, r);
    }
    [[gnu::noinline]] RestSets& MakeRest(std::int32_t x, RestSets& r) {
        const std::int32_t parent = RestParent(x);
        const std::int32_t above = RestParent(parent);
        const bool besideEnd = parent == restA_ || parent == restB_;
        r.towards = Set(scratch_, parent, x);
        r.above = besideEnd ? Set(sets_, above, parent) : Set(scratch_, above, parent);
        r.sibling = Set(sets_, Sibling(x, parent, above), parent);
        r.away = Set(sets_, x, parent);
        r.edge = edges_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words_);
        r.restReady = r.edgeReady = FirstBlocks();
        r.stamp = restStamp_;
        return r;
    }

    // The blocks of each edge of the rest that every insertion is checked on.
    std::int32_t FirstBlocks() const { return std::min(blocks_, kFirstBlocks); }

    // Where counting steps may stop when only moves that add at most `limit` count.
    std::int64_t StopAt(std::int64_t limit) const { return shortcuts_.stopAtLimit ? limit : INT64_MAX; }

    // The runs [begin, end) of the rest's edges from its `from`-th edge on, in order: `f(begin, end)`.
    template <class F>
    void ForEachRestSpan(std::size_t from, F&& f) const {
        for (const auto& [begin, end] : restSpans_) {
            const std::size_t skipped = std::min(from, end - begin);
            from -= skipped;
            f(begin + skipped, end);
        }
    }

    // The edges of the rest from the `from`-th on, in order, into `out`.
    void EveryRestEdge(std::size_t from, std::vector<std::int32_t>& out) const {
        ForEachRestSpan(from, [&](std::size_t begin, std::size_t end) {
            for (std::size_t edge = begin; edge < end; ++edge) out.push_back(static_cast<std::int32_t>(edge));
        });
    }

    // The edges of the rest from the `from`-th on, in order, whose first
    // blocks share no state with those of s at no more than `limit` sites, into `out`.
    void CheapRestEdges(const std::uint64_t* s, std::int64_t limit, std::size_t from, std::vector<std::int32_t>& out) {
        ForEachRestSpan(from, [&](std::size_t begin, std::size_t end) {
            CheapFirstBlocks<K>(edgeHeads_.data(), s, FirstBlocks(), begin, end, limit, out);
        });
    }

    // PrepareRest without its shortcuts: the states of every edge of the rest
    // joined whole and at once by Fitch's pass from (a, b) outwards, from the
    // whole tree's sets pointing away from (a, b), with the first blocks of
    // each edge where PrepareRest puts them.
    void JoinWholeRest(std::int32_t a, std::int32_t b) {
        OrderEdges(a, b);
        BeginRestEdges();
        const std::size_t words = static_cast<std::size_t>(words_);
        const std::size_t headWords = 4 * static_cast<std::size_t>(FirstBlocks());
        wholeTowards_.resize(adj_.size() * words);
        wholeRestEdges_.resize(order_.size() * words);
        parentOf_[static_cast<std::size_t>(a)] = b;
        parentOf_[static_cast<std::size_t>(b)] = a;
        std::copy_n(Set(sets_, b, a), words, WholeTowards(a));
        std::copy_n(Set(sets_, a, b), words, WholeTowards(b));
        for (std::size_t k = 0; k < order_.size(); ++k) {
            const auto [x, parent] = order_[k];
            if (k > 0) {
                parentOf_[static_cast<std::size_t>(x)] = parent;
                const std::int32_t sibling = Sibling(x, parent, parentOf_[static_cast<std::size_t>(parent)]);
                JoinSets<K>(WholeTowards(x), WholeTowards(parent), Set(sets_, sibling, parent), blocks_);
            }
            std::uint64_t* edge = WholeRestEdge(restEnd_);
            JoinSets<K>(edge, Set(sets_, x, parent), WholeTowards(x), blocks_);
            std::copy_n(edge, headWords, AppendOwnEdge(x, parent));
        }
    }

    // JoinWholeRest's set towards (a, b) of x, and states of an edge of the rest's own.
    std::uint64_t* WholeTowards(std::int32_t x) {
        return wholeTowards_.data() + static_cast<std::size_t>(x) * static_cast<std::size_t>(words_);
    }
    std::uint64_t* WholeRestEdge(std::size_t edge) {
        return wholeRestEdges_.data() + (edge - restFirst_) * static_cast<std::size_t>(words_);
    }

    // Every edge of the rest from the `from`-th on (in order) on which
    // joining `set` adds at most `limit` steps: `visit(edge, steps)`. Edges
    // whose first blocks alone cost more are ruled out together.
    template <class F>
    void ForEachCheapEdge(const std::uint64_t* set, std::int64_t limit, std::size_t from, F&& visit) {
        cheap_.clear();
        if (shortcuts_.firstBlocksScreen)
            CheapRestEdges(set, limit, from, cheap_);
        else
            EveryRestEdge(from, cheap_);
        VisitCheapEdges(set, limit, visit);
    }

    // ForEachCheapEdge over the edges listed in `edges` (in order) alone.
    template <class F>
    void ForEachCheapEdge(const std::uint64_t* set, std::int64_t limit, const std::vector<std::int32_t>& edges,
                          F&& visit) {
        cheap_.clear();
        if (shortcuts_.firstBlocksScreen)
            CheapListedBlocks<K>(edgeHeads_.data(), set, FirstBlocks(), edges, limit, cheap_);
        else
            cheap_ = edges;
        VisitCheapEdges(set, limit, visit);
    }

    // The edges in cheap_ on which joining `set` adds at most `limit` steps.
    template <class F>
    void VisitCheapEdges(const std::uint64_t* set, std::int64_t limit, F&& visit) {
        const std::int64_t stopAt = StopAt(limit);
        const auto each = [&](auto count) {
            for (const std::int32_t k : cheap_) {
                const std::int64_t steps = count(static_cast<std::size_t>(k));
                if (steps <= limit) visit(static_cast<std::size_t>(k), steps);
            }
        };
        if (shortcuts_.restByBlocks)
            each([&](std::size_t k) { return RestInsertionSteps(k, set, stopAt); });
        else
            each([&](std::size_t k) { return DisjointSites<K>(WholeRestEdge(k), set, blocks_, stopAt); });
    }

    // The first blocks of the whole tree's set of the subtree at u seen from v.
    const std::uint64_t* Head(std::int32_t u, std::int32_t v) const {
        return heads_.data() + (static_cast<std::size_t>(u) * 3 + static_cast<std::size_t>(SlotOf(adj_, u, v))) * 4 *
                                   static_cast<std::size_t>(FirstBlocks());
    }

    // Brings the rest's set towards (a, b) seen from x up to block `block`,
    // and those it is joined from.
    void EnsureRestBlock(std::int32_t x, std::int32_t block) {
        restChain_.clear();
        for (std::int32_t y = x; Rest(y).restReady <= block; y = RestParent(y))
            restChain_.push_back(y);
        for (auto it = restChain_.rbegin(); it != restChain_.rend(); ++it) {
            RestSets& r = rest_[static_cast<std::size_t>(*it)];
            const std::size_t from = 4 * static_cast<std::size_t>(r.restReady);
            JoinSets<K>(r.towards + from, r.above + from, r.sibling + from, block + 1 - r.restReady);
            r.restReady = block + 1;
        }
    }

    // Brings the states of the edge from x towards (a, b) up to block `block`.
    void EnsureEdgeBlock(std::int32_t x, std::int32_t block) {
        RestSets& r = Rest(x);
        if (r.restReady <= block) EnsureRestBlock(x, block);
        const std::size_t from = 4 * static_cast<std::size_t>(r.edgeReady);
        JoinSets<K>(r.edge + from, r.away + from, r.towards + from, block + 1 - r.edgeReady);
        r.edgeReady = block + 1;
    }

    // Steps that joining `set` onto the rest's edge k adds; stops counting
    // once above `limit`.
    std::int64_t RestInsertionSteps(std::size_t k, const std::uint64_t* set, std::int64_t limit) {
        const auto [x, parent] = edgeEnds_[k];
        if (k == restFirst_) return InsertionSteps<K>(Set(sets_, x, parent), Set(sets_, parent, x), set, blocks_, limit);
        const std::int32_t first = FirstBlocks();
        std::int64_t steps = DisjointSites<K>(EdgeHeads(k), set, first, limit);
        if (steps > limit || first == blocks_) return steps;
        const RestSets& r = Rest(x);
        const std::uint64_t* edge = r.edge;
        const std::int32_t& ready = r.edgeReady;
        for (std::int32_t w = first; w < blocks_ && steps <= limit; w = ready) {
            if (ready <= w) EnsureEdgeBlock(x, std::min(blocks_, w + kBlocksJoinedTogether) - 1);
            const std::size_t at = 4 * static_cast<std::size_t>(w);
            steps += DisjointSites<K>(edge + at, set + at, ready - w, limit - steps);
        }
        return steps;
    }

    // Every directed set of the tree, from the edge (r, s) outwards; also
    // records the edges in order_.
    void Compute(std::int32_t r, std::int32_t s) {
        const std::size_t sideR = OrderEdges(r, s);
        auto up = [&](std::int32_t x, std::int32_t parent) {
            std::uint64_t* out = Set(sets_, x, parent);
            if (x < n_) {
                std::copy_n(data_.tip(x), words_, out);
                Cost(cost_, x, parent) = 0;
                return;
            }
            const auto& a = adj_[static_cast<std::size_t>(x)];
            std::int32_t c[2], k = 0;
            for (const std::int32_t y : a)
                if (y != parent) c[k++] = y;
            Cost(cost_, x, parent) = Cost(cost_, c[0], x) + Cost(cost_, c[1], x) +
                                    FitchJoin<K>(out, Set(sets_, c[0], x), Set(sets_, c[1], x), blocks_);
        };
        // Postorder (children before parents) on both sides of the root edge.
        for (std::size_t k = order_.size(); k-- > sideR;) up(order_[k].first, order_[k].second);
        up(s, r);
        for (std::size_t k = sideR; k-- > 1;) up(order_[k].first, order_[k].second);
        up(r, s);
        // Preorder: the set of each parent seen from each child.
        auto down = [&](std::int32_t x, std::int32_t parent) {
            if (parent < n_) return;  // a tip's only set is its own
            std::int32_t c[2], k = 0;
            for (const std::int32_t y : adj_[static_cast<std::size_t>(parent)])
                if (y != x) c[k++] = y;
            Cost(cost_, parent, x) = Cost(cost_, c[0], parent) + Cost(cost_, c[1], parent) +
                                    FitchJoin<K>(Set(sets_, parent, x), Set(sets_, c[0], parent),
                                                 Set(sets_, c[1], parent), blocks_);
        };
        for (std::size_t k = 1; k < order_.size(); ++k) down(order_[k].first, order_[k].second);
        const std::size_t headWords = 4 * static_cast<std::size_t>(FirstBlocks());
        for (std::size_t set = 0; set < adj_.size() * 3; ++set)
            std::copy_n(sets_.data() + set * static_cast<std::size_t>(words_), headWords, heads_.data() + set * headWords);
        LayOutWholeTree(sideR);
    }

    std::string Subtree(std::int32_t u, std::int32_t from, const std::vector<std::string>& names, std::int32_t& low) const {
        if (u < n_) {
            low = u;
            return names[static_cast<std::size_t>(u)];
        }
        std::string part[2];
        std::int32_t lows[2], k = 0;
        for (const std::int32_t c : adj_[static_cast<std::size_t>(u)])
            if (c != from) {
                part[k] = Subtree(c, u, names, lows[k]);
                ++k;
            }
        const bool swap = lows[1] < lows[0];
        low = std::min(lows[0], lows[1]);
        return "(" + part[swap ? 1 : 0] + "," + part[swap ? 0 : 1] + ")";
    }

    const FitchSites& data_;
    std::int32_t n_, blocks_, words_, outgroup_;
    ParsimonyShortcuts shortcuts_;
    RearrangementLog* log_;
    std::int32_t root_ = 0;
    Adjacency adj_;
    std::vector<std::uint64_t> sets_, scratch_;
    std::vector<std::int64_t> cost_;
    std::vector<std::uint64_t> above_, rerooted_;  // per node x of a subtree rerooted on (x, its parent)
    std::vector<std::int32_t> parentOf_;
    std::vector<std::uint64_t> parentStamp_;  // the PrepareRest that set parentOf_ (rest nodes only)
    std::vector<RestSets> rest_;
    std::uint64_t restStamp_ = 0;
    std::int32_t restA_ = -1, restB_ = -1;
    std::vector<std::uint64_t> edges_;
    // Half the insertions are ruled out within one block, most within two or
    // three; the first blocks of the whole tree's edges are at hand without
    // copying, so that a few more of them cost less than reaching into the
    // rest's sets for the insertions they rule out.
    static constexpr std::int32_t kFirstBlocks = 6;
    // Blocks of the rest's sets joined at a time past the first blocks: one
    // at a time, walking up to the sets they are joined from costs more than
    // the joins that the insertions ruled out early leave unused.
    static constexpr std::int32_t kBlocksJoinedTogether = 4;
    // The first blocks of every set of the whole tree and of every set of the
    // rest towards (a, b), close together.
    std::vector<std::uint64_t> heads_, towardsHeads_;
    // Edges, each as (node, its neighbour towards where it was reached from),
    // with the first blocks of their states: first the whole tree's as
    // LayOutWholeTree lays them out (laidOutEdges_ of them), then those of the
    // rest of PrepareRest or JoinWholeRest that are its own, from restFirst_
    // (its edge (a, b)) to restEnd_. The rest's edges are the runs in
    // restSpans_, in order: its own and whole subtrees of the whole tree's,
    // listed where they lie. Where each node's edge lies in the layout, and
    // how many edges its subtree spans from there.
    std::vector<std::pair<std::int32_t, std::int32_t>> edgeEnds_;
    std::vector<std::uint64_t> edgeHeads_;
    std::size_t laidOutEdges_ = 0, restFirst_ = 0, restEnd_ = 0;
    std::vector<std::pair<std::size_t, std::size_t>> restSpans_;
    std::vector<std::size_t> placeOf_, spanOf_;
    std::vector<std::int32_t> restChain_, cheap_, reachable_, nearReachable_, rerootings_;
    static constexpr std::size_t kRerootingsTogether = 8;
    std::vector<std::uint64_t> rootStates_;  // first blocks of the states of every rerooting's root
    std::vector<RestStep> restWalk_;
    std::vector<std::uint64_t> wholeTowards_, wholeRestEdges_;  // JoinWholeRest's
    std::vector<std::pair<std::int32_t, std::int32_t>> order_, inner_;
    mutable std::vector<std::pair<std::int32_t, std::int32_t>> walkStack_;
};

// The pool of equally short trees found so far.
struct TreePool {
    std::int64_t length = INT64_MAX;
    std::vector<Adjacency> trees;
    std::unordered_set<std::string> keys;
    std::size_t limit;

    bool Add(const Adjacency& adj, const std::string& key) {
        if (trees.size() >= limit || !keys.insert(key).second) return false;
        trees.push_back(adj);
        return true;
    }
    void Reset(std::int64_t newLength) {
        length = newLength;
        trees.clear();
        keys.clear();
    }
};

// Hill climbing: takes every shortening rearrangement until none is left;
// returns the length reached.
template <FitchKernels K>
std::int64_t Climb(SearchTree<K>& tree, std::int64_t length, Rearrangements kind = Rearrangements::PruneAndRegraft) {
    std::int32_t place = 0;
    for (bool improved = true; improved;) {
        improved = false;
        ThrowIfCancelled("SearchParsimony");
        tree.NoteNeighbourhood(length, kind);
        typename SearchTree<K>::Move move{};
        std::int64_t found = length;
        tree.ForEachRearrangement(length - 1, kind, [&](std::int64_t total, const typename SearchTree<K>::Move& m) {
            found = total;
            move = m;
            return true;
        }, place);
        if (found < length) {
            // The scan goes on after the place of the move: places already
            // tried seldom gain on the changed tree, and are tried again
            // before the climb ends.
            place = (tree.PrunePlace(move) + 1) % tree.PrunePlaces();
            tree.setAdjacency(tree.Moved(move));
            length = tree.Recompute();
            // A miscounted move could lead the climb round for ever.
            if (length != found) RaiseError(errnum::InvalidCall, "SearchParsimony", "A rearrangement was miscounted.");
            improved = true;
        }
    }
    return length;
}

constexpr std::int32_t kMostIdleRounds = 60;

// Rounds of the ratchet from the climbed tree of length `length`: a tree at
// least as short as the one before replaces it.
// `data` are the searched sites in SortedSites's order, `rank` where each
// site of the caller's order went; `record` receives the rounds run.
template <FitchKernels K>
std::int64_t Ratchet(SearchTree<K>& tree, const FitchSites& data, const std::vector<std::int32_t>& rank,
                     const ParsimonySearchOptions& options, std::int32_t outgroup, std::int64_t length,
                     RatchetRounds& record) {
    // Goes on while rounds keep finding shorter trees: until the rounds asked for
    // (or, on more taxa, as many rounds as taxa, up to kMostIdleRounds) in a
    // row find none, or ten times that in all. Larger trees have more local
    // optima to get out of, but a round costs about the square of the taxa,
    // and on 200 simulated taxa not one of 2,000 rounds found a shorter tree.
    const std::int32_t patience = std::max(options.ratchetRounds, std::min(data.taxa(), kMostIdleRounds));
    FitchSites heavier = data;  // every sample has as many sites, so the buffers below serve them all
    SearchTree<K> perturbed(heavier, outgroup, options.shortcuts, options.log);
    std::vector<std::int32_t> sample(static_cast<std::size_t>(data.sites()));
    record = {};
    for (std::int32_t round = 0, idle = 0; idle < patience && round < 10 * patience; ++round, ++idle) {
        ThrowIfCancelled("SearchParsimony");
        // A bootstrap sample of the sites: some count twice or more, about a third not at all.
        for (std::int32_t& k : sample)
            k = rank[static_cast<std::size_t>(Random::global().between(0, data.sites() - 1))];
        std::sort(sample.begin(), sample.end());  // the sample keeps the most variable sites first
        heavier = FitchSites(data, sample);
        perturbed.setAdjacency(tree.adjacency());
        Climb(perturbed, perturbed.Recompute());
        const Adjacency before = tree.adjacency();
        tree.setAdjacency(perturbed.adjacency());
        // Bisection and reconnection on the data themselves: a wider search
        // from each perturbed tree than pruning and regrafting alone.
        const std::int64_t reached = Climb(tree, tree.Recompute(), Rearrangements::BisectAndReconnect);
        if (reached < length) {
            idle = -1;
            record.lastGain = round;
        }
        if (reached <= length)
            length = reached;
        else
            tree.setAdjacency(before);
        record.run = round + 1;
    }
    tree.Recompute();
    return length;
}

// The searched sites, most variable first (most taxa outside the commonest
// nucleotide): a rearrangement that cannot shorten the tree is then ruled out
// within the fewest blocks. Lengths do not depend on the order of the sites.
// `rank` receives where each site went.
FitchSites SortedSites(const FitchSites& data, std::vector<std::int32_t>& rank) {
    const std::int32_t sites = data.sites();
    std::vector<std::int32_t> spread(static_cast<std::size_t>(sites)), order(static_cast<std::size_t>(sites));
    for (std::int32_t k = 0; k < sites; ++k) {
        std::array<std::int32_t, 4> count{};
        for (std::int32_t i = 0; i < data.taxa(); ++i)
            for (std::size_t s = 0; s < 4; ++s) count[s] += data.tip(i)[4 * (k / 64) + static_cast<std::int32_t>(s)] >> (k % 64) & 1;
        spread[static_cast<std::size_t>(k)] = data.taxa() - *std::max_element(count.begin(), count.end());
    }
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::int32_t x, std::int32_t y) {
        return spread[static_cast<std::size_t>(x)] > spread[static_cast<std::size_t>(y)];
    });
    rank.assign(static_cast<std::size_t>(sites), 0);
    for (std::int32_t m = 0; m < sites; ++m) rank[static_cast<std::size_t>(order[static_cast<std::size_t>(m)])] = m;
    return FitchSites(data, order);
}

// Adds the trees one rearrangement away from the pool's trees that are as
// short; a shorter one found on the way restarts the pool from it.
template <FitchKernels K>
void ExplorePlateau(SearchTree<K>& tree, TreePool& pool, std::size_t firstNew) {
    std::deque<std::size_t> queue;
    for (std::size_t k = firstNew; k < pool.trees.size(); ++k) queue.push_back(k);
    while (!queue.empty() && pool.trees.size() < pool.limit) {
        ThrowIfCancelled("SearchParsimony");
        tree.setAdjacency(pool.trees[queue.front()]);
        queue.pop_front();
        const std::int64_t length = tree.Recompute();
        std::optional<Adjacency> shorter;
        tree.ForEachRearrangement(length, Rearrangements::PruneAndRegraft,
                                  [&](std::int64_t total, const typename SearchTree<K>::Move& m) {
            if (total < length) {
                shorter = tree.Moved(m);
                return true;
            }
            Adjacency neighbour = tree.Moved(m);
            const std::string key = tree.TopologyKey(neighbour);
            if (pool.Add(neighbour, key)) queue.push_back(pool.trees.size() - 1);
            return pool.trees.size() >= pool.limit;
        });
        if (shorter) {
            tree.setAdjacency(*shorter);
            const std::int64_t better = Climb(tree, tree.Recompute());
            pool.Reset(better);
            pool.Add(tree.adjacency(), tree.TopologyKey(tree.adjacency()));
            queue.assign(1, 0);
        }
    }
}

// The search of four or more taxa with the kernels of kind K, into `result`.
template <FitchKernels K>
void SearchWithKernels(const FitchSites& data, const std::vector<std::string>& names,
                       const ParsimonySearchOptions& options, std::int32_t outgroup, ParsimonySearchResult& result) {
    const std::int32_t n = data.taxa();
    std::vector<std::int32_t> rank;
    const FitchSites sorted = SortedSites(data, rank);
    SearchTree<K> tree(sorted, outgroup, options.shortcuts, options.log);
    TreePool pool;
    pool.limit = static_cast<std::size_t>(std::max(options.maxTrees, 1));
    const std::int32_t rounds = options.jumble ? std::max(options.jumbles, 1) : 1;
    if (options.progress) options.progress->setRange(0, rounds);
    for (std::int32_t round = 0; round < rounds; ++round) {
        ThrowIfCancelled("SearchParsimony");
        std::vector<std::int32_t> order(static_cast<std::size_t>(n));
        std::iota(order.begin(), order.end(), 0);
        if (options.jumble)
            for (std::int32_t i = n - 1; i > 0; --i)
                std::swap(order[static_cast<std::size_t>(i)],
                          order[static_cast<std::size_t>(Random::global().between(0, i))]);
        const std::int64_t climbed = Climb(tree, tree.BuildByAddition(order));
        const std::int64_t length =
            Ratchet(tree, sorted, rank, options, outgroup, climbed, result.ratchet.emplace_back());
        if (length <= pool.length) {
            if (length < pool.length) pool.Reset(length);
            const std::size_t before = pool.trees.size();
            pool.Add(tree.adjacency(), tree.TopologyKey(tree.adjacency()));
            ExplorePlateau(tree, pool, before);
        }
        if (options.progress) options.progress->setValue(round + 1);
    }
    result.length = pool.length;
    for (const Adjacency& adj : pool.trees) {
        tree.setAdjacency(adj);
        result.trees.push_back(tree.Newick(names));
    }
}

}  // namespace

void RearrangementLog::Note(std::initializer_list<std::int64_t> fields) {
    ++count;
    for (const std::int64_t field : fields)
        hash = (hash ^ static_cast<std::uint64_t>(field)) * 0x100000001b3ull + (hash >> 29);
}

std::int64_t ScoreTree(const FitchSites& data, const MyNode& root, std::int32_t* siteSteps) {
    std::vector<std::uint64_t> set;
    return ScoreNode(data, root, set, siteSteps);
}

ParsimonySearchResult SearchParsimony(const FitchSites& data, const std::vector<std::string>& names,
                                      const ParsimonySearchOptions& options) {
    const std::int32_t n = data.taxa();
    if (n < 3 || static_cast<std::int32_t>(names.size()) < n) RaiseError(errnum::InvalidCall, "SearchParsimony");
    const std::int32_t outgroup = options.outgroup >= 0 && options.outgroup < n ? options.outgroup : 0;
    ParsimonySearchResult result;
    if (n == 3) {
        std::vector<std::int32_t> others;
        for (std::int32_t i = 0; i < 3; ++i)
            if (i != outgroup) others.push_back(i);
        MyNode root;
        for (std::int32_t i = 0; i < 3; ++i) {
            auto tip = std::make_unique<MyNode>();
            tip->Index = i;
            root.AppendChild(std::move(tip));
        }
        result.length = ScoreTree(data, root);
        result.trees.push_back("(" + names[static_cast<std::size_t>(outgroup)] + ",(" +
                               names[static_cast<std::size_t>(others[0])] + "," +
                               names[static_cast<std::size_t>(others[1])] + "));");
        return result;
    }

    switch (Available(options.shortcuts.kernels)) {
        case FitchKernels::Avx2:
            SearchWithKernels<FitchKernels::Avx2>(data, names, options, outgroup, result);
            break;
        case FitchKernels::Popcnt:
            SearchWithKernels<FitchKernels::Popcnt>(data, names, options, outgroup, result);
            break;
        case FitchKernels::Plain:
            SearchWithKernels<FitchKernels::Plain>(data, names, options, outgroup, result);
            break;
    }
    return result;
}

}  // namespace korvi::tree
