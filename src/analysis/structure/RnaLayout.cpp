#include "analysis/structure/RnaLayout.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include "analysis/structure/RnaFold.h"

namespace korvi::analysis::structure {

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Bases nearer than this are taken as running into each other.
constexpr double kCrowded = 0.75 * kLayoutStep;
constexpr double kWidenBy = 1.3;
constexpr int kMaxWidenRounds = 60;

struct Circle {
    double radius = 0;
    std::vector<double> sideAngle;  // the angle each side spans at the centre
};

struct Loop {
    int parent = -1;
    int depth = 0;
    // The bases around the loop in drawing order, from the 5' base of the
    // closing pair to its 3' base (the ends of the molecule for the exterior
    // loop); side k joins vertex k to k + 1, the last side closes the circle.
    std::vector<int> vertices;
    std::vector<bool> fixedSide;   // a pair: one step long
    std::vector<int> childOfSide;  // the loop that a pair side closes, or -1
    double widen = 1.0;
    Circle circle;              // kept until the loop is widened again
    double circleWiden = 0.0;   // the widening `circle` was made for
};

struct Loops {
    std::vector<Loop> loops;       // loops[0] is the exterior loop
    std::vector<int> innermostOf;  // per base, the deepest loop it lies on
    std::vector<int> partner;
};

void FillLoop(Loops& tree, int index, int i, int j, const std::vector<int>& partner) {
    const int n = static_cast<int>(partner.size());
    std::vector<int> vertices, children;
    std::vector<bool> fixedSide;
    auto addSide = [&](bool fixed, int child) {
        fixedSide.push_back(fixed);
        children.push_back(child);
    };
    if (i >= 0) vertices.push_back(i);
    int k = i + 1;
    while (k < j) {
        if (!vertices.empty()) addSide(false, -1);
        vertices.push_back(k);
        tree.innermostOf[k] = index;
        if (partner[k] > k) {
            const int q = partner[k];
            const int child = static_cast<int>(tree.loops.size());
            tree.loops.push_back(Loop{index, tree.loops[index].depth + 1, {}, {}, {}, 1.0, {}, 0.0});
            tree.loops.back().vertices = {k, q};  // placeholder until it is filled
            addSide(true, child);
            vertices.push_back(q);
            k = q + 1;
        } else {
            ++k;
        }
    }
    if (j < n) {
        addSide(false, -1);
        vertices.push_back(j);
    }
    // The closing pair; the gap between the ends, undrawn, may grow like any
    // backbone step when the exterior loop is widened.
    addSide(i >= 0, -1);
    Loop& loop = tree.loops[index];
    loop.vertices = std::move(vertices);
    loop.fixedSide = std::move(fixedSide);
    loop.childOfSide = std::move(children);
}

Loops BuildLoops(const std::vector<int>& partner) {
    const int n = static_cast<int>(partner.size());
    Loops tree;
    tree.innermostOf.assign(n, 0);
    tree.partner = partner;
    tree.loops.push_back(Loop{});
    FillLoop(tree, 0, -1, n, partner);
    for (std::size_t index = 1; index < tree.loops.size(); ++index) {
        const int i = tree.loops[index].vertices[0], j = tree.loops[index].vertices[1];
        tree.innermostOf[i] = tree.innermostOf[j] = static_cast<int>(index);
        FillLoop(tree, static_cast<int>(index), i, j, partner);
    }
    return tree;
}

int ChildCount(const Loop& loop) {
    return static_cast<int>(std::count_if(loop.childOfSide.begin(), loop.childOfSide.end(), [](int c) { return c >= 0; }));
}

// A loop between two helices (an interior loop, a bulge or a stack) keeps the
// helix straight: its two pairs face each other across the circle, and each
// side's unpaired bases share a half circle, on a circle just wide enough
// that no step is shorter than a pair.
Circle StraightThrough(const Loop& loop) {
    const std::size_t sides = loop.fixedSide.size();
    std::size_t firstRun = 0;  // free sides from the closing pair's 5' base to the inner pair
    while (!loop.fixedSide[firstRun]) ++firstRun;
    const std::size_t secondRun = sides - 2 - firstRun;
    const double longest = static_cast<double>(std::max(firstRun, secondRun));
    auto shortestStep = [&](double radius) {
        const double fixedAngle = 2.0 * std::asin(std::min(1.0, kLayoutStep / (2.0 * radius)));
        return 2.0 * radius * std::sin((std::numbers::pi - fixedAngle) / (2.0 * longest));
    };
    double low = kLayoutStep / std::sqrt(2.0), high = kLayoutStep * (longest + 2.0);
    for (int k = 0; k < 60; ++k) {
        const double mid = (low + high) / 2.0;
        (shortestStep(mid) < kLayoutStep ? low : high) = mid;
    }
    Circle c;
    c.radius = high;
    const double fixedAngle = 2.0 * std::asin(std::min(1.0, kLayoutStep / (2.0 * c.radius)));
    for (std::size_t k = 0; k < sides; ++k) {
        if (loop.fixedSide[k])
            c.sideAngle.push_back(fixedAngle);
        else
            c.sideAngle.push_back((std::numbers::pi - fixedAngle) / static_cast<double>(k < firstRun ? firstRun : secondRun));
    }
    return c;
}

Circle CircleOf(const Loop& loop, bool exterior) {
    if (!exterior && ChildCount(loop) == 1) return StraightThrough(loop);
    const std::size_t sides = loop.fixedSide.size();
    const auto fixedCount = static_cast<std::size_t>(std::count(loop.fixedSide.begin(), loop.fixedSide.end(), true));
    const std::size_t freeCount = sides - fixedCount;
    const double regular = kLayoutStep / (2.0 * std::sin(std::numbers::pi / static_cast<double>(sides)));
    Circle c;
    c.radius = freeCount == 0 ? regular : regular * loop.widen;
    const double fixedAngle = 2.0 * std::asin(std::min(1.0, kLayoutStep / (2.0 * c.radius)));
    const double freeAngle = freeCount == 0 ? 0.0 : (kTwoPi - fixedAngle * fixedCount) / freeCount;
    for (bool fixed : loop.fixedSide) c.sideAngle.push_back(fixed ? fixedAngle : freeAngle);
    return c;
}

// Whether widening the loop moves its branches apart.
bool Widens(const Loop& loop) {
    const bool hasFreeSide = std::find(loop.fixedSide.begin(), loop.fixedSide.end(), false) != loop.fixedSide.end();
    return hasFreeSide && ChildCount(loop) >= 2;
}

// Puts the loop's bases on its circle; its first and last base are already
// placed (the pair shared with the loop outside), except for the exterior
// loop, which starts the drawing.
void PlaceLoop(Loop& loop, bool exterior, RnaLayoutPoints& p) {
    if (loop.circleWiden != loop.widen) {
        loop.circle = CircleOf(loop, exterior);
        loop.circleWiden = loop.widen;
    }
    const Circle& c = loop.circle;
    const int first = loop.vertices.front(), last = loop.vertices.back();
    double cx = 0, cy = 0, angle = -std::numbers::pi / 2;
    if (exterior) {
        p.x[first] = c.radius * std::cos(angle);
        p.y[first] = c.radius * std::sin(angle);
    } else {
        // The centre lies to the left of the side from the last base to the
        // first, so that every loop turns the same way and lies outside the
        // loop it branches from.
        const double dx = p.x[first] - p.x[last], dy = p.y[first] - p.y[last];
        const double length = std::hypot(dx, dy);
        const double h = c.radius * std::cos(c.sideAngle.back() / 2.0);
        cx = (p.x[first] + p.x[last]) / 2.0 - dy / length * h;
        cy = (p.y[first] + p.y[last]) / 2.0 + dx / length * h;
        angle = std::atan2(p.y[first] - cy, p.x[first] - cx);
    }
    const std::size_t count = loop.vertices.size();
    for (std::size_t k = 0; k + 1 < count; ++k) {
        angle += c.sideAngle[k];
        const int base = loop.vertices[k + 1];
        if (!exterior && k + 2 == count) break;  // the last base is the pair's, placed already
        p.x[base] = cx + c.radius * std::cos(angle);
        p.y[base] = cy + c.radius * std::sin(angle);
    }
}

void PlaceAll(Loops& tree, RnaLayoutPoints& p) {
    // Parents come before their children in the list.
    for (std::size_t index = 0; index < tree.loops.size(); ++index) PlaceLoop(tree.loops[index], index == 0, p);
}

// The loops to widen to part two parts of the picture, each given by the
// innermost loop it lies on. When both lie in different branches of the loop
// that holds them, that loop: its branches move apart. When one lies on that
// loop itself, or the loop has no branches to part, the branching loop
// nearest to it on the way up from the other part: the branch that curled
// back starts further out. (Widening the common loop then would only lengthen
// its steps across the branch.)
void LoopsToWiden(const Loops& tree, int la, int lb, std::set<int>& widen) {
    const int startA = la, startB = lb;
    int highestA = -1, highestB = -1;
    auto widens = [&](int loop) { return Widens(tree.loops[loop]); };
    while (la != lb) {
        if (tree.loops[la].depth >= tree.loops[lb].depth) {
            if (widens(la)) highestA = la;
            la = tree.loops[la].parent;
        } else {
            if (widens(lb)) highestB = lb;
            lb = tree.loops[lb].parent;
        }
    }
    if (startA != la && startB != la && widens(la)) {
        widen.insert(la);
        return;
    }
    for (int loop : {highestA, highestB})
        if (loop >= 0) widen.insert(loop);
}

// The loop a base lies on, and the loop a backbone step runs along.
int LoopOfBase(const Loops& tree, int base) { return tree.innermostOf[base]; }
int LoopOfStep(const Loops& tree, int step) {
    const int partner = tree.partner[step];
    return partner >= 0 && partner < step ? tree.loops[tree.innermostOf[step]].parent : tree.innermostOf[step];
}

double Cross(double ax, double ay, double bx, double by) { return ax * by - ay * bx; }

bool StepsCross(const RnaLayoutPoints& p, int a, int b) {
    const double x1 = p.x[a], y1 = p.y[a], x2 = p.x[a + 1], y2 = p.y[a + 1];
    const double x3 = p.x[b], y3 = p.y[b], x4 = p.x[b + 1], y4 = p.y[b + 1];
    const double d1 = Cross(x2 - x1, y2 - y1, x3 - x1, y3 - y1), d2 = Cross(x2 - x1, y2 - y1, x4 - x1, y4 - y1);
    const double d3 = Cross(x4 - x3, y4 - y3, x1 - x3, y1 - y3), d4 = Cross(x4 - x3, y4 - y3, x2 - x3, y2 - y3);
    return ((d1 > 0) != (d2 > 0)) && ((d3 > 0) != (d4 > 0)) && d1 != 0 && d2 != 0 && d3 != 0 && d4 != 0;
}

using CellKey = std::int64_t;

CellKey KeyOf(long cx, long cy) { return (static_cast<CellKey>(cx) << 32) ^ static_cast<std::uint32_t>(cy); }

long CellOf(double v, double size) { return static_cast<long>(std::floor(v / size)); }

// The loops whose widening would part the bases that run into each other.
// Items in grid cells, sorted by cell, so that a cell's items are one run.
struct CellItem {
    CellKey key;
    int index;
    bool operator<(const CellItem& other) const { return key < other.key || (key == other.key && index < other.index); }
};

std::set<int> CrowdedLoops(const Loops& tree, const RnaLayoutPoints& p) {
    const int n = static_cast<int>(p.x.size());
    std::set<int> crowded;
    const double cell = 2.0 * kLayoutStep;
    std::vector<CellItem> bases;
    bases.reserve(n);
    for (int k = 0; k < n; ++k) bases.push_back({KeyOf(CellOf(p.x[k], cell), CellOf(p.y[k], cell)), k});
    std::sort(bases.begin(), bases.end());
    for (int k = 0; k < n; ++k) {
        const long cx = CellOf(p.x[k], cell), cy = CellOf(p.y[k], cell);
        for (long dx = -1; dx <= 1; ++dx)
            for (long dy = -1; dy <= 1; ++dy) {
                const CellKey key = KeyOf(cx + dx, cy + dy);
                for (auto at = std::lower_bound(bases.begin(), bases.end(), CellItem{key, k + 2});
                     at != bases.end() && at->key == key; ++at)
                    if (std::hypot(p.x[k] - p.x[at->index], p.y[k] - p.y[at->index]) < kCrowded)
                        LoopsToWiden(tree, LoopOfBase(tree, k), LoopOfBase(tree, at->index), crowded);
            }
    }
    // Long steps (widened loops) are checked against every step instead of
    // filling many cells.
    std::vector<CellItem> steps;
    std::vector<int> longSteps;
    for (int k = 0; k + 1 < n; ++k) {
        const long x0 = CellOf(std::min(p.x[k], p.x[k + 1]), cell), x1 = CellOf(std::max(p.x[k], p.x[k + 1]), cell);
        const long y0 = CellOf(std::min(p.y[k], p.y[k + 1]), cell), y1 = CellOf(std::max(p.y[k], p.y[k + 1]), cell);
        if ((x1 - x0 + 1) * (y1 - y0 + 1) > 256) {
            longSteps.push_back(k);
            continue;
        }
        for (long cx = x0; cx <= x1; ++cx)
            for (long cy = y0; cy <= y1; ++cy) steps.push_back({KeyOf(cx, cy), k});
    }
    for (int s : longSteps)
        for (int t = 0; t + 1 < n; ++t)
            if (std::abs(s - t) > 1 && StepsCross(p, std::min(s, t), std::max(s, t)))
                LoopsToWiden(tree, LoopOfStep(tree, s), LoopOfStep(tree, t), crowded);
    std::sort(steps.begin(), steps.end());
    for (std::size_t first = 0, last = 0; first < steps.size(); first = last) {
        while (last < steps.size() && steps[last].key == steps[first].key) ++last;
        for (std::size_t a = first; a < last; ++a)
            for (std::size_t b = a + 1; b < last; ++b) {
                const int s = steps[a].index, t = steps[b].index;  // s < t: sorted within the cell
                if (t > s + 1 && StepsCross(p, s, t))
                    LoopsToWiden(tree, LoopOfStep(tree, s), LoopOfStep(tree, t), crowded);
            }
    }
    return crowded;
}

}  // namespace

std::optional<RnaLayoutPoints> LayoutRnaStructure(std::string_view structure) {
    const auto partner = ParseDotBracket(structure);
    if (!partner || partner->empty()) return std::nullopt;
    const int n = static_cast<int>(partner->size());
    RnaLayoutPoints p{std::vector<double>(n, 0.0), std::vector<double>(n, 0.0)};
    if (n == 1) return p;
    Loops tree = BuildLoops(*partner);
    PlaceAll(tree, p);
    for (int round = 0; round < kMaxWidenRounds; ++round) {
        const std::set<int> crowded = CrowdedLoops(tree, p);
        if (crowded.empty()) break;
        for (int index : crowded) tree.loops[index].widen *= kWidenBy;
        PlaceAll(tree, p);
    }
    return p;
}

}  // namespace korvi::analysis::structure
