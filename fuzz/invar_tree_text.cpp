// Feeds arbitrary bytes as the text of a tree file to the cut of the
// invariant-site options. Either the text is refused with a reason, or the
// tree starts with "(", ends with ";", holds no blank and no comment, and
// reads as a Newick tree.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "phylo/saturation/InvarTree.h"
#include "tree/model/NHTreeRead.h"
#include "tree/model/TreeText.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::string tree = korvi::phylo::CutTreeFromFileText(text, why);
    if (tree.empty() == why.empty()) __builtin_trap();
    if (tree.empty()) return 0;
    if (tree.front() != '(' || tree.back() != ';') __builtin_trap();
    if (tree.find_first_of(" []") != std::string::npos) __builtin_trap();
    std::string flat = tree;
    korvi::tree::RemoveChars(flat, "\r\n\t");
    std::unique_ptr<korvi::tree::MyNode> root;
    std::string error;
    // A RunError escaping here is a tree the cut let through unread.
    if (!korvi::tree::ParseNHTreeText(flat, root, error)) __builtin_trap();
    return 0;
}
