#include "analysis/genomics/GenomeSkew.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>
#include <string_view>
#include <system_error>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/HugePages.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::genomics {

namespace {

constexpr double kNoValue = std::numeric_limits<double>::quiet_NaN();

// The letter (A 0, C 1, G 2, U 3) of every byte, -1 for the others.
constexpr std::array<std::int8_t, 256> kLetter = [] {
    std::array<std::int8_t, 256> t{};
    t.fill(-1);
    t['A'] = 0;
    t['C'] = 1;
    t['G'] = 2;
    t['U'] = 3;
    return t;
}();

// The letter counts of consecutive windows: each window is the previous one
// with the bases it left behind taken off and the new ones added, or counted
// whole when windows do not overlap; bases past the end of a circular genome
// come from its beginning. Every count is exact, and every base is read at
// most twice.
class WindowCounter {
public:
    WindowCounter(const std::string& seq, std::int64_t W) : seq_(seq), n_(static_cast<std::int64_t>(seq.size())), W_(W) {}

    const std::array<std::int64_t, 4>& at(std::int64_t first) {
        if (!started_ || first - last_ >= W_) {
            counts_.fill(0);
            add(first, first + W_, 1);
        } else {
            add(last_, first, -1);
            add(last_ + W_, first + W_, 1);
        }
        started_ = true;
        last_ = first;
        return counts_;
    }

private:
    void add(std::int64_t from, std::int64_t to, int sign) {
        for (std::int64_t p = from; p < to; ++p) {
            const int letter = kLetter[static_cast<unsigned char>(seq_[p < n_ ? p : p % n_])];
            if (letter >= 0) counts_[letter] += sign;
        }
    }

    const std::string& seq_;
    std::int64_t n_, W_;
    std::array<std::int64_t, 4> counts_{};
    std::int64_t last_ = 0;
    bool started_ = false;
};

// n values, written once from end to end; a genome gives millions, whose
// first touch costs more than writing them unless they lie on huge pages.
template <class T>
void Fresh(std::vector<T>& values, std::size_t n, T value) {
    values.clear();
    values.reserve(n);
    AskForHugePages(values.data(), n * sizeof(T));
    values.resize(n, value);
}

double Skew(std::int64_t a, std::int64_t b) {
    return a + b == 0 ? kNoValue : static_cast<double>(a - b) / static_cast<double>(a + b);
}

// A whole number right-aligned in a field of `width` characters (cut when longer).
void PutWhole(char* field, std::int64_t value, int width) {
    char digits[24];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, value);
    const auto length = static_cast<int>(end - digits);
    std::memcpy(field + std::max(0, width - length), digits, static_cast<std::size_t>(std::min(length, width)));
}

void PutSkew(char* field, double value) {
    if (std::isnan(value))
        std::memcpy(field + 11, "NA", 2);
    else
        PutNumFixed(field, value, 13, 4);
}

}  // namespace

namespace {

// The number of windows of W units (bases or CDSs) in steps of S among n: a
// linear list has one at every multiple of S that leaves W units, a circular
// one at every multiple of S below its length. Zero when there is none.
std::int64_t WindowCount(std::int64_t n, std::int64_t W, std::int64_t S, bool bCircular) {
    return bCircular ? (n + S - 1) / S : (n >= W ? (n - W) / S + 1 : 0);
}

// The bases of one sequence as the units that windows hold.
struct BaseUnits {
    const std::string& seq;

