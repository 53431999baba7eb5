/*
 * Looks for one ungapped site of width W in each sequence by moving one site at a time to the
 * start that best fits the profile of the others. RunGibbsSampler checks the input, codes the
 * letters, builds the pseudocounts and has GibbsSearch repeat initiations until one equals the
 * best score so far or the limit is reached. The best alignment gives the weights, the weights
 * give the site scores, and their mean and deviation can set the motif sampler's cut-off. The
 * counts c and g must agree with the starts x throughout, since an update begins by subtracting
 * the old site.
 */
#include "analysis/motifs/gibbs/GibbsSampler.h"

#include <algorithm>
#include <cmath>

#include "align/search/FASTA2Seq.h"
#include "analysis/motifs/gibbs/GibbsReport.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/RaiseError.h"
#include "foundation/Random.h"
#include "numeric/DataTool.h"
#include "stats/StatDescriptive.h"

namespace korvi::motifs {

namespace {

constexpr double kLn2 = 0.693147180559945;
constexpr char kSource[] = "GibbsSiteSampler";

std::size_t Size(std::int64_t n) { return static_cast<std::size_t>(n); }

// The letter code of a character: upper case first; T is U for nucleotides
// only where a motif is typed.
std::uint8_t CodeOf(const GibbsCoding& coding, char ch) {
    // The cast comes first because plain char may be signed, and a negative value would index
    // before the table. Entries not filled by GibbsCodeSeqs stay 0.
    const auto u = static_cast<unsigned char>(ch);
    return coding.table[static_cast<unsigned char>(u >= 'a' && u <= 'z' ? u - 32 : u)];
}

// The last start with W letters behind it: length 10 and W = 7 give 3, so the starts are 0 to 3.
// It is negative for a sequence shorter than W, which makes a loop up to it empty.
std::int64_t LastStart(const std::string& coded, std::int32_t W) {
    return static_cast<std::int64_t>(coded.size()) - W;
}

// Moves the W letters at a start from the background into the site counts (sign +1) or back (sign
// -1). For each letter j the column sum of c plus g[j] stays equal to T[j]. The start must lie in
// 0 .. LastStart, as nothing is checked here.
void AddSite(const std::string& coded, std::int64_t start, std::int32_t W, double sign, GibbsSites& sites) {
    for (std::int32_t i = 0; i < W; ++i) {
        const auto j = static_cast<std::uint8_t>(coded[Size(start + i)]);
        sites.c(Size(i), j) += sign;
        sites.g[j] -= sign;
    }
}

// The state of one run: the data, the prior, the current alignment and the
// two saved ones.
class GibbsSearch {
public:
    // Coding, prior and generator are held by reference and must outlive the search.
    GibbsSearch(const GibbsCoding& coding, const GibbsPrior& prior, std::int32_t W, Random& random)
        : coding_(coding), prior_(prior), W_(W), N_(static_cast<std::int32_t>(coding.coded.size())),
          random_(random) {}

    // One initiation from the given starts (an entry of -1: a random start).
    void initiate(std::vector<std::int64_t> starts, std::int32_t maxLocal) {
        for (std::size_t k = 0; k < starts.size(); ++k)
            if (starts[k] < 0) starts[k] = GibbsRandomStart(random_, LastStart(coding_.coded[k], W_));
        // The starts go in before the counting, which reads them from now_.x.
        now_.x = std::move(starts);
        GibbsCountSites(coding_, W_, now_);
        // Without local iterations the shifts start from these starts.
        save(-1e52);
        // A pass that scores lower does not end the loop; only an exact tie with the best does.
        // The counts are whole numbers held exactly, so an alignment met again gives the same F to
        // the last bit and the comparison with == is dependable.
        for (std::int32_t h = 1; h <= maxLocal; ++h) {
            const double F = passAndScore();
            if (F > initBest_.F)
                save(F);
            else if (F == initBest_.F)
                break;
        }
        // The backward search measures its moves from whatever the forward search left as the
        // best.
        shifts(+1);
        shifts(-1);
    }

    // Folds the initiation's best into the best overall: true when it equals
    // it (the run has converged).
    bool settle() {
        // The tie is tested before the comparison. overall_ begins at F = -1e52, far below a real
        // score, so the first initiation is stored instead of being taken for a repeat.
        if (initBest_.F == overall_.F) return true;
        if (initBest_.F > overall_.F) overall_ = initBest_;
        return false;
    }

