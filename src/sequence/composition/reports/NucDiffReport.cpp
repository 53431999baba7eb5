/*
 * Compares aligned nucleotide sequences two at a time and writes the pair classes, distances and
 * pooled table as text. CompareChosenPairs prints a block per labelled pair, while CompareAllPairs
 * walks the whole lower triangle and prints only the pooled table. Both check the input,
 * optionally delete sites, derive the shares of ambiguity codes from the sequences that remain,
 * and only then build the counter. Each compared pair's counts go to StorePairDistance, which
 * fills the packed PairResults, and to Pooled. The matrices and the plot are made last from those
 * results.
 */
#include "sequence/composition/reports/NucDiffReport.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "distance/mGenDist.h"
#include "foundation/CancelRequest.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "sequence/SeqUtilDepend.h"
#include "sequence/SiteWiseOps.h"
#include "sequence/composition/NucDiff.h"
#include "sequence/composition/NucFreq.h"
#include "sequence/composition/PairTables.h"

namespace korvi::sequence {
namespace {

const std::string kRule79(79, '=');
// The wide rule spans a full line of values: 4 characters of label and ten columns of 9 make 94.
const std::string kRule94(94, '=');

// The order and the widths must match the class list and the Obs and Exp lines of PairTables.cpp,
// or the headings stand over the wrong numbers.
std::string LabelLine(bool bIsDNA, bool wide) {
    const char* t = bIsDNA ? "T" : "U";
    const std::vector<std::string> labels{"AA", "CC", "GG", std::string(t) + t, "AG", std::string("C") + t,
                                          "AC", std::string("A") + t, "CG", std::string("G") + t};
    std::string line(4, ' ');
    for (const auto& l : labels) line += PadFixed(l, wide ? 9 : 7, false);
    return line + kCrLf;
}

// Base counts of one sequence (codes shared equally) in the order A, G, C, U.
std::array<double, 4> CompositionAGCU(const std::string& seq) {
    std::array<double, 4> acgu{};
    GetPairFreqIUPAC(seq, acgu);
    // The counts arrive as A, C, G, U, so the middle two change places to match the order of the
    // pair counts.
    return {acgu[0], acgu[2], acgu[1], acgu[3]};
}

// One value per pair (a, b), a > b, in the packed order (1,0), (2,0), (2,1), ...
struct PackedLower {
    // Four sequences need 4 * 3 / 2 = 6 values.
    explicit PackedLower(std::size_t n) : values(n * (n - 1) / 2, 0.0) {}
    // Pair (3, 1) is found at 3 * 2 / 2 + 1 = 4. The caller must pass a > b: (1, 1) would give
    // index 1, which belongs to (2, 0).
    double& operator()(std::size_t a, std::size_t b) { return values[a * (a - 1) / 2 + b]; }
    double operator()(std::size_t a, std::size_t b) const { return values[a * (a - 1) / 2 + b]; }
    std::vector<double> values;
};

// The per-pair results kept for the matrices and the plot; pairs not
// compared keep 0.
struct PairResults {
    explicit PairResults(std::size_t n) : d(n), var(n), kappa(n), P(n), Q(n) {}
    PackedLower d, var, kappa, P, Q;
    std::string distName;
};

const char* DistanceName(NucDiffDist code) {
    // Indexed by the value of NucDiffDist, so the order must follow the enum.
    static const char* names[] = {"P distance",   "JC69 distance", "K80 distance",   "TN84 distance",
                                  "F84 distance", "TN93 distance", "Lake94 distance"};
    return names[static_cast<int>(code)];
}

// The chosen distance of pair (a, b) (a > b, b the first sequence) from its
// counts, stored at row a, column b.
void StorePairDistance(NucDiffDist code, const PairCounts& M, const PairCounts& S, std::int32_t L,
                       const std::string& first, const std::string& second, std::size_t a, std::size_t b,
                       PairResults& r) {
    // The lower triangle of S holds the differing sites, so p is their share of the L compared
    // sites. L must be above 0, which both callers ensure by skipping pairs with few sites.
    double sum = 0;
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j) sum += S[i][j];
    const double p = sum / L;
    if (p == 0) return;  // identical over the compared sites: every value stays 0
    double P = 0, Q = 0;
    distance::TransitionTransversion(S, L, P, Q);
    r.P(a, b) = P;
    r.Q(a, b) = Q;
    // var and kappa start from the stored 0, so a method that yields only one of them leaves the
    // other at 0: P sets no kappa, and F84 and TN93 set no variance.
    double d = 0, var = r.var(a, b), kappa = r.kappa(a, b);
    switch (code) {
        case NucDiffDist::P:
            d = p;
            // The binomial variance of a proportion: 20 differences in 100 sites give p = 0.2 and
            // a variance of 0.2 * 0.8 / 100 = 0.0016.
            var = p * (1 - p) / L;
            break;
        case NucDiffDist::JC69: distance::GetJC69DistVar(p, L, d, var); break;
        case NucDiffDist::K80: distance::GetK80DistVar(P, Q, L, d, var, kappa); break;
        case NucDiffDist::TN84:
            // The compositions are taken over the whole strings passed in, not just over the sites
            // this pair shares. The second sequence goes before the first, as it does for Lake94.
            distance::GetTN84DistVar(p, CompositionAGCU(second), CompositionAGCU(first), L, S, d, var);
            break;
        case NucDiffDist::F84: d = distance::GetF84Dist2(S, M, 0, kappa, L); break;
        case NucDiffDist::TN93: d = distance::GetTN93Dist2(S, M, 0, kappa, L); break;
        case NucDiffDist::Lake94: {
            numeric::Matrix F(4, 4);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) F(i, j) = M[i][j];
            const auto c2 = CompositionAGCU(second), c1 = CompositionAGCU(first);
            distance::GetLogDetDistVar(F, {c2.begin(), c2.end()}, {c1.begin(), c1.end()}, L, d, var, 4);
            break;
        }
    }
    r.d(a, b) = d;
    r.var(a, b) = var;
    r.kappa(a, b) = kappa;
    r.distName = DistanceName(code);
}

