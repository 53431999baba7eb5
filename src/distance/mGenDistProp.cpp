/*
 * Turns each sequence into a row of numbers through a 256-entry table indexed by its bytes, and
 * takes 1 - r of two rows as their distance. The pair and matrix functions share the table
 * builder, the profile builder and the correlation. The single-scale matrix converts each sequence
 * once and reuses the rows, while a combined model converts both sequences again for each pair and
 * scale. Distances run from 0 for rows that rise and fall together to 2 for opposite ones.
 */
#include "distance/mGenDistProp.h"

#include <cmath>

#include "distance/PairLoop.h"
#include "distance/mAAProperty.h"
#include "foundation/RaiseError.h"
#include "stats/MathStat.h"

namespace korvi::distance {
namespace {

using Profile = std::vector<double>;

// Pearson r by centred sums; 0 when either profile does not vary (up to the
// rounding of its mean). Fewer than two sites go to Correl, which tells the
// user and gives 0.
double ProfileCorrelation(const Profile& x, const Profile& y, std::int32_t n) {
    if (n <= 1) return stats::Correl(x, y, n);
    double mx = 0.0, my = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
        mx += x[k];
        my += y[k];
    }
    mx /= n;
    my /= n;
    double sxx = 0.0, syy = 0.0, sxy = 0.0, xx = 0.0, yy = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double dx = x[k] - mx, dy = y[k] - my;
        sxx += dx * dx;
        syy += dy * dy;
        sxy += dx * dy;
        xx += x[k] * x[k];
        yy += y[k] * y[k];
    }
    // A constant profile can show tiny deviations because its mean is rounded, and an r computed
    // from them would be noise. The limit is relative to the sum of squares, so it suits scales of
    // any size: deviations around 1e-12 of the values still count as flat.
    constexpr double kFlat = 1e-24;
    if (sxx <= kFlat * xx || syy <= kFlat * yy || sxx == 0.0 || syy == 0.0) return 0.0;
    // For x = 1, 2, 3 and y = 2, 4, 6 the sums are sxx = 2, syy = 8 and sxy = 4, so r = 4 /
    // sqrt(16) = 1 and the distance is 0.
    return sxy / std::sqrt(sxx * syy);
}

// Values of every byte: the twenty letters, then B and Z as means under a
// combined model.
std::array<double, 256> ByteValues(std::int32_t iProp, bool combined, bool singlePrecision) {
    static constexpr char letters[] = "ARNDCQEGHILKMFPSTWYV";
    const auto table = GetAAPropTable(iProp);
    std::array<double, 256> values{};
    for (int a = 0; a < 20; ++a)
        values[static_cast<unsigned char>(letters[a])] =
            singlePrecision ? static_cast<double>(static_cast<float>(table[a])) : table[a];
    if (combined) {
        values['B'] = table[20];
        values['Z'] = table[21];
    }
    return values;
}

Profile ProfileOf(const std::string& seq, std::int32_t length, const std::array<double, 256>& values) {
    if (seq.size() < static_cast<std::size_t>(length))
        Refuse(errnum::SubscriptOutOfRange, "AAPropDist", "A sequence is shorter than the alignment.");
    Profile p(length < 0 ? 0 : static_cast<std::size_t>(length));
    // Only the first `length` bytes count. The cast keeps bytes above 127 from becoming negative
    // indices where char is signed.
    for (std::int32_t k = 0; k < length; ++k) p[k] = values[static_cast<unsigned char>(seq[k])];
    return p;
}

// A scale on which a profile is flat adds 0 but still counts in the divisor: r of 0.9, 0.6 and 0
// give a mean of 0.5 and a distance of 0.5. `scales` must not be empty.
double MultiPropDist(const std::string& a, const std::string& b, std::int32_t length,
                     const std::vector<std::array<double, 256>>& scales) {
    double sum = 0.0;
    for (const auto& values : scales) sum += ProfileCorrelation(ProfileOf(a, length, values), ProfileOf(b, length, values), length);
    return 1.0 - sum / static_cast<double>(scales.size());
}

std::vector<std::array<double, 256>> CombinedValues(const std::string& sModel) {
    std::vector<std::array<double, 256>> scales;
    for (std::int32_t prop : MultiPropScales(sModel)) scales.push_back(ByteValues(prop, true, false));
    return scales;
}

}  // namespace

std::vector<std::int32_t> MultiPropScales(const std::string& sModel) {
    if (sModel == "VolPolReq") return {2, 7};
    if (sModel == "CVP") return {0, 2, 1};
    if (sModel == "VPolRAro") return {2, 7, 5};
    // The names come from the program's own model lists, never from the user.
    RaiseError(errnum::InvalidCall, "AAMultiPropDist",
               "\"" + sModel + "\" is not a combined property model (VolPolReq, CVP, VPolRAro).");
}

bool GetPairAAPropDist(const std::string& Seq1, const std::string& Seq2, double& dblDist, std::int32_t lSeqLen,
                       std::int32_t iProp) {
    // Table values are rounded to float here but not in AAPropDistMatrix, so the two can differ in
    // the last digits for the same pair.
    const auto values = ByteValues(iProp, false, true);
    dblDist = 1.0 - ProfileCorrelation(ProfileOf(Seq1, lSeqLen, values), ProfileOf(Seq2, lSeqLen, values), lSeqLen);
    return true;
}

std::vector<double> AAPropDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                     std::int32_t lSeqLen, std::int32_t iProp) {
    const auto values = ByteValues(iProp, false, false);
    std::vector<Profile> profiles;
    for (std::int32_t s = 0; s < lNumSeq; ++s) profiles.push_back(ProfileOf(vSeq.at(s), lSeqLen, values));
    return ForEachPairPacked(lNumSeq, [&](std::size_t i, std::size_t j) {
        return 1.0 - ProfileCorrelation(profiles[i], profiles[j], lSeqLen);
    });
}

bool GetPairAAMultiPropDist(const std::string& Seq1, const std::string& Seq2, double& dblDist, std::int32_t lSeqLen,
                            const std::string& sModel) {
    dblDist = MultiPropDist(Seq1, Seq2, lSeqLen, CombinedValues(sModel));
    return true;
}

std::vector<double> AAMultiPropDistMatrix(const std::vector<std::string>& vSeq, std::int32_t lNumSeq,
                                          std::int32_t lSeqLen, const std::string& sModel) {
    // Built before the pair loop, so an unknown model name raises its error before a pair is
    // compared.
    const auto scales = CombinedValues(sModel);
    return ForEachPairPacked(lNumSeq, [&](std::size_t i, std::size_t j) {
        return MultiPropDist(vSeq.at(i), vSeq.at(j), lSeqLen, scales);
    });
}

}  // namespace korvi::distance
