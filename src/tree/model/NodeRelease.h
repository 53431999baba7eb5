#pragma once
// Trees can be tens of thousands of levels deep (a caterpillar of 50,000
// tips), so a node must not free its subtree by the recursion of nested
// destructors: that would overflow the stack. Each node class calls this from
// its destructor; it empties the subtree level by level with an explicit stack.

#include <memory>
#include <utility>
#include <vector>

namespace korvi::tree {

template <class Node>
void ReleaseChildren(std::vector<std::unique_ptr<Node>>& children) noexcept {
    if (children.empty())
        return;
    std::vector<std::unique_ptr<Node>> pending;
    pending.swap(children);
    std::erase(pending, nullptr);
    while (!pending.empty()) {
        std::unique_ptr<Node> node = std::move(pending.back());
        pending.pop_back();
        for (auto& child : node->Children)
            if (child)  // a slot whose child was moved away is empty
                pending.push_back(std::move(child));
        node->Children.clear();
        // node dies here with no children of its own left
    }
}

}  // namespace korvi::tree
