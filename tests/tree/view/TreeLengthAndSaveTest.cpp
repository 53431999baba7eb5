// Trees the window cannot draw are refused naming the length, and the tree
// editor's save leaves the user's file whole when the disk is full.

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "foundation/FileUtil.h"
#include "support/RunErrorChecks.h"
#include "support/ScriptedHost.h"
#include "support/TempFolder.h"
#include "tree/model/NHTreeRead.h"
#include "tree/view/NaryLayout.h"
#include "tree/view/UserTreeEdit.h"

namespace korvi::tree {
namespace {

using Type = TreeTypeNH0Dated1MRC2;

// A one-letter name measures 132 wide (100 * 1 + 32) and every text is 195 high, so the layout
// gets the same sizes on any machine, without a font.
TextSize MeasureByLength(const std::string& text) { return {100.0 * static_cast<double>(text.size()) + 32, 195}; }

// Spells out the whole sentence so that the tests compare it exactly. `from` goes in unchanged and
// has to carry its own article, as in "the root" or "this node".
std::string BeyondFinite(const std::string& from, const std::string& leaf) {
    return "The length from " + from + " to the leaf " + leaf +
           " is not a finite number: its branch lengths add up to more than the largest number, 1.8e308.";
}

// Every branch is a finite number; what matters is the sum along a path.
TEST(TreeLengths, ALeafBeyondAFiniteLengthFromTheRootIsRefusedNamingIt) {
    struct Case {
        const char* tree;
        const char* leaf;  // "" when the tree is drawn
    };
    // Each literal is below the largest double, so only a sum can overflow. In the first tree a
    // lies 1.79e308 + 1.79e308 from the root, in the second 1e308 + 1.2e308 plus a few ones, and
    // in the third the sum runs to minus infinity. In the fourth the two long branches lie on
    // different paths and are never added together.
    const std::vector<Case> cases = {
        {"((a:1.79e308,b:1):1.79e308,c:1,d:1);", "a"},
        {"(c:1,((x:1,(b:1,a:1.2e308):1):1e308,d:1):1);", "a"},
        {"((a:-1.79e308,b:1):-1.79e308,c:1);", "a"},
        {"((a:1.79e308,b:1):1,c:1.79e308,d:1);", ""},  // long, but every path is finite
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        // An empty reason is also what TreeReadProblem has to return for a tree that can be drawn,
        // so one comparison serves both kinds of case.
        const std::string reason = *c.leaf ? BeyondFinite("the root", c.leaf) : "";
        EXPECT_EQ(TreeReadProblem(Type::NH, c.tree), reason);
        NaryLayout layout(MeasureByLength);
        // The ASSERT leaves only the lambda when it fails, so the checks after it still run.
        const CaughtError e = test::Raised([&] {
            ASSERT_TRUE(layout.PrepareTree(Type::NH, c.tree, false, false, nullptr));
            layout.RedrawTree(false);
        });
        if (*c.leaf) {
            EXPECT_TRUE(e.refusal);
            EXPECT_EQ(e.description, "The tree cannot be read. " + reason + " Please correct the tree text.");
        } else {
            EXPECT_EQ(e.number, 0) << e.description;
            EXPECT_EQ(layout.Picture.Texts.size(), 4u) << "every leaf drawn with its name";
        }
    }
}

TEST(TreeLengths, ATreeHandedToTheWindowOrReRootedBeyondAFiniteLengthIsRefused) {
    std::unique_ptr<MyNode> root;
    std::string reason;
    // Reading the text succeeds although a lies beyond a finite length, so here the refusal has to
    // come from PrepareTree2.
    ASSERT_TRUE(ReadNHTree("((a:1.79e308,b:1):1.79e308,c:1,d:1);", root, false, reason, ""));
    NaryLayout handed(MeasureByLength);
    EXPECT_REFUSAL(handed.PrepareTree2(Type::NH, "", root, 4, false, false, false));
    EXPECT_NO_THROW(handed.PrepareTree2(Type::NH, "", root, 4, true, false, false)) << "a cladogram has no lengths";

    // Finite from the root, but from the (a,b) node d lies two long branches away.
    const std::string tree = "(((a:1,b:1):1.79e308,c:1):1,(d:1.79e308,e:1):1);";
    // From the root d is 1 + 1.79e308 away, which is finite. From the (a,b) node the path is
    // 1.79e308 + 1 + 1 + 1.79e308, which overflows, while e at 1.79e308 + 3 does not, so d is the
    // leaf named.
    NaryLayout layout(MeasureByLength);
    ASSERT_TRUE(layout.PrepareTree(Type::NH, tree, false, false, nullptr));
    layout.RedrawTree(false);
    // Zero doubles as "not found", which the ASSERT below relies on. The inner node wanted is the
    // one whose first child is a.
    std::size_t ab = 0;
    for (std::size_t i = 0; i < layout.NodeLabels.size(); ++i)
        if (const MyNode* node = layout.NodeLabels[i].Source;
            node && !node->Tip && node->Children.front()->Caption == "a")
            ab = i;
    ASSERT_NE(ab, 0u);
    const CaughtError e = test::Raised([&] { layout.ReRootAtLabel(ab, false); });
    EXPECT_TRUE(e.refusal);
    EXPECT_EQ(e.description, BeyondFinite("this node", "d"));
    EXPECT_EQ(layout.sNHTree, tree) << "the tree stays as it was";
}

TEST(TreeEditorSave, AFullDiskLeavesTheUsersTreeFileWhole) {
    test::TempFolder folder;
    test::ScriptedHost ui;
    test::UseHost use(ui);
    const std::string path = folder / "old.DND";
    const std::string old = "((old_a:1,old_b:2):3,old_c:4);\n";
    test::WriteWholeFile(path, old);
    UserTreeEditor editor(UserTreeEditor::Mode{});
    ASSERT_TRUE(editor.PlotUserTree("((A,B),(C,D),E);"));
    // The answer has to be waiting before SaveTree asks for a file. It names the existing file, so
    // the save would replace the old tree.
    ui.answerFile(path);
    {
        // The block keeps the planned fault alive for the save alone, and it is gone before the
        // file is read back below.
        PlannedFileFault full({FileStep::Write, ENOSPC, 4});
        EXPECT_TRUE_ERROR(editor.SaveTree(), errnum::DiskFull);
    }
    EXPECT_EQ(test::ReadWholeFile(path), old);
}

}  // namespace
}  // namespace korvi::tree
