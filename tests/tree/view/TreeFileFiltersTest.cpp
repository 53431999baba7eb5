// The filters of "View Tree Files" read a file alike: each accepts, refuses
// (in the same words) and draws the same tree, over the Newick reader's fuzz
// corpus, the project's tree files and the odd files below; and each keeps
// its kind of tree (a consensus tree's supports and its save as .MRC).

#include "tree/view/TreeFileFilters.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "foundation/CatchError.h"
#include "support/RunErrorChecks.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/NaryLayout.h"

namespace korvi::tree {
namespace {

namespace fs = std::filesystem;
using Type = TreeTypeNH0Dated1MRC2;

const TreeFileFilter kFilters[] = {TreeFileFilter::NewHampshire, TreeFileFilter::Consensus,
                                   TreeFileFilter::MultipleTrees, TreeFileFilter::AllFiles};

const std::string kFiles = std::string(KORVI_TEST_DATA) + "/tree/files/";

// What a filter made of a file: the refusal's sentence, or the tree it asks
// the window to draw and the tree the window reads from it (tips and clades,
// with the supports of a consensus tree).
struct FilterOutcome {
    std::string refusal;
    WindowTreeText tree;
    std::string drawn;
};

// The drawn tree as text: every node's caption (a tip's name), the support
// of every inner node of a consensus tree.
std::string DrawnTree(const MyNode& node, bool supports) {
    if (node.Tip) return node.Caption;
    std::string text = "(";
    for (const auto& child : node.Children) text += (text.size() > 1 ? "," : "") + DrawnTree(*child, supports);
    text += ")";
    if (supports) text += "[" + std::to_string(static_cast<long long>(node.BootstrapVal)) + "]";
    return text;
}

FilterOutcome Read(const std::string& path, TreeFileFilter filter) {
    FilterOutcome outcome;
    const std::optional<CaughtError> caught =
        CatchRunError([&] { outcome.tree = FilteredFileTree(path, ReadTreeFileText(path), filter); });
    if (caught) {
        EXPECT_TRUE(caught->refusal) << path << ": " << caught->description;
        outcome.refusal = caught->description;
        return outcome;
    }
    std::unique_ptr<MyNode> root;
    std::string reason;
    EXPECT_TRUE(ReadTreeForWindow(outcome.tree.type, outcome.tree.newick, root, reason)) << path << ": " << reason;
    if (root) outcome.drawn = DrawnTree(*root, outcome.tree.type == Type::MRC);
    return outcome;
}

// Every filter over one file: the same refusal, or the same tree; the
// consensus filter draws that tree as a consensus tree. That kind is the one
// difference between the filters: none other is documented.
void ExpectFiltersAgree(const std::string& path) {
    SCOPED_TRACE(path);
    std::map<TreeFileFilter, FilterOutcome> outcomes;
    for (const TreeFileFilter filter : kFilters) outcomes[filter] = Read(path, filter);
    const FilterOutcome& plain = outcomes[TreeFileFilter::NewHampshire];
    for (const TreeFileFilter filter : kFilters) {
        const FilterOutcome& other = outcomes[filter];
        SCOPED_TRACE(static_cast<int>(filter));
        EXPECT_EQ(other.refusal, plain.refusal);
        if (!plain.refusal.empty() || !other.refusal.empty()) continue;
        EXPECT_EQ(other.tree.newick, plain.tree.newick);
        if (filter == TreeFileFilter::Consensus) {
            EXPECT_EQ(other.tree.type, Type::MRC);
            EXPECT_TRUE(other.tree.noBranch);
            if (plain.tree.type == Type::MRC) {
                EXPECT_EQ(other.drawn, plain.drawn);
            }
            continue;
        }
        EXPECT_EQ(other.tree.type, plain.tree.type);
        EXPECT_EQ(other.tree.noBranch, plain.tree.noBranch);
        EXPECT_EQ(other.drawn, plain.drawn);
    }
}

std::vector<std::string> FilesUnder(const fs::path& folder, const std::vector<std::string>& extensions) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        if (!entry.is_regular_file()) continue;
        const std::string extension = entry.path().extension().string();
        if (extensions.empty() || std::find(extensions.begin(), extensions.end(), extension) != extensions.end())
            files.push_back(entry.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
}

TEST(TreeFileFilters, EveryFilterReadsTheNewickReadersFuzzCorpusAlike) {
    const std::vector<std::string> corpus = FilesUnder(fs::path(KORVI_SOURCE_DIR) / "fuzz/corpus/newick_reader", {});
    ASSERT_GT(corpus.size(), 100u);
    for (const std::string& path : corpus) ExpectFiltersAgree(path);
}

TEST(TreeFileFilters, EveryFilterReadsTheProjectsTreeFilesAlike) {
    std::vector<std::string> files = FilesUnder(KORVI_TEST_DATA, {".nwk", ".dnd", ".nex", ".tre", ".nhm", ".mrc"});
    for (const std::string& path : FilesUnder(fs::path(KORVI_SOURCE_DIR) / "examples", {".dnd"})) files.push_back(path);
    ASSERT_GT(files.size(), 40u);
    for (const std::string& path : files) ExpectFiltersAgree(path);
}

// Files other programs and editors write, each drawn (as the reference tree
// ((Alpha,Beta),Gamma)) or refused in words by every filter alike.
TEST(TreeFileFilters, OddFilesAreDrawnOrRefusedAlike) {
    const std::string wide = "cannot be read as a tree file: the text is UTF-";
    const struct {
        const char* file;
        const char* drawnOrRefusal;
    } cases[] = {
        {"reference.dnd", "((Alpha,Beta),Gamma)"},
        {"tree-bom.dnd", "((Alpha,Beta),Gamma)"},
        {"tree-count-line.dnd", "((Alpha,Beta),Gamma)"},  // the count line of a user-tree file
        {"tree-quoted-bracket.dnd", "((Al[pha,Beta),Gamma)"},
        {"nexus-trees-bom.nex", "((Alpha,Beta),Gamma)"},
        {"nexus-trees-cr.nex", "((Alpha,Beta),Gamma)"},
        {"translate-clean.nex", "((Alpha,Beta),Gamma)"},
        {"inner-label-colon.nwk", "((Alpha,Beta),Gamma)"},
        {"inner-label-plain.nwk", "((Alpha,Beta),Gamma)"},
        {"tree-u16le-bom.dnd", "UTF-16, two bytes"},
        {"tree-u16be-bom.dnd", "UTF-16, two bytes"},
        {"tree-u16le-nobom.dnd", "UTF-16, two bytes"},
        {"tree-u16be-nobom.dnd", "UTF-16, two bytes"},
        {"tree-u32le-bom.dnd", "UTF-32, four bytes"},
        {"tree-u32be-nobom.dnd", "UTF-32, four bytes"},
        {"translate-no-commas.nex", "holds more than a number and a name"},
        {"translate-nul.nex", "in the TRANSLATE table holds a control character (code 0)"},
        {"tree-no-semicolon.nex", "A TREE statement is not closed by \";\" before the END of its block."},
    };
    for (const auto& c : cases) {
        const std::string path = kFiles + c.file;
        SCOPED_TRACE(path);
        ExpectFiltersAgree(path);
        const FilterOutcome outcome = Read(path, TreeFileFilter::NewHampshire);
        if (outcome.refusal.empty()) {
            EXPECT_EQ(outcome.drawn, c.drawnOrRefusal);
            continue;
        }
        EXPECT_NE(outcome.refusal.find(c.drawnOrRefusal), std::string::npos) << outcome.refusal;
        EXPECT_NE(outcome.refusal.find(path), std::string::npos) << outcome.refusal;
        if (std::string(c.file).find("-u") != std::string::npos) {
            EXPECT_NE(outcome.refusal.find(wide), std::string::npos) << outcome.refusal;
        }
    }
}

// Each filter draws its kind of tree: the consensus filter a consensus tree
// (supports shown, saved as .MRC, no branch lengths), the others the kind the
// tree's labels tell.
TEST(TreeFileFilters, EachFilterKeepsItsKindOfTree) {
    const std::string consensus = "((A:[100]0.1,B:[100]0.1):[95]0.1,(C:[100]0.1,D:[100]0.1):[60]0.1);\n";
    const std::string supportLabels = "((A:0.1,B:0.2)0.95:0.05,(C:0.3,D:0.4)0.6:0.06);\n";
    const std::string plain = "((A:0.1,B:0.2):0.05,(C:0.3,D:0.4):0.06);\n";
    const struct {
        const std::string& text;
        TreeFileFilter filter;
        Type type;
        bool noBranch;
        const char* extension;
        std::vector<std::string> supports;  // the support labels drawn
    } cases[] = {
        {consensus, TreeFileFilter::Consensus, Type::MRC, true, "MRC", {"95", "60"}},
        {consensus, TreeFileFilter::NewHampshire, Type::MRC, true, "MRC", {"95", "60"}},
        {consensus, TreeFileFilter::AllFiles, Type::MRC, true, "MRC", {"95", "60"}},
        {supportLabels, TreeFileFilter::Consensus, Type::MRC, true, "MRC", {"95", "60"}},
        {supportLabels, TreeFileFilter::NewHampshire, Type::MRC, false, "MRC", {"95", "60"}},
        {supportLabels, TreeFileFilter::AllFiles, Type::MRC, false, "MRC", {"95", "60"}},
        {plain, TreeFileFilter::Consensus, Type::MRC, true, "MRC", {}},
        {plain, TreeFileFilter::NewHampshire, Type::NH, false, "DND", {}},
        {plain, TreeFileFilter::AllFiles, Type::NH, false, "DND", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text + " under filter " + std::to_string(static_cast<int>(c.filter)));
        const WindowTreeText tree = FilteredFileTree("tree.txt", c.text, c.filter);
        EXPECT_EQ(tree.type, c.type);
        EXPECT_EQ(tree.noBranch, c.noBranch);
        NaryLayout layout(
            [](const std::string& text) { return TextSize{100.0 * static_cast<double>(text.size()), 195}; });
        ASSERT_TRUE(layout.PrepareTree(tree.type, tree.newick, tree.noBranch, false, nullptr));
        layout.RedrawTree(false);
        EXPECT_EQ(layout.KeptTextExtension(), c.extension);
        std::vector<std::string> supports;
        for (const auto& text : layout.Picture.Texts)
            if (text.text == "95" || text.text == "60") supports.push_back(text.text);
        EXPECT_EQ(supports, c.supports);
    }
}

}  // namespace
}  // namespace korvi::tree
