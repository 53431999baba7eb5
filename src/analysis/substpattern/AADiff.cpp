#include "analysis/substpattern/AADiff.h"

#include <cmath>

#include "analysis/substpattern/CAADis.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "sequence/AAAlphabet.h"
#include "sequence/AASeqUtil.h"

namespace korvi::analysis::substpattern {

namespace {

const std::array<const char*, 20> kAANames = {"Ala", "Arg", "Asn", "Asp", "Cys", "Gln", "Glu", "Gly", "His", "Ile",
                                              "Leu", "Lys", "Met", "Phe", "Pro", "Ser", "Thr", "Trp", "Tyr", "Val"};

std::string N(double value, int width, int decimals) { return FormatNumFixed(value, width, decimals); }
std::string PairName(int i, int j) { return std::string(kAANames[i]) + " - " + kAANames[j]; }

struct Dissimilarities {
    double G[20][20]{}, M[20][20]{}, MyD[20][20]{};
};

std::string DetailBlock(const sequence::SeqBuffer& seq, const SeqPair& p, const numeric::Matrix& counts,
                        const Dissimilarities& d) {
    std::string block = seq.sSeqName.at(static_cast<std::size_t>(p.first)) + ".." +
                        seq.sSeqName.at(static_cast<std::size_t>(p.second)) + kCrLf + kCrLf;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j) {
            const double n = counts(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) +
                             counts(static_cast<std::size_t>(j), static_cast<std::size_t>(i));
            if (n > 0)
                block += PairName(i, j) + N(n, 10, 0) + N(d.G[i][j], 10, 3) + N(d.M[i][j], 10, 3) +
                         N(d.MyD[i][j], 10, 3) + kCrLf;
        }
    return block + kCrLf;
}

std::string Report(const AADiffResult& r, const Dissimilarities& d, std::size_t nPair, bool bPooledOnly, bool bMatOut,
                   const std::string& details) {
    const std::string eq(49, '='), dash(49, '-');
    const std::string pairs = std::to_string(nPair);
    std::string out =
        WordWrap("Table 1. Empirical amino acid substitution pattern from KORVI (Qel 2013), based on " + pairs +
                     " sequence pairs. Amino acid dissimilarity indices are Grantham's distance (Grantham 1974), "
                     "Miyata's distance (Miyata et al. 1979) and neighbor-based distance (Qel 2002).",
                 80) +
        kCrLf + eq + kCrLf + "AA1 - AA2         N         G         M         N" + kCrLf + dash + kCrLf;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j)
            if (r.PooledCount[i][j] > 0)
                out += PairName(i, j) + N(static_cast<double>(r.PooledCount[i][j]), 10, 0) + N(d.G[i][j], 10, 0) +
                       N(d.M[i][j], 10, 3) + N(d.MyD[i][j], 10, 1) + kCrLf;
    out += eq + kCrLf + "G - Grantham's distance" + kCrLf + "M - Miyata's distance" + kCrLf +
           "N - neighbor-based distance" + kCrLf + kCrLf;
    out += "1. Grantham, R. 1974. Amino acid difference formula to help explain protein evolution. Science "
           "185:862-864." + kCrLf +
           "2. Miyata, T., S. Miyazawa, and T. Yasunaga. 1979. Two types of amino acid substitutions in protein "
           "evolution. J. Mol. Evol. 12:219-236." + kCrLf +
           "3. Qel. 2013. KORVI: a workbench for molecular sequence analysis and molecular evolution." + kCrLf +
           "4. Qel. 2002. A neighbor-based index of amino acid dissimilarity." + kCrLf + kCrLf;
    out += WordWrap("Table 2. Index of substitution propensity of observed amino acid substitutions, based on " +
                        pairs + " sequence pairs.",
                    80) +
           kCrLf + eq + kCrLf + "AA1 - AA2       Obs       Exp         M       ISP" + kCrLf + dash + kCrLf;
    int m = 0;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j, ++m)
            out += PairName(i, j) + N(r.ObsSub[m], 10, 0) + N(r.ExpSub[m], 10, 2) + N(r.Miyata[m], 10, 3) +
                   N(r.ISP[m], 10, 5) + kCrLf;
    out += eq + kCrLf + "Obs - Observed number of substitutions" + kCrLf + "Exp - Expected number of substitutions" +
           kCrLf +
           "ISP - Index of substitution propensity, equal to Sign(DiffSub) * Sqrt((DiffSub * DiffSub / ExpSub(I)) / "
           "SumFreq(I))" +
           kCrLf + kCrLf;
    if (bMatOut) {
        out += "Matrix output" + kCrLf + kCrLf + "    ";
        for (const char* name : kAANames) out += PadFixed(name, 12, false);
        out += kCrLf;
        for (int i = 1; i < 20; ++i) {
            out += std::string(kAANames[i]) + " ";
            for (int j = 0; j < i; ++j) out += N(static_cast<double>(r.PooledCount[i][j]), 12, 0);
            out += kCrLf;
        }
    }
    out += kCrLf + kCrLf;
    if (!bPooledOnly) out += "Detailed output for each sequence pair" + kCrLf + kCrLf + details + kCrLf + kCrLf;
    return out;
}

}  // namespace

