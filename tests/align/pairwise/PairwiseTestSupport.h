#pragma once
// Small helpers of the pairwise-alignment tests: a +5/-4 score table over
// four letters, and sequences coded by a letter string ('-' for the gap).

#include <string>

#include "align/pairwise/AffineFunc.h"

namespace korvi::align::testing {

inline ScoreTable PlusFiveMinusFour() {
    ScoreTable t(4);
    for (int a = 0; a < 4; ++a)
        for (int b = 0; b < 4; ++b) t.at(a, b) = a == b ? 5 : -4;
    return t;
}

inline CodedSeq Coded(const std::string& s, const std::string& letters) {
    CodedSeq out;
    for (char c : s) out.push_back(c == '-' ? static_cast<std::uint8_t>('-') : static_cast<std::uint8_t>(letters.find(c)));
    return out;
}

inline std::string Letters(const CodedSeq& s, const std::string& letters) {
    std::string out;
    for (std::uint8_t c : s) out += c == '-' ? '-' : letters[c];
    return out;
}

}  // namespace korvi::align::testing
