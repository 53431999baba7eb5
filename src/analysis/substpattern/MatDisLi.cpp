/*
 * Estimates synonymous (Ks) and nonsynonymous (Ka) substitution rates between aligned coding
 * sequences by the method of Li (1993). The genetic code is first turned into two lookup tables,
 * one for the degeneracy class of each codon position and one for the substitutions between two
 * codons. Sequences are recoded to small base numbers, a pair is counted codon by codon through
 * the tables, and the counts become rates with variances. The matrix, vector, packed-distance,
 * detail and sliding-window functions all run this same chain. A rate without any sites carries
 * kLi93Undefined, which the FixUndef functions replace.
 */
#include "analysis/substpattern/MatDisLi.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "distance/mMLK80Dis.h"
#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/GenCode.h"

namespace korvi::analysis::substpattern {

namespace {

// Amino-acid numbers of the tables: 0 stop, then these letters from 1 on.
constexpr char kLiAALetters[] = "FWYHMLIVPCAGTSQNKRED";
constexpr int kArg = 18, kIle = 7;

// Replacement weights between amino acids 1..20 (row and column = number - 1):
// a 0.382, b 0.343, c 0.128, d 0.040, "-" the diagonal.
constexpr const char* kPathWeightRows[20] = {
    "-aabaaaacdcdcdcdcbcd", "a-acbbbbcdcdcdcdccdd", "aa-baaabcdccbcbcbbcd", "bcb-bbbbbdbbababaaab",
    "abab-aaabdbcbcccbbcd", "ababa-aabdbcbccdcccd", "ababaa-abdbcbccccbcd", "abbbaaa-bdbcbcbcbbcd",
    "cccbbbbb-daaabbbccbc", "ddddddddd-ddccdcdddd", "cccbbbbbad-bbbbccccc", "ddcbccccadb-bbbbccbb",
    "ccbabbbbacbb-babbbbb", "ddcbccccbcbbb-baccbb", "ccbacccbbdbbab-abaab", "ddcbcdccbccbbaa-bbaa",
    "ccbabccbcdccbcbb-abc", "bcbabcbbcdccbcaba-bb", "cdcaccccbdcbbbaabb-a", "dddbddddcdcbbbbacba-",
};

// Both numbers must be 1 to 20. A stop (0) would index before the table, so AddPairCounts leaves
// out stop codons before it asks for a weight.
double PathWeight(int aa1, int aa2) {
    switch (kPathWeightRows[aa1 - 1][aa2 - 1]) {
        case 'a': return 0.382;
        case 'b': return 0.343;
        case 'c': return 0.128;
        case 'd': return 0.040;
        default: return 0.0;
    }
}

// A codon is a six-bit number with two bits per base, the first position highest. Codon 14 is
// binary 00 11 10, which is U, G, A.
int Base(int codon, int position) { return (codon >> (2 * (2 - position))) & 3; }
// Clears the two bits of the position and sets the new base there: codon 14 (UGA) with base 3 at
// position 2 becomes 15 (UGG).
int WithBase(int codon, int position, int base) {
    const int shift = 2 * (2 - position);
    return (codon & ~(3 << shift)) | (base << shift);
}

// 0 when the two bases (U 0, C 1, A 2, G 3) are equal or a transition apart.
int TsTvClass(int x, int y) { return x == y || (x ^ y) == 1 ? 0 : 1; }

// LiAACode: the amino-acid number of every codon under the built-in code of
// that translation table, or nothing when the tables do not know the code.
bool LiAACode(std::int32_t GenCode, std::array<int, 64>& aa) {
    const bool known = (GenCode >= 1 && GenCode <= 6) || (GenCode >= 9 && GenCode <= 16) ||
                       (GenCode >= 21 && GenCode <= 23);
    if (!known) return false;
    sequence::GenCodeTable code;
    std::string name;
    // The loop leaves the last table in code when nothing matches, so the identity has to be
    // tested again after it.
    for (std::int16_t id = 1; id <= sequence::kNumGenCodes; ++id) {
        sequence::GetGenCode(id, code, name);
        if (code.lTransTableID == GenCode) break;
    }
    if (code.lTransTableID != GenCode) return false;
    static constexpr char kUCAG[] = "UCAG";
    for (int c = 0; c < 64; ++c) {
        // Codons here are numbered in the base order U, C, A, G, while AAByCodon is addressed
        // through CodonIndex. Spelling the bases out as letters keeps the two numberings
        // independent.
        const char letter =
            code.AAByCodon[sequence::CodonIndex(kUCAG[Base(c, 0)], kUCAG[Base(c, 1)], kUCAG[Base(c, 2)])];
        // A letter outside the twenty, such as the stop sign, becomes 0; the others get their
        // place in the string plus 1.
        const char* at = std::find(kLiAALetters, kLiAALetters + 20, letter);
        aa[c] = at == kLiAALetters + 20 ? 0 : static_cast<int>(at - kLiAALetters) + 1;
    }
    return true;
}

// Counts how many of the other three bases leave the amino acid unchanged: none gives 1 (0-fold),
// one or two give 2 (2-fold) and three give 3 (4-fold). The third position of the Ile codon AUU in
// the standard code has two such bases and so counts as 2-fold. Stop codons get classes as well,
// so a filled table holds no 0, which CountLi93Pair relies on.
void FillFoldClass(const std::array<int, 64>& aa, Li93FoldClass& FoldClass) {
    for (int c = 0; c < 64; ++c)
        for (int p = 0; p < 3; ++p) {
            int same = 0;
            for (int b = 0; b < 4; ++b)
                if (b != Base(c, p) && aa[WithBase(c, p, b)] == aa[c]) ++same;
            FoldClass[p][c] = same <= 1 ? same + 1 : same;
        }
}

// The transition/transversion type of each position of the pair, with the
// Arg and Ile conventions.
std::array<int, 3> PairTypes(int c1, int c2, const std::array<int, 64>& aa) {
    // Type 0 means transition and 1 transversion. Positions with equal bases also get a value, but
    // AddPairCounts skips them.
    std::array<int, 3> type{};
    for (int l = 0; l < 3; ++l) type[l] = TsTvClass(Base(c1, l), Base(c2, l));
    const auto argFromPurine = [&](int c) { return aa[c] == kArg && Base(c, 0) >= 2; };
    // For an Arg codon starting with A or G, the first-position type follows the effect on the
    // protein, not the chemistry. AGA against CGA has bases 2 + 1 = 3 and counts as a transition,
    // since both are Arg; AGA against GGA has 2 + 3 = 5 and counts as a transversion.
    if (argFromPurine(c1) || argFromPurine(c2)) type[0] = Base(c1, 0) + Base(c2, 0) == 3 ? 0 : 1;
    // For Ile the third base G is what sets Met apart in the standard code, so any pair with G
    // there counts as a transversion. AUU against AUA, chemically a transversion, counts as a
    // transition because it is synonymous.
    if (aa[c1] == kIle || aa[c2] == kIle) type[2] = Base(c1, 2) == 3 || Base(c2, 2) == 3 ? 1 : 0;
    return type;
}

// Spreads the differences of one codon pair over the degeneracy classes and adds them to
// PairSubst. Both codons must be sense codons with c1 < c2, because the order of the indices
// encodes the substitution type. For UUU (0) against UUC (1) the single difference is a transition
// at a 2-fold site of both codons, so [1][1][0] receives 0.5 twice, or 1.
void AddPairCounts(int c1, int c2, const std::array<int, 64>& aa, const Li93FoldClass& FoldClass,
                   Li93PairSubst& PairSubst) {
    const std::array<int, 3> type = PairTypes(c1, c2, aa);
    // W1 and W2 outlive one position: a position where both codons change their amino acid sets
    // them, and a later position uses them as the weight of the rest of the path. Until then they
    // are 1, the weight of a synonymous step.
    double W1 = 1.0, W2 = 1.0;
    for (int l = 0; l < 3; ++l) {
        if (Base(c1, l) == Base(c2, l)) continue;
        // X1 is the first codon after taking the other's base at this position, X2 the reverse.
        // They are the intermediates of the paths that change this position first from either end;
        // if one is a stop, the position adds nothing.
        const int X1 = WithBase(c1, l, Base(c2, l)), X2 = WithBase(c2, l, Base(c1, l));
        if (aa[X1] == 0 || aa[X2] == 0) continue;
        const bool s1 = aa[X1] == aa[c1], s2 = aa[X2] == aa[c2];
        // By default the difference is shared equally between the classes of the two codons. This
        // holds when both changes are synonymous, when neither is, and when the intermediates code
        // the same amino acid.
        double wt = 0.5;
        int f = c1, g = c2;
        if (!s1 && !s2) {
            W1 = PathWeight(aa[c1], aa[X1]);
            W2 = PathWeight(aa[c2], aa[X2]);
        } else if (s1 != s2 && aa[X1] != aa[X2]) {
            // Here f is the codon whose change is synonymous and g the one whose change is not.
            // For CUU against CAA at the third position, the path through CAU weighs 0.343 * 0.382
            // = 0.131 and the path through CUA 0.128. So wt = 0.131 / 0.259 = 0.506 goes to the
            // 2-fold class of CAA and 0.494 to the 4-fold class of CUU.
            f = s1 ? c1 : c2;
            g = s1 ? c2 : c1;
            const double m = PathWeight(aa[g], aa[g == c1 ? X1 : X2]);
            const double Wf = f == c1 ? W1 : W2, Wg = g == c1 ? W1 : W2;
            wt = m * Wf / (m * Wf + Wg);
            // When both codons code the same amino acid, the whole difference goes to the class of
            // the synonymous side.
            if (aa[c1] == aa[c2]) wt = 0.0;
        }
        const int classF = FoldClass[l][f] - 1, classG = FoldClass[l][g] - 1;
        // Transversions are stored with the smaller codon first and transitions with the larger
        // first, so one 64 by 64 table per class holds both. CountLi93Pair must read them back in
        // the same way.
        const int from = type[l] == 1 ? c1 : c2, to = type[l] == 1 ? c2 : c1;
        PairSubst[classF][from][to] += 1.0 - wt;
        PairSubst[classG][from][to] += wt;
    }
}

// The table's codon index of three coded bases, or -1 when any is not a base.
inline int CodedCodon(const unsigned char* s) {
    // The coded bases run from 1 to 4, so 21 = 16 + 4 + 1 is taken off to start at 0: (1, 1, 1)
    // gives 0 and (4, 4, 4) gives 84 - 21 = 63.
    return s[0] && s[1] && s[2] ? 16 * s[0] + 4 * s[1] + s[2] - 21 : -1;
}

[[noreturn]] void RaiseNoTables() {
    Refuse(errnum::SubscriptOutOfRange, "Li93",
           "The Li (1993) tables hold no genetic code: the current genetic code is not one they know.");
}

// A, B and the quantities the variances need, for one class.
struct ClassTerms {
    double P = 0, Q = 0, a = 0, b = 0, c = 0, A = 0, B = 0, VarA = 0, VarB = 0;
};

// Applies Kimura's two-parameter correction to S transitions and V transversions over L sites.
// With S = 10, V = 5 and L = 100, P is 0.1 and Q 0.05, so u = 0.75 and w = 0.9, which gives B =
// 0.0527 and A = 0.1175. A class without sites returns zeros throughout and so avoids the
// division.
ClassTerms ClassComponents(double S, double V, double L) {
    ClassTerms t;
    if (L <= 0.0) return t;
    t.P = S / L;
    t.Q = V / L;
    double u = 1.0 - 2.0 * t.P - t.Q, w = 1.0 - 2.0 * t.Q;
    // The logarithms below need u and w above 0. The comparison 2P > Q is strict, so a class with
    // no differences at all also takes the fitted branch.
    if (!(2.0 * t.P > t.Q && w > 0.0 && u > 0.0)) {
        // Saturated or too few transitions: the expected proportions of the
        // likelihood fit stand in for the observed ones.
        double kappa = 4.0, pExp = 0.0, qExp = 0.0;
        distance::GetMLK80Dist(S, V, L, kappa, 1e-6, true, pExp, qExp);
        // Only u and w, and through them a, b and c, come from the fit; P and Q keep their
        // observed values and enter the variances that way.
        u = 1.0 - 2.0 * pExp - qExp;
        w = 1.0 - 2.0 * qExp;
    }
    t.a = 1.0 / u;
    t.b = 1.0 / w;
    t.B = 0.5 * std::log(t.b);
    t.A = 0.5 * std::log(t.a) - 0.25 * std::log(t.b);
    // dA/dQ: A = ln(a)/2 - ln(b)/4 with da/dQ = a^2 and db/dQ = 2 b^2.
    t.c = (t.a - t.b) / 2.0;
    // The variances follow from the delta method: a and c are the derivatives of A by P and Q, and
    // P and Q are treated as multinomial proportions over L sites.
    const double mean = t.a * t.P + t.c * t.Q;
    t.VarA = (t.a * t.a * t.P + t.c * t.c * t.Q - mean * mean) / L;
    t.VarB = t.b * t.b * t.Q * (1.0 - t.Q) / L;
    return t;
}

// The weighted mean of the components x of two classes plus component y of
// the second; the variance with the covariance of the second class's A and B.
void Combine(const std::array<double, 3>& L, int i, int j, double xi, double xj, double y, double varXi,
             double varXj, double varY, const ClassTerms& second, double& value, double& variance) {
    // Without sites in either class there is nothing to average, and both value and variance take
    // the marker.
    const double sites = L[i] + L[j];
    if (sites <= 0.0) {
        value = variance = kLi93Undefined;
        return;
    }
    value = (L[i] * xi + L[j] * xj) / sites + y;
    // The last term is twice the covariance of A and B within the class that supplies y. That
    // covariance carries 1 / L of the class, which cancels against the class's weight L / sites,
    // so only sites remains as divisor.
    variance = (L[i] * L[i] * varXi + L[j] * L[j] * varXj) / (sites * sites) + varY -
               2.0 * second.b * second.Q * (second.a * second.P - (1.0 - second.Q) * second.c) / sites;
}

std::string ClassRow(const char* label, const std::array<double, 3>& values, int decimals) {
    std::string row = label;
    for (double v : values) row += FormatNumFixed(v, 10, decimals);
    return row + kCrLf;
}

std::string ValueWithSE(const char* name, double value, double variance) {
    // An exact comparison is enough, because the marker is assigned as it is and not computed.
    if (value == kLi93Undefined)
        return std::string(name) + " = " + PadFixed("NA", 9, false) + "  SE(" + name + ") = " + PadFixed("NA", 9, false);
    // The subtracted covariance can push a variance below 0, so it is raised to 0 before the
    // square root.
    return std::string(name) + " = " + FormatNumFixed(value, 9, 5) + "  SE(" + name +
           ") = " + FormatNumFixed(std::sqrt(std::max(variance, 0.0)), 9, 5);
}

// Pair numbers count sequences from 1, and the callers subtract 1 to index. Checking both list
// lengths and every number up front means the loops that follow can index without further tests.
void CheckPairNumbers(const std::vector<std::int32_t>& Ind1, const std::vector<std::int32_t>& Ind2,
                      std::int32_t nPair, std::int32_t nSeq) {
    if (nPair < 0 || static_cast<std::size_t>(nPair) > Ind1.size() || static_cast<std::size_t>(nPair) > Ind2.size())
        RaiseError(errnum::SubscriptOutOfRange, "Li93");
    for (std::int32_t k = 0; k < nPair; ++k)
        if (Ind1[k] < 1 || Ind1[k] > nSeq || Ind2[k] < 1 || Ind2[k] > nSeq)
            RaiseError(errnum::SubscriptOutOfRange, "Li93",
                   "There is no sequence number " + std::to_string(Ind1[k] < 1 || Ind1[k] > nSeq ? Ind1[k] : Ind2[k]) +
                   " among the " + std::to_string(nSeq) + " sequences.");
}

std::string Field8(double value) {
    return value == kLi93Undefined ? std::string("    Null") : FormatNumFixed(value, 8, 5);
}

const char* const kLi93Reference =
    "Li, W.-H. (1993) Unbiased estimation of the rates of synonymous and nonsynonymous substitution. "
    "J. Mol. Evol. 36:96-99.";

}  // namespace

// The entries of PairSubst are added to, not set, so the tables must come in zeroed and be filled
// once. For a code that is not known a message is shown and the tables stay as they were; a later
// count on zeroed tables then raises an error.
void InitLi93CodonTables(std::int32_t GenCode, Li93FoldClass& FoldClass, Li93PairSubst& PairSubst) {
    std::array<int, 64> aa{};
    if (!LiAACode(GenCode, aa)) {
        host().message("Other genetic code not yet implemented.", MsgButtons::OK);
        return;
    }
    FillFoldClass(aa, FoldClass);
    for (int c1 = 0; c1 < 64; ++c1) {
        // Entries of a codon with itself, and of pairs with a stop codon, are not touched.
        // Counting identical codons therefore adds sites but no substitutions.
        if (aa[c1] == 0) continue;
        for (int c2 = c1 + 1; c2 < 64; ++c2)
            if (aa[c2] != 0) AddPairCounts(c1, c2, aa, FoldClass, PairSubst);
    }
}

// Replaces the letters in place with 1 to 4 in the order U, C, A, G; any other character, T and
// lower case included, becomes 0. Short sequences are padded with 0 up to SeqLen. It must run once
// per sequence, as a second pass would turn the numbers 1 to 4 into 0.
void RecodeLi93Bases(std::vector<std::string>& Seqs, std::int32_t nSeq, std::int32_t SeqLen) {
    static const std::array<char, 256> code = [] {
        std::array<char, 256> t{};
        t['U'] = 1;
        t['C'] = 2;
        t['A'] = 3;
        t['G'] = 4;
        return t;
    }();
    for (std::int32_t i = 0; i < nSeq; ++i) {
        std::string& s = Seqs.at(static_cast<std::size_t>(i));
        if (s.size() < static_cast<std::size_t>(SeqLen)) s.resize(static_cast<std::size_t>(SeqLen), '\0');
        for (std::int32_t k = 0; k < SeqLen; ++k) s[k] = code[static_cast<unsigned char>(s[k])];
    }
}

// Recodes a copy and leaves the letters of the input untouched; sSeq must hold at least nSeq
// sequences.
void StrToLi93Bases(const std::vector<std::string>& sSeq, std::int32_t nSeq, std::int32_t SeqLen,
                    std::vector<std::string>& Bytes) {
    Bytes.assign(sSeq.begin(), sSeq.begin() + nSeq);
    RecodeLi93Bases(Bytes, nSeq, SeqLen);
}

// Expects sequences already recoded by RecodeLi93Bases and tables filled by InitLi93CodonTables.
// It adds up table entries only, so the genetic code plays no further part here.
Li93Counts CountLi93Pair(const std::string& SeqA, const std::string& SeqB, std::int32_t SeqLen,
                         const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst) {
    Li93Counts n;
    const auto* a = reinterpret_cast<const unsigned char*>(SeqA.data());
    const auto* b = reinterpret_cast<const unsigned char*>(SeqB.data());
    const std::int32_t usable = std::min<std::int32_t>(SeqLen, static_cast<std::int32_t>(std::min(SeqA.size(), SeqB.size())));
    // One or two bases left over at the end are not read, and a codon with an unknown base in
    // either sequence drops the whole codon pair.
    for (std::int32_t k = 0; k + 3 <= usable; k += 3) {
        const int ca = CodedCodon(a + k), cb = CodedCodon(b + k);
        if (ca < 0 || cb < 0) continue;
        // The table was filled for the smaller codon against the larger, so the pair is put in
        // that order; this also makes the counts independent of which sequence comes first.
        const int lo = std::min(ca, cb), hi = std::max(ca, cb);
        for (int p = 0; p < 3; ++p) {
            const int classLo = FoldClass[p][lo] - 1, classHi = FoldClass[p][hi] - 1;
            // A filled class table has no 0, so an index of -1 shows that the tables were left
            // empty.
            if (classLo < 0 || classHi < 0) RaiseNoTables();
            // Each codon gives half a site per position, which averages the two sequences. The
            // three values of L thus add up to three times the number of codon pairs counted.
            n.L[classLo] += 0.5;
            n.L[classHi] += 0.5;
            // In these two lines p runs over the degeneracy classes, while in the lines above it
            // is the codon position; both happen to have three values.
            n.V[p] += PairSubst[p][lo][hi];
            n.S[p] += PairSubst[p][hi][lo];
        }
    }
    return n;
}

Li93Estimate ComputeLi93KsKaSE(const Li93Counts& n) {
    std::array<ClassTerms, 3> t;
    for (int i = 0; i < 3; ++i) t[i] = ClassComponents(n.S[i], n.V[i], n.L[i]);
    Li93Estimate e;
    for (int i = 0; i < 3; ++i) {
        e.A[i] = t[i].A;
        e.B[i] = t[i].B;
    }
    // Ks averages A over the 2-fold and 4-fold classes and adds B of the 4-fold class. With 60
    // sites at A = 0.2, 40 sites at A = 0.3 and B = 0.1 it is (12 + 12) / 100 + 0.1 = 0.34.
    Combine(n.L, 1, 2, t[1].A, t[2].A, t[2].B, t[1].VarA, t[2].VarA, t[2].VarB, t[2], e.Ks, e.VarKs);
    // Ka mirrors this: B is averaged over the 0-fold and 2-fold classes and A of the 0-fold class
    // is added. The covariance term therefore uses class 0, the first of the two averaged.
    Combine(n.L, 0, 1, t[0].B, t[1].B, t[0].A, t[0].VarB, t[1].VarB, t[0].VarA, t[0], e.Ka, e.VarKa);
    return e;
}

void ComputeLi93KsKa(const Li93Counts& counts, double& Ka, double& Ks) {
    const Li93Estimate e = ComputeLi93KsKaSE(counts);
    Ka = e.Ka;
    Ks = e.Ks;
}

void GetLi93PairKsKa(const std::string& SeqA, const std::string& SeqB, std::int32_t SeqLen,
                     const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, double& Ka, double& Ks,
                     std::array<double, 3>* sites) {
    const Li93Counts n = CountLi93Pair(SeqA, SeqB, SeqLen, FoldClass, PairSubst);
    ComputeLi93KsKa(n, Ka, Ks);
    if (sites) *sites = n.L;
}

// With bReport set, the report is appended to sText, which lets ReportLi93Detail write a heading
// first and call this once per pair.
void GetLi93PairKsKaDetail(const std::string& SeqA, const std::string& SeqB, std::int32_t SeqLen,
                           const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, double& Ka, double& Ks,
                           double& VarKa, double& VarKs, bool bReport, std::string& sText) {
    const Li93Counts n = CountLi93Pair(SeqA, SeqB, SeqLen, FoldClass, PairSubst);
    const Li93Estimate e = ComputeLi93KsKaSE(n);
    Ka = e.Ka;
    Ks = e.Ks;
    VarKa = e.VarKa;
    VarKs = e.VarKs;
    if (!bReport) return;
    sText += ClassRow("Num.Sites     ", n.L, 1) + ClassRow("Ns(i)         ", n.S, 5) +
             ClassRow("Nv(i)         ", n.V, 5) + ClassRow("A(i)          ", e.A, 5) +
             ClassRow("B(i)          ", e.B, 5) + kCrLf + ValueWithSE("Ks", Ks, VarKs) + kCrLf +
             ValueWithSE("Ka", Ka, VarKa) + kCrLf + kCrLf;
}

// Recodes the caller's sequences in place, so they no longer hold letters afterwards. Ks goes
// below the diagonal and Ka above it, and the functions that repair or mix the matrix depend on
// this layout.
bool GetLi93KsKaMat(std::vector<std::string>& Seqs, std::int32_t nSeq, std::int32_t SeqLen,
                    const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, numeric::Matrix& Mat,
                    bool& bHasUndef) {
    RecodeLi93Bases(Seqs, nSeq, SeqLen);
    Mat.reset(static_cast<std::size_t>(nSeq), static_cast<std::size_t>(nSeq));
    bHasUndef = false;
    for (std::int32_t i = 1; i < nSeq; ++i) {
        ThrowIfCancelled("GetLi93KsKaMat");
        for (std::int32_t j = 0; j < i; ++j) {
            double Ka = 0.0, Ks = 0.0;
            GetLi93PairKsKa(Seqs[i], Seqs[j], SeqLen, FoldClass, PairSubst, Ka, Ks);
            Mat(i, j) = Ks;
            Mat(j, i) = Ka;
            if (Ks == kLi93Undefined || Ka == kLi93Undefined) bHasUndef = true;
        }
    }
    return true;
}

// Compares the last sequence with each of the earlier ones, giving nSeq - 1 values, or none for
// fewer than two sequences. The sequences are recoded in place.
bool GetLi93KsKaVec(std::vector<std::string>& Seqs, std::int32_t nSeq, std::int32_t SeqLen,
                    const Li93FoldClass& FoldClass, const Li93PairSubst& PairSubst, std::int32_t What,
                    std::vector<double>& Out, double w) {
    RecodeLi93Bases(Seqs, nSeq, SeqLen);
    const std::size_t m = nSeq > 1 ? static_cast<std::size_t>(nSeq - 1) : 0;
    std::vector<double> KsV(m), KaV(m);
    for (std::size_t i = 0; i < m; ++i) {
        GetLi93PairKsKa(Seqs[i], Seqs[m], SeqLen, FoldClass, PairSubst, KaV[i], KsV[i]);
        // A rate below 0 is replaced before the mix for What = 2, so that it does not pull down
        // the weighted mean.
        if (KaV[i] < 0.0) KaV[i] = 9.0;
        if (KsV[i] < 0.0) KsV[i] = 9.0;
    }
    // With w = 0.25, Ka = 0.1 and Ks = 0.5 the mix is 0.025 + 0.375 = 0.4. Another value of What
    // leaves Out unchanged.
    switch (What) {
        case 0: Out = KsV; break;
        case 1: Out = KaV; break;
        case 2:
            Out.resize(m);
            for (std::size_t i = 0; i < m; ++i) Out[i] = w * KaV[i] + (1.0 - w) * KsV[i];
            break;
        default: break;
    }
    return true;
}

namespace {

// The fix of one set of entries: the largest entry (unmarked entries only)
// times Factor replaces each marked one.
template <class Cells>
void FixMarked(Cells cells, double Marker, double Factor) {
    // The replacement has to wait until all cells are seen, since the largest may come last. Cells
    // 0.2, marker, 0.5 with a factor of 2 put 1.0 in the marker's place. The search starts at 0,
    // so a positive marker could be taken for the largest, and if no cell is above 0 the marked
    // ones become 0.
    double largest = 0.0;
    std::vector<double*> marked;
    for (double* cell : cells) {
        if (*cell > largest)
            largest = *cell;
        else if (*cell == Marker)
            marked.push_back(cell);
    }
    for (double* cell : marked) *cell = largest * Factor;
}

// Collects pointers into the matrix, so the matrix must not be resized while they are in use. The
// diagonal is left out.
std::vector<double*> Triangle(numeric::Matrix& Mat, std::int32_t n, bool lower) {
    std::vector<double*> cells;
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t j = 0; j < i; ++j) cells.push_back(lower ? &Mat.at(i, j) : &Mat.at(j, i));
    return cells;
}

}  // namespace

