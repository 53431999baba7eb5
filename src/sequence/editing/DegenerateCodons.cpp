/*
 * Rewrites codons as degenerate codons under a genetic code. DegenerateCodonTable turns the 64
 * codons into bit masks, sorts them into amino acid families and lets DegenerateFamily widen the
 * masks by family size; the masks then become letters again, stored by codon index.
 * DegenerateCodSeq builds that table once and replaces the codons of each sequence by lookup. The
 * family rules address members by position, so they depend on the sort by amino acid and then by
 * codon text.
 */
#include "sequence/editing/DegenerateCodons.h"

#include <algorithm>

#include "foundation/Host.h"
#include "foundation/LineBreak.h"

namespace korvi::sequence {

namespace {

// Indexed by the OR of the base bits: A|G is 1|4 = 5, which is 'R', and C|U is 2|8 = 10, which is
// 'Y'. Index 0, no base at all, is '-'.
const char* const kMaskLetters = "-ACMGRSVUWYHKDBN";
constexpr int kN = 15;

struct CodonMasks {
    char aa = '*';
    std::string text;
    // The codon's place before sorting, needed to put the result back in codon index order.
    int index = 0;
    int p[3] = {0, 0, 0};  // position masks
};

// Any letter other than A, C or G counts as U.
int MaskOf(char base) {
    switch (base) {
        case 'A': return 1;
        case 'C': return 2;
        case 'G': return 4;
        default: return 8;
    }
}

int BaseIndex(char c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return -1;
    }
}

// Gives all members the union of their third positions. The pointers lead into the caller's table,
// so the change is seen there.
void MergeThird(std::vector<CodonMasks*> members) {
    int merged = 0;
    for (const auto* m : members) merged |= m->p[2];
    for (auto* m : members) m->p[2] = merged;
}

void SevenFoldWarning(const std::vector<CodonMasks*>& c) {
    std::string text = "Warning!" + kCrLf + kCrLf + "A 7-fold codon family:" + kCrLf;
    for (const auto* m : c) text += std::string(1, m->aa) + " " + m->text + kCrLf;
    text += "KORVI will degenerate the third codon site only, so a degenerated codon of this family may stand for a "
            "codon of another amino acid. Check these codons in the result against the two principles under Help, "
            "and edit any that take in a codon of another amino acid, or degenerate under another genetic code.";
    host().message(text, MsgButtons::OK, MsgIcon::Information, "");
}

// Runs of members sharing the first two positions get their third positions
// merged: nothing of another amino acid can enter, as every codon a merged
// codon stands for is a member.
void MergeByFirstTwo(const std::vector<CodonMasks*>& c) {
    // Relies on the sort, which puts codons with the same first two letters side by side. Leu as
    // CUA, CUC, CUU, UUA, UUG gives the runs CUH (1|2|8 = 11) and UUR (1|4 = 5).
    for (std::size_t i = 0; i < c.size();) {
        std::size_t j = i + 1;
        while (j < c.size() && c[j]->p[0] == c[i]->p[0] && c[j]->p[1] == c[i]->p[1]) ++j;
        MergeThird({c.begin() + static_cast<std::ptrdiff_t>(i), c.begin() + static_cast<std::ptrdiff_t>(j)});
        i = j;
    }
}

// Widens the masks of one amino acid's codons in place. The members must be in alphabetical order,
// because each case tells the family's shape by comparing a few fixed members. A family of one, or
// of more than eight, keeps its codons as they are.
void DegenerateFamily(const std::vector<CodonMasks*>& c) {
    // Both arguments count from 1, so p(3, 2) is the second position of the third codon. It
    // returns a reference, so assignments change the table, and a later comparison sees masks
    // already widened.
    auto p = [&c](std::size_t k, int pos) -> int& { return c[k - 1]->p[pos - 1]; };
    switch (c.size()) {
        case 2: MergeThird(c); break;
        case 3:
            // Merging all three needs one first position too: Gln of the
            // Blepharisma code (CAA, CAG, UAG) would take in the stop UAA.
            if (p(1, 2) == p(3, 2) && p(1, 1) == p(3, 1)) {
                // Ile AUA, AUC, AUU: the third positions give 1|2|8 = 11, so all three become AUH.
                MergeThird(c);
            } else if (p(1, 2) == p(2, 2)) {
                MergeThird({c[0], c[1]});
                // Stops UAA, UAG, UGA: the first two become UAR, and the third takes A|G in its
                // second position and becomes URA. UAR and URA then share UAA.
                p(3, 2) |= p(1, 2);
            } else {
                MergeThird({c[1], c[2]});
                // The mirror case, with the lone codon first: it takes in the second position of
                // the pair that follows.
                p(1, 2) |= p(2, 2);
            }
            break;
        case 4:
            if (p(1, 2) == p(4, 2)) {
                if (p(1, 1) == p(3, 1)) {
                    for (auto* m : c) m->p[2] = kN;
                } else {
                    // Two pairs that differ in the first position, such as Gln as CAA, CAG, UAA,
                    // UAG: first is C|U = Y and third is A|G = R, so all four become YAR. Both
                    // values are taken before the loop overwrites the masks they come from.
                    const int first = p(1, 1) | p(3, 1), third = p(1, 3) | p(4, 3);
                    for (auto* m : c) m->p[0] = first, m->p[2] = third;
                }
            } else {
                // Two pairs with different second positions, such as stops AGA, AGG, UAA, UAG,
                // stay apart as AGR and UAR.
                MergeThird({c[0], c[1]});
                MergeThird({c[2], c[3]});
            }
            break;
        case 5: MergeByFirstTwo(c); break;
        case 6: {
            const auto setN = [&c](std::size_t from, std::size_t to) {
                for (std::size_t k = from; k <= to; ++k) c[k - 1]->p[2] = kN;
            };
            if (p(1, 2) == p(6, 2)) {
                if (p(1, 1) == p(4, 1)) {
                    // Leu: CUA, CUC, CUG, CUU come first and become CUN. UUA and UUG become UUR,
                    // then take C in the first position to become YUR, which shares CUA and CUG
                    // with CUN.
                    setN(1, 4);
                    MergeThird({c[4], c[5]});
                    const int first = p(5, 1) | p(4, 1);
                    p(5, 1) = p(6, 1) = first;
                } else {
                    // Arg: the pair AGA, AGG sorts before the four CG codons. These become CGN,
                    // and the pair becomes MGR (A|C = 3), which shares CGA and CGG with CGN.
                    setN(3, 6);
                    MergeThird({c[0], c[1]});
                    const int first = p(1, 1) | p(3, 1);
                    p(1, 1) = p(2, 1) = first;
                }
            } else if (p(1, 2) == p(4, 2)) {
                // The second positions differ, so the four and the pair are not joined through the
                // first position. Here the four come first.
                setN(1, 4);
                MergeThird({c[4], c[5]});
            } else {
                // Ser: the pair AGC, AGU comes first and becomes AGY, and the four UC codons
                // become UCN.
                setN(3, 6);
                MergeThird({c[0], c[1]});
            }
            break;
        }
        case 7: {
            // Runs are split by the second position alone, so codons with different first letters
            // can fall in one run.
            for (std::size_t i = 0; i < c.size();) {
                std::size_t j = i + 1;
                while (j < c.size() && c[j]->p[1] == c[j - 1]->p[1]) ++j;
                MergeThird({c.begin() + static_cast<std::ptrdiff_t>(i), c.begin() + static_cast<std::ptrdiff_t>(j)});
                i = j;
            }
            // 10 is C|U, or Y. With Leu as CUA, CUC, CUG, CUU, UAG, UUA, UUG, the last two are
            // already UUR and become YUR. Ser needs no further step; other amino acids keep the
            // merge and the user is warned.
            if (c[0]->aa == 'L') p(6, 1) = p(7, 1) = 10;
            else if (c[0]->aa != 'S') SevenFoldWarning(c);
            break;
        }
        case 8:
            // All eight take N in the third position, which fits two full boxes of four, such as
            // Ser as AGN and UCN.
            for (auto* m : c) m->p[2] = kN;
            break;
        default: break;
    }
}

}  // namespace

