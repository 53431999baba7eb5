#include "analysis/genomics/GenomeSkew.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <cmath>
#include <limits>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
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

// The number of windows of W bases in steps of S: a linear sequence has one at
// every multiple of S that leaves W bases, a circular one at every multiple of
// S below its length. Zero when there is none.
std::int64_t WindowCount(std::int64_t n, std::int64_t W, std::int64_t S, bool bCircular) {
    return bCircular ? (n + S - 1) / S : (n >= W ? (n - W) / S + 1 : 0);
}

// The two skews of every window; the progress bar follows the windows when
// given (the size search shows its candidates instead).
void FillSkews(const std::string& seq, std::int64_t W, std::int64_t S, std::int64_t windows,
               std::vector<double>& gc, std::vector<double>& at, ProgressSink* progress) {
    WindowCounter counter(seq, W);
    gc.assign(windows, 0.0);
    at.assign(windows, 0.0);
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

}  // namespace

void GetSkew(const std::string& seq, std::int32_t lWinSize, std::int32_t lStepSize, std::vector<double>& dblGCSkew,
             std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin,
             std::string& sOut, bool bCircular, bool bMidWinForX, ProgressSink& ProgressBar1) {
    const auto n = static_cast<std::int64_t>(seq.size());
    const std::int64_t W = lWinSize, S = lStepSize;
    if (W < 2 || S < 1) RaiseError(errnum::SubscriptOutOfRange, "GetSkew", "The window must be 2 bases or more and the step 1 or more.");
    const std::int64_t windows = WindowCount(n, W, S, bCircular);
    if (windows < 1 || windows > std::numeric_limits<std::int32_t>::max())
        RaiseError(errnum::SubscriptOutOfRange, "GetSkew", "The sequence does not hold one whole window.");
    ProgressBar1.setRange(0, static_cast<double>(windows));
    FillSkews(seq, W, S, windows, dblGCSkew, dblATSkew, &ProgressBar1);
    lNumWin = static_cast<std::int32_t>(windows);
    lWinPos.assign(windows, 0);
    const std::int32_t shift = bMidWinForX ? static_cast<std::int32_t>(std::nearbyint(W / 2.0)) : 0;
    for (std::int64_t k = 0; k < windows; ++k) lWinPos[k] = static_cast<std::int32_t>(k * S) + shift;
    ProgressBar1.setValue(0);
    sOut = SkewReport(lWinSize, lStepSize, bCircular, bMidWinForX, dblGCSkew, dblATSkew, lWinPos);
}

