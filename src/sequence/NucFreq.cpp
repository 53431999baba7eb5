#include "sequence/NucFreq.h"

#include <vector>

#include "foundation/RunError.h"

namespace korvi::sequence {

namespace {

struct IUPACCode {
    char letter;
    const char* bases;  // base indices as digits, in ascending order
};

// The four bases, then every code for two, three or four bases.
constexpr IUPACCode kCodes[] = {{'A', "0"},   {'C', "1"},   {'G', "2"},   {'U', "3"},   {'R', "02"},
                                {'Y', "13"},  {'K', "23"},  {'M', "01"},  {'S', "12"},  {'W', "03"},
                                {'B', "123"}, {'D', "023"}, {'H', "013"}, {'V', "012"}, {'?', "0123"}};

int BaseCount(const IUPACCode& code) { return static_cast<int>(std::char_traits<char>::length(code.bases)); }

}  // namespace

void GetPairFreqIUPAC(std::string_view sequence, double* baseCounts, BasePairCounts* pairs) {
    if (sequence.empty()) RaiseError(errnum::SubscriptOutOfRange, "GetPairFreqIUPAC");
    std::vector<double> single(90, 0.0), pair(90 * 90, 0.0);
    for (std::size_t k = 0; k < sequence.size(); ++k) {
        const auto code = static_cast<unsigned char>(sequence[k]);
        if (code >= 90) RaiseError(errnum::SubscriptOutOfRange, "GetPairFreqIUPAC");
        single[code] += 1;
        if (k + 1 < sequence.size() && static_cast<unsigned char>(sequence[k + 1]) < 90)
            pair[code * 90 + static_cast<unsigned char>(sequence[k + 1])] += 1;
    }
    for (int b = 0; b < 4; ++b) baseCounts[b] = single[static_cast<unsigned char>(kCodes[b].letter)];
    for (std::size_t x = 4; x < std::size(kCodes); ++x) {
        const double share = single[static_cast<unsigned char>(kCodes[x].letter)] / BaseCount(kCodes[x]);
        for (const char* b = kCodes[x].bases; *b; ++b) baseCounts[*b - '0'] += share;
    }
    if (!pairs) return;
    BasePairCounts table{};
    for (const IUPACCode& x : kCodes)
        for (const IUPACCode& y : kCodes) {
            const double count =
                pair[static_cast<unsigned char>(x.letter) * 90 + static_cast<unsigned char>(y.letter)];
            if (count == 0) continue;
            const double share = count / (BaseCount(x) * BaseCount(y));
            for (const char* b1 = x.bases; *b1; ++b1)
                for (const char* b2 = y.bases; *b2; ++b2) table[*b1 - '0'][*b2 - '0'] += share;
        }
    *pairs = table;
}

}  // namespace korvi::sequence
