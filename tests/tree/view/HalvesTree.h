#pragma once
// A tree of many tips for the tree window's prints: names T0001, T0002, ...
// of one width, so that none is found inside another, split in halves down
// to the tips, with tips of seven lengths.

#include <cstdio>
#include <string>

namespace korvi::test {

inline std::string Halves(int first, int count) {
    if (count == 1) {
        char tip[32];
        std::snprintf(tip, sizeof tip, "T%04d:0.%d", first, 1 + first % 7);
        return tip;
    }
    return "(" + Halves(first, count / 2) + "," + Halves(first + count / 2, count - count / 2) + "):0.05";
}

inline std::string HalvesTree(int tips) {
    const std::string tree = Halves(1, tips);
    return tree.substr(0, tree.rfind(':')) + ";";
}

}  // namespace korvi::test
