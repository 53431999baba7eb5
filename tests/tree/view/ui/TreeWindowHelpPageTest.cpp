// The help page's part on the tree window names what the window offers: each
// menu path it gives ("Tree > Re-root the tree") is an item of the window's
// menus, and the range of font sizes it gives is the window's.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSpinBox>

#include <regex>
#include <set>
#include <string>

#include "support/QtApp.h"
#include "support/TempFolder.h"
#include "tree/view/ui/Naryform.h"

namespace korvi::tree {
namespace {

// The tree window's part of the help page: from its heading to the next.
std::string TreeWindowPart() {
    const std::string page = test::ReadWholeFile(std::string(KORVI_SOURCE_DIR) + "/doc/help/index.html");
    const std::size_t start = page.find("<h2 id=\"tree-window\">");
    if (start == std::string::npos) return "";
    return page.substr(start, page.find("<h2", start + 1) - start);
}

// "Menu > Item" for every item of the window's menus, without & marks.
std::set<std::string> MenuPaths(const Naryform& window) {
    std::set<std::string> paths;
    for (const QMenu* menu : window.findChild<QMenuBar*>()->findChildren<QMenu*>())
        for (const QAction* item : menu->actions())
            if (!item->isSeparator())
                paths.insert(QString(menu->title() + " > " + item->text()).remove(QLatin1Char('&')).toStdString());
    return paths;
}

TEST(TreeWindowHelpPage, NamesTheWindowsMenusAndFontSizes) {
    test::EnsureQApplication();
    const Naryform window;
    const std::string part = TreeWindowPart();
    ASSERT_FALSE(part.empty()) << "the help page has no part on the tree window";
    const std::set<std::string> paths = MenuPaths(window);
    const std::regex named(R"(<b>([^<>]+?) &gt; ([^<>]+)</b>)");
    int found = 0;
    for (auto at = std::sregex_iterator(part.begin(), part.end(), named); at != std::sregex_iterator(); ++at, ++found) {
        std::string item = (*at)[2];
        for (std::size_t space; (space = item.find('\n')) != std::string::npos;) item[space] = ' ';
        EXPECT_TRUE(paths.contains((*at)[1].str() + " > " + item)) << (*at)[0] << " is no item of the tree window";
    }
    EXPECT_GE(found, 5) << "the help page names few of the tree window's items";
    const QSpinBox* fontSize = window.findChild<QSpinBox*>("UpDownFontSize");
    const std::string range = std::to_string(fontSize->minimum()) + " to " + std::to_string(fontSize->maximum()) + " points";
    EXPECT_NE(part.find(range), std::string::npos) << "the help page gives other font sizes than " << range;
}

}  // namespace
}  // namespace korvi::tree
