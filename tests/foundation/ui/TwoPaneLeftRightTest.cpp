#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <QWidget>

#include "foundation/ui/CSpliter.h"
#include "foundation/ui/TwoPaneLeftRight.h"
#include "foundation/ui/WinAPI.h"
#include "foundation/ui/frmDataTool.h"
#include "support/QtApp.h"

namespace korvi {
namespace {

TEST(PaneSplitters, PaneArithmeticInTwips) {
    const PaneSizes p = TwoPaneLeftRight::SizePanes(10000, 0.2, 40);
    EXPECT_DOUBLE_EQ(p.leftWidth, 1992);
    EXPECT_DOUBLE_EQ(p.rightLeft, 2032);
    EXPECT_DOUBLE_EQ(p.rightWidth, 7968);
    const double W = 10000;
    EXPECT_DOUBLE_EQ(TwoPaneLeftRight::SizePanes(W, TwoPaneLeftRight::DragShare(5, W, 20), 40).leftWidth,
                     (W - 40) * 20 / W);
    EXPECT_DOUBLE_EQ(TwoPaneLeftRight::SizePanes(W, TwoPaneLeftRight::DragShare(W - 3, W, 20), 40).leftWidth,
                     (W - 40) * (W - 20) / W);

    const CSpliter::Layout l = CSpliter::FrmLayout(10000, 6000, 300, 0, 2000, 0, 0, 5, 5);
    EXPECT_EQ(l.left.topLeft(), QPoint(4, 5));
    EXPECT_EQ(l.right.topLeft(), QPoint(2010, 5));
    EXPECT_EQ(l.left.height(), 6000 - 300 - 10);
}

TEST(PaneSplitters, DraggingTheBarMovesTheBoundary) {
    test::EnsureQApplication();
    QWidget form;
    form.resize(800, 600);
    auto* left = new QWidget(&form);
    auto* right = new QWidget(&form);
    auto* status = new QWidget(&form);
    status->setFixedHeight(20);
    TwoPaneLeftRight split;
    ASSERT_TRUE(split.InitializeObj2(left, right, &form, status, 0.2f));
    const int bar = TwipsToPixelsX(&form, 40);
    EXPECT_EQ(left->height(), 580);
    EXPECT_EQ(right->height(), 580);
    EXPECT_NEAR(left->width(), (800 - bar) * 0.2, 1);
    EXPECT_EQ(right->x(), left->width() + bar);
    EXPECT_EQ(right->x() + right->width(), 800);

    const QPoint onBar(left->width() + bar / 2, 100);
    QTest::mousePress(&form, Qt::LeftButton, {}, onBar);
    EXPECT_TRUE(split.dragging());
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 100), QPointF(400, 100), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&form, &move);
    EXPECT_FLOAT_EQ(split.percentLeft(), 0.5f);
    EXPECT_NEAR(left->width(), (800 - bar) * 0.5, 1);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_FALSE(split.dragging());
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(5, 100));  // not on the bar
    EXPECT_FALSE(split.dragging());
}

TEST(DataTool, HeadersAreCellsOfTheGrid) {
    test::EnsureQApplication();
    numeric::Matrix codons(64, 3, 0.25);
    codons(0, 0) = 1.5;
    frmDataTool grid;
    grid.showModal = false;
    grid.MatrixWithColHeader(codons, 64, 3, {"Codon", "RSCU", "Freq"}, "Ref. codon freq. for E. coli", false, 4);
    EXPECT_EQ(grid.MSFlexGrid1->rowCount(), 65);
    EXPECT_EQ(grid.MSFlexGrid1->columnCount(), 3);
    EXPECT_EQ(grid.MSFlexGrid1->item(0, 1)->text(), "RSCU");
    EXPECT_EQ(grid.MSFlexGrid1->item(1, 0)->text(), "1.5");
    EXPECT_EQ(grid.MSFlexGrid1->item(1, 0)->textAlignment(), int(Qt::AlignHCenter | Qt::AlignVCenter));
    EXPECT_EQ(grid.windowTitle(), "Ref. codon freq. for E. coli");

    numeric::Matrix m{{1, 2}, {3, 4}};
    grid.MatrixWithRowColHeader(m, 2, 2, {"r1", "r2"}, {"c1", "c2"}, "both", true, 0);
    EXPECT_EQ(grid.MSFlexGrid1->rowCount(), 3);
    EXPECT_EQ(grid.MSFlexGrid1->item(0, 0), nullptr);
    EXPECT_EQ(grid.MSFlexGrid1->item(2, 0)->text(), "r2");
    EXPECT_EQ(grid.MSFlexGrid1->item(0, 2)->text(), "c2");
    EXPECT_EQ(grid.MSFlexGrid1->item(2, 2)->text(), "4");
    EXPECT_TRUE(grid.allowChange());

    grid.MatrixWithRowHeader(m, 2, 2, {"r1", "r2"}, "rows", false, 9);
    EXPECT_EQ(grid.MSFlexGrid1->rowCount(), 2);
    EXPECT_EQ(grid.MSFlexGrid1->columnCount(), 3);
    EXPECT_EQ(grid.MSFlexGrid1->item(1, 2)->text(), "4");
}

}  // namespace
}  // namespace korvi
