#pragma once
// The pieces of the distance-tree reports: the method phrases of the caption
// with the references they cite, the program's version, and the report of a
// tree built from a user distance matrix. Lines end with CR LF; captions are
// wrapped at 80 characters.

#include <string>
#include <vector>

#include "tree/build/DistOptRecords.h"

namespace korvi::tree {

// The program's version as major.minor.revision.
std::string KorviVersionText();

// The caption phrase of the tree method ("NJ method (...). ", "FastME
// algorithm (...) ...", ...); appends the method's full reference(s), each
// ending with CR LF, to refList.
std::string TreeMethodPhrase(const TreeMethodOpt& options, std::string& refList);

// The FastME paper as the user-tree reports cite it: "Desper and Gascuel, 2002".
const std::string& FastMECitation();

// The report of one tree from a user distance matrix. `outgroupName` is the
// name the outgroup sentence gives (unused for UPGMA); `userTree`, when not
// null, is shown as the initial tree of a FastME run; matrixText is the
// distance matrix as FormatDistMatrix writes it.
std::string MatrixTreeReport(const TreeMethodOpt& options, const std::string& outgroupName,
                             const std::string& tree, double treeLength, const std::string* userTree,
                             const std::string& matrixText);

}  // namespace korvi::tree
