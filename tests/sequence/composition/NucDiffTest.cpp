// The pair counts of two sequences from bit masks of their bases, 64 sites
// to a word, by either kernel, against the plain count site by site
// (GetPairFreq and CountDiffAmbig), at lengths on both sides of the words'
// ends and random lengths over several words, with gaps and ambiguity codes
// among the bases.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "sequence/composition/NucDiff.h"

namespace korvi::sequence {
namespace {

TEST(NucPairCounter, CountsEqualThePlainCountOfEverySiteAtLengthsAcrossWords) {
    static const std::string kLetters = "AGCUAGCUAGCUAGCU-RN?Y";
    std::mt19937 rng(64);
    std::vector<std::int32_t> lengths{1, 63, 64, 65, 127, 128, 129, 191, 192, 193};
    for (int k = 0; k < 5; ++k) lengths.push_back(1 + static_cast<std::int32_t>(rng() % 600));
    const AmbigBaseProb ambig = GetAmbigBaseProb({0.1, 0.2, 0.3, 0.4});
    for (const std::int32_t length : lengths) {
        std::vector<std::string> seqs(5);
        for (std::string& s : seqs)
            for (std::int32_t k = 0; k < length; ++k) s += kLetters[rng() % kLetters.size()];
        // A pair with no site of two bases, whose ambiguity codes are shared out.
        seqs[4] = std::string(static_cast<std::size_t>(length), 'N');
        for (const auto kernel : {NucPairCounter::Kernel::Popcnt, NucPairCounter::Kernel::Plain}) {
            const NucPairCounter counter(seqs, 5, length, ambig, kernel);
            for (std::size_t i = 0; i < seqs.size(); ++i)
                for (std::size_t j = 0; j < seqs.size(); ++j) {
                    SCOPED_TRACE(std::to_string(length) + " sites, pair " + std::to_string(i) + "," + std::to_string(j) +
                                 (kernel == NucPairCounter::Kernel::Plain ? ", plain kernel" : ""));
                    PairCounts S{}, N{}, plainS{}, plainN{};
                    std::int32_t L = 0, plainL = length;
                    counter.Count(i, j, S, N, L);
                    GetPairFreq(seqs[i], seqs[j], plainS, plainN, plainL, ambig);
                    EXPECT_EQ(N, plainN);
                    EXPECT_EQ(S, plainS);
                    EXPECT_EQ(L, plainL);
                    std::int32_t compared = 0, plainCompared = length;
                    EXPECT_EQ(counter.CountDiff(i, j, compared), CountDiffAmbig(seqs[i], seqs[j], plainCompared));
                    EXPECT_EQ(compared, plainCompared);
                }
        }
    }
}

}  // namespace
}  // namespace korvi::sequence
