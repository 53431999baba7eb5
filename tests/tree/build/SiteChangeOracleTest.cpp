// The road of the commands on rates over sites against tools that share none
// of its code: the per-site transitions and transversions against an awk
// count of the "Counts" section of baseml run directly on the same files, the
// correction against Kimura's formula in R, and the negative binomial shape
// against R's MASS::fitdistr.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "foundation/DOSOutput.h"
#include "seqio/formats/ReadSeqFasta.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/build/seq/BasemlAlpha.h"

namespace korvi::tree {
namespace {

std::string Output(const std::vector<std::string>& arguments, const std::string& folder) {
    DOSOutput dos;
    std::string error, output;
    EXPECT_TRUE(dos.ExecuteCommand({arguments, folder}, error, true, output)) << error;
    return output;
}

// The fixture's sequences as the buffer holds them: U for T.
std::vector<std::string> FixtureSequences() {
    std::vector<std::string> seqs = seqio::ReadFASTAFile(std::string(KORVI_TEST_DATA) + "/phylo/siterates8.fas").sSeq;
    for (std::string& s : seqs) std::replace(s.begin(), s.end(), 'T', 'U');
    return seqs;
}

std::vector<std::vector<double>> Rows(const std::string& text) {
    std::vector<std::vector<double>> rows;
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<double> row;
        for (double v; fields >> v;) row.push_back(v);
        if (!row.empty()) rows.push_back(row);
    }
    return rows;
}

TEST(SiteChangeOracles, CountsCorrectionAndShapeAgreeWithBasemlAwkAndR) {
    test::ScriptedHost ui;
    test::UseHost use(ui);
    test::TempFolder direct;
    const std::vector<std::string> seqs = FixtureSequences();
    ASSERT_EQ(seqs.size(), 8u);
    const SiteData data = PrepareSiteData(seqs, 8, static_cast<std::int32_t>(seqs[0].size()));
    ASSERT_EQ(data.lNumSite, 298);  // one N and one gap go
    std::vector<double> dist;
    double kappa = 0;
    ASSERT_TRUE(FitSiteDataF84(data, dist, kappa));
    BasemlReconstruction baseml;
    ASSERT_EQ(baseml.RunBasemlReconstruction(data, kappa, SiteDataNJTree(data, dist)), 0);
    for (const char* file : {"xzSeq", "xzTree", "xzCtrl"})
        std::filesystem::copy_file(baseml.folder() + "/" + file, direct / file);
    std::vector<std::int32_t> lNs, lNv;
    baseml.ReadSiteChangeCounts(data.lNumSite, lNs, lNv);

    // baseml itself on the same three files; awk counts its section.
    Output({"/usr/lib/paml/bin/baseml", "xzCtrl"}, direct.path());
    const auto counted = Rows(Output(
        {"awk",
         "/Counts of changes at sites/ {on = 1; next} /Joint/ {on = 0} "
         "on && /^ *[0-9]+ / {gsub(/[()]/, \"\"); ts = 0; tv = 0; "
         "if ($NF > 0) for (k = 2; k < NF; k++) { if ($k == \"AG\" || $k == \"GA\" || $k == \"CT\" || $k == \"TC\") "
         "ts++; else tv++ } print $1, ts, tv}",
         "rst"},
        direct.path()));
    ASSERT_EQ(counted.size(), lNs.size());
    for (std::size_t i = 0; i < counted.size(); ++i) {
        EXPECT_EQ(counted[i][0], static_cast<double>(i + 1));
        EXPECT_EQ(counted[i][1], lNs[i]) << "site " << i + 1;
        EXPECT_EQ(counted[i][2], lNv[i]) << "site " << i + 1;
    }

    // R: Kimura's formula per site over the 13 branches, and the negative
    // binomial size of the whole-number counts ts + tv.
    const std::vector<double> corrected = CorrectSiteChanges(lNs, lNv, 8);
    std::vector<double> whole;
    {
        std::ofstream counts(direct / "counts.txt");
        for (std::size_t i = 0; i < lNs.size(); ++i) {
            counts << lNs[i] << ' ' << lNv[i] << '\n';
            whole.push_back(lNs[i] + lNv[i]);
        }
    }
    std::ofstream(direct / "oracle.R") << R"(suppressMessages(library(MASS))
x <- read.table("counts.txt"); B <- 13; P <- x$V1 / B; Q <- x$V2 / B
a <- 1 - 2 * P - Q; b <- 1 - 2 * Q
d <- ifelse(P == 0 & Q == 0, 0, ifelse(a >= 1e-7 & b >= 1e-7, B * (-log(a) / 2 - log(b) / 4), -1))
cat(sprintf("%.17g\n", d), sep = "")
fit <- suppressWarnings(fitdistr(x$V1 + x$V2, "negative binomial"))
cat(sprintf("%.17g %.17g\n", fit$estimate["size"], fit$estimate["mu"]))
)";
    const auto r = Rows(Output({"Rscript", "oracle.R"}, direct.path()));
    ASSERT_EQ(r.size(), corrected.size() + 1);
    std::size_t byFormula = 0;
    for (std::size_t i = 0; i < corrected.size(); ++i) {
        if (r[i][0] < 0) continue;  // past the formula: the likelihood distance
        EXPECT_NEAR(corrected[i], r[i][0], 1e-12) << "site " << i + 1;
        ++byFormula;
    }
    EXPECT_GT(byFormula, corrected.size() / 2);
    double alpha = 0;
    ASSERT_TRUE(GammaShapeOfSites(whole, alpha));
    EXPECT_NEAR(alpha, r.back()[0], 1e-3 * r.back()[0]);
    EXPECT_TRUE(ui.messages.empty());
}

}  // namespace
}  // namespace korvi::tree
