/*
 * Slides a window along an alignment and compares the other sequences with the last one, the
 * query, inside it. Both scans check the input first, cut out one window at a time and pass it, or
 * resampled copies of it, to DistancesToQuery, which picks the distance by data kind and list
 * index. Simplot stores the n - 1 distances as they come, while BootScan counts how often each
 * sequence is nearest and turns the counts into percentages. Each scan fills one matrix row per
 * window and writes its report last, and ScanChart turns the matrix columns into lines.
 */
#include "analysis/comparative/ViralRecomb.h"

#include <memory>

#include "analysis/substpattern/MatDisLi.h"
#include "distance/composite/mLSComposite3.h"
#include "distance/composite/mMLComposite.h"
#include "distance/mGTRDist.h"
#include "distance/mGenDist.h"
#include "distance/mGenDistAA.h"
#include "distance/mGenDistCaption.h"
#include "distance/mGenDistNuc.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "sequence/GenCode.h"
#include "tree/build/Resample.h"

namespace korvi::analysis::comparative {

namespace {

// The result has one slot per sequence besides the query, so n must be at least 1. Only the plain
// F84 and TN93 distances read alpha; the other indices ignore it.
std::vector<double> NucleotideDistances(const std::vector<std::string>& s, std::int32_t n, std::int32_t w, int index,
                                        double alpha) {
    using namespace distance;
    std::vector<double> d(static_cast<std::size_t>(n - 1));
    switch (index) {
        case 0: PDistToLast(s, n, w, d, false); break;
        case 1: PDistToLast(s, n, w, d, true); break;
        case 2: JC69DistToLast(s, n, w, d); break;
        case 3: K80DistToLast(s, n, w, d); break;
        case 4: TN84DistToLast(s, n, w, d); break;
        case 5: F84DistToLast(s, n, w, d, alpha); break;
        case 6: TN93DistToLast(s, n, w, d, alpha); break;
        case 7: GTRDistToLast(s, n, w, d); break;
        case 8: LogDetDistToLast(s, n, w, d); break;
        case 9: Lake94DistToLast(s, n, w, d); break;
        // The index packs two choices: even takes F84 and odd TN93, while 10 and 11 go to the ML
        // fit and 12 and 13 to the LS fit. Index 12 is thus F84 by LS.
        case 10: case 11: case 12: case 13: {
            const auto model = index % 2 == 0 ? composite::CompositeModel::F84 : composite::CompositeModel::TN93;
            std::string error;
            const bool fitted = index <= 11 ? composite::MLCompositeDistToLast(s, n, w, model, d, 100, 100, error)
                                            : composite::LSCompositeDistToLast(s, n, w, model, d, 100, 100, error);
            if (!fitted) korvi::Refuse(errnum::InvalidCall, "DistancesToQuery", error);
            break;
        }
        default: RaiseError(errnum::InvalidCall, "DistancesToQuery", "No nucleotide distance " + std::to_string(index) + ".");
    }
    return d;
}

std::vector<double> CodonDistances(const std::vector<std::string>& s, std::int32_t n, std::int32_t w, int index,
                                   double weight) {
    std::vector<double> d(static_cast<std::size_t>(n - 1));
    // These two indices return before the Li93 tables are built, so that only 0 to 2 get past the
    // range check below and reach GetLi93KsKaVec as its index.
    if (index == 3 || index == 4) {
        // "Lake94" of codons is the codon paralinear distance, as "LogDet".
        distance::CodonLogDetDistToLast(s, n, w, d);
        return d;
    }
    if (index < 0 || index > 4)
        RaiseError(errnum::InvalidCall, "DistancesToQuery", "No codon distance " + std::to_string(index) + ".");
    const auto tables = std::make_unique<substpattern::Li93Tables>();
    substpattern::InitLi93CodonTables(sequence::tGenCode().lTransTableID, tables->FoldClass, tables->PairSubst);
    // A copy is passed on, so the caller's sequences stay as they are whatever the call does with
    // its argument.
    std::vector<std::string> coded = s;
    std::vector<double> all;
    substpattern::GetLi93KsKaVec(coded, n, w, tables->FoldClass, tables->PairSubst, index, all, weight);
    // Only the first n - 1 values are taken, so the call must have left at least that many in the
    // vector.
    std::copy(all.begin(), all.begin() + (n - 1), d.begin());
    return d;
}

// The resampling text is either empty or brings its own line break, since nothing is added after
// it. The query's name is read with a checked index, so a name list shorter than n throws.
std::string Report(const RecombScanInput& in, const std::string& what, const std::string& resampling,
                   const std::string& referencesTitle, const RecombScanResult& r) {
    std::string method, refs;
    distance::GetDistMethodText(in.distIndex, in.Nuc0AA1Cod2, in.alphaOrWeight, method, refs, true);
    std::string out = what + " of " + std::to_string(in.n) + " aligned sequences of " + std::to_string(in.L) +
                      " sites. Done with KORVI (Qel 2013)" + kCrLf + "Query sequence: " +
                      in.names.at(static_cast<std::size_t>(in.n - 1)) + kCrLf + "Window size: " +
                      std::to_string(in.W) + kCrLf + "Step size: " + std::to_string(in.S) + kCrLf + resampling +
                      "The " + in.distName + " distance " + method + kCrLf;
    if (r.windowsWithUndefined > 0)
        out += std::to_string(r.windowsWithUndefined) + " of the " + std::to_string(r.nWindows) +
               " windows had an undefined distance (saturated or without compared sites)." + kCrLf;
    return out + kCrLf + referencesTitle + kCrLf + refs + kCrLf;
}

// The checks of the data that the windows would otherwise meet, each
// numbering sites within its window: made once over the alignment instead.
void CheckInput(const RecombScanInput& in) {
    // This has to come before NumWindows, which divides by S, and before the result matrix is
    // sized with n - 1 columns. With W no larger than L there is at least one window.
    if (in.n < 2 || in.W <= 0 || in.S <= 0 || in.W > in.L)
        korvi::Refuse(errnum::InvalidCall, "ViralRecomb",
                      "A scan needs two sequences and a window of 1 to " + std::to_string(in.L) +
                          " sites with a positive step.");
    // The amino-acid LogDet and Lake's distances count residue pairs.
    if (in.Nuc0AA1Cod2 == 1 && in.distIndex >= 3) distance::RequireStdAACodes(in.seqs, in.n, in.L);
}

// A jackknife keeps half of a window's sites (codons), so a window of one
// leaves nothing to compare.
void CheckJackknifedWindow(const RecombScanInput& in) {
    const bool codon = in.Nuc0AA1Cod2 == 2;
    // Whole codons are counted by integer division: a codon window of 5 sites holds one codon and
    // is refused, while one of 6 holds two and passes.
    if ((codon ? in.W / 3 : in.W) >= 2) return;
    korvi::Refuse(errnum::SubscriptOutOfRange, "BootScan",
                  std::string("The jackknife needs at least 2 ") + (codon ? "codons" : "sites") +
                      " in each window to draw from, but the window size is " + std::to_string(in.W) + " sites.");
}

// The start is 0-based here, unlike the 1-based starts in the result. A sequence shorter than L
// would give a shortened window, or throw when the start lies past its end.
std::vector<std::string> WindowOf(const RecombScanInput& in, std::int32_t start) {
    std::vector<std::string> window;
    window.reserve(in.seqs.size());
    for (const std::string& s : in.seqs) window.push_back(s.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(in.W)));
    return window;
}

}  // namespace

