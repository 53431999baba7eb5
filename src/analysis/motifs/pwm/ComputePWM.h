#pragma once
// The position weight matrix of a set of aligned sites: letter (or
// neighbouring-doublet) counts per site, a background, a pseudocount, the
// weights, the information of every site, the consensus and the score of
// every sequence; then the report and its two charts.

#include <cstdint>
#include <string>
#include <vector>

#include "analysis/motifs/pwm/PWMMatrix.h"
#include "foundation/Host.h"

namespace korvi::motifs {

// What the option window gathers; the analysis runs from it alone.
struct PWMOptions {
    std::string sAlphabet = "ACGU";
    std::uint8_t bytMaxCharCode = 90;
    // 1 from the input sequences, 2 equal frequencies, 3 the user's dblBg.
    std::int32_t lBgCode = 1;
    bool bSpecifyAlpha = false;
    // One frequency per letter in alphabet order; with code 1 the analysis
    // writes the state frequencies derived from the counts here.
    std::vector<double> dblBg;
    bool bEvalSig = false;
    bool bScoreAnother = false;
    bool bDoublet = false;
    // The information content of every site and of the matrix in the report.
    bool bIncludeIC = false;
    double dblAlpha = 0;
    std::int32_t lNumResample = 0;
    bool bShowGraphs = true;
};

// Steps up to the site chi-square tests, without report, file dialogs or
// charts. False when background code 1 meets a state never seen (its message
// shown); dblBg is then left as it came.
bool BuildPWM(const std::vector<std::string>& sSeq, std::int32_t lNumSeq, std::int32_t lSeqLen,
              PWMOptions& options, ProgressSink& progress, PWMResult& result);

// The whole analysis: true with the report in sOut, false (sOut untouched)
// when the background refused the run.
bool ComputePWM(const std::vector<std::string>& sSeq, const std::vector<std::string>& sSeqName,
                std::int32_t lNumSeq, std::int32_t lSeqLen, PWMOptions& options, ProgressSink& progress,
                std::string& sOut);

// The report of a finished run; `significance` only with the test,
// `otherSet` is the section of the other scored set (empty when none).
std::string PWMReport(const PWMResult& r, const PWMOptions& options, const std::vector<std::string>& sSeqName,
                      const PWMSignificance* significance, const std::string& otherSet);

// Width of the name column: the longest name plus 1, at least 8.
int PWMNameWidth(const std::vector<std::string>& names, std::int32_t n);

}  // namespace korvi::motifs
