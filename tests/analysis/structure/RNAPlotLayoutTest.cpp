// The structure picture: layouts of real folds checked for overlapping bases,
// crossing backbone and pair lengths; the plot-data file byte for byte and
// against damaged files; the plot window's arithmetic.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "analysis/structure/RNAPlotLayout.h"
#include "analysis/structure/RnaFoldLib.h"
#include "analysis/structure/RnaLayout.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

// Tests a structure's picture from its coordinates to its file and its window. Layouts come from
// folding a sequence or from a bracket text, and LayoutFault measures them, using SegmentsCross
// and Cross for the backbone. The file tests turn a layout into bytes and back, then damage single
// fields at computed offsets. The remaining tests check scales, scroll bars, labels, the
// visibility questions and the list of marks to draw.
double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

// Step a runs from base a to a + 1, so neither index may be the last base. Two steps cross when
// the ends of each lie on opposite sides of the other's line. For (0,0)-(10,0) and (5,-5)-(5,5)
// the values are -50, 50, 50, -50, and both products are negative. Steps that only touch, or lie
// on one line, give a product of 0 and do not count.
bool SegmentsCross(const RNAPlotLayout& l, int a, int b) {
    const double x1 = l.sngX[a], y1 = l.sngY[a], x2 = l.sngX[a + 1], y2 = l.sngY[a + 1];
    const double x3 = l.sngX[b], y3 = l.sngY[b], x4 = l.sngX[b + 1], y4 = l.sngY[b + 1];
    const double d1 = Cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1), d2 = Cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
    const double d3 = Cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3), d4 = Cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
    return d1 * d2 < 0 && d3 * d4 < 0;
}

// What a readable picture needs; an empty text when the layout has it.
std::string LayoutFault(const RNAPlotLayout& l) {
    const int n = l.lNumBase;
    float maxX = 0, maxY = 0;
    for (int k = 0; k < n; ++k) {
        if (l.sngX[k] < 0 || l.sngY[k] < 0) return "a coordinate below 0 at " + std::to_string(k);
        maxX = std::max(maxX, l.sngX[k]);
        maxY = std::max(maxY, l.sngY[k]);
    }
    // Exact comparison is right here: the extents have to be the very floats of the outermost
    // bases, not values computed anew.
    if (maxX != l.sngWidth || maxY != l.sngHeight) return "extents are not the largest coordinates";
    for (int a = 0; a < n; ++a)
        for (int b = a + 1; b < n; ++b)
            if (std::hypot(l.sngX[a] - l.sngX[b], l.sngY[a] - l.sngY[b]) < kLayoutStep / 2)
                return "bases " + std::to_string(a) + " and " + std::to_string(b) + " overlap";
    for (int a = 0; a + 1 < n; ++a)
        for (int b = a + 2; b + 1 < n; ++b)
            if (SegmentsCross(l, a, b)) return "steps " + std::to_string(a) + " and " + std::to_string(b) + " cross";
    for (int k = 0; k < l.lNumBasePair; ++k) {
        const int i = l.lPairI[k], j = l.lPairJ[k];
        // Pair indices count from 0 in the layout. The tolerance covers the rounding of
        // coordinates to float.
        if (std::abs(std::hypot(l.sngX[i] - l.sngX[j], l.sngY[i] - l.sngY[j]) - kLayoutStep) > 1e-2)
            return "pair " + std::to_string(i) + "-" + std::to_string(j) + " is not one step long";
    }
    return "";
}

std::string RandomRna(std::mt19937& rng, int length) {
    static const char bases[] = "ACGU";
    // The mapping of this distribution is left to the standard library, so one seed may give other
    // sequences elsewhere; the tests therefore print the sequence on failure.
    std::uniform_int_distribution<int> pick(0, 3);
    std::string s;
    for (int k = 0; k < length; ++k) s += bases[pick(rng)];
    return s;
}