void AddCounts(const PairCounts& from, PairCounts& to, bool lowerOnly) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!lowerOnly || i > j) to[i][j] += from[i][j];
}

struct Pooled {
    PairCounts M{}, S{};
    void Add(const PairCounts& m, const PairCounts& s) {
        AddCounts(m, M, false);
        // The lower triangle is enough, because FormatPairTable reads S nowhere else; M is added
        // in full since its count table shows both triangles.
        AddCounts(s, S, true);
    }
};

std::string MatricesText(const NucDiffInput& in, const PairResults& r) {
    const long n = static_cast<long>(in.names.size());
    // These three methods show kappa in place of the variance. K80 computes both, but its variance
    // is not printed.
    const bool kappaMatrix =
        in.dist == NucDiffDist::K80 || in.dist == NucDiffDist::F84 || in.dist == NucDiffDist::TN93;
    std::string text = std::string(kCrLf) + "Genetic distances: " + kCrLf + kCrLf + r.distName + kCrLf;
    text += FormatDistMatrix(r.d.values, n, in.names, 6) + kCrLf + kCrLf;
    text += std::string(kappaMatrix ? "Kappa matrix:" : "Variance matrix:") + kCrLf;
    return text + FormatDistMatrix((kappaMatrix ? r.kappa : r.var).values, n, in.names, 6) + kCrLf;
}

// Asks whether to plot transitions and transversions per site against the
// distance, and hands the chart to the Host on Yes.
void OfferSaturationPlot(const NucDiffInput& in, const PairResults& r) {
    const std::string text = std::string("Computation completed!") + kCrLf + kCrLf +
                             "Do you wish to plot the number of transitions and transversions versus the " +
                             kNucDiffDistNames[static_cast<int>(in.dist)] +
                             " distance (This is a good way for checking substitution saturation)?";
    // Any answer but Yes leaves without a chart; the report text is not affected.
    if (host().message(text, MsgButtons::YesNo, MsgIcon::Information, "Request plot") != MsgResult::Yes) return;
    ChartShowRequest chart;
    chart.title = "Transitions and transversions";
    chart.graphType = 9;
    chart.xName = r.distName;
    chart.yName = "s and v";
    chart.seriesNames = {"s", "v"};
    // x and both series share the packed order, so one index means the same pair in the three
    // lists. Pairs that were skipped are still there, as points at the origin.
    chart.x = r.d.values;
    chart.series = {r.P.values, r.Q.values};
    host().showChart(chart);
}

std::string ReportStart(const NucDiffInput& in) {
    return "Output from pairwise comparisons for sequences in file:" + in.sSeqFile + kCrLf + kCrLf;
}

std::array<double, 4> PooledFrequencies(const std::vector<std::string>& seqs, std::int32_t length) {
    std::array<double, 4> f{};
    GetBaseFreqAmbig(seqs, static_cast<std::int32_t>(seqs.size()), {length}, f, BaseOrder::AGCU);
    return f;
}

