#pragma once
// The distance report of two aligned sequences: the chosen distance with its
// standard deviation or the model's parameters, once on the data or once on
// every bootstrap or jackknife replicate, one fixed-width row per estimate.

#include <string>

#include "foundation/Random.h"
#include "tree/build/DistOptRecords.h"

namespace korvi::tree {

// sOutText receives the header and one row per estimate; a value the model
// leaves undefined shows "NA". False, with the reason in sErrText, for a
// model this version cannot compute or data too short to resample. The
// replicates are drawn from `random`. sSeqFile names the data in the header.
bool TwoSeqDistReport(const OTUSeqSet& tOTU, DistInputKind kind, const DistModelOpt& DistModelOpt,
                      const ResampleOpt& ResampleOpt, const std::string& sSeqFile, std::string& sOutText,
                      std::string& sErrText, Random& random = Random::global());

}  // namespace korvi::tree
