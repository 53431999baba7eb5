#include "analysis/genomics/GenomeSkew.h"

#include <array>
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

// counts[letter][i]: how many of the first i bases are that letter (A, C, G, U).
struct CumulativeCounts {
    std::array<std::vector<std::int64_t>, 4> counts;
    std::int64_t length = 0;

    explicit CumulativeCounts(const std::string& seq) : length(static_cast<std::int64_t>(seq.size())) {
        for (auto& c : counts) c.assign(seq.size() + 1, 0);
        for (std::size_t i = 0; i < seq.size(); ++i) {
            for (auto& c : counts) c[i + 1] = c[i];
            switch (seq[i]) {
                case 'A': ++counts[0][i + 1]; break;
                case 'C': ++counts[1][i + 1]; break;
                case 'G': ++counts[2][i + 1]; break;
                case 'U': ++counts[3][i + 1]; break;
                default: break;
            }
        }
    }
    // Letter counts of bases first .. first + width - 1, wrapping past the end.
    std::array<std::int64_t, 4> window(std::int64_t first, std::int64_t width) const {
        std::array<std::int64_t, 4> n{};
        const std::int64_t whole = width / length, rest = width % length;
        const std::int64_t end = first + rest;
        for (int b = 0; b < 4; ++b) {
            const auto& c = counts[b];
            n[b] = whole * c[length] +
                   (end <= length ? c[end] - c[first] : c[length] - c[first] + c[end - length]);
        }
        return n;
    }
};

double Skew(std::int64_t a, std::int64_t b) {
    return a + b == 0 ? kNoValue : static_cast<double>(a - b) / static_cast<double>(a + b);
}

std::string SkewCell(double value) { return std::isnan(value) ? PadFixed("NA", 13, false) : FormatNumFixed(value, 13, 4); }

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
    const CumulativeCounts cumulative(seq);
    lNumWin = static_cast<std::int32_t>(windows);
    dblGCSkew.assign(windows, 0.0);
    dblATSkew.assign(windows, 0.0);
    lWinPos.assign(windows, 0);
    ProgressBar1.setRange(0, static_cast<double>(windows));
    const std::int32_t shift = bMidWinForX ? static_cast<std::int32_t>(std::nearbyint(W / 2.0)) : 0;
    for (std::int64_t k = 0; k < windows; ++k) {
        const auto c = cumulative.window(k * S, W);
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
    out.reserve(out.size() + (count + 4) * static_cast<std::size_t>(N + 40));
    for (std::size_t k = 0; k < count; ++k) {
        out += PadFixed(std::to_string(k), N, false);
        out += PadFixed(std::to_string(lWinPos[k]), 12, false);
        out += SkewCell(dblGCSkew[k]);
        out += SkewCell(dblATSkew[k]);
        out += kCrLf;
    }
    return out + std::string(N + 40, '=');
}

}  // namespace korvi::analysis::genomics