    std::int64_t size() const { return static_cast<std::int64_t>(seq.size()); }
    bool holds(std::int64_t) const { return true; }  // a circular genome shorter than the window wraps
    WindowCounter windows(std::int64_t W) const { return WindowCounter(seq, W); }
    std::array<std::int64_t, 4> total() const {
        std::array<std::int64_t, 4> c{};
        for (char ch : seq)
            if (const int letter = kLetter[static_cast<unsigned char>(ch)]; letter >= 0) ++c[letter];
        return c;
    }
};

// The two skews of every window; the progress bar follows the windows when
// given (the size search shows its candidates instead).
template <class Units>
void FillSkews(const Units& units, std::int64_t W, std::int64_t S, std::int64_t windows, std::vector<double>& gc,
               std::vector<double>& at, ProgressSink* progress) {
    auto counter = units.windows(W);
    Fresh(gc, windows, 0.0);
    Fresh(at, windows, 0.0);
    for (std::int64_t k = 0; k < windows; ++k) {
        const auto& c = counter.at(k * S);
        gc[k] = Skew(c[2], c[1]);
        at[k] = Skew(c[0], c[3]);
        if (k % 65536 == 0) {
            if (progress) progress->setValue(static_cast<double>(k));
            ThrowIfCancelled("GetSkew");
        }
    }
}

void CheckSizes(std::int64_t W, std::int64_t S, const char* source) {
    if (W < 2 || S < 1) Refuse(errnum::SubscriptOutOfRange, source, "The window must be 2 or more and the step 1 or more.");
}

std::int64_t CheckedWindowCount(std::int64_t n, std::int64_t W, std::int64_t S, bool bCircular, const char* source) {
    const std::int64_t windows = WindowCount(n, W, S, bCircular);
    if (windows < 1 || windows > std::numeric_limits<std::int32_t>::max())
        Refuse(errnum::SubscriptOutOfRange, source, "The data do not hold one whole window.");
    return windows;
}

}  // namespace

namespace {

// GetSkew with the report opening with `preface`.
void FixedWindowSkews(const std::string& seq, std::int32_t lWinSize, std::int32_t lStepSize,
                      std::vector<double>& dblGCSkew, std::vector<double>& dblATSkew,
                      std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin, std::string& sOut, bool bCircular,
                      bool bMidWinForX, ProgressSink& ProgressBar1, const std::string& preface) {
    const std::int64_t W = lWinSize, S = lStepSize;
    CheckSizes(W, S, "GetSkew");
    const BaseUnits bases{seq};
    const std::int64_t windows = CheckedWindowCount(bases.size(), W, S, bCircular, "GetSkew");
    ProgressBar1.setRange(0, static_cast<double>(windows));
    FillSkews(bases, W, S, windows, dblGCSkew, dblATSkew, &ProgressBar1);
    lNumWin = static_cast<std::int32_t>(windows);
    Fresh(lWinPos, windows, 0);
    const std::int32_t shift = bMidWinForX ? static_cast<std::int32_t>(std::nearbyint(W / 2.0)) : 0;
    for (std::int64_t k = 0; k < windows; ++k) lWinPos[k] = static_cast<std::int32_t>(k * S) + shift;
    ProgressBar1.setValue(0);
    sOut = SkewReport(lWinSize, lStepSize, bCircular, bMidWinForX, dblGCSkew, dblATSkew, lWinPos, preface);
}

}  // namespace

void GetSkew(const std::string& seq, std::int32_t lWinSize, std::int32_t lStepSize, std::vector<double>& dblGCSkew,
             std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin,
             std::string& sOut, bool bCircular, bool bMidWinForX, ProgressSink& ProgressBar1) {
    FixedWindowSkews(seq, lWinSize, lStepSize, dblGCSkew, dblATSkew, lWinPos, lNumWin, sOut, bCircular, bMidWinForX,
                     ProgressBar1, {});
}

