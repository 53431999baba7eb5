// Pages of a tree's print: the bands of a print on several pages, whose
// joins pass between names, and the one-page print that holds every tip.

#include "tree/view/TreePrintBands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>
#include <vector>

#include "support/RunErrorChecks.h"
#include "tree/view/HalvesTree.h"
#include "tree/view/NaryLayout.h"

namespace korvi::tree {
namespace {

using Type = TreeTypeNH0Dated1MRC2;

using test::HalvesTree;

// Labels 100 twips per character plus 32, 195 high, as the window's are.
TextSize LabelOfWindowSize(const std::string& text) { return {100.0 * static_cast<double>(text.size()) + 32, 195}; }

struct PrintedLayout : NaryLayout {
    PrintedLayout() : NaryLayout(LabelOfWindowSize) {}
    void Plot(const std::string& text) {
        ASSERT_TRUE(PrepareTree(Type::NH, text, false, false, nullptr));
        RedrawTree(false);
    }
};

std::string BandsText(const std::vector<Rows>& bands) {
    std::string text;
    for (const Rows& band : bands) text += "[" + std::to_string(band.top) + ", " + std::to_string(band.bottom) + "] ";
    return text;
}

TEST(PageBands, JoinsGoAboveTheRowsTheyWouldCut) {
    const struct {
        const char* name;
        double height;
        std::vector<Rows> rows;
        std::vector<Rows> bands;
    } cases[] = {
        {"no rows: full pages and the rest", 2300, {}, {{0, 1000}, {1000, 2000}, {2000, 2300}}},
        {"exactly two pages", 2000, {}, {{0, 1000}, {1000, 2000}}},
        {"one row, just under a page", 999, {{0, 999}}, {{0, 999}}},
        {"a row across the first foot opens the second page", 2300, {{0, 200}, {950, 1050}}, {{0, 950}, {950, 1950}}},
        {"rows ending or starting at a foot stay", 2300, {{0, 100}, {900, 1000}, {1000, 1100}}, {{0, 1000}, {1000, 2000}}},
        {"overlapping rows across a foot: above the highest", 2300, {{0, 100}, {990, 1100}, {900, 1010}},
         {{0, 900}, {900, 1900}}},
        {"no page above the first row or below the lowest", 3300, {{1100, 1200}, {2100, 2200}},
         {{1100, 2100}, {2100, 3100}}},
        {"a row taller than a page opens one, which holds what it can of it", 2300, {{500, 1700}}, {{500, 1500}}},
        {"rows taller than a page, overlapping: each opens a page", 3000, {{0, 1200}, {300, 1500}, {600, 1800}},
         {{0, 1000}, {300, 1300}, {600, 1600}}},
        {"a row from the top taller than a page", 1500, {{0, 1200}}, {{0, 1000}}},
        {"the last band does not look for a join", 1500, {{0, 100}, {1400, 1600}}, {{0, 1000}, {1000, 1500}}},
        {"rows overlapping all the way: full pages, the next from the highest row cut",
         2300,
         {{0, 250}, {200, 450}, {400, 650}, {600, 850}, {800, 1050}, {1000, 1250}, {1200, 1450}, {1400, 1650},
          {1600, 1850}, {1800, 2050}, {2000, 2250}},
         {{0, 1000}, {800, 1800}, {1600, 2300}}},
        {"rows overlapping all the way below a blank top: the first page holds them",
         2300,
         {{300, 550}, {500, 750}, {700, 950}, {900, 1150}, {1100, 1350}, {1300, 1550}, {1500, 1750}, {1700, 1950},
          {1900, 2150}},
         {{300, 1300}, {1100, 2100}, {1900, 2300}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Rows> bands = PageBands(c.height, 1000, c.rows);
        ASSERT_EQ(bands.size(), c.bands.size()) << BandsText(bands);
        for (std::size_t k = 0; k < bands.size(); ++k) {
            EXPECT_DOUBLE_EQ(bands[k].top, c.bands[k].top) << BandsText(bands);
            EXPECT_DOUBLE_EQ(bands[k].bottom, c.bands[k].bottom) << BandsText(bands);
        }
    }
}

TEST(PageBands, AtMost255Pages) {
    EXPECT_EQ(PageBands(255000, 1000, {}).size(), 255u);
    EXPECT_REFUSAL(PageBands(255001, 1000, {}));
    // Joins moved up make a 256th page.
    EXPECT_REFUSAL(PageBands(255000, 1000, {{0, 10}, {254990, 255000}, {990, 1010}}));
    EXPECT_TRUE_ERROR(PageBands(1000, 0, {}), errnum::InvalidCall);
}

// A 120-tip tree on pages of a row's pitch less one, exactly and one more,
// and of many rows, at three spacings: the bands follow each other from the
// top to the foot, none taller than a page, and every name lies whole in
// one band.
TEST(PageBands, EveryNameOfATreeWholeInOneBandAcrossPageSizes) {
    constexpr double kTextHeight = 184;
    constexpr int kTips = 120;
    for (const int spacing : {-3, 0, 3}) {
        PrintedLayout layout;
        layout.Plot(HalvesTree(kTips));
        for (int step = 0; step < std::abs(spacing); ++step) layout.ScaleVerticalSpace(spacing > 0);
        layout.RedrawTree(false);
        const TreePicture& picture = layout.Picture;
        const double pitch = layout.sngLabelHeight + layout.sngVertSpace;
        const std::vector<Rows> rows = RowsKeptWhole(picture, kTextHeight, 30);
        for (const double page : {pitch - 1, pitch, pitch + 1, 41 * pitch + 7, 15800.0}) {
            SCOPED_TRACE("spacing " + std::to_string(spacing) + ", page " + std::to_string(page));
            const std::vector<Rows> bands = PageBands(picture.Height, page, rows);
            ASSERT_FALSE(bands.empty());
            // From the first row to the lowest, neither page blank.
            double highestRow = picture.Height, lowestRow = 0;
            for (const Rows& row : rows) {
                highestRow = std::min(highestRow, row.top);
                lowestRow = std::max(lowestRow, row.bottom);
            }
            EXPECT_DOUBLE_EQ(bands.front().top, highestRow);
            EXPECT_GE(bands.back().bottom, lowestRow);
            EXPECT_LT(bands.back().top, lowestRow);
            EXPECT_LE(bands.back().bottom, picture.Height);
            for (std::size_t k = 0; k < bands.size(); ++k) {
                EXPECT_GT(bands[k].bottom, bands[k].top);
                EXPECT_LE(bands[k].bottom - bands[k].top, page + 1e-9);
                if (k > 0) {
                    EXPECT_GT(bands[k].top, bands[k - 1].top);
                    EXPECT_LE(bands[k].top, bands[k - 1].bottom);
                }
            }
            int names = 0;
            for (const auto& text : picture.Texts) {
                if (text.text[0] != 'T') continue;
                ++names;
                const auto holds = [&](const Rows& band) {
                    return band.top <= text.y && text.y + kTextHeight <= band.bottom;
                };
                EXPECT_EQ(std::count_if(bands.begin(), bands.end(), holds), 1) << text.text;
            }
            EXPECT_EQ(names, kTips);
        }
    }
}

TEST(RowsKeptWhole, TextsAndAcrossLinesNotTheLinesDown) {
    TreePicture picture;
    picture.Text(10, 100, "A");
    picture.Line(0, 500, 300, 500);
    picture.Line(0, 0, 0, 9000);
    const std::vector<Rows> rows = RowsKeptWhole(picture, 150, 20);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_DOUBLE_EQ(rows[0].top, 100);
    EXPECT_DOUBLE_EQ(rows[0].bottom, 250);
    EXPECT_DOUBLE_EQ(rows[1].top, 490);
    EXPECT_DOUBLE_EQ(rows[1].bottom, 510);
}

// One page holds every tip: a tree of a few tips fills the page (also with
// its rows drawn closer in the window than the printed names are high), one
// a little too tall is brought onto it with names at full size, and one of
// 900 with names shrunk to four fifths of their rows, and the question
// whether to print names too small to read. Every name and line on the
// page, texts in the order of the tips.
TEST(PrintOnePage, EveryTipOnThePage) {
    constexpr double kWidth = 11000, kHeight = 15000, kTextHeight = 184;
    const struct {
        int tips;
        int closer;  // steps the window's rows were drawn closer
        bool fullSize;
        bool asks;
    } cases[] = {{3, 0, true, false}, {3, 20, true, false}, {60, 0, true, false}, {900, 0, false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tips) + " tips, rows " + std::to_string(c.closer) + " steps closer");
        PrintedLayout layout;
        layout.Plot(HalvesTree(c.tips));
        for (int step = 0; step < c.closer; ++step) layout.ScaleVerticalSpace(false);
        layout.RedrawTree(false);
        TreePicture page;
        layout.PrintOnePage(page, kWidth, kHeight, kTextHeight, true);
        EXPECT_EQ(page.FontSize == 8, c.fullSize) << page.FontSize;
        const double textHeight = kTextHeight * page.FontSize / 8;
        std::vector<double> tops;
        for (const auto& text : page.Texts) {
            EXPECT_GE(text.y, 0);
            EXPECT_LE(text.y + textHeight, kHeight) << text.text;
            if (text.text[0] == 'T') tops.push_back(text.y);
        }
        ASSERT_EQ(tops.size(), static_cast<std::size_t>(c.tips));
        // Neighbours keep a fifth of their row free.
        for (std::size_t k = 1; k < tops.size(); ++k)
            EXPECT_GE(tops[k] - tops[k - 1], 1.25 * textHeight * (1 - 1e-9)) << k;
        for (const auto& line : page.Lines) {
            EXPECT_LE(std::max(line.y1, line.y2), kHeight);
            EXPECT_LE(std::max(line.x1, line.x2), kWidth);
        }
        const std::string question = layout.OnePageTooSmallQuestion(page);
        EXPECT_EQ(!question.empty(), c.asks) << question;
        if (c.asks) {
            EXPECT_NE(question.find("The 900 tips fit on one page only"), std::string::npos) << question;
            EXPECT_LT(page.FontSize, NaryLayout::kSmallestReadableFontSize);
            // The size the names would print at, to a tenth of a point.
            std::smatch said;
            ASSERT_TRUE(std::regex_search(question, said, std::regex(R"(names (\d+\.\d) points high)"))) << question;
            EXPECT_NEAR(std::stod(said[1].str()), page.FontSize, 0.05) << question;
        }
    }
}

// The picture of a print on several pages reaches below its lowest name at
// every font size, though the spacing printed is not the one shown.
TEST(LargePrintPicture, ThePictureHoldsItsLowestName) {
    for (const double fontSize : {4.0, 8.0, 48.0}) {
        SCOPED_TRACE(fontSize);
        PrintedLayout layout;
        layout.Plot(HalvesTree(50));
        layout.ChangeFontSize(fontSize);
        layout.RedrawTree(false);
        const double textHeight = 23 * fontSize;
        const TreePicture picture = layout.LargePrintPicture(15000, textHeight);
        double lowest = 0;
        for (const auto& text : picture.Texts) lowest = std::max(lowest, text.y + textHeight);
        EXPECT_GE(picture.Height, lowest);
        EXPECT_LE(picture.Height, lowest + 5 * std::trunc(layout.sngVertSpace * 8 / fontSize));
    }
}

}  // namespace
}  // namespace korvi::tree
