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

void GetSkew(const std::string& seq, std::int32_t lWinSize, std::int32_t lStepSize, std::vector<double>& dblGCSkew,
             std::vector<double>& dblATSkew, std::vector<std::int32_t>& lWinPos, std::int32_t& lNumWin,
             std::string& sOut, bool bCircular, bool bMidWinForX, ProgressSink& ProgressBar1) {
    const auto n = static_cast<std::int64_t>(seq.size());
    const std::int64_t W = lWinSize, S = lStepSize;
    if (W < 2 || S < 1) RaiseError(errnum::SubscriptOutOfRange, "GetSkew", "The window must be 2 bases or more and the step 1 or more.");
    const std::int64_t windows = bCircular ? (n + S - 1) / S : (n >= W ? (n - W) / S + 1 : 0);
    if (windows < 1 || windows > std::numeric_limits<std::int32_t>::max())
        RaiseError(errnum::SubscriptOutOfRange, "GetSkew", "The sequence does not hold one whole window.");
    WindowCounter counter(seq, W);
    lNumWin = static_cast<std::int32_t>(windows);
    dblGCSkew.assign(windows, 0.0);
    dblATSkew.assign(windows, 0.0);
    lWinPos.assign(windows, 0);
    ProgressBar1.setRange(0, static_cast<double>(windows));
    const std::int32_t shift = bMidWinForX ? static_cast<std::int32_t>(std::nearbyint(W / 2.0)) : 0;
    for (std::int64_t k = 0; k < windows; ++k) {
        const auto& c = counter.at(k * S);
        dblGCSkew[k] = Skew(c[2], c[1]);
        dblATSkew[k] = Skew(c[0], c[3]);
        lWinPos[k] = static_cast<std::int32_t>(k * S) + shift;
        if (k % 65536 == 0) {
            ProgressBar1.setValue(static_cast<double>(k));
            ThrowIfCancelled("GetSkew");
        }
    }
    ProgressBar1.setValue(0);
    sOut = SkewReport(lWinSize, lStepSize, bCircular, bMidWinForX, dblGCSkew, dblATSkew, lWinPos);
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
