// The folding engine against exhaustive enumeration, hand sums of the
// published rules and, for helices with one bulge or small interior loop, the
// duplex energies of RNAhybrid.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <sstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "analysis/structure/RnaEnergy.h"
#include "analysis/structure/RnaFold.h"
#include "support/TempFolder.h"

namespace korvi::analysis::structure {
namespace {

bool CanonicalPair(char a, char b) {
    const std::string p{a, b};
    return p == "AU" || p == "UA" || p == "GC" || p == "CG" || p == "GU" || p == "UG";
}
bool Wobble(char a, char b) { return (a == 'G' && b == 'U') || (a == 'U' && b == 'G'); }

// Whether the pair (i, j) is the inner pair of a bulge or interior loop: the
// pair around it does not stack on it and holds no other helix.
bool InnerPairOfInteriorLoop(const std::vector<int>& pt, int i, int j) {
    int k = i - 1;
    while (k >= 0 && pt[k] <= j) --k;
    if (k < 0 || (k == i - 1 && pt[k] == j + 1)) return false;
    for (int p = k + 1; p < pt[k]; p = pt[p] > p ? pt[p] + 1 : p + 1)
        if (pt[p] > p && p != i) return false;
    return true;
}

// Whether a structure obeys the switches as the fold understands them: with
// no G-U closure a G-U pair closes no hairpin, bulge, interior or multiloop,
// but may end a helix in the exterior loop or branch from a multiloop.
bool Obeys(const std::string& seq, const std::vector<int>& pt, const FoldSwitches& sw) {
    const int n = static_cast<int>(pt.size());
    for (int i = 0; i < n; ++i) {
        const int j = pt[i];
        if (j <= i) continue;
        const bool inner = pt[i + 1] == j - 1;
        const bool outer = i > 0 && j + 1 < n && pt[i - 1] == j + 1;
        if (sw.noGU && Wobble(seq[i], seq[j])) return false;
        if (sw.noLonelyPairs && !inner && !outer) return false;
        if (sw.noGUClosure && Wobble(seq[i], seq[j]) && (!inner || InnerPairOfInteriorLoop(pt, i, j))) return false;
    }
    return true;
}

// Every secondary structure of the sequence (canonical pairs, hairpins of
// three bases or more) that obeys the switches, with its energy.
std::vector<std::pair<double, std::string>> AllStructures(const std::string& seq, const FoldSwitches& sw) {
    std::vector<std::pair<double, std::string>> all;
    std::string s(seq.size(), '.');
    std::vector<int> open;
    std::function<void(std::size_t)> walk = [&](std::size_t k) {
        if (k == seq.size()) {
            if (!open.empty()) return;
            const auto pt = *ParseDotBracket(s);
            if (!Obeys(seq, pt, sw)) return;
            all.emplace_back(*EvalStructure(seq, s, 37), s);
            return;
        }
        walk(k + 1);
        s[k] = '(';
        open.push_back(static_cast<int>(k));
        walk(k + 1);
        open.pop_back();
        if (!open.empty() && static_cast<int>(k) - open.back() - 1 >= 3 && CanonicalPair(seq[open.back()], seq[k])) {
            const int o = open.back();
            s[k] = ')';
            open.pop_back();
            walk(k + 1);
            open.push_back(o);
        }
        s[k] = '.';
    };
    walk(0);
    return all;
}

std::string RandomRNA(std::mt19937& rng, int length) {
    static const char bases[] = "ACGU";
    std::string s;
    for (int k = 0; k < length; ++k) s += bases[rng() % 4];
    return s;
}

FoldSwitches SwitchesOf(unsigned m) { return {(m & 1) != 0, (m & 2) != 0, (m & 4) != 0}; }

TEST(RnaFold, MinimumAndSuboptimalsEqualExhaustiveEnumeration) {
    std::mt19937 rng(11);
    for (int t = 0; t < 300; ++t) {
        const std::string seq = RandomRNA(rng, 5 + static_cast<int>(rng() % 12));
        const FoldSwitches sw = SwitchesOf(t % 8);
        auto all = AllStructures(seq, sw);
        std::sort(all.begin(), all.end());
        const FoldResult fold = FoldMFE(seq, sw, 37);
        ASSERT_NEAR(fold.energy, all.front().first, 1e-9) << seq << " switches " << t % 8;
        const auto subopt = SuboptStructures(seq, sw, 37, 0.5, 128);
        std::vector<std::pair<double, std::string>> within;
        for (const auto& entry : all)
            if (entry.first <= all.front().first + 0.5 + 1e-9) within.push_back(entry);
        if (within.size() > 128) within.resize(128);
        ASSERT_EQ(subopt.size(), within.size()) << seq;
        for (std::size_t k = 0; k < within.size(); ++k) {
            EXPECT_NEAR(subopt[k].energy, within[k].first, 1e-9) << seq;
            EXPECT_EQ(subopt[k].structure, within[k].second) << seq;
        }
    }
}

TEST(RnaFold, TheFoldsStructureEvaluatesToItsMinimumUnderEverySwitch) {
    std::mt19937 rng(7);
    for (int t = 0; t < 1000; ++t) {
        const std::string seq = RandomRNA(rng, 20 + static_cast<int>(rng() % 281));
        const FoldSwitches sw = SwitchesOf(t % 8);
        const FoldResult fold = FoldMFE(seq, sw, t % 3 == 0 ? 25.0 : 37.0);
        const auto e = EvalStructure(seq, fold.structure, t % 3 == 0 ? 25.0 : 37.0);
        ASSERT_TRUE(e.has_value()) << seq << " " << fold.structure;
        ASSERT_NEAR(*e, fold.energy, 1e-9) << seq << " " << fold.structure;
        ASSERT_TRUE(Obeys(seq, *ParseDotBracket(fold.structure), sw)) << seq << " " << fold.structure;
    }
}

TEST(RnaFold, HairpinAndMultiloopEnergiesAreTheHandSumsOfTheRules) {
    struct Case {
        const char* seq;
        const char* structure;
        double energy;
    };
    // Loops of four or more take the first mismatch on the closing pair from
    // the table (C-G with G..A -2.2, U..U -2.0, G..G -1.6; G-C with A..A -1.1,
    // C..C -0.7; A-U with U..U -1.1; G-U with A..A +0.2).
    const Case cases[] = {
        {"GAAAC", "(...)", 5.7},                 // triloop initiation
        {"GCCCC", "(...)", 5.7},                 // all-C loops take no penalty
        {"ACCCU", "(...)", 5.7 + 0.5 + 0.5},     // A-U closes the loop and ends the helix
        {"CGAAAG", "(....)", 5.6 - 2.2 - 3.0},   // stable tetraloop on its GA first mismatch
        {"GAAAAC", "(....)", 5.6 - 1.1},         // a tetraloop without bonus
        {"CUAAAUG", "(.....)", 5.6 - 2.0},       // UU first mismatch
        {"CGAAAGG", "(.....)", 5.6 - 1.6},       // GG first mismatch
        {"AUUUUU", "(....)", 5.6 - 1.1 + 0.5},   // A-U closure ends the helix with its penalty
        {"GCCCCCCC", "(......)", 5.4 - 0.7},
        {"GGGAAAAU", "..(....)", 5.6 + 0.2 + 0.5 - 0.4},  // no G-U closure bonus; 5' dangle
        {"GAAAAAAAAAAAAC", "(............)", 6.7 - 1.1},  // loop of twelve from the table
        // Beyond 30 bases: 7.69 + 1.07856 ln(32 / 30), the fraction of 0.01 dropped.
        {"GAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAC", "(................................)", 7.75 - 1.1},
        // The closing pair C-G seen from inside takes G 3' and C 5' of it; the
        // branches take the bases beside them, paired or not.
        {"GGAAACGAAACC", "((...)(...))", 2 * 5.7 + (3.4 + 0.4 - 1.3 - 0.3) + (0.4 + 0.0 - 1.7) + (0.4 - 0.3 - 0.8)},
        {"GGGAAACCC", "(((...)))", 5.7 - 3.3 - 3.3},
        {"AGAAACA", ".(...).", 5.7 - 0.2 - 1.7},
    };
    for (const Case& c : cases) {
        const auto e = EvalStructure(c.seq, c.structure, 37);
        ASSERT_TRUE(e.has_value()) << c.seq;
        EXPECT_NEAR(*e, c.energy, 1e-9) << c.seq << " " << c.structure;
    }
}

// The two closing pairs of an interior loop and its unpaired bases, as one
// sequence with the loop's pairs at i = 0, p, q = p + 1 and j = last.
std::string LoopSequence(const std::string& outer, const std::string& top, const std::string& inner,
                         const std::string& bottom) {
    return outer.substr(0, 1) + top + inner + bottom + outer.substr(1);
}

int LoopEnergy(const std::string& seq, int nTop) {
    const auto s = EncodeBases(seq);
    const int p = nTop + 1;
    return InteriorEnergy(EnergyParamsAt(37), s.data(), 0, static_cast<int>(seq.size()) - 1, p, p + 1);
}

// A loop read from its inner pair is the same loop: the one-by-one and
// two-by-two tables hold each loop twice, so a mistyped entry shows as a loop
// whose two readings differ; the one-by-two table is read both ways.
TEST(RnaFold, SmallInteriorLoopsHaveOneEnergyFromEitherPair) {
    const std::string pairs[] = {"AU", "CG", "GC", "UA", "GU", "UG"};
    const std::string bases = "ACGUN";
    std::vector<std::string> sides;
    for (char a : bases) {
        sides.push_back(std::string(1, a));
        for (char b : bases) sides.push_back(std::string{a, b});
    }
    int differing = 0;
    for (const auto& outer : pairs)
        for (const auto& inner : pairs)
            for (const auto& top : sides)
                for (const auto& bottom : sides) {
                    const std::string seq = LoopSequence(outer, top, inner, bottom);
                    const std::string turned = LoopSequence(std::string{inner[1], inner[0]}, bottom,
                                                            std::string{outer[1], outer[0]}, top);
                    const int e = LoopEnergy(seq, static_cast<int>(top.size()));
                    if (e != LoopEnergy(turned, static_cast<int>(bottom.size())) && ++differing <= 10)
                        ADD_FAILURE() << seq << " read from its inner pair as " << turned;
                }
    EXPECT_EQ(differing, 0);
}

// Entries read off the published tables by hand, in the loop's own words:
// outer pair, bases 5' to 3' after it, inner pair, bases 5' to 3' after that.
TEST(RnaFold, SmallInteriorLoopsTakeTheirTabulatedEnergies) {
    struct Case {
        const char* outer;
        const char* top;
        const char* inner;
        const char* bottom;
        double energy;
    };
    const Case cases[] = {
        {"CG", "G", "CG", "G", -1.7},    // a G-G mismatch between two C-G pairs
        {"GC", "G", "CG", "G", -2.1},
        {"AU", "U", "AU", "U", 1.5},
        {"AU", "A", "AU", "AA", 3.9},    // one base against two
        {"CG", "A", "CG", "AA", 2.3},
        {"CG", "C", "CG", "UA", 2.5},
        {"AU", "AA", "AU", "A", 3.9},    // two bases against one
        {"CG", "GA", "CG", "AG", 1.1},   // two against two: mismatches G-G, then A-A
        {"CG", "UG", "CG", "UG", -4.4},
        {"AU", "AA", "CG", "GA", 0.1},
        {"GC", "UU", "GC", "UU", 0.6},
        {"GU", "AA", "AU", "AA", 2.8},   // G-U reads as A-U in the two-by-two table
    };
    for (const Case& c : cases) {
        const std::string seq = LoopSequence(c.outer, c.top, c.inner, c.bottom);
        EXPECT_EQ(LoopEnergy(seq, static_cast<int>(std::string(c.top).size())), std::lround(c.energy * 100)) << seq;
    }
}

// Tandem G·U then U·G mismatches between two G-C pairs have an enthalpy of
// their own, so away from 37 °C the loop is not the sum of its pairs' terms
// (the 1.x Vienna library's value at 0 °C).
TEST(RnaFold, TandemWobbleMismatchLoopKeepsItsOwnEnthalpy) {
    const FoldResult cold = FoldMFE("GGUGGUAAACCGUC", {}, 0);
    EXPECT_EQ(cold.structure, "(..((....))..)");
    EXPECT_NEAR(cold.energy, -7.61, 1e-9);
}

TEST(RnaFold, InvalidStructuresAndOddSequencesFailCleanly) {
    EXPECT_FALSE(EvalStructure("GGGAAACCC", "((....)))", 37));  // unbalanced
    EXPECT_FALSE(EvalStructure("GGGAAACCC", "(((...))", 37));    // shorter than the sequence
    EXPECT_FALSE(EvalStructure("GGGAAAACC", "(((...)))", 37));   // A cannot pair with C
    EXPECT_FALSE(EvalStructure("GGGAACCC", "(((..)))", 37));     // hairpin of two
    EXPECT_FALSE(EvalStructure("GGGAAACCC", "(((.x.)))", 37));
    EXPECT_EQ(FoldMFE("", {}, 37).structure, "");
    EXPECT_EQ(FoldMFE("G", {}, 37).structure, ".");
    const FoldResult dna = FoldMFE("GGGGAAAACCCC", {}, 37), rna = FoldMFE("GGGGUUUUCCCC", {}, 37);
    EXPECT_EQ(FoldMFE("GGGGTTTTCCCC", {}, 37).energy, rna.energy);  // T is read as U
    EXPECT_EQ(FoldMFE("GGGGNNNNCCCC", {}, 37).structure.substr(4, 4), "....");
    EXPECT_LT(dna.energy, 0.0);
    // Letters that are not bases never pair.
    EXPECT_EQ(FoldMFE("XXXXXXXXXXXXXXX", {}, 37).structure, std::string(15, '.'));
}

TEST(RnaFold, HigherTemperaturesMeltHelices) {
    const std::string seq = "GGGGCGCAAAAGCGCCCC";
    const double cold = FoldMFE(seq, {}, 20).energy, warm = FoldMFE(seq, {}, 37).energy,
                 hot = FoldMFE(seq, {}, 70).energy;
    EXPECT_LT(cold, warm);
    EXPECT_LT(warm, hot);
}

// Folds on several threads at once, each at temperatures whose energy
// tables no fold has made yet: every thread gets the fold one thread gets.
TEST(RnaFold, FoldsOnSeveralThreadsAtOnceEqualTheFoldAloneAtEachTemperature) {
    const std::string seq = "GGGAGCUAACGCUCCCAAGGUACCUUGG";
    const double temperatures[] = {11.5, 23.5, 61.5};
    constexpr int kThreads = 4;
    std::vector<std::vector<FoldResult>> folds(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            for (const double celsius : temperatures) folds[t].push_back(FoldMFE(seq, {}, celsius));
        });
    for (std::thread& thread : threads) thread.join();
    for (std::size_t k = 0; k < std::size(temperatures); ++k) {
        const FoldResult alone = FoldMFE(seq, {}, temperatures[k]);
        for (int t = 0; t < kThreads; ++t) {
            EXPECT_EQ(folds[t][k].structure, alone.structure) << temperatures[k] << " C, thread " << t;
            EXPECT_EQ(folds[t][k].energy, alone.energy) << temperatures[k] << " C, thread " << t;
        }
    }
}

// ---- RNAhybrid ------------------------------------------------------------

std::string RunCommand(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        std::array<char, 4096> buffer{};
        while (fgets(buffer.data(), buffer.size(), pipe)) out += buffer.data();
        pclose(pipe);
    }
    return out;
}