    const GibbsSites& overall() const { return overall_; }

private:
    // One pass updates each sequence once in a fresh random order, and each update already sees
    // the sites moved earlier in the pass. The score then uses a profile of all N sites, whereas
    // the updates use N - 1.
    double passAndScore() {
        ThrowIfCancelled(kSource);
        for (const int k : numeric::RandomPermutationRange(0, N_ - 1, random_))
            GibbsUpdateSite(coding_, prior_, W_, k, now_);
        GibbsSiteFreq(now_.c, now_.g, prior_, N_, q_, p_);
        return GibbsScoreF(now_.c, q_, p_);
    }

    // Copies starts and counts together, so that putting initBest_ back into now_ restores a
    // consistent alignment. The score is kept only in the saved copy; the search does not read
    // now_.F.
    void save(double F) {
        initBest_ = now_;
        initBest_.F = F;
    }

    // Moves of the initiation's best alignment by 1, 2 and 3 letters in one
    // direction, while each improves on it; a start moved beyond either end
    // goes to 0. Each move is measured from the alignment the direction began
    // with, and a move that does not improve leaves the best in place: moves
    // that pile up on one another, or a backward search that begins where a
    // failed forward move left the sites, skip the phases next to the best.
    void shifts(int direction) {
        // A copy is needed because save() overwrites initBest_ inside the loop. From start 5 the
        // backward moves are 4, 3 and 2, wherever the passes in between put the site.
        const std::vector<std::int64_t> from = initBest_.x;
        for (int h = 1; h <= 3; ++h) {
            for (std::size_t k = 0; k < now_.x.size(); ++k)
                now_.x[k] = GibbsShiftStart(from[k], direction * h, LastStart(coding_.coded[k], W_));
            // All starts have changed at once, so the counts are rebuilt before the pass subtracts
            // the first site.
            GibbsCountSites(coding_, W_, now_);
            const double F = passAndScore();
            // Written as a negation so that a tie, and also a NaN, counts as no improvement. The
            // first such move ends this direction.
            if (!(F > initBest_.F)) {
                now_ = initBest_;
                return;
            }
            save(F);
        }
    }

