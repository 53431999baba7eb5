#pragma once
// How a tree's picture is cut into pages when it is printed on several: each
// page shows the next band of the picture, and a join between two pages lies
// between rows of names, never through one, so that every name is whole on
// the page that shows it.

#include <vector>

namespace korvi::tree {

class TreePicture;

// A stretch of a picture from `top` down to `bottom`, in its units (twips,
// y growing downward).
struct Rows {
    double top = 0;
    double bottom = 0;
};

// What a page join must not cut through: each text of the picture, from its
// top down `textHeight`, and each horizontal line with its `lineWidth`.
std::vector<Rows> RowsKeptWhole(const TreePicture& picture, double textHeight, double lineWidth);

// The bands of a picture `height` tall, one a page of `pageHeight`: from its
// first row down to its lowest, so that no page is blank, each band as tall
// as the page unless a row kept whole would cross its foot; then it ends
// just above that row, which opens the next band. Where no join can pass
// between the rows (rows that overlap each other all the way up the page),
// the band fills the page and the next one begins with the highest row its
// foot cuts, so that bands overlap by less than a row. A row taller than a
// page opens a page, which shows as much of it as it can hold. More than 255
// pages are refused (error 6).
std::vector<Rows> PageBands(double height, double pageHeight, std::vector<Rows> keptWhole);

}  // namespace korvi::tree