const std::string& DegenerateCodonsHelp() {
    static const std::string text =
        "Degenerating synonymous codons should follow two principles:" + kCrLf + kCrLf +
        "1. A degenerated codon (e.g., CTN) should never include nonsynonymous codons." + kCrLf +
        "2. Two sets of degenerated synonymous codons, such as Leu codons CTN and YTR, should have a non-empty "
        "intersection, i.e., a synonymous substitution path between them, but nonsynonymous codons families, such as "
        "CTN (Leu) and TTY (Phe), should have an empty intersection." +
        kCrLf + kCrLf +
        "Degenerating Leu codons to CTN and YTR satisfies these two principles, but degenerating them further to YTN, "
        "violates both principles. YTN includes both Leu and Phe codons and would imply, falsely, a synonymous "
        "substitution path between Leu and Phe codons." +
        kCrLf;
    return text;
}

std::array<std::string, 64> DegenerateCodonTable(const GenCodeTable& code) {
    std::vector<CodonMasks> table(64);
    for (int x = 0; x < 64; ++x) {
        // AAByCodon and SortedCodon are read in parallel: entry x of each describes the same
        // codon.
        table[x].aa = code.AAByCodon[x];
        table[x].text = code.SortedCodon[x];
        table[x].index = x;
        for (int k = 0; k < 3; ++k) table[x].p[k] = MaskOf(table[x].text[k]);
    }
    std::sort(table.begin(), table.end(), [](const CodonMasks& a, const CodonMasks& b) {
        // Compared as unsigned, so the order does not depend on whether char is signed. The codon
        // text breaks ties and gives the member order that DegenerateFamily counts on.
        return a.aa != b.aa ? static_cast<unsigned char>(a.aa) < static_cast<unsigned char>(b.aa) : a.text < b.text;
    });
    for (std::size_t i = 0; i < table.size();) {
        std::size_t j = i + 1;
        while (j < table.size() && table[j].aa == table[i].aa) ++j;
        std::vector<CodonMasks*> family;
        // Pointers into table stay valid because it is neither resized nor sorted again after this
        // point.
        for (std::size_t k = i; k < j; ++k) family.push_back(&table[k]);
        DegenerateFamily(family);
        i = j;
    }
    std::array<std::string, 64> degenerate;
    // Each mask picks its letter, and c.index undoes the sort.
    for (const auto& c : table) degenerate[c.index] = {kMaskLetters[c.p[0]], kMaskLetters[c.p[1]], kMaskLetters[c.p[2]]};
    return degenerate;
}

void DegenerateCodSeq(std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                      const GenCodeTable& code) {
    const std::array<std::string, 64> degenerate = DegenerateCodonTable(code);
    for (std::int32_t s = 0; s < lNumSeq && s < static_cast<std::int32_t>(sSeq.size()); ++s) {
        std::string& seq = sSeq[s];
        // A negative lSeqLen counts as 0, and a sequence shorter than lSeqLen ends at its own
        // length. With 8 sites, the codons at 0 and 3 are read and the last two sites stay.
        const std::size_t end = std::min<std::size_t>(seq.size(), static_cast<std::size_t>(std::max(lSeqLen, 0)));
        for (std::size_t k = 0; k + 3 <= end; k += 3) {
            const int a = BaseIndex(seq[k]), b = BaseIndex(seq[k + 1]), c = BaseIndex(seq[k + 2]);
            // Gaps, T, lower case and letters that are already degenerate leave the whole codon
            // untouched, so a CUN from an earlier run stays CUN.
            if (a < 0 || b < 0 || c < 0) continue;
            seq.replace(k, 3, degenerate[16 * a + 4 * b + c]);
        }
    }
}

}  // namespace korvi::sequence