void FixUndefKs(numeric::Matrix& Mat, std::int32_t n, double Marker, double Factor) {
    FixMarked(Triangle(Mat, n, true), Marker, Factor);
}

// Copies Ka from the upper triangle over Ks in the lower one and repairs it there. The Ks values
// are lost, and the upper triangle keeps its markers.
void FixUndefKa(numeric::Matrix& Mat, std::int32_t n, double Marker, double Factor) {
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t j = 0; j < i; ++j) Mat.at(i, j) = Mat.at(j, i);
    FixUndefKs(Mat, n, Marker, Factor);
}

// Each triangle is repaired from its own largest entry, so Ks and Ka do not affect each other.
void FixUndefKsKa(numeric::Matrix& Mat, std::int32_t n, double Marker, double Factor) {
    FixMarked(Triangle(Mat, n, true), Marker, Factor);
    FixMarked(Triangle(Mat, n, false), Marker, Factor);
}

void FixUndefVec(std::vector<double>& Vec, std::int32_t n, double Marker, double Factor) {
    std::vector<double*> cells;
    for (std::int32_t i = 0; i < n; ++i) cells.push_back(&Vec.at(static_cast<std::size_t>(i)));
    FixMarked(cells, Marker, Factor);
}

std::vector<double> Li93CodonDistances(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L,
                                       std::int32_t GenCode, std::int32_t model, double w) {
    // AddPairCounts adds to the entries, which is why the tables are made value-initialized;
    // make_unique also keeps the 3 by 64 by 64 entries off the stack.
    auto tables = std::make_unique<Li93Tables>();
    InitLi93CodonTables(GenCode, tables->FoldClass, tables->PairSubst);
    std::vector<std::string> bytes(seqs.begin(), seqs.begin() + n);
    numeric::Matrix mat;
    bool undefined = false;
    GetLi93KsKaMat(bytes, n, L, tables->FoldClass, tables->PairSubst, mat, undefined);
    // Whatever the model, the wanted distance ends up in the lower triangle, from which the packed
    // vector is read.
    switch (model) {
        case 0:
            if (undefined) FixUndefKs(mat, n, kLi93Undefined, kLi93FixFactor);
            break;
        case 1:
            // FixUndefKa copies the upper triangle down itself, so the plain copy is needed only
            // when nothing is undefined.
            if (undefined)
                FixUndefKa(mat, n, kLi93Undefined, kLi93FixFactor);
            else
                for (std::int32_t i = 1; i < n; ++i)
                    for (std::int32_t j = 0; j < i; ++j) mat(i, j) = mat(j, i);
            break;
        default:
            // The repair must precede the mix: once blended with a real value, a marker could no
            // longer be recognized.
            if (undefined) FixUndefKsKa(mat, n, kLi93Undefined, kLi93FixFactor);
            for (std::int32_t i = 1; i < n; ++i)
                for (std::int32_t j = 0; j < i; ++j) mat(i, j) = w * mat(j, i) + (1.0 - w) * mat(i, j);
            break;
    }
    std::vector<double> packed;
    // There are n(n - 1) / 2 entries, row by row: (1,0), (2,0), (2,1) and so on, so 4 sequences
    // give 6.
    packed.reserve(static_cast<std::size_t>(n) * static_cast<std::size_t>(n > 0 ? n - 1 : 0) / 2);
    for (std::int32_t i = 1; i < n; ++i)
        for (std::int32_t j = 0; j < i; ++j) packed.push_back(mat(i, j));
    return packed;
}

