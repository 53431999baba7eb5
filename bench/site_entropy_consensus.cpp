// Site entropies and the consensus of a 2,000 x 100,000 nucleotide alignment
// (gaps and unresolved codes among the bases): the per-site frequency table
// with its entropies and report, and the majority consensus. Each is one pass
// over the data; the seconds of each are printed.

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/Matrix.h"
#include "sequence/SeqUtil.h"
#include "sequence/SiteFreq.h"

namespace {

constexpr int kSequences = 2'000;
constexpr int kSites = 100'000;

struct SilentProgress : korvi::ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

template <typename Work>
double Seconds(Work work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main() {
    std::mt19937_64 rng(1);
    const char letters[] = "ACGUACGUACGUACGU-NRY";
    std::vector<std::string> alignment(kSequences, std::string(kSites, 'A'));
    for (auto& s : alignment)
        for (char& c : s) c = letters[rng() % 20];

    SilentProgress progress;
    korvi::numeric::Matrix freq;
    std::string report;
    const double entropy = Seconds(
        [&] { korvi::sequence::SiteNucFreqFrom5End(alignment, kSequences, kSites, freq, report, progress); });
    std::string consensus;
    const double majority =
        Seconds([&] { consensus = korvi::sequence::ConsensusNucSeq(alignment, kSequences, kSites); });
    std::printf("alignment %d x %d\n", kSequences, kSites);
    std::printf("site frequencies and entropies (with report): %.3f s\n", entropy);
    std::printf("consensus: %.3f s\n", majority);
    std::printf("(report %zu bytes, consensus %zu sites)\n", report.size(), consensus.size());
    return 0;
}