// Counts only windows that fit entirely, so sites at the end may go unscanned. With L = 1000, W =
// 200 and S = 30 it gives 830 / 30 = 27 windows; the last starts at offset 780 and ends at site
// 980. S must not be 0.
std::int32_t NumWindows(std::int32_t L, std::int32_t W, std::int32_t S) { return (L - W + S) / S; }

// Any data kind other than 0 and 1 is treated as codons. The last argument is read as a gamma
// shape for nucleotides and as a weight for codons, and amino acids do not use it.
std::vector<double> DistancesToQuery(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t width,
                                     int Nuc0AA1Cod2, int distIndex, double alphaOrWeight) {
    switch (Nuc0AA1Cod2) {
        case 0: return NucleotideDistances(seqs, n, width, distIndex, alphaOrWeight);
        case 1: {
            std::vector<double> d(static_cast<std::size_t>(n - 1));
            if (distIndex <= 2) distance::AADistToLast(seqs, n, width, d, distIndex);
            else if (distIndex == 3) distance::AALogDetDistToLast(seqs, n, width, d);
            else distance::AALake94DistToLast(seqs, n, width, d);
            return d;
        }
        default: return CodonDistances(seqs, n, width, distIndex, alphaOrWeight);
    }
}

RecombScanResult Simplot(const RecombScanInput& in, ProgressSink* progress) {
    CheckInput(in);
    RecombScanResult r;
    r.nWindows = NumWindows(in.L, in.W, in.S);
    r.values = numeric::Matrix(static_cast<std::size_t>(r.nWindows), static_cast<std::size_t>(in.n - 1));
    if (progress) progress->setRange(0, r.nWindows);
    for (std::int32_t i = 0; i < r.nWindows; ++i) {
        r.starts.push_back(i * in.S + 1);
        const auto d = DistancesToQuery(WindowOf(in, i * in.S), in.n, in.W, in.Nuc0AA1Cod2, in.distIndex, in.alphaOrWeight);
        bool undefined = false;
        for (std::size_t j = 0; j < d.size(); ++j) {
            r.values(static_cast<std::size_t>(i), j) = d[j];
            // The undefined marker is also stored in the matrix as an ordinary value; the flag
            // only makes the window count once, however many of its sequences are undefined.
            undefined = undefined || d[j] == distance::kUndefinedDist;
        }
        r.windowsWithUndefined += undefined;
        if (progress) progress->setValue(i);
    }
    if (progress) progress->setValue(0);
    r.report = Report(in, "Simplot", "", "References:", r);
    return r;
}

