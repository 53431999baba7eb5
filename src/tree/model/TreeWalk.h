#pragma once
// Walks over a tree without recursion: a caterpillar tree of 100,000 tips is
// as deep as it is wide, far deeper than the call stack allows.

#include <cstddef>
#include <vector>

namespace korvi::tree {

// Post-order: a node's children in order, then the node. The children of a
// node are walked only where `descend(node)` is true; the node itself is
// visited either way. Works on any node type with `Children` (owning
// pointers).
template <class Node, class Visit, class Descend>
void WalkPostOrder(Node& start, Visit visit, Descend descend) {
    struct Frame {
        Node* node;
        std::size_t next;
    };
    std::vector<Frame> stack{{&start, 0}};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next < top.node->Children.size() && descend(*top.node)) {
            Node* child = top.node->Children[top.next++].get();
            stack.push_back({child, 0});
            continue;
        }
        Node* done = top.node;
        stack.pop_back();
        visit(*done);
    }
}

}  // namespace korvi::tree
