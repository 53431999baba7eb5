#pragma once
// The picture of a secondary structure: every loop on a circle, every helix
// straight. Each loop is a polygon inscribed in its circle whose sides are
// the backbone steps between its bases and the pairs that close it and its
// branches; a pair is a side shared by the loop on either of its sides, so
// helices come out as ladders of squares. The 5' and 3' ends close the
// exterior loop by an undrawn side of one step. Where branches of a loop run
// into each other or into another part, that loop's circle is widened until
// no two bases come too close and no backbone steps cross.

#include <optional>
#include <string_view>
#include <vector>

namespace korvi::analysis::structure {

// The length of a backbone step and of a base pair in layout units.
inline constexpr double kLayoutStep = 15.0;

struct RnaLayoutPoints {
    std::vector<double> x;
    std::vector<double> y;  // grows downward on the screen
};

// The coordinates of every base of the dot-bracket structure; nothing when
// it is not a balanced structure or is empty.
std::optional<RnaLayoutPoints> LayoutRnaStructure(std::string_view structure);

}  // namespace korvi::analysis::structure
