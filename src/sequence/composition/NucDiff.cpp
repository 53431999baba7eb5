/*
 * Counts, for two aligned sequences, how often each base of one faces each base of the other, and
 * derives site and difference numbers from that. Single pairs are scanned byte by byte into a
 * tally; for many pairs of one alignment, bit masks are built once and then intersected, with the
 * byte scan as fallback when no site holds two plain bases. In the pair counters `lNumSite` goes
 * in as the alignment length and comes back as the number of sites counted, so it must be set
 * again before each call. Bases are indexed in AGCU order, except in the dinucleotide code, which
 * uses ACGU.
 */
#include "sequence/composition/NucDiff.h"

#include <algorithm>
#include <cmath>

#include "foundation/FormatMatrix.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/Matrix.h"
#include "sequence/composition/NucFreq.h"

namespace korvi::sequence {
namespace {

// The order puts the two purines at 0 and 1 and the two pyrimidines at 2 and 3; the transition
// test in GetPairFreqGapRuns depends on it.
constexpr std::array<char, 4> kBasesAGCU{'A', 'G', 'C', 'U'};
// Bytes 0 to 89 fit, which takes in '-', '?' and the capitals up to 'Y' (89); 'Z' and lower-case
// letters are refused by PairTally::Add.
constexpr int kTallySize = 90;

int BaseIndexAGCU(unsigned char c) {
    switch (c) {
        case 'A': return 0;
        case 'G': return 1;
        case 'C': return 2;
        case 'U': return 3;
        default: return -1;
    }
}

// Byte-pair tally: T(x, y), first sequence's byte x.
class PairTally {
public:
    PairTally() : cells_(kTallySize * kTallySize, 0.0) {}
    // No range check here: callers pass bases or codes known to lie below kTallySize. Sequence
    // bytes go through Add, which checks them.
    double& operator()(unsigned char x, unsigned char y) { return cells_[x * kTallySize + y]; }
    void Add(unsigned char x, unsigned char y, std::int32_t site, const char* source) {
        if (x >= kTallySize || y >= kTallySize)
            RefuseNucByte(static_cast<char>(x >= kTallySize ? x : y), static_cast<std::size_t>(site), source);
        cells_[x * kTallySize + y] += 1.0;
    }

private:
    std::vector<double> cells_;
};

unsigned char B(int i) { return static_cast<unsigned char>(kBasesAGCU[i]); }

// Overwrites N with the 16 base-to-base cells and returns their sum. Pairs with a gap or an
// ambiguity code stay behind in T and are not part of the sum.
double CopyBasePairCounts(PairTally& T, PairCounts& N) {
    double t = 0.0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            N[i][j] = T(B(i), B(j));
            t += N[i][j];
        }
    return t;
}

// Turns pairs with ambiguity codes into fractions of base pairs. With equal base frequencies, one
// R facing A adds 0.5 to (A, A) and 0.5 to (G, A). Cells read here hold at least one ambiguity
// code and cells written hold two bases, so the updates do not feed each other. A second call on
// the same tally would add the shares again.
void ShareAmbigPairs(PairTally& T, const AmbigBaseProb& ambig) {
    const auto& P = ambig.prob;
    const auto L = [&](int k) { return static_cast<unsigned char>(ambig.codes[k]); };
    // codes[0] is '?', so starting at 1 leaves a '?' that faces a plain base unshared.
    for (int k = 1; k <= 10; ++k) {
        const unsigned char c = L(k);
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j) {
                T(B(j), B(i)) += P(j, c) * T(c, B(i));
                T(B(i), B(j)) += P(j, c) * T(B(i), c);
            }
    }
    for (int k = 1; k <= 10; ++k)
        for (int m = 0; m <= 10; ++m) {
            const unsigned char c = L(k), d = L(m);
            const double t = T(c, d);
            if (t == 0.0) continue;
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j) T(B(i), B(j)) += P(i, c) * P(j, d) * t;
        }
}

// Gap runs met by the site scan, and their gap sites after the first.
struct GapRuns {
    double runs = 0;
    double extraSites = 0;
};

