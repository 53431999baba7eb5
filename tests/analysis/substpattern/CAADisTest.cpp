// The amino-acid dissimilarity class: look-ups under each index, the rows of
// the ambiguity letters and the stop, its failures, and the composite tables
// against the copies PAML ships.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/substpattern/CAADis.h"
#include "support/Installed.h"
#include "support/RunErrorChecks.h"

namespace korvi::analysis::substpattern {
namespace {

// The order matters: it puts W at 17 and C at 4, the indices GetDistI is expected to return below.
// The PAML comparison also relies on it, because the files are read pair by pair in this order.
constexpr char kAA[] = "ARNDCQEGHILKMFPSTWYV";

CAADis Index(int code) {
    CAADis dis;
    dis.Initialize(true, static_cast<std::uint8_t>(code), 0);
    return dis;
}

TEST(CAADis, GranthamLookUpsWithTheDerivedRows) {
    const CAADis g = Index(0);
    struct Case {
        char a, b;
        double d;
    };
    // X averages over all twenty amino acids, the zero distance to itself included. X against X is
    // therefore the mean over 400 ordered pairs, 2 * 18981 / 400 = 94.905, where 18981 is the pair
    // sum checked in the next test.
    const Case cases[] = {
        {'A', 'A', 0},     {'R', 'A', 111},   {'A', 'R', 111},  {'L', 'I', 5},      {'W', 'C', 214},
        {'*', '*', 0},     {'*', 'A', 214},   {'*', 'X', 214},  {'*', 'B', 214},    {'J', 'A', 214},
        {'J', '-', 0},     {'U', 'A', 214},   {'B', 'D', 11.5}, {'B', 'A', 118},    {'B', 'B', 11.5},
        {'Z', 'B', 48.25}, {'X', 'A', 94.3},  {'X', 'B', 103.85}, {'X', 'X', 94.905},
    };
    for (const Case& c : cases) EXPECT_NEAR(g.GetDist(c.a, c.b), c.d, 1e-9) << c.a << c.b;
    EXPECT_TRUE_ERROR(g.GetDist('a', 'A'), 9);
    // 91 is the character code just after 'Z', so this probes the upper edge of the accepted
    // letters.
    EXPECT_TRUE_ERROR(g.GetDist('A', 91), 9);

    std::int16_t i = 0, j = 0;
    // The indices come back in argument order, not sorted, although the distance is the same both
    // ways.
    EXPECT_EQ(g.GetDistI('W', 'C', i, j), 214);
    EXPECT_EQ(i, 17);
    EXPECT_EQ(j, 4);
    g.GetDistI('C', 'W', i, j);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(j, 17);
}

TEST(CAADis, EveryIndexHoldsItsTableAndItsLargestValueForTheStop) {
    const double sums[] = {18981, 429.047, 18998.9, 429.12};
    const double largest[] = {214, 5.1189, 256.5, 5.38};
    for (int code = 0; code < 4; ++code) {
        const CAADis dis = Index(code);
        double sum = 0;
        // Starting at 1 with j < i visits each of the 190 unordered pairs once and leaves out the
        // diagonal.
        for (int i = 1; i < 20; ++i)
            for (int j = 0; j < i; ++j) sum += dis.GetDist(kAA[i], kAA[j]);
        EXPECT_NEAR(sum, sums[code], 1e-6) << code;
        EXPECT_EQ(dis.GetDist('*', 'G'), largest[code]) << code;
    }
    // A sum cannot show two entries that changed places, so single entries are pinned as well.
    EXPECT_EQ(Index(1).GetDist('P', 'A'), 0.0635);
    EXPECT_EQ(Index(2).GetDist('F', 'Q'), 256.5);
    EXPECT_EQ(Index(3).GetDist('M', 'L'), 0.47);
}

TEST(CAADis, PropertiesStoredIndicesAndFailures) {
    CAADis p;
    EXPECT_EQ(p.GetDist('W', 'C'), 0.0);  // a fresh instance knows no index yet
    p.Initialize(false, 0, 8);
    EXPECT_NEAR(p.GetDist('I', 'R'), 9, 1e-12);
    EXPECT_NEAR(p.GetDist('A', 'R'), 6.3, 1e-12);
    // The same object moves from table to table. The stop's value changes with each, so its row
    // has to be derived anew on every Initialize.
    p.Initialize(false, 0, 10);
    EXPECT_NEAR(p.GetDist('*', 'A'), 129.16, 1e-9);
    p.Initialize(false, 0, 14);
    EXPECT_NEAR(p.GetDist('*', 'A'), 0.227352925, 1e-12);

    // A number without a table changes nothing.
    CAADis g = Index(0);
    // Codes 0 to 3 have tables, so 4 is the first one past the end. The number must be refused
    // before anything is overwritten, or the look-up of 214 below would fail.
    EXPECT_TRUE_ERROR(g.Initialize(true, 4, 0), 9);
    EXPECT_TRUE_ERROR(g.Initialize(false, 0, 17), 9);
    EXPECT_EQ(g.GetDist('W', 'C'), 214);

    double G = 0, M = 0, MyD = 0;
    EXPECT_TRUE_ERROR(g.GetDistGM('W', 'C', G, M), 5);
    g.InitializeAllCompDistMat();
    // Storing the composite tables also changes what plain GetDist reads: W against C was 214
    // under index 0 before the call.
    EXPECT_EQ(g.GetDist('W', 'C'), 3.99);
    g.GetDistGM('W', 'C', G, M);
    EXPECT_EQ(G, 214);
    EXPECT_EQ(M, 3.3338);
    g.GetDistAll('W', 'C', G, M, MyD);
    EXPECT_EQ(MyD, 138.3);
    double G2 = 0, M2 = 0, MyD2 = 0;
    // 17 and 4 are W and C, so this look-up by index must equal the one by letter above.
    g.GetDistAllInd(17, 4, G2, M2, MyD2);
    EXPECT_EQ(std::vector<double>({G, M, MyD}), std::vector<double>({G2, M2, MyD2}));
    EXPECT_TRUE_ERROR(g.GetDistAllInd(24, 0, G2, M2, MyD2), 9);
    std::int16_t i = 0, j = 0;
    g.GetDistIGMyD('C', 'W', i, j, G, MyD);
    EXPECT_EQ(i, 4);
    EXPECT_EQ(MyD, 138.3);
    // Initialize after the stored indices leaves them as they were.
    g.Initialize(false, 0, 8);
    g.GetDistGM('W', 'C', G, M);
    EXPECT_EQ(G, 214);
}

const std::string kPamlData = "/usr/lib/paml/data/dat/";

// The first 190 numbers of a PAML lower-triangle file, in the same pair order.
std::vector<double> PamlTriangle(const std::string& name) {
    // Reading ends at 190 numbers or at the first text that is no number. A missing file gives an
    // empty vector, which the size check in the test catches.
    std::ifstream in(kPamlData + name);
    std::vector<double> values;
    double v = 0;
    while (values.size() < 190 && in >> v) values.push_back(v);
    return values;
}

TEST(CAADis, CompositeTablesStayCloseToThePublishedOnes) {
    const struct {
        int code;
        const char* file;
        double tolerance;
    } oracles[] = {{0, "grantham.dat", 1.0}, {1, "miyata.dat", 0.02}};
    for (const auto& o : oracles) {
        ASSERT_TRUE(test::Installed(kPamlData + o.file, "paml"));
        const std::vector<double> paml = PamlTriangle(o.file);
        ASSERT_EQ(paml.size(), 190u) << o.file;
        const CAADis dis = Index(o.code);
        // k has to advance with j in the inner loop, so that it follows the file's row order: R-A,
        // N-A, N-R and so on.
        int k = 0;
        for (int i = 1; i < 20; ++i)
            for (int j = 0; j < i; ++j, ++k)
                EXPECT_LE(std::fabs(dis.GetDist(kAA[i], kAA[j]) - paml[k]), o.tolerance + 1e-9)
                    << o.file << " " << kAA[i] << kAA[j];
    }
}

}  // namespace
}  // namespace korvi::analysis::substpattern
