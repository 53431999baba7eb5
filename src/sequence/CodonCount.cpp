#include "sequence/CodonCount.h"

#include <cstdlib>

#include "foundation/RaiseError.h"
#include "sequence/GenCode.h"

namespace korvi::sequence {

namespace {

template <class Add>
void ForEachCleanCodon(std::string_view sequence, Add add) {
    for (std::size_t i = 0; i + 3 <= sequence.size(); i += 3)
        if (const int x = CodonIndex(sequence[i], sequence[i + 1], sequence[i + 2]); x >= 0) add(x);
}

int CodeOrA(char letter) { return std::max(BaseCode(letter), 0); }

}  // namespace

void AddCodonCounts(std::string_view sequence, std::array<double, 64>& counts, bool add) {
    if (!add) counts.fill(0);
    ForEachCleanCodon(sequence, [&counts](int x) { counts[x] += 1; });
}

void CountCodons(const std::vector<std::string>& sequences, std::int32_t count,
                 std::array<std::int64_t, 64>& counts) {
    counts.fill(0);
    for (std::int32_t i = 0; i < count; ++i) ForEachCleanCodon(sequences.at(i), [&counts](int x) { ++counts[x]; });
}

void GetCodonPairCounts(std::string_view first, std::string_view second, numeric::Matrix& pairs) {
    if (first.size() % 3 != 0 || second.size() != first.size())
        Refuse(errnum::SubscriptOutOfRange, "GetCodonPairCounts",
               "The two sequences must have one length, a multiple of 3.");
    pairs.reset(64, 64);
    for (std::size_t i = 0; i < first.size(); i += 3) {
        const int x = 16 * CodeOrA(first[i]) + 4 * CodeOrA(first[i + 1]) + CodeOrA(first[i + 2]);
        const int y = 16 * CodeOrA(second[i]) + 4 * CodeOrA(second[i + 1]) + CodeOrA(second[i + 2]);
        pairs(x, y) += 1;
    }
}

std::string GetCodonDiffPattern(std::string_view first, std::string_view second) {
    std::string pattern = "000";
    for (int j = 0; j < 3; ++j)
        if (first.at(j) != second.at(j)) pattern[j] = '1';
    return pattern;
}

bool IsTransitionCode(int a, int b) { return std::abs(a - b) == 2; }

bool GetSingleDiffCodonSite(const std::array<int, 3>& first, const std::array<int, 3>& second,
                            std::int16_t& position, std::int16_t& kind) {
    int differing = -1;
    for (int j = 0; j < 3; ++j) {
        if (first[j] == second[j]) continue;
        if (differing >= 0) return false;
        differing = j;
    }
    if (differing < 0) return false;
    position = static_cast<std::int16_t>(differing);
    kind = IsTransitionCode(first[differing], second[differing]) ? 0 : 1;
    return true;
}

void CountTsTvByCodonPos(std::string_view first, std::string_view second, std::int32_t length,
                         std::array<double, 4>& transitions, std::array<double, 4>& transversions) {
    if (length == 0)
        Refuse(errnum::DivisionByZero, "CountTsTvByCodonPos", "The sequences have no sites to compare.");
    const std::size_t sites = 3 * static_cast<std::size_t>(std::max(length, 0) / 3);
    if (first.size() < sites || second.size() < sites)
        RaiseError(errnum::SubscriptOutOfRange, "CountTsTvByCodonPos",
                   "A sequence is shorter than the length compared.");
    transitions.fill(0);
    transversions.fill(0);
    for (std::size_t site = 0; site < sites; ++site) {
        const int x = BaseCode(first[site]), y = BaseCode(second[site]);
        if (x < 0 || y < 0 || x == y) continue;
        auto& kind = IsTransitionCode(x, y) ? transitions : transversions;
        kind[site % 3] += 1;
        kind[3] += 1;
    }
    for (int j = 0; j < 4; ++j) transitions[j] /= length, transversions[j] /= length;
}

}  // namespace korvi::sequence
