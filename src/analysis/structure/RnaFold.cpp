#include "analysis/structure/RnaFold.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "analysis/structure/RnaEnergy.h"

namespace korvi::analysis::structure {

namespace {

// The nonterminals of the grammar. Exterior(j): the bases 0..j outside every
// pair. Closed(i, j): i pairs with j, and (with lonely pairs forbidden) the
// pair already stacks on one outside it. Open(i, j): i pairs with j as the
// first pair of a helix. Multi(i, j): i..j inside a multiloop, one branch or
// more. Multi1(i, j): exactly one branch inside a multiloop, starting at i.
enum class Kind : std::uint8_t { Exterior, Closed, Open, Multi, Multi1 };

// The least a[k] + b[k] over k in [0, count), at least `bound`. The
// multiloop sums spend most of the fold here, so eight sums are compared at
// once; integer minima do not depend on the order they are taken in. On
// x86-64 a second copy for processors with AVX2 is chosen at load time.
#if defined(__x86_64__) && defined(__GNUC__)
__attribute__((target_clones("avx2", "default")))
#endif
int MinOfSums(const int* a, const int* b, int count, int bound) {
    using Lanes = int __attribute__((vector_size(32)));
    constexpr int width = sizeof(Lanes) / sizeof(int);
    int k = 0;
    if (count >= width) {
        Lanes least;
        for (int x = 0; x < width; ++x) least[x] = bound;
        for (; k + width <= count; k += width) {
            Lanes x, y;
            std::memcpy(&x, a + k, sizeof x);
            std::memcpy(&y, b + k, sizeof y);
            const Lanes sum = x + y;
            least = sum < least ? sum : least;
        }
        for (int x = 0; x < width; ++x) bound = std::min(bound, static_cast<int>(least[x]));
    }
    for (; k < count; ++k) bound = std::min(bound, a[k] + b[k]);
    return bound;
}

struct Item {
    Kind kind;
    int i;
    int j;
};

// Each alternative of a nonterminal: its own energy, up to two nonterminals
// it leaves to decompose, and the pair it forms (or -1).
struct Alternative {
    int energy;
    int count;
    Item parts[2];
    int pairI, pairJ;
};

class FoldGrammar {
public:
    FoldGrammar(std::string_view seq, const FoldSwitches& sw, const RnaEnergyParams& P)
        : P_(P), sw_(sw), s_(EncodeBases(seq)), n_(static_cast<int>(seq.size())) {
        // A base past the end that never pairs: a branch ending at the last
        // base is still asked for the dangle after it while the tables fill.
        s_.push_back(4);
        for (int n1 = 1; n1 <= kMaxInteriorLoop; ++n1)
            for (int n2 = 1; n1 + n2 <= kMaxInteriorLoop; ++n2) loopSize_[n1][n2] = GenericInteriorEnergy(P_, n1, n2, 0, 0);
        // The same read along q: entry t has n2 = kMaxInteriorLoop - n1 - t.
        for (int n1 = 1; n1 <= kMaxInteriorLoop; ++n1)
            for (int t = 0; t + n1 < kMaxInteriorLoop; ++t) sizeByQ_[n1][t] = loopSize_[n1][kMaxInteriorLoop - n1 - t];
        // The mismatch term of every pair and mismatch, from a four-base
        // sequence: pair, first inner base, last inner base, partner.
        for (std::uint8_t a = 0; a < 5; ++a)
            for (std::uint8_t x = 0; x < 5; ++x)
                for (std::uint8_t y = 0; y < 5; ++y)
                    for (std::uint8_t b = 0; b < 5; ++b) {
                        const std::uint8_t four[] = {a, x, y, b};
                        sideTerm_[sideIndex(a, x, y, b)] = InteriorMismatch(P_, four, 0, 3);
                    }
        listPartners();
    }

    int length() const { return n_; }

