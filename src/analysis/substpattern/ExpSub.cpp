/*
 * Sorts the single-step nonsynonymous codon pairs into cells and prints them as two text tables.
 * GetExpSubPatter first settles how pairs are weighted, then walks the unordered codon pairs once,
 * adding each accepted pair to one of six running sums and to two parallel lists of
 * dissimilarities and weights. The six sums are added up into row, column and grand totals for
 * Table 1, and the lists feed the frequency table of Table 2. The small helpers turn such sums
 * into fixed-width fields, so a cell and a total go through the same formulas.
 */
#include "analysis/substpattern/ExpSub.h"

#include "analysis/substpattern/CAADis.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "sequence/CodonCount.h"
#include "sequence/GenCode.h"
#include "sequence/ReadingFrame.h"
#include "stats/MathStat.h"

namespace korvi::analysis::substpattern {

namespace {

// Weighted sums of a group of cells.
struct Sums {
    // W is the sum of the weights w, S of w * D and Q of w * D * D. Keeping sums and not means
    // lets groups be merged by plain addition, with mean and variance worked out at print time.
    double W = 0, S = 0, Q = 0;
    Sums& operator+=(const Sums& o) {
        W += o.W;
        S += o.S;
        Q += o.Q;
        return *this;
    }
};

// The callers pass the quotient already computed, even when its divisor is 0; the floating-point
// result is then dropped in favour of "n/a", padded to the same width so that the columns stay
// aligned.
std::string Field(bool defined, double value, int width, int decimals) {
    return defined ? FormatNumFixed(value, width, decimals) : PadFixed("n/a", width, false);
}
std::string MeanField(const Sums& s, int width, int decimals) { return Field(s.W > 0, s.S / s.W, width, decimals); }
// Weights act as frequencies, so W takes the place of the sample size. Dissimilarities 2 and 4
// with weight 1 each give W = 2, S = 6, Q = 20 and a variance of (40 - 36) / (2 * 1) = 2. At W = 1
// the divisor would be 0.
std::string VarField(const Sums& s, int width, int decimals) {
    return Field(s.W > 1, (s.W * s.Q - s.S * s.S) / (s.W * (s.W - 1)), width, decimals);
}
std::string Label(const std::string& text) { return PadFixed(text, 10, true); }

// The header texts are padded to 8 characters to stand over the 8-wide first column of Table 2;
// decimals is the precision used for that column.
struct IndexText {
    const char* name;
    const char* header;
    int decimals;
    const char* reference;
};

// The code indexes the array directly, so the range test has to come first. GetExpSubPatter calls
// this before anything else, which means a bad code is refused before any counting.
const IndexText& TextOfIndex(int code) {
    static const IndexText texts[3] = {
        {"Grantham's distance (Grantham 1974)", "Grantham", 0,
         "Grantham, R. 1974. Amino acid difference formula to help explain protein evolution. Science 185:862-864."},
        {"Miyata's distance (Miyata et al. 1979)", "  Miyata", 2,
         "Miyata, T., S. Miyazawa, and T. Yasunaga. 1979. Two types of amino acid substitutions in protein "
         "evolution. J. Mol. Evol. 12:219-236."},
        {"Qel's distance (Qel 2002)", "     Qel", 2, "Qel. 2002. A neighbor-based index of amino acid dissimilarity."}};
    if (code < 0 || code > 2)
        RaiseError(errnum::InvalidCall, "GetExpSubPatter",
                   "The dissimilarity index must be 0 (Grantham's), 1 (Miyata's) or 2 (Qel's).");
    return texts[code];
}

// Trimming works on a copy of the sequences and on local copies of frame and length, while seq is
// read through a const reference. The trimmed strings are then added one after another into a
// single set of 64 counts.
std::array<double, 64> CodonCounts(const sequence::SeqBuffer& seq) {
    std::array<double, 64> counts{};
    std::vector<std::string> copies = seq.sSeq;
    std::int16_t frame = seq.iReadingFrame;
    std::int32_t length = seq.lSeqLen;
    sequence::TrimToCleanCodons(copies, frame, seq.lNumSeq, length);
    for (std::int32_t i = 0; i < seq.lNumSeq; ++i) sequence::AddCodonCounts(copies.at(static_cast<std::size_t>(i)), counts, true);
    return counts;
}

}  // namespace

// Both options are checked before any work is done. The result is filled in along the way: n and F
// from the pair walk, distinct and proportion from Table 2, and text last.
ExpSubResult GetExpSubPatter(const sequence::SeqBuffer& seq, const ExpSubOptions& o) {
    const IndexText& index = TextOfIndex(o.AADisG0M1MyD2);
    if (o.svBias < 1)
        RaiseError(errnum::InvalidCall, "GetExpSubPatter", "The s/v bias must be 1 or more.");
    // Under a bias the pairs no longer count alike: the tables give weights.
    const bool weighted = o.bAdjusted || o.svBias != 1;
    const std::array<double, 64> counts = o.bAdjusted ? CodonCounts(seq) : std::array<double, 64>{};
    CAADis dis;
    dis.Initialize(true, static_cast<std::uint8_t>(o.AADisG0M1MyD2), 0);
    const auto& aa = sequence::tGenCode().AAByCodon;
    Sums cell[3][2];
    std::vector<double> pairD, pairW;
    // With j at most i, each unordered pair turns up once. The case j == i needs no test of its
    // own, because a codon has the same amino acid as itself and is dropped by a == b.
    for (int i = 1; i < 64; ++i)
        for (int j = 0; j <= i; ++j) {
            const char a = aa[static_cast<std::size_t>(i)], b = aa[static_cast<std::size_t>(j)];
            if (a == '*' || b == '*' || a == b) continue;
            // The codon number is split into its three base-4 digits, first position first: 27 = 1
            // * 16 + 2 * 4 + 3 becomes {1, 2, 3}.
            const std::array<int, 3> ci{i / 16, i / 4 % 4, i % 4}, cj{j / 16, j / 4 % 4, j % 4};
            std::int16_t p = 0, c = 0;
            // On success p and c are used directly as indices: p is the differing position from 0
            // to 2, and c is 0 for a transition and 1 for a transversion.
            if (!sequence::GetSingleDiffCodonSite(ci, cj, p, c)) continue;
            const double D = dis.GetDist(a, b);
            // Codons counted 3 and 5 times give a pair weight of 8; with a bias of 2 a transition
            // pair then weighs 16 and a transversion pair stays at 8. Without adjustment the
            // starting weight is 1.
            const double codons = o.bAdjusted ? counts[static_cast<std::size_t>(i)] + counts[static_cast<std::size_t>(j)] : 1.0;
            // A transition is svBias times as likely as a transversion.
            const double w = c == 0 ? codons * o.svBias : codons;
            cell[p][c] += Sums{w, w * D, w * D * D};
            pairD.push_back(D);
            pairW.push_back(w);
        }
    ExpSubResult r;
    // This is the number of pairs, not their total weight; pairs of weight 0 are counted too, and
    // the frequency tables take it as the length of the lists.
    r.n = static_cast<double>(pairD.size());
    Sums pos[3], cls[2], all;
    for (int p = 0; p < 3; ++p)
        for (int c = 0; c < 2; ++c) {
            r.F[p][c] = cell[p][c].W;
            pos[p] += cell[p][c];
            cls[c] += cell[p][c];
            all += cell[p][c];
        }
    // A cell of one pair keeps its dissimilarity as mean and has no spread.
    const auto cellMean = [&](int p, int c) {
        // At weight 1 the sum S already equals the dissimilarity, so no division is needed. An
        // empty cell prints 0.00 here, whereas an empty row or column total goes through MeanField
        // and prints "n/a".
        const Sums& s = cell[p][c];
        return s.W > 1 ? FormatNumFixed(s.S / s.W, 10, 2) : FormatNumFixed(s.S, 10, 2);
    };
    const auto cellVar = [&](int p, int c) { return cell[p][c].W > 1 ? VarField(cell[p][c], 10, 2) : FormatNumFixed(0, 10, 2); };

    const std::string bias = o.svBias != 1 ? ", with transitions weighted " + std::to_string(o.svBias) +
                                                  " times as much as transversions (s/v bias)"
                                            : std::string();
    const std::string tail =
        bias + (o.bAdjusted ? ", adjusted by observed frequencies of " + std::to_string(seq.lNumSeq) +
                                  " sequences. Unresolved codons are site-wise deleted."
                            : std::string("."));
    const std::string code = seq.sSeqType;
    std::string out;
    if (o.bPlot)
        out += WordWrap("Fig 1. Expected distribution of SSNCS (Qel 1998) versus amino acid dissimilarity measured by " +
                            std::string(index.name) + ", for " + code + " genetic code" + tail,
                        80) +
               kCrLf + kCrLf;
    out += WordWrap("Table 1. Expected distribution of SSNCS (Qel 1998) over codon sites, cross-classified by "
                    "transition and transversion, for " +
                        code + " genetic code" + bias +
                        (o.bAdjusted ? ", adjusted for observed codon frequencies." : ".") +
                        " Amino acid dissimilarity (D) is measured by " + index.name + ".",
                    80) +
           kCrLf + "                ---Codon Position----" + kCrLf;
    const int width = o.bAdjusted ? 51 : 71;
    const std::string rule = std::string(static_cast<std::size_t>(width), '=') + kCrLf;
    out += std::string("s/v             1         2         3     Subtotal") + (o.bAdjusted ? "" : "      Prop") + kCrLf +
           rule;
    for (int c = 0; c < 2; ++c) {
        out += Label(c == 0 ? " s" : " v");
        // In adjusted mode the cells show shares of the total weight; otherwise they show the
        // weights themselves, which are pair counts multiplied by the bias in the transition row.
        for (int p = 0; p < 3; ++p)
            out += o.bAdjusted ? Field(all.W > 0, cell[p][c].W / all.W, 10, 3) : FormatNumFixed(cell[p][c].W, 10, 0);
        out += o.bAdjusted ? Field(all.W > 0, cls[c].W / all.W, 10, 3)
                           : FormatNumFixed(cls[c].W, 10, 0) + Field(all.W > 0, cls[c].W / all.W, 11, 4);
        out += kCrLf + Label("Mean D");
        for (int p = 0; p < 3; ++p) out += cellMean(p, c);
        out += MeanField(cls[c], 10, 2) + kCrLf + Label("Var D");
        for (int p = 0; p < 3; ++p) out += cellVar(p, c);
        out += VarField(cls[c], 10, 2) + kCrLf;
        if (c == 0) out += kCrLf;
    }
    out += rule + Label("Sum");
    for (int p = 0; p < 3; ++p)
        out += o.bAdjusted ? Field(all.W > 0, pos[p].W / all.W, 10, 3) : FormatNumFixed(pos[p].W, 10, 0);
    // The two row totals together hold the whole weight, so the adjusted form prints 1.0 whenever
    // there is any weight at all.
    out += (o.bAdjusted ? Field(all.W > 0, (cls[0].W + cls[1].W) / all.W, 10, 1) : FormatNumFixed(all.W, 10, 0)) + kCrLf +
           Label("Mean D");
    for (int p = 0; p < 3; ++p) out += MeanField(pos[p], 10, 2);
    out += kCrLf + Label("Var D");
    for (int p = 0; p < 3; ++p) out += VarField(pos[p], 10, 2);
    out += kCrLf + rule;
    out += "Mean D for all: " + MeanField(all, 10, 3) + kCrLf + "Var D for all:  " + VarField(all, 10, 3) + kCrLf +
           kCrLf;

    std::vector<double> proportions;
    int k = 0;
    std::string rows;
    // With no pairs k stays 0, no rows are printed and both result vectors end up empty.
    if (!pairD.empty()) {
        if (weighted) {
            std::vector<double> sums;
            if (all.W > 0) {
                stats::WeightedFrequencyTable(pairD, pairW, r.n, r.distinct, sums, proportions, k);
            } else {
                // No codon of any pair occurs: every value keeps its row, at 0.
                std::vector<int> c;
                // The unweighted table is used just to obtain the distinct values and their number
                // k. Its proportions describe pair counts, so they are overwritten with 0 below,
                // as is the sum for each row.
                stats::FrequencyTable(pairD, r.n, r.distinct, c, proportions, k);
                sums.assign(static_cast<std::size_t>(k), 0.0);
                proportions.assign(static_cast<std::size_t>(k), 0.0);
            }
            for (int t = 0; t < k; ++t)
                rows += FormatNumFixed(r.distinct[t], 8, index.decimals) + FormatNumFixed(sums[t], 12, 0) +
                        FormatNumFixed(proportions[t], 12, 4) + kCrLf;
        } else {
            std::vector<int> c;
            stats::FrequencyTable(pairD, r.n, r.distinct, c, proportions, k);
            for (int t = 0; t < k; ++t)
                rows += FormatNumFixed(r.distinct[t], 8, index.decimals) + FormatNumFixed(c[t], 12, 0) +
                        FormatNumFixed(proportions[t], 12, 4) + kCrLf;
        }
    }
    // Only the first k entries were filled as rows, so both vectors are cut to k; this keeps
    // distinct and proportion the same length for whoever plots them.
    r.distinct.resize(static_cast<std::size_t>(k));
    r.proportion.assign(proportions.begin(), proportions.begin() + k);
    out += WordWrap("Table 2. Expected distribution of SSNCS (Qel 1998) versus amino acid dissimilarity measured by " +
                        std::string(index.name) + ", for " + code + " genetic code" + tail,
                    80) +
           kCrLf + std::string(37, '=') + kCrLf + index.header + "   Frequency  Proportion" + kCrLf + rows;
    out += kCrLf + "Qel. 1998. The expected distribution of single-step nonsynonymous codon substitutions." + kCrLf +
           kCrLf + index.reference + kCrLf;
    r.text = std::move(out);
    return r;
}

}  // namespace korvi::analysis::substpattern