    const GibbsCoding& coding_;
    const GibbsPrior& prior_;
    const std::int32_t W_, N_;
    Random& random_;
    // initBest_ is overwritten at the beginning of each initiation, while overall_ lasts for the
    // whole search.
    GibbsSites now_, initBest_, overall_;
    numeric::Matrix q_;
    std::vector<double> p_;
};

// Needs r.best and r.w. The coding keeps one code per character, so a start found in the coded
// sequence cuts the same place out of the original text, with its case unchanged.
void ScoreBestSites(const std::vector<std::string>& sSeq, GibbsResult& r, ProgressSink& progress) {
    progress.setRange(0, r.N);
    r.site.resize(Size(r.N));
    r.pwms.resize(Size(r.N));
    for (std::int32_t k = 0; k < r.N; ++k) {
        const std::int64_t x = r.best.x[Size(k)];
        r.site[Size(k)] = sSeq[Size(k)].substr(Size(x), Size(r.W));
        r.pwms[Size(k)] = GibbsSiteScore(r.w, r.coding.coded[Size(k)], x);
        progress.setValue(k);
    }
    progress.setValue(0);
    stats::MeanStdDev(r.pwms, r.N, r.mean, r.sd);
}

}  // namespace

GibbsCoding GibbsCodeSeqs(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const std::string& sCode) {
    GibbsCoding coding;
    coding.sortedLetters = sCode;
    // The bounds are inclusive. Sorting fixes the codes: ACGU keeps its order, while in the
    // amino-acid alphabet D moves from fourth place to code 2, after A and C.
    QuickSortKeyed(coding.sortedLetters, 0, static_cast<long>(coding.sortedLetters.size()) - 1);
    for (std::size_t j = 0; j < coding.sortedLetters.size(); ++j)
        coding.table[static_cast<unsigned char>(coding.sortedLetters[j])] = static_cast<std::uint8_t>(j);
    coding.T.assign(coding.sortedLetters.size(), 0.0);
    coding.coded.resize(Size(lNumSeq));
    for (std::int32_t k = 0; k < lNumSeq; ++k) {
        std::string& out = coding.coded[Size(k)];
        out.resize(sSeq[Size(k)].size());
        for (std::size_t t = 0; t < out.size(); ++t) {
            const std::uint8_t j = CodeOf(coding, sSeq[Size(k)][t]);
            out[t] = static_cast<char>(j);
            // T covers the whole sequences, sites included: AACG alone gives 2, 1, 1, 0 for A, C,
            // G, U.
            coding.T[j] += 1;
        }
    }
    return coding;
}

std::string GibbsCodeMotif(const GibbsCoding& coding, const std::string& motif) {
    const bool nucleotides = coding.sortedLetters == "ACGU";
    std::string out(motif.size(), '\0');
    for (std::size_t t = 0; t < motif.size(); ++t) {
        const char ch = nucleotides && (motif[t] == 'T' || motif[t] == 't') ? 'U' : motif[t];
        out[t] = static_cast<char>(CodeOf(coding, ch));
    }
    return out;
}

GibbsPrior GibbsPseudocounts(const GibbsCoding& coding, bool bUseAlpha, double alpha) {
    if (bUseAlpha && !(alpha > 0))
        Refuse(errnum::InvalidCall, kSource, "The pseudocount weight alpha must be greater than 0.");
    double total = 0;
    for (const double t : coding.T) total += t;
    GibbsPrior prior;
    prior.b.resize(coding.T.size());
    for (std::size_t j = 0; j < coding.T.size(); ++j)
        prior.b[j] = bUseAlpha ? alpha * coding.T[j] : coding.T[j] / total;
    prior.B = bUseAlpha ? alpha * total : 1.0;
    return prior;
}

// For m = 3, a draw of 0.2 gives floor(0.8) = 0 and 0.8 gives floor(3.2) = 3. The minimum with m
// catches a product that reaches m + 1.
std::int64_t GibbsRandomStart(Random& random, std::int64_t m) {
    return std::min(m, static_cast<std::int64_t>(std::floor(random.uniform() * static_cast<double>(m + 1))));
}

std::int64_t GibbsShiftStart(std::int64_t x, int h, std::int64_t m) {
    const std::int64_t moved = x + h;
    return moved >= 0 && moved <= m ? moved : 0;
}

std::vector<std::int64_t> GibbsMotifStarts(const GibbsCoding& coding, const std::string& motif, std::int32_t W) {
    const auto N = static_cast<std::int32_t>(coding.coded.size());
    std::vector<std::int32_t> lengths(Size(N)), bestShift;
    for (std::int32_t k = 0; k < N; ++k) lengths[Size(k)] = static_cast<std::int32_t>(coding.coded[Size(k)].size());
    std::string unused;
    align::FASta1toN(GibbsCodeMotif(coding, motif), coding.coded, "", {}, W, lengths, N, coding.K() == 4, 1, 0.0,
                     unused, 0, 0, true, nullptr, &bestShift);
    // An entry left at -1 tells GibbsSearch::initiate to draw that start at random, so one
    // sequence without a usable placement does not stop the run.
    std::vector<std::int64_t> starts(Size(N), -1);
    for (std::int32_t k = 0; k < N; ++k) {
        const std::int64_t d = bestShift[Size(k)];
        if (d >= 0 && d <= LastStart(coding.coded[Size(k)], W)) starts[Size(k)] = d;
    }
    return starts;
}

// g begins as all residues, as if no site were placed, and each site takes W letters out. With 50
// residues, 5 sequences and W = 7, g ends with a sum of 50 - 35 = 15.
void GibbsCountSites(const GibbsCoding& coding, std::int32_t W, GibbsSites& sites) {
    sites.c.reset(Size(W), Size(coding.K()));
    sites.g = coding.T;
    for (std::size_t k = 0; k < coding.coded.size(); ++k) AddSite(coding.coded[k], sites.x[k], W, 1.0, sites);
}

// n must be the number of sites counted in c; then each row of q sums to 1, as p does. A count of
// 3 with b = 0.25, n = 4 and B = 1 gives 3.25 / 5 = 0.65.
void GibbsSiteFreq(const numeric::Matrix& c, const std::vector<double>& g, const GibbsPrior& prior, double n,
                   numeric::Matrix& q, std::vector<double>& p) {
    const std::size_t W = c.rows(), K = c.cols();
    double G = 0;
    for (const double v : g) G += v;
    if (q.rows() != W || q.cols() != K) q.reset(W, K);
    p.resize(K);
    for (std::size_t j = 0; j < K; ++j) p[j] = (g[j] + prior.b[j]) / (G + prior.B);
    for (std::size_t i = 0; i < W; ++i)
        for (std::size_t j = 0; j < K; ++j) q(i, j) = (c(i, j) + prior.b[j]) / (n + prior.B);
}

void GibbsUpdateSite(const GibbsCoding& coding, const GibbsPrior& prior, std::int32_t W, std::int32_t k,
                     GibbsSites& sites) {
    const std::string& a = coding.coded[Size(k)];
    std::int64_t& x = sites.x[Size(k)];
    // The old site leaves the counts before the profile is built, otherwise the sequence would be
    // drawn back to its own present start.
    AddSite(a, x, W, -1.0, sites);
    // The log ratios of the others' profile, looked up once per letter. The
    // sums are compared rather than their exponentials: e^s is monotone, and
    // long sites would take every exponential to infinity, leaving only the
    // leftmost start.
    thread_local numeric::Matrix q, lr;
    // Buffers kept per thread to spare an allocation on each update. Nothing carries over between
    // calls, since all their cells are written again below.
    thread_local std::vector<double> p;
    GibbsSiteFreq(sites.c, sites.g, prior, static_cast<double>(coding.coded.size()) - 1.0, q, p);
    const std::size_t K = q.cols();
    if (lr.rows() != Size(W) || lr.cols() != K) lr.reset(Size(W), K);
    // From here on p holds logarithms, not frequencies.
    for (double& v : p) v = std::log(v);
    // An absent letter has q and p of 0 and so a NaN column here. It does no harm, because the
    // column is looked up only for letters found in the sequence.
    for (std::size_t i = 0; i < Size(W); ++i)
        for (std::size_t j = 0; j < K; ++j) lr(i, j) = std::log(q(i, j)) - p[j];
    const std::int64_t m = LastStart(a, W);
    const auto* codes = reinterpret_cast<const unsigned char*>(a.data());
    std::int64_t best = 0;
    double bestScore = 0;
    for (std::int64_t s = 0; s <= m; ++s) {
        double score = 0;
        for (std::size_t i = 0; i < Size(W); ++i) score += lr.row(i)[codes[Size(s) + i]];
        // Start 0 is taken whatever its score, since all sums may be negative and would lose to
        // the initial 0. Scores of -3.1, -1.2, -1.2 give start 1: the strict comparison keeps the
        // leftmost.
        if (s == 0 || score > bestScore) {
            best = s;
            bestScore = score;
        }
    }
    x = best;
    AddSite(a, x, W, 1.0, sites);
}

// Cells with a count of 0 must be skipped, not multiplied out: for an absent letter the difference
// of two infinite logarithms is NaN, and 0 times NaN would spoil the sum.
double GibbsScoreF(const numeric::Matrix& c, const numeric::Matrix& q, const std::vector<double>& p) {
    double F = 0;
    for (std::size_t i = 0; i < c.rows(); ++i)
        for (std::size_t j = 0; j < c.cols(); ++j)
            if (c(i, j) != 0) F += c(i, j) * (std::log(q(i, j)) - std::log(p[j]));
    return F;
}

// Dividing by ln 2 puts the weights in bits: q = 0.5 against p = 0.25 gives 1.
numeric::Matrix GibbsWeights(const numeric::Matrix& q, const std::vector<double>& p) {
    numeric::Matrix w(q.rows(), q.cols());
    for (std::size_t i = 0; i < q.rows(); ++i)
        for (std::size_t j = 0; j < q.cols(); ++j)
            w(i, j) = p[j] > 0 ? (std::log(q(i, j)) - std::log(p[j])) / kLn2 : 0.0;
    return w;
}

double GibbsSiteScore(const numeric::Matrix& w, const std::string& coded, std::int64_t start) {
    double score = 0;
    for (std::size_t i = 0; i < w.rows(); ++i) score += w(i, static_cast<std::uint8_t>(coded[Size(start) + i]));
    return score;
}

// Codes 3 to 5 depend on the mean and deviation of the best sites, so those must be scored first.
// With mean 12, sd 3 and N = 9, code 4 gives 12 - 2.58 = 9.42 and code 5 gives 10.04.
double GibbsCutoff(std::int32_t code, double mean, double sd, std::int32_t N) {
    switch (code) {
        case 0: return 10;
        case 1: return 15;
        case 2: return 20;
        case 3: return mean;
        case 4: return std::max(0.0, mean - 2.58 * sd / std::sqrt(static_cast<double>(N)));
        case 5: return std::max(0.0, mean - 1.96 * sd / std::sqrt(static_cast<double>(N)));
        default: return 0;
    }
}

// lists[k] belongs to sequence k and is empty when nothing scores above the cut-off. Overlapping
// starts are all kept, and a score equal to the cut-off is not. maxSites returns the length of the
// longest list.
std::vector<MotifSiteList> MotifSamplerScan(const numeric::Matrix& w, const GibbsCoding& coding, double cutoff,
                                            std::int32_t W, std::int64_t& maxSites) {
    std::vector<MotifSiteList> lists(coding.coded.size());
    maxSites = 0;
    for (std::size_t k = 0; k < coding.coded.size(); ++k) {
        MotifSiteList& list = lists[k];
        for (std::int64_t s = 0; s <= LastStart(coding.coded[k], W); ++s)
            if (const double score = GibbsSiteScore(w, coding.coded[k], s); score > cutoff) {
                list.lStart.push_back(s);
                list.dblScore.push_back(score);
            }
        list.lNumSite = static_cast<std::int64_t>(list.lStart.size());
        maxSites = std::max(maxSites, list.lNumSite);
    }
    return lists;
}

std::string GibbsRunProblem(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const GibbsOptions& options) {
    // The count is tested before it is cast to an unsigned size, where a negative number would
    // turn huge; the width below is treated likewise.
    if (lNumSeq < 2 || sSeq.size() < Size(lNumSeq)) return "The Gibbs sampler needs at least two sequences.";
    if (options.lMotifWidth < 2) return "Motif length needs to be at least 2.";
    for (std::int32_t k = 0; k < lNumSeq; ++k)
        if (sSeq[Size(k)].size() < Size(options.lMotifWidth))
            return "The sequence " + std::to_string(k + 1) + " is shorter than the motif width " +
                   std::to_string(options.lMotifWidth) + ".";
    if (options.sCode != kGibbsNucCode && options.sCode != kGibbsAACode)
        return std::string("The alphabet must be ") + kGibbsNucCode + " or " + kGibbsAACode + ".";
    // An initial motif gives exactly one initiation, so the limit matters only without one.
    if (options.sInitialMotif.empty() && options.lMaxGlobalIter < 1)
        return "The maximum number of random initiations needs to be at least 1.";
    if (options.bUseAlpha && !(options.PseudoCountAlpha > 0)) return "Alpha needs to be greater than 0.";
    return InitialMotifProblem(options.sInitialMotif, options.lMotifWidth, options.sCode);
}

std::string InitialMotifProblem(const std::string& motif, std::int32_t lMotifWidth, const std::string& sCode) {
    if (motif.empty()) return {};
    if (motif.size() != Size(lMotifWidth)) return "The initial motif length is not the same as the specified motif width";
    const bool nucleotides = sCode == kGibbsNucCode;
    for (const char ch : motif) {
        // Folds case as CodeOf does, so a motif accepted here has a code for each of its letters.
        const auto u = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        if (sCode.find(u) == std::string::npos && !(nucleotides && u == 'T'))
            return "The initial motif may hold only the letters " + sCode + ".";
    }
    return {};
}

GibbsResult RunGibbsSampler(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, const GibbsOptions& options,
                            ProgressSink& progress) {
    if (const std::string problem = GibbsRunProblem(sSeq, lNumSeq, options); !problem.empty())
        Refuse(errnum::InvalidCall, kSource, problem);
    const std::int32_t W = options.lMotifWidth;
    GibbsResult r;
    r.N = lNumSeq;
    r.W = W;
    r.coding = GibbsCodeSeqs(sSeq, lNumSeq, options.sCode);
    const GibbsPrior prior = GibbsPseudocounts(r.coding, options.bUseAlpha, options.PseudoCountAlpha);
    // Without a seed of its own the run draws one from the program's generator,
    // so that seeding that generator makes the run repeatable.
    Random random(options.seed ? *options.seed : Random::global().engine()());
    GibbsSearch search(r.coding, prior, W, random);
    const bool fromMotif = !options.sInitialMotif.empty();
    const std::int32_t limit = fromMotif ? 1 : options.lMaxGlobalIter;
    // initiate() takes its starts by value, so the -1 entries survive and each initiation draws
    // afresh.
    const std::vector<std::int64_t> randomStarts(Size(lNumSeq), -1);
    progress.setRange(0, options.lMaxGlobalIter);
    for (std::int32_t j = 1; j <= limit; ++j) {
        ThrowIfCancelled(kSource);
        search.initiate(fromMotif ? GibbsMotifStarts(r.coding, options.sInitialMotif, W) : randomStarts,
                        options.lMaxLocalIter);
        // Set before settle(), so the initiation that confirms the best is counted: a best found
        // in the 3rd and equalled in the 8th reports 8.
        r.initiationsRun = j;
        if (search.settle()) {
            r.converged = true;
            break;
        }
        progress.setValue(j);
    }
    progress.setValue(0);
    r.best = search.overall();
    numeric::Matrix q;
    std::vector<double> p;
    // All sites are in the counts now, hence n is lNumSeq and not one less.
    GibbsSiteFreq(r.best.c, r.best.g, prior, lNumSeq, q, p);
    r.w = GibbsWeights(q, p);
    r.q.reset(Size(W) + 1, Size(r.coding.K()));
    for (std::size_t i = 0; i < Size(W); ++i)
        for (std::size_t j = 0; j < q.cols(); ++j) r.q(i, j) = q(i, j);
    for (std::size_t j = 0; j < q.cols(); ++j) r.q(Size(W), j) = p[j];
    // Comes after the weights, which it reads, and before the cut-off, which may need its mean and
    // sd.
    ScoreBestSites(sSeq, r, progress);
    r.motifSampler = options.bMotifSampler;
    if (r.motifSampler) {
        const double cutoff = GibbsCutoff(options.bCutOff0Mean1Lm992Lm953, r.mean, r.sd, r.N);
        r.lists = MotifSamplerScan(r.w, r.coding, cutoff, W, r.maxSites);
    }
    return r;
}

// A failed run leaves by an exception before sOut is assigned, so the caller's text is then
// unchanged.
bool GibbsSiteSampler(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                      std::int32_t lNumSeq, const GibbsOptions& options, std::string& sOut, ProgressSink& progress) {
    const GibbsResult result = RunGibbsSampler(sSeq, lNumSeq, options, progress);
    sOut = GibbsReport(result, sSeq, sSeqName);
    return true;
}

namespace {

// Closes the gaps in place and keeps the order. kept never passes k, so a slot is overwritten only
// after its sequence has been examined. The test kept != k avoids moving a string onto itself, and
// the name list may be shorter than the sequence list.
template <class Keep>
void KeepWhere(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, Keep keep) {
    std::size_t kept = 0;
    for (std::size_t k = 0; k < sSeq.size(); ++k) {
        if (!keep(sSeq[k])) continue;
        if (kept != k) {
            sSeq[kept] = std::move(sSeq[k]);
            if (k < sSeqName.size()) sSeqName[kept] = std::move(sSeqName[k]);
        }
        ++kept;
    }
    sSeq.resize(kept);
    sSeqName.resize(std::min(kept, sSeqName.size()));
}

}  // namespace

void KeepResolvedForGibbs(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, bool bIsAA) {
    // The test is on exact upper-case letters: nucleotide sequences with T or lower case are
    // dropped. An empty sequence passes.
    KeepWhere(sSeq, sSeqName, [bIsAA](const std::string& s) {
        return bIsAA ? s.find_first_of("BXZ") == std::string::npos : s.find_first_not_of("ACGU") == std::string::npos;
    });
}

void KeepLongForGibbs(std::vector<std::string>& sSeq, std::vector<std::string>& sSeqName, std::int32_t lMinSeqLen) {
    // The signed cast keeps a negative minimum from turning into a huge unsigned one; with 0 or
    // less everything stays.
    KeepWhere(sSeq, sSeqName, [lMinSeqLen](const std::string& s) {
        return static_cast<std::int64_t>(s.size()) >= lMinSeqLen;
    });
}

}  // namespace korvi::motifs