// The site scan: a gap run of either sequence is passed over, and the site
// just after it is tallied whatever the other sequence holds there.
void ScanSites(const std::string& s1, const std::string& s2, std::int32_t n, char gap, PairTally& T,
               GapRuns* gaps = nullptr) {
    const auto at = [](const std::string& s, std::int32_t k) { return static_cast<unsigned char>(s[k]); };
    std::int32_t i = 0;
    while (i < n) {
        // When both sequences have a gap here, the run is followed in the first one.
        const bool gap1 = s1[i] == gap;
        if (gap1 || s2[i] == gap) {
            const std::string& runSeq = gap1 ? s1 : s2;
            std::int32_t j = i + 1;
            while (j < n && runSeq[j] == gap) ++j;
            if (gaps) {
                gaps->runs += 1;
                // A run from i to j - 1 has j - i sites, and the first is already covered by
                // `runs`: gaps at sites 1 and 2 give j = 3 and one extra site.
                gaps->extraSites += j - i - 1;
            }
            // A run that reaches the end has no site after it to tally, but it has already been
            // counted above.
            if (j >= n) return;
            T.Add(at(s1, j), at(s2, j), j, "GetPairFreq");
            // Site j was tallied with the run, so the scan resumes one further on.
            i = j + 1;
        } else {
            T.Add(at(s1, i), at(s2, i), i, "GetPairFreq");
            ++i;
        }
    }
}

// In the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
std::int32_t RoundHalfEven(double x) { return static_cast<std::int32_t>(std::nearbyint(x)); }

// The scans index the strings unchecked up to `n`, so this must come first. Longer sequences pass,
// and their tail is ignored.
void RequireLength(const std::string& s1, const std::string& s2, std::int32_t n, const char* source) {
    if (n < 0 || s1.size() < static_cast<std::size_t>(n) || s2.size() < static_cast<std::size_t>(n))
        Refuse(errnum::SubscriptOutOfRange, source, "A sequence is shorter than the alignment.");
}

// Adds to `n`, so the caller must start it at zero. A bit set in both masks is one site where the
// first sequence has x and the second y. Inlining is forced so that the body is compiled under the
// target setting of the function that calls it.
[[gnu::always_inline]] inline void MaskCountsPlain(const std::uint64_t* const* a, const std::uint64_t* const* b,
                                                   std::size_t words, std::array<std::array<std::uint64_t, 4>, 4>& n) {
    for (std::size_t w = 0; w < words; ++w)
        for (int x = 0; x < 4; ++x)
            for (int y = 0; y < 4; ++y) n[x][y] += static_cast<std::uint64_t>(__builtin_popcountll(a[x][w] & b[y][w]));
}

// The same compiled once more for processors with the population count instruction.
__attribute__((target("popcnt"))) void MaskCountsPopcnt(const std::uint64_t* const* a, const std::uint64_t* const* b,
                                                        std::size_t words, std::array<std::array<std::uint64_t, 4>, 4>& n) {
    MaskCountsPlain(a, b, words, n);
}

// The popcnt version may run only where this is true; elsewhere its instruction would be illegal.
const bool kHasPopcnt = __builtin_cpu_supports("popcnt");

}  // namespace

AmbigBaseProb GetAmbigBaseProb(const std::array<double, 4>& f) {
    // ShareAmbigPairs relies on '?' being first and on the ten codes after it.
    AmbigBaseProb out{"?BDHKMRSVWY", numeric::Matrix(4, kTallySize)};
    // '?' takes the frequencies as given, whereas the codes below are scaled to sum to 1.
    for (int b = 0; b < 4; ++b) out.prob(b, '?') = f[b];
    // Bases of each two- and three-base code in AGCU positions (A 0, G 1, C 2, U 3).
    const std::array<std::pair<char, std::array<bool, 4>>, 10> codes{{{'B', {0, 1, 1, 1}},
                                                                       {'D', {1, 1, 0, 1}},
                                                                       {'H', {1, 0, 1, 1}},
                                                                       {'K', {0, 1, 0, 1}},
                                                                       {'M', {1, 0, 1, 0}},
                                                                       {'R', {1, 1, 0, 0}},
                                                                       {'S', {0, 1, 1, 0}},
                                                                       {'V', {1, 1, 1, 0}},
                                                                       {'W', {1, 0, 0, 1}},
                                                                       {'Y', {0, 0, 1, 1}}}};
    for (const auto& [code, bases] : codes) {
        double sum = 0.0;
        for (int b = 0; b < 4; ++b)
            if (bases[b]) sum += f[b];
        // If none of the code's bases occurs, its column is left unfilled, which avoids 0 / 0.
        if (!(sum > 0.0)) continue;
        for (int b = 0; b < 4; ++b)
            if (bases[b]) out.prob(b, static_cast<unsigned char>(code)) = f[b] / sum;
    }
    return out;
}