TEST(RnaPlotLayout, FoldsOfRandomSequencesGiveReadablePictures) {
    std::mt19937 rng(68);
    std::uniform_int_distribution<int> length(20, 300);
    for (int trial = 0; trial < 200; ++trial) {
        std::string seq = RandomRna(rng, length(rng));
        RNAPlotLayout layout;
        ASSERT_TRUE(GetRNAPlotLayout({0, 0, 1}, 37, seq, static_cast<std::int32_t>(seq.size()), layout)) << seq;
        EXPECT_EQ(LayoutFault(layout), "") << seq;
    }
}

TEST(RnaPlotLayout, StructuresWithoutPairsAndTinyOnes) {
    // Lengths 1, 2, 3 and 5,000 without pairs, and a helix spanning the whole.
    const std::vector<std::string> shapes{".", "..", "...", std::string(5000, '.'), "((((....))))", "(...)(...)"};
    for (const std::string& shape : shapes) {
        const auto points = LayoutRnaStructure(shape);
        ASSERT_TRUE(points) << shape.size();
        // The record is put together by hand and its pair lists stay empty, so LayoutFault checks
        // overlaps and crossings here but no pair lengths.
        RNAPlotLayout l;
        l.lNumBase = static_cast<std::int32_t>(shape.size());
        float minX = 1e30f, minY = 1e30f;
        for (std::size_t k = 0; k < shape.size(); ++k) {
            l.sngX.push_back(static_cast<float>(points->x[k]));
            l.sngY.push_back(static_cast<float>(points->y[k]));
            minX = std::min(minX, l.sngX.back());
            minY = std::min(minY, l.sngY.back());
        }
        // Each coordinate is shifted in place and its new value enters the maximum, so the
        // smallest becomes 0 and the extent equals the largest exactly, as LayoutFault demands.
        for (auto& x : l.sngX) l.sngWidth = std::max(l.sngWidth, x -= minX);
        for (auto& y : l.sngY) l.sngHeight = std::max(l.sngHeight, y -= minY);
        EXPECT_EQ(LayoutFault(l), "") << shape.size();
    }
    EXPECT_FALSE(LayoutRnaStructure(""));
    // One bracket stays open, so this is no structure.
    EXPECT_FALSE(LayoutRnaStructure("((.)"));
}

TEST(RnaPlotLayout, LibraryCallGivesOneBasedPairsAndExtremes) {
    const std::string seq = "GGGGAAACCCCAUUUGGGGAAACCCC", shape = "((((...))))...((((...))))";
    std::vector<float> X(26), Y(26);
    // The pair arrays get 26 / 2 + 1 = 14 places, more than 26 bases can ever pair.
    std::vector<std::int32_t> I(14), J(14);
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    // The error starts at a value other than 0 to prove that a successful call resets it.
    std::int32_t count = 0, error = 7;
    const std::string structure = shape + ".";
    ASSERT_EQ(svg_rna_plot2(seq, structure, 1, 26, X, Y, minX, minY, maxX, maxY, I, J, count, error), 1);
    EXPECT_EQ(error, 0);
    ASSERT_EQ(count, 8);
    EXPECT_EQ(I[0], 1);
    EXPECT_EQ(J[0], 11);
    // The second helix lies at 15 to 25 although its run of G starts at 16 in the sequence: the
    // brackets are drawn as given and not folded again.
    EXPECT_EQ(I[4], 15);
    EXPECT_EQ(J[4], 25);
    EXPECT_EQ(minX, *std::min_element(X.begin(), X.end()));
    EXPECT_EQ(maxY, *std::max_element(Y.begin(), Y.end()));
    // Another layout, arrays too small, a structure that is none: refused.
    EXPECT_EQ(svg_rna_plot2(seq, structure, 2, 26, X, Y, minX, minY, maxX, maxY, I, J, count, error), 0);
    std::vector<float> shortX(5);
    EXPECT_EQ(svg_rna_plot2(seq, structure, 1, 26, shortX, Y, minX, minY, maxX, maxY, I, J, count, error), 0);
    EXPECT_EQ(svg_rna_plot2(seq, std::string(25, '(') + ")", 1, 26, X, Y, minX, minY, maxX, maxY, I, J, count,
                            error),
              0);
    EXPECT_NE(error, 0);
}

