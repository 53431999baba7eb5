/*
 * Tallies how often each byte occurs in a nucleotide sequence, then turns the tallies into base
 * counts by splitting every ambiguity code equally among its bases, so the sharing is done once
 * per code and not once per site. Work is done in the order A, C, G, U, and another order is
 * produced at the very end. The byte check has to precede the tally, because the tally has 90
 * cells and is indexed by the byte itself. Per-site counts work differently: the caller first
 * builds a table of frequency-based shares and hands it to the counting call. Nothing is kept
 * between calls.
 */
#include "sequence/composition/NucFreq.h"

#include <algorithm>

#include "foundation/Host.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"

namespace korvi::sequence {
namespace {

// Each counted byte with the bases it stands for, in the order A, C, G, U.
struct CodeBases {
    char code;
    std::array<bool, 4> acgu;
};
// The order must stay that of kNucCodeLetters, since codeCount is filled by position in this table
// and the report labels its columns from those letters. The loops over codes also rely on there
// being 15 entries.
constexpr std::array<CodeBases, 15> kCodes{{{'A', {1, 0, 0, 0}},
                                            {'C', {0, 1, 0, 0}},
                                            {'G', {0, 0, 1, 0}},
                                            {'U', {0, 0, 0, 1}},
                                            {'R', {1, 0, 1, 0}},
                                            {'Y', {0, 1, 0, 1}},
                                            {'K', {0, 0, 1, 1}},
                                            {'M', {1, 1, 0, 0}},
                                            {'S', {0, 1, 1, 0}},
                                            {'W', {1, 0, 0, 1}},
                                            {'B', {0, 1, 1, 1}},
                                            {'D', {1, 0, 1, 1}},
                                            {'H', {1, 1, 0, 1}},
                                            {'V', {1, 1, 1, 0}},
                                            {'?', {1, 1, 1, 1}}}};

int BaseIndexACGU(unsigned char c) {
    switch (c) {
        case 'A': return 0;
        case 'C': return 1;
        case 'G': return 2;
        case 'U': return 3;
        default: return -1;
    }
}

// The flags add up as integers, giving 1 for a base, 2 for R and 4 for '?'. No entry is without a
// base, so the result can be used as a divisor.
int BaseCount(const CodeBases& c) { return c.acgu[0] + c.acgu[1] + c.acgu[2] + c.acgu[3]; }

using Tally = std::array<double, 90>;

// Adds to the tally without clearing it, which lets GetBaseFreqAmbig pool several sequences. The
// whole length is checked before the first increment, so a refused sequence adds nothing.
void TallyBytes(const std::string& seq, std::size_t length, Tally& tally, const char* source) {
    RequireNucBytes(seq, length, source);
    for (std::size_t k = 0; k < length; ++k) tally[static_cast<unsigned char>(seq[k])] += 1.0;
}

// The four totals in ACGU order, every code shared equally.
std::array<double, 4> SharedTotals(const Tally& tally) {
    std::array<double, 4> acgu{};
    for (const auto& c : kCodes) {
        // With 3 A and 2 R, the share for R is 2 / 2 = 1, which gives A = 4 and G = 1.
        const double share = tally[static_cast<unsigned char>(c.code)] / BaseCount(c);
        for (int b = 0; b < 4; ++b)
            if (c.acgu[b]) acgu[b] += share;
    }
    return acgu;
}

std::array<double, 4> InOrder(const std::array<double, 4>& acgu, BaseOrder order) {
    if (order == BaseOrder::ACGU) return acgu;
    // AGCU differs from ACGU only in the second and third places, so exchanging C and G is enough.
    return {acgu[0], acgu[2], acgu[1], acgu[3]};
}

// The 4 x 4 counts of neighbouring bases (first base as row), every pair of
// code letters shared equally among the base pairs it stands for; pairs with
// any other byte on either side are left out.
std::array<std::array<double, 4>, 4> SharedDinucCounts(const std::string& seq) {
    // All 256 byte values have an entry, so the lookup is in range whatever the byte; -1 marks a
    // byte that is no code.
    std::array<int, 256> codeOf;
    codeOf.fill(-1);
    for (int c = 0; c < 15; ++c) codeOf[static_cast<unsigned char>(kCodes[c].code)] = c;
    std::array<std::array<double, 15>, 15> pairs{};
    // Written as k + 1 < size because size() - 1 would wrap round to a huge number for an empty
    // sequence.
    for (std::size_t k = 0; k + 1 < seq.size(); ++k) {
        const int x = codeOf[static_cast<unsigned char>(seq[k])];
        const int y = codeOf[static_cast<unsigned char>(seq[k + 1])];
        // An uncounted byte breaks the chain: "A-C" yields no pair, and A and C are not joined
        // across the gap.
        if (x >= 0 && y >= 0) pairs[x][y] += 1.0;
    }
    std::array<std::array<double, 4>, 4> out{};
    for (int x = 0; x < 15; ++x)
        for (int y = 0; y < 15; ++y) {
            if (pairs[x][y] == 0.0) continue;
            // One "RY" stands for 2 x 2 base pairs, so AC, AU, GC and GU each receive 0.25.
            const double share = pairs[x][y] / (BaseCount(kCodes[x]) * BaseCount(kCodes[y]));
            for (int b1 = 0; b1 < 4; ++b1)
                for (int b2 = 0; b2 < 4; ++b2)
                    if (kCodes[x].acgu[b1] && kCodes[y].acgu[b2]) out[b1][b2] += share;
        }
    return out;
}

}  // namespace

void RefuseNucByte(char byte, std::size_t site, const char* source) {
    Refuse(errnum::SubscriptOutOfRange, source,
           "The character " + QuotedValue(std::string(1, byte)) + " at site " + std::to_string(site + 1) +
               " is not a nucleotide code (A, C, G, T, U, an ambiguity code, a gap or '?'). Please correct the "
               "sequence.");
}

void RequireNucBytes(const std::string& seq, std::size_t length, const char* source) {
    if (seq.size() < length)
        Refuse(errnum::SubscriptOutOfRange, source, "A sequence is shorter than the alignment.");
    // The cast matters where char is signed: a byte above 127 would otherwise be negative, pass
    // the test and index before the start of a table.
    for (std::size_t k = 0; k < length; ++k)
        if (static_cast<unsigned char>(seq[k]) >= 90) RefuseNucByte(seq[k], k, source);
}

bool GetBaseFreqAmbig(const std::vector<std::string>& seqs, std::int32_t count,
                      const std::vector<std::int32_t>& lengths, std::array<double, 4>& freq, BaseOrder order) {
    Tally tally{};
    for (std::int32_t i = 0; i < count; ++i) {
        // A single entry serves all sequences; otherwise at() throws if there are fewer lengths
        // than sequences.
        const std::int32_t length = lengths.size() == 1 ? lengths[0] : lengths.at(i);
        TallyBytes(seqs.at(i), static_cast<std::size_t>(length), tally, "GetBaseFreqAmbig");
    }
    const auto acgu = SharedTotals(tally);
    const double total = acgu[0] + acgu[1] + acgu[2] + acgu[3];
    // Leaves before freq is written, which also keeps the division below from being 0 / 0.
    if (!(total > 0.0)) return false;
    freq = InOrder({acgu[0] / total, acgu[1] / total, acgu[2] / total, acgu[3] / total}, order);
    return true;
}

void CountBasesAmbig(const std::string& seq, std::array<double, 4>& counts, BaseOrder order) {
    Tally tally{};
    TallyBytes(seq, seq.size(), tally, "CountBasesAmbig");
    counts = InOrder(SharedTotals(tally), order);
}

void GetPairFreqIUPAC(const std::string& seq, std::array<double, 4>& baseCnt,
                      std::array<std::array<double, 4>, 4>* dinuc) {
    if (seq.empty()) Refuse(errnum::SubscriptOutOfRange, "GetPairFreqIUPAC", "The sequence is empty.");
    Tally tally{};
    TallyBytes(seq, seq.size(), tally, "GetPairFreqIUPAC");
    baseCnt = SharedTotals(tally);
    if (dinuc) *dinuc = SharedDinucCounts(seq);
}

bool GetVarSiteBaseFreq(const std::vector<std::string>& seqs, std::int32_t count, std::int32_t length,
                        std::array<double, 4>& freq) {
    std::array<double, 4> tally{};
    // All lengths are checked before any site is read, because the loops below index the sequences
    // unchecked.
    for (std::int32_t i = 0; i < count; ++i)
        if (seqs.at(i).size() < static_cast<std::size_t>(length))
            Refuse(errnum::SubscriptOutOfRange, "GetVarSiteBaseFreq", "A sequence is shorter than the alignment.");
    for (std::int32_t c = 0; c < length; ++c) {
        const char first = seqs[0][c];
        bool variable = false;
        // Raw bytes are compared, so a column of A, A and '-' is variable and adds 2 to A.
        for (std::int32_t i = 1; i < count && !variable; ++i) variable = seqs[i][c] != first;
        if (!variable) continue;
        for (std::int32_t i = 0; i < count; ++i) {
            const int b = BaseIndexACGU(static_cast<unsigned char>(seqs[i][c]));
            if (b >= 0) tally[b] += 1.0;
        }
    }
    const double total = tally[0] + tally[1] + tally[2] + tally[3];
    if (!(total > 0.0)) return false;
    for (int b = 0; b < 4; ++b) freq[b] = tally[b] / total;
    return true;
}

SiteBaseShares BuildSiteBaseShares(const std::array<double, 4>& f) {
    SiteBaseShares shares{};
    for (const auto& c : kCodes) {
        auto& row = shares[static_cast<unsigned char>(c.code)];
        // '?' covers all four bases and takes the frequencies as given, without dividing by their
        // sum.
        if (c.code == '?') {
            row = f;
            continue;
        }
        double sum = 0.0;
        for (int b = 0; b < 4; ++b)
            if (c.acgu[b]) sum += f[b];
        // A plain base gets 1 even if its frequency is 0, where f / sum would be 0 / 0. For R with
        // f(A) = 0.3 and f(G) = 0.1, the shares are 0.75 and 0.25.
        for (int b = 0; b < 4; ++b)
            if (c.acgu[b]) row[b] = BaseCount(c) == 1 ? 1.0 : (sum > 0.0 ? f[b] / sum : 0.0);
    }
    return shares;
}

std::vector<std::array<double, 4>> GetSiteBaseCountAmbig(const std::vector<std::string>& seqs, std::int32_t length,
                                                         std::int32_t count, const SiteBaseShares& shares) {
    // A negative length would convert to an enormous size, so it is raised to 0 here.
    std::vector<std::array<double, 4>> counts(static_cast<std::size_t>(std::max(length, 0)));
    for (std::int32_t j = 0; j < count; ++j) {
        const std::string& seq = seqs.at(j);
        if (seq.size() < static_cast<std::size_t>(length))
            Refuse(errnum::SubscriptOutOfRange, "GetSiteBaseCountAmbig",
                   "A sequence is shorter than the alignment.");
        for (std::int32_t i = 0; i < length; ++i) {
            const unsigned char c = static_cast<unsigned char>(seq[i]);
            // Bytes beyond the share table are passed over here, whereas the tallying functions
            // refuse them.
            if (c >= 90) continue;
            for (int b = 0; b < 4; ++b) counts[i][b] += shares[c][b];
        }
    }
    return counts;
}

NucDinucTables CountNucDinucAmbig(const std::vector<std::string>& seqs, const std::vector<std::string>& names,
                                  bool bKeepAmbiguous, bool bDinuc, ProgressSink* progress) {
    const std::size_t n = seqs.size();
    NucDinucTables t;
    t.nucSum.assign(n, 0.0);
    t.nucCount.assign(n, {});
    t.gc.assign(n, 0.0);
    t.gt.assign(n, 0.0);
    // Optional tables stay empty unless requested, so a reader must test the same option before
    // indexing them.
    if (bDinuc) {
        t.dinucSum.assign(n, 0.0);
        t.dinucCount.assign(n, {});
    }
    if (bKeepAmbiguous) t.codeCount.assign(n, {});
    if (progress) progress->setRange(0, static_cast<double>(n));
    for (std::size_t i = 0; i < n; ++i) {
        const std::string& seq = seqs[i];
        const std::string source = "CountNucDinucAmbig";
        if (seq.empty()) Refuse(errnum::SubscriptOutOfRange, source, "The sequence " + names.at(i) + " is empty.");
        Tally tally{};
        TallyBytes(seq, seq.size(), tally, source.c_str());
        const auto acgu = SharedTotals(tally);
        const double sum = acgu[0] + acgu[1] + acgu[2] + acgu[3];
        if (!(sum > 0.0))
            Refuse(errnum::Overflow, source,
                   "The sequence " + names.at(i) +
                   " holds no nucleotide (only gaps, N or other signs), so its frequencies are undefined.");
        // Tallies are whole numbers here, so the conversion to integers loses nothing; these are
        // raw letter counts, before any sharing.
        if (bKeepAmbiguous)
            for (int k = 0; k < 15; ++k)
                t.codeCount[i][k] = static_cast<std::int32_t>(tally[static_cast<unsigned char>(kCodes[k].code)]);
        t.nucSum[i] = sum;
        t.nucCount[i] = acgu;
        // Index 1 is C, 2 is G and 3 is U. Shares count too: "GSA" has G 1.5, C 0.5 and A 1, so GC
        // is 2 x 100 / 3 = 66.7 percent.
        t.gc[i] = (acgu[2] + acgu[1]) * 100.0 / sum;
        t.gt[i] = (acgu[3] + acgu[2]) * 100.0 / sum;
        if (bDinuc) {
            const auto d = SharedDinucCounts(seq);
            for (int a = 0; a < 4; ++a)
                for (int b = 0; b < 4; ++b) {
                    // The first base selects the block of four, so GU lands at 4 x 2 + 3 = 11.
                    t.dinucCount[i][4 * a + b] = d[a][b];
                    t.dinucSum[i] += d[a][b];
                }
        }
        if (progress) progress->setValue(static_cast<double>(i));
    }
    if (progress) progress->setValue(0);
    return t;
}

}  // namespace korvi::sequence
