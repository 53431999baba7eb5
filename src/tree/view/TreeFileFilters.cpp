/*
 * Reads the text of a tree file into the type, Newick string and branch flag that the window
 * draws. What goes wrong on the way is gathered in `problem`, and a non-empty one is refused at
 * the end.
 */
#include "tree/view/TreeFileFilters.h"

#include "foundation/CatchError.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "tree/model/Phylogeny.h"
#include "tree/view/NaryLayout.h"

namespace korvi::tree {

WindowTreeText FilteredFileTree(const std::string& path, const std::string& text, TreeFileFilter filter) {
    WindowTreeText tree;
    std::string problem;
    const std::optional<CaughtError> caught = CatchRunError([&] {
        std::string source = TrimWhiteSpace(text);
        if (!PrepareTreeString(tree.type, source, tree.newick, tree.noBranch, problem))
            return;
        if (filter == TreeFileFilter::Consensus) {
            tree.type = TreeTypeNH0Dated1MRC2::MRC;
            tree.noBranch = true;
        }
        problem = TreeReadProblem(tree.type, tree.newick);
    });
    if (caught) {
        // An error that is not a refusal goes on unchanged, so it is never reported as an
        // unreadable file.
        if (!caught->refusal)
            RaiseAgain(*caught);
        problem = caught->description;
    }
    if (!problem.empty())
        Refuse(errnum::InvalidCall, "FilteredFileTree", UnreadableTreeFileSentence(path, problem));
    return tree;
}

}  // namespace korvi::tree