namespace {

constexpr int kCandidates = 21;

std::int64_t RoundHalfEven(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

// The candidate sizes of one pass: from lo in equal steps towards hi, never
// below 2 units (a smaller window holds no skew).
std::array<std::int64_t, kCandidates> CandidateSizes(std::int64_t lo, std::int64_t d) {
    std::array<std::int64_t, kCandidates> w{};
    for (int j = 0; j < kCandidates; ++j) w[j] = std::max<std::int64_t>(2, lo + j * d);
    return w;
}

// How far the run sums of one size spread: the deviations of the windows'
// skews from the global skew are summed along runs of one sign (a window
// without the pair counts 0 and ends a run); on a circular genome the last run
// goes on into the first.
double RunSumRange(std::vector<double> dev, bool bCircular) {
    const std::size_t n = dev.size();
    if (n < 2) return 0.0;
    for (std::size_t k = 1; k < n; ++k)
        if ((dev[k - 1] > 0 && dev[k] > 0) || (dev[k - 1] <= 0 && dev[k] < 0)) dev[k] += dev[k - 1];
    if (bCircular) {
        if (dev[n - 1] > 0 && dev[0] > 0) {
            dev[0] += dev[n - 1];
            for (std::size_t k = 1; k < n && dev[k] >= 0; ++k) dev[k] += dev[n - 1];
        } else if (dev[n - 1] <= 0 && dev[0] < 0) {
            dev[0] += dev[n - 1];
            for (std::size_t k = 1; k < n && dev[k] <= 0; ++k) dev[k] += dev[n - 1];
        }
    }
    const auto [lo, hi] = std::minmax_element(dev.begin(), dev.end());
    return *hi - *lo;
}

template <class Units>
struct SearchSkew {
    const Units& units;
    std::int64_t S;
    bool bCircular, bOptByAT;
    double X0;

    // The run-sum range of every candidate size (0 for a size without windows).
    std::array<double, kCandidates> ranges(const std::array<std::int64_t, kCandidates>& w, ProgressSink& progress) const {
        std::array<double, kCandidates> R{};
        std::vector<double> gc, at;
        for (int j = 0; j < kCandidates; ++j) {
            progress.setValue(j);
            if (!units.holds(w[j])) continue;
            const std::int64_t windows = WindowCount(units.size(), w[j], S, bCircular);
            if (windows < 1) continue;
            FillSkews(units, w[j], S, windows, gc, at, nullptr);
            std::vector<double>& dev = bOptByAT ? at : gc;
            for (double& x : dev) x = std::isnan(x) ? 0.0 : x - X0;
            R[j] = RunSumRange(std::move(dev), bCircular);
        }
        return R;
    }
};

// The window size whose run sums spread the widest: a first look over the
// span from 1/200 to 1/3 of the units, then a closer one where the ranges
// peak; of equal ranges the later size wins.
template <class Units>
std::int64_t ChooseWindowSize(const Units& units, std::int64_t S, bool bCircular, bool bOptByAT, double X0,
                              ProgressSink& progress) {
    const SearchSkew<Units> search{units, S, bCircular, bOptByAT, X0};
    const auto n = units.size();
    std::int64_t lo = std::max<std::int64_t>(2, RoundHalfEven(n / 200.0));
    std::int64_t hi = std::max<std::int64_t>(2, RoundHalfEven(n / 3.0));
    progress.setRange(0, kCandidates - 1);
    const std::int64_t d = RoundHalfEven((hi - lo) / 20.0);
    const auto w1 = CandidateSizes(lo, d);
    const auto R1 = search.ranges(w1, progress);
    for (int j = 1; j < kCandidates; ++j)
        if (R1[j] < R1[j - 1]) {
            lo = w1[j - 1];
            break;
        }
    for (int j = kCandidates - 2; j >= 0; --j)
        if (R1[j] < R1[j + 1]) {
            hi = w1[j + 1];
            break;
        }
    if (lo == hi) {
        lo -= d;
        hi += d;
    }
    const auto w2 = CandidateSizes(lo, RoundHalfEven((hi - lo) / 20.0));
    const auto R2 = search.ranges(w2, progress);
    int best = 0;
    for (int j = 1; j < kCandidates; ++j)
        if (R2[j] >= R2[best]) best = j;
    progress.setValue(0);
    return w2[best];
}

// The search measures deviations from the global skew: without the pair that
// drives it there is nothing to measure.
void RequireDrivingSkew(double X0, bool bOptByAT, const char* source, const std::string& what) {
    if (std::isnan(X0))
        Refuse(errnum::Overflow, source,
               what + (bOptByAT ? " no A or U: there is no AT skew to choose the window size by."
                                : " no G or C: there is no GC skew to choose the window size by."));
}

std::string GlobalSkewText(double value) {
    return std::isnan(value) ? std::string("NA") : TrimBlanks(FormatNumFixed(value, 24, 5));
}

// The report's opening lines when the routine knows the global skews.
std::string GlobalSkewLines(const std::array<std::int64_t, 4>& c) {
    return "Global GC Skew = " + GlobalSkewText(Skew(c[2], c[1])) + kCrLf +
           "Global AT Skew = " + GlobalSkewText(Skew(c[0], c[3])) + kCrLf;
}

}  // namespace

void GetBestSkew(const std::string& seq, std::int32_t& lWinSize, std::int32_t lStepSize,
                 std::vector<double>& dblGCSkew, std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos,
                 std::int32_t& lNumWin, std::string& sOut, bool bCircular, bool bMidWinForX,
                 ProgressSink& ProgressBar1, bool bOptByAT) {
    if (lStepSize < 1) Refuse(errnum::SubscriptOutOfRange, "GetBestSkew", "The step must be 1 or more.");
    const BaseUnits bases{seq};
    const auto c = bases.total();
    const double X0 = bOptByAT ? Skew(c[0], c[3]) : Skew(c[2], c[1]);
    RequireDrivingSkew(X0, bOptByAT, "GetBestSkew", "The sequence holds");
    lWinSize = static_cast<std::int32_t>(ChooseWindowSize(bases, lStepSize, bCircular, bOptByAT, X0, ProgressBar1));
    FixedWindowSkews(seq, lWinSize, lStepSize, dblGCSkew, dblATSkew, lWinPos, lNumWin, sOut, bCircular, bMidWinForX,
                     ProgressBar1,
                     GlobalSkewLines(c) + "Sliding window size optimized " +
                         (bOptByAT ? "with AT skew." : "with GC skew.") + kCrLf);
}

CDSSite ReadCDSSite(const std::string& name) {
    const std::size_t bar = name.find('|');
    std::string_view location = std::string_view(name).substr(bar == std::string::npos ? 0 : bar + 1);
    CDSSite site;
    site.complement = bar != std::string::npos && !location.empty() && location.front() == 'C';
    if (site.complement) location.remove_prefix(1);
    std::int32_t number = 0;
    if (std::from_chars(location.data(), location.data() + location.size(), number).ec == std::errc()) site.site = number;
    return site;
}

namespace {

// The letters of one CDS at the chosen codon position (1, 2 or 3; 4 for
// positions 1 and 2), whole codons only, as counts of A, C, G and U.
std::array<std::int64_t, 4> CodonPositionCounts(const std::string& cds, std::int32_t CP1234) {
    std::array<std::int64_t, 4> c{};
    const auto count = [&c](char ch) {
        if (const int letter = kLetter[static_cast<unsigned char>(ch)]; letter >= 0) ++c[letter];
    };
    for (std::size_t start = 0; start + 3 <= cds.size(); start += 3) {
        if (CP1234 == 4) {
            count(cds[start]);
            count(cds[start + 1]);
        } else {
            count(cds[start + CP1234 - 1]);
        }
    }
    return c;
}

// The CDSs of a genome, in list order, as the units that windows hold: the
// letters of each at the chosen codon positions, counted on the genome's
// direct strand, summed along the list. A circular genome's list runs on
// once more past its end, each repeated CDS placed right after the previous
// entry, so that no window of at most n CDSs runs past the table.
class CDSUnits {
public:
    CDSUnits(const std::vector<std::string>& seqs, const std::vector<std::string>& names, std::int64_t n,
             std::int32_t CP1234, bool bCircular, ProgressSink& progress)
        : n_(n) {
        const std::int64_t entries = bCircular ? 2 * n : n;
        letters_.assign(entries + 1, {});
        lengths_.assign(entries + 1, 0);
        weightedMids_.assign(entries + 1, 0);
        sites_.assign(entries, 0);
        progress.setRange(0, static_cast<double>(n));
        std::int64_t site = 0;
        for (std::int64_t o = 0; o < entries; ++o) {
            const std::string& cds = seqs[o % n];
            const auto length = static_cast<std::int64_t>(cds.size());
            if (o < n) {
                const CDSSite named = ReadCDSSite(names[o]);
                site = named.site;
                auto c = CodonPositionCounts(cds, CP1234);
                if (named.complement) std::reverse(c.begin(), c.end());  // A<->U, C<->G
                for (int x = 0; x < 4; ++x) letters_[o + 1][x] = letters_[o][x] + c[x];
                if (o % 1024 == 0) progress.setValue(static_cast<double>(o + 1));
            } else {
                site += length;
                for (int x = 0; x < 4; ++x)
                    letters_[o + 1][x] = letters_[o][x] + letters_[o - n + 1][x] - letters_[o - n][x];
            }
            sites_[o] = site;
            lengths_[o + 1] = lengths_[o] + length;
            // Twice the length-weighted mid-point, (length / 2 + site) x length, kept whole.
            weightedMids_[o + 1] = weightedMids_[o] + static_cast<Wide>(length) * (length + 2 * site);
        }
        progress.setValue(static_cast<double>(n));
    }