// Fills just the cells below the diagonal: S[1][0] is A-G plus G-A. The diagonal and the upper
// half keep what they held, so read S with the larger index first.
void FillPairSums(const PairCounts& N, PairCounts& S) {
    for (int i = 1; i < 4; ++i)
        for (int j = 0; j < i; ++j) S[i][j] = N[j][i] + N[i][j];
}

void GetPairFreq(const std::string& seq1, const std::string& seq2, PairCounts& S, PairCounts& N,
                 std::int32_t& lNumSite, const AmbigBaseProb& ambig, char gap) {
    RequireLength(seq1, seq2, lNumSite, "GetPairFreq");
    PairTally T;
    ScanSites(seq1, seq2, lNumSite, gap, T);
    double t = CopyBasePairCounts(T, N);
    // Ambiguity codes are used only when no site has a plain base in both sequences; a single such
    // site is enough to leave them out.
    if (t == 0.0) {
        ShareAmbigPairs(T, ambig);
        t = CopyBasePairCounts(T, N);
    }
    // Shared counts can be fractional, so the site number is rounded while N keeps the fractions.
    lNumSite = RoundHalfEven(t);
    FillPairSums(N, S);
}

// Compares only sites with A, G, C or U in both sequences: "AGR-" against "ACAU" gives 2 sites and
// 1 difference.
std::int32_t CountDiffAmbig(const std::string& seq1, const std::string& seq2, std::int32_t& lNumSite) {
    RequireLength(seq1, seq2, lNumSite, "CountDiffAmbig");
    RequireNucBytes(seq1, static_cast<std::size_t>(lNumSite), "CountDiffAmbig");
    RequireNucBytes(seq2, static_cast<std::size_t>(lNumSite), "CountDiffAmbig");
    std::int32_t compared = 0, differing = 0;
    for (std::int32_t k = 0; k < lNumSite; ++k) {
        const int a = BaseIndexAGCU(static_cast<unsigned char>(seq1[k]));
        const int b = BaseIndexAGCU(static_cast<unsigned char>(seq2[k]));
        if (a < 0 || b < 0) continue;
        ++compared;
        if (a != b) ++differing;
    }
    lNumSite = compared;
    return differing;
}

std::int32_t CountDifferences(const std::string& seq1, const std::string& seq2, std::int32_t& lNumSite) {
    RequireLength(seq1, seq2, lNumSite, "CountDifferences");
    std::int32_t differing = 0;
    // The loop needs the starting length, because `lNumSite` shrinks as sites are dropped.
    const std::int32_t n = lNumSite;
    for (std::int32_t k = 0; k < n; ++k) {
        const char a = seq1[k], b = seq2[k];
        // Only '-' and '?' drop a site. Other codes are compared as plain characters, so R against
        // A is a difference.
        if (a == '-' || a == '?' || b == '-' || b == '?')
            --lNumSite;
        else if (a != b)
            ++differing;
    }
    return differing;
}

