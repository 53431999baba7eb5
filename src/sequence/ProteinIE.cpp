#include "sequence/ProteinIE.h"

#include <algorithm>
#include <cmath>

#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/KoInterpol.h"

namespace korvi::sequence {

namespace {

constexpr std::array<const char*, 9> kGroupLabel = {"Arg", "Lys", "His", "Tyr", "Cys", "Glu", "Asp", "NH2", "COOH"};
constexpr std::array<double, 9> kPK = {12.50, 10.79, 6.50, 10.95, 8.30, 4.25, 3.91, 8.56, 3.56};
constexpr char kGroupResidue[] = "RKHYCED";
constexpr int kNumResidueGroups = 7;
enum Group { Arg, Lys, His, Tyr, Cys, Glu, Asp, NH2, COOH };

// Groups that carry their charge when deprotonated.
bool IsAcidic(int group) { return (group >= Tyr && group <= Asp) || group == COOH; }
double ChargeSign(int group) { return IsAcidic(group) ? -1.0 : 1.0; }

const std::vector<double>& PHGrid() {
    static const std::vector<double> grid = [] {
        std::vector<double> g(kNumPHGrid);
        for (int j = 0; j < kNumPHGrid; ++j) g[j] = (j + 1) / 2.0;
        return g;
    }();
    return grid;
}

const std::vector<double>& PHGridDescending() {
    static const std::vector<double> grid(PHGrid().rbegin(), PHGrid().rend());
    return grid;
}

std::array<std::int32_t, 9> GroupCounts(const std::string& sequence) {
    std::array<std::int32_t, 9> counts{};
    for (char c : sequence)
        for (int g = 0; g < kNumResidueGroups; ++g)
            if (c == kGroupResidue[g]) ++counts[g];
    counts[NH2] = counts[COOH] = 1;
    return counts;
}

// The charged amount of each group at each grid point, from the protonated
// counts (in place).
void ToChargedAmounts(numeric::Matrix& prot, const std::array<std::int32_t, 9>& counts) {
    for (int j = 0; j < kNumPHGrid; ++j)
        for (int g = 0; g < kNumIEGroups; ++g)
            if (IsAcidic(g)) prot(j, g) = counts[g] - prot(j, g);
}

// The isoelectric point from the net charge at each grid pH (index j).
double PointOfZeroCharge(const std::vector<double>& chargeByGrid) {
    // Stored with the pH descending, the charge ascends, as the interpolation needs.
    const std::vector<double> curve(chargeByGrid.rbegin(), chargeByGrid.rend());
    return numeric::InterpolateQuadratic(curve, PHGridDescending(), kNumPHGrid, 0.0);
}

// The fraction of each group charged at each grid point, computed once per
// call; each protein then costs a count and 27 weighted sums.
class ChargeModel {
public:
    ChargeModel() {
        ProtonatedFractions(PHGrid(), kNumPHGrid, kNumIEGroups, kPK, charged_);
        for (int j = 0; j < kNumPHGrid; ++j)
            for (int g = 0; g < kNumIEGroups; ++g)
                if (IsAcidic(g)) charged_(j, g) = 1.0 - charged_(j, g);
    }

