// Two panes beside each other: their widths in twips, and a drag of the bar
// between them that moves the boundary.

#include <gtest/gtest.h>

#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include "foundation/ui/CSpliter.h"
#include "foundation/ui/TwoPaneLeftRight.h"
#include "foundation/ui/WinAPI.h"
#include "support/QtApp.h"

namespace korvi {
namespace {

TEST(TwoPaneLeftRight, PaneArithmeticInTwips) {
    // The bar's 40 come off before the share is taken: (10000 - 40) * 0.2 = 1992, the right pane
    // starts at 1992 + 40 = 2032 and gets the remaining 7968.
    const PaneSizes p = TwoPaneLeftRight::SizePanes(10000, 0.2, 40);
    EXPECT_DOUBLE_EQ(p.leftWidth, 1992);
    EXPECT_DOUBLE_EQ(p.rightLeft, 2032);
    EXPECT_DOUBLE_EQ(p.rightWidth, 7968);
    const double W = 10000;
    // A drag to 5 is held at the margin of 20, and one to W - 3 at W - 20, so neither pane can be
    // dragged shut.
    EXPECT_DOUBLE_EQ(TwoPaneLeftRight::SizePanes(W, TwoPaneLeftRight::DragShare(5, W, 20), 40).leftWidth,
                     (W - 40) * 20 / W);
    EXPECT_DOUBLE_EQ(TwoPaneLeftRight::SizePanes(W, TwoPaneLeftRight::DragShare(W - 3, W, 20), 40).leftWidth,
                     (W - 40) * (W - 20) / W);

    const CSpliter::Layout l = CSpliter::FrmLayout(10000, 6000, 300, 0, 2000, 0, 0, 5, 5);
    EXPECT_EQ(l.left.topLeft(), QPoint(4, 5));
    EXPECT_EQ(l.right.topLeft(), QPoint(2010, 5));
    EXPECT_EQ(l.left.height(), 6000 - 300 - 10);
}

TEST(TwoPaneLeftRight, DraggingTheBarMovesTheBoundary) {
    test::EnsureQApplication();
    QWidget form;
    form.resize(800, 600);
    auto* left = new QWidget(&form);
    auto* right = new QWidget(&form);
    auto* status = new QWidget(&form);
    status->setFixedHeight(20);
    TwoPaneLeftRight split;
    // The status widget's fixed height of 20 is taken from the form's 600, which leaves the panes
    // 580.
    ASSERT_TRUE(split.InitializeObj2(left, right, &form, status, 0.2f));
    const int bar = TwipsToPixelsX(&form, 40);
    EXPECT_EQ(left->height(), 580);
    EXPECT_EQ(right->height(), 580);
    EXPECT_NEAR(left->width(), (800 - bar) * 0.2, 1);
    EXPECT_EQ(right->x(), left->width() + bar);
    EXPECT_EQ(right->x() + right->width(), 800);

    // The bar is the gap between the panes, so the mouse events go to the form itself.
    const QPoint onBar(left->width() + bar / 2, 100);
    QTest::mousePress(&form, Qt::LeftButton, {}, onBar);
    EXPECT_TRUE(split.dragging());
    // Built by hand to carry the left button as held during the move; x = 400 of 800 gives the
    // share 0.5.
    QMouseEvent move(QEvent::MouseMove, QPointF(400, 100), QPointF(400, 100), Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(&form, &move);
    EXPECT_FLOAT_EQ(split.percentLeft(), 0.5f);
    EXPECT_NEAR(left->width(), (800 - bar) * 0.5, 1);
    QTest::mouseRelease(&form, Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_FALSE(split.dragging());
    // After the drag the left pane is about 400 wide, so x = 5 is far from the bar.
    QTest::mousePress(&form, Qt::LeftButton, {}, QPoint(5, 100));  // not on the bar
    EXPECT_FALSE(split.dragging());
}

}  // namespace
}  // namespace korvi