// Sets one bit per site and base, in words of 64 sites rounded up: 130 sites need 3 words. A
// sequence takes four consecutive blocks of `words_`, one per base. For length 100 (2 words), a C
// at site 70 of sequence 2 is bit 6 of word (2 * 4 + 2) * 2 + 1 = 21. Gaps and ambiguity codes set
// no bit, so they drop out of the later intersections.
NucPairCounter::NucPairCounter(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length,
                               const AmbigBaseProb& ambig, Kernel kernel)
    : seqs_(seqs),
      length_(length),
      words_((static_cast<std::size_t>(length) + 63) / 64),
      ambig_(ambig),
      popcnt_(kernel == Kernel::Popcnt && kHasPopcnt) {
    masks_.assign(static_cast<std::size_t>(count) * 4 * words_, 0);
    for (std::int32_t s = 0; s < count; ++s) {
        const std::string& seq = seqs.at(s);
        RequireNucBytes(seq, static_cast<std::size_t>(length), "NucPairCounter");
        std::uint64_t* base = masks_.data() + static_cast<std::size_t>(s) * 4 * words_;
        for (std::int32_t k = 0; k < length; ++k) {
            const int b = BaseIndexAGCU(static_cast<unsigned char>(seq[k]));
            if (b >= 0) base[b * words_ + k / 64] |= std::uint64_t{1} << (k % 64);
        }
    }
}

NucPairCounter::RawCounts NucPairCounter::Raw(std::size_t i, std::size_t j) const {
    const std::uint64_t* a[4] = {Mask(i, 0), Mask(i, 1), Mask(i, 2), Mask(i, 3)};
    const std::uint64_t* b[4] = {Mask(j, 0), Mask(j, 1), Mask(j, 2), Mask(j, 3)};
    RawCounts n{};
    if (popcnt_)
        MaskCountsPopcnt(a, b, words_, n);
    else
        MaskCountsPlain(a, b, words_, n);
    return n;
}

void NucPairCounter::Count(std::size_t i, std::size_t j, PairCounts& S, PairCounts& N, std::int32_t& L) const {
    const RawCounts n = Raw(i, j);
    std::uint64_t total = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) {
            N[x][y] = static_cast<double>(n[x][y]);
            total += n[x][y];
        }
    // The masks cannot tell ambiguity codes from gaps, so a pair without plain base pairs goes
    // back to the sequences, with L reset to the full length as GetPairFreq expects.
    if (total == 0) {
        L = length_;
        GetPairFreq(seqs_[i], seqs_[j], S, N, L, ambig_);
        return;
    }
    L = static_cast<std::int32_t>(total);
    FillPairSums(N, S);
}

// Differences are all counted sites less the diagonal. Unlike Count, this has no fallback: without
// plain base pairs both L and the result are 0.
std::int32_t NucPairCounter::CountDiff(std::size_t i, std::size_t j, std::int32_t& L) const {
    const RawCounts n = Raw(i, j);
    std::uint64_t total = 0, same = 0;
    for (int x = 0; x < 4; ++x) {
        same += n[x][x];
        for (int y = 0; y < 4; ++y) total += n[x][y];
    }
    L = static_cast<std::int32_t>(total);
    return static_cast<std::int32_t>(total - same);
}

// Counts base pairs as in GetPairFreq but without sharing ambiguity codes, then spreads the gap
// sites over the 12 cells of unequal bases. The first site of each run goes to transversions; the
// extra sites are split by the observed share of transitions.
void GetPairFreqGapRuns(const std::string& seq1, const std::string& seq2, PairCounts& S, PairCounts& N,
                        std::int32_t& lNumSite, char gap) {
    RequireLength(seq1, seq2, lNumSite, "GetPairFreqGapRuns");
    PairTally T;
    GapRuns gaps;
    ScanSites(seq1, seq2, lNumSite, gap, T, &gaps);
    CopyBasePairCounts(T, N);
    // AGCU order: transitions are A-G (0, 1) and C-U (2, 3).
    const auto isTransition = [](int i, int j) { return (i ^ j) == 1; };
    double ts = 0, tv = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (i != j) (isTransition(i, j) ? ts : tv) += N[i][j];
    // The added 2 and 1 keep the divisor at 3 or more, so a pair without differences gives a share
    // of 2/3.
    const double share = (ts + 2) / (ts + 2 + tv + 1);
    const double v = gaps.extraSites * share;
    double total = 0;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // With ts = 4, tv = 2, 2 runs and 3 extra sites, share is 6/9 and v is 2. Each of the
            // 4 transition cells gains 0.5 and each of the 8 transversion cells 0.375, together
            // the 5 gap sites.
            if (i != j) N[i][j] += isTransition(i, j) ? v / 4 : (gaps.runs + gaps.extraSites - v) / 8;
            total += N[i][j];
        }
    lNumSite = RoundHalfEven(total);
    FillPairSums(N, S);
}