AADiffResult AADiffReport(const sequence::SeqBuffer& seq, const std::vector<SeqPair>& pairs, bool bPooledOnly,
                          bool bMatOut) {
    CAADis dis;
    dis.InitializeAllCompDistMat();
    Dissimilarities d;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j)
            dis.GetDistAllInd(static_cast<std::int16_t>(i), static_cast<std::int16_t>(j), d.G[i][j], d.M[i][j],
                              d.MyD[i][j]);
    const auto table = sequence::BuildAAIndexTable();
    AADiffResult r;
    std::string details;
    numeric::Matrix counts(20, 20);
    for (const SeqPair& p : pairs) {
        sequence::CountAAPairs(seq.sSeq.at(static_cast<std::size_t>(p.first)),
                               seq.sSeq.at(static_cast<std::size_t>(p.second)), table, counts, true);
        for (int i = 0; i < 20; ++i) {
            r.PooledCount[i][i] += static_cast<std::int64_t>(counts(static_cast<std::size_t>(i), static_cast<std::size_t>(i)));
            for (int j = 0; j < i; ++j)
                r.PooledCount[i][j] +=
                    static_cast<std::int64_t>(counts(static_cast<std::size_t>(i), static_cast<std::size_t>(j)) +
                                              counts(static_cast<std::size_t>(j), static_cast<std::size_t>(i)));
        }
        if (!bPooledOnly) details += DetailBlock(seq, p, counts, d);
    }
    double totalFreq = 0, totalObs = 0;
    int m = 0;
    for (int i = 1; i < 20; ++i)
        for (int j = 0; j < i; ++j, ++m) {
            r.Miyata[m] = d.M[i][j];
            // Products of conserved counts outgrow 32 bits on large data.
            r.SumFreq[m] = static_cast<double>(r.PooledCount[i][i]) * static_cast<double>(r.PooledCount[j][j]);
            r.ObsSub[m] = static_cast<double>(r.PooledCount[i][j]);
            totalFreq += r.SumFreq[m];
            totalObs += r.ObsSub[m];
        }
    if (totalFreq <= 0)
        Refuse(errnum::DivisionByZero, "DoAADiff",
               "No two amino acids are both conserved in the chosen pairs, so no substitution can be expected.");
    for (m = 0; m < 190; ++m) {
        r.ExpSub[m] = totalObs * r.SumFreq[m] / totalFreq;
        const double diff = r.ObsSub[m] - r.ExpSub[m];
        if (r.ExpSub[m] > 0) {
            const double sign = diff > 0 ? 1.0 : diff < 0 ? -1.0 : 0.0;
            r.ISP[m] = sign * std::sqrt((diff * diff / r.ExpSub[m]) / r.SumFreq[m]);
        }
    }
    r.text = Report(r, d, pairs.size(), bPooledOnly, bMatOut, details);
    return r;
}

ChartShowRequest ISPChart(const AADiffResult& r) {
    ChartShowRequest chart;
    chart.graphType = 9;
    chart.x.assign(r.Miyata.begin(), r.Miyata.end());
    chart.series.emplace_back(r.ISP.begin(), r.ISP.end());
    chart.xName = "Miyata's D";
    chart.yName = "Index of substitution propensity";
    chart.yAllowNegative = true;
    return chart;
}

}  // namespace korvi::analysis::substpattern