    void fill(void (*poll)(void*), void* pollData) {
        const std::size_t cells = static_cast<std::size_t>(n_) * (n_ + 1) / 2;
        rowStart_.resize(n_);
        std::size_t offset = 0;
        for (int i = 0; i < n_; ++i) {
            rowStart_[i] = offset;
            offset += n_ - i;
        }
        closed_.assign(cells, kInfEnergy);
        multi_.assign(cells, kInfEnergy);
        multi1_.assign(cells, kInfEnergy);
        multi1ByColumn_.assign(cells, kInfEnergy);
        lastBranchBest_.assign(n_, kInfEnergy);
        innerRows_.assign(static_cast<std::size_t>(kInnerRows) * n_, kInfEnergy);
        for (int i = n_ - 1; i >= 0; --i) {
            if (poll && i % 16 == 0) poll(pollData);
            if (i + 1 < n_) makeInnerRow(i + 1);
            for (int j = i + kMinHairpin + 1; j < n_; ++j) {
                closed_[at(i, j)] = best({Kind::Closed, i, j});
                multi1_[at(i, j)] = best({Kind::Multi1, i, j});
                multi1ByColumn_[columnAt(i, j)] = multi1_[at(i, j)];
                lastBranchBest_[j] = std::min(lastBranchBest_[j], i * P_.multiUnpaired + multi1_[at(i, j)]);
                multi_[at(i, j)] = best({Kind::Multi, i, j});
            }
        }
        exterior_.assign(n_, 0);
        for (int j = 0; j < n_; ++j) exterior_[j] = best({Kind::Exterior, 0, j});
    }

    int value(const Item& it) const {
        switch (it.kind) {
            case Kind::Exterior: return it.j < 0 ? 0 : exterior_[it.j];
            case Kind::Open:
                if (it.i < 0 || it.j >= n_ || it.j - it.i <= kMinHairpin) return kInfEnergy;
                return openValue(it.i, it.j);
            default:
                if (it.i < 0 || it.j >= n_ || it.j - it.i <= kMinHairpin) return kInfEnergy;
                const auto& table = it.kind == Kind::Closed ? closed_ : it.kind == Kind::Multi ? multi_ : multi1_;
                return table[at(it.i, it.j)];
        }
    }

    // Calls emit(Alternative) for every way the nonterminal decomposes.
    template <class Emit>
    void expand(const Item& it, Emit&& emit) const {
        const int i = it.i, j = it.j;
        switch (it.kind) {
            case Kind::Exterior: {
                if (j < 0) return;
                emit(Alternative{0, 1, {{Kind::Exterior, 0, j - 1}, {}}, -1, -1});
                for (int k = 0; k + kMinHairpin < j; ++k)
                    if (canPair(k, j))
                        emit(Alternative{BranchEnergy(P_, s_.data(), k, j, k - 1, j + 1 < n_ ? j + 1 : -1), 2,
                                         {{Kind::Exterior, 0, k - 1}, {Kind::Open, k, j}}, -1, -1});
                return;
            }
            case Kind::Open:
                if (!sw_.noLonelyPairs) {
                    emit(Alternative{0, 1, {{Kind::Closed, i, j}, {}}, -1, -1});
                } else if (canPair(i, j) && canPair(i + 1, j - 1)) {
                    emit(Alternative{stackEnergy(i, j), 1, {{Kind::Closed, i + 1, j - 1}, {}}, i, j});
                }
                return;
            case Kind::Closed: expandClosed(i, j, emit, true); return;
            case Kind::Multi1:
                if (j - 1 - i > kMinHairpin) emit(Alternative{P_.multiUnpaired, 1, {{Kind::Multi1, i, j - 1}, {}}, -1, -1});
                if (canPair(i, j))
                    emit(Alternative{P_.multiBranch + BranchEnergy(P_, s_.data(), i, j, i - 1, j + 1), 1,
                                     {{Kind::Open, i, j}, {}}, -1, -1});
                return;
            case Kind::Multi:
                for (int k = i; k + kMinHairpin < j; ++k) {
                    emit(Alternative{(k - i) * P_.multiUnpaired, 1, {{Kind::Multi1, k, j}, {}}, -1, -1});
                    if (k - 1 - i > kMinHairpin)
                        emit(Alternative{0, 2, {{Kind::Multi, i, k - 1}, {Kind::Multi1, k, j}}, -1, -1});
                }
                return;
        }
    }

