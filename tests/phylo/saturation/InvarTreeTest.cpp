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
    // A NEXUS file is read by NEXUS's rules: a comment's "(" and ";" are no
    // tree, numbers of the TRANSLATE list stand for their names.
    {"#NEXUS\nbegin trees; [first (draft); x]\ntranslate 1 Alpha, 2 Beta, 3 'C c';\n"
     "tree t = [&U] ((1:1,2:2)[95]:0.5,\r\n 3);\nend;",
     "((Alpha:1,Beta:2):0.5,C_c);", ""},
    {"#NEXUS\nbegin trees;\nend;\n((A,B),C);", "", "holds no TREE statement"},
    {"#NEXUS\nbegin trees;\ntree t = ((A,B),C;\nend;", "", "parentheses do not match"},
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
