/*
 * Builds resampled copies of a species table and compares user trees by their log-likelihoods per
 * locus. Each resampling function turns random draws into a list of input column indices, and one
 * helper then copies those columns into a new matrix; for loci, the drawn loci are first expanded
 * into their runs of allele columns. The comparison goes in three steps: the best tree's index is
 * found, that index goes into the totals and standard errors, and both go into the test table. The
 * same index must be passed to both later steps, since the differences are taken against it.
 */
#include "analysis/comparative/CntML.h"

#include <cmath>
#include <numeric>

#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "foundation/StrUtil.h"
#include "stats/MathStat.h"

namespace korvi::analysis::comparative {

namespace {

// The product is cut to its integer part, so a draw of 0.99 with m = 5 gives 4; the cap keeps a
// draw of exactly 1 in range. m must be at least 1, because for 0 the bound m - 1 wraps to the
// largest size_t. The callers draw inside loops over lists of m entries, so an empty table makes
// no draw.
std::size_t IndexBelow(const UnitDraw& draw, std::int32_t m) {
    const auto index = static_cast<std::size_t>(draw() * m);
    return std::min(index, static_cast<std::size_t>(m - 1));
}

// The matrix of the chosen input columns, in their order.
numeric::Matrix Columns(std::int32_t rows, const numeric::Matrix& matrix, const std::vector<std::size_t>& columns,
                        const char* source) {
    // The check comes before the cast, as a negative row count would otherwise become a huge size.
    if (columns.empty() || rows < 1) RaiseError(errnum::SubscriptOutOfRange, source);
    numeric::Matrix out(static_cast<std::size_t>(rows), columns.size());
    // A column listed twice is copied twice, which is how bootstrap repeats reach the output.
    for (std::size_t r = 0; r < out.rows(); ++r)
        for (std::size_t c = 0; c < columns.size(); ++c) out(r, c) = matrix(r, columns[c]);
    return out;
}

// Where each locus starts among the input columns.
std::vector<std::size_t> LocusStarts(const std::vector<std::int16_t>& alleleCounts, std::int32_t loci) {
    // The negative test stands first, because the cast to size_t would turn -1 into a huge count.
    if (loci < 0 || static_cast<std::size_t>(loci) > alleleCounts.size())
        RaiseError(errnum::SubscriptOutOfRange, "LocusStarts");
    std::vector<std::size_t> starts(static_cast<std::size_t>(loci));
    std::size_t at = 0;
    // A running sum: allele counts 2, 3, 2 give the starts 0, 2, 5. A negative count takes no
    // columns, in step with the loop in LocusColumns, which makes no turn for it.
    for (std::size_t l = 0; l < starts.size(); ++l) {
        starts[l] = at;
        at += static_cast<std::size_t>(std::max<std::int16_t>(alleleCounts[l], 0));
    }
    return starts;
}

// The columns of the loci in `order`, with their values when given.
std::vector<std::size_t> LocusColumns(const std::vector<std::int32_t>& order, std::size_t count,
                                      const std::vector<std::int16_t>& alleleCounts,
                                      const std::vector<std::size_t>& starts, std::vector<std::int32_t>* values) {
    std::vector<std::size_t> columns;
    // Only the first `count` entries are expanded, so a jackknife can pass its whole permutation.
    // A locus starting at 2 with 3 alleles adds columns 2, 3, 4.
    for (std::size_t i = 0; i < count; ++i) {
        const auto locus = static_cast<std::size_t>(order[i]);
        for (std::int16_t k = 0; k < alleleCounts[locus]; ++k) columns.push_back(starts[locus] + k);
    }
    if (values) {
        // The new list is built aside because a later column may still need an old value at an
        // earlier position. A column past the end of the given values gets 0, so the result has
        // one value per output column.
        std::vector<std::int32_t> resampled;
        for (const std::size_t c : columns) resampled.push_back(c < values->size() ? (*values)[c] : 0);
        *values = std::move(resampled);
    }
    return columns;
}

}  // namespace

UnitDraw GlobalDraw() {
    // The generator is looked up at each draw and its sequence moves on with each one, so the
    // order in which callers draw decides what they get.
    return [] { return Random::global().uniform(); };
}

numeric::Matrix BootstrapCharacters(std::int32_t rows, std::int32_t columns, const numeric::Matrix& matrix,
                                    const UnitDraw& draw) {
    // A negative count becomes an empty list here, which Columns then refuses.
    std::vector<std::size_t> chosen(static_cast<std::size_t>(std::max(columns, 0)));
    for (std::size_t& c : chosen) c = IndexBelow(draw, columns);
    return Columns(rows, matrix, chosen, "BootstrapCharacters");
}

numeric::Matrix BootstrapLoci(std::int32_t rows, std::int32_t loci, const numeric::Matrix& matrix, std::int32_t& total,
                              const std::vector<std::int16_t>& alleleCounts, std::vector<std::int16_t>& drawnCounts,
                              std::vector<std::int32_t>* columnValues, const UnitDraw& draw) {
    // This also checks `loci`, so it must come before the list below is sized from it.
    const std::vector<std::size_t> starts = LocusStarts(alleleCounts, loci);
    std::vector<std::int32_t> order(static_cast<std::size_t>(loci));
    // The list only grows: in a longer one, entries from `loci` on keep their old values.
    if (drawnCounts.size() < order.size()) drawnCounts.resize(order.size());
    total = 0;
    // With counts 2, 3, 2 and the draws 1, 1, 0, the drawn counts are 3, 3, 2 and the total is 8;
    // the output takes input columns 2, 3, 4, 2, 3, 4, 0, 1.
    for (std::size_t i = 0; i < order.size(); ++i) {
        order[i] = static_cast<std::int32_t>(IndexBelow(draw, loci));
        drawnCounts[i] = alleleCounts[static_cast<std::size_t>(order[i])];
        total += std::max<std::int16_t>(drawnCounts[i], 0);
    }
    return Columns(rows, matrix, LocusColumns(order, order.size(), alleleCounts, starts, columnValues),
                   "BootstrapLoci");
}

numeric::Matrix JackknifeCharacters(std::int32_t rows, std::int32_t columns, std::int32_t kept,
                                    const numeric::Matrix& matrix, const UnitDraw& draw) {
    // Past this check there is at least one column to draw from, and the resize below can only
    // shorten the list.
    if (kept < 1 || kept > columns) RaiseError(errnum::SubscriptOutOfRange, "JackknifeCharacters");
    std::vector<std::size_t> perm(static_cast<std::size_t>(columns));
    std::iota(perm.begin(), perm.end(), std::size_t{0});
    // The test reads i before lowering it, so the unsigned index stops after 0 without wrapping.
    // Swaps keep each column in the list once, so none is kept twice; the number of draws is that
    // of the columns, whatever `kept` is.
    for (std::size_t i = perm.size(); i-- > 0;) std::swap(perm[i], perm[IndexBelow(draw, columns)]);
    perm.resize(static_cast<std::size_t>(kept));
    return Columns(rows, matrix, perm, "JackknifeCharacters");
}

numeric::Matrix JackknifeLoci(std::int32_t rows, std::int32_t loci, std::int32_t kept, const numeric::Matrix& matrix,
                              const std::vector<std::int16_t>& alleleCounts, std::vector<std::int16_t>& keptCounts,
                              std::vector<std::int32_t>* columnValues, const UnitDraw& draw) {
    if (kept < 1 || kept > loci) RaiseError(errnum::SubscriptOutOfRange, "JackknifeLoci");
    const std::vector<std::size_t> starts = LocusStarts(alleleCounts, loci);
    std::vector<std::int32_t> perm(static_cast<std::size_t>(loci));
    std::iota(perm.begin(), perm.end(), 0);
    // One draw per locus, left-out loci included. The order of the swaps is part of the result:
    // the same draws taken from the other end would give another permutation.
    for (std::size_t i = 0; i < perm.size(); ++i) std::swap(perm[i], perm[IndexBelow(draw, loci)]);
    if (keptCounts.size() < perm.size()) keptCounts.resize(perm.size());
    // Counts are stored for all loci, the kept ones first. With counts 2, 3, 2, the permutation 2,
    // 0, 1 and two loci kept, the list is 2, 2, 3 and the output takes input columns 5, 6, 0, 1.
    for (std::size_t i = 0; i < perm.size(); ++i) keptCounts[i] = alleleCounts[static_cast<std::size_t>(perm[i])];
    return Columns(rows, matrix,
                   LocusColumns(perm, static_cast<std::size_t>(kept), alleleCounts, starts, columnValues),
                   "JackknifeLoci");
}

std::int32_t BestUserTree(const std::vector<double>& values, std::int32_t trees, std::int32_t loci) {
    std::int32_t best = 0;
    double bestTotal = 0;
    for (std::int32_t t = 0; t < trees; ++t) {
        double total = 0;
        for (std::int32_t k = 0; k < loci; ++k) total += values[static_cast<std::size_t>(t * loci + k)];
        // The first tree is taken whatever its total, since log-likelihoods are usually negative
        // and would lose to the starting 0. The strict comparison keeps the earlier of equal
        // trees.
        if (t == 0 || total > bestTotal) best = t, bestTotal = total;
    }
    return best;
}

TreeTotals SiteTableAndStats(const std::vector<double>& values, std::int32_t loci, std::int32_t trees,
                             std::int32_t best, ProgressSink* progress) {
    const auto at = [&](std::int32_t t, std::int32_t k) { return values[static_cast<std::size_t>(t * loci + k)]; };
    TreeTotals s;
    s.ML.assign(static_cast<std::size_t>(trees), 0.0);
    s.Diff = s.SE_Diff = s.ML;
    // `progress` may be null. The range is set twice, first to the trees and later to the loci of
    // the table.
    if (progress) progress->setRange(0, trees);
    // The best total must be complete before the loop, because each difference below is taken
    // against it whatever the place of the best tree.
    for (std::int32_t k = 0; k < loci; ++k) s.ML[static_cast<std::size_t>(best)] += at(best, k);
    for (std::int32_t t = 0; t < trees; ++t) {
        if (progress) progress->setValue(t);
        if (t == best) continue;
        // D sums the differences best minus tree over the loci and Q sums their squares; D
        // therefore has the opposite sign of Diff.
        double sum = 0, D = 0, Q = 0;
        for (std::int32_t k = 0; k < loci; ++k) {
            sum += at(t, k);
            const double d = at(best, k) - at(t, k);
            D += d;
            Q += d * d;
        }
        const auto i = static_cast<std::size_t>(t);
        s.ML[i] = sum;
        s.Diff[i] = sum - s.ML[static_cast<std::size_t>(best)];
        // One locus measures no spread: the error stays 0 and the table says n/a.
        if (loci > 1) s.SE_Diff[i] = std::sqrt(std::max(0.0, loci * (Q - D * D / loci) / (loci - 1)));
    }
    const std::string rule(static_cast<std::size_t>(12 * trees + 12), '=');
    s.siteTable = "Likelihood values for each site pattern:" + kCrLf + rule + kCrLf + "Locus";
    for (std::int32_t t = 0; t < trees; ++t) s.siteTable += PadFixed("Tree " + std::to_string(t + 1), 12, false);
    s.siteTable += kCrLf;
    if (progress) progress->setRange(0, loci);
    for (std::int32_t k = 0; k < loci; ++k) {
        if (progress) progress->setValue(k);
        s.siteTable += FormatNumFixed(k + 1, 5, 0);
        for (std::int32_t t = 0; t < trees; ++t) s.siteTable += FormatNumFixed(at(t, k), 12, 4);
        s.siteTable += kCrLf;
    }
    s.siteTable += rule + kCrLf;
    if (progress) progress->setValue(0);
    return s;
}

std::string StudentNewmanKeulsTable(const TreeTotals& s, std::int32_t trees, std::int32_t best, std::int32_t loci) {
    // A copy is sorted, since the totals must stay in tree order for the rows below.
    std::vector<double> keys = s.ML;
    std::vector<std::int32_t> order(static_cast<std::size_t>(trees));
    std::iota(order.begin(), order.end(), 0);
    QuickSortKeyed1(keys, order, 0, trees - 1);
    std::vector<std::int32_t> k(static_cast<std::size_t>(trees));
    // The sorted position becomes a rank counted from the largest total. Totals -10, -12, -11 sort
    // as trees 1, 2, 0, giving k = 1 for tree 0, 3 for tree 1 and 2 for tree 2.
    for (std::int32_t pos = 0; pos < trees; ++pos) k[static_cast<std::size_t>(order[static_cast<std::size_t>(pos)])] = trees - pos;

    std::string text = kCrLf + kCrLf + std::string(64, '=') + kCrLf +
                       "Performing Student-Newman-Keuls test for multiple comparisons," + kCrLf +
                       "assuming large-sample variance." + kCrLf + kCrLf +
                       "The conventional test, as often practiced in literature," + kCrLf +
                       "ignores k and declares significant at 0.05 level if q(i) > 1.96." + kCrLf +
                       "Such interpretation, however, is valid only when there are" + kCrLf +
                       "only two topologies being compared." + kCrLf + kCrLf +
                       "Prob(i)-the probability of tree i being as good as" + kCrLf +
                       "        the best tree, i.e., tree " + std::to_string(best + 1) + kCrLf +
                       "k(i)   -the number of ML values falling within the range" + kCrLf +
                       "        between ML(i) and MaxML, including ML(i) and MaxML." + kCrLf + std::string(63, '=') +
                       kCrLf + "Tree       ML(i)  ML(i)-MaxML  SE_Diff(i)     q(i)   k  Prob(i)" + kCrLf;
    const std::string na = PadFixed("n/a", 9, false);
    for (std::int32_t t = 0; t < trees; ++t) {
        const auto i = static_cast<std::size_t>(t);
        text += FormatNumFixed(t + 1, 4, 0) + FormatNumFixed(s.ML[i], 12, 4);
        if (t == best) {
            text += "  <--Best." + kCrLf;
            continue;
        }
        text += FormatNumFixed(s.Diff[i], 13, 4);
        // With one locus a zero error means only that nothing was measured, so that case may not
        // count as identical.
        const bool identical = s.Diff[i] == 0 && s.SE_Diff[i] == 0 && loci > 1;
        // An error of 0 with a nonzero difference, as when the trees differ by the same amount at
        // each locus, also ends here: q would divide by zero.
        const bool measured = loci > 1 && s.SE_Diff[i] > 0;
        text += measured ? FormatNumFixed(s.SE_Diff[i], 12, 4) : PadFixed("n/a", 12, false);
        if (identical) {
            text += "identical" + FormatNumFixed(k[i], 4, 0) + na + kCrLf;
            continue;
        }
        if (!measured) {
            text += na + FormatNumFixed(k[i], 4, 0) + na + kCrLf;
            continue;
        }
        // Diff is at most 0 against the largest total, so the sign is turned to make q positive:
        // -6 with an error of 1.7321 gives 3.4641.
        const double q = -s.Diff[i] / s.SE_Diff[i];
        text += FormatNumFixed(q, 9, 4) + FormatNumFixed(k[i], 4, 0);
        if (k[i] < 2) {
            text += na + kCrLf;  // tied with the best total: no range to test
            continue;
        }
        const double prob = stats::GetqProb(k[i], q);
        // Both fixed texts are 9 characters long, like the number's field, to keep the column
        // aligned.
        text += prob < 0.001 ? "  < 0.001" : prob > 0.5 ? "    > 0.5" : FormatNumFixed(prob, 9, 4);
        text += kCrLf;
    }
    return text;
}

}  // namespace korvi::analysis::comparative
