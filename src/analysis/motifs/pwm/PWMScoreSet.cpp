#include "analysis/motifs/pwm/PWMScoreSet.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

#include "analysis/motifs/pwm/PwmTexts.h"
#include "foundation/CancelRequest.h"
#include "foundation/FileUtil.h"
#include "foundation/LineBreak.h"
#include "foundation/StrUtil.h"
#include "seqio/formats/ReadSeqFasta.h"

namespace korvi::motifs {

namespace {

double WindowScore(const PWMResult& r, const LetterIndex& index, const std::string& s, std::size_t start) {
    double score = 0;
    for (std::int32_t j = 0; j < r.L; ++j) score += r.w(index(s[start + j]), j);
    return score;
}

std::string SetText(const std::string& seq, const std::string& sAlphabet) {
    std::string text = UpperAscii(seq);
    if (sAlphabet == pwmtext::kAlphabetNuc)
        for (char& c : text)
            if (c == 'T') c = 'U';
    return text;
}

std::string StatLine(const char* label, double value) {
    if (std::isnan(value)) return std::string(label) + "n/a" + kCrLf;
    char text[64];
    std::snprintf(text, sizeof text, "%.4f", value);
    return label + std::string(text) + kCrLf;
}

std::string WholeRoad(const PWMResult& r, const LetterIndex& index, const std::string& path,
                      const seqio::SeqRecords& set, int nameW, ProgressSink& progress) {
    std::string t = pwmtext::kWholeRoad + path + kCrLf + kCrLf + PadFixed("Seqname", nameW, true) +
                    PadFixed("Score", 16, false) + kCrLf;
    for (std::int32_t i = 0; i < set.lNumSeq; ++i) {
        const std::string& s = set.sSeq[i];
        t += PadFixed(set.sSeqName[i], nameW, true);
        // Only a sequence of the matrix's length has a score of its own.
        if (static_cast<std::int32_t>(s.size()) == r.L)
            t += FormatNumFixed(WindowScore(r, index, s, 0), 16, 4);
        else
            t += PadFixed("skipped", 16, false);
        t += kCrLf;
        progress.setValue(i);
    }
    return t;
}

std::string WindowRoad(const PWMResult& r, const LetterIndex& index, const std::string& path,
                       const seqio::SeqRecords& set, int nameW, ProgressSink& progress) {
    std::string t = pwmtext::kWindowRoad + path + kCrLf + kCrLf + PadFixed("Seqname", nameW, true) +
                    pwmtext::kWindowHead + kCrLf;
    double windows = 0, sum = 0, sumSq = 0;
    const auto L = static_cast<std::size_t>(r.L);
    for (std::int32_t i = 0; i < set.lNumSeq; ++i) {
        ThrowIfCancelled("ScoreAnotherSet");
        const std::string& s = set.sSeq[i];
        progress.setValue(i);
        if (s.size() < L) continue;
        double best = -999999999999999.0;
        std::size_t bestStart = 0;
        for (std::size_t start = 0; start + L <= s.size(); ++start) {
            const double score = WindowScore(r, index, s, start);
            windows += 1;
            sum += score;
            sumSq += score * score;
            if (score > best) {
                best = score;
                bestStart = start;
            }
        }
        t += PadFixed(set.sSeqName[i], nameW, true) + FormatIntFixed(static_cast<long>(bestStart), 10) +
             FormatNumFixed(best, 16, 4) + " " + s.substr(bestStart, L) + kCrLf;
    }
    const double mean = windows > 0 ? sum / windows : std::nan("");
    const double sd = windows > 1 ? std::sqrt(std::max(0.0, (windows * sumSq - sum * sum) / (windows * (windows - 1))))
                                  : std::nan("");
    t += kCrLf + pwmtext::kSummary + kCrLf + "Total Number of " + std::to_string(r.L) +
         "-mers: " + PlainNumberText(windows) + kCrLf;
    // The spread needs two windows at least.
    return t + StatLine("Mean: ", windows > 1 ? mean : std::nan("")) + StatLine("Std : ", sd) +
           StatLine("SE:   ", windows > 1 ? sd / std::sqrt(windows) : std::nan(""));
}

}  // namespace

std::string ScorePWMSet(const PWMResult& r, const std::string& sAlphabet, const std::string& path,
                        const seqio::SeqRecords& records, int nameW, ProgressSink& progress) {
    seqio::SeqRecords set = records;
    progress.setRange(0, set.lNumSeq);
    for (auto& s : set.sSeq) s = SetText(s, sAlphabet);
    const LetterIndex index(sAlphabet);
    const bool whole = set.lNumSeq > 0 && static_cast<std::int32_t>(set.sSeq.front().size()) == r.L &&
                       static_cast<std::int32_t>(set.sSeq.back().size()) == r.L;
    std::string section = whole || set.lNumSeq == 0 ? WholeRoad(r, index, path, set, nameW, progress)
                                                    : WindowRoad(r, index, path, set, nameW, progress);
    progress.setValue(0);
    return section;
}

seqio::SeqRecords PickFastaSet(std::string& path) {
    path = FileDialogPick(pwmtext::kOpenFastaDots, pwmtext::kOtherSetExtensions, 1,
                          "", "");
    seqio::SeqRecords records;
    if (path.empty()) return records;
    const std::string text = GetFileTextOrRaise(path);
    if (text.find('>') == std::string::npos)
        Inform(pwmtext::kNoRecord + path);
    else
        records = seqio::ParseFASTA(text, path);
    return records;
}

std::string ScoreAnotherSet(const PWMResult& r, const std::string& sAlphabet, int nameW, ProgressSink& progress) {
    std::string path;
    const seqio::SeqRecords records = PickFastaSet(path);
    return ScorePWMSet(r, sAlphabet, path, records, nameW, progress);
}

}  // namespace korvi::motifs