std::string WithoutBlanks(const std::string& s) {
    std::string r;
    for (char c : s)
        if (c != ' ') r += c;
    return r;
}

char Complement(char c) { return c == 'A' ? 'U' : c == 'U' ? 'A' : c == 'G' ? 'C' : 'G'; }

std::string ReverseComplement(const std::string& s) {
    std::string r;
    for (auto k = s.size(); k-- > 0;) r += Complement(s[k]);
    return r;
}

// The energy RNAhybrid gives a loop of the duplex. It gives a bulge of two
// or more bases no end penalty for its A-U or G-U closing pairs, and it
// reads the tabulated loops (one or two unpaired bases on each side) the
// other way round on one side: the same duplex with its strands exchanged gets two energies from it,
// whereas the tables, and this model, give a loop one energy from either
// closing pair (see SmallInteriorLoopsHaveOneEnergyFromEitherPair). With the
// loop turned so that its single bases lie 5', RNAhybrid reads the inner pair
// and the two bases of the 3' side backwards; reading this model's tables the
// same way still checks every number typed into them.
int RnaHybridLoopEnergy(std::vector<std::uint8_t> s, int i, int j, int p, int q) {
    const int n1 = p - i - 1, n2 = j - q - 1;
    const RnaEnergyParams& P = EnergyParamsAt(37);
    if ((n1 == 0) != (n2 == 0) && n1 + n2 >= 2) {
        const int ends = IsWeakPair(PairType(s[i], s[j])) + IsWeakPair(PairType(s[p], s[q]));
        return InteriorEnergy(P, s.data(), i, j, p, q) - ends * P.terminalAU;
    }
    if (n1 >= 1 && n2 >= 1 && n1 <= 2 && n2 <= 2) {
        if (n1 == 2 && n2 == 1) {
            std::swap(s[i], s[j]);
            std::swap(s[i + 1], s[i + 2]);
        } else {
            std::swap(s[p], s[q]);
            if (n2 == 2) std::swap(s[q + 1], s[q + 2]);
        }
    }
    return InteriorEnergy(P, s.data(), i, j, p, q);
}

