#pragma once
// Felsenstein's weighted (standardised) independent contrasts of continuous
// characters on trees with branch lengths, and the regressions through the
// origin between every two characters' contrasts.

#include <cstdint>
#include <string>
#include <vector>

#include "numeric/Matrix.h"

namespace korvi::tree {
class MyNode;
}

namespace korvi::analysis::comparative {

// The trait table: species in file order, each with one value per variable.
struct ContrastTraits {
    std::vector<std::string> species;
    std::vector<std::string> variables;
    std::vector<std::vector<double>> values;  // by species, then variable
};

// Reads a trait table: the first line gives the numbers of species and of
// variables; then (phylip) one line per species, its name and values, the
// variables named V1, V2, ...; or (tab-delimited, variables in rows) a line
// of the species names after one ignored field, then one line per variable,
// its name and one value per species. Numbers are read in the C locale.
// "" when read, else the message: the layout messages, a value that is not a
// number, too few values, species names that differ only in letter case.
std::string ReadContrastTraits(const std::string& text, const std::string& path, bool phylip,
                               ContrastTraits& traits);

// The contrasts of one tree in post-order (children first, the first child
// before the second; the root's row last): n - 1 rows by the variables, each
// row (x1 - x2) / sqrt(t1 + t2). Tips find their species without regard to
// letter case. The tree's branch lengths grow as the computation goes. ""
// when computed, else why not (a polytomy, a tip not in the table, sister
// branches of total length 0); treeNumber names the tree.
std::string ContrastSubtree(tree::MyNode& root, const ContrastTraits& traits, std::int32_t treeNumber,
                            numeric::Matrix& contrasts);

// The run of the window's continuous road: reads both files and puts the
// report into `report`; a layout error replaces the report with its message,
// a tree-file error is an information box that leaves the report as it was,
// and a tree with tips that are not species of the data file is refused
// naming every such tip.
// outStats writes the regression statistics when the file holds one tree.
void DoWeightedContrasts(const std::string& dataPath, const std::string& treePath, bool outStats, bool phylip,
                         std::string& report);

}  // namespace korvi::analysis::comparative
