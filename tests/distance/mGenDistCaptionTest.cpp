// The distance methods' captions and references by kind, model and weight.

#include <gtest/gtest.h>

#include "distance/mGenDistCaption.h"

namespace korvi::distance {
namespace {

struct Caption {
    std::string method, ref;
};
Caption Text(std::int32_t model, std::int32_t kind, double weight) {
    Caption c;
    GetDistMethodText(model, kind, weight, c.method, c.ref, true);
    return c;
}

const std::string kOwn = "KORVI team. 2013. KORVI: a workbench for molecular sequence analysis and molecular evolution.\r\n";

TEST(Caption, TextsByKindModelAndWeight) {
    EXPECT_EQ(Text(2, 0, 0).method, "(Jukes and Cantor 1969).");
    EXPECT_EQ(Text(5, 0, 0).method, "(Felsenstein 2004, pp. 200-201)");  // no full stop without alpha, as TN93
    EXPECT_EQ(Text(5, 0, 0.5).method, "(Felsenstein 2004, pp. 200-201), and the shape parameter alpha equal to 0.5.");
    EXPECT_EQ(Text(6, 0, 0).method, "(Tamura and Nei 1993)");
    EXPECT_EQ(Text(6, 0, -1).method, "(Tamura and Nei 1993)");
    EXPECT_EQ(Text(6, 0, 1.25).method, "(Tamura and Nei 1993), and the shape parameter alpha equal to 1.25.");
    EXPECT_EQ(Text(2, 2, 0.5).method, "(Li 1993; Pamilo and Bianchi 1993), with  Ka/Ks weight = 0.5.");
    EXPECT_EQ(Text(3, 1, 0).method.rfind("(Lockhart et al. 1994), with indel-containing sites were included", 0), 0u);
    EXPECT_EQ(Text(3, 0, 0).method, "(Kimura 1980).");
    EXPECT_EQ(Text(4, 2, 0).method.rfind("(Lake 1994), with, indel-containing", 0), 0u);
    // Every entry ends its line; the own reference comes last.
    const Caption gtr = Text(7, 0, 0);
    EXPECT_EQ(gtr.method, "(Lanave et al. 1984; Felsenstein 2004, pp. 204-205).");
    EXPECT_EQ(gtr.ref.rfind("Lanave, C.", 0), 0u);
    EXPECT_NE(gtr.ref.find("\r\nFelsenstein, J. 2004."), std::string::npos);
    EXPECT_EQ(gtr.ref.substr(gtr.ref.size() - kOwn.size()), kOwn);
    // Models without an entry keep what the caller passed.
    for (auto [model, kind] : {std::pair{0, 0}, {1, 0}, {14, 0}, {0, 1}, {1, 1}, {7, 1}, {5, 2}}) {
        std::string method = "kept", ref;
        GetDistMethodText(model, kind, 0.5, method, ref, true);
        EXPECT_EQ(method, "kept");
        EXPECT_EQ(ref, kOwn);
    }
}

}  // namespace
}  // namespace korvi::distance
