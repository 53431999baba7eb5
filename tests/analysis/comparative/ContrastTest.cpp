// Weighted independent contrasts: the trait layouts, the help example, the
// trees it refuses, and the contrasts and regressions against R's ape::pic
// and lm on random trees (one R run).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <set>
#include <sstream>

#include "ParsedTree.h"
#include "analysis/comparative/ContrastCNT.h"
#include "stats/MeanTests.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {
namespace {

using Strings = std::vector<std::string>;

// Five species with two traits in the PHYLIP layout: one row for each species, its name first.
const char* kHelpExample =
    "5   2\n"
    "Homo        4.09434  4.74493\n"
    "Pongo       3.61092  3.33220\n"
    "Macaca      2.37024  3.36730\n"
    "Ateles      2.02815  2.89037\n"
    "Galago     -1.46968  2.30259\n";
// Every tip is 1.00 from the root, as in 0.21 + 0.28 + 0.13 + 0.38 for Homo.
const char* kPrimates = "((((Homo:0.21,Pongo:0.21):0.28,Macaca:0.49):0.13,Ateles:0.62):0.38,Galago:1.00);";

// Writes both inputs to files, runs the analysis under a scripted host and returns the report.
// Each of the boxes is answered with OK, and the answers must be queued before the run.
std::string ContrastReport(const std::string& data, const std::string& trees, bool phylip, bool stats, int boxes = 0) {
    test::TempFolder dir;
    test::WriteWholeFile(dir / "traits.txt", data);
    test::WriteWholeFile(dir / "trees.dnd", trees);
    test::ScriptedHost host;
    test::UseHost use(host);
    for (int i = 0; i < boxes; ++i) host.answerMessage(MsgResult::OK);
    // Starts with old text, so a report checked to begin with its first message also shows that
    // this text was replaced.
    std::string report = "before";
    // The two flags change places here: this call takes stats before phylip, the helper phylip
    // before stats. Both are bool, so a mix-up would compile.
    DoWeightedContrasts(dir / "traits.txt", dir / "trees.dnd", stats, phylip, report);
    return report;
}

TEST(Contrasts, HelpExampleInBothLayouts) {
    // The first row is the difference of Homo and Pongo over the root of their summed lengths:
    // (4.09434 - 3.61092) / sqrt(0.42) = 0.7459, and 1.41273 / sqrt(0.42) = 2.1799 for the second
    // trait.
    const std::string phylip = ContrastReport(kHelpExample, kPrimates, true, true);
    EXPECT_NE(phylip.find("User tree 1\r\n"), std::string::npos);
    EXPECT_NE(phylip.find("Contrasts:\r\n\r\n          V1          V2\r\n"), std::string::npos) << phylip;
    // Homo - Pongo first, the root's contrast last.
    EXPECT_NE(phylip.find("      0.7459      2.1799\r\n"), std::string::npos) << phylip;
    EXPECT_NE(phylip.find("Matrix of regression coefficients:"), std::string::npos);
    EXPECT_NE(phylip.find("1. Regression is done between each two columns"), std::string::npos);
    EXPECT_NE(phylip.find("Matrix of p values for pairwise relationships:"), std::string::npos);
    // The tab-delimited layout is turned round, with a row for each variable and a column for each
    // species, while the first line still gives species before variables. The tab ending the
    // header and the blank last line must be accepted.
    const std::string tabbed = ContrastReport("5\t2\nx\tHomo\tPongo\tMacaca\tAteles\tGalago\t\n"
                                   "V1\t4.09434\t3.61092\t2.37024\t2.02815\t-1.46968\n"
                                   "V2\t4.74493\t3.33220\t3.36730\t2.89037\t2.30259\n\n",
                                   kPrimates, false, false);
    EXPECT_NE(tabbed.find("V1              0.7459"), std::string::npos) << tabbed;
    EXPECT_NE(tabbed.find("You have chosen not to output regression statistics."), std::string::npos);
}

TEST(Contrasts, UnrootedAndSeveralTrees) {
    // The root of kPrimates is dissolved into three branches, with Galago's length becoming 1.00 +
    // 0.38. This single input tree yields results numbered up to 3, since an unrooted tree is
    // worked out for more than one rooting.
    const std::string unrooted = ContrastReport(kHelpExample, "(((Homo:0.21,Pongo:0.21):0.28,Macaca:0.49):0.13,Ateles:0.62,Galago:1.38);",
                                     true, true);
    EXPECT_NE(unrooted.find("The input tree is not rooted."), std::string::npos);
    EXPECT_NE(unrooted.find("User tree 3\r\n"), std::string::npos);
    // Two good trees and a broken third. The good ones are reported under "Input tree" without the
    // list of contrasts, and the broken one is named by its number without stopping the others.
    const std::string two = ContrastReport(kHelpExample, std::string(kPrimates) + "\n" + kPrimates + "\n(Homo:1,(Pongo:1;\n", true, false);
    EXPECT_NE(two.find("Input tree 1\r\n"), std::string::npos);
    EXPECT_NE(two.find("Input tree 2\r\n"), std::string::npos);
    EXPECT_EQ(two.find("Contrasts:"), std::string::npos);
    EXPECT_NE(two.find("Problem with reading the following trees:\r\nTree 3: "), std::string::npos) << two;
}

TEST(Contrasts, TablesAndTreesItRefuses) {
    struct Case {
        std::string data;
        bool phylip;
        std::string tree;
        std::string expected;
    };
    // Several tables name species that the tree lacks, yet the message is about the table, so the
    // data must be checked before the tree. The count of 1500000000000 does not fit in 32 bits and
    // must be printed back whole. In the last case Homo and Pongo have a summed length of 0, and a
    // contrast is divided by the root of that sum.
    const std::vector<Case> cases = {
        {"6 2\nA 1 2\n", true, kPrimates, " is not in PHYLIP format."},
        {"2\t2\nx\tA\tB\tC\nV1\t1\t2\nV2\t1\t2\n", false, kPrimates, " is not in the correct tab-delimited format."},
        {"2\t2\nx\tA\tB\nV1\t1\t2\n", false, kPrimates, " is not in the correct tab-delimited format."},
        {"2\t1\nx\tA\tB\nV1\t1\tabc\n", false, kPrimates,
         "traits.txt: the value \"abc\" of variable V1 is not a finite number."},
        {"2\t1\nx\tA\tB\nV1\t1\tinf\n", false, kPrimates,
         "traits.txt: the value \"inf\" of variable V1 is not a finite number."},
        {"2 2\nA 1 2\nB 1\n", true, kPrimates, "Species B has fewer than 2 values."},
        {"2 1500000000000\nA 1\nB 2\n", true, kPrimates, "Species A has fewer than 1500000000000 values."},
        {"2 1\nHomo 1\nhomo 2\n", true, kPrimates, "The species names Homo and homo differ only in letter case."},
        {kHelpExample, true, "(((Homo:0.2,Pongo:0.2,Macaca:0.4):0.1,Ateles:0.6):0.3,Galago:1);",
         "Tree 1 has a polytomy; contrasts need a binary tree."},
        {kHelpExample, true, "((((Homo:0,Pongo:0):0.28,Macaca:0.49):0.13,Ateles:0.62):0.38,Galago:1.00);",
         "the sister branches of Homo and Pongo have a total length of 0."},
    };
    for (const Case& c : cases) {
        const std::string report = ContrastReport(c.data, c.tree, c.phylip, true);
        EXPECT_NE(report.find(c.expected), std::string::npos) << report;
    }
    // NaN and infinities are no trait values: the first one met is named
    // with its file and line, and no contrast comes out.
    const std::string nan = ContrastReport("4 2\nHomo        nan  4.74493\nPongo       inf  3.33220\n"
                                           "Macaca      2.37024  3.36730\nAteles      -nan  2.96108\n",
                                           "(((Homo:0.2,Pongo:0.3):0.1,Macaca:0.4):0.2,Ateles:0.5);", true, true);
    EXPECT_EQ(nan.rfind("Line 2 of ", 0), 0u) << nan;
    EXPECT_NE(nan.find("traits.txt: the value \"nan\" of species Homo is not a finite number."), std::string::npos)
        << nan;
    // Tips the data lack: refused naming every one, with the data file.
    const CaughtError lacking = test::Raised([] {
        ContrastReport(kHelpExample, "((((Homo:0.21,Gorilla:0.21):0.28,Macaca:0.49):0.13,Ateles:0.62):0.38,Galago:1.00);",
                       true, true);
    });
    EXPECT_TRUE(lacking.refusal);
    EXPECT_NE(lacking.description.find("Tree 1 has 5 tips, and 1 of them are not species of the data file: Gorilla."),
              std::string::npos)
        << lacking.description;
    EXPECT_NE(lacking.context.find("traits.txt"), std::string::npos);
    // A count or a value that is not one number is no trait table.
    EXPECT_NE(ContrastReport("2x 1\nA 1\nB 2\n", kPrimates, true, true).find(" is not in PHYLIP format."),
              std::string::npos);
    // The leading 2.5 could be read as a number, but the whole entry has to be one.
    EXPECT_NE(ContrastReport("2 1\nA 1\nB 2.5x\n", kPrimates, true, true)
                  .find("traits.txt: the value \"2.5x\" of species B is not a finite number."),
              std::string::npos);
    // A file without a tree is refused, as every tree road refuses it.
    EXPECT_REFUSAL(ContrastReport(kHelpExample, "no tree", true, true));
}

// Random rooted binary trees of 5 to 200 tips, traits drawn at random: every
// contrast equals ape::pic's at the node with the same tips, and the
// regressions equal lm through the origin.
TEST(Contrasts, EqualApePicAndLmOnRandomTrees) {
    ASSERT_TRUE(test::InstalledR({"ape"}));
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> length(0.01, 1.0), value(-3.0, 3.0);
    test::TempFolder dir;
    std::ostringstream data;
    // Seventeen significant digits bring a double back unchanged, so R works on the same traits
    // and lengths. The small streams below need the same setting, since precision belongs to each
    // stream.
    data.precision(17);
    struct Case {
        std::string newick;
        ContrastTraits traits;
    };
    std::vector<Case> cases;
    for (int k = 0; k < 30; ++k) {
        // The remainder runs from 0 to 195, which gives 5 to 200 tips.
        const int tips = 5 + static_cast<int>(rng() % 196);
        Case c;
        std::vector<std::string> parts;
        c.traits.variables = {"a", "b", "c"};
        for (int i = 0; i < tips; ++i) {
            c.traits.species.push_back("s" + std::to_string(i));
            c.traits.values.push_back({value(rng), value(rng), value(rng)});
            std::ostringstream part;
            part.precision(17);
            part << c.traits.species.back() << ":" << length(rng);
            parts.push_back(part.str());
        }
        while (parts.size() > 1) {
            // The chosen subtree is moved to the end and taken off before the second is drawn, so
            // a subtree is never joined to itself. The joined text replaces the second one, and
            // the list shrinks by one each turn.
            const std::size_t a = rng() % parts.size();
            std::swap(parts[a], parts.back());
            std::string first = std::move(parts.back());
            parts.pop_back();
            const std::size_t b = rng() % parts.size();
            std::ostringstream joined;
            joined.precision(17);
            joined << "(" << first << "," << parts[b] << "):" << length(rng);
            parts[b] = joined.str();
        }
        // Cuts the length off the root: "(s1:0.2,s0:0.3):0.7" becomes "(s1:0.2,s0:0.3);".
        c.newick = parts.front().substr(0, parts.front().rfind(')') + 1) + ";";
        data << "tree" << k << " <- \"" << c.newick << "\"\n";
        for (int v = 0; v < 3; ++v) {
            // The values carry the tip names, by which pic matches them to the tree whatever order
            // the tips have there.
            data << "x" << k << "_" << v << " <- c(";
            for (int i = 0; i < tips; ++i)
                data << (i ? "," : "") << "s" << i << "=" << c.traits.values[static_cast<std::size_t>(i)][v];
            data << ")\n";
        }
        cases.push_back(std::move(c));
    }
    test::WriteWholeFile(dir / "data.R", data.str());
    // The script prints a C line for each inner node, keyed by its sorted tips, and one R line for
    // each tree. The key and the contrasts are taken at the same index, so both lists must follow
    // the node order. The regression is of the second variable on the first, without intercept;
    // its third number is a square root and so has no sign.
    test::WriteWholeFile(dir / "pic.R", R"(
suppressMessages(library(ape))
source(commandArgs(TRUE)[1])
for (k in 0:29) {
  tr <- read.tree(text = get(paste0("tree", k)))
  parts <- prop.part(tr)
  keys <- sapply(parts, function(p) paste(sort(attr(parts, "labels")[p]), collapse = ","))
  cs <- sapply(0:2, function(v) pic(get(paste0("x", k, "_", v)), tr))
  for (i in seq_along(keys)) cat("C", k, keys[i], sprintf("%.17g", cs[i, ]), "\n")
  fit <- summary(lm(cs[, 2] ~ cs[, 1] - 1))
  cat("R", k, sprintf("%.17g", c(coef(fit)[1, 1], coef(fit)[1, 4], sqrt(fit$r.squared))), "\n")
}
)");
    const std::string command =
        "Rscript '" + (dir / "pic.R") + "' '" + (dir / "data.R") + "' > '" + (dir / "r.txt") + "' 2>/dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    std::map<std::pair<int, std::string>, std::vector<double>> picByKey;
    std::map<int, std::vector<double>> regression;
    std::istringstream out(test::ReadWholeFile(dir / "r.txt"));
    std::string kind;
    // Keys contain commas but no blanks, so each is read as one word. A new field in the script's
    // output needs a matching read here.
    while (out >> kind) {
        int k = 0;
        out >> k;
        if (kind == "C") {
            std::string key;
            std::vector<double> c(3);
            out >> key >> c[0] >> c[1] >> c[2];
            picByKey[{k, key}] = c;
        } else {
            std::vector<double> r(3);
            out >> r[0] >> r[1] >> r[2];
            regression[k] = r;
        }
    }
    // Also guards the lookups further down: regression[k] would create an empty vector for a
    // missing tree, and reading its elements would be out of range.
    ASSERT_EQ(regression.size(), 30u);
    for (int k = 0; k < 30; ++k) {
        const Case& c = cases[static_cast<std::size_t>(k)];
        auto root = ParsedTree(c.newick);
        // The tips below every inner node, in post-order as the rows are.
        std::vector<std::string> keys;
        // Children are visited before the key of their parent is stored. The set keeps names in
        // text order, with s10 before s2, and the key must be spelled exactly as R's sort spells
        // it.
        std::function<std::set<std::string>(const tree::MyNode&)> below = [&](const tree::MyNode& n) {
            if (n.Children.empty()) return std::set<std::string>{n.Caption};
            std::set<std::string> all;
            for (const auto& child : n.Children) all.merge(below(*child));
            std::string key;
            for (const std::string& s : all) key += (key.empty() ? "" : ",") + s;
            keys.push_back(key);
            return all;
        };
        below(*root);
        numeric::Matrix contrasts;
        ASSERT_EQ(ContrastSubtree(*root, c.traits, k + 1, contrasts), "");
        // A binary tree has one inner node fewer than tips, and each gives one contrast.
        ASSERT_EQ(contrasts.rows(), static_cast<int>(c.traits.species.size()) - 1);
        for (int r = 0; r < static_cast<int>(contrasts.rows()); ++r) {
            // Row r and key r mean the same node only while both follow the same post-order. The
            // comparison includes the sign, so the order of the two children counts as well.
            const auto hit = picByKey.find({k, keys[static_cast<std::size_t>(r)]});
            ASSERT_NE(hit, picByKey.end()) << keys[static_cast<std::size_t>(r)];
            for (int v = 0; v < 3; ++v) EXPECT_NEAR(contrasts(r, v), hit->second[static_cast<std::size_t>(v)], 1e-10);
        }
        numeric::Matrix slope(3, 3), p(3, 3), correlation(3, 3);
        stats::OriginRegressionMatrix(contrasts, contrasts.rows(), 3, slope, p, correlation);
        // Row 0, column 1 holds the slope of variable 1 on variable 0, the direction fitted in R;
        // the other cell would be a different slope. The p value and the correlation do not depend
        // on the direction when there is one predictor, so they can be read at (1, 0).
        EXPECT_NEAR(slope(0, 1), regression[k][0], 1e-10) << k;
        EXPECT_NEAR(p(1, 0), regression[k][1], 1e-10) << k;
        EXPECT_NEAR(correlation(1, 0), regression[k][2], 1e-10) << k;
    }
}

}  // namespace
}  // namespace korvi::analysis::comparative
