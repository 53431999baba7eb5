#include "sequence/composition/NucFreq.h"

#include "foundation/RunError.h"

namespace korvi::sequence {
namespace {

// Each counted byte with the bases it stands for, in the order A, C, G, U.
struct CodeBases {
    char code;
    std::array<bool, 4> acgu;
};
constexpr std::array<CodeBases, 15> kCodes{{{'A', {1, 0, 0, 0}},
                                            {'C', {0, 1, 0, 0}},
                                            {'G', {0, 0, 1, 0}},
                                            {'U', {0, 0, 0, 1}},
                                            {'R', {1, 0, 1, 0}},
                                            {'Y', {0, 1, 0, 1}},
                                            {'K', {0, 0, 1, 1}},
                                            {'M', {1, 1, 0, 0}},
                                            {'S', {0, 1, 1, 0}},
                                            {'W', {1, 0, 0, 1}},
                                            {'B', {0, 1, 1, 1}},
                                            {'D', {1, 0, 1, 1}},
                                            {'H', {1, 1, 0, 1}},
                                            {'V', {1, 1, 1, 0}},
                                            {'?', {1, 1, 1, 1}}}};

int BaseCount(const CodeBases& c) { return c.acgu[0] + c.acgu[1] + c.acgu[2] + c.acgu[3]; }

using Tally = std::array<double, 90>;

void TallyBytes(const std::string& seq, std::size_t length, Tally& tally, const char* source) {
    RequireNucBytes(seq, length, source);
    for (std::size_t k = 0; k < length; ++k) tally[static_cast<unsigned char>(seq[k])] += 1.0;
}

// The four totals in ACGU order, every code shared equally.
std::array<double, 4> SharedTotals(const Tally& tally) {
    std::array<double, 4> acgu{};
    for (const auto& c : kCodes) {
        const double share = tally[static_cast<unsigned char>(c.code)] / BaseCount(c);
        for (int b = 0; b < 4; ++b)
            if (c.acgu[b]) acgu[b] += share;
    }
    return acgu;
}

std::array<double, 4> InOrder(const std::array<double, 4>& acgu, BaseOrder order) {
    if (order == BaseOrder::ACGU) return acgu;
    return {acgu[0], acgu[2], acgu[1], acgu[3]};
}

}  // namespace

void RequireNucBytes(const std::string& seq, std::size_t length, const char* source) {
    if (seq.size() < length)
        throw RunError(errnum::SubscriptOutOfRange, source, "A sequence is shorter than the alignment.");
    for (std::size_t k = 0; k < length; ++k)
        if (static_cast<unsigned char>(seq[k]) >= 90)
            throw RunError(errnum::SubscriptOutOfRange, source,
                           std::string("The character '") + seq[k] + "' at site " + std::to_string(k + 1) +
                               " is not an upper-case sequence letter.");
}

bool GetBaseFreqAmbig(const std::vector<std::string>& seqs, std::int32_t count,
                      const std::vector<std::int32_t>& lengths, std::array<double, 4>& freq, BaseOrder order) {
    Tally tally{};
    for (std::int32_t i = 0; i < count; ++i) {
        const std::int32_t length = lengths.size() == 1 ? lengths[0] : lengths.at(i);
        TallyBytes(seqs.at(i), static_cast<std::size_t>(length), tally, "GetBaseFreqAmbig");
    }
    const auto acgu = SharedTotals(tally);
    const double total = acgu[0] + acgu[1] + acgu[2] + acgu[3];
    if (!(total > 0.0)) return false;
    freq = InOrder({acgu[0] / total, acgu[1] / total, acgu[2] / total, acgu[3] / total}, order);
    return true;
}

void CountBasesAmbig(const std::string& seq, std::array<double, 4>& counts, BaseOrder order) {
    Tally tally{};
    TallyBytes(seq, seq.size(), tally, "CountBasesAmbig");
    counts = InOrder(SharedTotals(tally), order);
}

void GetPairFreqIUPAC(const std::string& seq, std::array<double, 4>& baseCnt,
                      std::array<std::array<double, 4>, 4>* dinuc) {
    if (seq.empty()) throw RunError(errnum::SubscriptOutOfRange, "GetPairFreqIUPAC", "The sequence is empty.");
    Tally tally{};
    TallyBytes(seq, seq.size(), tally, "GetPairFreqIUPAC");
    baseCnt = SharedTotals(tally);
    if (!dinuc) return;
    std::array<int, 90> codeOf;
    codeOf.fill(-1);
    for (int c = 0; c < 15; ++c) codeOf[static_cast<unsigned char>(kCodes[c].code)] = c;
    std::array<std::array<double, 15>, 15> pairs{};
    for (std::size_t k = 0; k + 1 < seq.size(); ++k) {
        const int x = codeOf[static_cast<unsigned char>(seq[k])];
        const int y = codeOf[static_cast<unsigned char>(seq[k + 1])];
        if (x >= 0 && y >= 0) pairs[x][y] += 1.0;
    }
    std::array<std::array<double, 4>, 4> out{};
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            if (pairs[x][y] == 0.0) continue;
            const double share = pairs[x][y] / (BaseCount(kCodes[x]) * BaseCount(kCodes[y]));
            for (int b1 = 0; b1 < 4; ++b1)
                for (int b2 = 0; b2 < 4; ++b2)
                    if (kCodes[x].acgu[b1] && kCodes[y].acgu[b2]) out[b1][b2] += share;
        }
    *dinuc = out;
}

}  // namespace korvi::sequence
