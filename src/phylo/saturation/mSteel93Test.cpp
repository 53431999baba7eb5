/*
 * Sequences are turned into small state numbers and compositions once; a single loop then takes
 * one quartet at a time, counts its supporting sites, derives the proportions expected by chance
 * and tests the counts against them. Each quartet adds its phi to running sums for its four
 * members, from which the ranking is made. The counting and testing helpers add to their results,
 * so the loop hands them zeros for each quartet. The report reaches sOut as the last step, so a
 * refusal or a cancel leaves sOut as it was.
 */
#include "phylo/saturation/mSteel93Test.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/CancelRequest.h"
#include "foundation/Host.h"
#include "foundation/KoSortRank.h"
#include "foundation/LineBreak.h"
#include "foundation/Random.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/StatDistr.h"

namespace korvi::phylo {

namespace {

constexpr std::size_t kQuartetBlock = 204;  // three detail lines of 68 bytes with their line breaks
// Printed as X2 both for a quartet without supporting sites and for an infinite X2; Prob tells
// them apart, 1 for the first and 0 for the second.
constexpr double kNoSiteX2 = 9999.0;

// The position of a letter is its state number, so the order must match the column headings in
// DescriptiveOutput.
const char* Alphabet(SteelData kind) {
    switch (kind) {
        case SteelData::AminoAcid: return "ARNDCQEGHILKMFPSTWYV";
        case SteelData::Binary: return "01";
        case SteelData::Nucleotide: break;
    }
    return "ACGT";
}

std::string SteelRule(char c, int width) { return std::string(static_cast<std::size_t>(width), c) + kCrLf; }

// Quartets are visited one at a time, so that all quartets of many sequences
// never have to be held at once.
class QuartetWalk {
public:
    QuartetWalk(std::int32_t n, std::int32_t numRandom) : n_(n), random_(numRandom > 0) {
        if (!random_) q_ = {0, 1, 2, 3};
    }
    // The reference is to q_ itself, so the next call overwrites what the caller holds. The
    // ordered walk has no step past its last quartet: the caller must not ask for more than
    // n(n-1)(n-2)(n-3)/24.
    const std::array<std::int32_t, 4>& next() {
        if (random_) {
            DrawDistinct();
        } else if (started_) {
            Advance();
        }
        started_ = true;
        return q_;
    }

private:
    // Each member is drawn again until it differs from those before it, which needs at least four
    // sequences to end. Different draws may give the same quartet.
    void DrawDistinct() {
        Random& rng = Random::global();
        for (int m = 0; m < 4; ++m) {
            bool repeat = true;
            while (repeat) {
                q_[m] = static_cast<std::int32_t>(rng.uniform() * n_);
                repeat = false;
                for (int k = 0; k < m; ++k) repeat = repeat || q_[k] == q_[m];
            }
        }
    }
    // The next I < J < K < L in lexicographic order.
    void Advance() {
        // Position m can reach n - 4 + m at most, as the members after it must still fit. The
        // rightmost one below its limit goes up and the rest follow on: with 6 sequences {0,1,4,5}
        // becomes {0,2,3,4}.
        int m = 3;
        while (m >= 0 && q_[m] == n_ - 4 + m) --m;
        ++q_[m];
        for (int k = m + 1; k < 4; ++k) q_[k] = q_[k - 1] + 1;
    }