    int sumOf(const Alternative& a) const {
        int v = a.energy;
        for (int k = 0; k < a.count; ++k) v += value(a.parts[k]);
        return clamp(v);
    }

private:
    template <class Emit>
    void expandClosed(int i, int j, Emit&& emit, bool withMultiloops) const {
        if (!canPair(i, j)) return;
        const bool closesLoops = loopAllowed(i, j);
        if (closesLoops) emit(Alternative{HairpinEnergy(P_, s_.data(), i, j), 0, {}, i, j});
        if (canPair(i + 1, j - 1)) emit(Alternative{stackEnergy(i, j), 1, {{Kind::Closed, i + 1, j - 1}, {}}, i, j});
        if (!closesLoops) return;
        for (int p = i + 1; p <= i + 1 + kMaxInteriorLoop && p + kMinHairpin + 1 < j; ++p) {
            const int n1 = p - i - 1;
            for (int q = j - 1; q > p + kMinHairpin; --q) {
                const int n2 = j - q - 1;
                if (n1 + n2 > kMaxInteriorLoop) break;
                if (n1 + n2 == 0 || !closesLoop(p, q)) continue;
                emit(Alternative{InteriorEnergy(P_, s_.data(), i, j, p, q), 1, {{Kind::Open, p, q}, {}}, i, j});
            }
        }
        if (!withMultiloops) return;
        const int closing = MultiClosingEnergy(P_, s_.data(), i, j);
        for (int u = i + kMinHairpin + 3; u + kMinHairpin + 1 < j; ++u)
            emit(Alternative{closing, 2, {{Kind::Multi, i + 1, u - 1}, {Kind::Multi1, u, j - 1}}, i, j});
    }

    // The fill's minimum of a nonterminal: the same alternatives as expand,
    // with the cubic multiloop sums read straight from the tables.
    int best(const Item& it) const {
        int result = kInfEnergy;
        auto keep = [&](const Alternative& a) { result = std::min(result, sumOf(a)); };
        const int i = it.i, j = it.j;
        if (it.kind == Kind::Multi) {
            // Only unpaired bases before the one branch: the running minimum
            // of the column, kept as the rows are filled from the bottom up.
            result = lastBranchBest_[j] - i * P_.multiUnpaired;
            const int* lastBranch = &multi1ByColumn_[columnAt(0, j)];
            const int* before = multi_.data() + rowStart_[i] - i;  // before[x] is Multi(i, x)
            const int first = i + kMinHairpin + 2;
            result = MinOfSums(before + first - 1, lastBranch + first, j - kMinHairpin - first, result);
            return clamp(result);
        }
        if (it.kind != Kind::Closed) {
            expand(it, keep);
            return result;
        }
        if (!canPair(i, j)) return result;
        const bool closesLoops = loopAllowed(i, j);
        if (closesLoops) result = HairpinEnergy(P_, s_.data(), i, j);
        if (canPair(i + 1, j - 1)) result = std::min(result, stackEnergy(i, j) + closed_[at(i + 1, j - 1)]);
        if (!closesLoops) return clamp(result);
        result = std::min(result, bestInteriorLoop(i, j));
        const int* lastBranch = &multi1ByColumn_[columnAt(0, j - 1)];
        const int* firstBranches = multi_.data() + rowStart_[i + 1] - (i + 1);  // Multi(i + 1, x)
        const int firstU = i + kMinHairpin + 3;
        const int split =
            MinOfSums(firstBranches + firstU - 1, lastBranch + firstU, j - kMinHairpin - 1 - firstU, kInfEnergy);
        return clamp(std::min(result, MultiClosingEnergy(P_, s_.data(), i, j) + split));
    }

