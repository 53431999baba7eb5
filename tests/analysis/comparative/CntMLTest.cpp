// Replicates of loci and characters (worked draws, and against the same
// draws replayed in R), and the comparison of user trees with its tables.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <deque>

#include "analysis/comparative/CntML.h"
#include "foundation/DOSOutput.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "stats/MathStat.h"
#include "tree/model/TreeText.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::comparative {
namespace {

// Draws that pick the given indices below m, one after another.
UnitDraw Picks(std::vector<int> indices, int m) {
    auto queue = std::make_shared<std::deque<int>>(indices.begin(), indices.end());
    return [queue, m] {
        const int next = queue->front();
        queue->pop_front();
        return (next + 0.5) / m;
    };
}

// Every cell holds its column's number, so a result shows which columns it took.
numeric::Matrix Numbered(std::size_t rows, std::size_t cols) {
    numeric::Matrix m(rows, cols);
    for (std::size_t r = 0; r < rows; ++r)
        for (std::size_t c = 0; c < cols; ++c) m(r, c) = static_cast<double>(c) + 100.0 * r;
    return m;
}

std::vector<int> TakenColumns(const numeric::Matrix& m) {
    std::vector<int> columns;
    for (std::size_t c = 0; c < m.cols(); ++c) {
        columns.push_back(static_cast<int>(m(0, c)));
        EXPECT_EQ(m(1, c), m(0, c) + 100);
    }
    return columns;
}

TEST(CntMLResampling, WorkedDraws) {
    const numeric::Matrix table = Numbered(2, 7);
    const std::vector<std::int16_t> counts = {2, 3, 2};
    std::vector<std::int16_t> drawn(3);
    std::vector<std::int32_t> values = {10, 11, 20, 21, 22, 30, 31};
    std::int32_t total = 0;
    const numeric::Matrix boot = BootstrapLoci(2, 3, table, total, counts, drawn, &values, Picks({2, 0, 2}, 3));
    EXPECT_EQ(total, 6);
    EXPECT_EQ(drawn, (std::vector<std::int16_t>{2, 2, 2}));
    EXPECT_EQ(TakenColumns(boot), (std::vector<int>{5, 6, 0, 1, 5, 6}));
    EXPECT_EQ(values, (std::vector<std::int32_t>{30, 31, 10, 11, 30, 31}));
    // Without column values nothing else changes.
    BootstrapLoci(2, 3, table, total, counts, drawn, nullptr, Picks({1, 1, 0}, 3));
    EXPECT_EQ(total, 8);

    // All loci kept: each once, in a random order; a locus of no alleles takes no column.
    std::vector<std::int16_t> kept(4);
    const numeric::Matrix jack =
        JackknifeLoci(2, 4, 4, Numbered(2, 7), {2, 3, 0, 2}, kept, nullptr, Picks({3, 0, 1, 2}, 4));
    std::vector<int> taken = TakenColumns(jack);
    std::sort(taken.begin(), taken.end());
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5, 6}));

    EXPECT_EQ(BootstrapCharacters(2, 4, Numbered(2, 4), Picks({3, 3, 0, 1}, 4)).cols(), 4u);
    EXPECT_TRUE_ERROR(JackknifeCharacters(2, 1, 0, Numbered(2, 1)), 9);
    EXPECT_TRUE_ERROR(JackknifeLoci(2, 1, 0, Numbered(2, 2), {2}, kept, nullptr), 9);
}

