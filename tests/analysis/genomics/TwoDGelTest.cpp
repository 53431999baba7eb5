// The in-silico 2-D gel: the codon-bias expression index, the distance
// migrated, the report, the dot classes and pictures, the placing of the
// dots and the click test.

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/genomics/TwoDGel.h"
#include "sequence/GenCode.h"
#include "support/ScriptedHost.h"

namespace korvi::analysis::genomics {
namespace {

using Strings = std::vector<std::string>;

TEST(TwoDGel, ExpressionIndexSplitsEachSynonymousClass) {
    struct Case {
        std::string gene;
        double index;  // NaN: no codon in a class
    };
    const double na = std::nan("");
    const std::vector<Case> cases{
        {"UUUUUC", 0},                // one two-codon class used evenly
        {"UUUUUUUUUUUU", 1},          // one side only
        {"GCUGCUGCA", 1.0 / 9},       // A = 2, B = 1: chi 1/3 over 3 codons
        {"CUGCUGUUA", 1},             // Leu: the two-codon block and the four-codon block
        {"UCAUCGAGUAGC", 0.5},        // Ser: UCN split 0 against 2 (chi 2), AGU|AGC even: 2 / 4
        {"AUGUGGUAA", na},            // stop, AUG and UGG: nothing in a class
        {"UUUUUCUAGUGGAUGUU", 0},     // the others add nothing; the incomplete codon is ignored
        {"UUNUUC", 1},                // a codon with N is not counted
        {"UU", na},
    };
    test::ScriptedHost ui;
    Strings genes;
    for (const Case& c : cases) genes.push_back(c.gene);
    const auto index = CodonBiasExpressionIndex(genes, static_cast<std::int32_t>(genes.size()), ui.progress());
    for (std::size_t k = 0; k < cases.size(); ++k) {
        if (std::isnan(cases[k].index))
            EXPECT_TRUE(std::isnan(index[k])) << cases[k].gene;
        else
            EXPECT_NEAR(index[k], cases[k].index, 1e-12) << cases[k].gene;
    }
    double chi = -1, sumChi = 1, sumN = 2;
    AddClassChiSquare(0, 0, chi, sumChi, sumN);
    EXPECT_EQ(chi, 0);
    EXPECT_EQ(sumChi, 1);
    EXPECT_EQ(sumN, 2);
    AddClassChiSquare(3, 1, chi, sumChi, sumN);
    EXPECT_EQ(chi, 1);
    EXPECT_EQ(sumChi, 2);
    EXPECT_EQ(sumN, 6);
}

TEST(TwoDGel, ExpressionIndexFollowsTheGeneticCode) {
    // Under the vertebrate mitochondrial code AUA is Met beside AUG and UGA
    // is Trp beside UGG: two more two-codon classes.
    sequence::GenCodeTable mito;
    std::string shortName;
    sequence::GetGenCode(2, mito, shortName);
    ASSERT_EQ(shortName, "VertMtDNA");
    test::ScriptedHost ui;
    const auto index = CodonBiasExpressionIndex({"AUGAUAUGAUGA"}, 1, ui.progress(), mito);
    EXPECT_NEAR(index[0], (0.0 + 2.0) / 4, 1e-12);
}

TEST(TwoDGel, DistanceMigratedFallsWithMass) {
    for (const auto& [kDa, d] : std::vector<std::pair<double, double>>{{0, 16.5730}, {10, 12.4881}, {100, 0.9780}})
        EXPECT_NEAR(MigrationDistance(kDa), d, 5e-5) << kDa;
}

TEST(TwoDGel, ReportListsTheBufferOrderWithNAForMissingValues) {
    GelProteins p;
    p.names = {"b", "aa"};
    p.pI = {9.5, std::nan("")};
    p.M = {10.0, std::nan("")};
    p.D = {MigrationDistance(10), std::nan("")};
    p.expression = {0.25, std::nan("")};
    const std::string report = TwoDGelReport(p);
    std::istringstream in(report);
    Strings lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 8u) << report;
    EXPECT_EQ(lines[2], std::string(49, '=') + "\r");
    EXPECT_EQ(lines[3], "Se       pI           M           D  Expression\r");
    EXPECT_EQ(lines[4], std::string(49, '-') + "\r");
    EXPECT_EQ(lines[5], "b    9.5000      10.000     12.4881      0.2500\r");
    EXPECT_EQ(lines[6], "aa       NA          NA          NA          NA\r");
    EXPECT_EQ(lines[7], std::string(49, '=') + "\r");
}

TEST(TwoDGel, GenesBecomeProteinsWithTheirValues) {
    test::ScriptedHost ui;
    // MKW* (only Lys in a class, one side) and a gene too short for a codon.
    const GelProteins p = ComputeGelProteins({"AUGAAAUGGUAA", "AU"}, {"one", "two"}, ui.progress());
    ASSERT_EQ(p.M.size(), 2u);
    EXPECT_NEAR(p.M[0], (131.198 + 128.174 + 186.213 + 18) / 1000, 1e-9);
    EXPECT_NEAR(p.D[0], MigrationDistance(p.M[0]), 1e-12);
    EXPECT_GT(p.pI[0], 7);
    EXPECT_EQ(p.expression[0], 1);
    EXPECT_TRUE(std::isnan(p.expression[1]));
    EXPECT_TRUE(std::isnan(p.M[1]) && std::isnan(p.D[1]) && std::isnan(p.pI[1]));
}

TEST(TwoDGel, DotClassesAndTheirPictures) {
    for (const auto& [index, cls] : std::vector<std::pair<double, int>>{
             {0, 1}, {0.05, 1}, {0.15, 2}, {0.95, 10}, {0.99999, 10}, {1, 10}, {std::nan(""), 1}})
        EXPECT_EQ(GelDotClass(index), cls) << index;
    struct Box {
        int left, right, top, bottom, black;
    };
    const std::vector<Box> boxes{{0, 3, 0, 2, 8},    {0, 4, 0, 3, 16},   {0, 5, 0, 5, 26},   {1, 7, 1, 7, 37},
                                 {1, 9, 1, 9, 63},   {1, 10, 1, 10, 73}, {1, 11, 1, 11, 94}, {1, 12, 1, 12, 111},
                                 {1, 13, 1, 13, 133}, {1, 14, 1, 14, 161}};
    for (int c = 1; c <= 10; ++c) {
        const GelDotPicture& dot = GelDotPixels(c);
        Box seen{99, -1, 99, -1, 0};
        for (int r = 0; r < kGelDotSide; ++r)
            for (int col = 0; col < kGelDotSide; ++col)
                if (dot[r][col]) {
                    seen = {std::min(seen.left, col), std::max(seen.right, col), std::min(seen.top, r),
                            std::max(seen.bottom, r), seen.black + 1};
                }
        const Box& want = boxes[c - 1];
        EXPECT_EQ(std::vector<int>({seen.left, seen.right, seen.top, seen.bottom, seen.black}),
                  std::vector<int>({want.left, want.right, want.top, want.bottom, want.black}))
            << "class " << c;
    }
}

TEST(TwoDGel, ClassesFollowTheirProteinsThroughTheSortAndDotsSpanThePicture) {
    const GelData d = SortGelByPI({9, 5, std::nan(""), 7}, {2, 8, 1, 5}, {0.05, 0.95, 0.5, 1}, {"nine", "five", "x", "seven"},
                                  {90, 20, 1, 40});
    EXPECT_EQ(d.names, (Strings{"five", "seven", "nine"}));
    EXPECT_EQ(d.dotClass, (std::vector<int>{10, 10, 1}));
    EXPECT_EQ(d.kDa, (std::vector<double>{20, 40, 90}));
    const GelDotPlaces at = PlaceGelDots(d, 500, 400, 100, 20);
    EXPECT_EQ(at.x, (std::vector<std::int32_t>{0, 200, 400}));
    EXPECT_EQ(at.y, (std::vector<std::int32_t>{380, 190, 0}));
    const GelDotPlaces smallLabel = PlaceGelDots(d, 500, 400, 10, 5);
    EXPECT_EQ(smallLabel.x.back(), 485) << "the click square's room at least";
    EXPECT_EQ(smallLabel.y.front(), 385);

    // One protein, or one pI for all, stands in the middle.
    const GelDotPlaces one = PlaceGelDots(SortGelByPI({6}, {3}, {0}, {"a"}, {1}), 500, 400, 100, 20);
    EXPECT_EQ(one.x, std::vector<std::int32_t>{200});
    EXPECT_EQ(one.y, std::vector<std::int32_t>{190});
    const GelDotPlaces samePI = PlaceGelDots(SortGelByPI({6, 6}, {3, 4}, {0, 0}, {"a", "b"}, {1, 2}), 500, 400, 100, 20);
    EXPECT_EQ(samePI.x, (std::vector<std::int32_t>{200, 200}));
    EXPECT_EQ(samePI.y, (std::vector<std::int32_t>{0, 380}));
}

TEST(TwoDGel, AClickHitsTheDotsWhoseSquareHoldsIt) {
    GelDotPlaces at;
    at.x = {10, 20, 22, 100, 105};
    at.y = {10, 50, 55, 10, 12};
    struct Case {
        int X, Y;
        std::vector<std::size_t> hit;
    };
    const std::vector<Case> cases{
        {13, 13, {0}},          // 3 right of and 3 below a corner
        {10, 13, {}},           // on the corner's column: not right of it
        {24, 14, {0}},          // 14 right of it
        {26, 13, {}},           // 16 right: past every square near it
        {24, 57, {1, 2}},       // two overlapping squares
        {5, 5, {}},             // left of every dot
        {200, 20, {}},          // right of every dot
        {106, 13, {3, 4}},      // the last dot of the list too
        {110, 26, {4}},         // 16 below the one, 14 below the other
    };
    for (const Case& c : cases) EXPECT_EQ(GelDotsHit(at, c.X, c.Y), c.hit) << c.X << "," << c.Y;
    EXPECT_TRUE(GelDotsHit({}, 5, 5).empty());
}

TEST(TwoDGel, LabelCaption) {
    EXPECT_EQ(GelLabelCaption("P1", 6.5, 45.3), "P1, 6.5, 45.3kDa");
    EXPECT_EQ(GelLabelCaption("big", 10.04, 1234.56), "big, 10.0, 1234.6kDa");
}

}  // namespace
}  // namespace korvi::analysis::genomics