// Helices of two strands, both ends closed by G-C, holding one loop or none:
// a bulge of one to three bases on either strand, or an interior loop of one
// or two bases on each side (the tabulated loops). Their energies are sums of
// stacks and the loop, which RNAhybrid's duplex energies share with this
// model. RNAhybrid pairs every target with every query, so the duplexes go in
// batches; the answers for each designed pair are compared.
TEST(RnaFold, StacksBulgesAndSmallInteriorLoopsAgreeWithRNAhybrid) {
    struct Shape {
        int onTarget, onQuery;
    };
    const Shape shapes[] = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 1}, {1, 2}, {2, 1}, {2, 2}};
    constexpr int kShapes = static_cast<int>(std::size(shapes)), kBatches = 4, kDuplexes = kBatches * 165;
    struct Duplex {
        std::string left, loopT, loopQ, right;
        int shape;
    };
    std::mt19937 rng(3);
    std::vector<Duplex> designed;
    std::vector<std::string> targets(kBatches), queries(kBatches);
    for (int t = 0; t < kDuplexes; ++t) {
        Duplex d;
        d.shape = t % kShapes;
        d.left = "G" + RandomRNA(rng, 2 + rng() % 4);
        d.right = RandomRNA(rng, 2 + rng() % 4) + "C";
        d.loopT = RandomRNA(rng, shapes[d.shape].onTarget);
        d.loopQ = RandomRNA(rng, shapes[d.shape].onQuery);
        const std::string name = ">d" + std::to_string(t) + "\n";
        targets[t % kBatches] += name + d.left + d.loopT + d.right + "\n";
        queries[t % kBatches] += name + ReverseComplement(d.right) + d.loopQ + ReverseComplement(d.left) + "\n";
        designed.push_back(d);
    }
    test::TempFolder folder;
    for (int b = 0; b < kBatches; ++b) {
        std::ofstream(folder.path() + "/t" + std::to_string(b) + ".fa") << targets[b];
        std::ofstream(folder.path() + "/q" + std::to_string(b) + ".fa") << queries[b];
    }
    const std::string out = RunCommand("cd " + folder.path() +
                                       " && for b in 0 1 2 3; do RNAhybrid -d 1.9,0.28 -c -t t$b.fa -q q$b.fa; done 2>/dev/null");
    int answered = 0;
    std::vector<int> compared(kShapes);
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> f;
        std::size_t start = 0;
        for (std::size_t k = 0; k <= line.size(); ++k)
            if (k == line.size() || line[k] == ':') {
                f.push_back(line.substr(start, k - start));
                start = k + 1;
            }
        if (f.size() < 11 || f[0] != f[2]) continue;
        ++answered;
        const Duplex& d = designed.at(std::stoi(f[0].substr(1)));
        // Only duplexes that RNAhybrid folds exactly as designed are compared.
        const std::string gap(std::max(d.loopT.size(), d.loopQ.size()), ' ');
        std::string pairedQuery;
        for (char c : d.left + gap + d.right) pairedQuery += c == ' ' ? ' ' : Complement(c);
        if (f[6] != "1" || f[8] != d.left + gap + d.right || f[9] != pairedQuery || WithoutBlanks(f[7]) != d.loopT ||
            WithoutBlanks(f[10]) != std::string(d.loopQ.rbegin(), d.loopQ.rend()))
            continue;
        const std::string target = d.left + d.loopT + d.right;
        const std::string both = target + ReverseComplement(d.right) + d.loopQ + ReverseComplement(d.left);
        const auto s = EncodeBases(both);
        const int L = static_cast<int>(target.size()), N = static_cast<int>(both.size());
        const int nLeft = static_cast<int>(d.left.size()), nRight = static_cast<int>(d.right.size());
        std::vector<std::pair<int, int>> pairs;
        for (int k = 0; k < nLeft; ++k) pairs.emplace_back(k, N - 1 - k);
        for (int k = 0; k < nRight; ++k) pairs.emplace_back(L - nRight + k, L + nRight - 1 - k);
        int energy = 0;
        for (std::size_t k = 0; k + 1 < pairs.size(); ++k)
            energy += RnaHybridLoopEnergy(s, pairs[k].first, pairs[k].second, pairs[k + 1].first, pairs[k + 1].second);
        EXPECT_NEAR(energy / 100.0, std::stod(f[4]), 0.1 + 1e-9) << line;
        ++compared[d.shape];
    }
    EXPECT_EQ(answered, kDuplexes) << "RNAhybrid (package rnahybrid) must answer for every duplex";
    for (int k = 0; k < kShapes; ++k)
        EXPECT_GE(compared[k], 15) << "loop of " << shapes[k].onTarget << " and " << shapes[k].onQuery << " bases";
}

}  // namespace
}  // namespace korvi::analysis::structure