// One R run: the four routines written again in R from their description,
// fed the same draws, must take the same columns; and the probabilities of
// the comparison table must follow R's studentized range within the error
// of the tabulated quantiles they are interpolated from.
TEST(CntMLOracles, ColumnMapsAndProbabilitiesAgreeWithR) {
    const std::vector<double> draws = {0.91, 0.13, 0.55, 0.02, 0.78, 0.49, 0.33, 0.66, 0.99, 0.27};
    std::string drawText;
    for (const double d : draws) drawText += (drawText.empty() ? "" : ",") + PlainNumberText(d);
    const std::string script =
        "d <- c(" + drawText + ")\n"
        "counts <- c(2, 3, 1, 2)\n"
        "starts <- cumsum(c(0, counts))[1:4]\n"
        "bc <- floor(d[1:6] * 6)\n"
        "jc <- 0:5; for (i in 6:1) { j <- floor(d[7 - i] * 6) + 1; t <- jc[i]; jc[i] <- jc[j]; jc[j] <- t }\n"
        "bl <- unlist(lapply(floor(d[1:4] * 4), function(l) starts[l + 1] + seq_len(counts[l + 1]) - 1))\n"
        "p <- 0:3; for (i in 1:4) { j <- floor(d[i] * 4) + 1; t <- p[i]; p[i] <- p[j]; p[j] <- t }\n"
        "jl <- unlist(lapply(p[1:3], function(l) starts[l + 1] + seq_len(counts[l + 1]) - 1))\n"
        "cat(paste(bc, collapse = ' '), paste(jc[1:4], collapse = ' '), paste(bl, collapse = ' '),\n"
        "    paste(jl, collapse = ' '), sep = '\\n')\n"
        "g <- expand.grid(q = seq(1.2, 5, by = 0.2), k = c(2, 3, 5, 8, 12, 20))\n"
        "cat('\\n', sprintf('%.8f', ptukey(g$q, g$k, 1e6, lower.tail = FALSE)), sep = ' ')\n";
    DOSOutput dos;
    std::string error, printed;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/Rscript", "-e", script}, ""}, error, true, printed)) << error;
    std::vector<std::string> lines;
    for (const std::string& line : SplitAt(TrimWhiteSpace(printed), "\n"))
        if (!TrimWhiteSpace(line).empty()) lines.push_back(TrimWhiteSpace(line));
    ASSERT_EQ(lines.size(), 5u) << printed;
    auto join = [](const std::vector<int>& columns) {
        std::string text;
        for (const int c : columns) text += (text.empty() ? "" : " ") + std::to_string(c);
        return text;
    };
    auto replay = [&draws] {
        auto at = std::make_shared<std::size_t>(0);
        return UnitDraw([&draws, at] { return draws[(*at)++]; });
    };
    const std::vector<std::int16_t> counts = {2, 3, 1, 2};
    std::vector<std::int16_t> drawn(4);
    std::int32_t total = 0;
    EXPECT_EQ(join(TakenColumns(BootstrapCharacters(2, 6, Numbered(2, 6), replay()))), lines[0]);
    EXPECT_EQ(join(TakenColumns(JackknifeCharacters(2, 6, 4, Numbered(2, 6), replay()))), lines[1]);
    EXPECT_EQ(join(TakenColumns(BootstrapLoci(2, 4, Numbered(2, 8), total, counts, drawn, nullptr, replay()))),
              lines[2]);
    EXPECT_EQ(join(TakenColumns(JackknifeLoci(2, 4, 3, Numbered(2, 8), counts, drawn, nullptr, replay()))), lines[3]);

    const std::vector<std::string> probs = tree::BlankSeparatedParts(lines[4]);
    double worst = 0;
    std::size_t at = 0;
    for (const int k : {2, 3, 5, 8, 12, 20})
        for (int step = 0; step <= 19; ++step, ++at) {
            const double q = 1.2 + 0.2 * step;
            ASSERT_LT(at, probs.size());
            // The table prints "> 0.5" and "< 0.001" outside the tabulated range: R must
            // agree on the side; inside it the printed number is compared.
            const double ours = stats::GetqProb(k, q), r = std::stod(probs[at]);
            if (ours > 0.5)
                EXPECT_GT(r, 0.5 - 0.02) << k << " " << q;
            else if (ours < 0.001)
                EXPECT_LT(r, 0.001 + 0.02) << k << " " << q;
            else
                worst = std::max(worst, std::fabs(ours - r));
        }
    EXPECT_LT(worst, 0.005) << "largest difference from ptukey";  // 0.0022 measured
    std::printf("GetqProb against ptukey: largest difference %.4f\n", worst);
}

TEST(CntMLTreeComparison, BestTreeRanksAndTables) {
    // Totals -10, -12 and -11 over two loci.
    const std::vector<double> values = {-4, -6, -7, -5, -5, -6};
    const std::int32_t best = BestUserTree(values, 3, 2);
    EXPECT_EQ(best, 0);
    const TreeTotals totals = SiteTableAndStats(values, 2, 3, best, nullptr);
    EXPECT_EQ(totals.ML, (std::vector<double>{-10, -12, -11}));
    EXPECT_EQ(totals.Diff, (std::vector<double>{0, -2, -1}));
    // d = (3, -1): K × sample variance = 2 × 8.
    EXPECT_DOUBLE_EQ(totals.SE_Diff[1], 4);
    const std::string snk = StudentNewmanKeulsTable(totals, 3, best, 2);
    EXPECT_NE(snk.find("   1    -10.0000  <--Best." + kCrLf), std::string::npos) << snk;
    EXPECT_NE(snk.find("   2    -12.0000      -2.0000      4.0000   0.5000   3"), std::string::npos) << snk;
    EXPECT_NE(snk.find("   3    -11.0000      -1.0000"), std::string::npos) << snk;

    // The site table of two trees: rules of 36 "=", rows of 5 + 24 characters.
    const TreeTotals two = SiteTableAndStats({-1.5, -2, -3, -1}, 2, 2, 0, nullptr);
    const std::vector<std::string> lines = SplitAt(two.siteTable, kCrLf);
    EXPECT_EQ(lines[1], std::string(36, '='));
    EXPECT_EQ(lines[2], "Locus      Tree 1      Tree 2");
    EXPECT_EQ(lines[3], "    1     -1.5000     -3.0000");
    EXPECT_EQ(lines[3].size(), 29u);
}

TEST(CntMLTreeComparison, OneLocusTiesAndIdenticalTreesSayWhyNoProbability) {
    // One locus: no spread to measure.
    std::string snk = StudentNewmanKeulsTable(SiteTableAndStats({-3, -5}, 1, 2, 0, nullptr), 2, 0, 1);
    EXPECT_NE(snk.find("   2     -5.0000      -2.0000         n/a      n/a   2      n/a"), std::string::npos) << snk;
    // A tree equal to the best at every locus.
    snk = StudentNewmanKeulsTable(SiteTableAndStats({-3, -4, -3, -4}, 2, 2, 0, nullptr), 2, 0, 2);
    EXPECT_NE(snk.find("identical"), std::string::npos) << snk;
    // Tied totals with different loci: the sort may give the other tree k = 1.
    const TreeTotals tied = SiteTableAndStats({-3, -4, -4, -3}, 2, 2, 0, nullptr);
    snk = StudentNewmanKeulsTable(tied, 2, 0, 2);
    EXPECT_EQ(snk.find("identical"), std::string::npos);
    EXPECT_NE(snk.find("   2     -7.0000       0.0000"), std::string::npos) << snk;
}

}  // namespace
}  // namespace korvi::analysis::comparative
