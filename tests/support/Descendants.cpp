/*
 * Grows a set of RNA sequences from one random root by copying a randomly picked earlier member
 * and redrawing some of its sites.
 */
#include "support/Descendants.h"

#include <cstdint>

namespace korvi::test {

std::vector<std::string> Descendants(int count, int sites) {
    std::uint32_t state = 20261214u;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state;
    };
    // The root is there from the start, so a count below one still returns it.
    std::vector<std::string> seqs(1);
    for (int k = 0; k < sites; ++k) seqs[0] += "ACGU"[next() >> 30];
    while (static_cast<int>(seqs.size()) < count) {
        std::string child = seqs[next() % seqs.size()];
        for (char& c : child)
            if (next() % 100 < 9) c = "ACGU"[next() >> 30];
        seqs.push_back(child);
    }
    return seqs;
}

}  // namespace korvi::test
