#pragma once
// What every nucleotide distance driver prepares once per call: the pooled
// base frequencies (A, G, C, U), the ambiguity table built from them, and the
// bit masks of the pair counter. Pairs are then counted with the later
// sequence first.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "sequence/composition/NucDiff.h"

namespace korvi::distance {

class NucPairs {
public:
    NucPairs(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length);

    struct Counts {
        sequence::PairCounts S{}, N{};
        std::int32_t L = 0;
    };
    Counts Count(std::size_t i, std::size_t j) const;
    // The proportion of differing sites among those of two bases, or a
    // negative value when there is none.
    double PDiff(std::size_t i, std::size_t j) const;

private:
    sequence::AmbigBaseProb ambig_;
    sequence::NucPairCounter counter_;
};

}  // namespace korvi::distance
