#include "sequence/composition/reports/NeighbourDependence.h"

#include <cmath>

#include "distance/AlleleFreq.h"
#include "foundation/CancelRequest.h"
#include "foundation/FormatMatrix.h"
#include "foundation/Host.h"
#include "foundation/StrUtil.h"
#include "numeric/DataTool.h"
#include "numeric/Matrix.h"
#include "numeric/StatDistr.h"
#include "sequence/AAAlphabet.h"
#include "sequence/AASeqUtil.h"
#include "sequence/composition/AAFreqReport.h"
#include "stats/StatDescriptive.h"

namespace korvi::sequence {

// DissimilarityMatrix takes only the mean and standard deviation of these 190 values, so there no
// entry is compared with the pair it belongs to.
const std::array<double, 190> kNeighbourRefDistance{
    111, 110, 85,  126, 96,  23,  195, 180, 139, 154, 91,  43,  46,  61,  154, 107, 54,  41,  45,  169, 29,
    60,  125, 79,  94,  158, 87,  98,  85,  29,  68,  81,  174, 24,  41,  98,  94,  98,  149, 168, 197, 109,
    134, 135, 94,  96,  102, 152, 172, 197, 112, 138, 138, 99,  5,   106, 26,  94,  101, 202, 53,  57,  126,
    32,  102, 106, 84,  92,  141, 160, 196, 101, 126, 127, 86,  10,  14,  94,  113, 97,  158, 177, 204, 116,
    140, 153, 100, 21,  22,  102, 29,  27,  103, 90,  108, 169, 75,  94,  42,  76,  95,  98,  103, 87,  114,
    99,  109, 46,  65,  112, 68,  80,  55,  89,  142, 144, 121, 135, 155, 73,  58,  71,  65,  85,  149, 41,
    66,  59,  47,  89,  92,  78,  81,  103, 38,  58,  148, 101, 174, 191, 214, 130, 152, 184, 115, 61,  61,
    109, 67,  40,  147, 177, 128, 112, 77,  142, 160, 194, 99,  123, 147, 83,  33,  36,  85,  35,  22,  110,
    143, 92,  37,  64,  96,  133, 152, 191, 96,  121, 109, 84,  30,  32,  97,  22,  50,  68,  123, 69,  88,
    55};

namespace {

std::string Num(double value, int width, int decimals) { return FormatNumFixed(value, width, decimals); }
std::string Name(int k) { return kAAFreqNames[k]; }

// One block of Part I: the observed and expected counts of the 20 residues
// next to amino acid z, and its chi-square.
std::string NeighbourBlock(const char* title, int z, const AAPairs& P, double total, const std::vector<double>& f,
                           bool zFirst, double& chi) {
    std::string text =
        std::string(title) + "     AA      N.obs      N.exp  (O-E)^2/E" + kCrLf + std::string(47, '-') + kCrLf;
    chi = 0;
    int cells = 0;
    for (int k = 0; k < 20; ++k) {
        // With zFirst, z is fixed as the first residue and k runs over what follows it; otherwise
        // z is the second and k precedes it.
        const double O = zFirst ? P[z][k] : P[k][z];
        // The total is that of z's own row or column: 200 pairs and a frequency of 0.05 make 10
        // expected, and 16 observed then add 36 / 10 = 3.6 to chi.
        const double E = total * f[k];
        text += k == 0 ? PadFixed(Name(z), 7, false) + PadFixed(Name(k), 7, false) : PadFixed(Name(k), 14, false);
        text += Num(O, 11, 0) + Num(E, 11, 2);
        if (E > 0) {
            const double term = (O - E) * (O - E) / E;
            chi += term;
            ++cells;
            text += Num(term, 11, 4);
        } else {
            text += PadFixed("-", 11, false);
        }
        text += kCrLf;
    }
    // The expected counts add up to the same total as the observed ones, which costs one degree of
    // freedom: 18 usable cells leave 17.
    const int df = cells - 1;
    text += std::string(47, '-') + kCrLf + PadFixed("Chi-square", 36, true) + Num(chi, 11, 4) + kCrLf +
            PadFixed("Degree of freedom", 36, true) + Num(std::max(df, 0), 6, 0) + kCrLf + PadFixed("Prob", 36, true);
    // The complement of ChiSqd gives the probability of a chi-square at least this large. With one
    // usable cell or none there is nothing to test, hence "n/a".
    text += df > 0 ? Num(1 - numeric::ChiSqd(df, chi), 11, 4) : PadFixed("n/a", 11, false);
    return text + kCrLf + kCrLf;
}

std::string DissimilarityMatrix(const AAPairs& P, const std::vector<double>& R, const std::vector<double>& C) {
    // Both profiles below divide by these totals, so a single amino acid with an empty row or
    // column rules out the whole matrix.
    for (int k = 0; k < 20; ++k)
        if (R[k] == 0 || C[k] == 0)
            return "Not derived: " + Name(k) + " does not both begin and end a counted di-amino-acid." + kCrLf;
    numeric::Matrix M1(20, 20), M2(20, 20), D1(20, 20), D2(20, 20);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            // M1 is the share of x's followers that are y, M2 the share of y's predecessors that
            // are x: 30 pairs xy among 200 that begin with x give M1 = 0.15.
            M1(x, y) = P[x][y] / R[x];
            M2(x, y) = P[x][y] / C[y];
        }
    distance::GetAlleleFreqDist(M1, 20, 20, 1, 0, D1);
    distance::GetProfileDistNoSelf(M2, 20, 20, 1, 0, D2);
    std::vector<double> d;
    for (int x = 1; x < 20; ++x)
        for (int y = 0; y < x; ++y) d.push_back(std::sqrt((D1(x, y) + D2(x, y)) / 2));
    const std::vector<double> ref(kNeighbourRefDistance.begin(), kNeighbourRefDistance.end());
    double refMean = 0, refSD = 0;
    stats::MeanStdDev(ref, 190, refMean, refSD);
    std::vector<double> scaled;
    numeric::RescaleToMeanSD(d, 190, refMean, refSD, scaled);
    numeric::Matrix out(20, 20);
    // k walks through scaled in the order in which d was filled, so the two loops here must stay
    // the same as those that filled it.
    std::size_t k = 0;
    for (int x = 1; x < 20; ++x)
        for (int y = 0; y < x; ++y) out(x, y) = scaled[k++];
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back(Name(i));
    return FormatDistMatrix(out, 20, names, 2) + kCrLf;
}

}  // namespace