RecombScanResult BootScan(const RecombScanInput& in, int Boot1Jack2, std::int32_t R, ProgressSink* progress,
                          Random& random) {
    CheckInput(in);
    // R is the divisor of the percentages below, so zero must be stopped here.
    if (R <= 0) korvi::Refuse(errnum::InvalidCall, "BootScan", "The number of data sets must be positive.");
    if (Boot1Jack2 == 2) CheckJackknifedWindow(in);
    const bool codon = in.Nuc0AA1Cod2 == 2;
    RecombScanResult r;
    r.nWindows = NumWindows(in.L, in.W, in.S);
    r.values = numeric::Matrix(static_cast<std::size_t>(r.nWindows), static_cast<std::size_t>(in.n - 1));
    if (progress) progress->setRange(0, r.nWindows);
    std::vector<std::string> resampled;
    for (std::int32_t i = 0; i < r.nWindows; ++i) {
        r.starts.push_back(i * in.S + 1);
        const std::vector<std::string> window = WindowOf(in, i * in.S);
        bool undefined = false;
        for (std::int32_t k = 0; k < R; ++k) {
            std::int32_t width = in.W;
            if (Boot1Jack2 == 2) {
                tree::JackknifeSites(window, in.n, width, resampled, codon, random);
            } else {
                tree::BootstrapSites(window, in.n, in.W, resampled, codon, random);
                // The distances must run over the length the resampled sequences really have, so
                // it is read from the data instead of being assumed to equal W.
                width = static_cast<std::int32_t>(resampled[0].size());
            }
            const auto d = DistancesToQuery(resampled, in.n, width, in.Nuc0AA1Cod2, in.distIndex, in.alphaOrWeight);
            // Ties go to the earlier sequence; an undefined distance is no
            // evidence of nearness.
            int nearest = -1;
            for (std::size_t j = 0; j < d.size(); ++j) {
                if (d[j] == distance::kUndefinedDist) {
                    undefined = true;
                    continue;
                }
                // The first defined distance is taken whatever its size. For 9, 0.3, 0.1, 0.1 the
                // undefined 9 is skipped, index 1 is taken, then 2, and index 3 does not replace
                // it.
                if (nearest < 0 || d[j] < d[static_cast<std::size_t>(nearest)]) nearest = static_cast<int>(j);
            }
            if (nearest >= 0) r.values(static_cast<std::size_t>(i), static_cast<std::size_t>(nearest)) += 1;
        }
        // Until here the row holds counts. The divisor is R even when some data sets named no
        // nearest sequence: with R = 200, a count of 150 becomes 75, and 20 data sets without a
        // winner leave the row summing to 90.
        for (std::size_t j = 0; j + 1 < static_cast<std::size_t>(in.n); ++j)
            r.values(static_cast<std::size_t>(i), j) = r.values(static_cast<std::size_t>(i), j) * 100 / R;
        // One undefined distance in one data set is enough to count the window, even if every data
        // set still found a nearest sequence.
        r.windowsWithUndefined += undefined;
        if (progress) progress->setValue(i);
    }
    if (progress) progress->setValue(0);
    const std::string resampling = std::string("The sequences are ") + (Boot1Jack2 == 2 ? "jackknifed " : "bootstrapped ") +
                                   std::to_string(R) + " times. " + kCrLf;
    r.report = Report(in, "BootScan", resampling, "References", r);
    return r;
}

// Column j is paired with names[j], so the names must keep the order of the scan; the query's
// name, being last, is not read.
ChartShowRequest ScanChart(const RecombScanResult& r, const std::vector<std::string>& names,
                           const std::string& distName) {
    ChartShowRequest chart;
    chart.graphType = 6;
    chart.x.assign(r.starts.begin(), r.starts.end());
    for (std::size_t j = 0; j < r.values.cols(); ++j) {
        std::vector<double> series;
        for (std::size_t i = 0; i < r.values.rows(); ++i) series.push_back(r.values(i, j));
        chart.series.push_back(std::move(series));
        chart.seriesNames.push_back(names.at(j));
    }
    chart.xName = "Window Start";
    chart.yName = distName;
    return chart;
}

}  // namespace korvi::analysis::comparative