bool ReportLi93Detail(std::vector<std::string>& Seqs, const std::vector<std::string>& SeqName, std::int32_t nSeq,
                      std::int32_t SeqLen, std::int32_t GenCode, std::string& sOut,
                      const std::vector<std::int32_t>& Ind1, const std::vector<std::int32_t>& Ind2,
                      std::int32_t nPair, std::vector<double>& KsOut, std::vector<double>& KaOut, bool& bHasUndef,
                      ProgressSink* ProgressBar) {
    // A negative nPair is treated as 0 here so that the size stays valid; CheckPairNumbers then
    // refuses it.
    KsOut.assign(static_cast<std::size_t>(std::max(nPair, 0)), 0.0);
    KaOut.assign(static_cast<std::size_t>(std::max(nPair, 0)), 0.0);
    auto tables = std::make_unique<Li93Tables>();
    InitLi93CodonTables(GenCode, tables->FoldClass, tables->PairSubst);
    // The caller's sequences are recoded in place, and this happens before the pair numbers are
    // checked, so they are changed even if that check raises an error.
    RecodeLi93Bases(Seqs, nSeq, SeqLen);
    CheckPairNumbers(Ind1, Ind2, nPair, nSeq);
    static const char* const kIntro[] = {
        "Data for illustrating Li (1993) method",
        "",
        "For each pairwise comparisons, the 0-fold, 2-fold and",
        "4-fold degenerate sites are counted for each sequences.",
        "The average of the two sequences is reported as Sites.\\n",
        "The two sequences are then compared codon by codon, and",
        "the number of transitions and transversions at each of",
        "the three categories of sites are counted, and reported",
        "as Ns, Nv.",
        "",
        "Kimura's two-parameter method is then applied to correct",
        "for multiple hits, yielding the corrected number of",
        "transitions and transversions as A and B.",
        "",
        "Estimated synonymous and nonsynonymous substitutions",
        "according to the Li93 method are shown as Ks and Ka,",
        "together with their respective standard error.",
        ""};
    sOut.clear();
    for (const char* line : kIntro) sOut += std::string(line) + kCrLf;
    if (ProgressBar) ProgressBar->setRange(0, nPair);
    bHasUndef = false;
    for (std::int32_t k = 0; k < nPair; ++k) {
        ThrowIfCancelled("ReportLi93Detail");
        const auto i = static_cast<std::size_t>(Ind1[k] - 1), j = static_cast<std::size_t>(Ind2[k] - 1);
        sOut += SeqName.at(i) + " - " + SeqName.at(j) + kCrLf + std::string(44, '-') + kCrLf +
                "i-fold:                0         2         4" + kCrLf;
        double VarKa = 0.0, VarKs = 0.0;
        GetLi93PairKsKaDetail(Seqs[i], Seqs[j], SeqLen, tables->FoldClass, tables->PairSubst, KaOut[k], KsOut[k],
                              VarKa, VarKs, true, sOut);
        if (KsOut[k] == kLi93Undefined || KaOut[k] == kLi93Undefined) bHasUndef = true;
        if (ProgressBar) ProgressBar->setValue(k);
    }
    sOut += kCrLf + kCrLf + kLi93Reference;
    if (ProgressBar) ProgressBar->setValue(0);
    return true;
}

