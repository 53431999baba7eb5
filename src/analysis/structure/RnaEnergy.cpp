#include "analysis/structure/RnaEnergy.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "analysis/structure/RnaTurner1999Tables.h"

namespace korvi::analysis::structure {

namespace {

constexpr double kKelvin37 = 310.15;

// Free energies at 37 °C and enthalpies of the stacks, rows the outer pair
// (i, j) and columns the inner pair read backwards (q, p), both in the order
// CG, GC, GU, UG, AU, UA (Xia et al. 1998; Mathews et al. 1999).
constexpr int kStack37[6][6] = {
    {-240, -330, -210, -140, -210, -210}, {-330, -340, -250, -150, -220, -240},
    {-210, -250, 130, -50, -140, -130},   {-140, -150, -50, 30, -60, -100},
    {-210, -220, -140, -60, -110, -90},   {-210, -240, -130, -100, -90, -130}};
// Enthalpies of the Watson-Crick stacks; a stack with a G·U pair takes the
// enthalpy of the stack with A·U in its place.
constexpr int kStackEnthalpyWC[6][6] = {
    {-1064, -1339, 0, 0, -1048, -1044}, {-1339, -1488, 0, 0, -1140, -1244}, {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},                 {-1048, -1140, 0, 0, -938, -682},   {-1044, -1244, 0, 0, -682, -769}};

// Dangling bases (Serra & Turner 1995): row the pair P·Q read on the dangle's
// strand (5'P X 3' over 3'Q 5' for a 3' dangle, 5'X P 3' over 3'Q 5' for a
// 5' one), column the dangling base A, C, G, U. G·U pairs dangle as A·U.
constexpr int kDangle3[4][4] = {{-110, -40, -130, -60}, {-170, -80, -170, -120}, {-70, -10, -70, -10},
                                {-80, -50, -80, -60}};
constexpr int kDangle5[4][4] = {{-50, -30, -20, -10}, {-20, -30, 0, 0}, {-30, -30, -40, -20}, {-30, -10, -20, -20}};

// Bonus of the stable tetraloops: closing pair and the four loop bases.
const std::pair<const char*, int> kTetraloops[] = {
    {"GGGGAC", -300}, {"GGUGAC", -300}, {"CGAAAG", -300}, {"GGAGAC", -300}, {"CGCAAG", -300}, {"GGAAAC", -300},
    {"CGGAAG", -300}, {"CUUCGG", -300}, {"CGUGAG", -300}, {"CGAAGG", -250}, {"CUACGG", -250}, {"GGCAAC", -250},
    {"CGCGAG", -250}, {"UGAGAG", -250}, {"CGAGAG", -200}, {"AGAAAU", -200}, {"CGUAAG", -200}, {"CUAACG", -200},
    {"UGAAAG", -200}, {"GGAAGC", -150}, {"GGGAAC", -150}, {"UGAAAA", -150}, {"AGCAAU", -150}, {"AGUAAU", -150},
    {"CGGGAG", -150}, {"AGUGAU", -150}, {"GGCGAC", -150}, {"GGGAGC", -150}, {"GUGAAC", -150}, {"UGGAAA", -150}};

// Row of the dangle tables for a pair type: G·U as A·U, U·G as U·A.
int DangleRow(int type) {
    static constexpr int rows[7] = {-1, 0, 1, 2, 3, 2, 3};
    return rows[type];
}

// The row of each pair type (none, CG, GC, GU, UG, AU, UA) in the loop
// tables; the one-by-two table reads U-A, G-U and U-G as A-U, the two-by-two
// one G-U as A-U and U-G as U-A.
constexpr int kTablePair[7] = {-1, 1, 2, 4, 5, 0, 3};
constexpr int kInt21Pair[7] = {-1, 1, 2, 0, 0, 0, 0};
constexpr int kInt22Pair[7] = {-1, 1, 2, 0, 3, 0, 3};
// The bases of each pair type, 5' first.
constexpr std::uint8_t kPairBases[7][2] = {{4, 4}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {0, 3}, {3, 0}};

int Scaled(double value37, double enthalpy, double kelvin) {
    return static_cast<int>(std::lround(enthalpy - (enthalpy - value37) * kelvin / kKelvin37));
}

int Entropic(double value37, double kelvin) { return Scaled(value37, 0.0, kelvin); }

// The general rule for an interior loop with unpaired bases on both sides.
int GeneralInterior(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int p, int q) {
    const int n1 = p - i - 1, n2 = j - q - 1;
    // Mismatch bonuses count only in loops with two or more bases on each side.
    const bool mismatches = n1 >= 2 && n2 >= 2;
    return GenericInteriorEnergy(P, n1, n2, InteriorSideTerm(P, s, i, j, mismatches),
                                 InteriorSideTerm(P, s, q, p, mismatches));
}

// The tabulated loops are free energies with no enthalpy (the tables give
// none for one-by-one loops), so they scale as entropic terms. A loop holding
// a base other than A, C, G or U is built as a short sequence of its own and
// takes the general rule.
void FillLoopTables(RnaEnergyParams& P, double kelvin) {
    namespace t99 = turner1999;
    for (int to = 1; to <= 6; ++to)
        for (int ti = 1; ti <= 6; ++ti) {
            const std::uint8_t a = kPairBases[to][0], b = kPairBases[to][1];
            const std::uint8_t c = kPairBases[ti][0], d = kPairBases[ti][1];
            const int ro = kTablePair[to], ri = kTablePair[ti];
            for (std::uint8_t x = 0; x < 5; ++x)
                for (std::uint8_t y = 0; y < 5; ++y) {
                    const bool known = x < 4 && y < 4;
                    const std::uint8_t loop11[] = {a, x, c, d, y, b};
                    P.int11[to][ti][x][y] = known ? Entropic(t99::kInt11[ro][ri][x][y], kelvin)
                                                  : GeneralInterior(P, loop11, 0, 5, 2, 3);
                    for (std::uint8_t z = 0; z < 5; ++z) {
                        const std::uint8_t loop21[] = {a, x, c, d, z, y, b};
                        P.int21[to][ti][x][y][z] =
                            known && z < 4 ? Entropic(t99::kInt21[kInt21Pair[to]][kInt21Pair[ti]][x][y][z], kelvin)
                                           : GeneralInterior(P, loop21, 0, 6, 2, 3);
                    }
                    for (std::uint8_t x2 = 0; x2 < 5; ++x2)
                        for (std::uint8_t y2 = 0; y2 < 5; ++y2) {
                            const std::uint8_t loop22[] = {a, x, x2, c, d, y2, y, b};
                            P.int22[to][ti][x][y][x2][y2] =
                                known && x2 < 4 && y2 < 4
                                    ? Entropic(t99::kInt22[kInt22Pair[to]][kInt22Pair[ti]][4 * x + y][4 * x2 + y2], kelvin)
                                    : GeneralInterior(P, loop22, 0, 7, 3, 4);
                        }
                }
        }
    // The hairpin's first mismatch through its enthalpy; other bases add nothing.
    for (int t = 1; t <= 6; ++t)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y)
                P.hairpinMismatch[t][x][y] = Scaled(t99::kHairpinMismatch[kTablePair[t]][x][y],
                                                    t99::kHairpinMismatchEnthalpy[kTablePair[t]][x][y], kelvin);
}

std::unique_ptr<RnaEnergyParams> MakeParams(double celsius) {
    auto P = std::make_unique<RnaEnergyParams>();
    const double K = celsius + 273.15;
    P->celsius = celsius;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) {
            const int ha = a == 2 ? 4 : a == 3 ? 5 : a;  // G·U borrows A·U's enthalpy
            const int hb = b == 2 ? 4 : b == 3 ? 5 : b;
            P->stack[a + 1][b + 1] = Scaled(kStack37[a][b], kStackEnthalpyWC[ha][hb], K);
        }
    for (int t = 1; t <= 6; ++t)
        for (int x = 0; x < 4; ++x) {
            P->dangle3[t][x] = Entropic(kDangle3[DangleRow(t)][x], K);
            P->dangle5[t][x] = Entropic(kDangle5[DangleRow(t)][x], K);
        }
    const int hairpin[] = {0, 0, 0, 570, 560, 560, 540, 590, 560, 640};
    const int bulge[] = {0, 380, 280, 320, 360, 400, 440};
    const int interior[] = {0, 0, 50, 160, 170, 180, 200};
    P->loopExtrapolation = 107.856 * K / kKelvin37;
    for (int n = 0; n <= kMaxInteriorLoop; ++n) {
        P->hairpinInit[n] = n < 3 ? kInfEnergy
                                  : n <= 9 ? Entropic(hairpin[n], K)
                                           : Entropic(640 + 107.856 * std::log(n / 9.0), K);
        P->bulgeInit[n] = n < 1 ? kInfEnergy : n <= 6 ? Entropic(bulge[n], K)
                                                      : Entropic(440 + 107.856 * std::log(n / 6.0), K);
        P->interiorInit[n] = n < 2 ? kInfEnergy : n <= 6 ? Entropic(interior[n], K)
                                                         : Entropic(200 + 107.856 * std::log(n / 6.0), K);
    }
    P->terminalWeak = Entropic(50, K);
    P->interiorWeakClosure = Entropic(70, K);
    P->ninioPerBase = Entropic(50, K);
    P->ninioMax = Entropic(300, K);
    P->interiorUU = Entropic(-70, K);
    P->interiorGA = Entropic(-110, K);
    P->specialGUClosure = Entropic(-220, K);
    P->allC3 = Entropic(140, K);
    P->allCSlope = Entropic(30, K);
    P->allCIntercept = Entropic(160, K);
    P->multiClosing = Entropic(340, K);
    P->multiBranch = Entropic(40, K);
    P->multiUnpaired = 0;
    for (const auto& [loop, bonus] : kTetraloops) P->tetraloops.emplace_back(loop, Entropic(bonus, K));
    FillLoopTables(*P, K);
    return P;
}

