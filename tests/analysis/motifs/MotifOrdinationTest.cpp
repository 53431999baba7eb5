// Motif ordination: the axis count typed by the user, the indicator coding of
// the alignment, and the eigenvalues against R's prcomp and MASS::mca.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis/motifs/MotifOrdination.h"
#include "foundation/DOSOutput.h"
#include "foundation/HostRequests.h"
#include "numeric/MultiVar.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::motifs {
namespace {

struct StillProgress : ProgressSink {
    void setRange(double, double) override {}
    void setValue(double) override {}
};

TEST(MotifAxisCountTest, TakesAWholeNumberOfTwoOrMoreAndACancelAsTwo) {
    const std::pair<std::optional<std::string>, int> taken[] = {{"2", 2}, {"3", 3}, {" 5 ", 5}, {std::nullopt, 2}};
    for (const auto& [typed, axes] : taken) EXPECT_EQ(MotifAxisCount(typed, "Axes"), axes) << typed.value_or("cancel");
}

TEST(MotifAxisCountTest, RefusesAnythingElse) {
    for (const char* typed : {"1", "0", "-3", "abc", "", "2.5", "7x", "1e10", "nan"}) {
        SCOPED_TRACE(typed);
        EXPECT_REFUSAL(MotifAxisCount(std::string(typed), "Axes"));
    }
}

class MotifOrdinationRun : public ::testing::Test {
protected:
    void SetUp() override { setHost(&ui_); }
    void TearDown() override { setHost(nullptr); }
    test::ScriptedHost ui_;
    StillProgress progress_;
    // Twelve sequences, ten sites of which three vary (seven characters).
    const std::vector<std::string> seqs_{"AACGTACGTA", "AACGTTCGTA", "AGCGTACGTC", "AACGTACGTG",
                                         "AGCGTTCGTA", "AACGTTCGTC", "AGCGTACGTG", "AACGTACGTA",
                                         "AGCGTTCGTC", "AACGTTCGTG", "AGCGTACGTA", "AACGTACGTC"};
    std::vector<std::string> names_{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9", "m10", "m11", "m12"};
};

TEST_F(MotifOrdinationRun, MonomorphicSitesGiveNoColumns) {
    numeric::Matrix M;
    int columns = 0;
    std::vector<std::string> labels;
    numeric::CharToBinary({"AACGTACGTA", "AGCGTTCGTA"}, 2, 10, M, columns, labels);
    EXPECT_EQ(columns, 4);
    EXPECT_FALSE(HasVariableSite({"ACG", "ACG"}, 2, 3));
    EXPECT_REFUSAL(MotifPCA({"ACG", "ACG"}, {"a", "b"}, 2, 3, 2, progress_), 5);
}

TEST_F(MotifOrdinationRun, EigenvaluesEqualPrcompAndMca) {
    // More axes than columns are cut to the columns.
    const std::string pca = MotifPCA(seqs_, names_, 12, 10, 40, progress_);
    ASSERT_EQ(ui_.charts.size(), 1u);
    EXPECT_EQ(ui_.charts[0].graphType, 9);
    EXPECT_EQ(ui_.charts[0].x.size(), 12u);
    EXPECT_EQ(ui_.charts[0].labels[2], "m3");
    const std::string mca = MotifMCA(seqs_, names_, 12, 10, 40, progress_);
    EXPECT_EQ(ui_.charts.size(), 3u);  // sequences, then characters at sites
    EXPECT_FALSE(pca.empty());
    EXPECT_FALSE(mca.empty());

    numeric::Matrix M;
    int columns = 0;
    std::vector<std::string> labels;
    numeric::CharToBinary(seqs_, 12, 10, M, columns, labels);
    ASSERT_EQ(columns, 7);  // 2 + 2 + 3 characters at the variable sites
    numeric::Matrix X = M, scores, vectors(7, 7), Mca, U, V, R, C;
    std::vector<double> values(7), lambda, rho;
    std::string report;
    numeric::PrincipalComponents(X, 12, 7, labels, true, scores, 2, values, vectors, nullptr, true, false, false, 0,
                                 report, 0.00001);
    numeric::RA(M, 12, 7, Mca, lambda, U, V, R, C, rho, &progress_);

    test::TempFolder folder;
    {
        std::ofstream out(folder / "s.txt");
        for (const auto& s : seqs_) out << s << "\n";
    }
    const char* script = R"(
suppressMessages(library(MASS))
s <- do.call(rbind, strsplit(readLines(commandArgs(TRUE)[1]), ""))
v <- s[, apply(s, 2, function(x) length(unique(x)) > 1), drop = FALSE]
ind <- do.call(cbind, lapply(1:ncol(v), function(j) sapply(unique(v[, j]), function(a) as.numeric(v[, j] == a))))
cat(sprintf("%.15g", prcomp(ind, scale. = TRUE)$sdev^2), "\n")
f <- as.data.frame(lapply(1:ncol(v), function(j) factor(v[, j])))
cat(sprintf("%.15g", mca(f, nf = 5)$d^2), "\n")
)";
    DOSOutput dos;
    std::string error, output;
    ASSERT_TRUE(dos.ExecuteCommand({{"/usr/bin/Rscript", "-e", script, folder / "s.txt"}, ""}, error, true, output));
    std::istringstream in(output);
    std::string line;
    std::getline(in, line);
    std::istringstream pcs(line);
    double v;
    for (int k = 0; pcs >> v; ++k)
        if (v > 1e-9) { EXPECT_NEAR(values[k], v, 1e-8) << k; }
    std::getline(in, line);
    std::istringstream cas(line);
    // lambda[0] is the trivial axis of the correspondence analysis.
    for (int k = 1; cas >> v; ++k) EXPECT_NEAR(lambda[k], v, 1e-8) << k;
}

}  // namespace
}  // namespace korvi::motifs