// Runs before any site is read, since counting relies on lSeqLen characters in each sequence.
// Longer sequences pass.
void CheckInput(const NucDiffInput& in) {
    if (in.seqs.size() != in.names.size())
        Refuse(errnum::SubscriptOutOfRange, "NucDiff", "Every sequence needs a name.");
    for (const auto& s : in.seqs)
        if (s.size() < static_cast<std::size_t>(in.lSeqLen))
            Refuse(errnum::SubscriptOutOfRange, "NucDiff",
                   "The sequences are not aligned: one is shorter than the alignment.");
}

}  // namespace

void ParsePairLabels(const std::vector<std::string>& labels, std::vector<std::int32_t>& first,
                     std::vector<std::int32_t>& second, std::vector<std::int32_t>& distinct) {
    first.clear();
    second.clear();
    for (const auto& label : labels) {
        const std::size_t dot = label.find('.');
        if (dot == std::string::npos || dot + 2 > label.size())
            Refuse(errnum::TypeMismatch, "ParsePairLabels", "\"" + label + "\" is not a pair label.");
        // For "3..7" the dot is at 1, so "3" becomes index 2 and the text from position 3, "7",
        // becomes 6. Text without a number gives 0 from atoi and so index -1, which
        // CompareChosenPairs refuses.
        first.push_back(std::atoi(label.substr(0, dot).c_str()) - 1);
        second.push_back(std::atoi(label.substr(dot + 2).c_str()) - 1);
    }
    // first and second stay parallel to the labels, while distinct is sorted for unique to work:
    // "3..7" and "1..3" give 0, 2, 6.
    distinct = first;
    distinct.insert(distinct.end(), second.begin(), second.end());
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
}

std::string CompareChosenPairs(const NucDiffInput& in, const std::vector<std::string>& pairLabels,
                               ProgressSink& progress) {
    CheckInput(in);
    const bool ancestral = IsAncestralFileName(in.sSeqFile);
    const std::size_t n = in.seqs.size();
    std::optional<PairResults> results;
    // For ancestral files results stays empty, which turns off the distances, the matrices and the
    // plot but not the tables.
    if (!ancestral) results.emplace(n);
    std::string report = ReportStart(in);

    std::vector<std::int32_t> first, second, distinct;
    ParsePairLabels(pairLabels, first, second, distinct);
    // Must come before slot and in.seqs are indexed with these numbers.
    for (std::int32_t s : distinct)
        if (s < 0 || static_cast<std::size_t>(s) >= n)
            Refuse(errnum::SubscriptOutOfRange, "CompareChosenPairs", "A pair names a missing sequence.");
    // Working copies of the sequences of the chosen pairs, shortened together.
    std::vector<std::string> chosen;
    // Maps an index in the input to its place among the copies, -1 for sequences in no chosen
    // pair. With distinct 0, 2, 6, slot[2] is 1. Names use the input index, sequences the slot.
    std::vector<std::int32_t> slot(n, -1);
    for (std::int32_t s : distinct) {
        slot[s] = static_cast<std::int32_t>(chosen.size());
        chosen.push_back(in.seqs[s]);
    }
    std::int32_t sites = in.lSeqLen;
    // Working on the copies alone means that a gap in a sequence outside the chosen pairs costs no
    // site.
    if (in.bSiteWise)
        DeleteUnresolvedNucSites(chosen, sites, static_cast<std::int32_t>(chosen.size()), true, true);
    // Has to follow the deletion, so that the shares for ambiguity codes rest on the same sites as
    // the counts.
    const AmbigBaseProb ambig = GetAmbigBaseProb(PooledFrequencies(chosen, sites));
    const NucPairCounter counter(chosen, static_cast<std::int32_t>(chosen.size()), sites, ambig);

    progress.setRange(0, static_cast<double>(pairLabels.size()));
    const std::string labels = LabelLine(in.bIsDNA, false);
    Pooled pooled;
    for (std::size_t i = 0; i < pairLabels.size(); ++i) {
        ThrowIfCancelled("NucDiff");
        progress.setValue(static_cast<double>(i));
        const std::int32_t a = first[i], b = second[i];
        if (!in.bPooledOnly)
            report += kCrLf + in.names[a] + " vs. " + in.names[b] + kCrLf + kCrLf + kRule79 + kCrLf +
                      "         ------Identical---------  -Transition-    -----Transversion-------" + kCrLf +
                      labels;
        PairCounts S{}, M{};
        std::int32_t L = 0;
        counter.Count(static_cast<std::size_t>(slot[a]), static_cast<std::size_t>(slot[b]), S, M, L);
        // A pair with 5 sites or fewer is reported but neither stored nor pooled, so its matrix
        // entries stay 0; 6 sites are enough. This also keeps L = 0 away from the division in
        // StorePairDistance.
        if (L <= 5) {
            if (!in.bPooledOnly)
                report += (L == 0 ? std::string("(No shared sites between these two sequences)")
                                  : "(The two sequences have only " + std::to_string(L) + " shared sites)") +
                          kCrLf + kRule79 + kCrLf;
            continue;
        }
        // The result matrices keep the later sequence as the row.
        if (results)
            StorePairDistance(in.dist, M, S, L, chosen[slot[a]], chosen[slot[b]],
                              static_cast<std::size_t>(std::max(a, b)), static_cast<std::size_t>(std::min(a, b)),
                              *results);
        // Pooling happens whether or not the pair's own table is printed, so bPooledOnly shortens
        // the text without changing the pooled numbers.
        pooled.Add(M, S);
        if (!in.bPooledOnly) report += FormatPairTable(M, S, false) + kRule79 + kCrLf;
    }
    report += std::string(kCrLf) + "Pooled over all comparisons:" + kCrLf + kCrLf +
              "        ------Identical---------  -Transition-    -----Transversion-------" + kCrLf + labels + kRule79 +
              kCrLf + FormatPairTable(pooled.M, pooled.S, false) + kRule79 + kCrLf;
    progress.setValue(0);
    // Without stored distances there is nothing for the matrices or the plot, so an ancestral file
    // ends here.
    if (!results) return report;
    if (in.bOutMat) report += MatricesText(in, *results);
    OfferSaturationPlot(in, *results);
    return report;
}

