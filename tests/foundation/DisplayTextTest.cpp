#include <gtest/gtest.h>

#include "foundation/DisplayText.h"

using namespace korvi;

namespace {

TEST(DisplayText, ATreeSelectionEndsWithItsLastCloseAndSemicolonOrOneCharacterLater) {
    struct Case {
        std::string selection;
        bool tree;
        std::string extension;  // offered for PHYLIP
    };
    const Case cases[] = {
        {"(a,b);", true, "dnd"},
        {"(a,b);\n", true, "dnd"},
        {"(a,b); ", true, "dnd"},
        {"(a,b);\n\n", false, ""},
        {"(a,b);;", true, "nhm"},
        {"(a,b);(a,c);", true, "dnd"},
        {"(a,b); x", false, ""},
        {"a;b", false, ""},
        {"", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(IsTreeSelection(c.selection), c.tree);
        if (c.tree) {
            EXPECT_EQ(TreeFileExtension(c.selection, false), c.extension);
            EXPECT_EQ(TreeFileExtension(c.selection, true), "nex");
        }
    }
}

TEST(DisplayText, PreviewPagesHaveAreasOf120And60And30PercentOfALetterPage) {
    EXPECT_EQ(PreviewPageTwips(0), (PageTwips{12240, 15840}));
    EXPECT_EQ(PreviewPageTwips(1), (PageTwips{13408, 17352}));
    EXPECT_EQ(PreviewPageTwips(2), (PageTwips{9481, 12270}));
    EXPECT_EQ(PreviewPageTwips(3), (PageTwips{6704, 8676}));
}

}  // namespace
