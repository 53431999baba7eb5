#include "analysis/structure/RnaEnergy.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>

#include "analysis/structure/RnaTurner1999Tables.h"

namespace korvi::analysis::structure {

namespace {

constexpr double kKelvin37 = 310.15;

// The row of each pair type (none, CG, GC, GU, UG, AU, UA) in the mfold-typed
// loop tables; the one-by-two table reads U-A, G-U and U-G as A-U, the
// two-by-two one G-U as A-U and U-G as U-A.
constexpr int kTablePair[7] = {-1, 1, 2, 4, 5, 0, 3};
constexpr int kInt21Pair[7] = {-1, 1, 2, 0, 0, 0, 0};
constexpr int kInt22Pair[7] = {-1, 1, 2, 0, 3, 0, 3};
// The bases of each pair type, 5' first.
constexpr std::uint8_t kPairBases[7][2] = {{4, 4}, {1, 2}, {2, 1}, {2, 3}, {3, 2}, {0, 3}, {3, 0}};

// G(T) from G(37 °C) and H, with the fraction dropped (towards zero), as the
// library stores its scaled parameters.
int Scaled(int value37, int enthalpy, double ratio) {
    return static_cast<int>(enthalpy - (enthalpy - value37) * ratio);
}
int Entropic(int value37, double ratio) { return Scaled(value37, 0, ratio); }

// The general rule for an interior loop with unpaired bases on both sides.
int GeneralInterior(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int p, int q) {
    return GenericInteriorEnergy(P, p - i - 1, j - q - 1, InteriorMismatch(P, s, i, j), InteriorMismatch(P, s, q, p));
}

// The first mismatches: hairpins from the table, generic interior loops from
// the closure and bonus rule; both through the mismatch enthalpies. A
// mismatch with a base that is not A, C, G or U adds nothing to an interior
// loop (not even the closure term); in a hairpin see kHairpinMismatchWithN.
void FillMismatches(RnaEnergyParams& P, double ratio) {
    namespace t99 = turner1999;
    for (int t = 1; t <= 6; ++t)
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 5; ++y) {
                if (x == 4 || y == 4) {
                    P.interiorMismatch[t][x][y] = 0;
                    P.hairpinMismatch[t][x][y] = x == 4 ? 0 : Entropic(t99::kHairpinMismatchWithN[t - 1], ratio);
                    continue;
                }
                const int closure = IsWeakPair(t) ? t99::kInteriorWeakClosure : 0;
                const int bonus = x == 3 && y == 3                        ? t99::kInteriorUU
                                  : (x == 2 && y == 0) || (x == 0 && y == 2) ? t99::kInteriorGA
                                                                             : 0;
                const int enthalpy = t99::kHairpinMismatchEnthalpy[kTablePair[t]][x][y];
                P.interiorMismatch[t][x][y] = Scaled(closure + bonus, enthalpy, ratio);
                P.hairpinMismatch[t][x][y] = Scaled(t99::kHairpinMismatch[kTablePair[t]][x][y], enthalpy, ratio);
            }
}

// The enthalpy of a one-by-two or two-by-two loop closed by pairs of types
// `outer` and `inner` (the inner pair read 5' to 3' as (p, q)), with x, y the
// bases next to the outer pair (s[i+1], s[j-1]) and z, w those next to the
// inner one (s[q+1], s[p-1]).
int SmallLoopEnthalpy(int outer, int x, int y, int inner, int z, int w) {
    static constexpr int kReversed[7] = {0, 2, 1, 4, 3, 6, 5};
    return turner1999::kSmallLoopEnthalpy[outer - 1][x][y] + turner1999::kSmallLoopEnthalpy[kReversed[inner] - 1][z][w];
}

// The enthalpy of the two-by-two loop of bases A, C, G and U `loop`, read 5'
// to 3' from i, closed by pairs of types `outer` and `inner`.
int Int22Enthalpy(const std::uint8_t (&loop)[8], int outer, int inner) {
    static constexpr char kLetters[] = "ACGU";
    char letters[9]{};
    for (int k = 0; k < 8; ++k) letters[k] = kLetters[loop[k]];
    for (const auto& exception : turner1999::kInt22EnthalpyExceptions)
        if (std::string_view(exception.loop) == letters) return exception.enthalpy;
    return SmallLoopEnthalpy(outer, loop[1], loop[6], inner, loop[5], loop[2]);
}

// The tabulated loops (one-by-one loops have no enthalpy). With a base other
// than A, C, G or U a one-by-one loop takes one value, a two-by-two loop is
// never formed, and a one-by-two loop is built as a short sequence of its
// own and takes the general rule (so the mismatches must be filled first).
void FillLoopTables(RnaEnergyParams& P, double ratio) {
    namespace t99 = turner1999;
    for (int to = 1; to <= 6; ++to)
        for (int ti = 1; ti <= 6; ++ti) {
            const std::uint8_t a = kPairBases[to][0], b = kPairBases[to][1];
            const std::uint8_t c = kPairBases[ti][0], d = kPairBases[ti][1];
            const int ro = kTablePair[to], ri = kTablePair[ti];
            for (std::uint8_t x = 0; x < 5; ++x)
                for (std::uint8_t y = 0; y < 5; ++y) {
                    const bool known = x < 4 && y < 4;
                    const int withN = IsWeakPair(to) && IsWeakPair(ti) ? t99::kInt11WithNWeakPairs : t99::kInt11WithN;
                    P.int11[to][ti][x][y] = Entropic(known ? t99::kInt11[ro][ri][x][y] : withN, ratio);
                    for (std::uint8_t z = 0; z < 5; ++z) {
                        const std::uint8_t loop21[] = {a, x, c, d, z, y, b};
                        P.int21[to][ti][x][y][z] =
                            known && z < 4 ? Scaled(t99::kInt21[kInt21Pair[to]][kInt21Pair[ti]][x][y][z],
                                                    SmallLoopEnthalpy(to, x, y, ti, z, x), ratio)
                                           : GeneralInterior(P, loop21, 0, 6, 2, 3);
                    }
                    for (std::uint8_t x2 = 0; x2 < 5; ++x2)
                        for (std::uint8_t y2 = 0; y2 < 5; ++y2) {
                            const std::uint8_t loop22[] = {a, x, x2, c, d, y2, y, b};
                            P.int22[to][ti][x][y][x2][y2] =
                                known && x2 < 4 && y2 < 4
                                    ? Scaled(t99::kInt22[kInt22Pair[to]][kInt22Pair[ti]][4 * x + y][4 * x2 + y2],
                                             Int22Enthalpy(loop22, to, ti), ratio)
                                    : kInfEnergy;
                        }
                }
        }
}

std::unique_ptr<RnaEnergyParams> MakeParams(double celsius) {
    namespace t99 = turner1999;
    auto P = std::make_unique<RnaEnergyParams>();
    const double ratio = (celsius + 273.15) / kKelvin37;
    P->celsius = celsius;
    for (int a = 0; a < 6; ++a)
        for (int b = 0; b < 6; ++b) P->stack[a + 1][b + 1] = Scaled(t99::kStack[a][b], t99::kStackEnthalpy[a][b], ratio);
    // A dangle never destabilises.
    for (int t = 0; t < 6; ++t)
        for (int x = 0; x < 4; ++x) {
            P->dangle5[t + 1][x] = std::min(0, Scaled(t99::kDangle5[t][x], t99::kDangle5Enthalpy[t][x], ratio));
            P->dangle3[t + 1][x] = std::min(0, Scaled(t99::kDangle3[t][x], t99::kDangle3Enthalpy[t][x], ratio));
        }
    for (int n = 0; n <= kMaxInteriorLoop; ++n) {
        P->hairpinInit[n] = n < kMinHairpin ? kInfEnergy : Entropic(t99::kHairpin[n], ratio);
        P->bulgeInit[n] = n < 1 ? kInfEnergy : Entropic(t99::kBulge[n], ratio);
        P->interiorInit[n] = n < 2 ? kInfEnergy : Entropic(t99::kInterior[n], ratio);
    }
    P->loopExtrapolation = t99::kLoopExtrapolation * ratio;
    P->terminalAU = t99::kTerminalAU;
    P->ninioPerBase = Entropic(t99::kNinioPerBase, ratio);
    P->ninioMax = t99::kNinioMax;
    P->multiClosing = Entropic(t99::kMultiClosing, ratio);
    P->multiBranch = Entropic(t99::kMultiBranch, ratio);
    P->multiUnpaired = Entropic(t99::kMultiUnpaired, ratio);
    for (const auto& t : t99::kTetraloops)
        P->tetraloops.emplace_back(t.loop, Scaled(t.bonus, t99::kTetraloopEnthalpy, ratio));
    FillMismatches(*P, ratio);
    FillLoopTables(*P, ratio);
    return P;
}

int Extrapolated(const std::array<int, kMaxInteriorLoop + 1>& table, double perLog, int n) {
    if (n <= kMaxInteriorLoop) return table[n];
    return table[kMaxInteriorLoop] + static_cast<int>(perLog * std::log(n / double(kMaxInteriorLoop)));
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
    if (n == 4) {
        static constexpr char letters[] = "ACGU";
        std::string hexa(6, 'N');
        for (int k = 0; k < 6; ++k) hexa[k] = s[i + k] < 4 ? letters[s[i + k]] : 'N';
        for (const auto& [loop, bonus] : P.tetraloops)
            if (loop == hexa) e += bonus;
    }
    // A loop of three has no first mismatch to stack; its closing pair ends
    // the helix instead.
    if (n == 3) return e + (IsWeakPair(type) ? P.terminalAU : 0);
    return e + P.hairpinMismatch[type][s[i + 1]][s[j - 1]];
}

int InteriorEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int p, int q) {
    const int n1 = p - i - 1, n2 = j - q - 1;
    const int outer = PairType(s[i], s[j]), innerFromLoop = PairType(s[q], s[p]);
    if (n1 == 0 && n2 == 0) return P.stack[outer][innerFromLoop];
    if (n1 == 0 || n2 == 0) {
        // A bulge of one base leaves the helix stacked across it; a longer one
        // ends both helices.
        const int n = n1 + n2;
        const int e = P.bulgeInitiation(n);
        if (n == 1) return e + P.stack[outer][innerFromLoop];
        return e + (IsWeakPair(outer) ? P.terminalAU : 0) + (IsWeakPair(innerFromLoop) ? P.terminalAU : 0);
    }
    if (n1 > 2 || n2 > 2)
        return GeneralInterior(P, s, i, j, p, q);
    const int inner = PairType(s[p], s[q]);
    if (n1 == 1 && n2 == 1) return P.int11[outer][inner][s[i + 1]][s[j - 1]];
    if (n1 == 1) return P.int21[outer][inner][s[i + 1]][s[j - 1]][s[q + 1]];
    // Two bases on the 5' side: the same loop read from the inner pair.
    if (n2 == 1) return P.int21[innerFromLoop][PairType(s[j], s[i])][s[q + 1]][s[p - 1]][s[i + 1]];
    return P.int22[outer][inner][s[i + 1]][s[j - 1]][s[i + 2]][s[j - 2]];
}

int BranchEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j, int before, int after) {
    const int type = PairType(s[i], s[j]);
    int e = IsWeakPair(type) ? P.terminalAU : 0;
    if (before >= 0) e += Dangle5(P, type, s[before]);
    if (after >= 0) e += Dangle3(P, type, s[after]);
    return e;
}

int MultiClosingEnergy(const RnaEnergyParams& P, const std::uint8_t* s, int i, int j) {
    // Seen from inside the loop the pair is (j, i): i + 1 dangles 3' of it
    // and j - 1 5' of it.
    const int type = PairType(s[j], s[i]);
    return P.multiClosing + P.multiBranch + (IsWeakPair(type) ? P.terminalAU : 0) + Dangle3(P, type, s[i + 1]) +
           Dangle5(P, type, s[j - 1]);
}

}  // namespace korvi::analysis::structure
