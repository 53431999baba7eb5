/*
 * Checks two decisions made without any window: which selected text counts as a tree, with the
 * file extension then offered for it, and how large a preview page comes out for a given sheet.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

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
    // The extension is asked for only when the text is a tree, so the empty extension in the
    // rejected rows is never compared.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selection);
        EXPECT_EQ(IsTreeSelection(c.selection), c.tree);
        if (c.tree) {
            EXPECT_EQ(TreeFileExtension(c.selection, false), c.extension);
            EXPECT_EQ(TreeFileExtension(c.selection, true), "nex");
        }
    }
}

TEST(DisplayText, PreviewPagesHaveAreasOf120And60And30PercentOfThePage) {
    const PageTwips letter{12240, 15840}, a4Landscape{16838, 11906};
    EXPECT_EQ(PreviewPageTwips(letter, 0), letter);
    // An area ratio scales each side by its square root, rounded to the nearest twip: 12240 × √1.2
    // = 13408.2 gives 13408, and 15840 × √1.2 = 17351.9 gives 17352.
    EXPECT_EQ(PreviewPageTwips(letter, 1), (PageTwips{13408, 17352}));
    EXPECT_EQ(PreviewPageTwips(letter, 2), (PageTwips{9481, 12270}));
    EXPECT_EQ(PreviewPageTwips(letter, 3), (PageTwips{6704, 8676}));
    EXPECT_EQ(PreviewPageTwips(a4Landscape, 2), (PageTwips{13043, 9222}));
}

}  // namespace

