#include "analysis/structure/SeqLab.h"

#include <array>
#include <functional>

#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"

namespace korvi::analysis::structure {

namespace {

struct Thermo {
    double dH;   // kcal/mol
    double dS;   // cal/(mol K)
    double dG37; // kcal/mol
};

// By pair index 4 x code(5' base) + code(3' base), A 0, C 1, G 2, U 3.
constexpr std::array<Thermo, 16> kNearestNeighbour{{
    {-7.9, -22.2, -1.00}, {-8.4, -22.4, -1.44}, {-7.8, -21.0, -1.28}, {-7.2, -20.4, -0.88},
    {-8.5, -22.7, -1.45}, {-8.0, -19.9, -1.84}, {-10.6, -27.2, -2.17}, {-7.8, -21.0, -1.28},
    {-8.2, -22.2, -1.30}, {-9.8, -24.4, -2.24}, {-8.0, -19.9, -1.84}, {-8.4, -22.4, -1.44},
    {-7.2, -21.3, -0.58}, {-8.2, -22.2, -1.30}, {-8.5, -22.7, -1.45}, {-7.9, -22.2, -1.00},
}};
constexpr Thermo kTerminalGC{0.1, -2.8, 0.98};
constexpr Thermo kTerminalAU{2.3, 4.1, 1.03};

int PairCode(char c) {
    switch (c) {
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return 0;  // A, and every other letter
    }
}

void AddTerminal(char c, Thermo& sum) {
    const Thermo* t = (c == 'G' || c == 'C') ? &kTerminalGC : (c == 'A' || c == 'U') ? &kTerminalAU : nullptr;
    if (!t) return;
    sum.dH += t->dH;
    sum.dS += t->dS;
    sum.dG37 += t->dG37;
}

Thermo Summed(const std::string& seq, std::int32_t lastBase) {
    std::array<std::int64_t, 16> counts{};
    for (std::int32_t k = 0; k < lastBase; ++k) ++counts[4 * PairCode(seq[k]) + PairCode(seq[k + 1])];
    Thermo sum{0, 0, 0};
    for (std::size_t i = 0; i < counts.size(); ++i) {
        sum.dH += counts[i] * kNearestNeighbour[i].dH;
        sum.dS += counts[i] * kNearestNeighbour[i].dS;
        sum.dG37 += counts[i] * kNearestNeighbour[i].dG37;
    }
    AddTerminal(seq[0], sum);
    AddTerminal(seq[lastBase], sum);
    return sum;
}

const std::string kRule41 = std::string(41, '=');

std::string Table(const std::string& header, const std::vector<std::string>& names,
                  const std::vector<std::string>& seqs, std::int32_t count,
                  const std::function<double(const std::string&, std::int32_t)>& value) {
    std::string rows, notes;
    for (std::int32_t i = 0; i < count; ++i) {
        if (seqs[i].empty()) {
            notes += names[i] + " has no bases and was left out." + kCrLf;
            continue;
        }
        rows += PadFixed(names[i], 30, true) +
                FormatNumFixed(value(seqs[i], static_cast<std::int32_t>(seqs[i].size()) - 1), 10, 5) + kCrLf;
    }
    return kRule41 + kCrLf + header + kCrLf + std::string(41, '-') + kCrLf + rows + kRule41 + kCrLf + notes;
}

}  // namespace

double OligoMeltingTemp(const std::string& seq, std::int32_t lastBase) {
    const Thermo sum = Summed(seq, lastBase);
    return sum.dH / sum.dS;
}

double OligoFreeEnergy(const std::string& seq, std::int32_t lastBase) { return Summed(seq, lastBase).dG37; }

std::string MeltingTempReport(const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                              std::int32_t count) {
    return "Relative melting temperature based on nearest-neighbor thermodynamics (SantaLucia 1998) by" + kCrLf +
           "Tm = SumDeltaH/SumDeltaS" + kCrLf +
           "where SumDeltaH and SumDeltaS are the summation of the dinucleotide enthalpy and entropy, respectively." +
           kCrLf + "Tm is relative because we do not have information on the concentration of the hybridizing strand." +
           kCrLf +
           Table("SeqName" + std::string(32, ' ') + "Tm", names, seqs, count, OligoMeltingTemp);
}

std::string FreeEnergyReport(const std::vector<std::string>& names, const std::vector<std::string>& seqs,
                             std::int32_t count) {
    return Table("SeqName" + std::string(26, ' ') + "DeltaG37", names, seqs, count, OligoFreeEnergy);
}

}  // namespace korvi::analysis::structure
