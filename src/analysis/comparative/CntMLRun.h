#pragma once
// A likelihood run on continuous characters or allele frequencies: one run
// of the tree program on the data, or one per bootstrap or jackknife
// replicate followed by their majority-rule consensus, or the comparison of
// user trees; and the report that the display receives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/comparative/CntML.h"
#include "analysis/comparative/CntMLInput.h"

namespace korvi {
class ProgressSink;
}

namespace korvi::analysis::comparative {

struct CntMLResampling {
    bool resample = false;
    bool bootstrap = true;  // else jackknife
    std::int32_t replicates = 0;
};

// Loci (characters) a jackknife replicate keeps: half, rounded down for
// even replicates and up for odd ones.
std::int32_t JackknifeKept(std::int32_t loci, std::int32_t replicate);

// Runs the prepared data set (PrepareCntMLData). The trees are shown through
// the Host; the report to append to the display comes back. Nothing when a
// replicate failed (its message box has been shown). Raises the failure of a
// plain run, user trees with resampling, and resampling of one locus.
std::optional<std::string> RunContML(const CntMLData& data, const ContMLParam& param,
                                     const CntMLResampling& resampling, ProgressSink* progress,
                                     const UnitDraw& draw = GlobalDraw());

// The report's header of the data and options.
std::string CntMLReportHeader(const CntMLData& data, const ContMLParam& param);

}  // namespace korvi::analysis::comparative
