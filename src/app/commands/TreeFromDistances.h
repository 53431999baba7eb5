#pragma once
// The hand-over from any analysis that measured distances to the
// distance-method window, which builds the tree, shows it and writes its
// report. Commands take the builder as a parameter, so that their tests can
// stand in for the window.

#include <functional>
#include <string>

#include "numeric/DistMatrix.h"
#include "tree/build/DistOptRecords.h"

namespace korvi::app {

using tree::Done0Cancel1Error2;

// Builds and shows a tree from the distances of the named taxa. Done with
// the tree report in sOut; Error with its text in sError; Cancel when the
// user stopped it.
using TreeBuilder =
    std::function<Done0Cancel1Error2(const numeric::DistMatrix& MatArray, std::string& sOut, std::string& sError)>;

// The program's tree builder: the distance-method window.
Done0Cancel1Error2 BuildTreeFromDistances(const numeric::DistMatrix& MatArray, std::string& sOut,
                                          std::string& sError);

}  // namespace korvi::app
