/*
 * Parses tree text into nodes and writes nodes back as text closed by ";", so that tests can
 * compare trees as strings.
 */
#pragma once
// Helpers shared by the tree model tests.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "tree/model/NHTreeRead.h"

namespace korvi::tree::testing {

inline std::unique_ptr<MyNode> Read(const std::string& text) {
    std::unique_ptr<MyNode> root;
    std::string error;
    // ASSERT_TRUE needs a void function; after a failed read the caller still gets root, possibly
    // null.
    EXPECT_TRUE(ReadNHTree(text, root, false, error, "")) << error;
    return root;
}

inline std::string Write(const MyNode& root) {
    std::string text;
    double length = 0.0;
    TreeToNHString(root, text, length);
    return text + ";";
}

inline std::string Topology(const MyNode& root) {
    std::string text;
    TreeToNHTopology(root, text);
    return text + ";";
}

}  // namespace korvi::tree::testing
