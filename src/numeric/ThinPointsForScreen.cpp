#include "numeric/ThinPointsForScreen.h"

#include <cmath>
#include <string>
#include <unordered_set>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::numeric {

namespace {

// The decimals at which one step of the last decimal spans one to ten screen
// units: range / screen size in single precision, as the screen resolves it.
int DecimalsFor(double range, double screenSize) {
    const float u = static_cast<float>(range / screenSize);
    if (u > 1 || !(u > 0)) return 0;
    int t = 1;
    while (static_cast<float>(std::pow(10.0, t) * u) < 1) ++t;
    return t - 1;
}

// The value rounded half away from zero to `decimals` decimals; negative
// decimals round to tens, hundreds, ...
std::string KeyPart(double value, int decimals) {
    if (decimals < 0) {
        const double scale = std::pow(10.0, -decimals);
        value = std::round(value / scale) * scale;
        decimals = 0;
    }
    return TrimBlanks(FormatNumFixed(value, 40, decimals));
}

}  // namespace

void ThinPointsForScreen(std::vector<double>& X, Matrix& Y, int& n, int nSeries, ProgressSink* progress,
                         int maxPoints, ScreenTwips screen) {
    if (n < 1) return;
    if (n > static_cast<int>(X.size()) || n > static_cast<int>(Y.rows()) || nSeries > static_cast<int>(Y.cols()))
        RaiseError(errnum::SubscriptOutOfRange, "ThinPointsForScreen");
    double xmin = X[0], xmax = X[0];
    std::vector<double> ymin(nSeries), ymax(nSeries);
    for (int s = 0; s < nSeries; ++s) ymin[s] = ymax[s] = Y(0, s);
    if (progress) progress->setRange(0, n);
    for (int i = 1; i < n; ++i) {
        if (X[i] > xmax) xmax = X[i];
        else if (X[i] < xmin) xmin = X[i];
        for (int s = 0; s < nSeries; ++s) {
            if (Y(i, s) > ymax[s]) ymax[s] = Y(i, s);
            else if (Y(i, s) < ymin[s]) ymin[s] = Y(i, s);
        }
        if (progress) progress->setValue(i);
        ThrowIfCancelled("ThinPointsForScreen");
    }
    int dx = DecimalsFor(xmax - xmin, screen.width);
    std::vector<int> dy(nSeries);
    for (int s = 0; s < nSeries; ++s) dy[s] = DecimalsFor(ymax[s] - ymin[s], screen.height);

    // The indexes of the first point of every distinct key, ascending.
    auto keep = [&](int count) {
        std::unordered_set<std::string> keys;
        std::vector<int> kept;
        for (int i = 0; i < count; ++i) {
            std::string key = KeyPart(X[i], dx);
            for (int s = 0; s < nSeries; ++s) key += ';' + KeyPart(Y(i, s), dy[s]);
            if (keys.insert(key).second) kept.push_back(i);
            if (progress) progress->setValue(i);
        }
        return kept;
    };
    auto compact = [&](const std::vector<int>& kept) {
        for (std::size_t j = 0; j < kept.size(); ++j) {
            X[j] = X[kept[j]];
            for (int s = 0; s < nSeries; ++s) Y(j, s) = Y(kept[j], s);
        }
    };
    std::vector<int> kept = keep(n);
    if (static_cast<int>(kept.size()) > maxPoints) {
        // The second pass must see every kept point, however few were dropped.
        compact(kept);
        n = static_cast<int>(kept.size());
        --dx;
        for (int& d : dy) --d;
        if (progress) progress->setRange(0, n);
        kept = keep(n);
    }
    n = static_cast<int>(kept.size());
    if (progress) progress->setRange(0, n);
    compact(kept);
    if (maxPoints < n) n = maxPoints;
    if (progress) progress->setValue(0);
}

}  // namespace korvi::numeric