    std::int32_t n_;
    bool random_;
    bool started_ = false;
    std::array<std::int32_t, 4> q_{};
};

std::string QuartetLabel(const std::array<std::int32_t, 4>& q) {
    return std::to_string(q[0]) + "," + std::to_string(q[1]) + "," + std::to_string(q[2]) + "," +
           std::to_string(q[3]);
}

std::string DescriptiveOutput(const std::vector<std::string>& names, const std::vector<std::vector<double>>& comp,
                              SteelData kind) {
    int rule = 72, width = 10, decimals = 4;
    std::string heading = "SeqID Seq. Name                         A         C         G         T";
    if (kind == SteelData::AminoAcid) {
        rule = 193, width = 9, decimals = 3;
        heading = "SeqID Seq. Name                      Ala     Arg     Asn     Asp     Cys     Gln     Glu     Gly     "
                  "His     Ile     Leu     Lys     Met     Phe     Pro     Ser     Thr     Trp     Tyr     Val";
    } else if (kind == SteelData::Binary) {
        rule = 52;
        heading = "SeqID Seq. Name                    Char 0    Char 1";
    }
    std::string out = "Descriptive output:" + kCrLf + SteelRule('=', rule) + heading + kCrLf + SteelRule('-', rule);
    for (std::size_t i = 0; i < comp.size(); ++i) {
        out += PadFixed(std::to_string(i), 6, true) + PadFixed(names[i], 25, true);
        for (const double f : comp[i]) out += FormatNumFixed(f, width, decimals);
        out += kCrLf;
    }
    return out + SteelRule('=', rule) + kCrLf;
}

// A line has 36 columns for label, c and tree number, three figures of 10 and a line break of 2,
// which makes 68. The copy takes exactly kQuartetBlock characters, so a changed width needs a
// changed constant.
void PutDetailBlock(char* block, const std::string& label, std::int32_t c, const std::array<std::int32_t, 3>& n,
                    const std::array<double, 3>& s, const std::array<double, 3>& prob) {
    std::string text;
    for (int t = 0; t < 3; ++t) {
        text += t == 0 ? PadFixed(label, 22, true) + FormatIntFixed(c, 6) + "       1"
                       : std::string(35, ' ') + static_cast<char>('1' + t);
        text += FormatIntFixed(n[t], 10) + FormatNumFixed(s[t], 10, 4) + FormatNumFixed(prob[t], 10, 4) + kCrLf;
    }
    std::memcpy(block, text.data(), kQuartetBlock);
}

// The vectors come by value because the sort reorders them. index moves along with phiSum and so
// still finds the name for each place. One divisor serves all sequences, so sum and mean rank them
// alike.
std::string Ranking(const std::vector<std::string>& names, std::vector<double> phiSum,
                    std::vector<std::int32_t> insignificant, double numQuartets) {
    const long n = static_cast<long>(phiSum.size());
    std::vector<std::int32_t> index(static_cast<std::size_t>(n));
    for (long i = 0; i < n; ++i) index[i] = static_cast<std::int32_t>(i);
    QuickSortKeyed2Desc(phiSum, index, insignificant, 0, n - 1);
    std::string out = "Sequences ranked from the best to the worst." + kCrLf + SteelRule('=', 56) +
                      "Seq_Name                   Mean_Phi   Num_Insignif" + kCrLf + SteelRule('-', 56);
    for (long i = 0; i < n; ++i)
        out += PadFixed(names[index[i]], 25, true) + FormatNumFixed(phiSum[i] / numQuartets, 10, 4) +
               FormatNumFixed(insignificant[i], 15, 0) + kCrLf;
    return out + SteelRule('=', 56) + "Num_Insignif conditional on c > 15." + kCrLf;
}

}  // namespace

// A table over all 256 byte values gives each state in one look-up. The result has lSeqLen entries
// in any case: a shorter sequence is filled up with missing states, a longer one is cut.
SteelStates SteelStatesOf(const std::string& seq, std::int32_t lSeqLen, SteelData kind) {
    std::array<std::int8_t, 256> code;
    code.fill(-1);
    const char* letters = Alphabet(kind);
    for (int k = 0; letters[k] != '\0'; ++k) {
        code[static_cast<unsigned char>(letters[k])] = static_cast<std::int8_t>(k);
        // Digits have no lower case: the same shift would turn '0' into 'P' and make that letter a
        // state.
        if (kind != SteelData::Binary)
            code[static_cast<unsigned char>(letters[k] - 'A' + 'a')] = static_cast<std::int8_t>(k);
    }
    if (kind == SteelData::Nucleotide) code['U'] = code['u'] = 3;
    SteelStates states(static_cast<std::size_t>(lSeqLen), -1);
    for (std::int32_t i = 0; i < lSeqLen && i < static_cast<std::int32_t>(seq.size()); ++i)
        states[i] = code[static_cast<unsigned char>(seq[i])];
    return states;
}

// A site counts when its four states form two unlike pairs: A A G G supports the first tree, A G A
// G the second, A G G A the third, while A A A A and A A G T support none.
void CountQuartetPatterns(const SteelStates& I, const SteelStates& J, const SteelStates& K, const SteelStates& L,
                          std::int32_t lSeqLen, std::array<std::int32_t, 3>& n, std::int32_t& c) {
    for (std::int32_t i = 0; i < lSeqLen; ++i) {
        const int w = I[i], x = J[i], y = K[i], z = L[i];
        if (w < 0 || x < 0 || y < 0 || z < 0) continue;
        int t = -1;
        if (w == x && y == z && w != y)
            t = 0;
        else if (w == y && x == z && w != x)
            t = 1;
        else if (w == z && x == y && w != x)
            t = 2;
        if (t < 0) continue;
        ++n[t];
        ++c;
    }
}

// E[t] is the chance that one pair shares a state and the other pair shares a different one, hence
// sYZ less the term of state k. With four equal frequencies sYZ is 0.25 and E[t] is 4 x 0.0625 x
// 0.1875 = 0.0469 for each tree, so each s is 1/3.
void ExpectedQuartetProb(const std::array<std::vector<double>, 4>& comp, std::array<double, 3>& s,
                         int numStates) {
    // Tree t pairs I with member t + 1; the other two members form the other pair.
    static constexpr int kOther[3][2] = {{2, 3}, {1, 3}, {1, 2}};
    std::array<double, 3> E{};
    for (int t = 0; t < 3; ++t) {
        const auto& a = comp[0];
        const auto& b = comp[t + 1];
        const auto& y = comp[kOther[t][0]];
        const auto& z = comp[kOther[t][1]];
        double sYZ = 0;
        for (int k = 0; k < numStates; ++k) sYZ += y[k] * z[k];
        for (int k = 0; k < numStates; ++k) E[t] += a[k] * b[k] * (sYZ - y[k] * z[k]);
    }
    const double total = E[0] + E[1] + E[2];
    for (int t = 0; t < 3; ++t) s[t] = total > 0 ? E[t] / total : 0.0;
}

// Three counts with a fixed sum leave two degrees of freedom. For c = 30, counts 20, 5, 5 and each
// s = 1/3, the expected count is 10 and X2 = 10 + 2.5 + 2.5 = 15, with Prob about 0.0006.
void QuartetTest(const std::array<double, 3>& s, const std::array<std::int32_t, 3>& n, std::int32_t c,
                 std::array<double, 3>& prob, double& X2, double& Prob) {
    bool impossiblePattern = false;
    // The binomial terms from the observed count up to c are summed: a count of 0 gives 1, and 3
    // out of 3 with s = 1/3 gives 1/27. As a double, 50! is far from overflowing.
    if (c <= 50) {
        std::vector<double> fact(static_cast<std::size_t>(c) + 1, 1.0);
        for (std::int32_t k = 2; k <= c; ++k) fact[k] = fact[k - 1] * k;
        for (int t = 0; t < 3; ++t)
            for (std::int32_t j = n[t]; j <= c; ++j)
                prob[t] += fact[c] / (fact[j] * fact[c - j]) * std::pow(s[t], j) * std::pow(1 - s[t], c - j);
    }
    for (int t = 0; t < 3; ++t) {
        const double e = c * s[t];
        if (c > 50) {
            const double spread = std::sqrt((1 - s[t]) * e);
            // A count that cannot vary either matches its expectation or refutes it.
            prob[t] += spread > 0 ? numeric::NormalTailProb((n[t] - e) / spread, true)
                                  : (std::fabs(n[t] - e) < 1e-9 ? 1.0 : 0.0);
        }
        if (e > 0)
            X2 += (n[t] - e) * (n[t] - e) / e;
        else if (n[t] > 0)
            impossiblePattern = true;
    }
    // Sites of a pattern that unrelated sequences cannot show reject the null
    // model outright.
    if (impossiblePattern) X2 = std::numeric_limits<double>::infinity();
    Prob = std::isinf(X2) ? 0.0 : 1 - numeric::ChiSqd(2, X2);
}

void Steel93Test(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                 std::int32_t lNumSeq, std::int32_t lSeqLen, SteelData byteDatatype, std::int32_t lNumResample,
                 std::string& sOut, bool bOutFreq, bool bOutModelTest, bool bOutQuartetTest, bool bOutRank,
                 ProgressSink& ProgressBar) {
    if (lNumSeq < 4) korvi::Refuse(errnum::InvalidCall, "Steel93Test", "The test needs at least four sequences.");
    if (static_cast<std::int32_t>(sSeq.size()) < lNumSeq || static_cast<std::int32_t>(sSeqName.size()) < lNumSeq)
        RaiseError(errnum::SubscriptOutOfRange, "Steel93Test");
    if (lNumResample < 0) korvi::Refuse(errnum::InvalidCall, "Steel93Test",
                                        "The number of quartets cannot be negative.");
    const int numStates = static_cast<int>(std::strlen(Alphabet(byteDatatype)));

    std::vector<SteelStates> states;
    std::vector<std::vector<double>> comp;
    // Frequencies are shares of the resolved characters. A sequence without any gets a row of
    // zeros, and its quartets end with c = 0.
    for (std::int32_t i = 0; i < lNumSeq; ++i) {
        states.push_back(SteelStatesOf(sSeq[i], lSeqLen, byteDatatype));
        std::vector<double> count(static_cast<std::size_t>(numStates), 0.0);
        double total = 0;
        for (const std::int8_t k : states.back())
            if (k >= 0) count[k] += 1, total += 1;
        for (double& f : count) f = total > 0 ? f / total : 0.0;
        comp.push_back(std::move(count));
    }

    std::string out = "Test the presence of phylogenetic signal by the method of Steel et al. (1993)" + kCrLf +
                      "with modifications." + kCrLf + kCrLf;
    if (bOutFreq) out += DescriptiveOutput(sSeqName, comp, byteDatatype);

    // Worked out as a double, since the product soon passes the 32-bit range. The result must
    // still fit: 477 sequences give 2,130,031,575 quartets and pass, 478 give 2,148,006,525 and
    // are refused.
    const double allQuartets = static_cast<double>(lNumSeq) * (lNumSeq - 1) * (lNumSeq - 2) * (lNumSeq - 3) / 24;
    if (lNumResample == 0 && allQuartets > std::numeric_limits<std::int32_t>::max())
        korvi::Refuse(errnum::Overflow, "Steel93Test",
                      "There are too many quartets to test them all: choose random quartet resampling.");
    const std::int32_t numQuartet = lNumResample > 0 ? lNumResample : static_cast<std::int32_t>(allQuartets);
    std::string detail;
    if (bOutQuartetTest) detail.resize(kQuartetBlock * static_cast<std::size_t>(numQuartet));
    std::string modelRows;
    std::vector<double> phiSum(static_cast<std::size_t>(lNumSeq), 0.0);
    std::vector<std::int32_t> insignificant(static_cast<std::size_t>(lNumSeq), 0);
    ProgressBar.setRange(0, numQuartet);

    QuartetWalk walk(lNumSeq, lNumResample);
    for (std::int32_t q = 0; q < numQuartet; ++q) {
        ThrowIfCancelled("Steel93Test");
        const auto& quartet = walk.next();
        std::array<std::vector<double>, 4> rows;
        for (int m = 0; m < 4; ++m) rows[m] = comp[quartet[m]];
        std::array<std::int32_t, 3> n{};
        std::int32_t c = 0;
        CountQuartetPatterns(states[quartet[0]], states[quartet[1]], states[quartet[2]], states[quartet[3]],
                             lSeqLen, n, c);
        std::array<double, 3> s{}, prob{};
        ExpectedQuartetProb(rows, s, numStates);
        // These values stand for a quartet with c = 0, which adds nothing to phiSum and is not
        // counted as insignificant.
        double X2 = 0, Prob = 1, phi = 0;
        if (c > 0) {
            QuartetTest(s, n, c, prob, X2, Prob);
            // Phi takes the number of sites out of X2: 15 with c = 30 gives sqrt(15 / 60) = 0.5.
            // With equal s and every site on one tree X2 is 2c and phi is 1, the value also given
            // to an infinite X2.
            phi = std::isinf(X2) ? 1.0 : std::sqrt(X2 / (2.0 * c));
        } else {
            X2 = kNoSiteX2;
        }
        for (const std::int32_t member : quartet) {
            phiSum[member] += phi;
            // With 15 supporting sites or fewer a high Prob is not counted, though the phi still
            // goes into the sum.
            if (c > 15 && Prob > 0.05) ++insignificant[member];
        }
        const std::string label = QuartetLabel(quartet);
        if (bOutModelTest) {
            modelRows += PadFixed(label, 22, true) + FormatIntFixed(c, 6) +
                         FormatNumFixed(std::isinf(X2) ? kNoSiteX2 : X2, 12, 2) + FormatNumFixed(Prob, 10, 4) + kCrLf;
        }
        if (bOutQuartetTest) PutDetailBlock(detail.data() + kQuartetBlock * q, label, c, n, s, prob);
        ProgressBar.setValue(q);
    }
    ProgressBar.setValue(0);

    if (bOutModelTest)
        out += "Test of the null model of no phylogenetic information" + kCrLf + SteelRule('=', 52) +
               "Quartet                    c          X2      Prob" + kCrLf + SteelRule('-', 52) + modelRows +
               SteelRule('=', 52) + kCrLf;
    if (bOutQuartetTest)
        out += "Detailed Output for Quartets:" + kCrLf +
               "[For quartet 'I,J,K,L', trees 1, 2, 3 means ((I,J),K,L), ((I,K),J,L), ((I,L),J,K), respectively.]" +
               kCrLf + SteelRule('=', 66) + "Quartet                    c Tree(i)      n(i)      s(i)   Prob(i)" +
               kCrLf + SteelRule('-', 66) + detail + SteelRule('=', 66) + kCrLf;
    if (bOutRank) out += Ranking(sSeqName, phiSum, insignificant, numQuartet);
    sOut = out;
}

}  // namespace korvi::phylo
