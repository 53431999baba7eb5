/*
 * Compares trees by their per-pattern log-likelihoods and writes one fixed-width table. The input
 * is checked first, then the pattern weights are expanded to one entry per site. Weighted totals
 * pick the best tree, and every other tree is measured against it. The replicate loop then needs
 * both those totals and the differences, since it centres each resampled sum on the tree's own
 * total. The text is built last and copied out only if it fits.
 */
#include "tree/build/Rell.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "foundation/Random.h"

namespace korvi::tree {

namespace {

// The best tree skips the pairwise comparison and keeps these starting values, so its row shows se
// 0 and pKH 1.
struct TreeTest {
    double lnL = 0.0, diff = 0.0, se = 0.0, pKH = 1.0, pSH = 0.0, pRELL = 0.0;
};

// Trees are numbered from 1 here, while `bestTree` reports the same tree counted from 0.
std::string Row(std::size_t t, bool best, const TreeTest& r) {
    char buf[160];
    std::snprintf(buf, sizeof buf, "%5zu%c %14.3f %10.3f %9.3f %8.4f %8.4f %8.4f\r\n", t + 1, best ? '*' : ' ', r.lnL,
                  r.diff, r.se, r.pKH, r.pSH, r.pRELL);
    return buf;
}

}  // namespace

std::int32_t rell2(std::int32_t lNumRep, std::span<const double> siteLnL, std::span<const std::int32_t> patWt,
                   std::int32_t lNumPat, std::int32_t lNumSite, std::int32_t lNumTree, std::string& sOut,
                   std::int32_t& lOutLen, double tie, std::int32_t* bestTree) {
    lOutLen = 0;
    if (lNumRep < 1 || lNumPat < 1 || lNumTree < 1 || lNumSite < 2 ||
        patWt.size() < static_cast<std::size_t>(lNumPat) ||
        siteLnL.size() < static_cast<std::size_t>(lNumPat) * static_cast<std::size_t>(lNumTree))
        return 1;
    const auto np = static_cast<std::size_t>(lNumPat);
    const auto nt = static_cast<std::size_t>(lNumTree);
    // Weights {2, 0, 1} give {0, 0, 2}: drawing a position in this list draws a pattern in
    // proportion to its weight, and a pattern of weight 0 cannot come up.
    std::vector<std::int32_t> siteOf;  // pattern of every site
    for (std::size_t p = 0; p < np; ++p) {
        if (patWt[p] < 0) return 1;
        siteOf.insert(siteOf.end(), static_cast<std::size_t>(patWt[p]), static_cast<std::int32_t>(p));
    }
    // The draws below index this list up to lNumSite - 1, so its length must match exactly.
    if (siteOf.size() != static_cast<std::size_t>(lNumSite)) return 1;
    auto at = [&](std::size_t p, std::size_t t) { return siteLnL[p + np * t]; };

    std::vector<TreeTest> r(nt);
    for (std::size_t t = 0; t < nt; ++t)
        for (std::size_t p = 0; p < np; ++p) r[t].lnL += patWt[p] * at(p, t);
    std::size_t best = 0;
    // A later tree must win by more than `tie` to take over; among equal totals the lowest index
    // stays.
    for (std::size_t t = 1; t < nt; ++t)
        if (r[t].lnL > r[best].lnL + tie) best = t;
    const double n = lNumSite;
    for (std::size_t t = 0; t < nt; ++t) {
        r[t].diff = r[t].lnL - r[best].lnL;
        if (t == best) continue;
        const double mean = r[t].diff / n;
        double ss = 0.0;
        for (std::size_t p = 0; p < np; ++p) {
            const double d = at(p, t) - at(p, best) - mean;
            // The weight counts the pattern once for each of its sites, so this equals a sum over
            // sites without visiting them singly.
            ss += patWt[p] * d * d;
        }
        // n times the sites' variance of the difference, as the usual tables give it.
        r[t].se = std::sqrt(ss);
        // One-sided: how often a tree this much worse would look no better by chance.
        r[t].pKH = r[t].se > 0.0 ? 0.5 * std::erfc(-r[t].diff / r[t].se / std::sqrt(2.0)) : 0.0;
    }

    // Resampled sites: which tree wins (RELL), and the centred maxima (SH).
    Random& rng = Random::global();
    std::vector<std::int32_t> count(np);
    std::vector<double> sum(nt);
    std::vector<double> wins(nt, 0.0), shHits(nt, 0.0);
    for (std::int32_t rep = 0; rep < lNumRep; ++rep) {
        // The site likelihoods are only reweighted by these counts, never fitted again, so a
        // replicate costs one pass over the sites and one over the patterns of each tree.
        std::fill(count.begin(), count.end(), 0);
        for (std::int32_t s = 0; s < lNumSite; ++s)
            ++count[static_cast<std::size_t>(siteOf[static_cast<std::size_t>(rng.between(0, lNumSite - 1))])];
        for (std::size_t t = 0; t < nt; ++t) {
            double v = 0.0;
            for (std::size_t p = 0; p < np; ++p) v += count[p] * at(p, t);
            sum[t] = v;
        }
        // Ties share the replicate.
        const double top = *std::max_element(sum.begin(), sum.end());
        const double tied =
            static_cast<double>(std::count_if(sum.begin(), sum.end(), [&](double v) { return v >= top - tie; }));
        double topCentred = -INFINITY;
        for (std::size_t t = 0; t < nt; ++t) {
            // Two trees tied at the top get 0.5 each, so a replicate hands out one win in total
            // and the pRELL column adds up to 1.
            if (sum[t] >= top - tie) wins[t] += 1.0 / tied;
            topCentred = std::max(topCentred, sum[t] - r[t].lnL);
        }
        for (std::size_t t = 0; t < nt; ++t)
            if (topCentred - (sum[t] - r[t].lnL) >= -r[t].diff) shHits[t] += 1.0;
    }
    for (std::size_t t = 0; t < nt; ++t) {
        r[t].pRELL = wins[t] / lNumRep;
        r[t].pSH = shHits[t] / lNumRep;
    }

    std::string text = "Tests of " + std::to_string(nt) + " trees over " + std::to_string(lNumSite) + " sites, " +
                       std::to_string(lNumRep) + " RELL resamplings\r\n\r\n" +
                       " Tree            lnL   Diff lnL        SE      pKH      pSH    pRELL\r\n";
    for (std::size_t t = 0; t < nt; ++t) text += Row(t, t == best, r[t]);
    text += "\r\n* best tree. Diff lnL: difference to the best tree; SE: its standard error over sites.\r\n"
            "pKH: Kishino-Hasegawa test (normal, one-sided); pSH: Shimodaira-Hasegawa test;\r\n"
            "pRELL: share of the resamplings in which the tree is best.\r\n";
    // `sOut` is a buffer the caller has sized beforehand. It is not resized, so characters past
    // lOutLen keep their old content.
    if (text.size() > sOut.size()) return 2;
    std::copy(text.begin(), text.end(), sOut.begin());
    lOutLen = static_cast<std::int32_t>(text.size());
    if (bestTree) *bestTree = static_cast<std::int32_t>(best);
    return 0;
}

}  // namespace korvi::tree
