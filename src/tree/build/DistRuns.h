#pragma once
// The run procedures of the distance-method window for a user distance
// matrix, and the Run dispatch that picks one run by the kind and shape of
// the input. They take the window's state and option records as plain data,
// so a tree from a distance matrix runs with or without the window.

#include <string>
#include <vector>

#include "foundation/Host.h"
#include "numeric/DistMatrix.h"
#include "numeric/Matrix.h"
#include "tree/build/DistOptRecords.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// One tree from the matrix by the chosen method. With bGetTreeOnly only
// sNHTreeOut is set; otherwise sOutText receives the report and the tree is
// shown through the Host. False, with the message in sErrText, when no tree
// could be built.
bool DistMatTo1Tree(const TreeMethodOpt& TreeMethodOpt, const UserTreeList& tUserTree, bool bGetTreeOnly,
                    const numeric::DistMatrix& DistMat, std::string& sOutText, std::string& sErrText,
                    std::string& sNHTreeOut, ProgressSink* ProgressBar1);

// Fits every user tree to the matrix and reports how well each fits
// (FastME: evaluation or swapping from each tree; Fitch-Margoliash:
// least-squares lengths and Bartlett's test of the residual variances).
bool EvalUserTreesFromMat(const TreeMethodOpt& TreeOpt, const UserTreeList& tUserTree,
                          const numeric::DistMatrix& DistMat, std::string& sOut, std::string& sError,
                          ProgressSink* ProgressBar);

// FastME roots its trees at OTU 0: the chosen outgroup trades places with
// OTU 0 in every matrix and in tOTU's names (matrix input), or in the
// sequences and names (one set of sequences). Nothing happens for outgroup 0.
void MoveOutgroupFirst(DistOptState& state, int lOutgroup);

// The Run button's dispatch: sets state.iDoneCancelError to Error, runs the
// one procedure that the input calls for, and to Done when it succeeds.
// Roads this build does not offer leave Error with their reason in sErrText.
// A run the user stopped leaves Cancel, with no report.
void DispatchDistRun(DistOptState& state, TreeMethodOpt& TreeMethodOpt, const DistModelOpt& DistModelOpt,
                     const ResampleOpt& ResampleOpt, ProgressSink* ProgressBar1);

// Names of `names` that no tip of `tree` carries (a name with characters
// Newick reserves also matches its form with "_"), in the names' order.
std::vector<std::string> NamesMissingFromTree(const std::string& tree, const std::vector<std::string>& names,
                                              int count);

// The messages of the roads not offered by this build.
extern const char* const kNoSequenceTrees;
extern const char* const kNoMultiMatrixTrees;
extern const char* const kNoStructureTrees;

}  // namespace korvi::tree
