#pragma once
// The choices of the landmark options window, as the analysis takes them.

namespace korvi::procrustes {

struct FaceToolParam {
    bool bOutMatrix = true;        // write the matched configurations of every pair
    bool bOutTree = true;          // build and show a tree from the distances
    bool bIs2D = true;             // x, y per landmark; else x, y, z
    bool bHasRowID = true;         // the first field of every line is a landmark label
    bool bHasColID = true;         // the first line of every file is a label row
    bool bCommaDelimited = false;  // fields separated by ","; else by runs of blanks

    bool operator==(const FaceToolParam&) const = default;
};

// The captions of the layout settings in the options window, which the
// reader names when a setting may not match the files.
inline constexpr const char* kLabelRowCaption = "Label in first row";
inline constexpr const char* kLabelColumnCaption = "Label in first column";
inline constexpr const char* kCommaCaption = "Comma-delimited";
inline constexpr const char* k2DCaption = "2D data (x, y)";
inline constexpr const char* k3DCaption = "3D data (x, y, z)";

}  // namespace korvi::procrustes
