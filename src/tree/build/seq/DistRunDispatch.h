#pragma once
// The Run button's dispatch of the distance-method window: one run procedure
// by the kind and shape of the input, and the outcome it leaves.

#include "tree/build/DistOptRecords.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::tree {

// FastME roots its trees at OTU 0: the chosen outgroup trades places with
// OTU 0 in every matrix and in tOTU's names (matrix input), or in the
// sequences and names (one set of sequences). Nothing happens for outgroup 0.
void MoveOutgroupFirst(DistOptState& state, int lOutgroup);

// Sets state.iDoneCancelError to Error, runs the one procedure that the
// input calls for, and to Done when it succeeds; a failed run leaves its
// reason in sErrText. A run the user stopped leaves Cancel, with no report.
// User trees the options do not choose are dropped before the run.
// ProgressBar2 counts the data sets of several-data-set input.
void DispatchDistRun(DistOptState& state, TreeMethodOpt& TreeMethodOpt, const DistModelOpt& DistModelOpt,
                     const ResampleOpt& ResampleOpt, ProgressSink* ProgressBar1, ProgressSink* ProgressBar2 = nullptr);

}  // namespace korvi::tree