std::string RunNeighbourCount(const std::vector<std::string>& chosenSeqs, ProgressSink& progress) {
    progress.setRange(0, static_cast<double>(chosenSeqs.size()));
    const auto table = BuildAAIndexTable();
    AASingles singles{};
    AAPairs pairs{};
    std::int32_t excluded = 0;
    for (std::size_t i = 0; i < chosenSeqs.size(); ++i) {
        ThrowIfCancelled("RunNeighbourCount");
        const std::string& seq = chosenSeqs[i];
        const std::size_t stop = seq.find('*');
        // The first '*' decides, and it is accepted only as the last character: "MKV*" is counted,
        // while "M*KV" and "MK**" are excluded.
        if (stop != std::string::npos && stop + 1 != seq.size()) {
            ++excluded;
            continue;
        }
        CountAAAndDipeptides(seq, singles, pairs, table, true);
        progress.setValue(static_cast<double>(i));
    }
    progress.setValue(0);
    return NeighbourDependenceReport(singles, pairs, static_cast<std::int32_t>(chosenSeqs.size()) - excluded,
                                     excluded);
}

std::string NeighbourDependenceReport(const AASingles& singles, const AAPairs& P, std::int32_t included,
                                      std::int32_t excluded) {
    std::string text = "Total number of sequences: " + std::to_string(included + excluded) + kCrLf +
                       "Number of sequences included in analysis: " + std::to_string(included) + kCrLf +
                       "Number of sequences embedding '*' and excluded: " + std::to_string(excluded) + kCrLf + kCrLf;
    // Only the first 20 slots enter the sums; the further slots of singles and of P stay out of
    // totals and frequencies.
    double singleTotal = 0, pairTotal = 0;
    std::vector<double> R(20, 0.0), C(20, 0.0), f(20, 0.0);
    for (int k = 0; k < 20; ++k) singleTotal += singles[k];
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) {
            R[x] += P[x][y];
            C[y] += P[x][y];
            pairTotal += P[x][y];
        }
    // Returning here keeps the division by singleTotal below from meeting a zero and spares the
    // tests an empty table.
    if (pairTotal == 0 || singleTotal == 0)
        return text + "No neighbouring pair of the 20 amino acids was counted: there is nothing to test." + kCrLf;
    for (int k = 0; k < 20; ++k) f[k] = singles[k] / singleTotal;

    std::array<double, 20> chiPrev{}, chiNext{};
    text += std::string("Part I-a:") + kCrLf;
    for (int x = 0; x < 20; ++x) text += NeighbourBlock("Prev AA", x, P, R[x], f, true, chiPrev[x]);
    text += std::string(kCrLf) + "Part I-b:" + kCrLf;
    // The column total C[y] goes with y as second residue, as R[x] does with x as first;
    // exchanging them would scale the expected counts to the wrong total.
    for (int y = 0; y < 20; ++y) text += NeighbourBlock("Next AA", y, P, C[y], f, false, chiNext[y]);

    numeric::Matrix observed(20, 20);
    for (int x = 0; x < 20; ++x)
        for (int y = 0; y < 20; ++y) observed(x, y) = P[x][y];
    numeric::ContingencyResult r;
    numeric::ContingencyTest(observed, 20, 20, r);
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back(Name(i));
    text += std::string(kCrLf) + "Part II: Heterogeneity among amino acids." + kCrLf +
            "The amino acids in left column are the first of the di-AA." + kCrLf +
            "The amino acids in top row are the second of the di-AA." + kCrLf + std::string(85, '-') + kCrLf;
    text += FormatCountTableAA(names, 20, observed, r.expected, {}, 0);
    text += std::string(85, '-') + kCrLf + kCrLf + "Testing the significance of the positional effect:" + kCrLf +
            "Statistic                      Value     DF      Prob." + kCrLf + std::string(59, '-') + kCrLf;
    text += "Chi-square" + Num(r.chiSquare, 26, 2) + Num(361, 7, 0) + Num(r.pChiSquare, 10, 4) + kCrLf;
    text += "Likelihood ratio chi-square" + Num(r.g, 9, 2) + Num(361, 7, 0) + Num(r.pG, 10, 4) + kCrLf;
    text += "Conting. coef. C" + Num(r.association, 22, 4) + kCrLf + kCrLf;

    text += std::string("Part III:") + kCrLf + kCrLf + " AA   Chi-square (prev)   Chi-square (next)" + kCrLf +
            std::string(45, '-') + kCrLf;
    for (int z = 0; z < 20; ++z) text += Name(z) + Num(chiPrev[z], 20, 2) + Num(chiNext[z], 20, 2) + kCrLf;
    text += std::string(kCrLf) + "Part IV: Derived amino acid dissimilarity matrix:" + kCrLf + kCrLf;
    return text + DissimilarityMatrix(P, R, C);
}

}  // namespace korvi::sequence
