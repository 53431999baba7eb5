// The saturation plot's proportions and distances against R's ape
// (dist.dna of each pair over the sites both hold) and EMBOSS distmat, on
// one alignment.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>

#include "foundation/Host.h"
#include "foundation/HostRequests.h"
#include "phylo/saturation/mSSPlot.h"
#include "support/TempFolder.h"

namespace korvi::phylo {
namespace {

struct PlotBar : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

const char* const kApeScript = R"R(
library(ape)
x <- read.dna("aln.fas", format="fasta"); M <- as.character(x); n <- nrow(M)
out <- c()
for (j in 2:n) for (k in 1:(j-1)) {
  keep <- M[j, ] != "-" & M[k, ] != "-"
  y <- x[c(j, k), keep]
  d <- sapply(c("TS", "TV", "JC69", "K80", "F84", "TN93", "paralin"), function(m) dist.dna(y, model=m)[1])
  out <- c(out, paste(c(sum(keep), sprintf("%.17g", d)), collapse=" "))
}
writeLines(out, "ape.out")
)R";

std::vector<std::vector<double>> NumberRows(const std::string& file) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line);) {
        std::istringstream fields(line);
        rows.emplace_back();
        for (double v; fields >> v;) rows.back().push_back(v);
    }
    return rows;
}

// The upper triangle of a distmat matrix, row by row (percent, two decimals).
std::vector<std::vector<double>> DistmatRows(const std::string& file, int n) {
    std::ifstream in(file);
    std::vector<std::vector<double>> rows;
    for (std::string line; std::getline(in, line) && static_cast<int>(rows.size()) < n;) {
        if (line.empty() || line[0] != '\t') continue;
        std::istringstream fields(line);
        std::vector<double> row;
        std::string field;
        while (fields >> field && field.find('.') != std::string::npos) row.push_back(std::stod(field));
        if (!row.empty() && row[0] == 0.0) rows.push_back(row);
    }
    return rows;
}

TEST(SSPlotOracle, ProportionsAndDistancesAgreeWithApeAndDistmat) {
    std::mt19937 rng(2026);
    std::uniform_int_distribution<int> base(0, 3);
    std::uniform_real_distribution<double> u(0, 1);
    const int n = 8, L = 500;
    std::string root(L, 'A');
    for (char& c : root) c = "ACGU"[base(rng)];
    std::vector<std::string> seqs, names;
    for (int i = 0; i < n; ++i) {
        std::string s = root;
        for (int j = 0; j < L; ++j) {
            // Transitions twice as often as each transversion; a few gaps.
            if (u(rng) < 0.05 * (i + 1)) s[j] = u(rng) < 0.5 ? "GUAC"[std::string("ACGU").find(s[j])] : "CAUG"[base(rng) % 4];
            if (u(rng) < 0.02) s[j] = '-';
        }
        seqs.push_back(s);
        names.push_back("seq" + std::to_string(i + 1));
    }
    // distmat treats gaps its own way: the Tajima-Nei check takes the gap-free columns.
    std::vector<std::string> gapFree(n);
    for (int j = 0; j < L; ++j) {
        bool gap = false;
        for (int i = 0; i < n; ++i) gap = gap || seqs[i][j] == '-';
        if (!gap)
            for (int i = 0; i < n; ++i) gapFree[i] += seqs[i][j];
    }
    test::TempFolder folder;
    for (const auto& [file, rows] : {std::pair{"aln.fas", &seqs}, std::pair{"nogap.fas", &gapFree}}) {
        std::ofstream fasta(folder / file);
        for (int i = 0; i < n; ++i) {
            std::string t = (*rows)[i];
            for (char& c : t)
                if (c == 'U') c = 'T';
            fasta << '>' << names[i] << '\n' << t << '\n';
        }
    }
    test::WriteWholeFile(folder / "ape.R", kApeScript);
    const std::string dir = folder.path();
    ASSERT_EQ(std::system(("cd '" + dir + "' && /usr/bin/Rscript ape.R > r.log 2>&1").c_str()), 0)
        << test::ReadWholeFile(folder / "r.log");
    ASSERT_EQ(std::system(("cd '" + dir + "' && distmat -sequence nogap.fas -nucmethod 4 -outfile tn.txt -auto > d.log 2>&1").c_str()), 0);
    const auto ape = NumberRows(dir + "/ape.out");
    const auto tn = DistmatRows(dir + "/tn.txt", n);
    ASSERT_EQ(ape.size(), static_cast<std::size_t>(n * (n - 1) / 2));
    ASSERT_EQ(tn.size(), static_cast<std::size_t>(n));

    PlotBar bar;
    // Model code of the plot and its column in ape's output.
    const std::vector<std::pair<int, int>> models = {{0, 3}, {1, 4}, {3, 5}, {4, 6}, {5, 7}, {2, -1}};
    for (const auto& [code, column] : models) {
        SSPlotOptions options;
        options.GenDist = code;
        options.lMinSharedSites = 2;
        std::string report;
        ChartShowRequest chart;
        const auto& data = column > 0 ? seqs : gapFree;
        SSPlotNucBased(data, names, n, n, static_cast<std::int32_t>(data[0].size()), options, report, chart, bar,
                       {28800, 21600});
        ASSERT_EQ(chart.x.size(), ape.size()) << code;
        EXPECT_EQ(chart.xName, SSPlotDistTitle(code));
        EXPECT_EQ(chart.seriesNames, (std::vector<std::string>{"s", "v"}));
        std::size_t p = 0;
        for (int j = 1; j < n; ++j)
            for (int k = 0; k < j; ++k, ++p) {
                SCOPED_TRACE("model " + std::to_string(code) + " pair " + std::to_string(j) + "," + std::to_string(k));
                if (column < 0) {
                    EXPECT_NEAR(100 * chart.x[p], tn[k][j - k], 0.005 + 1e-9);
                    continue;
                }
                const double shared = ape[p][0];
                EXPECT_NEAR(chart.series[0][p], ape[p][1] / shared, 1e-12);
                EXPECT_NEAR(chart.series[1][p], ape[p][2] / shared, 1e-12);
                EXPECT_NEAR(chart.x[p], ape[p][column], 1e-8);
            }
        EXPECT_EQ(report.rfind("Transition and transversion versus " + SSPlotDistTitle(code) +
                                   "\r\nName1Name2      Ps      Qv  Distance\r\nseq1 seq2 ",
                               0),
                  0u);
    }
}

}  // namespace
}  // namespace korvi::phylo