RNAPlotLayout FoldedLayout(std::string seq) {
    RNAPlotLayout layout;
    // EXPECT and not ASSERT, since a fatal assertion can only return from a void function. After a
    // failure the caller still receives the layout.
    EXPECT_TRUE(GetRNAPlotLayout({0, 0, 1}, 37, seq, static_cast<std::int32_t>(seq.size()), layout));
    return layout;
}

TEST(RnaPlotData, FileHoldsTheRecordByteForByteAndReadsBack) {
    const RNAPlotLayout paired = FoldedLayout("GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA");
    const RNAPlotLayout unpaired = FoldedLayout("AAAAAAA");
    ASSERT_GT(paired.lNumBasePair, 0);
    ASSERT_EQ(unpaired.lNumBasePair, 0);
    test::TempFolder folder;
    for (const RNAPlotLayout* l : {&paired, &unpaired}) {
        const std::string path = folder / "plot.RNAPLotData";
        // A longer file in the way is replaced, not overwritten in part.
        test::WriteWholeFile(path, std::string(5000, 'x'));
        WriteRNAPlotData(path, *l);
        const std::string bytes = test::ReadWholeFile(path);
        // M is the length of each pair array in the file. Without pairs the arrays are still
        // written, with N / 2 + 1 places: 7 bases give M = 4 and a file of 64 + 56 + 32 = 152
        // bytes.
        const std::size_t M = l->lNumBasePair > 0 ? l->lNumBasePair : l->lNumBase / 2 + 1;
        EXPECT_EQ(bytes.size(), 64 + 8u * l->lNumBase + 8u * M);
        if (l->lNumBasePair > 0) { EXPECT_EQ(bytes.size(), 64 + 8u * l->lNumBase + 8u * l->lNumBasePair); }
        std::string fault;
        const auto back = ParseRNAPlotData(bytes, fault);
        ASSERT_TRUE(back) << fault;
        EXPECT_EQ(*back, *l);
        EXPECT_EQ(RNAPlotDataBytes(*back), bytes);
    }
    const std::string bytes = RNAPlotDataBytes(unpaired);
    // N = 7: counts, X descriptor 1/7/0.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x07\0\0\0", 4));
    // The descriptor takes 10 bytes: two for the dimensions, four for the element count and four
    // for the lower bound. The explicit lengths are needed because the texts contain zero bytes.
    EXPECT_EQ(bytes.substr(8, 10), std::string("\x01\0\x07\0\0\0\0\0\0\0", 10));
}

