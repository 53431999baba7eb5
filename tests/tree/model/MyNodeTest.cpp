/*
 * Exercises the tree node types: searching, counting and scaling on MyNode trees, the ring records
 * of TreeNodePool, and the release and reuse of nodes. The first tests read small Newick trees and
 * check results worked out by hand. The later ones build long chains and large batches of nodes,
 * because faults in freeing or in handing out memory show only at such sizes or with several
 * threads at work. There each node carries a number of its own, so a node handed out twice would
 * be seen as a wrong number.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/RunErrorChecks.h"
#include "tree/model/NAryNode.h"
#include "tree/model/TreeNode.h"
#include "tree/model/TreeTestUtil.h"

namespace korvi::tree {
namespace {

using testing::Read;

// Leaves take the indexes 0 to 3 and inner nodes follow from 4 in pre-order. The searches differ
// in what they look at: by caption, inner nodes and leaves both count; by index, only inner nodes;
// by parent, only the captions of leaves.
TEST(MyNodeSearch, FindsByCaptionIndexAndParent) {
    auto root = Read("((a,b)a,(c,d));");  // root 4, inner 5 (caption a) and 6
    EXPECT_EQ(root->FindNode("a"), root->Children[0].get()) << "the ancestor comes first in pre-order";
    EXPECT_EQ(root->FindNodeIndex(4), root.get());
    EXPECT_EQ(root->FindNodeIndex(6), root->Children[1].get());
    EXPECT_EQ(root->FindNodeIndex(0), nullptr) << "leaves are never found by index";
    EXPECT_EQ(root->FindNodeParent("c"), root->Children[1].get());
    EXPECT_EQ(root->FindNodeParent("zz"), nullptr);

    auto flat = Read("(x,(y,z)w);");
    EXPECT_EQ(flat->FindNodeParent("x"), flat.get());
    EXPECT_EQ(flat->FindNodeParent("w"), nullptr) << "inner captions are not compared";
}

TEST(MyNodeGetNumPair, CountsCherries) {
    // A pair is two leaves under the same node, and they need not be neighbours: in (a,(b,c),d)
    // the leaves a and d make one and b and c the other. A lone leaf gives 0, while an inner node
    // with a single child is refused.
    const struct {
        const char* tree;
        int pairs;
    } cases[] = {{"((a,b),(c,d));", 2}, {"(a,(b,c));", 1}, {"(a,b,(c,d));", 2}, {"(a,(b,c),d);", 2}};
    for (const auto& c : cases) {
        std::int32_t n = 0;
        Read(c.tree)->GetNumPair(n);
        EXPECT_EQ(n, c.pairs) << c.tree;
    }
    MyNode leaf;
    leaf.Tip = true;
    std::int32_t n = 0;
    leaf.GetNumPair(n);
    EXPECT_EQ(n, 0);

    MyNode single;
    single.AppendChild(std::make_unique<MyNode>()).Tip = true;
    EXPECT_REFUSAL(single.GetNumPair(n));
}

TEST(MyNodeOTUNames, ListsLeavesBelowEveryNodeAndAppendsAgain) {
    auto root = Read("((a,b),c);");
    root->GetOTUNameBelowNode();
    EXPECT_EQ(root->OTUName, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(root->Children[0]->OTUName, (std::vector<std::string>{"a", "b"}));
    root->GetOTUNameBelowNode();
    // Each node appends its children's lists after they have grown themselves. On the second call
    // leaf a holds two names, the inner node goes from 2 to 2 + 4 = 6, and the root adds that and
    // c's 2 to its own 3. Call it once for each tree if plain lists are wanted.
    EXPECT_EQ(root->OTUName.size(), 11u) << "the lists are not cleared first: 3 + (2 + 4) + (1 + 1)";
}

TEST(MyNodeScaleBranch, DividesLengthsAndSetsAges) {
    auto root = Read("((a:2,b:2):2,c:4);");
    root->ScaleBranch(2);
    MyNode& inner = *root->Children[0];
    EXPECT_DOUBLE_EQ(inner.Children[0]->BranchLen, 1);
    EXPECT_DOUBLE_EQ(inner.Children[1]->BranchLen, 1);
    EXPECT_DOUBLE_EQ(inner.BranchLen, 1);
    EXPECT_DOUBLE_EQ(root->Children[1]->BranchLen, 2);
    // Dist2Tip is taken from the scaled lengths: 1 for the inner node, and 1 + 1 = 2 for the root,
    // the same as through c, whose length is now 4 / 2.
    EXPECT_DOUBLE_EQ(inner.Dist2Tip, 1);
    EXPECT_DOUBLE_EQ(root->Dist2Tip, 2);

    auto other = Read("((a:2,b:2):2,c:4);");
    EXPECT_TRUE_ERROR(other->ScaleBranch(0), errnum::DivisionByZero);
    EXPECT_DOUBLE_EQ(other->Children[1]->BranchLen, 4) << "nothing is scaled before the failure";

    // A new MyNode is not a tip by default, so without children it is neither a valid leaf nor a
    // valid inner node.
    MyNode childless;  // an inner node without children
    EXPECT_REFUSAL(childless.ScaleBranch(1));
}

TEST(TreeNodeRecords, RingsAndCheckedArrays) {
    TreeNodePool pool;
    TreeNode& inner = pool.NewInnerNode(5);
    // An inner node is three records linked in a circle, so three steps lead back to the start.
    // All carry the same index, and the pool counts each record.
    EXPECT_EQ(inner.NextNode->NextNode->NextNode, &inner);
    EXPECT_EQ(inner.NextNode->Index, 5);
    EXPECT_EQ(pool.size(), 3u);

    TreeNode& leaf = pool.NewNode();
    EXPECT_TRUE_ERROR(leaf.GetNodeDist(0)) << "no arrays before DimDW";
    // DimDW(3) makes the entries 0 to 2 valid and the weights start at 0; index 3 and negative
    // ones raise an error.
    leaf.DimDW(3);
    leaf.SetNodeDist(2, 1.5);
    leaf.SetNodeWeight(0, 0.25);
    EXPECT_DOUBLE_EQ(leaf.GetNodeDist(2), 1.5);
    EXPECT_DOUBLE_EQ(leaf.GetNodeWeight(0), 0.25);
    EXPECT_DOUBLE_EQ(leaf.GetNodeWeight(1), 0.0);
    EXPECT_TRUE_ERROR(leaf.SetNodeWeight(3, 1));
    EXPECT_TRUE_ERROR(leaf.GetNodeDist(-1));
}

TEST(NodeRelease, DeepChainsAreFreedWithoutRecursion) {
    // A chain far deeper than any stack would survive through nested destructors.
    auto root = std::make_unique<MyNode>();
    MyNode* tail = root.get();
    // AppendChild returns the node just added, so the tail moves down one level at each step.
    for (int i = 0; i < 200'000; ++i)
        tail = &tail->AppendChild(std::make_unique<MyNode>());
    root.reset();

    auto drawing = std::make_unique<NAryNode>();
    NAryNode* end = drawing.get();
    for (int i = 0; i < 200'000; ++i) {
        end->Children.push_back(std::make_unique<NAryNode>());
        end = end->Children.back().get();
    }
    end->Box.Text = "leaf";
    drawing.reset();
}

// Nodes come from shared blocks: freed ones are handed out again, several
// blocks' worth live side by side, and a tree freed whole leaves the pool
// ready for the next.
TEST(MyNodePool, NodesKeepTheirOwnDataThroughFreeingAndReuse) {
    for (int round = 0; round < 2; ++round) {
        std::vector<std::unique_ptr<MyNode>> nodes;
        for (int k = 0; k < 60'000; ++k) {
            nodes.push_back(std::make_unique<MyNode>());
            nodes.back()->Index = k;
            // The caption is too long for the string's inline buffer and so owns heap memory; two
            // nodes sharing a place would spoil each other's text as well as the index.
            nodes.back()->Caption = "node number " + std::to_string(k) + " with a name too long to keep inline";
        }
        // Freeing every other node leaves gaps between live ones, so the refill is tested next to
        // neighbours that must not change.
        for (std::size_t k = 0; k < nodes.size(); k += 2) nodes[k].reset();
        for (std::size_t k = 0; k < nodes.size(); k += 2) {
            nodes[k] = std::make_unique<MyNode>();
            // Refilled nodes get negative numbers, which tells them from the odd ones kept from
            // the first fill; those must still have their captions.
            nodes[k]->Index = -static_cast<int>(k);
        }
        for (std::size_t k = 0; k < nodes.size(); ++k) {
            ASSERT_EQ(nodes[k]->Index, k % 2 ? static_cast<int>(k) : -static_cast<int>(k));
            if (k % 2) {
                ASSERT_EQ(nodes[k]->Caption.substr(0, 12), "node number ");
            }
        }
    }
}

// Trees made and freed on several threads at once (the searches of a
// resampling) take their nodes from the one pool: no node is handed to two
// of them.
TEST(MyNodePool, ThreadsTakingAndFreeingNodesAtOnceKeepTheirOwn) {
    constexpr int kThreads = 4, kNodes = 20'000;
    // Each thread adds only to its own element, so no lock is needed, and the totals are read
    // after all threads have been joined.
    std::vector<int> wrong(kThreads, 0);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&wrong, t] {
            // The ranges of the threads do not overlap: thread 2 marks its node 5 with 2 * 20,000
            // + 5 = 40,005. A node given to two threads would therefore carry a number foreign to
            // one of them.
            const auto mark = [t](std::size_t k) { return t * kNodes + static_cast<int>(k); };
            std::vector<std::unique_ptr<MyNode>> nodes(kNodes);
            for (std::size_t k = 0; k < nodes.size(); ++k) {
                nodes[k] = std::make_unique<MyNode>();
                nodes[k]->Index = mark(k);
            }
            for (std::size_t k = 0; k < nodes.size(); k += 2) nodes[k].reset();
            for (std::size_t k = 0; k < nodes.size(); k += 2) {
                nodes[k] = std::make_unique<MyNode>();
                nodes[k]->Index = mark(k);
            }
            for (std::size_t k = 0; k < nodes.size(); ++k) wrong[static_cast<std::size_t>(t)] += nodes[k]->Index != mark(k);
        });
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
}

}  // namespace
}  // namespace korvi::tree
