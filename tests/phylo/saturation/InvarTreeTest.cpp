// The tree cut from a tree file's text for the invariant-site estimate.

#include "phylo/saturation/InvarTree.h"

#include <gtest/gtest.h>

namespace korvi::phylo {
namespace {

struct CutCase {
    const char* text;
    const char* tree;  // "" when refused
    const char* why;   // part of the reason when refused
};

constexpr CutCase kCuts[] = {
    {"((A,B),C);\n(D,E,F);\n", "((A,B),C);", ""},
    {"tree t = [&R] ((A:1,B:2)[95]:0.5, C);", "((A:1,B:2):0.5,C);", ""},
    {"(A,\r\n (B, C));", "(A,\r\n(B,C));", ""},
    {"A,B,C;", "", "there is no \"(\""},
    {"(A,B,C)\n", "", "no \";\" ends the tree"},
    // The ";" is looked for from four places after the "(".
    {"(A);", "", "no \";\" ends the tree"},
    {"((A,B),C;", "", "parentheses do not match"},
    {"(A,[B,C);", "", "cannot be read"},
    {"(A,(],C),D);", "", "closes no comment"},
};

TEST(InvarTreeCut, FirstTreeOrAReason) {
    for (const CutCase& c : kCuts) {
        std::string why;
        EXPECT_EQ(CutTreeFromFileText(c.text, why), c.tree) << c.text;
        if (*c.tree) {
            EXPECT_EQ(why, "") << c.text;
        } else {
            EXPECT_NE(why.find(c.why), std::string::npos) << c.text << " -> " << why;
        }
    }
}

}  // namespace
}  // namespace korvi::phylo
