#pragma once
// Tests of several trees from the log-likelihoods of their site patterns:
// each tree's difference to the best, the standard error of that difference
// over sites, the Kishino-Hasegawa normal test, and the RELL bootstrap
// proportions and Shimodaira-Hasegawa test from resampled sites.

#include <cstdint>
#include <span>
#include <string>

namespace korvi::tree {

// lNumRep resamplings drawn from the program's generator. siteLnL holds
// pattern p of tree t at p + lNumPat x t, patWt the sites of each pattern
// (lNumSite in all). The fixed-width table (CR LF lines) goes to the start
// of sOut, never past its end, its length to lOutLen. 0 on success;
// otherwise nothing is written and lOutLen is 0. Trees within `tie` of the
// highest log-likelihood tie with it, in the data and in every resampling;
// the first of them is the best, which goes to *bestTree (0-based).
std::int32_t rell2(std::int32_t lNumRep, std::span<const double> siteLnL, std::span<const std::int32_t> patWt,
                   std::int32_t lNumPat, std::int32_t lNumSite, std::int32_t lNumTree, std::string& sOut,
                   std::int32_t& lOutLen, double tie = 0.0, std::int32_t* bestTree = nullptr);

}  // namespace korvi::tree
