// The grid window that shows a matrix: its row and column headers are cells
// of the grid, and a new matrix replaces the last one.

#include <gtest/gtest.h>

#include <QTableWidget>

#include "foundation/ui/frmDataTool.h"
#include "support/QtApp.h"

namespace korvi {
namespace {

TEST(frmDataTool, HeadersAreCellsOfTheGrid) {
    test::EnsureQApplication();
    numeric::Matrix codons(64, 3, 0.25);
    codons(0, 0) = 1.5;
    frmDataTool grid;
    grid.showModal = false;
    // The 64 data rows sit under a header row at grid row 0, so the grid has 65 rows and codons(0,
    // 0) lands in cell (1, 0).
    grid.MatrixWithColHeader(codons, 64, 3, {"Codon", "RSCU", "Freq"}, "Ref. codon freq. for E. coli", false, 4);
    EXPECT_EQ(grid.MSFlexGrid1->rowCount(), 65);
    EXPECT_EQ(grid.MSFlexGrid1->columnCount(), 3);
    EXPECT_EQ(grid.MSFlexGrid1->item(0, 1)->text(), "RSCU");
    EXPECT_EQ(grid.MSFlexGrid1->item(1, 0)->text(), "1.5");
    EXPECT_EQ(grid.MSFlexGrid1->item(1, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(grid.windowTitle(), "Ref. codon freq. for E. coli");

    numeric::Matrix m{{1, 2}, {3, 4}};
    // With both headers, m(r, c) goes to cell (r + 1, c + 1), so the 4 at m(1, 1) is read from (2,
    // 2). The corner belongs to neither header and holds no item.
    grid.MatrixWithRowColHeader(m, 2, 2, {"r1", "r2"}, {"c1", "c2"}, "both", true, 0);
    EXPECT_EQ(grid.MSFlexGrid1->rowCount(), 3);
    EXPECT_EQ(grid.MSFlexGrid1->item(0, 0), nullptr);
    EXPECT_EQ(grid.MSFlexGrid1->item(2, 0)->text(), "r2");
    EXPECT_EQ(grid.MSFlexGrid1->item(0, 2)->text(), "c2");
    EXPECT_EQ(grid.MSFlexGrid1->item(2, 2)->text(), "4");
    EXPECT_TRUE(grid.allowChange());

    // Row names take column 0 but no header row is added, so the grid shrinks from 3 rows to 2 and
    // the 4 moves to cell (1, 2).
    grid.MatrixWithRowHeader(m, 2, 2, {"r1", "r2"}, "rows", false, 9);
    EXPECT_EQ(grid.MSFlexGrid1->rowCount(), 2);
    EXPECT_EQ(grid.MSFlexGrid1->columnCount(), 3);
    EXPECT_EQ(grid.MSFlexGrid1->item(1, 2)->text(), "4");
}

}  // namespace
}  // namespace korvi
