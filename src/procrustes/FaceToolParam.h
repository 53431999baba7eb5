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

}  // namespace korvi::procrustes
