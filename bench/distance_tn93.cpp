// The TN93 distance matrix with a gamma shape of 2,000 sequences of 5,000
// sites, timed beside ape::dist.dna(model = "TN93", gamma = 0.5,
// variance = TRUE) on the same alignment in the same run (and ape without
// the variances, which this program's TN93 does not compute).
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "ApePeer.h"
#include "distance/mGenDistNuc.h"

int main() {
    constexpr int kCount = 2000, kLength = 5000;
    const auto seqs = korvi::bench::DriftFromRoot(kCount, kLength, 5000);
    const auto start = std::chrono::steady_clock::now();
    const auto d = korvi::distance::TN93DistMatrix(seqs, kCount, kLength, 0.5);
    const double ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("korvi TN93 gamma 0.5, %d x %d: %.2f s (%zu pairs, first %.6f)\n", kCount, kLength, ours, d.size(), d[0]);

    std::string error;
    const std::string output = korvi::bench::RunApeOnAlignment(
        "tn93", seqs,
        "t1 <- system.time(d <- dist.dna(x, model='TN93', gamma=0.5, variance=TRUE))[['elapsed']]\n"
        "t2 <- system.time(d <- dist.dna(x, model='TN93', gamma=0.5))[['elapsed']]\n"
        "cat(t1, t2, '\\n')\n",
        error);
    double withVariance = 0, without = 0;
    if (std::sscanf(output.c_str(), "%lf %lf", &withVariance, &without) == 2) {
        std::printf("ape::dist.dna TN93 gamma 0.5 with variance: %.2f s; without: %.2f s\n", withVariance, without);
        std::printf("ratio korvi / ape (with variance): %.3f; (without): %.3f\n", ours / withVariance, ours / without);
    } else {
        std::printf("R did not answer: %s %s\n", error.c_str(), output.c_str());
    }
    return 0;
}