Li93Windows GetLi93Windows(std::int32_t SeqLen, std::int32_t WinSize, std::int32_t WinStep) {
    // Whole codons only, so that every window reads codons in frame.
    const std::int32_t codonSites = std::max(SeqLen, 0) / 3 * 3;
    if (WinSize <= 0 || WinSize % 3 != 0 || WinSize > codonSites)
        Refuse(errnum::InvalidCall, "ReportLi93Window",
               "The window width must be a positive multiple of 3 and at most the " +
               std::to_string(codonSites) + " sites of whole codons; it is " + std::to_string(WinSize) + ".");
    if (WinStep <= 0 || WinStep % 3 != 0)
        Refuse(errnum::InvalidCall, "ReportLi93Window",
               "The step must be a positive multiple of 3; it is " + std::to_string(WinStep) + ".");
    // For 100 sites, width 30 and step 12 there are 99 codon sites and 69 / 12 + 1 = 6 windows.
    // Five start at 0, 12, 24, 36 and 48; the last starts at 69, not 60.
    const std::int32_t nWin = (codonSites - WinSize) / WinStep + 1;
    Li93Windows win;
    for (std::int32_t w = 0; w < nWin - 1; ++w) {
        win.start.push_back(w * WinStep);
        win.mid.push_back(WinSize / 2 + w * WinStep);
    }
    // The last window is set flush with the end of the codon sites, so the tail is covered even
    // when the step does not divide evenly. Its start is a difference of two multiples of 3 and so
    // stays in frame.
    win.start.push_back(codonSites - WinSize);
    win.mid.push_back(codonSites - WinSize / 2);
    return win;
}

