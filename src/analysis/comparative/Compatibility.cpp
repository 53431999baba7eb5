/*
 * Looks for stretches of aligned nucleotide sequences in which pairs of sites conflict more often
 * than in the alignment as a whole. CompatibilityAnalysis encodes the sequences, lets
 * CompatibilityMatrix choose the sites and test their pairs, and takes the overall share p0 of
 * conflicting pairs as the background rate for FindIncompatibleBlocks. Rows and columns are ranks
 * among the informative sites, and become 1-based alignment positions through pairs.sites when
 * text is written. The matrix must therefore be filled before the search or the RTF writer runs.
 */
#include "analysis/comparative/Compatibility.h"

#include <array>

#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "foundation/rtfUtil.h"
#include "numeric/StatDistr.h"
#include "sequence/SeqUtilDepend.h"

namespace korvi::analysis::comparative {

namespace {

void Range(ProgressSink* progress, double max) {
    if (progress) progress->setRange(0, max);
}
void Value(ProgressSink* progress, double v) {
    if (progress) progress->setValue(v);
}

// At least two bases must each occur in two or more sequences. A column A A C C G has two such
// bases and passes; A A A C G has one and does not. Code 4 is counted but not tested, and codes
// must lie in 0 to 4 because they index the array.
bool Informative(const std::vector<std::vector<std::uint8_t>>& codes, std::int32_t nSeq, std::int32_t site) {
    std::array<int, 5> count{};
    for (std::int32_t i = 0; i < nSeq; ++i) ++count[codes[static_cast<std::size_t>(i)][static_cast<std::size_t>(site)]];
    int shared = 0;
    for (int x = 0; x < 4; ++x)
        if (count[x] > 1) ++shared;
    return shared >= 2;
}

// Looks at which pairs of states occur, not how often. For sites with A/G and C/U, the pairs AC,
// AU, GC and GU leave all 4 standing, so the sites conflict. Without GU, G has one partner and its
// pair is removed, which leaves 2.
bool Incompatible(const std::vector<std::vector<std::uint8_t>>& codes, std::int32_t nSeq, std::int32_t s,
                  std::int32_t t) {
    std::array<std::array<bool, 5>, 5> present{};
    for (std::int32_t i = 0; i < nSeq; ++i) {
        const auto& row = codes[static_cast<std::size_t>(i)];
        present[row[static_cast<std::size_t>(s)]][row[static_cast<std::size_t>(t)]] = true;
    }
    // A state of one site met with a single state of the other adds no
    // conflict: take that pair away before counting.
    for (int x = 0; x < 4; ++x) {
        int partners = 0, partner = -1;
        for (int y = 0; y < 4; ++y)
            if (present[x][y]) {
                ++partners;
                partner = y;
            }
        if (partners == 1) present[x][partner] = false;
    }
    int left = 0;
    for (int x = 0; x < 4; ++x)
        for (int y = 0; y < 4; ++y) left += present[x][y];
    return left > 3;
}

}  // namespace

bool CompatibilityMatrix(const std::vector<std::vector<std::uint8_t>>& codes, std::int32_t nSeq, std::int32_t nSite,
                         CompatibilityPairs& pairs, ProgressSink* progress) {
    pairs = {};
    Range(progress, nSite);
    for (std::int32_t s = 0; s < nSite; ++s) {
        Value(progress, s);
        if (Informative(codes, nSeq, s)) pairs.sites.push_back(s);
    }
    pairs.m = static_cast<std::int32_t>(pairs.sites.size());
    // The product is taken in 64 bits: from m = 46342 on, m * (m - 1) no longer fits in 32.
    pairs.nPairs = static_cast<std::int64_t>(pairs.m) * (pairs.m - 1) / 2;
    pairs.incompatible.reserve(static_cast<std::size_t>(pairs.nPairs));
    // This order of pushing is the packing that at() relies on: the pair (r, c) lies at r * (r -
    // 1) / 2 + c, so (3, 1) is entry 4.
    for (std::int32_t r = 1; r < pairs.m; ++r)
        for (std::int32_t c = 0; c < r; ++c) {
            const bool x = Incompatible(codes, nSeq, pairs.sites[static_cast<std::size_t>(r)],
                                        pairs.sites[static_cast<std::size_t>(c)]);
            pairs.incompatible.push_back(x ? 1 : 0);
            pairs.nIncompatible += x;
        }
    Value(progress, 0);
    return true;
}

// Starts from 8 of the 16 pairs and walks up or down, depending on which side of 1 - alpha the
// distribution lies there. For p0 = 0.5 and alpha = 0.05 the value at 8 is about 0.60, so it walks
// up: 10 gives 0.895, 11 gives 0.962, and the result is 10.
std::int32_t CriticalSeedCount(double p0, double alpha) {
    if (numeric::BinomialCDF(16, 8, p0) <= 1 - alpha) {
        for (int k = 9; k <= 16; ++k)
            if (numeric::BinomialCDF(16, k, p0) > 1 - alpha) return k - 1;
        return 16;
    }
    for (int k = 7; k >= 0; --k)
        if (numeric::BinomialCDF(16, k, p0) < 1 - alpha) return k;
    // For a small p0 even a count of 0 reaches 1 - alpha. Each window examined then becomes a
    // block, since it starts at an incompatible pair and so holds at least one.
    return 0;
}

std::vector<IncompatibleBlock> FindIncompatibleBlocks(const CompatibilityPairs& pairs, double p0, std::int32_t nStar,
                                                      double pGrow, ProgressSink* progress) {
    std::vector<IncompatibleBlock> blocks;
    const std::int32_t m = pairs.m;
    std::int32_t endRow = -1, endCol = -1;
    Range(progress, m);
    // The bounds keep the whole 4 x 4 window inside the triangle: r + 3 is at most m - 1, and c +
    // 3 is at most r - 1, left of the diagonal.
    for (std::int32_t r = 1; r <= m - 4;) {
        Value(progress, r);
        std::int32_t rowEnd = -1;  // the end row of the last window examined in this row
        for (std::int32_t c = 0; c <= r - 4; ++c) {
            // endRow and endCol are the exclusive ends of the latest window examined, grown or
            // not; a start that lies before both is passed over.
            if ((r < endRow && c < endCol) || !pairs.at(r, c)) continue;
            std::int32_t B = 0;
            for (std::int32_t i = r; i < r + 4; ++i)
                for (std::int32_t j = c; j < c + 4; ++j) B += pairs.at(i, j);
            endRow = r + 4;
            endCol = c + 4;
            rowEnd = endRow;
            if (B <= nStar) continue;
            // Adds rows at the seed's width of 4 while the chance of more than s conflicts is
            // below pGrow. With p0 = 0.5, a row of four conflicts gives 0 and a row of three gives
            // 0.0625, so a pGrow of 0.05 accepts full rows alone.
            while (endRow < m) {
                std::int32_t s = 0;
                for (std::int32_t j = c; j < endCol; ++j) s += pairs.at(endRow, j);
                if (1 - numeric::BinomialCDF(endCol - c, s, p0) >= pGrow) break;
                B += s;
                ++endRow;
            }
            // Columns are judged over the height just reached, and endCol stops at r to stay below
            // the diagonal.
            while (endCol < r) {
                std::int32_t s = 0;
                for (std::int32_t i = r; i < endRow; ++i) s += pairs.at(i, endCol);
                if (1 - numeric::BinomialCDF(endRow - r, s, p0) >= pGrow) break;
                B += s;
                ++endCol;
            }
            rowEnd = endRow;
            const std::int32_t rows = endRow - r, cols = endCol - c;
            // The probability is that of more than B conflicts among all cells of the block; B
            // itself is not included.
            blocks.push_back({r, c, rows, cols, B, 1 - numeric::BinomialCDF(rows * cols, B, p0)});
        }
        r = rowEnd > r ? rowEnd : r + 1;
    }
    Value(progress, 0);
    return blocks;
}

std::string CompatibilityMatrixRTF(const CompatibilityPairs& pairs, ProgressSink* progress) {
    const auto label = [&](std::int32_t rank) { return std::to_string(pairs.sites[static_cast<std::size_t>(rank)] + 1); };
    // The sites are in ascending order, so the last label is the longest; one more character
    // separates it from the digits.
    const std::size_t width = pairs.m > 0 ? label(pairs.m - 1).size() + 1 : 1;
    std::string rtf = RTFHeader(false);
    rtf.reserve(rtf.size() + static_cast<std::size_t>(pairs.nPairs) * 6 + static_cast<std::size_t>(pairs.m) * (width + 12));
    Range(progress, pairs.m);
    for (std::int32_t r = 0; r < pairs.m; ++r) {
        Value(progress, r);
        rtf += "\\cf0 " + PadFixed(label(r), static_cast<int>(width), true);
        for (std::int32_t c = 0; c < r; ++c) rtf += pairs.at(r, c) ? "\\cf1 1" : "\\cf2 0";
        rtf += "\\par ";
    }
    Value(progress, 0);
    return rtf + "\\par }";
}

void CompatibilityAnalysis(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
                           std::string& sOut, bool bSaveMatrix, ProgressSink* progress, double alpha, double pGrow,
                           std::string& sRTF) {
    const auto codes = sequence::EncodeNucMatrix(sSeq, lNumSeq, lSeqLen);
    CompatibilityPairs pairs;
    CompatibilityMatrix(codes, lNumSeq, lSeqLen, pairs, progress);
    // Written before the early returns below, so the matrix is there even when no blocks can be
    // reported.
    if (bSaveMatrix) sRTF = CompatibilityMatrixRTF(pairs, progress);
    // Must precede the division for p0, which would otherwise be 0 / 0.
    if (pairs.nPairs == 0) {
        sOut = "Fewer than two parsimony-informative sites: there is no pair of sites to compare." + kCrLf;
        return;
    }
    const double p0 = static_cast<double>(pairs.nIncompatible) / static_cast<double>(pairs.nPairs);
    if (pairs.nIncompatible == pairs.nPairs) {
        sOut = "Every pair of the " + std::to_string(pairs.m) +
               " parsimony-informative sites is incompatible: no block can stand out." + kCrLf;
        return;
    }
    const auto blocks = FindIncompatibleBlocks(pairs, p0, CriticalSeedCount(p0, alpha), pGrow, progress);
    const auto label = [&](std::int32_t rank) { return std::to_string(pairs.sites[static_cast<std::size_t>(rank)] + 1); };
    std::string out;
    // A table row is 5 + 4 * 8 + 10 + 10 = 57 characters wide, like the rules, and 59 with its
    // line break.
    out.reserve(3 * 59 + blocks.size() * 59);
    out += std::string(57, '=') + kCrLf + "Block  StartI  StartJ   Width  Height  N_incomp         p" + kCrLf +
           std::string(57, '-') + kCrLf;
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        const IncompatibleBlock& b = blocks[k];
        out += PadFixed(std::to_string(k + 1), 5, true) + PadFixed(label(b.startRow), 8, false) +
               PadFixed(label(b.startCol), 8, false) + PadFixed(std::to_string(b.rows), 8, false) +
               PadFixed(std::to_string(b.cols), 8, false) + PadFixed(std::to_string(b.nIncomp), 10, false) +
               FormatNumFixed(b.p, 10, 5) + kCrLf;
    }
    sOut = out + std::string(57, '=') + kCrLf;
}

}  // namespace korvi::analysis::comparative
