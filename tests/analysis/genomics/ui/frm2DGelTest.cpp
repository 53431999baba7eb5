// The 2-D gel window: dots drawn by class where their proteins' values put
// them, labels toggled by clicks, copies with and without the labels, a
// redraw that clears what a copy wrote, and a gel of one protein.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QMimeData>
#include <QSpinBox>

#include "analysis/genomics/ui/frm2DGel.h"
#include "support/QtApp.h"
#include "support/ScriptedHost.h"
#include "support/ui/WindowDriving.h"

namespace korvi::analysis::genomics {
namespace {

// Counts the pure black pixels in the dot square whose top left corner is given. The square is cut
// off at the right and bottom edges of the image, but left and top must not be negative. The ten
// dot classes all differ in their number of black pixels, so the count tells which one was drawn.
int BlackPixels(const QImage& image, int left, int top) {
    int black = 0;
    for (int y = top; y < top + kGelDotSide && y < image.height(); ++y)
        for (int x = left; x < left + kGelDotSide && x < image.width(); ++x)
            if (image.pixel(x, y) == qRgb(0, 0, 0)) ++black;
    return black;
}

class GelWindow : public ::testing::Test {
protected:
    void SetUp() override { test::EnsureQApplication(); }
    test::ScriptedHost ui;
    // Declared after the host it refers to, so that it is built later and destroyed first.
    test::UseHost use{ui};
};

TEST_F(GelWindow, DotsLabelsAndCopies) {
    // Given pI 9 with index 0.05 first, then pI 5 with index 0.95.
    frm2DGel w({9, 5}, {2, 8}, {0.05, 0.95}, {"nine", "five"}, {90, 20}, 2);
    // The size is set before the first showing, which fixes it as the minimum.
    w.resize(600, 500);
    w.show();
    EXPECT_EQ(w.minimumSize(), w.size()) << "the size at the first showing is the smallest";
    const GelDotPlaces& at = w.places();
    ASSERT_EQ(at.x.size(), 2u);
    // The window sorts by pI, so from here on index 0 is "five" and index 1 is "nine", the reverse
    // of the order given.
    EXPECT_EQ(w.data().names, (std::vector<std::string>{"five", "nine"}));
    EXPECT_EQ(at.x[0], 0) << "the lowest pI at the left edge";
    EXPECT_EQ(at.y[1], 0) << "the shortest distance at the top";
    EXPECT_GT(at.x[1], 300);
    // Index 0.95 falls in class 10 with 161 black pixels, index 0.05 in class 1 with 8; this also
    // shows that the classes moved with their proteins in the sort.
    EXPECT_EQ(BlackPixels(w.gelImage(), at.x[0], at.y[0]), 161) << "the pI-5 protein has the class-10 dot";
    EXPECT_EQ(BlackPixels(w.gelImage(), at.x[1], at.y[1]), 8);

    auto* spinner = test::Control<QSpinBox>(w, "UpDownFontSize");
    EXPECT_EQ(spinner->value(), 8);
    EXPECT_EQ(spinner->minimum(), 8);
    EXPECT_EQ(spinner->maximum(), 48);

    // Three pixels right of and below the corner lie inside the dot's square. The first click
    // shows the label and the same click again hides it.
    w.Picture1_MouseDown(at.x[1] + 3, at.y[1] + 3);
    EXPECT_TRUE(w.labelShowing(1));
    EXPECT_FALSE(w.labelShowing(0));
    auto* label = w.findChild<QLabel*>("lblProteinName(1)");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text().toStdString(), "nine, 9.0, 90.0kDa");
    w.Picture1_MouseDown(at.x[1] + 3, at.y[1] + 3);
    EXPECT_FALSE(w.labelShowing(1));
    w.Picture1_MouseDown(at.x[1] + 20, at.y[1] + 3);
    EXPECT_FALSE(w.labelShowing(1)) << "a click past the square changes nothing";

    // Kept as the picture without captions, against which the copies and the redraw are compared.
    const QImage plain = w.gelImage();
    // The answer is given before the click because the copy reports itself in a message.
    ui.answerMessage(MsgResult::OK);
    w.cmdCopy_Click();
    EXPECT_EQ(ui.messages.back().text,
              "Gel copied. You may now go to a grpahic program such MS PowerPoint and click Paste.");
    const QMimeData* copied = QApplication::clipboard()->mimeData();
    ASSERT_NE(copied, nullptr);
    // The clipboard may hand the image back in another pixel format, so it is converted first and
    // the comparison is about the pixels.
    EXPECT_EQ(qvariant_cast<QImage>(copied->imageData()).convertToFormat(plain.format()), plain);
    EXPECT_GT(copied->data("image/x-emf").size(), 100);

    ui.answerMessage(MsgResult::OK);
    w.cmdCopyWithLabel_Click();
    EXPECT_EQ(w.gelImage(), plain) << "no label showing: the same picture";

    w.Picture1_MouseDown(at.x[0] + 3, at.y[0] + 3);
    spinner->setValue(20);
    EXPECT_EQ(w.findChild<QLabel*>("lblProteinName(0)")->font().pointSize(), 20);
    ui.answerMessage(MsgResult::OK);
    w.cmdCopyWithLabel_Click();
    // Once its caption is written into the picture, the label itself is hidden.
    EXPECT_FALSE(w.labelShowing(0));
    EXPECT_NE(w.gelImage(), plain) << "the caption is written into the picture";
    EXPECT_EQ(qvariant_cast<QImage>(QApplication::clipboard()->mimeData()->imageData())
                  .convertToFormat(plain.format()),
              w.gelImage());
    spinner->setValue(8);  // the label's size sets the room the gel keeps
    test::Click(w, "cmdRedraw");
    EXPECT_EQ(w.gelImage(), plain) << "a redraw clears the written captions";
    test::Click(w, "cmdExit");
    EXPECT_FALSE(w.isVisible());
}

// A single pI and a single distance have no range to spread over, so the dot goes to the middle on
// both axes. The exact place depends on the label's room, hence the loose bounds.
TEST_F(GelWindow, OneProteinStandsInTheMiddle) {
    frm2DGel w({6}, {3}, {1}, {"only"}, {12}, 1);
    w.resize(600, 500);
    w.show();
    const GelDotPlaces& at = w.places();
    ASSERT_EQ(at.x.size(), 1u);
    EXPECT_GT(at.x[0], 100);
    EXPECT_GT(at.y[0], 100);
    EXPECT_EQ(BlackPixels(w.gelImage(), at.x[0], at.y[0]), 161) << "an index of 1 gets the class-10 dot";
}

}  // namespace
}  // namespace korvi::analysis::genomics
