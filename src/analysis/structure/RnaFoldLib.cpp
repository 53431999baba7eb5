/*
 * Checks the arguments of the folding, energy, comparison and drawing routines, runs them, and
 * hands their results back as 1 or 0 plus output parameters. Folds go through FoldWith, which
 * turns away bad lengths and temperatures before FoldMFE starts. fold1 and fold1st store their
 * switches in one static value that foldNext, foldLast and getSubOpt read later, so the order of
 * those calls matters; getTreeDist and getDistMatCol build their own switches and leave it alone.
 * Running out of memory inside a fold counts as an ordinary failure, while a cancellation travels
 * on as an exception.
 */
#include "analysis/structure/RnaFoldLib.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <optional>

#include "analysis/structure/RnaFold.h"
#include "analysis/structure/RnaLayout.h"
#include "analysis/structure/StructTreeDist.h"
#include "foundation/CancelRequest.h"
#include "foundation/WorkerLease.h"

namespace korvi::analysis::structure {

namespace {

// The switches of the open batch (and of the last single fold).
FoldSwitches& BatchSwitches() {
    // Starts with all three switches off, so a foldNext or getSubOpt with no fold before it
    // forbids nothing.
    static FoldSwitches switches;
    return switches;
}

FoldSwitches MakeSwitches(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs) {
    return {noGU != 0, noGUClosing != 0, noLonelyPairs != 0};
}

// The length may be shorter than the sequence, in which case just that prefix is used. The sign is
// tested first because a negative length would turn into a huge number in the cast.
bool UsableLength(const std::string& seq, std::int32_t length) {
    return length >= 0 && length <= kMaxFoldLength && static_cast<std::size_t>(length) <= seq.size();
}

// The sequence's length, or one the folds refuse when it is too long to fold.
std::int32_t WholeLength(const std::string& seq) {
    // Clamped before the cast so that a huge size cannot wrap into a valid length: 9000 bases give
    // 8001, which UsableLength refuses.
    return static_cast<std::int32_t>(std::min<std::size_t>(seq.size(), kMaxFoldLength + 1));
}

void PollCancel(void*) { ThrowIfCancelled("FoldRNA"); }

// Writes the outputs only after the fold has succeeded; on 0 the caller's structure and energy
// keep their old values.
std::int32_t FoldWith(const FoldSwitches& sw, const std::string& seq, std::int32_t length, double T,
                      std::string& structure, double& energy) {
    if (!UsableLength(seq, length) || !UsableTemperature(T)) return 0;
    try {
        const FoldResult r = FoldMFE(std::string_view(seq).substr(0, length), sw, T, PollCancel, nullptr);
        structure = r.structure;
        energy = r.energy;
        return 1;
    } catch (const std::bad_alloc&) {
        // Only exhausted memory becomes a 0; whatever else PollCancel raises passes through to the
        // caller.
        return 0;
    }
}

}  // namespace

// Temperatures at which water is liquid under some pressure; the model means
// nothing far outside them.
bool UsableTemperature(double T) { return std::isfinite(T) && T > kColdestFoldT && T < kHottestFoldT; }

std::int32_t fold1(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs, const std::string& seq,
                   std::int32_t length, double T, std::string& structure, double& energy) {
    // Stored before the arguments are checked, so even a refused fold changes the switches that
    // later calls use.
    BatchSwitches() = MakeSwitches(noGU, noGUClosing, noLonelyPairs);
    return FoldWith(BatchSwitches(), seq, length, T, structure, energy);
}

std::int32_t fold1st(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs, const std::string& seq,
                     std::int32_t length, double T, std::string& structure, double& energy) {
    return fold1(noGU, noGUClosing, noLonelyPairs, seq, length, T, structure, energy);
}

std::int32_t foldNext(const std::string& seq, std::int32_t length, double T, std::string& structure, double& energy) {
    return FoldWith(BatchSwitches(), seq, length, T, structure, energy);
}

std::int32_t foldLast(const std::string& seq, std::int32_t length, double T, std::string& structure, double& energy) {
    const std::int32_t result = FoldWith(BatchSwitches(), seq, length, T, structure, energy);
    // Reset after the fold has read them, also when it returned 0. A getSubOpt meant to use the
    // batch's switches has to come before this call.
    BatchSwitches() = FoldSwitches{};
    return result;
}

// Takes no switches: a structure with G·U pairs is evaluated even after a fold that forbade them.
std::int32_t EnergyOfStruct(const std::string& seq, double T, const std::string& structure, double& energy) {
    if (!UsableTemperature(T) || seq.size() > static_cast<std::size_t>(kMaxFoldLength)) return 0;
    const auto e = EvalStructure(seq, structure, T);
    if (!e) return 0;
    energy = *e;
    return 1;
}

std::int32_t getSubOpt(const std::string& seq, std::string& structure, std::int32_t rangeHundredths,
                       std::int32_t length, double T, std::int32_t maxCount, std::int32_t& count,
                       std::vector<double>& energies, std::string& buffer) {
    if (!UsableLength(seq, length) || !UsableTemperature(T) || maxCount < 1 || rangeHundredths < 0) return 0;
    try {
        const std::string_view piece = std::string_view(seq).substr(0, length);
        // Dividing by 100.0 keeps the fraction: 250 becomes 2.5 kcal/mol.
        const auto found = SuboptStructures(piece, BatchSwitches(), T, rangeHundredths / 100.0, maxCount);
        count = static_cast<std::int32_t>(found.size());
        // Sized by maxCount, not by the number found: with maxCount 5 and three structures, the
        // last two entries stay 0 and count is 3.
        energies.assign(maxCount, 0.0);
        buffer.clear();
        for (std::size_t k = 0; k < found.size(); ++k) {
            energies[k] = found[k].energy;
            // No separator is written; each structure has one character per base, so structure k
            // starts at k * length.
            buffer += found[k].structure;
        }
        structure = found.empty() ? std::string() : found.front().structure;
        return 1;
    } catch (const std::bad_alloc&) {
        return 0;
    }
}

std::int32_t getTreeDist(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs,
                         const std::string& seq1, const std::string& seq2, double T, std::string& structure1,
                         std::string& structure2, std::string& aligned1, std::string& aligned2, double& e1,
                         double& e2, double& distance) {
    const FoldSwitches sw = MakeSwitches(noGU, noGUClosing, noLonelyPairs);
    std::string s1, s2;
    double f1 = 0, f2 = 0;
    // The second sequence is folded only if the first succeeded, and the outputs are assigned only
    // once both have.
    if (FoldWith(sw, seq1, WholeLength(seq1), T, s1, f1) != 1 || FoldWith(sw, seq2, WholeLength(seq2), T, s2, f2) != 1)
        return 0;
    const StructAlignment alignment = AlignStructTrees(s1, s2);
    structure1 = s1;
    structure2 = s2;
    aligned1 = alignment.aligned1;
    aligned2 = alignment.aligned2;
    e1 = f1;
    e2 = f2;
    distance = alignment.distance;
    return 1;
}

std::int32_t getDistMatCol(std::int32_t noGU, std::int32_t noGUClosing, std::int32_t noLonelyPairs,
                           const std::string& joined, std::int32_t n, const std::vector<std::int32_t>& lengths,
                           double T, std::vector<double>& distances) {
    if (n < 0 || lengths.size() < static_cast<std::size_t>(n)) return 0;
    const FoldSwitches sw = MakeSwitches(noGU, noGUClosing, noLonelyPairs);
    std::vector<std::string> structures(n);
    std::size_t start = 0;
    for (std::int32_t k = 0; k < n; ++k) {
        // A negative length must be caught before the unsigned addition. Bases of `joined` left
        // over after the n-th sequence are ignored.
        if (lengths[k] < 0 || start + lengths[k] > joined.size()) return 0;
        double energy = 0;
        if (FoldWith(sw, joined.substr(start, lengths[k]), lengths[k], T, structures[k], energy) != 1) return 0;
        start += lengths[k];
    }
    // Widened before multiplying, as n * (n - 1) could overflow 32 bits; n of 0 or 1 gives no
    // pairs.
    const std::size_t pairs = static_cast<std::size_t>(n) * (n - 1) / 2;
    std::vector<std::pair<int, int>> order;
    order.reserve(pairs);
    // Pair (k, l) lands at k(k-1)/2 + l, so (3,1) is entry 4.
    for (int k = 1; k < n; ++k)
        for (int l = 0; l < k; ++l) order.emplace_back(k, l);
    std::vector<double> result(pairs);
    // Pairs in chunks, so that the calling thread sees a Stop between them.
    constexpr std::size_t kChunk = 32;
    // Rounds up: 100 pairs make 4 chunks, the last holding pairs 96 to 99. Chunks write separate
    // elements of `result`, so they need no lock.
    RunParts((pairs + kChunk - 1) / kChunk, [&](std::size_t chunk, bool onCaller) {
        if (onCaller) ThrowIfCancelled("getDistMatCol");
        for (std::size_t p = chunk * kChunk; p < std::min(pairs, (chunk + 1) * kChunk); ++p)
            result[p] = StructTreeDistance(structures[order[p].first], structures[order[p].second]);
    });
    // Handed over only when all pairs are done; a failure or a Stop leaves the caller's distances
    // as they were.
    distances = std::move(result);
    return 1;
}

std::int32_t svg_rna_plot2(const std::string& seq, const std::string& structure, std::int32_t layout,
                           std::int32_t length, std::vector<float>& X, std::vector<float>& Y, float& minX,
                           float& minY, float& maxX, float& maxY, std::vector<std::int32_t>& pairStart,
                           std::vector<std::int32_t>& pairEnd, std::int32_t& pairCount, std::int32_t& errorFlag) {
    // Set first so that each early return reports failure; cleared only at the very end.
    errorFlag = 1;
    if (layout != 1 || length < 1 || length > kMaxFoldLength || !UsableLength(seq, length) ||
        structure.size() < static_cast<std::size_t>(length) || X.size() < static_cast<std::size_t>(length) ||
        Y.size() < static_cast<std::size_t>(length))
        return 0;
    const std::string_view shape = std::string_view(structure).substr(0, length);
    const auto partner = ParseDotBracket(shape);
    if (!partner) return 0;
    // The brackets are known to balance here, so counting the opening ones counts the pairs. The
    // caller's vectors are checked against it and never resized.
    const auto pairs = static_cast<std::size_t>(std::count(shape.begin(), shape.end(), '('));
    if (pairStart.size() < pairs || pairEnd.size() < pairs) return 0;
    std::optional<RnaLayoutPoints> points;
    try {
        points = LayoutRnaStructure(shape);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    if (!points) return 0;
    for (std::int32_t k = 0; k < length; ++k) {
        X[k] = static_cast<float>(points->x[k]);
        Y[k] = static_cast<float>(points->y[k]);
    }
    // Taken from the stored floats, so the extremes match the coordinates exactly, and only over
    // the first `length` elements, since X and Y may be longer.
    minX = *std::min_element(X.begin(), X.begin() + length);
    maxX = *std::max_element(X.begin(), X.begin() + length);
    minY = *std::min_element(Y.begin(), Y.begin() + length);
    maxY = *std::max_element(Y.begin(), Y.begin() + length);
    pairCount = 0;
    for (std::int32_t k = 0; k < length; ++k)
        if ((*partner)[k] > k) {
            // Each pair is listed once, from its 5' base, and unpaired bases (-1) drop out.
            // "((..))" gives (1,6) and (2,5).
            pairStart[pairCount] = k + 1;
            pairEnd[pairCount] = (*partner)[k] + 1;
            ++pairCount;
        }
    errorFlag = 0;
    return 1;
}

}  // namespace korvi::analysis::structure
