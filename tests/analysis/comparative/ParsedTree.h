#pragma once
// The tree of a Newick text, for the tests of this folder; a text that does
// not read fails the test and gives no tree.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tree/model/NHTreeRead.h"

namespace korvi::analysis::comparative {

inline std::unique_ptr<tree::MyNode> ParsedTree(const std::string& newick) {
    std::unique_ptr<tree::MyNode> root;
    std::string error;
    EXPECT_TRUE(tree::ReadNHTree(newick, root, false, error, "")) << error;
    return root;
}

}  // namespace korvi::analysis::comparative
