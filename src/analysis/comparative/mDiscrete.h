#pragma once
// Correlated evolution of two binary characters on a tree with branch
// lengths: for every pair of characters, a dependent model with eight rates
// and an independent model with four, fitted by maximum likelihood over the
// four joint states of the pair.
//
// Joint state 2 * first + second: 0 = (0,0), 1 = (0,1), 2 = (1,0), 3 = (1,1).
// Only one character changes at a time. Rates, numbered from 1 as the report
// prints them:
//
//   rate  eight-rate model                      four-rate model
//   1     Alpha1 = Q(0,1)  second 0->1, first 0   Alpha = Q(0,1) = Q(2,3)
//   2     Beta1  = Q(0,2)  first 0->1, second 0   Beta  = Q(0,2) = Q(1,3)
//   3     Delta1 = Q(1,0)  second 1->0, first 0   Delta = Q(1,0) = Q(3,2)
//   4     Gamma1 = Q(2,0)  first 1->0, second 0   Gamma = Q(2,0) = Q(3,1)
//   5     Alpha2 = Q(2,3)  second 0->1, first 1
//   6     Beta2  = Q(1,3)  first 0->1, second 1
//   7     Delta2 = Q(3,2)  second 1->0, first 1
//   8     Gamma2 = Q(3,1)  first 1->0, second 1
//
// The root weights are the pair's observed joint-state frequencies.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/comparative/Likelihood.h"

namespace korvi::analysis::comparative {

// The joint states a taxon may be in, bit s for joint state s, from the two
// characters' states (0, 1 or kMissingState): one bit when both are known.
std::uint8_t JointStateBits(std::uint8_t first, std::uint8_t second);

// Taxon by pair, each cell the JointStateBits of the taxon.
using PairMatrix = StateMatrix;

struct PairFit {
    std::array<double, 9> eight{};  // rates 1..8 of the dependent model (element 0 unused)
    std::array<double, 5> four{};   // Alpha, Beta, Delta, Gamma at 1..4 (element 0 unused)
    std::array<double, 4> Freq{};   // observed frequencies of the joint states
    double lnL8 = 0.0;
    double lnL4 = 0.0;
};

// Both models for every pair (column); a pair whose column equals an earlier
// one's takes its fits. The eight-rate pass runs over all pairs, then the
// four-rate pass; the bar runs over the pairs in each pass. Each fit searches
// the logarithms of the rates from several starts (the two characters' own
// two-rate optima, even scales, rates spread over four orders of magnitude,
// and from the best of these each rate in turn near zero and at either end
// of its range) and keeps the best; the dependent fit is also climbed from
// the independent optimum, which it holds. The program's random generator is
// not used: every run gives the same fits. A pair that is impossible on the
// tree raises error 5 naming it (by its label when labels are given).
bool GetLnL8And4ParamByPair(const PairMatrix& pairs, const std::vector<std::string>& names, const tree::MyNode& root,
                            ProgressSink& bar, std::vector<PairFit>& fits,
                            const std::vector<std::string>& pairLabels = {});

}  // namespace korvi::analysis::comparative
