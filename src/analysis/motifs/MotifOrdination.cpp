#include "analysis/motifs/MotifOrdination.h"

#include <algorithm>
#include <limits>

#include "foundation/HostRequests.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/MultiVar.h"

namespace korvi::motifs {

namespace {

struct Indicator {
    numeric::Matrix M;
    int columns = 0;
    std::vector<std::string> labels;
};

Indicator IndicatorOf(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                      const char* source) {
    Indicator ind;
    numeric::CharToBinary(sSeq, lNumSeq, lSeqLen, ind.M, ind.columns, ind.labels);
    if (ind.columns < 2)
        Refuse(errnum::InvalidCall, source, "The alignment has no site with two different characters.");
    return ind;
}

}  // namespace

bool HasVariableSite(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen) {
    for (std::int32_t j = 0; j < lSeqLen; ++j)
        for (std::int32_t i = 1; i < lNumSeq; ++i)
            if (sSeq[i][j] != sSeq[0][j]) return true;
    return false;
}

int MotifAxisCount(const std::optional<std::string>& typed, const std::string& box) {
    return typed ? RequireTypedWhole(*typed, box, 2, std::numeric_limits<std::int32_t>::max()) : 2;
}

std::string MotifPCA(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                     std::int32_t lNumSeq, std::int32_t lSeqLen, int nAxes, ProgressSink& progress) {
    Indicator ind = IndicatorOf(sSeq, lNumSeq, lSeqLen, "MotifPCA");
    const int nPC = std::min(nAxes, ind.columns);
    numeric::Matrix scores, eigenvectors(static_cast<std::size_t>(ind.columns), static_cast<std::size_t>(ind.columns));
    std::vector<double> eigenvalues(static_cast<std::size_t>(ind.columns));
    std::string report;
    numeric::PrincipalComponents(ind.M, lNumSeq, ind.columns, ind.labels, true, scores, nPC, eigenvalues,
                                 eigenvectors, &progress, true, true, false, 0, report, 0.00001);
    ChartShowRequest chart;
    chart.title = "Motif PCA";
    chart.graphType = 9;
    chart.xName = "PC1";
    chart.yName = "PC2";
    chart.series.emplace_back();
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        chart.x.push_back(scores(i, 0));
        chart.series[0].push_back(scores(i, 1));
    }
    chart.labels.assign(sSeqName.begin(), sSeqName.begin() + lNumSeq);
    chart.xAllowNegative = chart.yAllowNegative = true;
    host().showChart(chart);
    return report;
}

std::string MotifMCA(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                     std::int32_t lNumSeq, std::int32_t lSeqLen, int nAxes, ProgressSink& progress) {
    Indicator ind = IndicatorOf(sSeq, lNumSeq, lSeqLen, "MotifMCA");
    const int axes = std::min(nAxes, std::min<int>(lNumSeq, ind.columns) - 1);
    if (axes < 1) Refuse(errnum::InvalidCall, "MotifMCA", "Too few sequences for a correspondence analysis.");
    std::string report;
    numeric::DoCA(ind.M, lNumSeq, ind.columns, sSeqName, ind.labels, axes, true, report, &progress, false);
    return report;
}

}  // namespace korvi::motifs