std::string CompareAllPairs(const NucDiffInput& in, ProgressSink& progress) {
    CheckInput(in);
    const std::size_t n = in.seqs.size();
    std::vector<std::string> seqs = in.seqs;
    std::int32_t sites = in.lSeqLen;
    // Here the deletion looks at the whole data set, so one sequence with many gaps can cost sites
    // in pairs it has no part in.
    if (in.bSiteWise) DeleteUnresolvedNucSites(seqs, sites, static_cast<std::int32_t>(n), true, false);
    const AmbigBaseProb ambig = GetAmbigBaseProb(PooledFrequencies(seqs, sites));
    const NucPairCounter counter(seqs, static_cast<std::int32_t>(n), sites, ambig);
    PairResults results(n);
    Pooled pooled;
    progress.setRange(0, static_cast<double>(n * (n - 1) / 2));
    std::size_t done = 0;
    // a is the row and b the earlier sequence, the a > b order PackedLower needs. done advances in
    // the loop header, so skipped pairs count as progress too.
    for (std::size_t a = 1; a < n; ++a)
        for (std::size_t b = 0; b < a; ++b, ++done) {
            // Checking for a cancel once in 256 pairs keeps the overhead low: 100 sequences make
            // 4950 pairs and 20 checks.
            if (done % 256 == 0) {
                ThrowIfCancelled("NucDiff");
                progress.setValue(static_cast<double>(done));
            }
            PairCounts S{}, M{};
            std::int32_t L = 0;
            counter.Count(b, a, S, M, L);
            // The limit is stricter than for chosen pairs: 10 sites are skipped, 11 are compared.
            // Nothing in the text marks a skipped pair; its matrix entries are 0, as for identical
            // sequences.
            if (L <= 10) continue;
            StorePairDistance(in.dist, M, S, L, seqs[b], seqs[a], a, b, results);
            pooled.Add(M, S);
        }
    // The wide layout goes together with the true passed to LabelLine and FormatPairTable; all
    // three must agree for the headings to line up.
    std::string report = ReportStart(in) + kCrLf + "Pooled over all comparisons:" + kCrLf + kCrLf +
                         "           ----------Identical----------       -Transition-      "
                         "--------Transversion---------" +
                         kCrLf + LabelLine(in.bIsDNA, true) + kRule94 + kCrLf +
                         FormatPairTable(pooled.M, pooled.S, true) + kRule94 + kCrLf;
    progress.setValue(0);
    if (in.bOutMat) report += MatricesText(in, results);
    OfferSaturationPlot(in, results);
    return report;
}

}  // namespace korvi::sequence
