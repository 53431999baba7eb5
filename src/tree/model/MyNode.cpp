#include "tree/model/MyNode.h"

#include <cstdlib>
#include <mutex>
#include <new>
#include <utility>

#include "foundation/HugePages.h"
#include "foundation/RaiseError.h"
#include "tree/model/NodeRelease.h"
#include "tree/model/TreeWalk.h"

namespace korvi::tree {

namespace {

// Under the address sanitizer every node is allocated on its own, so that a
// node used after it was freed is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif

// Hands out node-sized pieces of 4 MB blocks, takes freed pieces back on a
// list, and returns all blocks but the first when no node is left.
class NodePool {
public:
    void* take(std::size_t size) {
        if (!kPooled || size != sizeof(MyNode)) return ::operator new(size);
        const std::lock_guard<std::mutex> lock(mutex_);
        ++live_;
        if (freed_) {
            Freed* piece = freed_;
            freed_ = piece->next;
            return piece;
        }
        if (left_ < size) {
            void* block = std::aligned_alloc(kHugePage, kBlockBytes);
            if (!block) {
                --live_;
                throw std::bad_alloc();
            }
            AskForHugePages(block, kBlockBytes);
            blocks_.push_back(block);
            next_ = static_cast<char*>(block);
            left_ = kBlockBytes;
        }
        void* piece = next_;
        next_ += kPiece;
        left_ -= kPiece;
        return piece;
    }

    void give(void* node, std::size_t size) noexcept {
        if (!kPooled || size != sizeof(MyNode)) {
            ::operator delete(node);
            return;
        }
        const std::lock_guard<std::mutex> lock(mutex_);
        freed_ = new (node) Freed{freed_};
        if (--live_ > 0) return;
        // The first block stays, so that small trees made and freed one after
        // another do not map and clear a block each time.
        for (std::size_t k = 1; k < blocks_.size(); ++k) std::free(blocks_[k]);
        blocks_.resize(1);
        freed_ = nullptr;
        next_ = static_cast<char*>(blocks_[0]);
        left_ = kBlockBytes;
    }

private:
    struct Freed {
        Freed* next;
    };
    static constexpr std::size_t kHugePage = std::size_t{2} << 20;
    static constexpr std::size_t kBlockBytes = 2 * kHugePage;
    static constexpr std::size_t kPiece = (sizeof(MyNode) + alignof(MyNode) - 1) / alignof(MyNode) * alignof(MyNode);

    std::mutex mutex_;
    std::vector<void*> blocks_;
    Freed* freed_ = nullptr;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t live_ = 0;
};

NodePool& Pool() {
    static NodePool* pool = new NodePool;  // never destroyed: nodes may outlive static destruction
    return *pool;
}

// Pre-order walk without recursion; stops at the first node `visit` accepts.
// `descend` says whether the children of a node are searched.
template <class Visit, class Descend>
MyNode* FindPreOrder(MyNode& start, Visit visit, Descend descend) {
    std::vector<MyNode*> stack{&start};
    while (!stack.empty()) {
        MyNode* node = stack.back();
        stack.pop_back();
        if (MyNode* hit = visit(*node))
            return hit;
        if (!descend(*node))
            continue;
        for (auto it = node->Children.rbegin(); it != node->Children.rend(); ++it)
            stack.push_back(it->get());
    }
    return nullptr;
}

// The walks below stop at tips: what hangs below a tip is not part of the tree.
bool IsInner(const MyNode& node) { return !node.Tip; }

}  // namespace

void* MyNode::operator new(std::size_t size) { return Pool().take(size); }

void MyNode::operator delete(void* node, std::size_t size) noexcept { Pool().give(node, size); }

MyNode::~MyNode() { ReleaseChildren(Children); }

MyNode& MyNode::AppendChild(std::unique_ptr<MyNode> child) {
    child->Parent = this;
    Children.push_back(std::move(child));
    return *Children.back();
}

MyNode* MyNode::FindNode(const std::string& sCaption) {
    return FindPreOrder(
        *this, [&](MyNode& n) { return n.Caption == sCaption ? &n : nullptr; },
        [](const MyNode&) { return true; });
}

MyNode* MyNode::FindNodeIndex(std::int32_t lIndex) {
    // Only inner nodes can be found: a leaf answers none even for its own number.
    return FindPreOrder(
        *this, [&](MyNode& n) { return !n.Tip && n.Index == lIndex ? &n : nullptr; },
        [](const MyNode& n) { return !n.Tip; });
}

MyNode* MyNode::FindNodeParent(const std::string& sCaption) {
    return FindPreOrder(
        *this, [&](MyNode& n) { return n.Tip && n.Caption == sCaption ? n.Parent : nullptr; },
        [](const MyNode& n) { return !n.Tip; });
}

void MyNode::GetNumPair(std::int32_t& NumPair) const {
    std::vector<const MyNode*> stack{this};
    while (!stack.empty()) {
        const MyNode& node = *stack.back();
        stack.pop_back();
        if (node.Tip)
            continue;
        if (node.Children.size() < 2)
            Refuse(errnum::InvalidCall, "GetNumPair", "An inner node of the tree has fewer than two children.");
        const MyNode& c1 = *node.Children[0];
        const MyNode& c2 = *node.Children[1];
        const MyNode* c3 = node.Children.size() > 2 ? node.Children[2].get() : nullptr;
        const bool thirdIsLeaf = c3 && c3->Tip;
        if (c1.Tip && c2.Tip) {
            ++NumPair;
            if (c3)
                stack.push_back(c3);
        } else if (c1.Tip) {
            if (thirdIsLeaf)
                ++NumPair;
            stack.push_back(&c2);
        } else if (c2.Tip) {
            if (thirdIsLeaf)
                ++NumPair;
            stack.push_back(&c1);
        } else {
            stack.push_back(&c2);  // c1 is taken first
            stack.push_back(&c1);
        }
    }
}

void MyNode::GetOTUNameBelowNode() {
    WalkPostOrder(
        *this,
        [](MyNode& node) {
            if (node.Tip) {
                node.OTUName.push_back(node.Caption);
                return;
            }
            for (const auto& child : node.Children)
                node.OTUName.insert(node.OTUName.end(), child->OTUName.begin(), child->OTUName.end());
        },
        IsInner);
}

void MyNode::ScaleBranch(double SoftR) {
    WalkPostOrder(
        *this,
        [SoftR](MyNode& node) {
            if (!node.Tip) {
                if (node.Children.empty())
                    Refuse(errnum::InvalidCall, "ScaleBranch", "An inner node of the tree has no children.");
                node.Dist2Tip = node.Children[0]->BranchLen + node.Children[0]->Dist2Tip;
            }
            if (SoftR == 0.0)
                RaiseError(errnum::DivisionByZero, "ScaleBranch");
            node.BranchLen /= SoftR;
        },
        IsInner);
}

}  // namespace korvi::tree
