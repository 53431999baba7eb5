#include "distance/NucPairs.h"

#include "sequence/composition/NucFreq.h"

namespace korvi::distance {
namespace {

// Data without any base leave every pair without a compared site; equal
// frequencies then keep the ambiguity table defined.
std::array<double, 4> PooledFreq(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length) {
    std::array<double, 4> freq{0.25, 0.25, 0.25, 0.25};
    sequence::GetBaseFreqAmbig(seqs, count, {length}, freq, sequence::BaseOrder::AGCU);
    return freq;
}

}  // namespace

NucPairs::NucPairs(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length)
    : ambig_(sequence::GetAmbigBaseProb(PooledFreq(seqs, count, length))), counter_(seqs, count, length, ambig_) {}

NucPairs::Counts NucPairs::Count(std::size_t i, std::size_t j) const {
    Counts c;
    counter_.Count(i, j, c.S, c.N, c.L);
    return c;
}

double NucPairs::PDiff(std::size_t i, std::size_t j) const {
    std::int32_t L = 0;
    const std::int32_t D = counter_.CountDiff(i, j, L);
    return L > 0 ? static_cast<double>(D) / L : -1.0;
}

}  // namespace korvi::distance
