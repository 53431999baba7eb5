#include "tree/view/TreePrintBands.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/view/NaryLayout.h"

namespace korvi::tree {

namespace {

constexpr std::size_t kMostPages = 255;

[[noreturn]] void RefusePages(double pages) {
    Refuse(errnum::Overflow, "PrintPicturePaged",
           "The picture would fill " + PlainNumberText(pages) + " pages; at most " + std::to_string(kMostPages) +
               " can be printed. Please print a smaller part of it.");
}

// The foot of a band from `top` that no row kept whole crosses, as low as
// `foot`; none when a row reaches over the whole band. Rows are sorted by
// their tops, so the first row found across a foot is the highest of them,
// and the next try is just above it.
std::optional<double> FootBetweenRows(double top, double foot, const std::vector<Rows>& rows) {
    for (;;) {
        const auto crossing =
            std::find_if(rows.begin(), rows.end(), [foot](const Rows& row) { return row.top < foot && row.bottom > foot; });
        if (crossing == rows.end())
            return foot;
        if (crossing->top <= top)
            return std::nullopt;
        foot = crossing->top;
    }
}

// Where the page after a full band from `top` to `foot` begins: at the
// highest row that began inside the band and that its foot cuts, so that the
// row is whole on the next page; at the foot when there is none.
double TopAfterCut(double top, double foot, const std::vector<Rows>& rows) {
    const auto cut = std::find_if(rows.begin(), rows.end(), [top, foot](const Rows& row) {
        return row.top > top && row.top < foot && row.bottom > foot;
    });
    return cut == rows.end() ? foot : cut->top;
}

// Above its first row and below its lowest a picture shows nothing (its
// lines end at rows): no page is given to that. A picture without rows is
// printed whole.
Rows RowsShown(double height, const std::vector<Rows>& sortedRows) {
    if (sortedRows.empty())
        return {0, height};
    Rows shown{sortedRows.front().top, 0};
    for (const Rows& row : sortedRows)
        shown.bottom = std::max(shown.bottom, row.bottom);
    return shown;
}

}  // namespace

std::vector<Rows> RowsKeptWhole(const TreePicture& picture, double textHeight, double lineWidth) {
    std::vector<Rows> rows;
    for (const auto& text : picture.Texts)
        rows.push_back({text.y, text.y + textHeight});
    for (const auto& line : picture.Lines)
        if (line.y1 == line.y2)
            rows.push_back({line.y1 - lineWidth / 2, line.y1 + lineWidth / 2});
    return rows;
}

std::vector<Rows> PageBands(double height, double pageHeight, std::vector<Rows> keptWhole) {
    if (!(pageHeight > 0))
        RaiseError(errnum::InvalidCall, "PrintPicturePaged", "A page has no height to print on.");
    // A picture beyond the pages at their full height is refused before its
    // joins are sought.
    if (const double fullPages = std::ceil(height / pageHeight); !(fullPages <= static_cast<double>(kMostPages)))
        RefusePages(fullPages);
    // A row taller than a page is kept as far as a page reaches: it opens a
    // page, which shows it from its top.
    for (Rows& row : keptWhole)
        row.bottom = std::min(row.bottom, row.top + pageHeight);
    std::sort(keptWhole.begin(), keptWhole.end(), [](const Rows& a, const Rows& b) { return a.top < b.top; });
    const Rows shown = RowsShown(height, keptWhole);
    std::vector<Rows> bands;
    for (double top = std::max(0.0, shown.top); top < height && top < shown.bottom;) {
        const double pageFoot = top + pageHeight;
        if (pageFoot >= height) {
            bands.push_back({top, height});
            break;
        }
        if (const std::optional<double> foot = FootBetweenRows(top, pageFoot, keptWhole)) {
            bands.push_back({top, *foot});
            top = *foot;
        } else {
            // Rows overlap all the way up the page (names larger than their
            // spacing): the page is full, and the next one repeats the rows
            // its foot cuts.
            bands.push_back({top, pageFoot});
            top = TopAfterCut(top, pageFoot, keptWhole);
        }
    }
    if (bands.size() > kMostPages)
        RefusePages(static_cast<double>(bands.size()));
    return bands;
}

}  // namespace korvi::tree