namespace {

constexpr int kCandidates = 21;

std::int64_t RoundHalfEven(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

// The candidate sizes of one pass: from lo in equal steps towards hi, never
// below 2 bases (a smaller window holds no skew).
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

struct SearchSkew {
    const std::string& seq;
    std::int64_t S;
    bool bCircular, bOptByAT;
    double X0;

    // The run-sum range of every candidate size.
    std::array<double, kCandidates> ranges(const std::array<std::int64_t, kCandidates>& w, ProgressSink& progress) const {
        std::array<double, kCandidates> R{};
        std::vector<double> gc, at;
        const auto n = static_cast<std::int64_t>(seq.size());
        for (int j = 0; j < kCandidates; ++j) {
            progress.setValue(j);
            const std::int64_t windows = WindowCount(n, w[j], S, bCircular);
            if (windows < 1) continue;
            FillSkews(seq, w[j], S, windows, gc, at, nullptr);
            std::vector<double>& dev = bOptByAT ? at : gc;
            for (double& x : dev) x = std::isnan(x) ? 0.0 : x - X0;
            R[j] = RunSumRange(std::move(dev), bCircular);
        }
        return R;
    }
};

std::string GlobalSkewText(double value) {
    return std::isnan(value) ? std::string("NA") : TrimBlanks(FormatNumFixed(value, 24, 5));
}

}  // namespace

void GetBestSkew(const std::string& seq, std::int32_t& lWinSize, std::int32_t lStepSize,
                 std::vector<double>& dblGCSkew, std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos,
                 std::int32_t& lNumWin, std::string& sOut, bool bCircular, bool bMidWinForX,
                 ProgressSink& ProgressBar1, bool bOptByAT) {
    const auto n = static_cast<std::int64_t>(seq.size());
    if (lStepSize < 1) RaiseError(errnum::SubscriptOutOfRange, "GetBestSkew", "The step must be 1 or more.");
    std::array<std::int64_t, 4> c{};
    for (char ch : seq)
        if (const int letter = kLetter[static_cast<unsigned char>(ch)]; letter >= 0) ++c[letter];
    const double GC0 = Skew(c[2], c[1]), AT0 = Skew(c[0], c[3]);
    const SearchSkew search{seq, lStepSize, bCircular, bOptByAT, bOptByAT ? AT0 : GC0};
    if (std::isnan(search.X0))
        RaiseError(errnum::Overflow, "GetBestSkew",
                   bOptByAT ? "The sequence holds no A or U: there is no AT skew to choose the window size by."
                            : "The sequence holds no G or C: there is no GC skew to choose the window size by.");
    std::int64_t lo = std::max<std::int64_t>(2, RoundHalfEven(n / 200.0));
    std::int64_t hi = std::max<std::int64_t>(2, RoundHalfEven(n / 3.0));
    ProgressBar1.setRange(0, kCandidates - 1);
    // A first look over the whole span, then a closer one where the ranges peak.
    const std::int64_t d = RoundHalfEven((hi - lo) / 20.0);
    const auto w1 = CandidateSizes(lo, d);
    const auto R1 = search.ranges(w1, ProgressBar1);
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
    const auto R2 = search.ranges(w2, ProgressBar1);
    int best = 0;
    for (int j = 1; j < kCandidates; ++j)
        if (R2[j] >= R2[best]) best = j;
    ProgressBar1.setValue(0);
    lWinSize = static_cast<std::int32_t>(w2[best]);
    GetSkew(seq, lWinSize, lStepSize, dblGCSkew, dblATSkew, lWinPos, lNumWin, sOut, bCircular, bMidWinForX,
            ProgressBar1);
    sOut = "Global GC Skew = " + GlobalSkewText(GC0) + kCrLf + "Global AT Skew = " + GlobalSkewText(AT0) + kCrLf +
           "Sliding window size optimized " + (bOptByAT ? "with AT skew." : "with GC skew.") + kCrLf + sOut;
}

std::string SkewReport(std::int32_t lWinSize, std::int32_t lStepSize, bool bCircular, bool bMidWinForX,
                       const std::vector<double>& dblGCSkew, const std::vector<double>& dblATSkew,
                       const std::vector<std::int32_t>& lWinPos) {
    const std::size_t count = lWinPos.size();
    const int N = std::max<int>(6, static_cast<int>(std::to_string(count).size()));
    std::string out = "Window size = " + std::to_string(lWinSize) + "; stepsize = " + std::to_string(lStepSize) +
                      kCrLf + "Circular genome: " + (bCircular ? "Yes" : "No") + kCrLf +
                      std::string(N + 38, '=') + kCrLf + PadFixed("Window", N + 1, false) +
                      (bMidWinForX ? " Mid-winddow" : "      Start") + "  (G-C)/(G+C)  (A-T)/(A+T)" + kCrLf +
                      std::string(N + 38, '-') + kCrLf;
    // Rows of a fixed width, filled in place: genomes give millions of them.
    const std::size_t rowWidth = static_cast<std::size_t>(N) + 40;
    const std::size_t header = out.size();
    out.resize(header + count * rowWidth, ' ');
    for (std::size_t k = 0; k < count; ++k) {
        char* row = out.data() + header + k * rowWidth;
        PutWhole(row, static_cast<std::int64_t>(k), N);
        PutWhole(row + N, lWinPos[k], 12);
        PutSkew(row + N + 12, dblGCSkew[k]);
        PutSkew(row + N + 25, dblATSkew[k]);
        row[N + 38] = '\r';
        row[N + 39] = '\n';
    }
    return out + std::string(N + 40, '=');
}

void RelabelForTCAG(std::string& seq) {
    for (char& c : seq) {
        if (c == 'A') c = 'U';
        else if (c == 'G') c = 'A';
        else if (c == 'U') c = 'G';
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
    }
    ReplaceFirst(report, "(G-C)/(G+C)  (A-T)/(A+T)", "(T-C)/(T+C)  (G-A)/(G+A)", 1);
}

}  // namespace korvi::analysis::genomics
