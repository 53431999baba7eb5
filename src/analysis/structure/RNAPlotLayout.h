#pragma once
// The plot of one folded sequence: its layout, the plot-data file that
// stores it, and the plain arithmetic of the plot window (scales, line
// widths, scroll bars, list entries) and of its drawing, so that all of it
// runs and is tested without a display.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/structure/SecondaryStruct.h"

namespace korvi::analysis::structure {

// The layout of one folded sequence, in the library's units with the
// smallest x and y at 0. Without pairs the pair arrays keep the length they
// were made with (lNumBase \ 2 + 1) and are not read.
struct RNAPlotLayout {
    std::int32_t lNumBase = 0;
    std::int32_t lNumBasePair = 0;
    std::vector<float> sngX;
    std::vector<float> sngY;
    std::vector<std::int32_t> lPairI;  // 0-based first base of each pair
    std::vector<std::int32_t> lPairJ;  // 0-based second base
    float sngWidth = 0;                // largest x
    float sngHeight = 0;               // largest y
    double dMFE = 0;

    bool operator==(const RNAPlotLayout&) const = default;
};

// Folds the sequence and lays the structure out; false when the fold or the
// layout failed (`layout` then holds nothing useful).
bool GetRNAPlotLayout(const FoldSwitchValues& sw, double FoldT, std::string& seq, std::int32_t length,
                      RNAPlotLayout& layout);

// The plot-data file: the record from the first byte, little-endian, each
// array as a descriptor (1 dimension, element count, lower bound 0) and its
// elements.
std::string RNAPlotDataBytes(const RNAPlotLayout& layout);
// The layout a plot-data file holds, every count, index and number checked
// before anything is allocated; nothing, with `fault` saying why, when the
// bytes are not such a record. Bytes after the record are not read.
std::optional<RNAPlotLayout> ParseRNAPlotData(const std::string& bytes, std::string& fault);
// Replaces the file with the record, whole or not at all (ReplaceFileContent).
void WriteRNAPlotData(const std::string& path, const RNAPlotLayout& layout);

// Picture units per layout unit so that the layout fills 90 % of the
// picture in each direction; 1 in a direction in which the layout has no
// extent.
struct PlotScales {
    float x = 1;
    float y = 1;
};
PlotScales ScalesToFit(float pictureWidth, float pictureHeight, float layoutWidth, float layoutHeight);

// The whole pixels a line width is drawn with (a half goes to the even one).
int LinePixels(float lineWidth);

// The picture's width after a change of the x scale or of the letter size:
// wide enough for the scaled layout and one letter, never narrower than the
// viewport.
float PictureWidthFor(float scaleX, float layoutWidth, float nodeWidth, float viewportWidth);

struct ScrollSetting {
    std::int32_t maximum = 100;
    std::int32_t largeChange = 10;
    std::int32_t smallChange = 1;
    float unit = 1;  // picture units the picture moves per unit of the bar
};
// The bar that moves a picture of the extent inside a viewport of the extent.
ScrollSetting ScrollBarFor(float viewportExtent, float pictureExtent);

// The entry of sequence `index` (0-based) in a list of `count`: its number,
// zero-padded to the digits of the count, ". " and the name.
std::string SeqListEntry(std::int32_t index, std::int32_t count, const std::string& name);

struct PlotVisibility {
    bool bases = true;
    bool backbone = true;
    bool pairs = true;
};
// Warns when nothing would be drawn and asks when neither bases nor backbone
// would be (through the Host); true when the drawing should go on.
bool ConfirmVisibility(const PlotVisibility& visible);

// What a drawing of the layout puts on the picture, in drawing order: pair
// lines, then per base the backbone step that reaches it and its letter.
// Letters are placed by their top-left corner, lines join letter-cell
// centres; y grows downward.
struct PlotMark {
    bool isLetter = false;
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // a letter's corner is (x1, y1)
    char letter = 0;
};
std::vector<PlotMark> RNAPlotMarks(const std::string& seq, const RNAPlotLayout& layout, const PlotScales& scale,
                                   float nodeWidth, float nodeHeight, const PlotVisibility& visible);

// "MFE = " and the energy with up to 15 significant digits.
std::string MFECaption(double energy);

// The text of "Suggested citation".
std::string RNAPlotCitation();

}  // namespace korvi::analysis::structure
