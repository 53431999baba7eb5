#pragma once
// NJ on near-identical sequences can give a caterpillar tree: one level per
// tip, far deeper than the stack allows a recursion to go.

#include <string>

namespace korvi::test {

// A caterpillar of `tips` tips (t0 next to the root, the last two deepest),
// every branch 0.1 long; inner branches carry `innerLabel` before their length.
inline std::string Caterpillar(int tips, const std::string& innerLabel = "") {
    std::string text;
    for (int i = 0; i + 1 < tips; ++i)
        text += "(t" + std::to_string(i) + ":0.1,";
    text += "t" + std::to_string(tips - 1) + ":0.1";
    for (int i = 0; i + 2 < tips; ++i)
        text += "):" + innerLabel + "0.1";
    return text + ");";
}

}  // namespace korvi::test