// Adds to `table` without clearing it. Codes are 0 to 3 for A, C, G, U, and a larger code skips
// the dinucleotides it is in. Windows overlap, so an inner site belongs to two of them.
void CountDinucSubstitutions(const std::vector<std::vector<std::uint8_t>>& nucCode, std::int32_t lSeqLen,
                             const std::vector<std::array<std::int32_t, 2>>& pairs, DinucPairTable& table) {
    for (const auto& pair : pairs) {
        const auto& a = nucCode.at(pair[0]);
        const auto& b = nucCode.at(pair[1]);
        if (a.size() < static_cast<std::size_t>(lSeqLen) || b.size() < static_cast<std::size_t>(lSeqLen))
            Refuse(errnum::SubscriptOutOfRange, "CountDinucSubstitutions",
                   "A sequence is shorter than the alignment.");
        for (std::int32_t j = 0; j + 1 < lSeqLen; ++j) {
            if (a[j] > 3 || a[j + 1] > 3 || b[j] > 3 || b[j + 1] > 3) continue;
            const int d1 = 4 * a[j] + a[j + 1], d2 = 4 * b[j] + b[j + 1];
            // Each comparison adds 2 in total and keeps the table symmetric: AC facing AU (1 and
            // 3) adds 1 to both [1][3] and [3][1].
            if (d1 == d2) {
                table[d1][d1] += 2;
            } else {
                table[d1][d2] += 1;
                table[d2][d1] += 1;
            }
        }
    }
}

std::string DinucSubstitutionReport(const std::vector<std::string>& seqs, std::int32_t lSeqLen,
                                    const std::vector<std::array<std::int32_t, 2>>& pairs,
                                    const std::vector<std::int32_t>& involved) {
    // Only the sequences of the chosen pairs are coded; the others stay 0.
    std::vector<std::vector<std::uint8_t>> codes(seqs.size(), std::vector<std::uint8_t>(static_cast<std::size_t>(lSeqLen), 0));
    // 0 is also the code of A, so `involved` must name every sequence used in `pairs`; one left
    // out would be counted as a run of A.
    for (std::int32_t k : involved) {
        const std::string& s = seqs.at(static_cast<std::size_t>(k));
        for (std::int32_t j = 0; j < lSeqLen; ++j) {
            // Short sequences are filled up with gaps, so they pass the length check in
            // CountDinucSubstitutions and the filled sites are skipped.
            const char c = j < static_cast<std::int32_t>(s.size()) ? s[static_cast<std::size_t>(j)] : '-';
            codes[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] =
                c == 'A' ? 0 : c == 'C' ? 1 : c == 'G' ? 2 : c == 'U' ? 3 : 4;
        }
    }
    DinucPairTable table{};
    CountDinucSubstitutions(codes, lSeqLen, pairs, table);
    // The labels follow the index 4 * first + second and show T where the sequences hold U.
    const std::vector<std::string> labels = SplitAt("AA AC AG AT CA CC CG CT GA GC GG GT TA TC TG TT", " ");
    numeric::Matrix values(16, 16);
    for (std::size_t i = 0; i < 16; ++i)
        for (std::size_t j = 0; j < 16; ++j) values(i, j) = table[i][j];
    std::string out = FormatCountTable(labels, labels, 16, 16, values, {}, 1);
    // Overwrites the first five characters of the table in place, so the columns keep their
    // positions.
    out.replace(0, std::min<std::size_t>(5, out.size()), "DiNuc");
    return out;
}

}  // namespace korvi::sequence