    std::int64_t size() const { return n_; }
    bool holds(std::int64_t W) const { return W <= n_; }
    const std::array<std::int64_t, 4>& total() const { return letters_[n_]; }

    struct Windows {
        const CDSUnits& units;
        std::int64_t W;
        std::array<std::int64_t, 4> at(std::int64_t first) const {
            std::array<std::int64_t, 4> c{};
            for (int x = 0; x < 4; ++x) c[x] = units.letters_[first + W][x] - units.letters_[first][x];
            return c;
        }
    };
    Windows windows(std::int64_t W) const { return {*this, W}; }

    // The length-weighted mean of the mid-points of CDSs first .. first + W - 1,
    // rounded half to even; the first CDS's mid-point when they are all empty.
    std::int64_t midPoint(std::int64_t first, std::int64_t W) const {
        const Wide twice = weightedMids_[first + W] - weightedMids_[first];
        const Wide length = 2 * (lengths_[first + W] - lengths_[first]);
        if (length == 0) return sites_[first];
        Wide q = twice / length, r = twice % length;
        if (r < 0) {
            --q;
            r += length;
        }
        q += 2 * r > length || (2 * r == length && q % 2 != 0) ? 1 : 0;
        return static_cast<std::int64_t>(std::clamp<Wide>(q, std::numeric_limits<std::int32_t>::min(),
                                                          std::numeric_limits<std::int32_t>::max()));
    }

private:
    // Sums of squared lengths and of sites times lengths outgrow 64 bits on
    // long lists of long CDSs at large sites.
    using Wide = __int128;

