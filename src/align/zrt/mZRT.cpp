/*
 * Carries a ZRT run from the typed texts to the report. CheckZrtParamGo turns the texts into a
 * ZrtParam, MapAlign joins the sequences into blank-separated text for mapMainDll and puts the
 * returned rows back into the caller's buffer, and ZrtReport words the scoring. The matrix
 * position lSubMatInd selects both the matrix that is read and the name that is printed, so the
 * list positions must agree across these functions.
 */
#include "align/zrt/mZRT.h"

#include <algorithm>
#include <numeric>

#include "align/pairwise/PairwiseAlnParam.h"
#include "align/pairwise/SubMatFiles.h"
#include "align/zrt/ZrtFamilyParam.h"
#include "align/zrt/mapMainDll.h"
#include "foundation/FormatMatrix.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "tree/model/Phylogeny.h"

namespace korvi::align {

// The values are positional, so reordering the members of ZrtDefaultTexts would silently move
// them: the DNA "5" is gap open and its "1" is match.
ZrtDefaultTexts ZrtDefaults(bool bIsDNA) {
    return bIsDNA ? ZrtDefaultTexts{"24", "5", "2", "1", "-2"} : ZrtDefaultTexts{"15", "11", "1", "5", "-1"};
}

const std::vector<std::string>& ZrtMatrixList(bool bIsDNA) {
    // Built once, on the first call for either kind, so the returned reference stays valid. The
    // nucleotide list is cut to the first two names.
    static const std::vector<std::string> nuc(SubMatNames(0).begin(), SubMatNames(0).begin() + 2);
    return bIsDNA ? nuc : SubMatNames(1);
}

int ZrtDefaultMatrix(bool bIsDNA) { return bIsDNA ? 1 : 7; }

// The flag is bIsAA here but bIsDNA in ZrtMatrixList, hence the inverted literals. Other positions
// go through at(), which throws outside the list, also for a negative index, since the cast makes
// it huge.
std::string ZrtMatrixReportName(bool bIsAA, int index) {
    if (!bIsAA) return index == 0 ? "International IUB" : ZrtMatrixList(true).at(static_cast<std::size_t>(index));
    if (index == 21) return "StructGapPep";
    if (index == 24) return "JohnsonOverington";
    return ZrtMatrixList(false).at(static_cast<std::size_t>(index));
}

// Stops at the first refused text. param is written after the last check, so a refusal leaves it
// as it was.
ZrtField CheckZrtParamGo(const std::string& minLen, const std::string& match, const std::string& mismatch,
                         const std::string& gapOpen, const std::string& gapExtend, bool useMatrix, int matrixIndex,
                         bool keepOrder, ZrtParam& param) {
    const auto lc = ZrtTypedWhole(minLen, "Minimum length for constant-cost insertion", ZrtRule::NotPositive,
                                  "The minimum length for constant-cost insertion is a positive integer.");
    if (!lc) return ZrtField::MinLen;
    const auto m = ZrtTypedWhole(match, "Match score", ZrtRule::NotPositive, "Match score should be a positive integer.");
    if (!m) return ZrtField::Match;
    // With a matrix the mismatch text is not looked at and the earlier value is carried over.
    std::int32_t mis = param.lMismatch;
    if (!useMatrix) {
        const auto x = ZrtTypedWhole(mismatch, "Mismatch score", ZrtRule::NotNegative,
                                     "Mismatch score should be smaller than 0.");
        if (!x) return ZrtField::Mismatch;
        mis = *x;
    }
    const auto o = ZrtTypedWhole(gapOpen, "Gap Open Penalty", ZrtRule::Negative,
                                 "The gap-open penalty is a nonnegative integer. It should be greater than 0.");
    if (!o) return ZrtField::GapOpen;
    const auto e = ZrtTypedWhole(gapExtend, "Gap extension", ZrtRule::Negative,
                                 "The gap-extend penalty is a nonnegative integer. It should be greater than 0.");
    if (!e) return ZrtField::GapExtend;
    // Positional again: in ZrtParam open and extend come before match and mismatch, unlike the
    // order of the checks. Without a matrix the earlier matrix position is kept.
    param = ZrtParam{*lc, *o, *e, *m, mis, useMatrix, useMatrix ? matrixIndex : param.lSubMatInd, keepOrder};
    return ZrtField::None;
}

bool MapAlign(std::vector<std::string>& sSeq, std::int32_t lNumSeq, bool bIsAA, const ZrtParam& param,
              std::string& sError, std::string& sOut, std::vector<std::string>* sSeqName) {
    const std::size_t n = static_cast<std::size_t>(std::max(lNumSeq, 0));
    bool hasStop = false;
    std::string names, seqs;
    for (std::size_t k = 0; k < n; ++k) {
        hasStop = hasStop || sSeq.at(k).find('*') != std::string::npos;
        // Single blanks separate the items, and mapMainDll splits on them: an empty sequence
        // survives as an empty item, while a blank inside a sequence raises the count and makes
        // the call fail.
        names += (k ? " " : "") + tree::sTmpNamePrefix() + std::to_string(k);
        seqs += (k ? " " : "") + sSeq[k];
    }
    std::string alphabet;
    std::vector<std::int32_t> matrix{0};
    if (param.bUseSubMat) {
        const bool read = bIsAA ? GetAASubMatCol(param.lSubMatInd, hasStop, alphabet, matrix)
                                : GetNucSubMatCol(param.lSubMatInd, alphabet, matrix);
        if (!read) {
            sError = bIsAA ? "GetAASubMatCol: Failed to get the substitution matrix."
                           : "GetNucSubMatCol: Failed to get the substitution matrix.";
            return false;
        }
    }
    std::string error, output;
    std::vector<std::int32_t> order;
    if (mapMainDll(names, static_cast<std::int32_t>(names.size()), seqs, static_cast<std::int32_t>(seqs.size()),
                   lNumSeq, param.lMinLenForConstPenalty, param.lMismatch, param.lMatch, param.lGapOpen,
                   param.lGapExtend, param.bUseSubMat ? 1 : 0, alphabet, static_cast<std::int32_t>(alphabet.size()),
                   matrix.data(), error, output, order) != 1) {
        sError = TrimBlanks(error);
        return false;
    }
    std::vector<std::string> rows = ZrtRows(output);
    // Both sizes must be n before the loops below index rows and order.
    if (rows.size() != n || order.size() != n) {
        sError = "The aligner returned " + std::to_string(rows.size()) + " sequences for " + std::to_string(n) + ".";
        return false;
    }
    if (param.bKeepOriginalOrder) {
        std::vector<std::string> inOrder(n);
        // order[m] is the input index of row m. With order {2, 0, 1}, row 0 goes to position 2,
        // row 1 to 0 and row 2 to 1.
        for (std::size_t m = 0; m < n; ++m) inOrder.at(static_cast<std::size_t>(order[m])) = rows[m];
        rows = std::move(inOrder);
    } else if (sSeqName) {
        // Here the rows stay and the names follow: with {2, 0, 1} the old third name comes first.
        // Writing in place would overwrite names still to be read. Names past the first n stay.
        std::vector<std::string> renamed(n);
        for (std::size_t m = 0; m < n; ++m) renamed[m] = sSeqName->at(static_cast<std::size_t>(order[m]));
        std::copy(renamed.begin(), renamed.end(), sSeqName->begin());
    }
    std::copy(rows.begin(), rows.end(), sSeq.begin());
    if (param.bUseSubMat) {
        // K letters have K(K+1)/2 packed entries, 10 for K = 4. Under the simple scheme sOut is
        // left untouched.
        const std::size_t K = alphabet.size();
        sOut = FormatCharLowerTriangle(alphabet, static_cast<long>(K),
                                       std::vector<double>(matrix.begin(), matrix.begin() + static_cast<std::ptrdiff_t>(K * (K + 1) / 2)), 0);
    }
    return true;
}

std::string ZrtReport(bool bIsAA, const ZrtParam& param, const std::string& matrixText) {
    if (param.bUseSubMat)
        return "Substitution matrix used: " + ZrtMatrixReportName(bIsAA, param.lSubMatInd) + kCrLf + matrixText;
    return "Simple scoring scheme used:" + kCrLf + "Match score = " + std::to_string(param.lMatch) + kCrLf +
           "Mismatch score = " + std::to_string(param.lMismatch) + kCrLf + "Gap open = " + std::to_string(param.lGapOpen) +
           kCrLf + "Gap extension = " + std::to_string(param.lGapExtend) + kCrLf;
}

// The cap described here is the one ZrtGapCost applies with min(k, lc).
const char* ZrtMinLenHelpText() {
    return "If set to 10, then any gap of length 10 or longer will have the same penalty, \r\n"
           "e.g., given the following two gaps\r\n"
           "ACCGTT----------ACCGG---------------------ACCTTG\r\n"
           "the second gap will have the same penalty as the first, i.e., \r\n"
           "both will be treated as if they have a gap length of 10.";
}

}  // namespace korvi::align