bool ReportLi93Window(const std::vector<std::string>& sSeq, std::int32_t nSeq, std::int32_t SeqLen,
                      std::int32_t GenCode, std::string& sOut, const std::vector<std::int32_t>& Ind1,
                      const std::vector<std::int32_t>& Ind2, std::int32_t nPair, numeric::Matrix& KsWin,
                      numeric::Matrix& KaWin, std::int32_t WinSize, std::int32_t WinStep) {
    const Li93Windows win = GetLi93Windows(SeqLen, WinSize, WinStep);
    CheckPairNumbers(Ind1, Ind2, nPair, nSeq);
    const auto nWin = static_cast<std::int32_t>(win.start.size());
    auto tables = std::make_unique<Li93Tables>();
    InitLi93CodonTables(GenCode, tables->FoldClass, tables->PairSubst);
    // The sequences are recoded in a copy, so the caller keeps its letters. Recoding also pads
    // them to SeqLen, which ensures that every window lies inside the string.
    std::vector<std::string> bytes;
    StrToLi93Bases(sSeq, nSeq, SeqLen, bytes);
    numeric::Matrix ks(static_cast<std::size_t>(nPair), static_cast<std::size_t>(nWin));
    numeric::Matrix ka(static_cast<std::size_t>(nPair), static_cast<std::size_t>(nWin));
    std::vector<std::vector<std::array<double, 3>>> sites(static_cast<std::size_t>(nPair),
                                                          std::vector<std::array<double, 3>>(nWin));
    for (std::int32_t k = 0; k < nPair; ++k) {
        ThrowIfCancelled("ReportLi93Window");
        const std::string& a = bytes[static_cast<std::size_t>(Ind1[k] - 1)];
        const std::string& b = bytes[static_cast<std::size_t>(Ind2[k] - 1)];
        for (std::int32_t w = 0; w < nWin; ++w) {
            // Each window is estimated as if it were a whole sequence pair, so a short or gapped
            // window can lack sites and yield an undefined rate.
            const std::string wa = a.substr(win.start[w], WinSize), wb = b.substr(win.start[w], WinSize);
            GetLi93PairKsKa(wa, wb, WinSize, tables->FoldClass, tables->PairSubst, ka(k, w), ks(k, w),
                            &sites[k][w]);
        }
    }
    // The rules match the row widths. Rate rows have an 11-wide label, 6 characters for Ks or Ka
    // and 8 per window, or 17 + 8 * nWin; ratio rows lack the 6 and come to 11 + 8 * nWin.
    const std::string equals1(8 * (nWin - 1) + 25, '='), equals2(8 * (nWin - 1) + 19, '=');
    std::string out = "Synonymous and non-synonymous substitution rates (Ks and Ka) based on Li (1993)" + kCrLf +
                      kLi93Reference + kCrLf + kCrLf + "Sliding window size = " + std::to_string(WinSize) + kCrLf +
                      "Step length = " + std::to_string(WinStep) + kCrLf + equals1 + kCrLf;
    std::string windowRow, midRow;
    for (std::int32_t w = 0; w < nWin; ++w) {
        windowRow += PadFixed(std::to_string(w), 8, false);
        midRow += PadFixed(std::to_string(win.mid[w]), 8, false);
    }
    out += "           Window" + windowRow + kCrLf + "Pair       MidWin" + midRow + kCrLf +
           std::string(equals1.size(), '-') + kCrLf;
    std::vector<std::string> labels;
    for (std::int32_t k = 0; k < nPair; ++k) {
        labels.push_back(PadFixed(std::to_string(Ind1[k]) + ".." + std::to_string(Ind2[k]), 11, true));
        std::string ksRow = labels.back() + "Ks    ", kaRow = "           Ka    ";
        for (std::int32_t w = 0; w < nWin; ++w) {
            ksRow += Field8(ks(k, w));
            kaRow += Field8(ka(k, w));
        }
        out += ksRow + kCrLf + kaRow + kCrLf;
    }
    out += equals1 + kCrLf + kCrLf + "Ka/Ks ratio:" + kCrLf + equals2 + kCrLf + "Window     " + windowRow + kCrLf +
           "MidWin     " + midRow + kCrLf + std::string(equals2.size(), '-') + kCrLf;
    static const char* const kSiteLabels[] = {"Num0-fold  ", "Num2-fold  ", "Num4-fold  "};
    for (std::int32_t k = 0; k < nPair; ++k) {
        std::string ratioRow = labels[k];
        // The ratio is formed only for a Ks above 0 and a Ka that is not negative, which rules out
        // division by 0; otherwise "Null" fills the 8 columns.
        for (std::int32_t w = 0; w < nWin; ++w)
            ratioRow += ks(k, w) > 0.0 && ka(k, w) >= 0.0 ? FormatNumFixed(ka(k, w) / ks(k, w), 8, 5)
                                                          : std::string("    Null");
        out += ratioRow + kCrLf;
        for (int c = 0; c < 3; ++c) {
            std::string row = kSiteLabels[c];
            for (std::int32_t w = 0; w < nWin; ++w) row += FormatNumFixed(sites[k][w][c], 8, 1);
            out += row + kCrLf;
        }
    }
    out += equals2 + kCrLf;
    // The outputs are handed over only once everything is done, so an error or a cancellation
    // leaves the caller's matrices and text as they were.
    KsWin = std::move(ks);
    KaWin = std::move(ka);
    sOut = std::move(out);
    return true;
}

}  // namespace korvi::analysis::substpattern
