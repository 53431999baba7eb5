#pragma once
// The ZRT multiple alignment of the sequence buffer: its parameters with the
// defaults of each data kind, the checks of its window's "Go", the call of
// the aligner (mapMainDll) with placeholder names, and the report.

#include <cstdint>
#include <string>
#include <vector>

namespace korvi::align {

struct ZrtParam {
    std::int32_t lMinLenForConstPenalty = 24;
    std::int32_t lGapOpen = 5;
    std::int32_t lGapExtend = 2;
    std::int32_t lMatch = 1;
    std::int32_t lMismatch = -2;
    bool bUseSubMat = true;
    std::int32_t lSubMatInd = 1;
    bool bKeepOriginalOrder = false;
};

// The texts the window opens with, by data kind: minimum length, gap open,
// gap extension, match, mismatch.
struct ZrtDefaultTexts {
    std::string minLen, gapOpen, gapExtend, match, mismatch;
};
ZrtDefaultTexts ZrtDefaults(bool bIsDNA);

// The matrix list of the window and the position selected when it opens.
const std::vector<std::string>& ZrtMatrixList(bool bIsDNA);
int ZrtDefaultMatrix(bool bIsDNA);
// The name the report prints for list position `index`.
std::string ZrtMatrixReportName(bool bIsAA, int index);

// Which field "Go" refused, in the order of its checks.
enum class ZrtField { None, MinLen, Match, Mismatch, GapOpen, GapExtend };

// The checks of "Go" with their messages (plain boxes through the Host):
// each text one whole number in its field's range, else refused naming the
// box and what was typed; the field's default goes back by the caller. None
// fills `param`.
ZrtField CheckZrtParamGo(const std::string& minLen, const std::string& match, const std::string& mismatch,
                         const std::string& gapOpen, const std::string& gapExtend, bool useMatrix, int matrixIndex,
                         bool keepOrder, ZrtParam& param);

// Aligns the first lNumSeq sequences. True: sSeq holds the aligned rows (in
// input order with bKeepOriginalOrder, else in the aligner's order, with
// sSeqName reordered alike when given), and with a matrix sOut its lower
// triangle. False with sError: a matrix the reader refused, or the aligner's
// message; nothing is changed.
bool MapAlign(std::vector<std::string>& sSeq, std::int32_t lNumSeq, bool bIsAA, const ZrtParam& param,
              std::string& sError, std::string& sOut, std::vector<std::string>* sSeqName = nullptr);

// The report after the buffer view: the matrix name and its triangle, or the
// simple scheme.
std::string ZrtReport(bool bIsAA, const ZrtParam& param, const std::string& matrixText);

// The text of the window's "?" button.
const char* ZrtMinLenHelpText();

}  // namespace korvi::align
