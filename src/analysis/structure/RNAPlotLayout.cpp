#include "analysis/structure/RNAPlotLayout.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/structure/RnaFoldLib.h"
#include "foundation/FileUtil.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"

namespace korvi::analysis::structure {

namespace {

static_assert(std::endian::native == std::endian::little, "the plot-data file is written as the memory holds it");

template <typename T>
void Put(std::string& out, T value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    out.append(bytes, sizeof(T));
}

template <typename T>
void PutArray(std::string& out, const std::vector<T>& values) {
    Put<std::int16_t>(out, 1);
    Put<std::int32_t>(out, static_cast<std::int32_t>(values.size()));
    Put<std::int32_t>(out, 0);
    for (T v : values) Put<T>(out, v);
}

// Reads the record field by field, refusing as soon as a field cannot be
// what it claims to be.
class PlotDataReader {
public:
    explicit PlotDataReader(const std::string& bytes) : bytes_(bytes) {}

    template <typename T>
    bool Get(T& value) {
        if (bytes_.size() - pos_ < sizeof(T)) return false;
        std::memcpy(&value, bytes_.data() + pos_, sizeof(T));
        pos_ += sizeof(T);
        return true;
    }

    // An array of exactly `count` elements.
    template <typename T>
    bool GetArray(std::vector<T>& values, std::int32_t count) {
        std::int16_t dims = 0;
        std::int32_t elements = 0, lower = 0;
        if (!Get(dims) || !Get(elements) || !Get(lower) || dims != 1 || lower != 0 || elements != count)
            return false;
        if ((bytes_.size() - pos_) / sizeof(T) < static_cast<std::size_t>(count)) return false;
        values.resize(count);
        for (T& v : values) Get(v);
        return true;
    }

private:
    const std::string& bytes_;
    std::size_t pos_ = 0;
};

bool AllFinite(const std::vector<float>& values) {
    return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

bool IndicesName(const std::vector<std::int32_t>& values, std::int32_t count, std::int32_t bases) {
    return std::all_of(values.begin(), values.begin() + count, [&](std::int32_t v) { return v >= 0 && v < bases; });
}

bool RefuseWith(std::string& fault, const std::string& why) {
    fault = why;
    return false;
}

bool CheckedRecord(const std::string& bytes, RNAPlotLayout& r, std::string& fault) {
    PlotDataReader in(bytes);
    if (!in.Get(r.lNumBase) || !in.Get(r.lNumBasePair)) return RefuseWith(fault, "the file is too short");
    if (r.lNumBase < 1) return RefuseWith(fault, "it holds no bases");
    if (r.lNumBasePair < 0 || r.lNumBasePair > r.lNumBase / 2)
        return RefuseWith(fault, "its number of base pairs does not fit its number of bases");
    const std::int32_t pairSlots = r.lNumBasePair > 0 ? r.lNumBasePair : r.lNumBase / 2 + 1;
    if (!in.GetArray(r.sngX, r.lNumBase) || !in.GetArray(r.sngY, r.lNumBase) || !in.GetArray(r.lPairI, pairSlots) ||
        !in.GetArray(r.lPairJ, pairSlots) || !in.Get(r.sngWidth) || !in.Get(r.sngHeight) || !in.Get(r.dMFE))
        return RefuseWith(fault, "its arrays do not match its counts or the file is too short");
    if (!AllFinite(r.sngX) || !AllFinite(r.sngY) || !std::isfinite(r.sngWidth) || !std::isfinite(r.sngHeight) ||
        !std::isfinite(r.dMFE) || r.sngWidth < 0 || r.sngHeight < 0)
        return RefuseWith(fault, "its coordinates or dimensions are not valid numbers");
    if (!IndicesName(r.lPairI, r.lNumBasePair, r.lNumBase) || !IndicesName(r.lPairJ, r.lNumBasePair, r.lNumBase))
        return RefuseWith(fault, "a base pair names a base that is not in the plot");
    return true;
}


}  // namespace

bool GetRNAPlotLayout(const FoldSwitchValues& sw, double FoldT, std::string& seq, std::int32_t length,
                      RNAPlotLayout& layout) {
    if (length < 1 || static_cast<std::size_t>(length) > seq.size()) return false;
    RNAPlotLayout r;
    r.lNumBase = length;
    r.sngX.assign(length, 0.0f);
    r.sngY.assign(length, 0.0f);
    r.lPairI.assign(length / 2 + 1, 0);
    r.lPairJ.assign(length / 2 + 1, 0);
    std::string structure;
    const std::string folded = seq.substr(0, length);
    if (!FoldRNA(sw, folded, FoldT, structure, r.dMFE)) return false;
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
    std::int32_t error = 1;
    if (svg_rna_plot2(seq, structure, 1, length, r.sngX, r.sngY, minX, minY, maxX, maxY, r.lPairI, r.lPairJ,
                      r.lNumBasePair, error) != 1 ||
        error != 0)
        return false;
    if (r.lNumBasePair > 0) {
        r.lPairI.resize(r.lNumBasePair);
        r.lPairJ.resize(r.lNumBasePair);
    }
    for (float& x : r.sngX) x -= minX;
    for (float& y : r.sngY) y -= minY;
    r.sngWidth = maxX - minX;
    r.sngHeight = maxY - minY;
    for (std::int32_t k = 0; k < r.lNumBasePair; ++k) {
        --r.lPairI[k];
        --r.lPairJ[k];
    }
    layout = std::move(r);
    return true;
}

std::string RNAPlotDataBytes(const RNAPlotLayout& layout) {
    std::string out;
    Put(out, layout.lNumBase);
    Put(out, layout.lNumBasePair);
    PutArray(out, layout.sngX);
    PutArray(out, layout.sngY);
    PutArray(out, layout.lPairI);
    PutArray(out, layout.lPairJ);
    Put(out, layout.sngWidth);
    Put(out, layout.sngHeight);
    Put(out, layout.dMFE);
    return out;
}

std::optional<RNAPlotLayout> ParseRNAPlotData(const std::string& bytes, std::string& fault) {
    RNAPlotLayout r;
    if (!CheckedRecord(bytes, r, fault)) return std::nullopt;
    return r;
}

void WriteRNAPlotData(const std::string& path, const RNAPlotLayout& layout) {
    ReplaceFileContent(path, RNAPlotDataBytes(layout));
}

PlotScales ScalesToFit(float pictureWidth, float pictureHeight, float layoutWidth, float layoutHeight) {
    PlotScales s;
    if (layoutWidth > 0) s.x = pictureWidth * 0.9f / layoutWidth;
    if (layoutHeight > 0) s.y = pictureHeight * 0.9f / layoutHeight;
    return s;
}

int LinePixels(float lineWidth) { return static_cast<int>(std::nearbyint(lineWidth)); }

float PictureWidthFor(float scaleX, float layoutWidth, float nodeWidth, float viewportWidth) {
    return std::max(scaleX * layoutWidth + nodeWidth, viewportWidth);
}

ScrollSetting ScrollBarFor(float viewportExtent, float pictureExtent) {
    ScrollSetting s;
    if (viewportExtent + 32767 < pictureExtent) {
        s.maximum = 32767;
        s.unit = pictureExtent / 32767;
    } else {
        s.unit = 1;
        s.maximum = viewportExtent > pictureExtent
                        ? 100
                        : static_cast<std::int32_t>(std::nearbyint(pictureExtent - viewportExtent));
    }
    s.maximum = std::max(s.maximum, 100);
    s.largeChange = s.maximum / 10;
    s.smallChange = s.maximum / 100;
    return s;
}

std::string SeqListEntry(std::int32_t index, std::int32_t count, const std::string& name) {
    const std::string number = std::to_string(index + 1);
    const std::size_t digits = std::to_string(count).size();
    return std::string(digits > number.size() ? digits - number.size() : 0, '0') + number + ". " + name;
}

bool ConfirmVisibility(const PlotVisibility& visible) {
    if (visible.backbone || visible.bases) return true;
    if (!visible.pairs) {
        host().message("You have set the options to make everything invisible. I assume that this is not what you "
                       "intended and have ignored your request.",
                       MsgButtons::OK, MsgIcon::None, "Warning");
        return false;
    }
    return host().message("You have set the options to make neither the bases nor the backbone visible. Is this "
                          "really what you want?.",
                          MsgButtons::YesNo, MsgIcon::None, "Warning") == MsgResult::Yes;
}

std::vector<PlotMark> RNAPlotMarks(const std::string& seq, const RNAPlotLayout& layout, const PlotScales& scale,
                                   float nodeWidth, float nodeHeight, const PlotVisibility& visible) {
    std::vector<PlotMark> marks;
    const auto n = static_cast<std::size_t>(std::max(layout.lNumBase, 0));
    if (n == 0) return marks;
    std::vector<double> x(n), y(n);
    for (std::size_t i = 0; i < n; ++i) {
        x[i] = static_cast<double>(layout.sngX[i]) * scale.x;
        y[i] = static_cast<double>(layout.sngY[i]) * scale.y;
    }
    auto line = [&](std::size_t a, std::size_t b) {
        marks.push_back({false, x[a] + nodeWidth / 2.0, y[a] + nodeHeight / 2.0, x[b] + nodeWidth / 2.0,
                         y[b] + nodeHeight / 2.0, 0});
    };
    auto letter = [&](std::size_t i) {
        // A sequence shorter than the layout (a file of another sequence)
        // simply has no letter there.
        if (visible.bases && i < seq.size()) marks.push_back({true, x[i], y[i], 0, 0, seq[i]});
    };
    if (visible.pairs)
        for (std::int32_t k = 0; k < layout.lNumBasePair; ++k) line(layout.lPairI[k], layout.lPairJ[k]);
    letter(0);
    for (std::size_t i = 1; i < n; ++i) {
        if (visible.backbone) line(i - 1, i);
        letter(i);
    }
    return marks;
}

std::string MFECaption(double energy) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", energy);
    return std::string("MFE = ") + text;
}

std::string RNAPlotCitation() {
    return "The RNA folding and secondary structure display were generated from KORVI (KORVI team 2013), which uses "
           "algorithms in the popular Vienna RNA folding library (Hofacker et al. 1994, 1998)." +
           kCrLf + kCrLf +
           "Hofacker, I. L., W. Fontana, P. F. Stadler, L. S. Bonhoeffer, M. Tacker, and P. Schuster. 1994. Fast "
           "folding and comparison of RNA secondary structures. Monatshefte fur Chemie 125:167-188." +
           kCrLf +
           "Hofacker, I. L., M. Fekete, C. Flamm, M. A. Huynen, S. Rauscher, P. E. Stolorz, and P. F. Stadler. 1998. "
           "Automatic detection of conserved RNA structure elements in complete RNA virus genomes. Nucleic Acids "
           "Research 26:3825-3836." +
           kCrLf + "KORVI team. 2013. KORVI: a workbench for molecular sequence and molecular-evolution analysis." +
           kCrLf;
}

}  // namespace korvi::analysis::structure