    double IsoelectricPoint(const std::array<std::int32_t, 9>& counts) const {
        std::vector<double> charge(kNumPHGrid);
        for (int j = 0; j < kNumPHGrid; ++j) {
            double net = charged_(j, NH2) - charged_(j, COOH);
            for (int g = 0; g < kNumResidueGroups; ++g) net += ChargeSign(g) * counts[g] * charged_(j, g);
            charge[j] = net;
        }
        return PointOfZeroCharge(charge);
    }

private:
    numeric::Matrix charged_;
};

// Running sums of one column of the summary.
struct ColumnSums {
    double sum = 0.0, squares = 0.0;
    void Add(double v) {
        sum += v;
        squares += v * v;
    }
};

std::string SummaryField(double value, bool defined, int width, int decimals) {
    return defined ? FormatNumFixed(value, width, decimals) : PadFixed("NA", width, false);
}

}  // namespace

void ProtonatedGroupCounts(const std::vector<double>& pH, int numGrid, const std::array<std::int32_t, 9>& counts,
                           int numGroups, const std::array<double, 9>& pK, numeric::Matrix& prot) {
    ProtonatedFractions(pH, numGrid, numGroups, pK, prot);
    for (int j = 0; j < numGrid; ++j)
        for (int i = 0; i < numGroups; ++i) prot(j, i) *= counts[i];
}

void ProtonatedFractions(const std::vector<double>& pH, int numGrid, int numGroups, const std::array<double, 9>& pK,
                         numeric::Matrix& frac) {
    if (numGrid < 0 || static_cast<std::size_t>(numGrid) > pH.size() || numGroups < 0 || numGroups > 9)
        RaiseError(errnum::SubscriptOutOfRange, "ProtonatedFractions");
    frac.reset(static_cast<std::size_t>(numGrid), static_cast<std::size_t>(numGroups));
    for (int j = 0; j < numGrid; ++j) {
        const double h = std::pow(10.0, -pH[j]);
        for (int i = 0; i < numGroups; ++i) frac(j, i) = h / (std::pow(10.0, -pK[i]) + h);
    }
}

bool ProteinIEReport(const std::string& sequence, std::string& report) {
    const auto counts = GroupCounts(sequence);
    numeric::Matrix amounts;
    ProtonatedGroupCounts(PHGrid(), kNumPHGrid, counts, kNumIEGroups, kPK, amounts);
    ToChargedAmounts(amounts, counts);
    std::vector<double> charge(kNumPHGrid);
    for (int j = 0; j < kNumPHGrid; ++j) {
        charge[j] = 0.0;
        for (int g = 0; g < kNumIEGroups; ++g) charge[j] += ChargeSign(g) * amounts(j, g);
    }

    const std::string shortRule(30, '-'), longRule(66, '-');
    std::string text = std::string("Amino Acid  Frequency      pK") + kCrLf + shortRule + kCrLf;
    for (int g = 0; g < kNumIEGroups; ++g)
        text += PadFixed(kGroupLabel[g], 10, true) + FormatNumFixed(counts[g], 11, 0) + FormatNumFixed(kPK[g], 8, 2) +
                kCrLf;
    text += shortRule + kCrLf + kCrLf + "          Protonated                  Deprotonated" + kCrLf +
            "       ---------------------   ---------------------------  Net" + kCrLf +
            "  pH   Arg   Lys   His   NH2   Tyr   Cys   Glu   Asp  COOH  Charge" + kCrLf + longRule + kCrLf;
    for (int j = 0; j < kNumPHGrid; ++j) {
        text += FormatNumFixed(PHGrid()[j], 4, 1);
        for (int g : {Arg, Lys, His, NH2, Tyr, Cys, Glu, Asp, COOH}) text += FormatNumFixed(amounts(j, g), 6, 2);
        text += FormatNumFixed(charge[j], 8, 2) + kCrLf;
    }
    text += longRule + kCrLf + kCrLf + "Isoelectric Point = " + FormatNumFixed(PointOfZeroCharge(charge), 6, 2) +
            kCrLf + kCrLf;
    report = text;
    return true;
}

bool ProteinIEAll(const std::vector<std::string>& sequences, const std::vector<std::string>& names, std::int32_t n,
                  std::vector<double>& ie, std::string& report, std::int32_t minLength, std::int32_t& numUsed,
                  ProgressSink& progress) {
    if (n < 0 || sequences.size() < static_cast<std::size_t>(n) || names.size() < static_cast<std::size_t>(n))
        RaiseError(errnum::SubscriptOutOfRange, "ProteinIEAll");
    const ChargeModel model;
    const std::string shortRule(23, '-'), longRule(78, '-');
    std::string text = std::string("pK values used in computing isoelectric point:") + kCrLf + "Amino Acid      pK" +
                       kCrLf + shortRule + kCrLf;
    for (int g = 0; g < kNumIEGroups; ++g)
        text += PadFixed(kGroupLabel[g], 10, true) + FormatNumFixed(kPK[g], 8, 2) + kCrLf;
    text += shortRule + kCrLf + kCrLf +
            "SequenceName         Length   Arg   Lys   His   Tyr   Cys   Glu   Asp      IE" + kCrLf + longRule + kCrLf;

    // Columns: length, the seven residue groups, the isoelectric point.
    std::array<ColumnSums, 9> sums{};
    std::vector<double> points;
    progress.setRange(0, n);
    for (std::int32_t j = 0; j < n; ++j) {
        const std::string& s = sequences[j];
        if (static_cast<std::int64_t>(s.size()) >= minLength) {
            const auto counts = GroupCounts(s);
            const double point = model.IsoelectricPoint(counts);
            points.push_back(point);
            sums[0].Add(static_cast<double>(s.size()));
            text += PadFixed(names[j], 20, true) + FormatNumFixed(static_cast<double>(s.size()), 7, 0);
            for (int g = 0; g < kNumResidueGroups; ++g) {
                sums[1 + g].Add(counts[g]);
                text += FormatNumFixed(counts[g], 6, 0);
            }
            sums[8].Add(point);
            text += FormatNumFixed(point, 8, 2) + kCrLf;
        }
        progress.setValue(j);
    }
    const auto u = static_cast<double>(points.size());
    std::string meanLine = PadFixed("Mean", 20, true), sdLine = PadFixed("Standard Deviation", 20, true);
    for (std::size_t c = 0; c < sums.size(); ++c) {
        const int width = c == 0 ? 7 : c == 8 ? 8 : 6;
        const int decimals = c == 8 ? 2 : 0;
        const double mean = u >= 1 ? sums[c].sum / u : 0;
        const double variance = u >= 2 ? (u * sums[c].squares - sums[c].sum * sums[c].sum) / (u * (u - 1)) : 0;
        meanLine += SummaryField(mean, u >= 1, width, decimals);
        sdLine += SummaryField(std::sqrt(std::max(0.0, variance)), u >= 2, width, decimals);
    }
    text += longRule + kCrLf + meanLine + kCrLf + sdLine + kCrLf + kCrLf +
            "Total number of sequences: " + std::to_string(n) + kCrLf +
            "Total number of sequences used: " + std::to_string(points.size()) + kCrLf;
    report = text;
    numUsed += static_cast<std::int32_t>(points.size());
    ie = std::move(points);
    progress.setValue(0);
    return true;
}

std::vector<double> IsoelectricPointArray(const std::vector<std::string>& proteins, std::int32_t n,
                                          ProgressSink& progress) {
    if (n < 0 || proteins.size() < static_cast<std::size_t>(n))
        RaiseError(errnum::SubscriptOutOfRange, "IsoelectricPointArray");
    const ChargeModel model;
    std::vector<double> points(static_cast<std::size_t>(n));
    progress.setRange(0, n);
    for (std::int32_t l = 0; l < n; ++l) {
        points[l] = model.IsoelectricPoint(GroupCounts(proteins[l]));
        progress.setValue(l);
    }
    progress.setValue(0);
    return points;
}

}  // namespace korvi::sequence
