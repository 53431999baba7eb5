/*
 * Plots the proportions of transitions and transversions of sequence pairs against a model
 * distance, to show substitution saturation. One entry point counts over whole sequences and also
 * writes a text table; the other counts at a chosen codon position on a trimmed copy. Both number
 * the pairs by one running index, which must agree with the packed distance matrix, and then move
 * the usable pairs to the front of the same arrays. From there on only the first `count` entries
 * are valid: they are checked for being none, thinned if very many, and copied into the scatter
 * chart.
 */
#include "phylo/saturation/mSSPlot.h"

#include <algorithm>
#include <array>

#include "distance/mGenDist.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"
#include "sequence/CodonCount.h"
#include "sequence/ReadingFrame.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"
#include "stats/charts/GraphModel.h"
#include "tree/build/seq/SeqDistRuns.h"

namespace korvi::phylo {

namespace {

// Compared with three numbers per pair (the distance, s and v), not with the number of pairs.
constexpr int kPlotPointLimit = 128000;

// The model codes of the plot as positions of the nucleotide distance list.
constexpr std::array<short, 11> kNucListPosition{2, 3, 4, 5, 6, 9, 10, 11, 12, 13, 7};
// Indexed by the distance choice 0 to 10, in step with the list positions above and the model
// tables below. A new choice needs an entry in each of them, and the range tests that spell out 10
// must change too.
constexpr std::array<const char*, 11> kDistTitle{
    "JC69 distance",   "K80 distance",     "TN84 distance",   "F84 distance",     "TN93 distance", "Lake94 distance",
    "LM-CompositeF84", "ML-CompositeTN93", "LS-CompositeF84", "LS-CompositeTN93", "GTR distance"};


// Looks only at what follows the last dot, in either case, so "a.rst" counts and a name without a
// dot does not.
bool IsReconstructionFile(const std::string& sSeqFile) {
    const std::size_t dot = sSeqFile.rfind('.');
    const std::string ext = dot == std::string::npos ? "" : UpperAscii(sSeqFile.substr(dot + 1));
    return ext == "RST" || ext == "MP";
}

// The model each plot distance is based on.
constexpr std::array<const char*, 11> kModelName{"JC69", "K80",  "TN84", "F84", "TN93", "Lake94",
                                                 "F84",  "TN93", "F84",  "TN93", "GTR"};
// The pairwise distance of the same model, for the composite ones.
constexpr std::array<short, 11> kPairwiseOf{-1, -1, -1, -1, -1, -1, 3, 4, 3, 4, -1};

bool ComputePackedDistances(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                            std::int32_t n, std::int32_t L, std::int32_t GenDist, std::vector<double>& packed,
                            std::string& details) {
    // GenDist indexes the tables unchecked here; PlotDistances tests the range first. On failure
    // packed is left as it was and details is what the caller can report.
    tree::DistModelOpt opt;
    opt.iModel = kNucListPosition[GenDist];
    opt.sModel = kDistTitle[GenDist];
    numeric::DistMatrix matrix;
    std::string summary;
    if (!tree::ComputeSeqDistMatrix(seqs, names, n, L, tree::DistInputKind::Nucleotide, nullptr, opt, matrix,
                                    details, &summary))
        return false;
    packed = matrix.packed();
    return true;
}

// The packed distances of the model; a refusal with the reason when they
// cannot be had. A pair beyond the saturation of its model has no finite
// distance: the joint fit of a composite distance hides that behind a huge
// shared parameter, so such a pair is marked undefined as its pairwise
// distance is.
std::vector<double> PlotDistances(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                                  std::int32_t n, std::int32_t L, std::int32_t GenDist, const char* source) {
    if (GenDist < 0 || GenDist > 10)
        RaiseError(errnum::InvalidCall, source,
                   "The distance choice " + std::to_string(GenDist) + " is not one of 0 to 10.");
    std::vector<double> packed, pairwise;
    std::string details;
    // The second run happens only if the first succeeded and the choice is a composite one. Choice
    // 6 (LM-CompositeF84), for instance, also computes choice 3 (F84), while choice 1 (K80) has -1
    // and stops after one run.
    const bool computed = ComputePackedDistances(seqs, names, n, L, GenDist, packed, details) &&
                          (kPairwiseOf[GenDist] < 0 ||
                           ComputePackedDistances(seqs, names, n, L, kPairwiseOf[GenDist], pairwise, details));
    if (!computed)
        korvi::Refuse(errnum::InvalidCall, source,
                      "The distances for the saturation plot cannot be computed. " +
                          (details.empty() ? std::string("Please choose another distance.") : details));
    // For a distance that is not composite, pairwise is empty and the loop does nothing. Otherwise
    // both runs covered the same n sequences, so index p means the same pair in both.
    for (std::size_t p = 0; p < pairwise.size(); ++p)
        if (pairwise[p] == distance::kUndefinedDist) packed[p] = distance::kUndefinedDist;
    return packed;
}

// A plot without a single pair says why instead of showing empty axes.
void RequirePlottedPairs(int count, std::int32_t GenDist, const char* source) {
    // The callers insist on two sequences, so at least one pair existed and a count of 0 means
    // that all were filtered out.
    if (count == 0)
        korvi::Refuse(errnum::InvalidCall, source,
                      std::string("No pair of sequences has a ") + kDistTitle[GenDist] +
                          " that can be computed (the pairs differ too much, or share too few sites). Please "
                          "choose another distance or other sequences.");
}

// Cuts the points to what the screen can show when there are very many.
void ThinForScreen(std::vector<double>& x, numeric::Matrix& sv, int& count, ProgressSink& progress,
                   numeric::ScreenTwips screen) {
    // 42666 pairs make 127998 numbers and are left alone; 42667 make 128001 and are thinned. With
    // all pairs usable that is reached at 293 sequences (42778 pairs).
    if (3L * count < kPlotPointLimit) return;
    numeric::ThinPointsForScreen(x, sv, count, 2, &progress, kPlotPointLimit, screen);
}

// x and sv can be longer than count, with leftovers of the compaction behind it, so neither may be
// copied whole. The legend must name column 0 (s) first and column 1 (v) second.
ChartShowRequest ScatterOf(const std::vector<double>& x, const numeric::Matrix& sv, int count,
                           const std::string& xName, std::vector<std::string> legend) {
    ChartShowRequest chart;
    chart.graphType = stats::charts::graphtype::TwoDScatter;
    chart.xName = xName;
    chart.yName = "s and v";
    chart.x.assign(x.begin(), x.begin() + count);
    chart.series.assign(2, {});
    for (int i = 0; i < count; ++i) {
        chart.series[0].push_back(sv(i, 0));
        chart.series[1].push_back(sv(i, 1));
    }
    chart.seriesNames = std::move(legend);
    return chart;
}

}  // namespace

std::string SSPlotDistTitle(std::int32_t GenDist) { return GenDist >= 0 && GenDist <= 10 ? kDistTitle[GenDist] : ""; }

// The index of the first name containing "node" is also the number of sequences before it: for
// human, chimp, node3 the result is 2. Everything from that name on is dropped, so the sequences
// wanted must come first. The match is case-sensitive, and other file types keep all sequences.
std::int32_t SSPlotSeqsInUse(const std::vector<std::string>& names, std::int32_t lNumSeq, const std::string& sSeqFile) {
    if (!IsReconstructionFile(sSeqFile)) return lNumSeq;
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        if (names[i].find("node") != std::string::npos) return i;
    return lNumSeq;
}

// GenDist must be 0 to 10: the title has a fallback for other values, but kModelName is read
// directly. A composite choice shows both names, such as 'LM-CompositeF84' based on F84.
std::string SSPlotCaption(std::int32_t GenDist) {
    return "Fig. X. Substitution saturation plot. The x-axes '" + SSPlotDistTitle(GenDist) + "' is based on the " +
           kModelName[GenDist] +
           " substitution model and is expected to increase linearly with divergence time. The vertical axes is for "
           "the observed proportion of transitions (s) and transversions (v), respectively.";
}

// Counts first, then gets the distances, then joins the two by pair index. report and chart are
// assigned only at the end, so a refusal or cancellation on the way leaves the caller's values
// alone.
void SSPlotNucBased(const std::vector<std::string>& seqs, const std::vector<std::string>& names, std::int32_t n,
                    std::int32_t lNumAllSeq, std::int32_t L, const SSPlotOptions& options, std::string& report,
                    ChartShowRequest& chart, ProgressSink& progress, numeric::ScreenTwips screen) {
    if (n < 2) korvi::Refuse(errnum::InvalidCall, "SSPlotNucBased", "The plot needs at least two sequences.");
    std::array<double, 4> freq{};
    if (!sequence::GetBaseFreqAmbig(seqs, n, {L}, freq, sequence::BaseOrder::AGCU))
        korvi::Refuse(errnum::InvalidCall, "SSPlotNucBased", "The sequences hold no nucleotide.");
    const sequence::AmbigBaseProb ambig = sequence::GetAmbigBaseProb(freq);
    const sequence::NucPairCounter counter(seqs, n, L, ambig);
    // The cast comes before the multiplication because n * (n - 1) no longer fits 32 bits from n =
    // 46342 on.
    const std::size_t numPair = static_cast<std::size_t>(n) * (n - 1) / 2;
    std::vector<double> Ps(numPair), Qv(numPair);
    // Tells a skipped pair from one with no differences, since both have 0 in Ps and Qv.
    std::vector<char> shared(numPair, 0);
    progress.setRange(0, static_cast<double>(numPair));
    std::size_t p = 0;
    for (std::int32_t j = 1; j < n; ++j) {
        ThrowIfCancelled("SSPlotNucBased");
        // Pair (j, k) lands at j(j-1)/2 + k: (1,0) is 0, (2,0) is 1, (2,1) is 2, (3,0) is 3. The
        // step of p sits in the loop header so that a `continue` still advances it; otherwise
        // later pairs would get the wrong distances.
        for (std::int32_t k = 0; k < j; ++k, ++p) {
            sequence::PairCounts S{}, N{};
            std::int32_t sites = L;
            counter.Count(j, k, S, N, sites);
            // The minimum itself is not enough: with a setting of 10, a pair sharing 10 sites is
            // skipped and one sharing 11 is kept. With a setting of 0 or more this also keeps the
            // divisions below from dividing by zero.
            if (sites <= options.lMinSharedSites) continue;
            // A 0, G 1, C 2, U 3: the sums of unordered pairs sit below the diagonal.
            Ps[p] = (S[1][0] + S[3][2]) / sites;
            // The four transversions are A-C, A-U, G-C and G-U. With 100 shared sites, 3 A-G and 2
            // C-U differences give Ps = 0.05, and 4 differences of these kinds give Qv = 0.04.
            Qv[p] = (S[2][0] + S[3][0] + S[2][1] + S[3][1]) / sites;
            shared[p] = 1;
        }
        progress.setValue(static_cast<double>(p));
    }
    progress.setValue(0);
    std::vector<double> dist = PlotDistances(seqs, names, n, L, options.GenDist, "SSPlotNucBased");
    const std::string title = SSPlotDistTitle(options.GenDist);
    std::size_t width = 0;
    // The width is taken over all lNumAllSeq names, not just the n plotted, so names must hold
    // that many entries.
    for (std::int32_t i = 0; i < lNumAllSeq; ++i) width = std::max(width, TextWidth(names[i]));
    const int W = static_cast<int>(width) + 1;
    std::string out = "Transition and transversion versus " + title + kCrLf + PadFixed("Name1", W, true) +
                      PadFixed("Name2", W, true) + "      Ps      Qv  Distance" + kCrLf;
    numeric::Matrix sv(numPair, 2);
    int count = 0;
    p = 0;
    for (std::int32_t j = 1; j < n; ++j)
        for (std::int32_t k = 0; k < j; ++k, ++p) {
            // Usable pairs are packed forward in place. count never exceeds p, so no entry is
            // overwritten before it is read: if pair 1 of 0, 1, 2 is undefined, pair 2 moves to
            // row 1.
            if (!shared[p] || dist[p] == distance::kUndefinedDist) continue;
            sv(count, 0) = Ps[p];
            sv(count, 1) = Qv[p];
            dist[count] = dist[p];
            out += PadFixed(names[k], W, true) + PadFixed(names[j], W, true) + FormatNumFixed(Ps[p], 8, 5) +
                   FormatNumFixed(Qv[p], 8, 5) + FormatNumFixed(dist[p], 10, 5) + kCrLf;
            ++count;
        }
    RequirePlottedPairs(count, options.GenDist, "SSPlotNucBased");
    // Runs after the table is complete, so the report lists all usable pairs even when the chart
    // shows fewer.
    ThinForScreen(dist, sv, count, progress, screen);
    progress.setValue(0);
    report = out;
    chart = ScatterOf(dist, sv, count, title, {"s", "v"});
}

// Distances and counts both come from the trimmed sequences, so the two axes describe the same
// sites even when a single codon position is plotted. Unlike the plot of whole sequences, this one
// has no minimum of shared sites and no text report.
ChartShowRequest SSPlotCodonBased(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                                  std::int32_t n, std::int32_t L, std::int16_t iReadingFrame,
                                  const SSPlotOptions& options, ProgressSink& progress, numeric::ScreenTwips screen) {
    if (n < 2) korvi::Refuse(errnum::InvalidCall, "SSPlotCodonBased", "The plot needs at least two sequences.");
    // The option window offers the positions 0 to 3 only.
    if (options.CodPos < 0 || options.CodPos > 3)
        RaiseError(errnum::InvalidCall, "SSPlotCodonBased",
                   "The codon position choice " + std::to_string(options.CodPos) + " is not one of 0 to 3.");
    std::vector<std::string> work(seqs.begin(), seqs.begin() + n);
    std::int16_t frame = iReadingFrame;
    std::int32_t length = L;
    // Takes the local copies of the sequences, frame and length, so the steps below must use work
    // and length; going back to seqs or L would mix trimmed and untrimmed data.
    sequence::TrimToCleanCodons(work, frame, n, length);
    const std::size_t numPair = static_cast<std::size_t>(n) * (n - 1) / 2;
    numeric::Matrix sv(numPair, 2);
    progress.setRange(0, static_cast<double>(numPair));
    std::size_t p = 0;
    for (std::int32_t j = 1; j < n; ++j) {
        ThrowIfCancelled("SSPlotCodonBased");
        for (std::int32_t k = 0; k < j; ++k, ++p) {
            std::array<double, 4> S{}, V{};
            sequence::CountTsTvByCodonPos(work[j], work[k], length, S, V);
            // Slots 0 to 2 are the codon positions and slot 3 all of them together, the same order
            // as kOrdinal below, so choice 2 plots slot 2 and is labelled "3rd".
            sv(p, 0) = S[options.CodPos];
            sv(p, 1) = V[options.CodPos];
        }
        progress.setValue(static_cast<double>(p));
    }
    std::vector<double> dist = PlotDistances(work, names, n, length, options.GenDist, "SSPlotCodonBased");
    // Pairs whose distance is undefined are left out, as for whole sequences.
    int count = 0;
    for (std::size_t q = 0; q < numPair; ++q) {
        if (dist[q] == distance::kUndefinedDist) continue;
        sv(count, 0) = sv(q, 0);
        sv(count, 1) = sv(q, 1);
        // count is raised only in this last copy, because the two rows above must write to the
        // same slot as the distance.
        dist[count++] = dist[q];
    }
    RequirePlottedPairs(count, options.GenDist, "SSPlotCodonBased");
    ThinForScreen(dist, sv, count, progress, screen);
    progress.setValue(0);
    static const char* const kOrdinal[4] = {"1st", "2nd", "3rd", "all"};
    const std::string which = kOrdinal[options.CodPos];
    return ScatterOf(dist, sv, count, SSPlotDistTitle(options.GenDist), {"s (" + which + ")", "v (" + which + ")"});
}

}  // namespace korvi::phylo
