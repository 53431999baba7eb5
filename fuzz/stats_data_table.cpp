// Feeds arbitrary bytes to the statistics window's data reader and to the
// procedures that read a table. The first byte chooses the delimiter, the
// label flags, the orientation and the procedure; the rest is the data
// text. A run either refuses the data with a StatsInputError or another
// run-time error, or gives a report; nothing else may happen.

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/RunError.h"
#include "foundation/StrUtil.h"
#include "stats/StatsRuns.h"

using namespace korvi::stats;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > 4096) return 0;
    const std::uint8_t bits = data[0];
    StatsRunOptions o;
    o.data.assign(reinterpret_cast<const char*>(data) + 1, size - 1);
    o.lineBreak = korvi::DetectLineBreak(o.data);
    o.delimiter = "\t, "[bits % 3];
    o.colLabels = bits & 4;
    o.rowLabels = bits & 8;
    o.variablesInColumns = bits & 16;
    o.DVInd = ParseIndexList(std::string(1, static_cast<char>('1' + (bits >> 5) % 4)));
    static const StatsProcedure procedures[] = {StatsProcedure::Lowess, StatsProcedure::MannWhitney,
                                                StatsProcedure::OneWayANOVA, StatsProcedure::Spearman,
                                                StatsProcedure::MultipleRegression, StatsProcedure::ClusterAnalysis,
                                                StatsProcedure::PCA, StatsProcedure::NonlinearRegression};
    std::vector<double> params{1, 1, 1, 1};
    o.NLINParam = &params;
    try {
        RunStatsProcedure(procedures[(bits >> 5) % 8], o);
    } catch (const korvi::RunError&) {
    }
    return 0;
}