    // The least energy of a bulge or interior loop closed by (i, j) with
    // what its inner pair closes. Loops with unpaired bases on both sides,
    // the bulk of the work, are summed from their parts: the size term, read
    // backwards along q, and the inner rows, eight q at a time. The few others
    // (bulges, the tabulated loops, one base on the 3' side) take the loop
    // energy, visiting only the q whose bases pair with p.
    int bestInteriorLoop(int i, int j) const {
        const std::uint8_t* s = s_.data();
        const int outerSide = InteriorMismatch(P_, s, i, j);
        int result = kInfEnergy;
        for (int p = i + 1; p <= i + 1 + kMaxInteriorLoop && p + kMinHairpin + 1 < j; ++p) {
            const int n1 = p - i - 1;
            const int qLo = std::max(p + kMinHairpin + 1, j - 1 - (kMaxInteriorLoop - n1));
            int qRest = qLo;
            if (n1 > 0) {
                // Generic loops: three or more bases on the 3' side here, or
                // two when the 5' side has three or more (one and two bases on
                // a side are tabulated).
                const int qEnd = n1 >= 3 ? j - 2 : j - 3;
                if (qEnd > qLo) {
                    const int* sizeByQ = sizeByQ_[n1] + (qLo - (j - 1 - (kMaxInteriorLoop - n1)));
                    const int least = MinOfSums(innerRow(p) + qLo, sizeByQ, qEnd - qLo, kInfEnergy);
                    if (least < kInfEnergy) result = std::min(result, outerSide + least);
                    qRest = qEnd;
                }
            }
            for (const int* q = partnerAt(s[p], qRest); *q < j - (n1 == 0); ++q) {
                const int inner = sw_.noLonelyPairs ? openValue(p, *q) : closed_[at(p, *q)];
                if (inner < kInfEnergy) result = std::min(result, InteriorEnergy(P_, s, i, j, p, *q) + inner);
            }
        }
        return clamp(result);
    }

    // The inner row of p: for every q, the mismatch term of (p, q) seen from
    // the loop plus what (p, q) closes; infinite where (p, q) cannot close a
    // loop. Rows are kept for the inner pairs of one row of closing pairs, and
    // made as soon as row p is filled.
    static constexpr int kInnerRows = kMaxInteriorLoop + 2;
    const int* innerRow(int p) const { return innerRows_.data() + static_cast<std::size_t>(p % kInnerRows) * n_; }
    void makeInnerRow(int p) {
        int* row = innerRows_.data() + static_cast<std::size_t>(p % kInnerRows) * n_;
        for (int q = 0; q < n_; ++q) {
            const int inner = q - p <= kMinHairpin || !closesLoop(p, q) ? kInfEnergy : openValue(p, q);
            row[q] = inner >= kInfEnergy ? kInfEnergy : inner + sideTerm_[sideIndex(s_[q], s_[q + 1], s_[p - 1], s_[p])];
        }
    }

    // The partners of each base, G·U left out where a G·U pair may not close
    // a loop.
    void listPartners() {
        const bool wobble = !sw_.noGU && !sw_.noGUClosure;
        for (std::uint8_t b = 0; b < 5; ++b) {
            partners_[b].clear();
            partnerFrom_[b].assign(n_ + 1, 0);
            for (int x = 0; x < n_; ++x) {
                partnerFrom_[b][x] = static_cast<int>(partners_[b].size());
                const int type = PairType(b, s_[x]);
                if (type != 0 && (wobble || !IsWobble(type))) partners_[b].push_back(x);
            }
            partnerFrom_[b][n_] = static_cast<int>(partners_[b].size());
            partners_[b].push_back(n_);
        }
    }

    // The first partner of base b at or after position x (the list ends past
    // the sequence).
    const int* partnerAt(std::uint8_t b, int x) const { return partners_[b].data() + partnerFrom_[b][x]; }

    static int clamp(int v) { return std::min(v, kInfEnergy); }
    static int sideIndex(std::uint8_t a, std::uint8_t x, std::uint8_t y, std::uint8_t b) {
        return ((a * 5 + x) * 5 + y) * 5 + b;
    }

    // Open(i, j) for a span that can hold a hairpin.
    int openValue(int i, int j) const {
        if (!sw_.noLonelyPairs) return closed_[at(i, j)];
        if (!canPair(i, j) || !canPair(i + 1, j - 1)) return kInfEnergy;
        return clamp(stackEnergy(i, j) + closed_[at(i + 1, j - 1)]);
    }