int Extrapolated(const std::array<int, kMaxInteriorLoop + 1>& table, double perLog, int n) {
    if (n <= kMaxInteriorLoop) return table[n];
    return table[kMaxInteriorLoop] + static_cast<int>(std::lround(perLog * std::log(n / double(kMaxInteriorLoop))));
}

int Dangle3(const RnaEnergyParams& P, int type, std::uint8_t base) { return base < 4 ? P.dangle3[type][base] : 0; }
int Dangle5(const RnaEnergyParams& P, int type, std::uint8_t base) { return base < 4 ? P.dangle5[type][base] : 0; }

}  // namespace

std::vector<std::uint8_t> EncodeBases(std::string_view seq) {
    std::vector<std::uint8_t> codes(seq.size());
    for (std::size_t k = 0; k < seq.size(); ++k) {
        switch (seq[k]) {
            case 'A': case 'a': codes[k] = 0; break;
            case 'C': case 'c': codes[k] = 1; break;
            case 'G': case 'g': codes[k] = 2; break;
            case 'U': case 'u': case 'T': case 't': codes[k] = 3; break;
            default: codes[k] = 4;
        }
    }
    return codes;
}

int RnaEnergyParams::hairpinInitiation(int n) const { return Extrapolated(hairpinInit, loopExtrapolation, n); }
int RnaEnergyParams::bulgeInitiation(int n) const { return Extrapolated(bulgeInit, loopExtrapolation, n); }
int RnaEnergyParams::interiorInitiation(int n) const { return Extrapolated(interiorInit, loopExtrapolation, n); }