    std::int64_t n_;
    std::vector<std::array<std::int64_t, 4>> letters_;
    std::vector<std::int64_t> lengths_, sites_;
    std::vector<Wide> weightedMids_;
};

}  // namespace

void GetBestCDSSkew(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                    std::int32_t lNumSeq, std::int32_t& lWinSize, std::int32_t lStepSize, int WinSize012,
                    std::int32_t CP1234, std::vector<double>& dblGCSkew, std::vector<double>& dblATSkew,
                    std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin, std::string& sOut, bool bCircular,
                    bool bMidWinForX, ProgressSink& ProgressBar1) {
    const char* source = "GetBestCDSSkew";
    // The window's option buttons give 1 to 4 only: any other is a fault of ours.
    if (CP1234 < 1 || CP1234 > 4) RaiseError(errnum::InvalidCall, source, "The codon position must be 1, 2, 3 or 4.");
    if (lNumSeq < 1 || sSeq.size() < static_cast<std::size_t>(lNumSeq) || sSeqName.size() < sSeq.size())
        Refuse(errnum::SubscriptOutOfRange, source, "There are no coding sequences.");
    if (lStepSize < 1) Refuse(errnum::SubscriptOutOfRange, source, "The step must be 1 or more.");
    const CDSUnits cds(sSeq, sSeqName, lNumSeq, CP1234, bCircular, ProgressBar1);
    const bool optimised = WinSize012 != 0;
    if (optimised) {
        const bool byAT = WinSize012 == 2;
        const auto& c = cds.total();
        const double X0 = byAT ? Skew(c[0], c[3]) : Skew(c[2], c[1]);
        RequireDrivingSkew(X0, byAT, source, "At the codon position used, the coding sequences hold");
        lWinSize = static_cast<std::int32_t>(ChooseWindowSize(cds, lStepSize, bCircular, byAT, X0, ProgressBar1));
    }
    const std::int64_t W = lWinSize, S = lStepSize;
    CheckSizes(W, S, source);
    if (!cds.holds(W)) Refuse(errnum::SubscriptOutOfRange, source, "The window holds more CDSs than there are.");
    const std::int64_t windows = CheckedWindowCount(cds.size(), W, S, bCircular, source);
    ProgressBar1.setRange(0, static_cast<double>(windows));
    FillSkews(cds, W, S, windows, dblGCSkew, dblATSkew, &ProgressBar1);
    lNumWin = static_cast<std::int32_t>(windows);
    Fresh(lWinPos, windows, 0);
    for (std::int64_t k = 0; k < windows; ++k)
        lWinPos[k] = static_cast<std::int32_t>(bMidWinForX ? cds.midPoint(k * S, W) : k * S);
    ProgressBar1.setValue(0);
    sOut = SkewReport(lWinSize, lStepSize, bCircular, bMidWinForX, dblGCSkew, dblATSkew, lWinPos,
                      GlobalSkewLines(cds.total()) + (optimised ? "Sliding window size optimized." + kCrLf : ""));
}

std::string SkewReport(std::int32_t lWinSize, std::int32_t lStepSize, bool bCircular, bool bMidWinForX,
                       const std::vector<double>& dblGCSkew, const std::vector<double>& dblATSkew,
                       const std::vector<std::int32_t>& lWinPos, const std::string& preface) {
    const std::size_t count = lWinPos.size();
    const int N = std::max<int>(6, static_cast<int>(std::to_string(count).size()));
    const std::string header = preface + "Window size = " + std::to_string(lWinSize) + "; stepsize = " +
                               std::to_string(lStepSize) + kCrLf + "Circular genome: " + (bCircular ? "Yes" : "No") +
                               kCrLf + std::string(N + 38, '=') + kCrLf + PadFixed("Window", N + 1, false) +
                               (bMidWinForX ? " Mid-winddow" : "      Start") + "  (G-C)/(G+C)  (A-T)/(A+T)" + kCrLf +
                               std::string(N + 38, '-') + kCrLf;
    // Genomes give millions of rows of a fixed width: the whole text is
    // allocated once, on huge pages where the system offers them, and the
    // rows are written in place, since every further copy of it costs as
    // much as writing it.
    const std::size_t rowWidth = static_cast<std::size_t>(N) + 40;
    const std::size_t rows = count * rowWidth;
    std::string out;
    out.reserve(header.size() + rows + rowWidth);
    AskForHugePages(out.data(), out.capacity());
    out = header;
    out.resize(header.size() + rows, ' ');
    char* row = out.data() + header.size();
    for (std::size_t k = 0; k < count; ++k, row += rowWidth) {
        PutWhole(row, static_cast<std::int64_t>(k), N);
        PutWhole(row + N, lWinPos[k], 12);
        PutSkew(row + N + 12, dblGCSkew[k]);
        PutSkew(row + N + 25, dblATSkew[k]);
        row[N + 38] = '\r';
        row[N + 39] = '\n';
    }
    out.append(rowWidth, '=');
    return out;
}

void RelabelForTCAG(std::string& seq) {
    for (char& c : seq) {
        if (c == 'A') c = 'U';
        else if (c == 'G') c = 'A';
        else if (c == 'U') c = 'G';
    }
}

void RelabelCDSForTCAG(std::string& seq, const std::string& name) {
    if (!ReadCDSSite(name).complement) {
        RelabelForTCAG(seq);
        return;
    }
    // GetBestCDSSkew complements these letters after the relabelling, so each
    // gets the letter whose complement is the relabelled complement of its own.
    for (char& c : seq) {
        if (c == 'A') c = 'C';
        else if (c == 'C') c = 'U';
        else if (c == 'U') c = 'A';
    }
}

namespace {

void ReplaceFirst(std::string& text, const std::string& from, const std::string& to, int times) {
    std::size_t at = 0;
    for (int i = 0; i < times; ++i) {
        at = text.find(from, at);
        if (at == std::string::npos) return;
        text.replace(at, from.size(), to);
        at += to.size();
    }
}

}  // namespace

void RelabelSkewReport(std::string& report, int WinSize012) {
    if (WinSize012 == 1) {
        ReplaceFirst(report, "GC", "TC", 2);
        ReplaceFirst(report, "AT", "GA", 1);
    } else if (WinSize012 == 2) {
        ReplaceFirst(report, "GC", "TC", 1);
        ReplaceFirst(report, "AT", "GA", 2);
    } else {
        // The global lines of a report over CDSs open fixed windows too.
        ReplaceFirst(report, "Global GC Skew = ", "Global TC Skew = ", 1);
        ReplaceFirst(report, "Global AT Skew = ", "Global GA Skew = ", 1);
    }
    ReplaceFirst(report, "(G-C)/(G+C)  (A-T)/(A+T)", "(T-C)/(T+C)  (G-A)/(G+A)", 1);
}

}  // namespace korvi::analysis::genomics
