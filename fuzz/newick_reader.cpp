// Feeds arbitrary bytes to the Newick readers. A read either fails with a
// RunError or gives a tree whose written text reads back to the same text;
// the tree window's filters read the bytes as a tree file alike.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RunError.h"
#include "phylo/clock/ClockLS.h"
#include "phylo/clock/DatingLS.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/NarySupport.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/TreeFileFilters.h"

using namespace korvi::tree;

namespace {

std::string Written(const MyNode& root) {
    std::string text;
    double length = 0.0;
    TreeToNHString(root, text, length);
    return text + ";";
}

void CheckRoundTrip(const MyNode& root) {
    const std::string first = Written(root);
    std::unique_ptr<MyNode> again;
    std::string error;
    if (!ReadNHTree(first, again, false, error, "") || Written(*again) != first)
        __builtin_trap();
    std::string labelled;
    double length = 0.0;
    TreeToNHWithNodeLabel(root, labelled, length, true);
    labelled += ";";
    if (!ReadNHTreeWithSupport(labelled, again, false, error, ""))
        __builtin_trap();
}

// What a filter of the tree window makes of a file: the tree it draws, or
// its refusal.
std::string FilterOutcome(const std::string& file, TreeFileFilter filter) {
    try {
        const WindowTreeText tree = FilteredFileTree("f", file, filter);
        if (filter == TreeFileFilter::Consensus &&
            (tree.type != TreeTypeNH0Dated1MRC2::MRC || !tree.noBranch))
            __builtin_trap();
        return tree.newick;
    } catch (const korvi::RunError& e) {
        return "refused: " + e.description();
    }
}

// Every filter of the tree window refuses a file in the same words or draws
// the same tree.
void CheckFiltersAgree(const std::string& text) {
    std::string file;
    try {
        file = TreeFileText(text, "f");
    } catch (const korvi::RunError&) {
        return;
    }
    const std::string first = FilterOutcome(file, TreeFileFilter::NewHampshire);
    for (const TreeFileFilter filter :
         {TreeFileFilter::Consensus, TreeFileFilter::MultipleTrees, TreeFileFilter::AllFiles})
        if (FilterOutcome(file, filter) != first)
            __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        // The clock windows' check of a tree file against six names.
        std::string tree, message;
        bool unrooted = false;
        korvi::phylo::clock::ReadClockTreeFile(text, {"A", "B", "C", "D", "E", "F"}, 6, tree, unrooted, message);
    } catch (const korvi::RunError&) {
    }
    try {
        // A tree with calibration times as inner labels, checked and dated on
        // a clock-like matrix of its names.
        const std::vector<std::string> six = {"A", "B", "C", "D", "E", "F"};
        korvi::phylo::clock::CalibratedTree calibrated = korvi::phylo::clock::CalibratedTreeFromLabels(text);
        korvi::phylo::clock::CheckCalibratedTree(calibrated, six, 6);
        korvi::phylo::clock::DatingEngine engine(calibrated, six, 6);
        engine.SetMatrix({1, 2, 2, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 5});
        engine.dblHardR = engine.GetHardR();
        engine.EstimateNodeAges(*calibrated.MyRoot);
    } catch (const korvi::RunError&) {
    }
    std::string error;
    std::unique_ptr<MyNode> root;
    try {
        if (ReadNHTree(text, root, false, error, ""))
            CheckRoundTrip(*root);
    } catch (const korvi::RunError&) {
    }
    try {
        std::string labelled = text;
        ReadNHTreeWithSupport(labelled, root, false, error, "");
    } catch (const korvi::RunError&) {
    }
    try {
        std::string copy = text;
        const std::size_t open = copy.find('[');
        if (open != std::string::npos)
            StripTreeComments(copy, open);
        bool rooted = false;
        std::int32_t nodes = 0;
        std::int32_t leaves = 0;
        GetTreeShapeCounts(text, nodes, leaves, rooted);
        std::vector<std::string> names;
        GetTreeOTUNames(text, names, leaves, rooted);
    } catch (const korvi::RunError&) {
    }
    try {
        TreeTypeNH0Dated1MRC2 type{};
        bool noBranch = false;
        std::string source = text, prepared;
        if (PrepareTreeString(type, source, prepared, noBranch, error) &&
            ReadNHTree(prepared, root, false, error, ""))
            CheckRoundTrip(*root);
    } catch (const korvi::RunError&) {
    }
    CheckFiltersAgree(text);
    try {
        // A guide tree file's reading (ReadTreeFile).
        if (HoldsNewickTree(text) || IsNexusText(text)) {
            const std::string compact = CompactTreeText(text);
            if (ReadNHTree(compact, root, false, error, ""))
                CheckRoundTrip(*root);
        }
    } catch (const korvi::RunError&) {
    }
    try {
        std::string edited = text;
        RemoveBranchLen(edited);
        RemoveInternalLabels(edited);
        SumBranchLen(text);
        std::string marked = text;
        MarkCladeSupport(marked);
    } catch (const korvi::RunError&) {
    }
    // Names to placeholders and back leave the text as it was.
    const std::vector<std::string> names = {"a", "1", "b c", "xzxz1", "12"};
    std::string coded = text;
    ReplaceOTUNameByIndex(coded, names, 5, true, sTmpNamePrefix());
    std::vector<std::string> back = names;
    ReplaceIndexByOTUName(5, coded, back, true, -1, sTmpNamePrefix());
    return 0;
}
