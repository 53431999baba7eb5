#pragma once
// What a Gibbs sampler run works on and gives: the coded sequences, an
// alignment of sites with its counts, the motif sampler's lists and the
// results the report shows.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::motifs {

// The sequences as letter codes of the alphabet sorted by character (codes
// 0 .. K-1), and the letter totals T over all residues.
struct GibbsCoding {
    std::string sortedLetters;
    std::array<std::uint8_t, 256> table{};
    std::vector<std::string> coded;
    std::vector<double> T;
    int K() const { return static_cast<int>(sortedLetters.size()); }
};

// An alignment: the starts x, the site counts c (W x K) and the background
// counts g of every residue outside the sites.
struct GibbsSites {
    std::vector<std::int64_t> x;
    numeric::Matrix c;
    std::vector<double> g;
    double F = -1e52;
};

// The starts of one sequence that score above the motif sampler's cut-off,
// ascending, with their PWMS.
struct MotifSiteList {
    std::int64_t lNumSite = 0;
    std::vector<std::int64_t> lStart;
    std::vector<double> dblScore;
};

// A run: the best alignment over all initiations and how the run ended, the
// final frequencies and weights, each sequence's site and PWMS with their
// mean and standard deviation, and the motif sampler's lists.
struct GibbsResult {
    std::int32_t N = 0, W = 0;
    GibbsCoding coding;
    GibbsSites best;
    std::int32_t initiationsRun = 0;
    bool converged = false;
    // q has W + 1 rows: the last one is the background p.
    numeric::Matrix q, w;
    std::vector<std::string> site;
    std::vector<double> pwms;
    double mean = 0, sd = 0;
    bool motifSampler = false;
    std::vector<MotifSiteList> lists;
    std::int64_t maxSites = 0;
};

}  // namespace korvi::motifs