    std::size_t at(int i, int j) const { return rowStart_[i] + (j - i); }
    // Multi1 is also kept by column, so that the multiloop sums over the
    // start of the last branch read consecutive cells.
    static std::size_t columnAt(int i, int j) { return static_cast<std::size_t>(j) * (j + 1) / 2 + i; }

    bool canPair(int i, int j) const {
        if (i < 0 || j >= n_ || j - i <= kMinHairpin) return false;
        const int type = PairType(s_[i], s_[j]);
        return type != 0 && !(sw_.noGU && IsWobble(type));
    }
    // Whether the pair may close a hairpin, bulge, interior or multiloop: be
    // its outer pair, or the inner pair of a bulge or interior loop. (Any pair
    // may stack, end a helix in the exterior loop or branch from a multiloop.)
    bool loopAllowed(int i, int j) const { return !(sw_.noGUClosure && IsWobble(PairType(s_[i], s_[j]))); }
    bool closesLoop(int i, int j) const { return canPair(i, j) && loopAllowed(i, j); }
    int stackEnergy(int i, int j) const { return InteriorEnergy(P_, s_.data(), i, j, i + 1, j - 1); }

    const RnaEnergyParams& P_;
    FoldSwitches sw_;
    std::vector<std::uint8_t> s_;
    int n_;
    std::vector<std::size_t> rowStart_;
    std::vector<int> closed_, multi_, multi1_, multi1ByColumn_, exterior_;
    // For each column j, the least k * multiUnpaired + Multi1(k, j) over the
    // rows k filled so far.
    std::vector<int> lastBranchBest_;
    // Interior loops with unpaired bases on both sides, taken apart: the
    // terms of the loop's size and those of one closing pair with its mismatch.
    int loopSize_[kMaxInteriorLoop + 1][kMaxInteriorLoop + 1]{};
    int sideTerm_[625]{};
    int sizeByQ_[kMaxInteriorLoop + 1][kMaxInteriorLoop + 1]{};
    std::vector<int> innerRows_;
    std::vector<int> partners_[5], partnerFrom_[5];
};

void MarkPair(std::string& structure, const Alternative& a) {
    if (a.pairI < 0) return;
    structure[a.pairI] = '(';
    structure[a.pairJ] = ')';
}

bool IsEmpty(const Item& it) { return it.kind == Kind::Exterior && it.j < 0; }

std::string Traceback(const FoldGrammar& g) {
    std::string structure(g.length(), '.');
    std::vector<Item> pending{{Kind::Exterior, 0, g.length() - 1}};
    while (!pending.empty()) {
        const Item it = pending.back();
        pending.pop_back();
        if (IsEmpty(it)) continue;
        const int target = g.value(it);
        bool found = false;
        g.expand(it, [&](const Alternative& a) {
            if (found || g.sumOf(a) != target) return;
            found = true;
            MarkPair(structure, a);
            for (int k = 0; k < a.count; ++k) pending.push_back(a.parts[k]);
        });
    }
    return structure;
}

double ToKcal(int energy) { return energy / 100.0; }

int LoopEnergyOf(const RnaEnergyParams& P, const std::uint8_t* s, const std::vector<int>& pt, int i, int j) {
    std::vector<std::pair<int, int>> branches;
    int unpaired = 0;
    for (int p = i + 1; p < j;) {
        if (pt[p] > p) {
            branches.emplace_back(p, pt[p]);
            p = pt[p] + 1;
        } else {
            ++unpaired;
            ++p;
        }
    }
    if (branches.empty()) return HairpinEnergy(P, s, i, j);
    if (branches.size() == 1) return InteriorEnergy(P, s, i, j, branches[0].first, branches[0].second);
    int e = MultiClosingEnergy(P, s, i, j) + unpaired * P.multiUnpaired;
    for (const auto& [p, q] : branches) e += P.multiBranch + BranchEnergy(P, s, p, q, p - 1, q + 1);
    return e;
}

}  // namespace

FoldResult FoldMFE(std::string_view seq, const FoldSwitches& sw, double celsius, void (*poll)(void*),
                   void* pollData) {
    FoldGrammar g(seq, sw, EnergyParamsAt(celsius));
    if (seq.empty()) return {};
    g.fill(poll, pollData);
    return {Traceback(g), ToKcal(g.value({Kind::Exterior, 0, g.length() - 1}))};
}

std::optional<std::vector<int>> ParseDotBracket(std::string_view structure) {
    std::vector<int> pt(structure.size(), -1);
    std::vector<int> open;
    for (std::size_t k = 0; k < structure.size(); ++k) {
        switch (structure[k]) {
            case '.': break;
            case '(': open.push_back(static_cast<int>(k)); break;
            case ')':
                if (open.empty()) return std::nullopt;
                pt[k] = open.back();
                pt[open.back()] = static_cast<int>(k);
                open.pop_back();
                break;
            default: return std::nullopt;
        }
    }
    if (!open.empty()) return std::nullopt;
    return pt;
}

std::optional<double> EvalStructure(std::string_view seq, std::string_view structure, double celsius) {
    if (seq.size() != structure.size()) return std::nullopt;
    const auto pt = ParseDotBracket(structure);
    if (!pt) return std::nullopt;
    const auto s = EncodeBases(seq);
    const RnaEnergyParams& P = EnergyParamsAt(celsius);
    const int n = static_cast<int>(seq.size());
    long total = 0;
    for (int k = 0; k < n;) {
        const int partner = (*pt)[k];
        if (partner > k) {
            total += BranchEnergy(P, s.data(), k, partner, k - 1, partner + 1 < n ? partner + 1 : -1);
            k = partner + 1;
        } else {
            ++k;
        }
    }
    for (int i = 0; i < n; ++i) {
        const int j = (*pt)[i];
        if (j <= i) continue;
        if (PairType(s[i], s[j]) == 0) return std::nullopt;
        const int e = LoopEnergyOf(P, s.data(), *pt, i, j);
        if (e >= kInfEnergy) return std::nullopt;
        total += e;
    }
    return ToKcal(static_cast<int>(total));
}

std::vector<SuboptStructure> SuboptStructures(std::string_view seq, const FoldSwitches& sw, double celsius,
                                              double rangeKcal, std::size_t maxCount) {
    std::vector<SuboptStructure> found;
    if (seq.empty() || maxCount == 0) return found;
    FoldGrammar g(seq, sw, EnergyParamsAt(celsius));
    g.fill(nullptr, nullptr);
    const Item start{Kind::Exterior, 0, g.length() - 1};
    const int mfe = g.value(start);
    const int limit = mfe + static_cast<int>(std::lround(rangeKcal * 100));
    // A partial structure: the decided pairs, the energy of the decided
    // loops, and the nonterminals still to decompose, whose optimal values
    // make its lower bound.
    struct Partial {
        std::string structure;
        int decided;
        int bound;
        std::vector<Item> pending;
    };
    // The enumeration stops growing far beyond what the caller keeps.
    const std::size_t hardCap = std::max<std::size_t>(maxCount * 64, 10'000);
    std::vector<Partial> work{{std::string(g.length(), '.'), 0, mfe, {start}}};
    while (!work.empty() && found.size() < hardCap) {
        Partial cur = std::move(work.back());
        work.pop_back();
        while (!cur.pending.empty() && IsEmpty(cur.pending.back())) cur.pending.pop_back();
        if (cur.pending.empty()) {
            found.push_back({cur.structure, ToKcal(cur.decided)});
            continue;
        }
        const Item it = cur.pending.back();
        const int itValue = g.value(it);
        g.expand(it, [&](const Alternative& a) {
            const int bound = cur.bound - itValue + g.sumOf(a);
            if (bound > limit || g.sumOf(a) >= kInfEnergy) return;
            Partial next{cur.structure, cur.decided + a.energy, bound, cur.pending};
            next.pending.pop_back();
            for (int k = 0; k < a.count; ++k) next.pending.push_back(a.parts[k]);
            MarkPair(next.structure, a);
            work.push_back(std::move(next));
        });
    }
    std::sort(found.begin(), found.end(), [](const SuboptStructure& a, const SuboptStructure& b) {
        return a.energy != b.energy ? a.energy < b.energy : a.structure < b.structure;
    });
    if (found.size() > maxCount) found.resize(maxCount);
    return found;
}

}  // namespace korvi::analysis::structure
