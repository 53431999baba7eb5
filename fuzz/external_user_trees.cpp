// Feeds arbitrary bytes as a user-tree file to the loader of the PHYLIP
// windows (names put under their short names) and of the PhyML window (names
// in their tree-safe form). Either the file is refused with a reason, or
// every tree starts with "(" and ends with ";" and names only the data's
// sequences.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "foundation/RunError.h"
#include "phylo/external/PhylipPlans.h"
#include "tree/model/TreeText.h"

using namespace korvi::phylo::external;

namespace {

void Load(const std::string& text, const std::vector<std::string>& names, const std::vector<std::string>& treeNames) {
    std::string problem;
    const std::vector<std::string> trees = PrepareUserTrees("fuzz.tre", text, names, treeNames, problem);
    if (trees.empty() != !problem.empty()) __builtin_trap();
    const std::set<std::string> known(treeNames.begin(), treeNames.end());
    for (const std::string& tree : trees) {
        if (tree.front() != '(' || tree.back() != ';') __builtin_trap();
        korvi::tree::RewriteTipLabels(tree, [&](std::string_view label) -> std::optional<std::string> {
            if (!known.count(std::string(label))) __builtin_trap();
            return std::nullopt;
        });
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::vector<std::string> names = {"Aspergillus1", "Aspergillus2", "Homo sapiens", "A", "B(2)"};
    try {
        Load(text, names, MakeShortNames(names).names);
        std::vector<std::string> safe;
        for (const std::string& name : names) safe.push_back(korvi::tree::NewickName(name));
        Load(text, names, safe);
    } catch (const korvi::RunError&) {
        // tree text the label reader refuses
    }
    return 0;
}
