// Dating and tip dating against R on simulated trees, in one R run: exact
// clock distances give back the rate and every age; the soft rate is R's
// regression of the calibration nodes' heights on their times; the soft
// clock tree is phangorn's ultrametric fit over that rate; the tip-dating
// rate is R's optimum of the same criterion, and on noiseless data phangorn's
// tip-dated fit gives the same dated tree; several matrices give R's means
// and standard deviations.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <fstream>
#include <sstream>

#include "distance/DistanceTestSupport.h"
#include "foundation/StrUtil.h"
#include "phylo/clock/DatingLS.h"
#include "phylo/clock/TipDatingLS.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/TreeText.h"

namespace korvi::phylo::clock {
namespace {

// A random binary tree with tips sampled at `ages` before the latest time;
// the distances follow a clock at rate r, with relative noise.
struct SimTree {
    // names[i], ages[i] and index i in the packed distances and clade keys all mean the same tip,
    // so the order set here must not change later.
    std::vector<std::string> names;
    std::string plain, labelled, placeholders;  // labelled: calibration times as inner labels
    std::vector<double> dist, truth;            // packed; truth without noise
    std::map<std::string, double> ageOfClade;   // sorted tip indices -> age
    std::vector<double> ages;
    double rate = 0;
};

// Sorting makes the key depend on the set of tips and not on the order in which a tree lists them:
// {3, 0} and {0, 3} both give "0,3,". The comma after each index keeps {1, 2} apart from {12}.
std::string CladeKey(std::vector<int> tips) {
    std::sort(tips.begin(), tips.end());
    std::string key;
    for (int t : tips) key += std::to_string(t) + ",";
    return key;
}

// Grows the tree from the tips up: n open lineages are joined two at a time until the root is
// left, and the three tree texts are built side by side so that they share one topology. The draws
// from g come in a fixed order, so an added or removed draw also changes the later trees made with
// the same generator.
SimTree Simulate(int n, double rate, double noise, bool tipDated, std::mt19937_64& g) {
    std::uniform_real_distribution<double> u(0, 1);
    std::normal_distribution<double> z(0, 1);
    SimTree s;
    s.rate = rate;
    struct Lineage {
        std::string plain, labelled, ph;
        double age;
        std::vector<int> tips;
    };
    std::vector<Lineage> open;
    for (int i = 0; i < n; ++i) {
        s.names.push_back("t" + std::to_string(i));
        // Tip ages fall on half units from 0 to 9.5: a draw of 0.33 gives floor(6.6) / 2 = 3. Tip
        // 0 keeps age 0, so the latest sampling time is at age 0 in each tree.
        const double a = tipDated && i > 0 ? std::floor(u(g) * 20) / 2 : 0.0;
        s.ages.push_back(a);
        open.push_back({s.names.back(), s.names.back(), "xzxz" + std::to_string(i), a, {i}});
    }
    const std::size_t P = static_cast<std::size_t>(n * (n - 1) / 2);
    s.truth.assign(P, 0);
    // Place of a pair in the packed lower triangle, whichever index comes first: (3,1) and (1,3)
    // both give 3 * 2 / 2 + 1 = 4.
    const auto at = [](int i, int j) { return static_cast<std::size_t>(i > j ? i * (i - 1) / 2 + j : j * (j - 1) / 2 + i); };
    bool anyCalibration = false;
    while (open.size() > 1) {
        const std::size_t i = static_cast<std::size_t>(u(g) * open.size());
        // j is drawn from one place fewer and moved past i, so the two lineages differ. With four
        // open and i = 1, a draw of 1 becomes 2 and a draw of 0 stays 0.
        std::size_t j = static_cast<std::size_t>(u(g) * (open.size() - 1));
        if (j >= i) ++j;
        // A refers to the slot with the lower index, which the joined lineage takes over. The
        // higher slot is erased at the end of the round, and that leaves A's slot in place.
        Lineage& A = open[std::min(i, j)];
        Lineage B = open[std::max(i, j)];
        // At least 0.5 older than the older child, so no branch has zero or negative length.
        const double age = std::max(A.age, B.age) + 0.5 + 3 * u(g);
        // These tips first meet at this join, so a pair is written exactly once. The path goes up
        // from one tip and down to the other: rate 0.01, a join at age 10 and tips at ages 2 and 0
        // give 0.01 * (20 - 2) = 0.18.
        for (int x : A.tips)
            for (int y : B.tips) s.truth[at(x, y)] = rate * (2 * age - s.ages[x] - s.ages[y]);
        const bool last = open.size() == 2;
        // The root is calibrated if no earlier join was, because distances alone can't give a rate
        // without at least one known time.
        const bool calibrate = u(g) < 0.3 || (last && !anyCalibration);
        anyCalibration = anyCalibration || calibrate;
        A.plain = "(" + A.plain + "," + B.plain + ")";
        A.labelled = "(" + A.labelled + "," + B.labelled + ")" + (calibrate ? PlainNumberText(age) : "");
        A.ph = "(" + A.ph + "," + B.ph + ")";
        A.tips.insert(A.tips.end(), B.tips.begin(), B.tips.end());
        A.age = age;
        s.ageOfClade[CladeKey(A.tips)] = age;
        open.erase(open.begin() + static_cast<std::ptrdiff_t>(std::max(i, j)));
    }
    s.plain = open[0].plain + ";";
    s.labelled = open[0].labelled + ";";
    s.placeholders = open[0].ph + ";";
    s.dist = s.truth;
    // The floor of 0.5 on the factor keeps noise from turning a distance to zero or below. With
    // noise 0 the factor is exactly 1 and dist equals truth, though the normal draws are still
    // taken from g.
    for (double& d : s.dist) d *= std::max(0.5, 1 + noise * z(g));
    return s;
}

// Gives the indices in the tree's own order, unsorted. A caption that isn't in names gives
// names.size(), one past the last valid index.
std::vector<int> TipsBelow(const tree::MyNode& node, const std::vector<std::string>& names) {
    if (node.Children.empty())
        return {static_cast<int>(std::find(names.begin(), names.end(), node.Caption) - names.begin())};
    std::vector<int> all;
    for (const auto& c : node.Children) {
        const std::vector<int> below = TipsBelow(*c, names);
        all.insert(all.end(), below.begin(), below.end());
    }
    return all;
}

// Path lengths between the tips of a tree, packed in the names' order.
std::vector<double> PathLengths(const tree::MyNode& root, const std::vector<std::string>& names) {
    const std::size_t n = names.size();
    // Keyed by (larger index, smaller index), so a pair has one entry whichever subtree holds
    // which tip.
    std::map<std::pair<int, int>, double> out;
    // Length from each node down to each tip below it, joined at each node.
    std::function<std::map<int, double>(const tree::MyNode&)> down = [&](const tree::MyNode& node) {
        std::map<int, double> here;
        if (node.Children.empty()) {
            here[static_cast<int>(std::find(names.begin(), names.end(), node.Caption) - names.begin())] = 0;
            return here;
        }
        std::vector<std::map<int, double>> kids;
        for (const auto& c : node.Children) {
            std::map<int, double> k = down(*c);
            for (auto& [tip, len] : k) len += c->BranchLen;
            kids.push_back(k);
        }
        // Tips below different children have this node as the top of their path, so its length is
        // the sum of the two ways down. Comparing the children pairwise also covers nodes with
        // more than two.
        for (std::size_t a = 0; a < kids.size(); ++a)
            for (std::size_t b = 0; b < a; ++b)
                for (const auto& [x, lx] : kids[a])
                    for (const auto& [y, ly] : kids[b]) out[{std::max(x, y), std::min(x, y)}] = lx + ly;
        for (const auto& k : kids) here.insert(k.begin(), k.end());
        return here;
    };
    down(root);
    std::vector<double> packed;
    // Row order (1,0), (2,0), (2,1), the same as in SimTree::dist. at() throws if a tip of names
    // isn't in the tree.
    for (std::size_t i = 1; i < n; ++i)
        for (std::size_t j = 0; j < i; ++j) packed.push_back(out.at({static_cast<int>(i), static_cast<int>(j)}));
    return packed;
}

// 17 significant digits bring a double back unchanged, so R works on the same numbers as the C++
// code.
std::string RVector(const std::vector<double>& v) {
    std::ostringstream s;
    s.precision(17);
    s << "c(";
    for (std::size_t k = 0; k < v.size(); ++k) s << (k ? "," : "") << v[k];
    return s.str() + ")";
}

// crit() is the tip-dating criterion. Under a clock d = r * (2T - a1 - a2), so adding r * (a1 +
// a2) leaves 2rT: the tips become level, as an ultrametric fit needs. Dividing by r^2 turns the
// residuals into squared time. f() prints one line per call, and the test finds its answers by
// counting those lines.
const char* const kRHelpers = R"R(
suppressMessages(library(phangorn))
f <- function(...) cat(sprintf('%.17g', c(...)), '\n')
square <- function(p, nm) { n <- length(nm); m <- matrix(0, n, n, dimnames = list(nm, nm)); k <- 1
  for (i in 2:n) for (j in 1:(i - 1)) { m[i, j] <- p[k]; m[j, i] <- p[k]; k <- k + 1 }; m }
packed <- function(m) { n <- nrow(m); v <- c(); for (i in 2:n) for (j in 1:(i - 1)) v <- c(v, m[i, j]); v }
crit <- function(r, d, tr, a) { n <- nrow(d); D <- d + r * outer(a, a, '+'); diag(D) <- 0
  fit <- nnls.tree(as.dist(D), tr, method = 'ultrametric'); attr(fit, 'RSS') / r^2 }
)R";

// The clades below a calibration node, as R index vectors.
std::string CladesInR(const tree::MyNode& c, const std::vector<std::string>& names) {
    // One vector for each child, with 1 added because R counts from 1: children {0, 2} and {1}
    // give list(c(1,3),c(2)). Keeping the children apart lets the script average over just the
    // pairs that meet at this node.
    std::string out = "list(";
    for (std::size_t k = 0; k < c.Children.size(); ++k) {
        std::vector<int> tips = TipsBelow(*c.Children[k], names);
        out += std::string(k ? "," : "") + "c(";
        for (std::size_t i = 0; i < tips.size(); ++i) out += (i ? "," : "") + std::to_string(tips[i] + 1);
        out += ")";
    }
    return out + ")";
}

// The script grows while the cases are made, and the answers are then matched by position: 20
// calibrated trees, 20 tip-dated trees, one line for the several matrices. A new case must print
// exactly one line in its place, or later answers are compared with the wrong tree.
TEST(DatingOracle, AgreesWithRAndPhangorn) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    std::mt19937_64 g(20240611);
    std::ostringstream script;
    script << kRHelpers;
    std::vector<SimTree> soft, tips;
    // Calibrated trees: exact distances checked here; noisy ones go to R.
    for (int k = 0; k < 20; ++k) {
        SimTree exact = Simulate(5 + k % 8, 0.002 * (1 + k), 0.0, false, g);
        for (bool bSoft : {false, true}) {
            CalibratedTree t = CalibratedTreeFromLabels(exact.labelled);
            DatingEngine e(t, exact.names, static_cast<std::int32_t>(exact.names.size()));
            e.SetMatrix(exact.dist);
            e.dblHardR = e.GetHardR();
            // The hard rate is stored in the engine before the ages are estimated, and SoftRate()
            // comes after that. The comparison with R further down keeps the same order.
            e.EstimateNodeAges(*t.MyRoot);
            EXPECT_NEAR(e.dblHardR, exact.rate, 1e-9 * exact.rate) << exact.labelled;
            EXPECT_NEAR(e.dblRSS, 0, 1e-20) << exact.labelled;
            // Starts at 1 so that the check against 0 fails if ScaledClockTree leaves it
            // untouched.
            double rss = 1;
            const double r = bSoft ? e.SoftRate() : e.dblHardR;
            EXPECT_NEAR(r, exact.rate, 1e-9 * exact.rate);
            std::unique_ptr<tree::MyNode> clock =
                ScaledClockTree(*t.MyRoot, exact.names, static_cast<std::int32_t>(exact.names.size()), exact.dist, 0, r, rss);
            const tree::MyNode& dated = bSoft ? *clock : *t.MyRoot;
            std::function<void(const tree::MyNode&)> check = [&](const tree::MyNode& node) {
                if (node.Children.empty()) return;
                // Nodes are matched by the set of tips below them, so the order of children
                // doesn't matter. at() throws if a clade isn't in the simulated tree.
                EXPECT_NEAR(node.Dist2Tip, exact.ageOfClade.at(CladeKey(TipsBelow(node, exact.names))), 1e-9)
                    << exact.labelled;
                for (const auto& c : node.Children) check(*c);
            };
            check(dated);
            if (bSoft) { EXPECT_NEAR(rss, 0, 1e-20); }
        }
        SimTree s = Simulate(5 + k % 8, 0.01, 0.05, false, g);
        // The equal tip count gives s the same names as exact. Tree texts and distances both come
        // from exact, so they belong together before the noise is put on.
        s.plain = exact.plain, s.labelled = exact.labelled;
        CalibratedTree t = CalibratedTreeFromLabels(s.labelled);
        s.dist = exact.dist;
        for (double& d : s.dist) d *= 1 + 0.05 * std::normal_distribution<double>(0, 1)(g);
        // NodeCP[c] fills place c in both texts, which R relies on when it pairs T with cl.
        // Dist2Tip is read straight after parsing, while it holds the calibration time.
        std::string times = "c(", clades = "list(";
        for (std::size_t c = 0; c < t.NodeCP.size(); ++c) {
            times += (c ? "," : "") + PlainNumberText(t.NodeCP[c]->Dist2Tip);
            clades += (c ? "," : "") + CladesInR(*t.NodeCP[c], s.names);
        }
        // h is a calibration node's height, half the mean distance between tips of different
        // children. The regression has no intercept, so r = sum(h * T) / sum(T^2): heights 0.11
        // and 0.19 at times 10 and 20 give 4.9 / 500 = 0.0098. A node counts once, however many
        // pairs it has.
        script << "nm <- paste0('t', 0:" << s.names.size() - 1 << "); d <- square(" << RVector(s.dist)
               << ", nm); T <- " << times << "); cl <- " << clades << ")\n"
               << "h <- sapply(cl, function(x) { s <- 0; p <- 0; for (j in 2:length(x)) for (i in 1:(j-1)) "
                  "{ s <- s + sum(d[x[[j]], x[[i]]]); p <- p + length(x[[j]]) * length(x[[i]]) }; s / (2 * p) })\n"
               << "r <- unname(coef(lm(h ~ 0 + T))); fit <- nnls.tree(as.dist(d), read.tree(text = '" << s.plain
               << "'), method = 'ultrametric')\n"
               << "f(r, packed(cophenetic(fit)[nm, nm]) / r)\n";
        soft.push_back(std::move(s));
    }
    // Tip-dated trees: the first noiseless, then up to 5 % noise.
    for (int k = 0; k < 20; ++k) {
        SimTree s = Simulate(5 + k % 6, 0.005 * (1 + k % 4), 0.05 * k / 19.0, true, g);
        std::vector<double> dates;
        for (double a : s.ages) dates.push_back(2000 - a);
        // R searches the log of the rate from a thirtieth to thirty times the simulated one: for
        // 0.01, from about 0.00033 to 0.3. The dates are reordered by tr$tip.label because the
        // tree may list its tips in another order than nm.
        script << "nm <- paste0('t', 0:" << s.names.size() - 1 << "); d <- square(" << RVector(s.dist)
               << ", nm); a <- " << RVector(s.ages) << "; tr <- read.tree(text = '" << s.plain << "')\n"
               << "o <- optimize(function(x) crit(exp(x), d, tr, a), c(log(" << s.rate << "/ 30), log(" << s.rate
               << "* 30)), tol = 1e-12)\n"
               << "tdf <- nnls.tree(as.dist(d), tr, method = 'tipdated', tip.dates = setNames(" << RVector(dates)
               << ", nm)[tr$tip.label])\n"
               << "f(exp(o$minimum), packed(cophenetic(tdf)[nm, nm]))\n";
        tips.push_back(std::move(s));
    }
    // Several matrices, hard calibration: per-node mean and deviation of the ages.
    std::mt19937_64 g2(99);
    // The 7 tips return as t0 to t6 in the script and as lNumSeq below, so the three must change
    // together.
    SimTree base = Simulate(7, 0.5, 0.0, false, g2);
    std::vector<std::vector<double>> matrices;
    for (int m = 0; m < 3; ++m) {
        std::vector<double> noisy = base.dist;
        for (double& d : noisy) d *= 1 + 0.05 * std::normal_distribution<double>(0, 1)(g2);
        matrices.push_back(noisy);
    }
    CalibratedTree multi = CalibratedTreeFromLabels(base.labelled);
    {
        script << "nm <- paste0('t', 0:6); ms <- list(";
        for (int m = 0; m < 3; ++m) script << (m ? "," : "") << RVector(matrices[m]);
        script << "); rs <- c(); ages <- NULL\n";
        std::string times = "c(", clades = "list(", inner = "list(";
        for (std::size_t c = 0; c < multi.NodeCP.size(); ++c) {
            times += (c ? "," : "") + PlainNumberText(multi.NodeCP[c]->Dist2Tip);
            clades += (c ? "," : "") + CladesInR(*multi.NodeCP[c], base.names);
        }
        // The checks at the end walk the tree in this same order and with the same condition. That
        // alone links a node to its column in R's answer.
        std::vector<tree::MyNode*> nodes = PreOrderNodes(*multi.MyRoot);
        bool first = true;
        for (tree::MyNode* node : nodes)
            if (!node->Children.empty() && std::find(multi.NodeCP.begin(), multi.NodeCP.end(), node) == multi.NodeCP.end()) {
                inner += (first ? "" : ",") + CladesInR(*node, base.names);
                first = false;
            }
        // Here a calibration weighs as much as its pairs: least squares of d against 2rT gives r =
        // sum(T * S) / (2 * sum(T^2 * p)), with S the summed distances and p the pair count. One
        // pair at T = 10 with S = 0.2 and two at T = 20 with S = 0.9 give 20 / 1800 = 0.0111.
        script << "T <- " << times << "); cl <- " << clades << "); inner <- " << inner << ")\n"
               << "SP <- function(d, x) { s <- 0; p <- 0; for (j in 2:length(x)) for (i in 1:(j-1)) "
                  "{ s <- s + sum(d[x[[j]], x[[i]]]); p <- p + length(x[[j]]) * length(x[[i]]) }; c(s, p) }\n"
               << "for (m in ms) { d <- square(m, nm); sp <- sapply(cl, function(x) SP(d, x)); "
                  "r <- sum(T * sp[1, ]) / (2 * sum(T^2 * sp[2, ])); rs <- c(rs, r); "
                  "ages <- rbind(ages, sapply(inner, function(x) { v <- SP(d, x); v[1] / (2 * v[2]) / r })) }\n"
               << "f(mean(rs), sd(rs), colMeans(ages), apply(ages, 2, sd))\n";
    }
    // The script is too long for one argument.
    test::TempFolder folder;
    // The unnamed stream is destroyed at the end of the statement, so the file is flushed and
    // closed before Rscript opens it.
    std::ofstream(folder.path() + "/dating.R") << script.str();
    std::istringstream out(distance::testing::RunProgram({"/usr/bin/Rscript", folder.path() + "/dating.R"}));
    std::vector<std::vector<double>> lines;
    for (std::string line; std::getline(out, line);) {
        std::istringstream l(line);
        std::vector<double> v;
        for (double x; l >> x;) v.push_back(x);
        lines.push_back(v);
    }
    // 20 + 20 + 1 lines. An R error stops the script early, and the test then ends here before
    // lines is indexed.
    ASSERT_EQ(lines.size(), 41u) << "R did not answer every case";
    for (std::size_t k = 0; k < soft.size(); ++k) {
        const SimTree& s = soft[k];
        CalibratedTree t = CalibratedTreeFromLabels(s.labelled);
        const std::int32_t n = static_cast<std::int32_t>(s.names.size());
        DatingEngine e(t, s.names, n);
        e.SetMatrix(s.dist);
        e.dblHardR = e.GetHardR();
        e.EstimateNodeAges(*t.MyRoot);
        const double r = e.SoftRate();
        EXPECT_NEAR(r, lines[k][0], 1e-10 * r) << s.labelled;
        double rss = 0;
        const std::vector<double> ours = PathLengths(*ScaledClockTree(*t.MyRoot, s.names, n, s.dist, 0, r, rss), s.names);
        // Place 0 holds the rate, hence p + 1. The tolerance is 1e-6 for lengths up to 1 and
        // relative above that: 5e-5 for a length of 50.
        for (std::size_t p = 0; p < ours.size(); ++p)
            EXPECT_NEAR(ours[p], lines[k][p + 1], 1e-6 * std::max(1.0, std::fabs(ours[p]))) << s.labelled << " pair " << p;
    }
    for (std::size_t k = 0; k < tips.size(); ++k) {
        const SimTree& s = tips[k];
        const std::vector<double>& R = lines[soft.size() + k];
        const std::int32_t n = static_cast<std::int32_t>(s.names.size());
        std::vector<double> dates;
        for (double a : s.ages) dates.push_back(2000 - a);
        // The tips of this tree text are xzxz0, xzxz1 and so on, numbered by their place in names
        // and dates.
        TipDating t(s.placeholders, s.names, n, dates);
        const double r = t.SearchRate(1e-11, 0.02, s.dist);
        EXPECT_NEAR(r, R[0], 1e-5 * R[0]) << s.plain;
        // Without noise the simulated rate fits the distances exactly, so it is a second reference
        // besides R's optimum.
        if (k == 0) {
            EXPECT_NEAR(r, s.rate, 1e-6 * s.rate);
            double ss = 0;
            const std::vector<double> ours = PathLengths(*t.DatedTree(r, s.dist, ss), s.names);
            for (std::size_t p = 0; p < ours.size(); ++p) EXPECT_NEAR(ours[p], R[p + 1], 1e-6 * ours[p]) << "pair " << p;
        }
    }
    // Mean and deviation of the rate, then the mean ages, then their deviations. With 4
    // uncalibrated inner nodes that is 10 numbers: means at 2 to 5, deviations at 6 to 9.
    const std::vector<double>& R = lines.back();
    std::string report;
    numeric::Matrix columns(matrices[0].size(), 3);
    for (std::size_t m = 0; m < 3; ++m)
        for (std::size_t p = 0; p < matrices[m].size(); ++p) columns(p, m) = matrices[m][p];
    ClockSeqData data;
    data.sSeqName = base.names;
    data.lNumSeq = 7;
    ASSERT_TRUE(DatingMultDistMat(multi, columns, data, 0, false, report, nullptr));
    // The report holds rounded text, so R's values are rounded to four decimals as well before
    // they are looked up.
    EXPECT_NE(report.find("Mean r = " + tree::FormatFixed(R[0], 4)), std::string::npos) << report;
    EXPECT_NE(report.find("Std r = " + tree::FormatFixed(R[1], 4)), std::string::npos) << report;
    std::size_t col = 0;
    const std::size_t inner = (R.size() - 2) / 2;
    for (tree::MyNode* node : PreOrderNodes(*multi.MyRoot))
        if (!node->Children.empty() && std::find(multi.NodeCP.begin(), multi.NodeCP.end(), node) == multi.NodeCP.end()) {
            const Spread spread = MeanAndSd(node->T);
            EXPECT_NEAR(spread.mean, R[2 + col], 1e-9 * std::fabs(R[2 + col]));
            EXPECT_NEAR(*spread.sd, R[2 + inner + col], 1e-9);
            // The writer labels every inner node but the root.
            if (node->Parent) {
                EXPECT_NE(report.find("[" + tree::FormatFixed(R[2 + col], 3) + "\xC2\xB1"), std::string::npos);
            }
            ++col;
        }
    // Fails if this walk met a different number of nodes than the one that wrote the script.
    EXPECT_EQ(col, inner);
}

}  // namespace
}  // namespace korvi::phylo::clock
