#pragma once
// File > Open files for analysis: the landmark options window, the choice of
// landmark files, the Procrustes distances of every pair, the tree built from
// them, and the report in the main display.

#include <functional>
#include <string>
#include <vector>

#include "numeric/DistMatrix.h"
#include "tree/build/DistOptRecords.h"

class QTextEdit;

namespace korvi::app {

using tree::Done0Cancel1Error2;

// Builds and shows a tree from the distances of the named taxa. Done with
// the tree report in sOut; Error with its text in sError; Cancel when the
// user stopped it.
using TreeBuilder =
    std::function<Done0Cancel1Error2(const numeric::DistMatrix& MatArray, std::string& sOut, std::string& sError)>;

// The program's tree building from a distance matrix: the distance-method
// window, which builds the tree, shows it and writes its report.
Done0Cancel1Error2 BuildTreeFromDistances(const numeric::DistMatrix& MatArray, std::string& sOut,
                                          std::string& sError);

// The command. `display` is the main window's report display; its text is
// replaced only when the run has something to show.
void FileOpen_Click(QTextEdit& display, const TreeBuilder& buildTree = BuildTreeFromDistances);

}  // namespace korvi::app
