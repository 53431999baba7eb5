#include "support/RunErrorChecks.h"
#include "tree/build/Resample.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "numeric/StatDistr.h"

namespace korvi::tree {
namespace {

// Rows whose every column is different: column j of row i holds 'A' + (i + j) % 26
// with the column number folded in, so a column's bytes identify it.
std::vector<std::string> DistinctColumns(int rows, int L) {
    std::vector<std::string> seqs(rows, std::string(L, ' '));
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < L; ++j) seqs[i][j] = static_cast<char>(33 + (j * 7 + i) % 90);
    return seqs;
}

std::string ColumnOf(const std::vector<std::string>& rows, std::size_t j) {
    std::string column;
    for (const auto& row : rows) column += row[j];
    return column;
}

TEST(BootstrapSites, ReplicateIsMadeOfWholeInputColumnsAndRepeatsSome) {
    const auto input = DistinctColumns(4, 12);
    std::set<std::string> inputColumns;
    for (int j = 0; j < 12; ++j) inputColumns.insert(ColumnOf(input, j));
    ASSERT_EQ(inputColumns.size(), 12u);

    Random random(7);
    std::vector<std::string> out;
    BootstrapSites(input, 4, 12, out, false, random);
    ASSERT_EQ(out.size(), 4u);
    std::set<std::string> seen;
    for (std::size_t j = 0; j < 12; ++j) {
        ASSERT_EQ(out[0].size(), 12u);
        const std::string column = ColumnOf(out, j);
        EXPECT_TRUE(inputColumns.count(column)) << column;
        seen.insert(column);
    }
    EXPECT_LT(seen.size(), 12u);  // with this seed some columns repeat and others are missing
}

TEST(BootstrapSites, SameSeedSameReplicateAndIdenticalRowsStayIdentical) {
    auto input = DistinctColumns(3, 30);
    input[2] = input[0];
    std::vector<std::string> a, b;
    Random first(11), second(11);
    BootstrapSites(input, 3, 30, a, false, first);
    BootstrapSites(input, 3, 30, b, false, second);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], a[2]);
}

TEST(ResampleColumns, CodonsStayWholeAndTheTailThatIsNoCodonIsNeverCopied) {
    Random random(3);
    // 10 columns: three codons; the replicate holds whole codons only, no filler bytes.
    const auto input = DistinctColumns(2, 10);
    std::vector<std::string> out;
    BootstrapSites(input, 2, 10, out, true, random);
    ASSERT_EQ(out[0].size(), 9u);
    for (std::size_t j = 0; j < 9; j += 3) {
        const auto first = input[0].find(out[0][j]);
        ASSERT_NE(first, std::string::npos);
        EXPECT_EQ(first % 3, 0u);
        EXPECT_LT(first, 9u);
        EXPECT_EQ(out[0].substr(j, 3), input[0].substr(first, 3));
        EXPECT_EQ(out[1].substr(j, 3), input[1].substr(first, 3));
    }
}

TEST(JackknifeSites, KeepsHalfTheColumnsOrCodonsDistinct) {
    struct Case {
        int L;
        bool codon;
        int newLen;
    };
    for (const Case c : {Case{7, false, 3}, Case{8, false, 4}, Case{9, true, 3}, Case{12, true, 6},
                         Case{14, true, 6}, Case{2, false, 1}, Case{6, true, 3}}) {
        SCOPED_TRACE(::testing::Message() << c.L << (c.codon ? " codon" : " site"));
        const auto input = DistinctColumns(3, c.L);
        Random random(c.L);
        std::vector<std::string> out;
        std::int32_t newLen = -1;
        JackknifeSites(input, 3, newLen, out, c.codon, random);
        EXPECT_EQ(newLen, c.newLen);
        ASSERT_EQ(out[0].size(), static_cast<std::size_t>(c.newLen));
        const auto columns = JackknifeColumns(c.L, c.codon, random);
        EXPECT_EQ(std::set<std::int32_t>(columns.begin(), columns.end()).size(), columns.size());
        for (std::size_t j = 0; j < columns.size(); ++j) {
            EXPECT_LT(columns[j], c.codon ? c.L / 3 * 3 : c.L);
            if (!c.codon) continue;
            if (j % 3 == 0) {
                EXPECT_EQ(columns[j] % 3, 0);
            } else {
                EXPECT_EQ(columns[j], columns[j - 1] + 1);
            }
        }
    }
}

// Sequences too short for the resampling chosen are the user's data.
TEST(ResampleColumns, TooFewColumnsAreRefused) {
    struct Case {
        ResampleKind kind;
        int L;
        bool codon;
    };
    for (const Case c : {Case{ResampleKind::Bootstrap, 0, false}, Case{ResampleKind::Bootstrap, 2, true},
                         Case{ResampleKind::Jackknife, 1, false}, Case{ResampleKind::Jackknife, 5, true}}) {
        EXPECT_REFUSAL(ResampleColumns(c.kind, c.L, c.codon), errnum::SubscriptOutOfRange) << c.L;
    }
    std::vector<std::string> out;
    EXPECT_TRUE_ERROR(BootstrapSites({"ACG", "AC"}, 2, 3, out, false));  // a row shorter than L
}

// Over many replicates every column (codon) is drawn equally often: a
// chi-square test of the counts, fixed seed, at the 0.1 % level.
TEST(ResampleColumns, DrawsUniformly) {
    struct Case {
        ResampleKind kind;
        bool codon;
    };
    const int L = 31;
    for (const Case c : {Case{ResampleKind::Bootstrap, false}, Case{ResampleKind::Bootstrap, true},
                         Case{ResampleKind::Jackknife, false}, Case{ResampleKind::Jackknife, true}}) {
        Random random(20261212);
        std::vector<double> counts(L, 0.0);
        double total = 0;
        for (int r = 0; r < 10000; ++r)
            for (const auto column : ResampleColumns(c.kind, L, c.codon, random)) {
                ++counts[column];
                ++total;
            }
        const int units = c.codon ? L / 3 : L;
        EXPECT_EQ(counts[L - 1], c.codon ? 0.0 : counts[L - 1]);
        const double expected = total / (c.codon ? 3 * units : units);
        double chi = 0;
        for (int u = 0; u < units; ++u) {
            const double observed = counts[c.codon ? 3 * u : u];
            chi += (observed - expected) * (observed - expected) / expected;
        }
        EXPECT_GT(1.0 - numeric::ChiSqd(units - 1, chi), 0.001) << chi;
    }
}

}  // namespace
}  // namespace korvi::tree