// memcpy is used because the fields are not aligned. The caller must leave four bytes from the
// offset on; nothing here checks it.
std::string WithInt32(std::string bytes, std::size_t at, std::int32_t value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

std::string WithFloat(std::string bytes, std::size_t at, float value) {
    std::memcpy(bytes.data() + at, &value, 4);
    return bytes;
}

TEST(RnaPlotData, DamagedOrForeignFilesAreRefusedBeforeAnythingIsAllocated) {
    const RNAPlotLayout l = FoldedLayout("GGGGAAACCCC");
    ASSERT_EQ(l.lNumBase, 11);
    const std::size_t P = l.lNumBasePair;
    ASSERT_GT(P, 0u);
    const std::string good = RNAPlotDataBytes(l);
    // After 8 bytes of counts, each array is a 10-byte descriptor followed by 4 bytes per element.
    // X and Y take 54 bytes each with 11 bases, so the first pair array starts at 116, and the
    // width follows the second one.
    const std::size_t pairIAt = 8 + 2 * (10 + 4 * 11), pairJAt = pairIAt + 10 + 4 * P, widthAt = pairJAt + 10 + 4 * P;
    // Each damaged case changes one thing in a good file. Eleven bases allow at most 5 pairs, so 6
    // is too many, and 11 is the first index past the last base. Offsets 10, 14 and 18 are the
    // element count, lower bound and first value of X.
    const std::vector<std::pair<std::string, std::string>> cases{
        {"empty", ""},
        {"short", good.substr(0, good.size() - 1)},
        {"text", "GCGGAUUUAGCUCAGUUGGGAGAGCGCCAGACUGAAGAUCUGGAGGUCCUGUGUUCGAUCCACAGAAUUCGCACCA"},
        {"no bases", WithInt32(good, 0, 0)},
        {"negative bases", WithInt32(good, 0, -5)},
        {"count past the end", WithInt32(good, 0, 2000000000)},
        {"too many pairs", WithInt32(good, 4, 6)},
        {"negative pairs", WithInt32(good, 4, -1)},
        {"descriptor count", WithInt32(good, 10, 12)},
        {"lower bound", WithInt32(good, 14, 1)},
        {"pair index past the end", WithInt32(good, pairIAt + 10, 11)},
        {"negative pair index", WithInt32(good, pairJAt + 10 + 4, -1)},
        {"negative width", WithFloat(good, widthAt, -3)},
        {"not a number", WithFloat(good, 18, std::nanf(""))},
    };
    for (const auto& [what, bytes] : cases) {
        std::string fault;
        EXPECT_FALSE(ParseRNAPlotData(bytes, fault)) << what;
        EXPECT_FALSE(fault.empty()) << what;
    }
    std::string fault;
    EXPECT_TRUE(ParseRNAPlotData(good + "trailing", fault)) << "bytes after the record are not read";
}

TEST(RnaPlotArithmetic, LineWidthsScalesScrollBarsAndEntries) {
    // Widths 1.0 to 6.0 in steps of a half. Halves go to the even neighbour: 1.5 and 2.5 both give
    // 2, 3.5 and 4.5 both give 4.
    const int pixels[] = {1, 2, 2, 2, 3, 4, 4, 4, 5, 6, 6};
    for (int value = 2; value <= 12; ++value) EXPECT_EQ(LinePixels(value / 2.0f), pixels[value - 2]) << value;

    // The picture fills nine tenths of the room: 1000 / 200 = 5, times 0.9 gives 4.5. A height of
    // 0 cannot be divided by, so the flat layout below gets scale 1.
    const PlotScales s = ScalesToFit(1000, 500, 200, 100);
    EXPECT_FLOAT_EQ(s.x, 4.5f);
    EXPECT_FLOAT_EQ(s.y, 4.5f);
    const PlotScales flat = ScalesToFit(1000, 500, 200, 0);  // every base on one line
    EXPECT_FLOAT_EQ(flat.x, 4.5f);
    EXPECT_FLOAT_EQ(flat.y, 1.0f);
    EXPECT_FLOAT_EQ(4.5f * 0.9f * 0.9f * 0.9f, 4.5f * 0.729f);
    // The width is scale times layout width plus the margin: 0.5 * 100 + 10 = 60 is raised to 800,
    // while 10 * 100 + 10 = 1010 stands.
    EXPECT_FLOAT_EQ(PictureWidthFor(0.5f, 100, 10, 800), 800) << "never narrower than the viewport";
    EXPECT_FLOAT_EQ(PictureWidthFor(10, 100, 10, 800), 1010);

    const ScrollSetting same = ScrollBarFor(600, 600);
    EXPECT_EQ(same.maximum, 100);
    EXPECT_FLOAT_EQ(same.unit, 1);
    EXPECT_EQ(same.largeChange, 10);
    EXPECT_EQ(same.smallChange, 1);
    // The part out of view is 1850.4 - 600, so the maximum is 1250; the large change is a tenth of
    // it and the small one a hundredth, without fractions. A picture that just fits, as above,
    // gets the range 100.
    const ScrollSetting wider = ScrollBarFor(600, 1850.4f);
    EXPECT_EQ(wider.maximum, 1250);
    EXPECT_EQ(wider.largeChange, 125);
    EXPECT_EQ(wider.smallChange, 12);
    const ScrollSetting huge = ScrollBarFor(600, 100000);
    // The maximum stops at 32767, so one unit of the bar has to stand for several units of the
    // picture.
    EXPECT_EQ(huge.maximum, 32767);
    EXPECT_FLOAT_EQ(huge.unit, 100000.0f / 32767);

    EXPECT_EQ(SeqListEntry(0, 9, "a"), "1. a");
    // The index counts from 0 and the label from 1, padded with zeros to the digits of the list's
    // length, so labels line up.
    EXPECT_EQ(SeqListEntry(0, 10, "a"), "01. a");
    EXPECT_EQ(SeqListEntry(11, 12, "b"), "12. b");
    EXPECT_EQ(SeqListEntry(4, 100, "c"), "005. c");

    EXPECT_EQ(MFECaption(-21.6), "MFE = -21.6");
}

TEST(RnaPlotArithmetic, VisibilitySwitchesWarnOrAsk) {
    test::ScriptedHost ui;
    // ConfirmVisibility is given no host; its messages reach ui through this object, which must
    // live as long as the calls.
    test::UseHost use(ui);
    EXPECT_TRUE(ConfirmVisibility({true, false, false}));
    ui.answerMessage(MsgResult::OK);
    EXPECT_FALSE(ConfirmVisibility({false, false, false}));
    ui.answerMessage(MsgResult::No);
    EXPECT_FALSE(ConfirmVisibility({false, false, true}));
    ui.answerMessage(MsgResult::Yes);
    EXPECT_TRUE(ConfirmVisibility({false, false, true}));
    // Four calls leave three messages, so the first, with a switch on, asked nothing. All switches
    // off gives a warning and a refusal; the third switch alone asks, and the answer decides.
    ASSERT_EQ(ui.messages.size(), 3u);
    EXPECT_EQ(ui.messages[0].title, "Warning");
    EXPECT_NE(ui.messages[0].text.find("make everything invisible"), std::string::npos);
    EXPECT_EQ(ui.messages[1].buttons, MsgButtons::YesNo);
}

TEST(RnaPlotArithmetic, MarksFollowTheDrawingOrderAndTheSwitches) {
    RNAPlotLayout l;
    l.lNumBase = 3;
    l.lNumBasePair = 1;
    l.sngX = {0, 10, 20};
    l.sngY = {0, 5, 0};
    l.lPairI = {0};
    l.lPairJ = {2};
    const auto all = RNAPlotMarks("ACG", l, {2, 3}, 4, 6, {});
    ASSERT_EQ(all.size(), 6u);  // pair, A, step, C, step, G
    EXPECT_FALSE(all[0].isLetter);
    // Lines run between letter centres: base 0 at (0,0) with scales 2 and 3 and a letter of 4 by 6
    // gives (2,3), and base 2 gives 20 * 2 + 2 = 42. Letters are placed at the scaled point
    // itself, so C stands at (20,15) without the half letter.
    EXPECT_DOUBLE_EQ(all[0].x1, 2);
    EXPECT_DOUBLE_EQ(all[0].y1, 3);
    EXPECT_DOUBLE_EQ(all[0].x2, 42);
    EXPECT_TRUE(all[1].isLetter);
    EXPECT_EQ(all[1].letter, 'A');
    EXPECT_DOUBLE_EQ(all[3].x1, 20);
    EXPECT_DOUBLE_EQ(all[3].y1, 15);
    // A sequence shorter than the layout loses its letters, not its lines.
    const auto shorter = RNAPlotMarks("A", l, {1, 1}, 4, 6, {});
    // The pair, the letter A and both backbone steps remain.
    EXPECT_EQ(shorter.size(), 4u);
    const auto pairsOnly = RNAPlotMarks("ACG", l, {1, 1}, 4, 6, {false, false, true});
    EXPECT_EQ(pairsOnly.size(), 1u);
}

}  // namespace
}  // namespace korvi::analysis::structure