const RnaEnergyParams& EnergyParamsAt(double celsius) {
    static std::mutex guard;
    static std::map<double, std::unique_ptr<RnaEnergyParams>> made;
    std::lock_guard lock(guard);
    auto& slot = made[celsius];
    if (!slot) slot = MakeParams(celsius);
    return *slot;
}

int HairpinEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j) {
    const int n = j - i - 1;
    if (n < kMinHairpin) return kInfEnergy;
    const int type = PairType(s[i], s[j]);
    int e = P.hairpinInitiation(n);
    // Stops at the first other base: the fold asks about every span.
    bool allC = true;
    for (int k = i + 1; k < j && allC; ++k) allC = s[k] == 1;
    if (n == 3) return e + (IsWeakPair(type) ? P.terminalWeak : 0) + (allC ? P.allC3 : 0);
    // The table's first mismatches hold the UU, GA and GG bonuses.
    e += P.hairpinMismatch[type][s[i + 1]][s[j - 1]];
    if (type == 3 && i >= 2 && s[i - 1] == 2 && s[i - 2] == 2) e += P.specialGUClosure;
    if (allC) e += P.allCSlope * n + P.allCIntercept;
    if (n == 4) {
        static constexpr char letters[] = "ACGU";
        std::string hexa(6, 'N');
        for (int k = 0; k < 6; ++k) hexa[k] = s[i + k] < 4 ? letters[s[i + k]] : 'N';
        for (const auto& [loop, bonus] : P.tetraloops)
            if (loop == hexa) e += bonus;
    }
    return e;
}

int InteriorEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int p, int q) {
    const int n1 = p - i - 1, n2 = j - q - 1;
    if (n1 == 0 && n2 == 0) return P.stack[PairType(s[i], s[j])][PairType(s[q], s[p])];
    if (n1 == 0 || n2 == 0) {
        // A bulge of one base leaves the helix stacked across it; a longer one
        // takes no end penalty (the duplex energies of RNAhybrid agree).
        const int n = n1 + n2;
        const int e = P.bulgeInitiation(n);
        return n == 1 ? e + P.stack[PairType(s[i], s[j])][PairType(s[q], s[p])] : e;
    }
    if (n1 > 2 || n2 > 2) return GeneralInterior(P, s, i, j, p, q);
    const int outer = PairType(s[i], s[j]), inner = PairType(s[p], s[q]);
    if (n1 == 1 && n2 == 1) return P.int11[outer][inner][s[i + 1]][s[j - 1]];
    if (n1 == 1) return P.int21[outer][inner][s[i + 1]][s[j - 1]][s[q + 1]];
    // Two bases on the 5' side: the same loop read from the inner pair.
    if (n2 == 1) return P.int21[PairType(s[q], s[p])][PairType(s[j], s[i])][s[q + 1]][s[p - 1]][s[i + 1]];
    return P.int22[outer][inner][s[i + 1]][s[j - 1]][s[i + 2]][s[j - 2]];
}

int BranchEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int before, int after) {
    int e = IsWeakPair(PairType(s[i], s[j])) ? P.terminalWeak : 0;
    if (before >= 0) e += Dangle5(P, PairType(s[i], s[j]), s[before]);
    if (after >= 0) e += Dangle3(P, PairType(s[j], s[i]), s[after]);
    return e;
}

int MultiClosingEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j) {
    const int type = PairType(s[i], s[j]);
    return P.multiClosing + P.multiBranch + (IsWeakPair(type) ? P.terminalWeak : 0) + Dangle3(P, type, s[i + 1]) +
           Dangle5(P, PairType(s[j], s[i]), s[j - 1]);
}

}  // namespace korvi::analysis::structure
