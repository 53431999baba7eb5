/*
 * Shortens distances by trying each item in turn as a stop between two others, collecting a pass
 * in T before it replaces D.
 */
#include "numeric/NumRecKeltaro.h"

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/RaiseError.h"

namespace korvi::numeric {

bool MinD(bool full, int n, std::vector<double>& D, bool showProgress, ProgressSink* progress) {
    const std::size_t size = n > 0 ? static_cast<std::size_t>(n) * n : 0;
    if (D.size() < size) RaiseError(errnum::SubscriptOutOfRange, "MinD");
    ProgressSink* bar = showProgress ? progress : nullptr;
    std::vector<double> T(size, 0.0);
    if (bar) bar->setRange(0, n);
    const auto at = [n](int j, int k) { return static_cast<std::size_t>(j) * n + k; };
    for (int i = 0; i < n; ++i) {
        // Checked between passes, so a cancelled run leaves D as the last completed pass made it.
        ThrowIfCancelled("MinD");
        for (int j = 0; j < n; ++j)
            for (int k = full ? 0 : j + 1; k < n; ++k) {
                // With 3 to item i, 4 onwards and a direct distance of 9, the entry becomes 7.
                const double via = D[at(j, i)] + D[at(i, k)];
                T[at(j, k)] = via < D[at(j, k)] ? via : D[at(j, k)];
                if (!full) T[at(k, j)] = T[at(j, k)];
            }
        std::copy(T.begin(), T.end(), D.begin());
        if (bar) bar->setValue(i);
    }
    if (bar) bar->setValue(0);
    return true;
}

}  // namespace korvi::numeric
