#include "analysis/motifs/pwm/TwoGroupPWM.h"

#include <cmath>

#include "analysis/motifs/pwm/ComputePWM.h"
#include "analysis/motifs/pwm/PWMScoreSet.h"
#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/Host.h"
#include "foundation/LineBreak.h"
#include "foundation/RaiseError.h"
#include "foundation/StrUtil.h"
#include "numeric/MathOnly.h"

namespace korvi::motifs {

namespace {

struct GroupCounts {
    std::vector<double> c;      // letter x site
    std::vector<double> total;  // per letter
};

GroupCounts CountGroup(const std::vector<std::string>& seqs, std::int32_t n, std::int32_t L, std::size_t K,
                       const LetterIndex& index) {
    GroupCounts g{std::vector<double>(K * L, 0.0), std::vector<double>(K, 0.0)};
    for (std::int32_t i = 0; i < n; ++i)
        for (std::int32_t j = 0; j < L; ++j) {
            const std::uint8_t k = index(seqs[i][j]);
            g.c[k * static_cast<std::size_t>(L) + j] += 1;
            g.total[k] += 1;
        }
    return g;
}

std::string TwoGroupCell(double value, int width, int decimals) {
    return std::isnan(value) ? PadFixed("NA", width, false) : FormatNumFixed(value, width, decimals);
}

// NaN when any letter of the sequence meets an undefined weight.
double TwoGroupScore(const std::string& s, const std::vector<double>& W, std::int32_t L, const LetterIndex& index) {
    double sum = 0;
    for (std::int32_t j = 0; j < L; ++j) sum += W[index(s[j]) * static_cast<std::size_t>(L) + j];
    return sum;
}

std::string TwoGroupScoreTable(const char* heading, const std::vector<std::string>& seqs,
                       const std::vector<std::string>& names, std::int32_t n, std::int32_t L, int w,
                       const std::vector<double>& W, const LetterIndex& index) {
    std::string t = PadFixed("Seqname", w, true) + PadFixed(heading, 16, false) + kCrLf;
    for (std::int32_t i = 0; i < n; ++i) {
        t += PadFixed(names[i], w, true);
        if (static_cast<std::int32_t>(seqs[i].size()) < L)
            t += PadFixed("skipped", 16, false);
        else
            t += TwoGroupCell(TwoGroupScore(seqs[i], W, L, index), 16, 4);
        t += kCrLf;
    }
    return t;
}

std::string SiteRows(const std::string& alphabet, const std::vector<double>& values, std::int32_t L,
                     int decimals) {
    std::string t;
    for (std::size_t k = 0; k < alphabet.size(); ++k) {
        t += std::string(1, alphabet[k]) + "   ";
        for (std::int32_t j = 0; j < L; ++j) t += TwoGroupCell(values[k * L + j], 12, decimals);
        t += kCrLf;
    }
    return t;
}

}  // namespace

std::string FirstShortSequence(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                               std::int32_t lNumSeq, std::int32_t lSeqLen) {
    for (std::int32_t i = 0; i < lNumSeq; ++i)
        if (static_cast<std::int32_t>(sSeq[i].size()) < lSeqLen) return sSeqName[i];
    return {};
}

std::vector<double> TwoGroupWeights(const std::vector<std::string>& sSeqPos, std::int32_t lNumSeqPos,
                                    std::int32_t lSeqLen, const std::vector<std::string>& sSeqNeg,
                                    std::int32_t lNumSeqNeg, const std::string& sAlphabet, double dblAlpha) {
    const LetterIndex index(sAlphabet);
    const std::size_t K = sAlphabet.size();
    const auto pos = CountGroup(sSeqPos, lNumSeqPos, lSeqLen, K, index);
    const auto neg = CountGroup(sSeqNeg, lNumSeqNeg, lSeqLen, K, index);
    const double constant = numeric::Log2(static_cast<double>(lNumSeqNeg) / lNumSeqPos);
    std::vector<double> W(K * lSeqLen);
    for (std::size_t k = 0; k < K; ++k) {
        const double b1 = dblAlpha * pos.total[k] / lSeqLen, b2 = dblAlpha * neg.total[k] / lSeqLen;
        for (std::int32_t j = 0; j < lSeqLen; ++j) {
            const double top = pos.c[k * lSeqLen + j] + b1, bottom = neg.c[k * lSeqLen + j] + b2;
            W[k * lSeqLen + j] = top > 0 && bottom > 0 ? numeric::Log2(top / bottom) + constant : std::nan("");
        }
    }
    return W;
}

bool TwoGroupPWM(const std::vector<std::string>& sSeqPos, const std::vector<std::string>& sSeqNamePos,
                 std::int32_t lNumSeqPos, std::int32_t lSeqLen, const std::vector<std::string>& sSeqNeg,
                 const std::vector<std::string>& sSeqNameNeg, std::int32_t lNumSeqNeg, const std::string& sAlphabet,
                 std::uint8_t /*bytMaxCharCode: the table covers every byte*/, std::string& sOut, double dblAlpha) {
    if (lNumSeqPos < 1 || lNumSeqNeg < 1 || lSeqLen < 1)
        Refuse(errnum::InvalidCall, "TwoGroupPWM", "Both groups need sequences.");
    for (const auto* group : {&sSeqPos, &sSeqNeg})
        for (const auto& s : *group)
            if (static_cast<std::int32_t>(s.size()) < lSeqLen)
                Refuse(errnum::SubscriptOutOfRange, "TwoGroupPWM", "A sequence is shorter than the alignment.");
    const LetterIndex index(sAlphabet);
    const std::size_t K = sAlphabet.size();
    const auto pos = CountGroup(sSeqPos, lNumSeqPos, lSeqLen, K, index);
    const auto neg = CountGroup(sSeqNeg, lNumSeqNeg, lSeqLen, K, index);
    const auto W = TwoGroupWeights(sSeqPos, lNumSeqPos, lSeqLen, sSeqNeg, lNumSeqNeg, sAlphabet, dblAlpha);

    std::string thirdSection;
    if (host().message(pwmtext::kTwoGroupAskScore, MsgButtons::YesNo) == MsgResult::Yes) {
        const int w = PWMNameWidth(sSeqNamePos, lNumSeqPos);
        std::string path;
        const seqio::SeqRecords third = PickFastaSet(path);
        thirdSection = kCrLf + kCrLf + pwmtext::kTwoGroupThirdHead + path + kCrLf + kCrLf +
                       TwoGroupScoreTable("ScorePOS", third.sSeq, third.sSeqName, third.lNumSeq, lSeqLen, w, W, index);
    }

    const int w = PWMNameWidth(sSeqNamePos, lNumSeqPos);
    std::string out = std::string(pwmtext::kTwoGroupTitle) + kCrLf + kCrLf + pwmtext::kTwoGroupPart1 + kCrLf +
                      std::string(34, '=') + kCrLf + pwmtext::kTwoGroupFreqHead + kCrLf + std::string(34, '-') + kCrLf;
    for (std::size_t k = 0; k < K; ++k)
        out += PadFixed(std::string(1, sAlphabet[k]), 5, true) + FormatNumFixed(pos.total[k], 12, 0) +
               FormatNumFixed(neg.total[k], 12, 0) + kCrLf;
    const auto width = static_cast<std::size_t>(12 * lSeqLen + 4);
    out += std::string(34, '=') + kCrLf + kCrLf + pwmtext::kTwoGroupPart2 + kCrLf + pwmtext::kTwoGroupAlpha1 +
           PlainNumberText(dblAlpha) + pwmtext::kTwoGroupAlpha2 + kCrLf + std::string(width, '=') + kCrLf + "Code";
    for (std::int32_t j = 1; j <= lSeqLen; ++j) out += FormatIntFixed(j, 12);
    out += kCrLf + std::string(width, '-') + kCrLf + SiteRows(sAlphabet, pos.c, lSeqLen, 0) + kCrLf +
           SiteRows(sAlphabet, neg.c, lSeqLen, 0) + kCrLf + SiteRows(sAlphabet, W, lSeqLen, 4) +
           std::string(width, '=') + kCrLf + kCrLf + kCrLf +
           TwoGroupScoreTable("ScorePOS", sSeqPos, sSeqNamePos, lNumSeqPos, lSeqLen, w, W, index) + kCrLf + kCrLf + kCrLf +
           kCrLf + TwoGroupScoreTable("ScoreNEG", sSeqNeg, sSeqNameNeg, lNumSeqNeg, lSeqLen, w, W, index) + kCrLf + kCrLf +
           thirdSection;
    sOut = std::move(out);
    return true;
}

}  // namespace korvi::motifs
