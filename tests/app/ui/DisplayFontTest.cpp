// Text that a command puts into the display starts in the display's own
// font and colour, whatever format the welcome page left at the caret.

#include "app/ui/LargeViewWindow.h"

#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>

#include <functional>
#include <memory>
#include <string>

#include "app/commands/ToolCommands.h"
#include "foundation/ui/RichTextBox.h"

using namespace korvi;
using namespace korvi::app;

namespace {

class DisplayFontTest : public LargeViewWindow {};

// Each way of showing text gets a window of its own, with the caret put on the red welcome title,
// and afterwards every piece of text is checked for leftovers of that format.
TEST_F(DisplayFontTest, NewTextTakesNoFormatFromTheWelcomePage) {
    // The lambdas capture by reference, so they act on the window that exists when they are
    // called, not on the one present here.
    const struct {
        const char* name;
        std::function<void()> show;
    } roads[] = {{"sequences opened into the buffer display",
                  [&] { OpenStartFile(*window, write("seqs.fa", ">a\nACGTACGT\n>b\nACGAACGA\n")); }},
                 {"a report", [&] { SetPlainDisplayText(display(), "Report line\nsecond line"); }}};
    const std::string welcome = display().toPlainText().toStdString();
    for (const auto& road : roads) {
        SCOPED_TRACE(road.name);
        window = std::make_unique<frmStart>();
        window->show();
        display().moveCursor(QTextCursor::Start);
        // Without red at the caret there would be no format to inherit, and the checks below would
        // prove nothing.
        ASSERT_EQ(display().currentCharFormat().foreground().color(), QColor(Qt::red)) << "the welcome title";
        road.show();
        ASSERT_NE(display().toPlainText().toStdString(), welcome);
        const double points = display().font().pointSizeF();
        for (QTextBlock block = display().document()->begin(); block.isValid(); block = block.next())
            for (auto it = block.begin(); !it.atEnd(); ++it) {
                const QTextCharFormat format = it.fragment().charFormat();
                EXPECT_NE(format.foreground().color(), QColor(Qt::red)) << it.fragment().text().toStdString();
                // A fragment without a size of its own follows the display's font, so only an
                // explicit size that differs is an error.
                EXPECT_FALSE(format.hasProperty(QTextFormat::FontPointSize) && format.fontPointSize() != points)
                    << format.fontPointSize() << " points: " << it.fragment().text().toStdString();
            }
    }
}

}  // namespace
