#include "distance/composite/PairWork.h"

#include <algorithm>
#include <atomic>
#include <vector>

#include "foundation/WorkerLease.h"

namespace korvi::distance::composite {

void ForChunks(std::size_t count, std::size_t chunk, const std::function<void(std::size_t, std::size_t)>& body,
               const std::function<void(std::size_t)>& progress) {
    if (count == 0) return;
    chunk = std::max<std::size_t>(chunk, 1);
    const std::size_t chunks = (count + chunk - 1) / chunk;
    std::atomic<std::size_t> done{0};
    RunParts(chunks, [&](std::size_t c, bool onCaller) {
        const std::size_t begin = c * chunk, end = std::min(count, begin + chunk);
        body(begin, end);
        const std::size_t finished = done.fetch_add(end - begin) + (end - begin);
        if (onCaller && progress) progress(finished);
    });
}

double SumChunks(std::size_t count, std::size_t chunk, const std::function<double(std::size_t, std::size_t)>& partial) {
    chunk = std::max<std::size_t>(chunk, 1);
    std::vector<double> sums((count + chunk - 1) / chunk, 0.0);
    ForChunks(count, chunk, [&](std::size_t begin, std::size_t end) { sums[begin / chunk] = partial(begin, end); });
    double total = 0.0;
    for (const double s : sums) total += s;
    return total;
}

}  // namespace korvi::distance::composite
